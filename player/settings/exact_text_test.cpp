#include "player/settings/exact_text.h"

#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/test_folder.h"

namespace melodrix::settings {
namespace {

namespace fs = std::filesystem;

// What comes back after a text was stored in a field of `width` bytes (padded with spaces, as
// the record files store it), and whether a side file was needed for it.
struct Case {
    const char* name;
    std::string text;
    std::size_t width;
    bool sideFile;
};

TEST(ExactText, EveryTextComesBackWholeAndTheSideFileOnlyWhenNeeded) {
    const Case cases[] = {
        {"ASCII that fits", "/home/ann/Melodrix Video/", 110, false},
        {"Cyrillic that fits", "/home/анна/Melodrix Video/", 110, false},
        {"a letter cp1251 lacks", "/home/josé/Melodrix Video/", 110, true},
        {"CJK", "/home/山田/karaoke/", 252, true},
        {"longer than the field", "/home/" + std::string(130, 'x') + "/Melodrix Video/", 110, true},
        {"a line break and a backslash", "/home/josé\\b\nc/", 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        std::string field = rememberExactText(folder.path(), "discFolder", c.text, c.width);
        ASSERT_LE(field.size(), c.width);
        EXPECT_EQ(fs::exists(folder.path() / kExactTextFileName), c.sideFile);
        field.resize(c.width, ' ');
        EXPECT_EQ(readExactText(folder.path(), "discFolder", field, c.width), c.text);
    }
}

TEST(ExactText, AFieldChangedElsewhereWinsOverTheKeptText) {
    TestFolder folder;
    rememberExactText(folder.path(), "fontName", "Noto Sans 中文", 128);
    rememberExactText(folder.path(), "discFolder", "/media/josé/disc/", 252);
    // Another program wrote a new font name into the record since.
    EXPECT_EQ(readExactText(folder.path(), "fontName", "DejaVu Sans", 128), "DejaVu Sans");
    EXPECT_EQ(readExactText(folder.path(), "discFolder", fieldForm("/media/josé/disc/", 252), 252),
              "/media/josé/disc/");
    // A name that fits again drops its kept text; the other key stays.
    rememberExactText(folder.path(), "fontName", "DejaVu Sans", 128);
    std::ifstream in(folder.path() / kExactTextFileName);
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(kept, "discFolder=/media/josé/disc/\n");
}

TEST(ExactText, AnUnreadableOrGarbledSideFileLeavesTheFieldsText) {
    TestFolder folder;
    std::ofstream(folder.path() / kExactTextFileName) << "\xFF\xFE no key\nfontName\n";
    EXPECT_EQ(readExactText(folder.path(), "fontName", "Arial   ", 128), "Arial");
}

}  // namespace
}  // namespace melodrix::settings
