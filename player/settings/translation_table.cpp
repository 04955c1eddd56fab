/*
 * Builds the default translation columns, finds a column file whatever the case of its name, and
 * reads its 256 bytes. A missing file is an empty result in the search but a FileError in the
 * reading.
 */
#include "player/settings/translation_table.h"

#include <algorithm>
#include <cctype>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::settings {
namespace fs = std::filesystem;

TranslationTable TranslationTable::identity() {
    TranslationTable t;
    for (int k = 0; k < 256; ++k) {
        // Offset by one to match discChar, which reads entry b - 1: byte 65 reads entry 64, which
        // holds 65.
        t.disc[k] = static_cast<std::uint8_t>(k == 255 ? 0 : k + 1);
        t.karaoke[k] = static_cast<std::uint8_t>(k);
    }
    return t;
}

std::optional<fs::path> findFileNoCase(const fs::path& folder, const std::string& name) {
    auto lower = [](std::string s) {
        // Taken as unsigned, since std::tolower is undefined for negative values.
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const auto exact = folder / name;
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    const auto wanted = lower(name);
    // An unreadable folder sets ec, which ends the loop without throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted) return it->path();
    }
    return std::nullopt;
}

std::array<std::uint8_t, 256> readTranslationColumn(const fs::path& file) {
    const auto bytes = readFileStart(file, 256);  // a larger file is read no further
    if (bytes.size() < 256) throw FileError(file, "shorter than 256 bytes");
    std::array<std::uint8_t, 256> column{};
    std::copy_n(bytes.begin(), 256, column.begin());
    return column;
}

}  // namespace melodrix::settings
