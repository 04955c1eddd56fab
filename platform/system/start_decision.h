// Where a start leads: the first-run setup when nothing of the user data folder's name exists,
// the start-folder chooser otherwise (a folder, an empty folder, even a plain file).
#pragma once

#include <filesystem>

namespace melodrix::platform {

enum class StartRoute { FirstRunSetup, StartFolderChooser };

// `userDataFolder` with or without its trailing separator.
StartRoute decideStart(const std::filesystem::path& userDataFolder);

}  // namespace melodrix::platform
