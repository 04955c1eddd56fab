#include "platform/media/system_media_device.h"

#include <fstream>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/media/midi_synth.h"
#include "tests/support/media_test_app.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

using namespace std::chrono_literals;

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// About 1.7 s: two quarters at 120 bpm, then two at 180 bpm, with notes all along.
std::vector<std::uint8_t> shortSong() {
    MidiSongBuilder song(480);
    song.tempo(0, 120).tempo(960, 180).program(0, 0);
    for (std::uint32_t tick = 0; tick < 1920; tick += 240)
        song.note(tick, 200, 60 + static_cast<int>(tick / 240));
    return song.endAt(1920).bytes();
}

// Shared synthesizers: one unpaced (songs end in a blink), one at real time (positions).
MidiSynth& fastSynth() {
    static MidiSynth synth({MidiSynth::Output::Null, 0.0});
    return synth;
}
MidiSynth& realTimeSynth() {
    static MidiSynth synth({MidiSynth::Output::Null, 1.0});
    return synth;
}

class SystemMediaDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        mediaTestApp();
        m_song = (m_folder.path() / "song.mid").string();
        writeFile(m_song, shortSong());
    }

    // Opens and plays `path`; returns the Done code, or -1 when none came in 10 s.
    int playToDone(SystemMediaDevice& device, const QString& path) {
        QSignalSpy done(&device, &MediaDevice::done);
        device.setFileName(path);
        device.command(QStringLiteral("Open"));
        device.command(QStringLiteral("Play"));
        if (!done.wait(10000)) return -1;
        QTest::qWait(20);  // a second Done would arrive here
        EXPECT_EQ(done.count(), 1) << path.toStdString();
        m_reason = done.first().at(1).toString();
        return done.first().first().toInt();
    }

    QString m_reason;  // the last Done's failure reason
    TestFolder m_folder;
    std::string m_song;
};

TEST_F(SystemMediaDeviceTest, DoneCodesForEndStopAndFailure) {
    SystemMediaDevice device(fastSynth());
    EXPECT_EQ(playToDone(device, QString::fromStdString(m_song)), 1);
    EXPECT_EQ(device.position(), 16) << "the last event, 1920 ticks, is sixteenth 16";
    EXPECT_EQ(device.mode(), MediaDevice::Mode::Stopped);

    // Stop: Done(4), posted; the handler's own Stop and Close raise nothing more.
    SystemMediaDevice slow(realTimeSynth());
    QSignalSpy done(&slow, &MediaDevice::done);
    QObject::connect(&slow, &MediaDevice::done, [&] {
        slow.command(QStringLiteral("Stop"));
        slow.command(QStringLiteral("Close"));
    });
    slow.setFileName(QString::fromStdString(m_song));
    slow.open();
    slow.play();
    QTest::qWait(150);
    slow.stop();
    EXPECT_EQ(done.count(), 0) << "Done is never raised inside the command";
    slow.close();
    ASSERT_TRUE(done.wait(2000));
    QTest::qWait(50);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.first().first().toInt(), MediaDevice::kNotifyAborted);
    EXPECT_EQ(slow.position(), 0);

    // Two devices on one synthesizer: a song started over another one supersedes it.
    SystemMediaDevice first(realTimeSynth());
    SystemMediaDevice second(realTimeSynth());
    QSignalSpy firstDone(&first, &MediaDevice::done);
    first.setFileName(QString::fromStdString(m_song));
    first.open();
    first.play();
    QTest::qWait(50);
    second.setFileName(QString::fromStdString(m_song));
    second.open();
    second.play();
    ASSERT_TRUE(firstDone.wait(2000));
    EXPECT_EQ(firstDone.first().first().toInt(), MediaDevice::kNotifySuperseded);
    second.close();

    // Play without anything open fails, through Done as well.
    SystemMediaDevice unopened(fastSynth());
    QSignalSpy failed(&unopened, &MediaDevice::done);
    unopened.play();
    ASSERT_TRUE(failed.wait(2000));
    EXPECT_EQ(failed.first().first().toInt(), MediaDevice::kNotifyFailure);
}

TEST_F(SystemMediaDeviceTest, BrokenFilesFailAndTheNextSongPlays) {
    auto good = shortSong();
    auto truncated = good;
    truncated.resize(good.size() / 2);
    const std::vector<std::uint8_t> garbage(3000, 0xA5);
    const std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 14);
    // Two tracks, the first (tempo only) claiming 0x7FFFFFFF bytes: it swallows the notes.
    const std::vector<std::uint8_t> firstTrackClaimsAll = {
        'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    1,    0,    2, 0,    0x60,
        'M',  'T',  'r',  'k',  0x7F, 0xFF, 0xFF, 0xFF, 0,    0xFF, 0x51, 3, 0x07, 0xA1,
        0x20, 0,    0xFF, 0x2F, 0,    'M',  'T',  'r',  'k',  0,    0,    0, 12,   0,
        0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0,    0,    0xFF, 0x2F, 0};
    // One track claiming 0xFFFFFFFF bytes: read to its End of Track, it may play.
    auto oneTrackClaimsAll = good;
    std::fill_n(oneTrackClaimsAll.begin() + 18, 4, 0xFF);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool failOnly;  // a truncated song may also play what it has
    };
    const Case cases[] = {
        {"empty.mid", {}, true},
        {"garbage.mid", garbage, true},
        {"header_only.mid", headerOnly, true},
        {"truncated.mid", truncated, false},
        {"first_track_claims_all.kar", firstTrackClaimsAll, true},
        {"one_track_claims_all.mid", oneTrackClaimsAll, false},
        {"garbage.wav", garbage, true},
        {"garbage.mp3", garbage, true},
        {"garbage.flac", garbage, true},
        {"garbage.m4a", garbage, true},
        {"garbage.ogg", headerOnly, true},
        {"missing.mid", {}, true},
    };
    SystemMediaDevice device(fastSynth());
    for (const auto& c : cases) {
        const auto path = m_folder.path() / c.name;
        if (std::string(c.name) != "missing.mid") writeFile(path, c.bytes);
        const int code = playToDone(device, QString::fromStdString(path.string()));
        if (c.failOnly) {
            EXPECT_EQ(code, MediaDevice::kNotifyFailure) << c.name;
        } else {
            EXPECT_TRUE(code == MediaDevice::kNotifyFailure ||
                        code == MediaDevice::kNotifySuccessful)
                << c.name << " gave " << code;
        }
        if (code == MediaDevice::kNotifyFailure) {
            EXPECT_FALSE(m_reason.isEmpty()) << c.name << ": says why";
        }
        EXPECT_EQ(playToDone(device, QString::fromStdString(m_song)), 1) << "after " << c.name;
        EXPECT_TRUE(m_reason.isEmpty()) << "after " << c.name;
    }
}

TEST_F(SystemMediaDeviceTest, PositionsAdvanceAtTempoUntilTheIntervalIsZero) {
    SystemMediaDevice device(realTimeSynth());
    std::vector<qint32> positions;
    QObject::connect(&device, &MediaDevice::statusUpdate,
                     [&] { positions.push_back(device.position()); });
    QSignalSpy done(&device, &MediaDevice::done);
    device.setFileName(QString::fromStdString(m_song));
    device.open();
    device.play();
    device.setUpdateInterval(10);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(done.first().first().toInt(), 1);
    // 1.67 s of song at 10 ms: about 165 updates (timers on a busy machine may skip some).
    EXPECT_GT(positions.size(), 50u);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GE(positions.back(), 14);
    EXPECT_LE(positions.back(), 16);
    // After the end the updates stop, whatever the interval.
    const auto count = positions.size();
    QTest::qWait(100);
    EXPECT_EQ(positions.size(), count);

    // Interval 0 in the middle of a song: no more updates while it plays on.
    positions.clear();
    done.clear();
    QObject::connect(&device, &MediaDevice::statusUpdate, [&] {
        if (device.position() >= 4) device.setUpdateInterval(0);
    });
    device.open();
    device.play();
    device.setUpdateInterval(10);
    ASSERT_TRUE(done.wait(5000));
    ASSERT_FALSE(positions.empty());
    EXPECT_LT(positions.back(), 12) << "the updates stopped well before the end (16)";
    EXPECT_EQ(device.updateInterval(), 0);
}

// Plays `song` to its end on a synthesizer of its own (so that no reverb of another song is left
// in it) at the given key and tempo, with channel `muted` silenced (-1: none); returns the left
// channel as rendered.
std::vector<float> renderSong(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& song, int key, int tempo,
                              int muted = -1) {
    writeFile(path, song);
    std::vector<float> left;
    MidiSynth synth({MidiSynth::Output::Null, 0.0, [&left](const float* sound, int frames) {
                         for (int i = 0; i < frames; ++i) left.push_back(sound[2 * i]);
                     }});
    SystemMediaDevice device(synth);
    QSignalSpy done(&device, &MediaDevice::done);
    device.setFileName(QString::fromStdString(path.string()));
    device.open();
    device.setTranspose(key);
    device.setTempoPercent(tempo);
    device.setMutedChannel(muted);
    device.play();
    EXPECT_TRUE(done.wait(10000));
    return left;
}

// The fundamental of a steady tone, in hertz, by autocorrelation over 60..1000 Hz.
double pitchOf(const std::vector<float>& sound, std::size_t from, std::size_t length) {
    const double rate = MidiSynth::kSampleRate;
    double best = -1;
    int bestLag = 0;
    for (int lag = static_cast<int>(rate / 1000); lag <= static_cast<int>(rate / 60); ++lag) {
        double sum = 0;
        for (std::size_t i = from; i < from + length; ++i)
            sum += double{sound[i]} * sound[i + static_cast<std::size_t>(lag)];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    return rate / bestLag;
}

TEST_F(SystemMediaDeviceTest, KeyMovesTheNotesButNotTheDrumsAndTempoTheTime) {
    // One long A (flute, nearly a sine) for 2 s at 120 bpm.
    const auto tone =
        MidiSongBuilder(480).tempo(0, 120).program(0, 73).note(0, 1900, 57).endAt(1920).bytes();
    const auto normal = renderSong(m_folder.path() / "tone.mid", tone, 0, 100);
    const auto higher = renderSong(m_folder.path() / "tone.mid", tone, 3, 100);
    const std::size_t from = MidiSynth::kSampleRate / 2;
    const std::size_t length = MidiSynth::kSampleRate / 4;
    ASSERT_GT(normal.size(), from + 2 * length);
    ASSERT_GT(higher.size(), from + 2 * length);
    EXPECT_NEAR(pitchOf(higher, from, length) / pitchOf(normal, from, length), 1.189, 0.012)
        << "three semitones up";

    // Tempo 150 %: the song's 2 s end after about 1.33 s (then the release tail).
    const double normalSeconds = static_cast<double>(normal.size()) / MidiSynth::kSampleRate;
    const auto faster = renderSong(m_folder.path() / "tone.mid", tone, 0, 150);
    const double fasterSeconds = static_cast<double>(faster.size()) / MidiSynth::kSampleRate;
    EXPECT_GE(normalSeconds, 2.0);
    EXPECT_GE(fasterSeconds, 1.33);
    EXPECT_LT(fasterSeconds, 1.33 + 0.6) << "the release tail is at most 0.5 s";

    // Drums (channel 10) sound the same in any key.
    const auto drums = MidiSongBuilder(480)
                           .tempo(0, 120)
                           .note(0, 120, 38, 9)
                           .note(480, 120, 42, 9)
                           .endAt(960)
                           .bytes();
    EXPECT_EQ(renderSong(m_folder.path() / "drums.mid", drums, 0, 100),
              renderSong(m_folder.path() / "drums.mid", drums, 7, 100));
}

// The guide melody muted: its channel is silent and the rest sounds as it would alone.
TEST_F(SystemMediaDeviceTest, AMutedChannelIsSilentAndTheRestPlaysOn) {
    const auto song = [](bool melody) {
        MidiSongBuilder builder(480);
        builder.tempo(0, 120).program(0, 73, 0).program(0, 0, 1);
        if (melody) builder.note(0, 900, 69, 0).note(960, 900, 71, 0);
        return builder.note(0, 1800, 50, 1).endAt(1920).bytes();
    };
    const auto path = m_folder.path() / "melody.mid";
    const auto accompaniment = renderSong(path, song(false), 0, 100);
    EXPECT_NE(renderSong(path, song(true), 0, 100), accompaniment);
    EXPECT_EQ(renderSong(path, song(true), 2, 100, 0), renderSong(path, song(false), 2, 100))
        << "in any key";
    EXPECT_EQ(renderSong(path, song(true), 0, 100, 0), accompaniment);
}

TEST_F(SystemMediaDeviceTest, WaveAndMp3PlayToTheirEnd) {
    SystemMediaDevice device(fastSynth());
    for (const char* name : {"tone.wav", "tone.mp3"}) {
        const QString path = QStringLiteral(MEDIA_FIXTURES "/") + QLatin1String(name);
        EXPECT_EQ(playToDone(device, path), 1) << name;
        EXPECT_GT(device.position(), 300) << name << ": milliseconds played";
    }
    EXPECT_EQ(playToDone(device, QString::fromStdString(m_song)), 1) << "MIDI after sampled";
}

TEST_F(SystemMediaDeviceTest, WithoutSoundFontSongsRunOnTheClockAndSayWhy) {
    qputenv("MELODRIX_SOUNDFONT", "");
    MidiSynth silent({MidiSynth::Output::Null, 0.0});
    silent.waitUntilReady(10s);  // the search runs on the loading thread
    qunsetenv("MELODRIX_SOUNDFONT");
    SystemMediaDevice device(silent);
    QSignalSpy problem(&device, &MediaDevice::problem);
    EXPECT_EQ(playToDone(device, QString::fromStdString(m_song)), 1);
    EXPECT_EQ(device.position(), 16);
    ASSERT_TRUE(problem.count() == 1 || problem.wait(2000));
    EXPECT_TRUE(device.problemMessage().contains(QStringLiteral("fluid-soundfont-gm")));
    EXPECT_TRUE(silent.soundFont().empty());
}

}  // namespace
}  // namespace melodrix::media
