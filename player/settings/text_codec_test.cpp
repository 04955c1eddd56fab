/*
 * Checks the two text decoders against fixed byte tables. For UTF-8 the same rows drive the strict
 * reader, the validity check and the encoder, so the three cannot drift apart; broken input is
 * then checked in the lenient conversion.
 */
#include <gtest/gtest.h>

#include "player/settings/cp1252.h"
#include "player/settings/utf8.h"

namespace melodrix::settings {
namespace {

TEST(Utf8, WellFormedSequencesOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<char32_t> ch;  // nothing: not well-formed
    } cases[] = {
        {"ascii", "A", U'A'},
        {"two bytes", "\xC3\xA9", U'é'},
        {"cyrillic", "\xD0\xB8", U'и'},
        {"three bytes", "\xE2\x82\xAC", U'€'},
        {"byte-order mark", "\xEF\xBB\xBF", 0xFEFF},
        {"noncharacter", "\xEF\xB7\x90", 0xFDD0},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600},
        {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF},
        {"stray continuation", "\x80", std::nullopt},
        {"overlong two-byte lead", "\xC0\x80", std::nullopt},
        {"overlong C1", "\xC1\xBF", std::nullopt},
        {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"above U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"lead F5", "\xF5\x80\x80\x80", std::nullopt},
        {"cut sequence", "\xE2\x82", std::nullopt},
        {"ascii where a continuation belongs",
         "\xC3"
         "A",
         std::nullopt},
    };
    // Each row holds a single sequence, so a good one must move the position to the end of the
    // bytes and a bad one must leave it at 0.
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(readUtf8(c.bytes, pos), c.ch) << c.name;
        EXPECT_EQ(pos, c.ch ? c.bytes.size() : 0u) << c.name;
        EXPECT_EQ(isValidUtf8(c.bytes), c.ch.has_value()) << c.name;
        if (c.ch) {
            EXPECT_EQ(toUtf8(std::u32string(1, *c.ch)), c.bytes) << c.name;
        }
    }
}

TEST(Utf8, BrokenBytesDecodeAsReplacementOneByOne) {
    // C3 is followed by a letter and becomes one U+FFFD while the letter survives; the cut E2 82
    // becomes two. The literal is split because "a" would be read as part of the hex escape.
    EXPECT_EQ(fromUtf8("p\xC3\xA9 \xC3"
                       "a\xE2\x82"),
              U"pé \uFFFDa\uFFFD\uFFFD");
}

// The bytes 81, 8D, 8F, 90 and 9D have no character and come out as the code point of the same
// value.
TEST(Cp1252, WesternLettersAndTheUnassignedBytes) {
    struct Case {
        std::uint8_t byte;
        char32_t ch;
    } cases[] = {{0x41, U'A'}, {0x80, U'€'}, {0x81, 0x81}, {0x8A, U'Š'}, {0x8D, 0x8D},
                 {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D}, {0x9F, U'Ÿ'}, {0xA0, 0xA0},
                 {0xC0, U'À'}, {0xE9, U'é'}, {0xFF, U'ÿ'}, {0x00, 0}};
    // The cast prints the byte as a number, not as a character.
    for (const auto& c : cases) EXPECT_EQ(cp1252ToUnicode(c.byte), c.ch) << int(c.byte);
}

}  // namespace
}  // namespace melodrix::settings
