/*
 * Builds the ordered list of SoundFont candidates, either from the one file the environment names
 * or by probing a fixed table of relative paths in each data folder. Errors from the file system
 * go into error codes, so an unreadable or absent path is skipped and does not end the search.
 */
#include "platform/media/sound_font_finder.h"

#include <cstdlib>
#include <system_error>

namespace melodrix::media {

namespace fs = std::filesystem;

std::vector<SoundFontChoice> findSoundFonts(const std::vector<fs::path>& dataDirs) {
    std::vector<SoundFontChoice> found;
    if (const char* forced = std::getenv("MELODRIX_SOUNDFONT")) {
        std::error_code ec;
        // A forced file that does not exist also gives an empty list, with no fallback to the
        // folders. Its name says nothing of its size, so loading on demand is chosen above
        // 50,000,000 bytes.
        if (*forced != '\0' && fs::is_regular_file(forced, ec))
            found.push_back({forced, fs::file_size(forced, ec) > 50'000'000});
        return found;
    }

    struct Known {
        const char* relative;
        bool dynamic;
    };
    // Best first. default-GM is Debian's alternatives link to one of the others; it is kept only
    // for systems where it points at a font we do not know by name.
    static const Known kKnown[] = {
        {"sounds/sf2/FluidR3_GM.sf2", true},  {"sounds/sf3/FluidR3_GM.sf3", false},
        {"sounds/sf2/TimGM6mb.sf2", false},   {"sounds/sf2/default-GM.sf2", false},
        {"sounds/sf3/default-GM.sf3", false},
    };
    std::vector<fs::path> seen;
    // Fonts outside, folders inside: a better font in the last folder still comes before a lesser
    // one in the first.
    for (const auto& known : kKnown) {
        for (const auto& dir : dataDirs) {
            std::error_code ec;
            const fs::path candidate = dir / known.relative;
            if (!fs::is_regular_file(candidate, ec)) continue;
            // Resolving links makes a default-GM link equal to its target, and the entry listed
            // earlier wins.
            const fs::path real = fs::canonical(candidate, ec);
            bool duplicate = false;
            for (const auto& s : seen) duplicate = duplicate || s == real;
            if (duplicate) continue;
            seen.push_back(real);
            found.push_back({candidate, known.dynamic});
        }
    }
    return found;
}

std::string missingSoundFontMessage() {
    return "Не найден звуковой банк (SoundFont) для воспроизведения MIDI: песни идут без звука. "
           "Установите пакет fluid-soundfont-gm (или timgm6mb-soundfont).";
}

}  // namespace melodrix::media
