// The user data folder as the first-run setup leaves it: its subfolders, the templates copied
// from the program's data folder and the folder recorded in Param.prm. Plain file work, shared
// by the setup window, the tools and the tests.
#pragma once

#include <filesystem>
#include <string>

namespace melodrix::window {

// Folders, template copies (the first three made writable), the delivered index pointed at the
// demo disc, `dataFolder` in Param.prm. `userDataFolder` is UTF-8 and ends with the separator.
// Throws melodrix::FileError when a step fails.
void createUserDataFolder(const std::string& userDataFolder,
                          const std::filesystem::path& programDataFolder);

}  // namespace melodrix::window
