// A karaoke file carried onto a disc and played from it again shows the same rows, and every
// letter is timed as in the karaoke file, within half a sixteenth (the code stream's step).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "player/disc/disc_image.h"
#include "player/disc/disc_song_start.h"
#include "player/disc/song_index.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"
#include "tools/kantiqo-disc/disc_builder.h"
#include "tools/kantiqo-disc/song_input.h"

namespace melodrix::discbuilder {
namespace {
namespace fs = std::filesystem;

struct KaraokeView {
    std::vector<std::string> rows;
    std::vector<double> letterTimes;
};

// What the karaoke file shows: its row texts and the time of every non-space character.
KaraokeView karaokeView(const Bytes& kar) {
    const auto k = lyrics::extractKaraokeLyrics(kar, settings::TranslationTable::identity());
    KaraokeView view;
    for (const auto& row : k.rows.rows()) view.rows.push_back(settings::toCp1251(row.text));
    for (std::size_t i = 0; i + 1 < k.timeline.size(); ++i) {
        const auto code = k.timeline[i].code;
        if (code != ' ' && code != 10) view.letterTimes.push_back(k.timeline[i].time);
    }
    return view;
}

std::vector<fs::path> demoSources() {
    std::vector<fs::path> sources;
    const fs::path folder = fs::path(std::getenv("MELODRIX_SOURCE_DIR")) / "data" / "demo";
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".song") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    return sources;
}

TEST(DiscRoundTrip, DemoKaraokeFilesKeepTheirRowsAndLetterTiming) {
    TestFolder dir;
    const auto table = settings::TranslationTable::identity();
    const auto sources = demoSources();
    ASSERT_GE(sources.size(), 8u);
    std::vector<DiscSong> songs;
    std::vector<KaraokeView> expected;
    for (const auto& source : sources) {
        // Both timing kinds for every song, and the music kept as the file has it.
        const auto kar = karaokeFile(compileSong(readSongSourceFile(source)));
        const auto path = dir.path() / (source.stem().string() + ".kar");
        settings::writeFileAtomically(path, kar);
        for (const auto timing : {Timing::kCode, Timing::kMarkers}) {
            songs.push_back(
                readDiscSong(path, static_cast<std::int32_t>(songs.size() + 1), timing, 1, table));
            // Title, words by and music by come from the file's "@T" texts.
            const auto header = readSongSourceFile(source);
            EXPECT_EQ(songs.back().info.title, settings::utf8ToCp1251(header.header("title")));
            EXPECT_EQ(songs.back().info.musicBy, settings::utf8ToCp1251(header.header("music")));
            songs.back().timing = timing;
            expected.push_back(karaokeView(kar));
        }
    }
    const auto built = buildDisc(songs, dir.path().string(), table);
    settings::writeFileAtomically(dir.path() / disc::kDiscImageFileName, built.image);
    const disc::DiscImage image(dir.path() / disc::kDiscImageFileName);
    const auto index = disc::SongIndex::parse(built.index);
    ASSERT_EQ(index.songs.size(), songs.size());

    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto name = sources[i / 2].stem().string() + (i % 2 ? " markers" : " code");
        const auto played = disc::prepareDiscSong(image, index.songs[i], dir.path(), table);
        std::vector<std::string> rows;
        for (const auto& row : played.lyrics.rows.rows())
            rows.push_back(settings::toCp1251(row.text));
        EXPECT_EQ(rows, expected[i].rows) << name;
        EXPECT_EQ(played.lyrics.codeUsed, i % 2 == 0) << name;

        std::vector<double> times;  // syllable events, one per letter, in letter order
        for (const auto& e : played.lyrics.events.events())
            if (e.kind >= 0) times.push_back(e.time);
        ASSERT_EQ(times.size(), expected[i].letterTimes.size()) << name;
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_LE(std::abs(times[k] - expected[i].letterTimes[k]), 0.5)
                << name << " letter " << k;
    }
}

TEST(DiscRoundTrip, SideFileNamesTheSongAndUnevenTimesRoundToHalfSixteenths) {
    TestFolder dir;
    const auto table = settings::TranslationTable::identity();
    // A syllable a third of a sixteenth late: the code stream can only say "half".
    MidiTrack conductor, header, words;
    words.text(0, "One ");
    words.text(41, "two");  // 41 ticks of 120 per sixteenth
    words.text(400, "/three ");
    words.text(480, " four");  // two spaces across two events stay two
    const auto kar = writeMidiFile(1, 480, {conductor, header, words});
    const auto path = dir.path() / "song.kar";
    settings::writeFileAtomically(path, kar);
    settings::writeFileAtomically(dir.path() / "song.info", [] {
        const std::string info = "number: 77\ntitle: \xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F\n";
        return Bytes(info.begin(), info.end());
    }());
    auto song = readDiscSong(path, 1, Timing::kCode, 1, table);
    EXPECT_EQ(song.info.number, 77);
    EXPECT_EQ(song.info.title, "\xCF\xE5\xF1\xED\xFF");  // "Песня" in cp1251
    EXPECT_EQ(song.rows, (std::vector<std::string>{"One two", "three  four"}));

    const auto built = buildDisc({song}, "/", table);
    settings::writeFileAtomically(dir.path() / disc::kDiscImageFileName, built.image);
    const auto played =
        disc::prepareDiscSong(disc::DiscImage(dir.path() / disc::kDiscImageFileName),
                              disc::SongIndex::parse(built.index).songs[0], dir.path(), table);
    EXPECT_EQ(played.lyrics.rows.row(2).text, U"three  four");  // the double space survives
    const auto view = karaokeView(kar);
    std::vector<double> times;
    for (const auto& e : played.lyrics.events.events())
        if (e.kind >= 0) times.push_back(e.time);
    ASSERT_EQ(times.size(), view.letterTimes.size());
    for (std::size_t k = 0; k < times.size(); ++k)
        EXPECT_LE(std::abs(times[k] - view.letterTimes[k]), 0.25 + 1e-9) << k;
}

}  // namespace
}  // namespace melodrix::discbuilder
