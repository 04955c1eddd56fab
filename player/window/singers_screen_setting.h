// The singers' screen setting: the monitor that shows the karaoke screen as a window of its
// own, kept by its name in a small file of the user data folder (Param.prm's record has no
// field for it). No file, or an empty one, is "no singers' screen".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace melodrix::window {

inline constexpr char kSingersScreenFileName[] = "SingersScreen.txt";

// The stored monitor name; empty for none, and for a file that cannot be read.
std::string readSingersScreen(const std::filesystem::path& userDataFolder);
// Stores `monitorName` (empty: none), replacing the file atomically. Throws FileError.
void rememberSingersScreen(const std::filesystem::path& userDataFolder,
                           const std::string& monitorName);

// Which of `monitors` (names, in the system's order) shows the singers' screen for the stored
// `choice`: -1 with fewer than two monitors, with no choice, or when the chosen one is gone.
int singersScreenIndex(const std::string& choice, const std::vector<std::string>& monitors);

}  // namespace melodrix::window
