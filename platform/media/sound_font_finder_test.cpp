/*
 * Runs the search over two temporary data folders holding tiny placeholder files, then over the
 * environment variable that overrides it. The steps build on each other: a path found by the
 * search is the one later forced through the variable.
 */
#include "platform/media/sound_font_finder.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

namespace fs = std::filesystem;

// Four bytes are enough because the search looks at a file's presence and path, not its content.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "RIFF";
}

TEST(SoundFontFinderTest, BestFirstInEveryDataFolder) {
    // A value inherited from the shell would bypass the folders altogether.
    unsetenv("MELODRIX_SOUNDFONT");
    TestFolder local;
    TestFolder system;
    EXPECT_TRUE(findSoundFonts({local.path(), system.path()}).empty());

    touch(system.path() / "sounds/sf2/TimGM6mb.sf2");
    touch(local.path() / "sounds/sf2/FluidR3_GM.sf2");
    // Debian's default-GM link to a font already listed is not listed twice.
    fs::create_symlink(system.path() / "sounds/sf2/TimGM6mb.sf2",
                       system.path() / "sounds/sf2/default-GM.sf2");
    const auto found = findSoundFonts({local.path(), system.path()});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path.filename(), "FluidR3_GM.sf2");
    // This flag comes from the table of known fonts, since the placeholder is far below the size
    // threshold.
    EXPECT_TRUE(found[0].dynamicSampleLoading);
    EXPECT_EQ(found[1].path.filename(), "TimGM6mb.sf2");
    EXPECT_FALSE(found[1].dynamicSampleLoading);

    // The environment's choice replaces the search; an empty one means none.
    setenv("MELODRIX_SOUNDFONT", found[1].path.c_str(), 1);
    EXPECT_EQ(findSoundFonts({local.path()}).size(), 1u);
    setenv("MELODRIX_SOUNDFONT", "", 1);
    EXPECT_TRUE(findSoundFonts({local.path(), system.path()}).empty());
    unsetenv("MELODRIX_SOUNDFONT");

    EXPECT_NE(missingSoundFontMessage().find("fluid-soundfont-gm"), std::string::npos);
}

}  // namespace
}  // namespace melodrix::media
