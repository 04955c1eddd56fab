// The process-level services the player expects from its platform: where the user's data and
// the program's data live, one running copy, priority, the millisecond clock and the
// never-reseeded pseudo-random sequence. Plain C++; no windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace melodrix::platform {

// The folder the user data folder lives in: $XDG_DATA_HOME, else $HOME/.local/share.
std::filesystem::path userDataBase();

// The user data folder as the program keeps it: base, "Melodrix Video", then a separator
// (always ends with the separator). UTF-8.
std::string userDataFolder(const std::filesystem::path& base = userDataBase());

// The program's data folder (templates, Image, Video, ImageRev): `data` beside the program
// in a build tree, else the installed share/melodrix folder next to the program's prefix.
std::filesystem::path programDataFolder();

// The folder holding the running program.
std::filesystem::path programFolder();

// Raises the process priority one step where allowed; a refusal is ignored.
void raiseProcessPriority();

// Milliseconds since the system started, wrapped to a signed 32-bit value.
std::int32_t millisecondsSinceBoot();

}  // namespace melodrix::platform
