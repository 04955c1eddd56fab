/*
 * Checks the time parser and the reader of timed song words against small texts written in the
 * tests. parseLrcTime is called directly; the other tests go through read(), which hands the text
 * to readLrc as a byte span. Where lines and part times matter, describe() flattens the song into
 * one string, so a case is a text and its expected string. Tags, encodings and the item limit are
 * checked on the LrcSong itself. The tests share no state, so their order doesn't matter.
 */
#include "player/songs/lrc_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "player/settings/cp1251.h"
#include "player/settings/cp1252.h"
#include "player/settings/utf8.h"

namespace melodrix::songs {
namespace {

// The text needs to live only through the call, as the returned song owns its strings.
LrcSong read(std::string_view text, std::size_t maxItems = kMaxLrcItems) {
    return readLrc({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, maxItems);
}

// "start:(start,end,text)(...)" a line, lines joined by " | "; "-" for no end.
std::string describe(const LrcSong& song) {
    std::string out;
    for (const auto& line : song.lines) {
        if (!out.empty()) out += " | ";
        // A blank line has no parts, so it comes out as its start alone, such as "2000:".
        out += std::to_string(line.start) + ":";
        for (const auto& part : line.parts) {
            out += "(" + std::to_string(part.start) + "," +
                   (part.end ? std::to_string(*part.end) : "-") + "," + part.text + ")";
        }
    }
    return out;
}

TEST(LrcReader, Times) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    // An empty `{}` is the missing value, so that text must be refused. Fraction digits are padded
    // to three: ".5" gives 500 ms and ".05" gives 50, while ":03" counts hundredths and gives 30.
    // Seconds may have one digit but not three, and must stay below 60.
    const Case cases[] = {
        {"1:02", 62'000},    {"01:02.5", 62'500}, {"0:00.05", 50},   {"0:00.050", 50},
        {"0:00.123", 123},   {"1:02:03", 62'030}, {"1:2", 62'000},   {"100:00", 6'000'000},
        {"0:59.99", 59'990}, {"1:60", {}},        {"1:02.1234", {}}, {"1:02.", {}},
        {":02", {}},         {"a:02", {}},        {"1:02:3", {}},    {"1:02:345", {}},
        {"1:002", {}},       {"1:02.x", {}},      {"1", {}},         {"", {}},
        {" 1:02", {}},       {"1:02 ", {}},       {"-1:02", {}},     {"1:02,5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseLrcTime(c.text), c.ms) << c.text;
}

TEST(LrcReader, LinesPartsAndTheirTimes) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    // Repeats: the second entry of "[0:10][0:20]a<0:11>b" lies 10 s after the first, so its word
    // tag moves from 11000 to 21000. Offset +1500: 1000 would fall below zero and is held at 0,
    // while 3000 becomes 1500. An offset is applied once the whole text is read, so one on the
    // last line still moves the lines above it. A dropped blank part still ends the part before
    // it, at 2000 in that case.
    const Case cases[] = {
        {"line-timed", "[00:01.00]Hello\n[00:03.00]World",
         "1000:(1000,3000,Hello) | 3000:(3000,-,World)"},
        {"line ends", "[0:01]a\r\n[0:02]b\r[0:03]c\n\n[0:04]d\r\n",
         "1000:(1000,2000,a) | 2000:(2000,3000,b) | 3000:(3000,4000,c) | 4000:(4000,-,d)"},
        {"leading blanks, other lines ignored", "junk\n  \t[0:01]x\n[xx]\n[0:61]y\n[0:02]",
         "1000:(1000,2000,x) | 2000:"},
        {"word tags", "[00:01.00]<00:01.00>Hel<00:01.50>lo <00:02.00>world<00:03.00>",
         "1000:(1000,1500,Hel)(1500,2000,lo )(2000,3000,world)"},
        {"square word tags", "[0:01]a[0:02]b", "1000:(1000,2000,a)(2000,-,b)"},
        {"first stripped left, last right", "[0:01] <0:01> Hello <0:02> world  ",
         "1000:(1000,2000,Hello )(2000,-, world)"},
        {"blank part dropped, its tag ends the one before", "[0:01]a<0:02>  <0:03>b\n[0:09]",
         "1000:(1000,2000,a)(3000,9000,b) | 9000:"},
        {"trailing tag ends the last part", "[0:01]a<0:02>b<0:04>  \n[0:09]x",
         "1000:(1000,2000,a)(2000,4000,b) | 9000:(9000,-,x)"},
        {"part starts no sooner than the entry or the part before", "[0:05]a<0:03>b<0:02>c<0:07>d",
         "5000:(5000,5000,a)(5000,5000,b)(5000,7000,c)(7000,-,d)"},
        {"ends at the next entry, never before its own start", "[0:05]a<0:09>b\n[0:07]c",
         "5000:(5000,9000,a)(9000,9000,b) | 7000:(7000,-,c)"},
        {"not a time stays text", "[0:01]a [1:60] <b> [x:y] <0:02",
         "1000:(1000,-,a [1:60] <b> [x:y] <0:02)"},
        {"sorted by time, equal times in file order", "[0:05]b\n[0:01]a\n[0:05]c",
         "1000:(1000,5000,a) | 5000:(5000,5000,b) | 5000:(5000,-,c)"},
        {"repeats shift the word tags", "[0:10][0:20]a<0:11>b\n[0:30]",
         "10000:(10000,11000,a)(11000,20000,b) | 20000:(20000,21000,a)(21000,30000,b) | 30000:"},
        {"tags after text are word tags, not repeats", "[0:01]a[0:02][0:03]b",
         "1000:(1000,2000,a)(3000,-,b)"},
        {"positive offset shows words sooner", "[offset:+1500]\n[0:01]a<0:03>b\n[0:05]c",
         "0:(0,1500,a)(1500,3500,b) | 3500:(3500,-,c)"},
        {"last offset wins, negative later", "[offset:100]\n[0:01]a\n[OFFSET: -500 ]",
         "1500:(1500,-,a)"},
        {"blank line clears", "[0:01]a\n[0:02]  \n[0:03]b",
         "1000:(1000,2000,a) | 2000: | 3000:(3000,-,b)"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(read(c.text)), c.expected) << c.name;
}

TEST(LrcReader, IdTagsAndOffset) {
    const auto song =
        read("[ar: Artist ]\n[ti:Title: more]\n[AR:Other]\n[#:x]\n[a1:no]\n[offset:abc]\n");
    // "AR" is lowered to "ar" and replaces the value in place, so the key keeps its first
    // position. A key ends at the first colon, which leaves "Title: more" whole. "a1" is no key
    // because of its digit. "offset:abc" stays as a tag but sets no offset.
    const std::vector<std::pair<std::string, std::string>> tags = {
        {"ar", "Other"}, {"ti", "Title: more"}, {"#", "x"}, {"offset", "abc"}};
    EXPECT_EQ(song.tags, tags);
    EXPECT_EQ(song.offset, 0);
    EXPECT_EQ(read("[offset:-250]\n[offset:+40]").offset, 40);
    EXPECT_TRUE(song.lines.empty());
}

TEST(LrcReader, EncodingsAndByteOrderMark) {
    struct Case {
        std::string bytes;
        lyrics::KaraokeEncoding encoding;
        const char* text;
    };
    // The expected text is UTF-8 whatever the source bytes: 0xE9 in cp1252 is U+00E9, written C3
    // A9. The byte order mark must go before the line is parsed, or the line would not begin with
    // '[' and its time tag would be missed.
    const Case cases[] = {
        {"\xEF\xBB\xBF[0:01]caf\xC3\xA9", lyrics::KaraokeEncoding::kUtf8, "caf\xC3\xA9"},
        {"[0:01]caf\xE9", lyrics::KaraokeEncoding::kCp1252, "caf\xC3\xA9"},
        {"[0:01]\xCF\xF0\xE8\xE2\xE5\xF2", lyrics::KaraokeEncoding::kCp1251,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        // The unassigned bytes read as their C1 control characters.
        {"[0:01]\x98\xC0\xC1\xC2", lyrics::KaraokeEncoding::kCp1251,
         "\xC2\x98\xD0\x90\xD0\x91\xD0\x92"},
        {"[0:01]\x81\xC0", lyrics::KaraokeEncoding::kCp1252, "\xC2\x81\xC3\x80"},
        // Only a BOM before plain text: the text is read whole from the tag.
        {"\xEF\xBB\xBF[0:01]a", lyrics::KaraokeEncoding::kCp1251, "a"},
    };
    for (const auto& c : cases) {
        const auto song = read(c.bytes);
        EXPECT_EQ(song.encoding, c.encoding) << c.text;
        // Stops the test before an empty list is indexed.
        ASSERT_EQ(song.lines.size(), 1u) << c.text;
        ASSERT_EQ(song.lines[0].parts.size(), 1u);
        EXPECT_EQ(song.lines[0].parts[0].text, c.text);
    }
}

// Every byte above 0x7F, in each one-byte encoding, as its table says, amid ASCII runs.
TEST(LrcReader, ConvertsEveryHighByteOfBothCodePages) {
    // The last cp1252 literal is split in two because a hex escape takes in every hex digit after
    // it, and the next letter is an "e".
    for (const auto encoding :
         {lyrics::KaraokeEncoding::kCp1251, lyrics::KaraokeEncoding::kCp1252}) {
        // Cyrillic letters make a text cp1251; Latin letters with accents, cp1252.
        std::string bytes = encoding == lyrics::KaraokeEncoding::kCp1251
                                ? "[0:01]\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0 "
                                : "[0:01]caf\xE9 cr\xE8me br\xFBl\xE9"
                                  "e ";
        // The counter is an int because a byte would wrap before reaching 0x100. The "ab" after
        // each high byte keeps these bytes apart, so they can't pair up into valid UTF-8, and it
        // leaves no blank at the end to be trimmed.
        for (int b = 0x80; b < 0x100; ++b) {
            bytes += static_cast<char>(b);
            bytes += "ab";
        }
        const auto song = read(bytes);
        // The expected text is built with this encoding's table, so a different detection would
        // make the comparison below meaningless.
        ASSERT_EQ(song.encoding, encoding);
        std::string expected;
        // Starts at 6 to skip the ASCII characters of "[0:01]", which are not part of the text.
        for (std::size_t i = 6; i < bytes.size(); ++i) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            settings::appendUtf8(expected, b < 0x80 ? char32_t{b}
                                           : encoding == lyrics::KaraokeEncoding::kCp1251
                                               ? settings::cp1251ToUnicode(b)
                                               : settings::cp1252ToUnicode(b));
        }
        ASSERT_EQ(song.lines.size(), 1u);
        ASSERT_EQ(song.lines[0].parts.size(), 1u);
        EXPECT_EQ(song.lines[0].parts[0].text, expected);
    }
}

TEST(LrcReader, StopsAtTheItemLimitWithWhatWasRead) {
    std::string many;
    for (int i = 0; i < 100; ++i) many += "[0:01]x<0:02>y\n";
    // Each line costs three items, one for the entry and two for its parts, so 30 items hold
    // exactly ten lines.
    const auto song = read(many, 30);
    EXPECT_FALSE(song.complete);
    EXPECT_EQ(song.lines.size(), 10u);
    EXPECT_TRUE(read(many).complete);

    // One line of many leading tags and many word tags: each repeat takes every word tag.
    std::string wide;
    for (int i = 0; i < 1000; ++i) wide += "[0:01]";
    for (int i = 0; i < 1000; ++i) wide += "<0:02>w";
    // The empty text before the first word tag counts too, so each repeat costs 1 + 1001 items. 49
    // repeats take 49,098, and a 50th would pass 50,000.
    const auto limited = read(wide, 50'000);
    EXPECT_FALSE(limited.complete);
    std::size_t parts = 0;
    for (const auto& line : limited.lines) parts += line.parts.size();
    // The sum stays below the items counted, since blank parts are counted but then dropped.
    EXPECT_LE(parts + limited.lines.size(), 50'000u);
    // Without this, a reader that returned nothing would pass the limit check above.
    EXPECT_GT(limited.lines.size(), 0u);
}

}  // namespace
}  // namespace melodrix::songs
