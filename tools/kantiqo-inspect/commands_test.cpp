// The inspect commands called in the process: the JSON shapes they print, the tables of one
// command read back by another, and which faults are usage errors and which file errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/file_error.h"
#include "player/lyrics/file_bytes.h"
#include "tests/support/midi_test_builder.h"  // from player/lyrics
#include "tests/support/stored_zip.h"
#include "tests/support/test_folder.h"
#include "tools/kantiqo-inspect/command.h"
#include "tools/kantiqo-inspect/play_song.h"

namespace melodrix::inspect {
namespace {

using namespace lyrics::test;

// The list is built once and lives until the program ends, so the returned reference stays valid.
// An unknown name throws, which fails the test that misspelled it.
const Command& command(const std::string& name) {
    static const CommandGroup all = allCommands();
    for (const auto& c : all) {
        if (c.name == name) return c;
    }
    throw std::out_of_range("no command " + name);
}

// Each test gets a fresh fixture and so its own folder. The helpers write input files there and
// hand back their paths, ready to be used as command arguments.
class Commands : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a command opens it.
    std::string path(const std::string& name, const ByteVector& bytes) {
        const auto p = m_folder.path() / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    std::string path(const std::string& name, const std::string& text) {
        return path(name, ByteVector(text.begin(), text.end()));
    }
    // Checks the exit status as well as returning the output. An exception from the command is not
    // caught here, so tests of faults call command() directly.
    std::string run(const std::string& name, const Arguments& args) {
        std::ostringstream out;
        EXPECT_EQ(command(name).run(args, out), 0);
        return out.str();
    }
    ByteVector identityKaraoke() {
        ByteVector t(256);
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
        return t;
    }
    // Each entry holds its index plus one, with 255 wrapping to 0. Through this table the
    // disc-lyrics test below reads 'a' back as "a".
    ByteVector identityDisc() {
        ByteVector t(256);
        for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>((i + 1) % 256);
        return t;
    }
    // Division 8: two ticks a sixteenth; "\xC0" is cp1251 for Cyrillic A. The title event
    // (ignored by the readers) has a run of Cyrillic letters, which makes the file cp1251.
    std::string twoRowKaraoke() {
        // The number given to text() is the gap in ticks since the event before it. The letters
        // therefore stand at ticks 3 and 5, which are sixteenths 1.5 and 2.5 in the expected
        // output.
        return path(
            "a.kar",
            karaokeFile(
                cat({text(0, "@T\xCA\xE0\xEB"), text(3, "\xC0"), text(2, "/b"), endOfTrack()}), 8));
    }

    TestFolder m_folder;
};

TEST_F(Commands, KaraokeAndPreviewPrintTheFixedShapes) {
    const auto kar = twoRowKaraoke();
    const auto setkar = path("setkar.set", identityKaraoke());
    // Both row 2 events fall on 2.5 because "/" opens the row on the tick of its first letter. The
    // final event, with null row and fill, closes the table at that same time. The row counts run
    // on through the song: 2 after the first row, 3 after the second.
    EXPECT_EQ(
        run("karaoke", {{kar}, {{"setkar", setkar}}}),
        R"({"encoding":"cp1251","events":[{"fill":0,"kind":-1,"row":1,"time":0.0},)"
        R"({"fill":1,"kind":0,"row":1,"time":1.5},{"fill":0,"kind":1,"row":2,"time":2.5},)"
        R"({"fill":1,"kind":0,"row":2,"time":2.5},{"fill":null,"kind":1,"row":null,"time":2.5}],)"
        R"("longest":"А","rows":[{"count":2,"text":"А"},{"count":3,"text":"b"}]})");
    // The preview joins the rows with CR LF, printed as escapes, and its length is the time of the
    // last event.
    EXPECT_EQ(run("preview", {{kar}, {{"setkar", setkar}}}),
              R"({"encoding":"cp1251","length":2.5,"text":"А\u000d\u000ab"})");
}

TEST_F(Commands, KaraokeAndPreviewPrintTheWordsInTheFilesEncoding) {
    const auto setkar = path("setkar.set", identityKaraoke());
    // The é takes two bytes but is one letter, so the fill of row 1 ends at 2 and not at 3. Here
    // "/" ends the first text instead of starting the second, and the next row still opens, at
    // 1.0.
    const auto utf8 =
        path("u.kar", karaokeFile(cat({text(2, "p\xC3\xA9/"), text(2, "x"), endOfTrack()}), 8));
    EXPECT_EQ(run("karaoke", {{utf8}, {{"setkar", setkar}}}),
              R"({"encoding":"utf-8","events":[{"fill":0,"kind":-1,"row":1,"time":0.0},)"
              R"({"fill":1,"kind":0,"row":1,"time":1.0},{"fill":2,"kind":1,"row":1,"time":1.0},)"
              R"({"fill":0,"kind":1,"row":2,"time":1.0},{"fill":1,"kind":0,"row":2,"time":2.0},)"
              R"({"fill":null,"kind":1,"row":null,"time":2.0}],)"
              R"("longest":"pé","rows":[{"count":3,"text":"pé"},{"count":4,"text":"x"}]})");
    // The lone byte E9 is not valid UTF-8. With no run of Cyrillic letters beside it, the file is
    // read as cp1252.
    const auto western = path("w.kar", karaokeFile(cat({text(2, "caf\xE9"), endOfTrack()}), 8));
    EXPECT_EQ(run("preview", {{western}, {{"setkar", setkar}}}),
              R"({"encoding":"cp1252","length":1.0,"text":"café"})");
}

TEST_F(Commands, DiscLyricsTellsWhichReaderBuiltTheEvents) {
    const auto set = path("set.set", identityDisc());
    // CR LF separates the rows, and the closing '#' does not appear in the text of the second one.
    const auto lyric = path("l.lyr", ByteVector{'a', '\r', '\n', 'b', '#'});
    const auto midi = path("m.mid", cat({header(0, 1, 4), track(endOfTrack())}));
    const auto code = path("c.cod", ByteVector{2, 4});
    Arguments args{{}, {{"midi", midi}, {"code", code}, {"lyric", lyric}, {"set", set}}};
    EXPECT_EQ(
        run("disc-lyrics", args),
        R"({"code_used":true,"events":[{"fill":0,"kind":-1,"row":1,"time":0.0},)"
        R"({"fill":1,"kind":0,"row":1,"time":0.0},{"fill":1,"kind":0,"row":2,"time":2.0}],)"
        R"("longest":"a","markers":1,"rows":[{"count":1,"text":"a"},{"count":2,"text":"b"}]})");
    // A missing code file is not a fault: the rows still come from the lyric file, while the
    // events are empty and the markers null.
    args.options["code"] = (m_folder.path() / "missing.cod").string();
    EXPECT_EQ(run("disc-lyrics", args),
              R"({"code_used":false,"events":[],"longest":"a","markers":null,)"
              R"("rows":[{"count":1,"text":"a"},{"count":2,"text":"b"}]})");
}

// What the karaoke command prints is what the tick command reads: the Cyrillic row comes back
// in the drawn page and the fill, and the walk ends after the last event.
TEST_F(Commands, TickReadsTheTablesTheKaraokeCommandPrints) {
    // The output of one command is stored unchanged as the input of the next, so a change to the
    // JSON shape on either side alone breaks this test.
    const auto tables =
        path("t.json",
             run("karaoke", {{twoRowKaraoke()}, {{"setkar", path("k.set", identityKaraoke())}}}));
    // "@" makes the command read the positions from a file. The text mixes commas, blanks and a
    // line break on purpose, to show that they are all accepted between numbers.
    const auto trace =
        run("tick", {{},
                     {{"tables", tables},
                      {"rows", "2"},
                      {"letter-fill", "0"},
                      {"positions", "@" + path("p.txt", std::string(" 1,\n2, 3,4,5 "))}}});
    EXPECT_NE(trace.find(R"("op":"page")"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("texts":["А")"), std::string::npos) << trace;
    // The letter falls at 1.5, so 2 is the first position given that finds it filled. The slot
    // number is left open.
    EXPECT_NE(trace.find(R"("op":"fill","pos":2,"row":1,"slot":)"), std::string::npos) << trace;
    EXPECT_NE(trace.find(R"("text":"А")"), std::string::npos) << trace;
    const std::string end = R"({"op":"stop","pos":3}]})";
    // The last event is at 2.5, so the walk stops at position 3 and nothing is printed for 4 and
    // 5. The min keeps substr in range when the trace is shorter than the expected end, so the
    // check fails with a message instead of throwing.
    EXPECT_EQ(trace.substr(trace.size() - std::min(trace.size(), end.size())), end) << trace;
}

TEST_F(Commands, FaultsAreUsageOrFileErrors) {
    const auto tables = path("t.json", std::string(R"({"rows":[],"events":[]})"));
    const auto folder = m_folder.path().string();
    // A complete set of valid arguments; most of the tick cases spoil just one of them, so that
    // the fault can come from nowhere else.
    const Arguments tick{
        {}, {{"tables", tables}, {"rows", "2"}, {"letter-fill", "0"}, {"positions", "1"}}};
    struct Case {
        const char* name;
        std::string command;
        Arguments args;
        bool usage;  // else a FileError
    };
    // Takes the arguments by value, so changing an option leaves the shared `tick` as it was for
    // the next case.
    auto with = [](Arguments a, const std::string& key, const std::string& value) {
        a.options[key] = value;
        return a;
    };
    // The panel case needs a real --set file, because the command reads it before the row. Its
    // image and index can be any path: the bad row number is thrown before either is opened.
    // Broken JSON in the tables counts as a usage error, whereas a folder in place of a file is a
    // file error.
    const Case cases[] = {
        {"karaoke without --setkar", "karaoke", {{tables}, {}}, true},
        {"karaoke of a folder",
         "karaoke",
         {{folder}, {{"setkar", path("k.set", identityKaraoke())}}},
         false},
        {"tick with one row", "tick", with(tick, "rows", "1"), true},
        {"tick with letter fill 2", "tick", with(tick, "letter-fill", "2"), true},
        {"tick with a bad position", "tick", with(tick, "positions", "1,x"), true},
        {"tick of broken tables", "tick", with(tick, "tables", path("b.json", std::string("{"))),
         true},
        {"tick of a folder", "tick", with(tick, "tables", folder), false},
        {"tick positions in a folder", "tick", with(tick, "positions", "@" + folder), false},
        {"panel row not a number",
         "panel",
         {{},
          {{"image", tables},
           {"index", tables},
           {"row", "x"},
           {"set", path("s.set", identityDisc())}}},
         true},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        if (c.usage) {
            // EXPECT_THROW fails on an exception of another type, so mixing up the two kinds of
            // fault is caught as well as a missing throw.
            EXPECT_THROW(command(c.command).run(c.args, out), UsageError) << c.name;
        } else {
            EXPECT_THROW(command(c.command).run(c.args, out), FileError) << c.name;
        }
    }
}

TEST(Arguments, OptionsTakeTheNextWord) {
    // parseArguments takes char**, to which string literals do not convert; data() of a
    // std::string gives the writable pointers it needs.
    std::string words[] = {"a.kar", "--setkar", "s.set", "b"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
    const auto args = parseArguments(4, argv);
    EXPECT_EQ(args.positional, (std::vector<std::string>{"a.kar", "b"}));
    EXPECT_EQ(args.option("setkar"), "s.set");
    // Two positionals are left over, "a.kar" and "b", and single() accepts exactly one.
    EXPECT_THROW(args.single(), UsageError);
    EXPECT_THROW(parseArguments(1, argv + 1), UsageError);  // "--setkar" with no value after it
}

}  // namespace
}  // namespace melodrix::inspect

namespace melodrix::inspect {
namespace {

TEST_F(Commands, SongLrcAndCdgPrintTheirShapes) {
    // Written before the "song" command runs, because that command looks beside song.ogg for its
    // partner. The names differ in case, so the pairing has to ignore it, and the output keeps the
    // name as it is on disk.
    const auto lrc = path("Song.LRC", std::string("[ti:T]\n[0:01]a<0:02>b\n"));
    // The hashes are sha256sum's of the bytes.
    EXPECT_EQ(run("song", {{path("song.ogg", std::string("sound"))}, {}}),
              "{\"audio\":\"song.ogg\",\"audio_sha256\":"
              "\"dd29442deca69f52c50006b831cb216edf78a7da33748f0a80ff19f2ebe57ecd\","
              "\"graphics\":null,\"graphics_sha256\":null,\"kind\":\"lrc\",\"lyrics\":\"Song.LRC\","
              "\"lyrics_sha256\":"
              "\"769dd44cb77355aa356fb60e4d049ec9351a8cafd9b25ab8b53fb0e9d20632d2\"}");
    // Times are in milliseconds. The mark <0:02> both ends "a" and starts "b"; nothing follows
    // "b", so its end and that of the line are null.
    EXPECT_EQ(run("lrc", {{lrc}, {}}),
              "{\"encoding\":\"cp1251\",\"lines\":[{\"end\":null,\"parts\":[{\"end\":2000,"
              "\"start\":1000,\"text\":\"a\"},{\"end\":null,\"start\":2000,\"text\":\"b\"}],"
              "\"start\":1000}],\"offset\":0,\"tags\":{\"ti\":\"T\"}}");

    // One packet of 24 bytes that loads colours. The five bytes appended below are an incomplete
    // second packet, which the command leaves out of its count.
    std::string stream(24, '\0');
    stream[0] = 9;
    stream[1] = 30;
    stream[4] = 0x3C;  // colour 0 red
    const auto cdg = path("a.cdg", stream + std::string(5, '\0'));
    const auto out = (m_folder.path() / "pictures").string();
    // Position 5 lies past the only packet, yet a picture is written for it, showing the state
    // after the whole stream.
    EXPECT_EQ(run("cdg", {{cdg}, {{"packets", "0,5"}, {"out", out}}}),
              "{\"files\":[\"" + out + "/0.ppm\",\"" + out + "/5.ppm\"],\"packets\":1}");
    std::ifstream in(out + "/5.ppm", std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(in)), {});
    // The header takes 3 + 8 + 4 = 15 bytes, followed by three bytes for each of the 288 * 192
    // pixels.
    ASSERT_EQ(ppm.size(), 15 + 288u * 192u * 3u);
    EXPECT_EQ(ppm.substr(0, 15), "P6\n288 192\n255\n");
    // The length is passed explicitly because the expected pixel contains zero bytes, at which a
    // plain literal would end.
    EXPECT_EQ(ppm.substr(15, 3), std::string("\xFF\0\0", 3));

    EXPECT_THROW(command("song").run({{path("none.zip", std::string("PK"))}, {}}, std::cout),
                 FileError);
    EXPECT_THROW(command("cdg").run({{cdg}, {{"packets", "1,x"}, {"out", out}}}, std::cout),
                 UsageError);
}

// "play" hands the device the audio of a song of several files; a zip's member goes to a
// temporary file of a fixed name, never its own.
TEST_F(Commands, PlayFindsTheAudioOfAPairedSong) {
    // An audio file with no partner is no paired song: the result is empty, and nothing is thrown.
    EXPECT_FALSE(resolvePlayedSong(path("alone.mp3", std::string("ID3"))).has_value());
    // 48 bytes are two packets of 24, the count named in the note below.
    const auto cdg = std::string(48, '\0');
    path("Beside.CDG", cdg);
    const auto beside = resolvePlayedSong(path("Beside.mp3", std::string("ID3 beside")));
    ASSERT_TRUE(beside.has_value());
    EXPECT_EQ(beside->audio.filename(), "Beside.mp3");
    EXPECT_TRUE(beside->temporaryFolder.empty());
    EXPECT_EQ(beside->note,
              "# mp3+g: audio Beside.mp3, graphics Beside.CDG (2 packets, 300 a second)");

    const ByteVector sound{'O', 'g', 'g', 'S'};
    // The members' own names would lead out of the folder. Only the extension of the audio member
    // is kept, in lower case, which gives "song.ogg" directly inside the temporary folder.
    const auto zip = test::storedZip(
        {{"../../evil.OGG", sound}, {"../../evil.cdg", ByteVector(cdg.begin(), cdg.end())}});
    const auto zipped = resolvePlayedSong(path("pair.zip", zip));
    ASSERT_TRUE(zipped.has_value());
    EXPECT_EQ(zipped->audio.filename(), "song.ogg");
    EXPECT_EQ(zipped->audio.parent_path(), zipped->temporaryFolder);
    EXPECT_EQ(lyrics::readFileOrEmpty(zipped->audio), sound);
    // The folder outlives the call, since the audio has to stay there for playing; removing it is
    // left to the caller.
    std::filesystem::remove_all(zipped->temporaryFolder);

    // A zip that cannot be read throws, unlike the lone file above, which gives an empty result.
    EXPECT_THROW(resolvePlayedSong(path("bad.zip", std::string("PK"))), FileError);
}

}  // namespace
}  // namespace melodrix::inspect
