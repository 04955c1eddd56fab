// The listener's volume, kept from one run to the next: a one-line UTF-8 file in the user data
// folder holding the percent ("80\n"), beside Param.prm rather than in it, so that file's
// records stay as they are.
#pragma once

#include <filesystem>

namespace melodrix::settings {

inline constexpr char kVolumeFileName[] = "Volume.txt";
inline constexpr int kDefaultVolumePercent = 100;

// The volume in the file, 0..100; the default when the file is missing or does not read as
// such a number. Never throws.
int loadVolumePercent(const std::filesystem::path& file);
// Replaces the file in one step. Throws FileError (the old file stays).
void saveVolumePercent(const std::filesystem::path& file, int percent);

}  // namespace melodrix::settings
