/*
 * Keeps the key, tempo, melody and offset chosen for single songs as text, one line per song, and
 * builds the identities the songs are filed under. The list runs from the longest unchanged entry
 * to the latest one, and both parse and set drop entries from the front when it outgrows
 * kMaxSongChoices. A normal choice is not stored, so a song without an entry counts as normal. The
 * general sound offset is separate and has its own small file. Identities come from a disc's size,
 * sum and song number or from a file's content, and hold only characters that cannot break a
 * line's layout.
 */
#include "player/settings/song_choices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::settings {
namespace fs = std::filesystem;

namespace {

// Ample for the identities built below: the longest disc identity is 5 + 20 + 1 + 16 + 1 + 11 = 54
// characters.
constexpr std::size_t kMaxIdentityLength = 100;

// A whole signed number ("+2", "-12", "110") of up to `maxLength` characters after a '+';
// nothing for anything else.
std::optional<int> readNumber(std::string_view text, std::size_t maxLength = 4) {
    // std::from_chars takes a minus but no plus, so the plus is removed here. The digit check
    // keeps "+-5" from then being read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    }
    if (text.empty() || text.size() > maxLength) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not part of the number, so "12a" would pass
    // as 12 without the check of the end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// One line's song, or nothing when the line is damaged.
std::optional<std::pair<std::string, SongChoice>> readLine(std::string_view line) {
    std::vector<std::string_view> words;
    while (!line.empty()) {
        const auto space = line.find(' ');
        // A space at position 0 means an empty word, so repeated or leading spaces are skipped: "a
        // b" gives "a" and "b".
        if (space != 0) words.push_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    }
    // A song's line carries at least one field: a lone word is no line of ours.
    if (words.size() < 2 || !validSongIdentity(words[0])) return std::nullopt;
    SongChoice choice;
    // Each flag marks a field already seen. A repeated field, as in "key=1 key=2", makes the whole
    // line damaged instead of letting one value win.
    bool key = false, tempo = false, melody = false, offset = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto equals = words[i].find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = words[i].substr(0, equals);
        const std::string_view value = words[i].substr(equals + 1);
        if (name == "key") {
            const auto n = readNumber(value);
            if (key || !n || *n < -12 || *n > 12) return std::nullopt;
            choice.key = *n;
            key = true;
        } else if (name == "tempo") {
            const auto n = readNumber(value);
            if (tempo || !n || *n < 50 || *n > 200) return std::nullopt;
            choice.tempoPercent = *n;
            tempo = true;
        } else if (name == "melody") {
            if (melody || (value != "on" && value != "off")) return std::nullopt;
            choice.melodyOff = value == "off";
            melody = true;
        } else if (name == "offset") {
            const auto n = readNumber(value, 6);
            if (offset || !n || !validOffset(*n)) return std::nullopt;
            choice.offsetMs = *n;
            offset = true;
        }
        // Another name: a later version's field, passed over.
    }
    // The words are views into the caller's text, so the identity is copied into a string of its
    // own.
    return std::pair{std::string(words[0]), choice};
}

}  // namespace

SongChoices SongChoices::parse(std::string_view text, std::size_t* damagedLines) {
    const auto lines = readKeptLines(text, readLine, damagedLines);
    // A song named twice keeps its later line, in the later line's place.
    SongChoices choices;
    // Holds views of the identities in `lines`, which must stay unchanged while the set is in use.
    std::unordered_set<std::string_view> seen;
    // Walking from the last line back makes the first sighting of a song its latest line, and
    // stopping at the limit leaves out the oldest songs.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (choices.m_entries.size() == kMaxSongChoices) break;
        // The identity is recorded before the choice is tested, so a later normal line still hides
        // an earlier line of the same song.
        if (!seen.insert(line->first).second || line->second.normal()) continue;
        choices.m_entries.push_back(*line);
    }
    std::reverse(choices.m_entries.begin(), choices.m_entries.end());
    return choices;
}

// Key and tempo are written even when normal, which gives readLine the field it demands after the
// identity. A key of 2 with tempo 90 and the melody off becomes " key=+2 tempo=90 melody=off"
// after the identity.
std::string SongChoices::format() const {
    std::string text;
    for (const auto& [identity, choice] : m_entries) {
        text += identity;
        text += " key=";
        if (choice.key > 0) text += '+';
        text += std::to_string(choice.key);
        text += " tempo=" + std::to_string(choice.tempoPercent);
        if (choice.melodyOff) text += " melody=off";
        if (choice.offsetMs != 0) {
            text += " offset=";
            if (choice.offsetMs > 0) text += '+';
            text += std::to_string(choice.offsetMs);
        }
        text += '\n';
    }
    return text;
}

std::optional<SongChoice> SongChoices::find(std::string_view identity) const {
    const auto kept = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto& entry) { return entry.first == identity; });
    if (kept == m_entries.end()) return std::nullopt;
    return kept->second;
}

// Returns true only when the list has changed. A normal choice removes the song's entry; any other
// choice moves the song to the end, the place dropped last when the list is full.
bool SongChoices::set(std::string_view identity, const SongChoice& choice) {
    if (!validSongIdentity(identity)) return false;
    const auto kept = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto& entry) { return entry.first == identity; });
    const bool wasKept = kept != m_entries.end();
    if (choice.normal()) {
        if (!wasKept) return false;
        m_entries.erase(kept);
        return true;
    }
    // The same choice for a song that is not last goes on, since its move to the end changes the
    // order and so counts as a change.
    if (wasKept && kept->second == choice && kept + 1 == m_entries.end()) return false;
    if (wasKept) m_entries.erase(kept);
    m_entries.emplace_back(std::string(identity), choice);
    if (m_entries.size() > kMaxSongChoices) {
        m_entries.erase(
            m_entries.begin(),
            m_entries.begin() + static_cast<std::ptrdiff_t>(m_entries.size() - kMaxSongChoices));
    }
    return true;
}

// Starts from the kept choice, so the song's key, tempo and melody survive. An offset that is
// already set returns false and leaves the song's place in the list alone.
bool SongChoices::setOffset(std::string_view identity, int offsetMs) {
    if (!validOffset(offsetMs)) return false;
    SongChoice choice = find(identity).value_or(SongChoice{});
    if (choice.offsetMs == offsetMs) return false;
    choice.offsetMs = offsetMs;
    return set(identity, choice);
}

bool validOffset(int ms) {
    // The remainder takes the sign of ms, so comparing it with 0 works on both sides: with a step
    // of 10, -15 leaves -5 and is refused, while -20 leaves 0.
    return ms >= -kMaxOffsetMs && ms <= kMaxOffsetMs && ms % kOffsetStepMs == 0;
}

int readSoundOffset(const fs::path& userDataFolder) {
    std::vector<std::uint8_t> bytes;
    try {
        // A few bytes hold any offset: only the start is read.
        bytes = readFileStart(userDataFolder / kSoundOffsetFileName, 64);
    } catch (const FileError&) {
        // A file that cannot be read counts as no offset, just as damaged or out-of-range text
        // does below; the caller is not told which it was.
        return 0;
    }
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // One line; an editor's line end and spaces around the number are no part of it.
    text = text.substr(0, text.find_first_of("\r\n"));
    while (text.starts_with(' ')) text.remove_prefix(1);
    while (text.ends_with(' ')) text.remove_suffix(1);
    const auto ms = readNumber(text, 6);
    return ms && validOffset(*ms) ? *ms : 0;
}

void rememberSoundOffset(const fs::path& userDataFolder, int offsetMs) {
    // Checked before the write, so a refused offset leaves the existing file as it was.
    if (!validOffset(offsetMs)) throw std::invalid_argument("offset out of range or step");
    // Zero is stored as an empty file, which readSoundOffset turns back into 0 because readNumber
    // finds no number in it.
    const std::string text = offsetMs == 0 ? std::string() : std::to_string(offsetMs) + "\n";
    writeFileAtomically(userDataFolder / kSoundOffsetFileName,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

LoadedSongChoices loadSongChoices(const fs::path& file) {
    auto [choices, problem] = loadKeptTextFile<SongChoices>(file, kMaxSongChoicesFileSize);
    return {std::move(choices), std::move(problem)};
}

// The lines go out in list order, so which songs are dropped first stays the same after a reload.
void saveSongChoices(const fs::path& file, const SongChoices& choices) {
    writeTextFileAtomically(file, choices.format());
}

// Spaces, '=' and line ends are refused because they separate the parts of a line. The ASCII
// ranges are spelled out, so the result does not depend on the locale.
bool validSongIdentity(std::string_view identity) {
    return !identity.empty() && identity.size() <= kMaxIdentityLength &&
           std::all_of(identity.begin(), identity.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-';
           });
}

namespace {

// Sixteen digits with leading zeros, plus the terminating null, fill the 17 characters exactly.
std::string hex16(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// A negative number is written with "n" in place of the minus, so -5 gives "n5" and not a second
// hyphen. It is widened before the sign is turned, because -2147483648 has no positive counterpart
// in 32 bits.
std::string discSongIdentity(std::uint64_t discSize, std::uint64_t discSum, std::int32_t number) {
    return "disc-" + std::to_string(discSize) + "-" + hex16(discSum) + "-" +
           (number < 0 ? "n" + std::to_string(-static_cast<std::int64_t>(number))
                       : std::to_string(number));
}

// The value carries over between calls, so content added in pieces hashes the same as in one go.
// Changing this step would change the identities of files and part them from their kept choices.
void ContentHash::add(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = m_value;
    for (const std::uint8_t byte : bytes) {
        value ^= byte;
        value *= 0x100000001b3ULL;
    }
    m_value = value;
    m_size += bytes.size();
}

std::string fileSongIdentity(const ContentHash& content) {
    return "file-" + std::to_string(content.size()) + "-" + hex16(content.value());
}

// Reads the file in 64 KiB pieces. Only content and size enter the identity, so a renamed or moved
// file keeps its choices.
std::string fileSongIdentity(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError(file, std::strerror(errno));
    ContentHash content;
    std::vector<std::uint8_t> buffer(1 << 16);
    for (;;) {
        const auto n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno before the message is made.
            const int error = errno;
            ::close(fd);
            throw FileError(file, std::strerror(error));
        }
        if (n == 0) break;
        content.add(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return fileSongIdentity(content);
}

}  // namespace melodrix::settings
