// Shared pieces of the fuzz targets: identity translation tables, the lyric rows a disc song's
// readers map onto, invariants that every built table must keep, and a scratch folder for the
// targets that go through the real file readers and writers.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "player/lyrics/disc_lyric_stream.h"
#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/settings/translation_table.h"

namespace melodrix::fuzz {

inline const settings::TranslationTable& identityTable() {
    static const auto table = settings::TranslationTable::identity();
    return table;
}

inline lyrics::LyricRowTable sampleRows() {
    static const std::uint8_t lyric[] = "ab cd e\r\n\r\r\rfg  h\ni#";
    lyrics::LyricRowTable rows;
    lyrics::buildDiscLyricRows(lyric, identityTable(), rows);
    return rows;
}

inline void check(bool ok) {
    if (!ok) std::abort();
}

// Rows never lose letters; events point at existing rows (or the one after the last, for a
// karaoke row break) and fill no more than their row holds.
inline void checkTables(const lyrics::LyricRowTable& rows, const lyrics::LyricEventTable& events) {
    std::int64_t before = 0;
    for (const auto& row : rows.rows()) {
        check(row.cumulative >= before);
        before = row.cumulative;
    }
    for (const auto& e : events.events()) {
        if (!e.row) continue;
        check(*e.row >= 1 && static_cast<std::size_t>(*e.row) <= rows.count() + 1);
        check(e.fill && *e.fill >= 0);
        if (static_cast<std::size_t>(*e.row) <= rows.count()) {
            check(static_cast<std::size_t>(*e.fill) <= rows.row(*e.row).text.size() + 1);
        }
    }
}

// A folder of this process's own, on tmpfs when there is one, for speed. libFuzzer ends without
// running exit handlers, so each start removes the folders of runs that have ended.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        namespace fs = std::filesystem;
        const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        const std::string prefix = "melodrix-fuzz-";
        std::error_code ec;
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            const auto name = it->path().filename().string();
            if (name.rfind(prefix, 0) == 0 && !fs::exists("/proc/" + name.substr(prefix.size()))) {
                std::error_code ignored;
                fs::remove_all(it->path(), ignored);
            }
        }
        auto path = base / (prefix + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// Writes `bytes` as `name` in the scratch folder (plainly: the writers under test are the
// project's own) and returns its path.
inline std::filesystem::path scratchFile(const std::string& name,
                                         std::span<const std::uint8_t> bytes) {
    const auto path = scratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    check(static_cast<bool>(out));
    return path;
}

// The input cut in two: a 16-bit little-endian length, that many bytes (or what is left), the
// rest. Inputs under two bytes give two empty parts.
struct TwoParts {
    std::span<const std::uint8_t> first;
    std::span<const std::uint8_t> second;
};
inline TwoParts splitInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return {};
    const std::size_t wanted = data[0] | (data[1] << 8);
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const auto n = std::min(wanted, rest.size());
    return {rest.first(n), rest.subspan(n)};
}

}  // namespace melodrix::fuzz
