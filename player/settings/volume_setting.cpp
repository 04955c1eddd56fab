/*
 * Loads and saves the volume as one line of text. Whatever goes wrong in loading ends in the
 * default, while a failed save is passed on to the caller.
 */
#include "player/settings/volume_setting.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::settings {

int loadVolumePercent(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return kDefaultVolumePercent;
    try {
        const auto bytes = readFileStart(file, 16);
        const std::string text(bytes.begin(), bytes.end());
        // Without a line end this is npos, and substr then takes the whole text.
        const auto end = text.find_first_of("\r\n");
        const std::string line = text.substr(0, end);
        int percent = -1;
        const auto [at, problem] = std::from_chars(line.data(), line.data() + line.size(), percent);
        // The number must fill the line: "80 %" stops early and gives the default.
        if (problem != std::errc() || at != line.data() + line.size() || percent < 0 ||
            percent > 100) {
            return kDefaultVolumePercent;
        }
        return percent;
    } catch (const FileError&) {
        return kDefaultVolumePercent;
    }
}

void saveVolumePercent(const std::filesystem::path& file, int percent) {
    // Clamped so that the loader accepts what is written: 130 is stored as 100.
    const std::string text = std::to_string(std::clamp(percent, 0, 100)) + "\n";
    writeFileAtomically(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace melodrix::settings
