/*
 * Checks the cp1251 mapping on chosen characters in both directions, then on all 256 byte values
 * through UTF-8, and last on input that has no cp1251 form.
 */
#include "player/settings/cp1251.h"

#include <gtest/gtest.h>

namespace melodrix::settings {
namespace {

TEST(Cp1251, KnownCharacters) {
    struct Case {
        std::uint8_t byte;
        char32_t ch;
    } cases[] = {{0x41, U'A'}, {0xC0, U'А'}, {0xFF, U'я'},   {0xA8, U'Ё'}, {0xB8, U'ё'},
                 {0xB9, U'№'}, {0x88, U'€'}, {0x98, 0x0098}, {0x00, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(cp1251ToUnicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(unicodeToCp1251(c.ch), c.byte) << int(c.byte);
    }
}

TEST(Cp1251, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    // Includes byte 0 and the undefined 0x98, which must survive the round trip too.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(utf8ToCp1251(cp1251ToUtf8(all)), all);
}

TEST(Cp1251, UnmappableAndBrokenUtf8BecomeReplacement) {
    // The literal is split because b is a hex digit and would otherwise join the escape before it.
    EXPECT_EQ(utf8ToCp1251("a\xE4\xB8\xAD"
                           "b"),
              "a?b");                      // a CJK character
    EXPECT_EQ(utf8ToCp1251("\xD0"), "?");  // cut sequence
    EXPECT_EQ(utf8ToCp1251("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
}

}  // namespace
}  // namespace melodrix::settings
