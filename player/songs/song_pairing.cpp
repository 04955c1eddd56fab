/*
 * Decides from names which files or zip members form a song, then gathers their bytes into a
 * SongFiles. Matching works on views cut out of the given name (file name, last extension, base
 * name) and compared in lower case. loadSong takes one of two routes: a .zip goes through
 * ZipArchive and pairZipMembers, anything else through a listing of its folder and pairBeside.
 * Both routes settle the pairing before the song's parts are read or unpacked, so an unsuitable
 * file is refused with FileError early.
 */
#include "player/songs/song_pairing.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <unordered_map>

#include "platform/base/file_error.h"
#include "player/songs/zip_archive.h"

namespace melodrix::songs {
namespace {

// Bytes of 0x80 and above pass unchanged, so a multi-byte UTF-8 sequence is not torn apart here.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lower case of ASCII and of the Cyrillic capitals U+0400..U+042F in UTF-8, so that a Russian
// song's "НАД РЕКОЙ.CDG" pairs with its "Над рекой.mp3". Each pair has the same length in bytes.
std::string lowered(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // A lead byte at the very end gets 0 as its follower, which fails the range test below, so
        // a cut sequence is copied as it stands.
        const auto next = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0u;
        if (lead == 0xD0 && next >= 0x80 && next <= 0xAF) {
            // А is D0 90 and а is D0 B0: the lead byte stays and the second rises by 0x20.
            if (next >= 0x90 && next <= 0x9F) {  // А..П -> а..п
                out += '\xD0';
                out += static_cast<char>(next + 0x20);
            } else if (next >= 0xA0) {  // Р..Я -> р..я
                // Р is D0 A0 and р is D1 80: the lead byte changes and the second drops by 0x20.
                out += '\xD1';
                out += static_cast<char>(next - 0x20);
            } else {  // Ѐ..Џ (Ё among them) -> ѐ..џ
                // Ё is D0 81 and ё is D1 91, hence the step of 0x10.
                out += '\xD1';
                out += static_cast<char>(next + 0x10);
            }
            // Steps over the second byte, which the pair just written already covers.
            ++i;
            continue;
        }
        out += lowerAscii(static_cast<char>(lead));
    }
    return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    // Lowering keeps the byte length, so names of different sizes cannot match and the two
    // temporary strings are spared.
    return a.size() == b.size() && lowered(a) == lowered(b);
}

// The name without its folder.
std::string_view fileName(std::string_view name) {
    // Both separators count, whatever the platform. The result is a view into `name`, which must
    // outlive it.
    const auto slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// ".mp3" of "a/b.mp3"; empty without a dot in the file name.
std::string_view extension(std::string_view name) {
    const auto file = fileName(name);
    const auto dot = file.rfind('.');
    // A dot in first place starts the file name rather than an extension: ".mp3" has none and so
    // is no audio name.
    return dot == std::string_view::npos || dot == 0 ? std::string_view{} : file.substr(dot);
}

std::string_view baseName(std::string_view name) {
    const auto file = fileName(name);
    // Cuts off as many bytes as the extension has: "a/Song.Mp3" gives "Song.Mp3", 8 - 4 = 4 bytes,
    // "Song".
    return file.substr(0, file.size() - extension(name).size());
}

bool hasExtension(std::string_view name, std::span<const std::string_view> extensions) {
    const auto ext = extension(name);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view e) { return sameIgnoringCase(ext, e); });
}

bool isCdgName(std::string_view name) { return sameIgnoringCase(extension(name), ".cdg"); }

std::vector<std::uint8_t> readWhole(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) throw FileError(path, "cannot be read");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxZipExpandedBytes) throw FileError(path, "larger than 1 GB");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that failed to open, or that shrank since its size was taken, ends here as well,
    // because read() reports both as a failed stream.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        throw FileError(path, "cannot be read");
    return bytes;
}

}  // namespace

std::string_view songKindName(SongKind kind) {
    switch (kind) {
        case SongKind::kMidi:
            return "midi";
        case SongKind::kMp3g:
            return "mp3+g";
        case SongKind::kLrc:
            return "lrc";
        case SongKind::kAudio:
            // Leaves the switch for the return below, which also gives a value outside the
            // enumerators a name.
            break;
    }
    return "audio";
}

bool isAudioName(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kAudio = {".mp3",  ".wav",  ".ogg",
                                                               ".opus", ".flac", ".m4a"};
    return hasExtension(name, kAudio);
}

bool isMidiName(std::string_view name) {
    static constexpr std::array<std::string_view, 2> kMidi = {".mid", ".kar"};
    return hasExtension(name, kMidi);
}

bool isZipName(std::string_view name) { return sameIgnoringCase(extension(name), ".zip"); }

std::string_view songBaseName(std::string_view name) { return baseName(name); }

std::optional<SidePairing> pairBeside(std::string_view name, std::span<const std::string> folder) {
    // Tested first, so a .cdg beside a .kar or .mid is ignored.
    if (isMidiName(name)) return SidePairing{SongKind::kMidi, {}, {}};
    if (!isAudioName(name)) return std::nullopt;
    const auto base = baseName(name);
    // The first match in sorted order, found without sorting the folder.
    auto companion = [&](std::string_view ext) -> std::optional<std::string> {
        std::optional<std::string_view> best;
        for (const std::string& other : folder) {
            // Names that differ in letter case alone can stand side by side. Comparing bytes puts
            // capitals first: "SONG.cdg" wins over "song.cdg", in whatever order the folder was
            // listed.
            if (sameIgnoringCase(extension(other), ext) &&
                sameIgnoringCase(baseName(other), base) && (!best || other < *best))
                best = other;
        }
        if (!best) return std::nullopt;
        return std::string(fileName(*best));
    };
    // Graphics take precedence: with both a .cdg and an .lrc present, the words are left out.
    if (auto cdg = companion(".cdg")) return SidePairing{SongKind::kMp3g, std::move(*cdg), {}};
    if (auto lrc = companion(".lrc")) return SidePairing{SongKind::kLrc, {}, std::move(*lrc)};
    return SidePairing{SongKind::kAudio, {}, {}};
}

std::optional<ZipPairing> pairZipMembers(std::span<const std::string> names) {
    // Audio members by lower-case base name, the first of each: one pass, so an archive of many
    // members costs no more than its length.
    std::unordered_map<std::string, std::size_t> audioByBase;
    std::optional<std::size_t> firstCdg;
    std::optional<std::size_t> firstAudio;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!isAudioName(names[i])) continue;
        if (!firstAudio) firstAudio = i;
        // try_emplace keeps the index already stored, so the earliest audio member of a base name
        // wins.
        audioByBase.try_emplace(lowered(baseName(names[i])), i);
    }
    // Needs the finished map, since a .cdg may come before its audio. For x/B.cdg, A.mp3, y/a.CDG,
    // z/b.Mp3 the map holds a -> 1 and b -> 3, and the first .cdg finds b, giving {0, 3}.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!isCdgName(names[i])) continue;
        if (!firstCdg) firstCdg = i;
        if (const auto audio = audioByBase.find(lowered(baseName(names[i])));
            audio != audioByBase.end())
            return ZipPairing{i, audio->second};
    }
    // Reached when no base names agree: one.cdg, two.cdg, three.ogg, four.mp3 gives {0, 2}.
    if (!firstCdg || !firstAudio) return std::nullopt;
    return ZipPairing{*firstCdg, *firstAudio};
}

SongFiles loadSong(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    SongFiles song;
    if (isZipName(name)) {
        const auto zip = ZipArchive::open(path);
        std::vector<std::string> names;
        // A folder still gets an entry, an empty one that matches no extension, so that an index
        // into `names` is also an index into members().
        for (const auto& m : zip.members()) names.push_back(m.folder() ? std::string() : m.name);
        const auto pair = pairZipMembers(names);
        if (!pair) throw FileError(path, "no .cdg and audio file pair in the archive");
        const ZipMember& graphics = zip.members()[pair->graphics];
        const ZipMember& audio = zip.members()[pair->audio];
        // Adds the declared sizes before either member is decoded: two of 600 MB each pass alone
        // but not together.
        if (graphics.size + audio.size > kMaxZipExpandedBytes)
            throw FileError(path, "members would expand beyond 1 GB");
        song.kind = SongKind::kMp3g;
        song.graphicsName = graphics.name;
        song.audioName = audio.name;
        song.graphics = zip.read(graphics);
        // The audio may use what the graphics left of the limit. The subtraction cannot wrap, as
        // the first read() returned at most that limit.
        song.audio = zip.read(audio, kMaxZipExpandedBytes - song.graphics.size());
        return song;
    }
    std::vector<std::string> folder;
    std::error_code ec;
    // A bare file name has an empty parent path, which cannot be listed, so "." stands in. If the
    // folder cannot be opened the list stays empty and the song is taken without companions.
    for (const auto& entry : std::filesystem::directory_iterator(
             path.parent_path().empty() ? "." : path.parent_path(), ec))
        folder.push_back(entry.path().filename().string());
    const auto pairing = pairBeside(name, folder);
    if (!pairing) throw FileError(path, "not a song (no MIDI, audio or zip file)");
    song.kind = pairing->kind;
    song.audioName = name;
    // A MIDI file's bytes go into `audio` too; `kind` tells the two apart.
    song.audio = readWhole(path);
    if (!pairing->graphics.empty()) {
        song.graphicsName = pairing->graphics;
        song.graphics = readWhole(path.parent_path() / pairing->graphics);
    }
    if (!pairing->lyrics.empty()) {
        song.lyricsName = pairing->lyrics;
        song.lyrics = readWhole(path.parent_path() / pairing->lyrics);
    }
    return song;
}

}  // namespace melodrix::songs
