// Finds the General MIDI SoundFonts that Debian installs, best first, and words the message the
// user sees when there is none. Plain C++; reads only the file system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace melodrix::media {

struct SoundFontChoice {
    std::filesystem::path path;
    // Large fonts load their samples on demand (start in about 0.2 s instead of 1.2 s).
    bool dynamicSampleLoading = false;
};

// Every SoundFont present, in order of preference: FluidR3 (fluid-soundfont-gm), then TimGM6mb
// (timgm6mb-soundfont), then whatever the system's default-GM link points at. Folders searched:
// the `sounds/sf2` and `sounds/sf3` data folders under `dataDirs` (default /usr/local/share and
// /usr/share). The environment variable MELODRIX_SOUNDFONT, when set, replaces the search: its
// file is the one candidate (an empty value means "no SoundFont", which tests use).
std::vector<SoundFontChoice> findSoundFonts(const std::vector<std::filesystem::path>& dataDirs = {
                                                "/usr/local/share", "/usr/share"});

// The one message shown when no SoundFont is found: Russian, names the package to install.
std::string missingSoundFontMessage();

}  // namespace melodrix::media
