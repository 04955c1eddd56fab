/*
 * Drives the simulated device by its test clock and checks positions, update counts and the Done
 * events. The fixture writes one short MIDI song with a tempo change in the middle, and the
 * expected numbers follow from its tempo map. Done is posted, so a test sees it only after a call
 * to advance(), sometimes advance(0), which moves no time.
 */
#include "platform/media/simulated_media_device.h"

#include <fstream>

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "tests/support/media_test_app.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

// Gives each test its own folder with a song of 1920 ticks at 480 to the quarter. A sixteenth is
// 120 ticks, so the song is 16 sixteenths long.
class SimulatedMediaDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mediaTestApp();
        // 120 bpm for two quarters (1 s), then 60 bpm for two more (2 s): 3 s in all.
        const auto bytes =
            MidiSongBuilder(480).tempo(0, 120).tempo(960, 60).note(0, 1900, 60).endAt(1920).bytes();
        m_song = QString::fromStdString((m_folder.path() / "song.mid").string());
        std::ofstream(m_song.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    TestFolder m_folder;
    QString m_song;
};

TEST_F(SimulatedMediaDeviceTest, StepsThroughASongWithATempoChange) {
    SimulatedMediaDevice device;
    std::vector<std::pair<qint64, qint32>> seen;  // (ms, position) at every update
    QObject::connect(&device, &MediaDevice::statusUpdate,
                     [&] { seen.emplace_back(device.playedMs(), device.position()); });
    QSignalSpy done(&device, &MediaDevice::done);
    device.setFileName(m_song);
    device.command(QStringLiteral("Open"));
    device.command(QStringLiteral("Play"));
    // Set after Play at 0 ms, so the first update comes at 10 ms.
    device.setUpdateInterval(10);
    // Bounded at 4000 ms, so a song that doesn't end fails the check below instead of hanging the
    // test.
    for (int i = 0; i < 400 && done.isEmpty(); ++i) device.advance(10);

    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().toInt(), MediaDevice::kNotifySuccessful);
    // 3000 / 10 would be 300, but the last one falls together with the end, which takes its place.
    ASSERT_EQ(seen.size(), 299u) << "an update every 10 ms up to the end at 3000 ms";
    // (ms, sixteenth): 8 sixteenths a second before the change at 1 s, 4 a second after it.
    const std::pair<qint64, qint32> expected[] = {{120, 0},  {130, 1},  {990, 7},  {1000, 8},
                                                  {1240, 8}, {1250, 9}, {2990, 15}};
    // A sixteenth lasts 125 ms before the change, so 120 still gives 0 and 130 is the first update
    // to give 1. After it a sixteenth lasts 250 ms, so 9 is reached at 1250.
    for (const auto& [ms, position] : expected) {
        const auto it = std::find_if(seen.begin(), seen.end(),
                                     [ms = ms](const auto& s) { return s.first == ms; });
        ASSERT_NE(it, seen.end()) << ms;
        EXPECT_EQ(it->second, position) << "at " << ms << " ms";
    }
    // The end position is held after the play is over.
    EXPECT_EQ(device.position(), 16);
    EXPECT_EQ(device.commandLog(), QStringList({"Open", "Play", "Interval 10"}));
}

TEST_F(SimulatedMediaDeviceTest, TheSingersTempoMovesThePositionInTheSongsOwnSixteenths) {
    SimulatedMediaDevice device;
    QSignalSpy done(&device, &MediaDevice::done);
    device.setFileName(m_song);
    device.open();
    device.play();
    device.advance(500);
    EXPECT_EQ(device.position(), 4) << "half a second at the song's 120 bpm";
    device.setTempoPercent(200);
    device.advance(250);
    EXPECT_EQ(device.position(), 8) << "another half second of the song in a quarter";
    // The remaining 2 s of the song (at 60 bpm) take 1 s at 200 %.
    device.advance(990);
    EXPECT_TRUE(done.isEmpty());
    // 990 ms at 200 % are 1980 ms of song: 8 sixteenths plus 7.92 more at 250 ms each, cut to 15.
    EXPECT_EQ(device.position(), 15);
    device.advance(10);
    ASSERT_EQ(done.count(), 1);
    // Wall time, not song time: 500 + 250 + 1000.
    EXPECT_EQ(device.playedMs(), 1750);
    EXPECT_EQ(device.position(), 16);

    device.open();
    EXPECT_EQ(device.tempoPercent(), 100) << "a new song at its own tempo";
}

TEST_F(SimulatedMediaDeviceTest, StopIntervalZeroAndFailure) {
    SimulatedMediaDevice device;
    int updates = 0;
    QObject::connect(&device, &MediaDevice::statusUpdate, [&] {
        // Changes the interval from inside the handler, at 50 ms. The remaining 450 ms must then
        // pass in one step without updates.
        if (++updates == 5) device.setUpdateInterval(0);
    });
    QSignalSpy done(&device, &MediaDevice::done);
    device.setFileName(m_song);
    device.open();
    device.play();
    device.setUpdateInterval(10);
    device.advance(500);
    EXPECT_EQ(updates, 5);
    // The song runs on without updates: 500 ms / 125 ms = 4.
    EXPECT_EQ(device.position(), 4);
    device.stop();
    EXPECT_TRUE(done.isEmpty()) << "posted, not raised inside Stop";
    device.close();
    device.advance(0);
    // One Done only: close() finds the device already stopped and adds none.
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().toInt(), MediaDevice::kNotifyAborted);

    done.clear();
    device.setFileName(m_song + QStringLiteral(".missing"));
    device.open();
    device.play();
    device.advance(0);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().toInt(), MediaDevice::kNotifyFailure);
    // Only the beginning is compared, as the rest is the system's own error text.
    EXPECT_TRUE(done.first().at(1).toString().startsWith(QStringLiteral("cannot open")))
        << done.first().at(1).toString().toStdString();
}

// Each Done carries the reason of its own Play, even when the next Play has failed for another
// reason before the first Done is handled; a Play that ends well carries none.
TEST_F(SimulatedMediaDeviceTest, EachDoneCarriesTheReasonOfItsOwnPlay) {
    SimulatedMediaDevice device;
    QSignalSpy done(&device, &MediaDevice::done);
    const QString empty = m_song + QStringLiteral(".empty.mid");
    // The temporary creates the file and closes it at once, leaving it with no bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    // No events are delivered between the rounds, so the Done events of the two failed plays are
    // still waiting when the third song starts.
    for (const QString& file : {m_song + QStringLiteral(".missing"), empty, m_song}) {
        device.setFileName(file);
        device.open();
        device.play();
    }
    // Ends the third play, the only one that got going, hence kNotifyAborted and an empty reason.
    device.stop();
    device.advance(0);
    ASSERT_EQ(done.count(), 3);
    EXPECT_EQ(done.at(0).at(0).toInt(), MediaDevice::kNotifyFailure);
    EXPECT_TRUE(done.at(0).at(1).toString().startsWith(QStringLiteral("cannot open")));
    EXPECT_EQ(done.at(1).at(0).toInt(), MediaDevice::kNotifyFailure);
    EXPECT_EQ(done.at(1).at(1).toString(), QStringLiteral("the file is empty"));
    EXPECT_EQ(done.at(2).at(0).toInt(), MediaDevice::kNotifyAborted);
    EXPECT_TRUE(done.at(2).at(1).toString().isEmpty());
}

}  // namespace
}  // namespace melodrix::media
