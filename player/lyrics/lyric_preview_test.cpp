/*
 * Runs hand-built MIDI files through the preview and compares its text and length. The cases cover
 * row breaks, spaces and ignored events, unsuitable formats, and events that are cut short, lie
 * behind the end event or lack a delta. The texts are ASCII, so the choice of encoding makes no
 * difference.
 */
#include "player/lyrics/lyric_preview.h"

#include <gtest/gtest.h>

#include "tests/support/midi_test_builder.h"

namespace melodrix::lyrics {
namespace {

using namespace test;
using settings::TranslationTable;

LyricPreview preview(const ByteVector& file) {
    return previewKaraokeLyrics(file, TranslationTable::identity());
}

ByteVector words(std::initializer_list<std::string> texts) {
    ByteVector track;
    for (const auto& t : texts) track = cat({track, text(1, t)});
    return karaokeFile(cat({track, endOfTrack()}));
}

// "/a/b" as first event loses both slashes, because whether text was shown is settled before the
// event begins; "/c" in the next event does break the row.
TEST(LyricPreview, JoinsTextEventsWithCrLfAtRowBreaks) {
    struct Case {
        const char* name;
        ByteVector file;
        std::string text;
    } cases[] = {
        {"slash in the first contributing event is dropped", words({"/a/b", "/c\\d"}),
         "ab\r\nc\r\nd"},
        {"events before any text drop slashes", words({"@x/", "/", "a"}), "a"},
        {"at sign adds nothing", words({"@Title", "ab@c"}), "ab"},
        {"two spaces in one event become one", words({"a  b"}), "a b"},
        {"spaces at the seam are both kept", words({"a ", " b"}), "a  b"},
        {"no look-ahead for the first space", words({"  a"}), " a"},
        {"a first event of spaces makes later slashes count", words({" ", "/a"}), " \r\na"},
        {"format 0",
         cat({header(0, 3, 4), track(endOfTrack()), track(endOfTrack()), track(text(0, "a"))}), ""},
        {"format 1 with two tracks",
         cat({header(1, 2, 4), track(endOfTrack()), track(text(0, "a")), track(text(0, "b"))}), ""},
        {"lyric events are not read", karaokeFile(cat({text(0, "a", 0x05), endOfTrack()})), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(preview(c.file).text, c.text) << c.name;
}

TEST(LyricPreview, LengthIsEveryDeltaWalkedAndTextReadsItsDeclaredLength) {
    // Division 8: two ticks a sixteenth. The Text event runs past the end of its track data into
    // the bytes behind it; the preview reads all of it (but never past the end of the file).
    const auto data = cat({text(3, "ab"), endOfTrack(5), {0x07, 0xFF, 0x01, 0x04, 'c', 'd'}});
    const auto file = cat({header(1, 3, 8), track(endOfTrack()), track(endOfTrack()), track(data),
                           ByteVector{'e', 'f', 'g'}});
    // Deltas 3, 5 and 7 make 15 ticks, or 7.5 sixteenths; the walk goes on past the end event to
    // count the 7.
    const auto p = preview(file);
    EXPECT_EQ(p.text, "abcdef");
    EXPECT_EQ(p.length, 7.5);

    // The last event still declares four bytes, but only "c" and "d" are left in the file.
    const auto cut = ByteVector(file.begin(), file.end() - 3);
    EXPECT_EQ(preview(cut).text, "abcd");
}

TEST(LyricPreview, FfWhereADeltaIsExpectedReadsAMetaEvent) {
    // The first two events have no delta and add nothing to the length, so the 2 comes from "b".
    // The end event among them does not stop the reading.
    const auto file =
        karaokeFile(cat({{0xFF, 0x01, 0x01, 'a'}, {0xFF, 0x2F, 0x00}, text(2, "b"), endOfTrack()}));
    const auto p = preview(file);
    EXPECT_EQ(p.text, "ab");
    EXPECT_EQ(p.length, 2);
}

}  // namespace
}  // namespace melodrix::lyrics
