/*
 * Keeps one monitor name in a one-line text file and turns it into a position in the current
 * monitor list. Writing ends the name with a line feed and reading cuts it off again, so a name
 * without line breaks or trailing spaces comes back unchanged.
 */
#include "player/window/singers_screen_setting.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"

namespace melodrix::window {

std::string readSingersScreen(const std::filesystem::path& userDataFolder) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = settings::readWholeFile(userDataFolder / kSingersScreenFileName);
    } catch (const FileError&) {
        return {};
    }
    std::string name(bytes.begin(), bytes.end());
    // One line; an editor's line end and stray spaces are not part of the name.
    name = name.substr(0, name.find_first_of("\r\n"));
    // From "DP-2  \r\nanything" the cut above leaves "DP-2  " and this trim "DP-2"; a line of
    // spaces alone finds nothing and gives the empty name.
    const auto last = name.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}

void rememberSingersScreen(const std::filesystem::path& userDataFolder,
                           const std::string& monitorName) {
    std::string text = monitorName;
    // No choice gets no line end, so the file is left with zero bytes.
    if (!text.empty()) text += '\n';
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    settings::writeFileAtomically(userDataFolder / kSingersScreenFileName,
                                  std::span<const std::uint8_t>(data, text.size()));
}

int singersScreenIndex(const std::string& choice, const std::vector<std::string>& monitors) {
    if (choice.empty() || monitors.size() < 2) {
        return -1;
    }
    // The match is case-sensitive, and of two monitors with equal names the first wins.
    const auto found = std::find(monitors.begin(), monitors.end(), choice);
    return found == monitors.end() ? -1 : static_cast<int>(found - monitors.begin());
}

}  // namespace melodrix::window
