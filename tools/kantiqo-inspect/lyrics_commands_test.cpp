/*
 * Runs the lyric commands end to end inside the test process. The fixture writes small input files
 * into its folder, looks a command up by name in lyricsCommands(), and returns what it printed for
 * comparison with literal JSON. The translation tables are built so that letters come out as they
 * went in, which keeps the expected texts readable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "command.h"
#include "midi_test_builder.h"  // from player/lyrics
#include "test_folder.h"

namespace melodrix::inspect {
namespace {

using namespace lyrics::test;

class LyricsCommands : public ::testing::Test {
protected:
    std::string path(const std::string& name, const ByteVector& bytes) {
        const auto p = m_folder.path() / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a command opens it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // Returns the bare output of the command, without the newline that main() adds. An unknown
    // name returns a text that matches no expected JSON, so the comparison fails and shows it.
    std::string run(const std::string& name, Arguments args) {
        for (const auto& c : lyricsCommands()) {
            if (c.name != name) continue;
            std::ostringstream out;
            EXPECT_EQ(c.run(args, out), 0);
            return out.str();
        }
        return "no such command";
    }
    ByteVector identityKaraoke() {
        ByteVector t(256);
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
        return t;
    }
    ByteVector identityDisc() {
        ByteVector t(256);
        // Each entry is one more than its index, wrapping at the end: t[0] is 1 and t[255] is 0.
        // With this table the disc lyric's 'a' is still expected as "a", so the karaoke table
        // above cannot stand in for it.
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>((i + 1) % 256);
        return t;
    }

    TestFolder m_folder;
};

TEST_F(LyricsCommands, KaraokeAndPreviewPrintTheFixedShapes) {
    // Division 8: two ticks a sixteenth; "\xC0" is cp1251 for Cyrillic A.
    const auto kar = path("a.kar", karaokeFile(cat({text(3, "\xC0"), text(2, "/b"), endOfTrack()}), 8));
    const auto setkar = path("setkar.set", identityKaraoke());
    // The event times follow from adding up the ticks: 3 ticks at two a sixteenth give 1.5, and 2
    // more make 5 ticks, or 2.5. The slash starts row 2 and is not part of its text.
    EXPECT_EQ(run("karaoke", {{kar}, {{"setkar", setkar}}}),
              R"({"events":[{"fill":0,"kind":-1,"row":1,"time":0.0},)"
              R"({"fill":1,"kind":0,"row":1,"time":1.5},{"fill":0,"kind":1,"row":2,"time":2.5},)"
              R"({"fill":1,"kind":0,"row":2,"time":2.5},{"fill":null,"kind":1,"row":null,"time":2.5}],)"
              R"("longest":"А","rows":[{"count":2,"text":"А"},{"count":3,"text":"b"}]})");
    EXPECT_EQ(run("preview", {{kar}, {{"setkar", setkar}}}), R"({"length":2.5,"text":"А\u000d\u000ab"})");
}

TEST_F(LyricsCommands, DiscLyricsTellsWhichReaderBuiltTheEvents) {
    const auto set = path("set.set", identityDisc());
    const auto lyric = path("l.lyr", {'a', '\r', '\n', 'b', '#'});
    const auto midi = path("m.mid", cat({header(0, 1, 4), track(endOfTrack())}));
    const auto code = path("c.cod", {2, 4});
    // The first braces are the positional arguments, empty because disc-lyrics takes its files as
    // options only.
    Arguments args{{}, {{"midi", midi}, {"code", code}, {"lyric", lyric}, {"set", set}}};
    EXPECT_EQ(run("disc-lyrics", args),
              R"({"code_used":true,"events":[{"fill":0,"kind":-1,"row":1,"time":0.0},)"
              R"({"fill":1,"kind":0,"row":1,"time":0.0},{"fill":1,"kind":0,"row":2,"time":2.0}],)"
              R"("longest":"a","markers":1,"rows":[{"count":1,"text":"a"},{"count":2,"text":"b"}]})");
    // This file is never created. The rows still come from the lyric file, but the events are
    // empty, "markers" is null and "code_used" is false.
    args.options["code"] = (m_folder.path() / "missing.cod").string();
    EXPECT_EQ(run("disc-lyrics", args),
              R"({"code_used":false,"events":[],"longest":"a","markers":null,)"
              R"("rows":[{"count":1,"text":"a"},{"count":2,"text":"b"}]})");
}

}  // namespace
}  // namespace melodrix::inspect
