// Audio-song commands of kantiqo-inspect: which files make a song, the CD+G picture after given
// numbers of packets, and the words of an .lrc file, in ms.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/base/file_error.h"
#include "player/songs/cdg_screen.h"
#include "player/songs/lrc_reader.h"
#include "player/songs/sha256.h"
#include "player/songs/song_pairing.h"
#include "tools/kantiqo-inspect/command.h"
#include "tools/kantiqo-inspect/json_value.h"

namespace melodrix::inspect {
namespace {

// An empty name marks a part the song does not have; it becomes a default JsonValue, so a reader
// of the output can tell it from a text.
JsonValue nameOrNull(const std::string& name) {
    return name.empty() ? JsonValue() : JsonValue(name);
}

// The name decides, not the bytes: a file that is there but empty still gets a hash, that of zero
// bytes.
JsonValue shaOrNull(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return name.empty() ? JsonValue() : JsonValue(songs::sha256Hex(bytes));
}

int song(const Arguments& args, std::ostream& out) {
    const auto s = songs::loadSong(args.single());
    JsonValue(JsonObject{{"kind", std::string(songs::songKindName(s.kind))},
                         {"audio", nameOrNull(s.audioName)},
                         {"graphics", nameOrNull(s.graphicsName)},
                         {"lyrics", nameOrNull(s.lyricsName)},
                         {"audio_sha256", shaOrNull(s.audioName, s.audio)},
                         {"graphics_sha256", shaOrNull(s.graphicsName, s.graphics)},
                         {"lyrics_sha256", shaOrNull(s.lyricsName, s.lyrics)}})
        .write(out);
    return 0;
}

// Splits at commas and keeps the order given. The loop runs while at equals the size too, so an
// empty list or a trailing comma yields an empty piece, which is refused: for "5," the second pass
// starts at 2, finds nothing to parse and throws. After the last number at becomes size + 1, which
// ends the loop.
std::vector<std::uint64_t> packetCounts(const std::string& list) {
    std::vector<std::uint64_t> counts;
    std::size_t at = 0;
    while (at <= list.size()) {
        auto comma = list.find(',', at);
        if (comma == std::string::npos) comma = list.size();
        std::uint64_t n = 0;
        // from_chars skips no spaces and takes no sign here, and it reports a number too large for
        // 64 bits through ec. Comparing end with the comma catches leftovers such as "12x".
        const auto [end, ec] = std::from_chars(list.data() + at, list.data() + comma, n);
        if (ec != std::errc() || end != list.data() + comma)
            throw UsageError{"--packets wants numbers separated by commas"};
        counts.push_back(n);
        at = comma + 1;
    }
    return counts;
}

int cdg(const Arguments& args, std::ostream& out) {
    // Parsed before the output folder is created, so a malformed list leaves no folder behind.
    const auto counts = packetCounts(args.option("packets"));
    const std::filesystem::path folder = args.option("out");
    const auto stream = readInput(args.single());
    std::filesystem::create_directories(folder);

    // Played once, in order of the counts; each picture written as asked.
    std::vector<std::uint64_t> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    // unique drops only neighbouring duplicates, so it needs the sort above. "600,300,300" becomes
    // 300 and 600, and the files are listed in that order.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    songs::CdgScreen screen;
    std::uint64_t played = 0;
    JsonArray files;
    for (const auto n : sorted) {
        // A count beyond the end is cut to the stream's length, while the file keeps the number
        // asked for: with 1000 packets, 5000 writes 5000.ppm showing the state after packet 1000.
        const auto upTo = std::min<std::uint64_t>(n, songs::cdgPacketCount(stream));
        // The screen carries its picture from one round to the next, so each call plays only the
        // packets since the last one. Starting again from 0 would apply earlier packets twice.
        screen.play(stream, static_cast<std::size_t>(played), static_cast<std::size_t>(upTo));
        played = upTo;
        const auto path = folder / (std::to_string(n) + ".ppm");
        std::ofstream ppm(path, std::ios::binary);
        // Binary PPM: width, height and the highest sample value, then raw bytes, three to a
        // pixel. The size of windowRgb has to agree with the two constants.
        ppm << "P6\n" << songs::kCdgWindowWidth << " " << songs::kCdgWindowHeight << "\n255\n";
        const auto rgb = screen.windowRgb();
        ppm.write(reinterpret_cast<const char*>(rgb.data()),
                  static_cast<std::streamsize>(rgb.size()));
        // Flushed before the test because a full disk may show only when buffered bytes go out;
        // left to the destructor, that failure would pass unnoticed.
        if (!ppm.flush()) throw FileError(path, "cannot be written");
        files.emplace_back(path.string());
    }
    // This is the packet count of the whole stream, not how many were played.
    JsonValue(JsonObject{{"packets", std::uint64_t{songs::cdgPacketCount(stream)}},
                         {"files", std::move(files)}})
        .write(out);
    return 0;
}

int lrc(const Arguments& args, std::ostream& out) {
    const auto& path = args.single();
    const auto song = songs::readLrc(readInput(path));
    // The warning goes to stderr, so the JSON on out stays parseable, and the lines that were read
    // are still printed.
    if (!song.complete)
        std::cerr << "kantiqo-inspect lrc: " << path << ": read in part (more than "
                  << songs::kMaxLrcItems << " lines, parts and tags)\n";
    JsonObject tags;
    for (const auto& [key, value] : song.tags) tags.emplace_back(key, value);
    // Written as it goes, without a tree: a damaged file may hold millions of parts.
    const JsonWriter lines{
        std::make_shared<const std::function<void(std::ostream&)>>([&song](std::ostream& o) {
            // One buffer serves all lines and is cleared for each, so memory grows with the
            // longest line and not with the whole song.
            std::string text;
            auto time = [&text](const std::optional<std::int64_t>& t) {
                text += t ? std::to_string(*t) : "null";
            };
            o << "[";
            // The JSON is put together by hand, so the commas depend on the index. A part from
            // 1000 to 1500 with the text La comes out as {"end":1500,"start":1000,"text":"La"},
            // and a missing end is written as null.
            for (std::size_t n = 0; n < song.lines.size(); ++n) {
                const auto& line = song.lines[n];
                text.clear();
                text += n == 0 ? "{\"end\":" : ",{\"end\":";
                time(line.end());
                text += ",\"parts\":[";
                for (std::size_t k = 0; k < line.parts.size(); ++k) {
                    const auto& part = line.parts[k];
                    text += k == 0 ? "{\"end\":" : ",{\"end\":";
                    time(part.end);
                    text += ",\"start\":" + std::to_string(part.start) + ",\"text\":";
                    // No quotes are added around this call, so appendJsonString has to supply them
                    // along with the escapes.
                    appendJsonString(text, part.text);
                    text += "}";
                }
                text += "],\"start\":" + std::to_string(line.start) + "}";
                o << text;
            }
            o << "]";
        })};
    // The lines writer refers to song by reference, so writing has to finish while song is still
    // in scope; the value must not be kept for later.
    JsonValue(JsonObject{{"encoding", std::string(lyrics::encodingName(song.encoding))},
                         {"offset", song.offset},
                         {"tags", std::move(tags)},
                         {"lines", lines}})
        .write(out);
    return 0;
}

}  // namespace

// The option names in the usage text have to match what the functions ask args for, such as
// "packets" and "out" in cdg.
CommandGroup songCommands() {
    return {
        {"song", "FILE", song},
        {"cdg", "FILE --packets N[,N...] --out DIR", cdg},
        {"lrc", "FILE", lrc},
    };
}

}  // namespace melodrix::inspect
