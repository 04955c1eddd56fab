// Songs brought to the same loudness by the real media device: what it renders, measured as a
// listener's meter would.
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/media/midi_synth.h"
#include "platform/media/song_loudness.h"
#include "platform/media/system_media_device.h"
#include "tests/support/media_test_app.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/test_folder.h"

namespace melodrix::media {
namespace {

// MEDIA_FIXTURES must be a string literal, since it is joined to the slash at compile time.
std::string fixture(const char* name) { return std::string(MEDIA_FIXTURES "/") + name; }

// A memory that keeps in memory and counts what it is asked.
struct CountingMemory : LoudnessMemory {
    // Held by recall and keep, so the two may be called from different threads. The tests read the
    // counters without it, after play has returned and its device is gone.
    std::mutex mutex;
    std::map<std::string, SongLoudness> kept;
    int recalls = 0;
    int keeps = 0;
    // The path itself serves as the identity and is set on a miss too, so a loudness kept under it
    // is found by the next recall of the same path.
    std::optional<SongLoudness> recall(const std::string& path, std::string* identity) override {
        std::lock_guard lock(mutex);
        ++recalls;
        *identity = path;
        const auto found = kept.find(path);
        if (found == kept.end()) return std::nullopt;
        return found->second;
    }
    void keep(const std::string& identity, const SongLoudness& loudness) override {
        std::lock_guard lock(mutex);
        ++keeps;
        kept[identity] = loudness;
    }
};

struct Played {
    // Stays empty when the song is played without leveling.
    std::optional<SongLoudness> measured;  // as the device found it before Play
    std::optional<SongLoudness> heard;     // of what it rendered
};

// Opens `path` on a synthesizer of its own (no other song's reverb in the sound), waits for its
// loudness when leveling, plays it to its end as fast as it renders and measures the sound.
Played play(const std::string& path, bool leveling,
            std::shared_ptr<LoudnessMemory> memory = nullptr) {
    mediaTestApp();
    // Declared before the synthesizer, whose callback writes into it, and the synthesizer before
    // the device that borrows it. Destruction runs in reverse, so each outlives its user.
    std::vector<float> sound;
    MidiSynth synth({MidiSynth::Output::Null, 0.0, [&sound](const float* rendered, int frames) {
                         // A frame is two floats, one per stereo channel, so 512 frames append
                         // 1024 values.
                         sound.insert(sound.end(), rendered, rendered + 2 * frames);
                     }});
    SystemMediaDevice device(synth);
    if (leveling) device.enableLoudnessLeveling(std::move(memory));
    // Both spies are connected before open and play, so no signal of this song can come before
    // them.
    QSignalSpy settled(&device, &SystemMediaDevice::loudnessSettled);
    QSignalSpy done(&device, &MediaDevice::done);
    device.setFileName(QString::fromStdString(path));
    device.open();
    Played played;
    if (leveling) {
        EXPECT_TRUE(settled.wait(30000));
        EXPECT_TRUE(device.loudnessIsSettled());
        played.measured = device.loudness();
    }
    device.play();
    // Done is posted, so it is delivered only once this wait runs the event loop and cannot slip
    // by between play and wait.
    EXPECT_TRUE(done.wait(30000));
    played.heard = soundLoudness(sound);
    return played;
}

TEST(LoudnessLeveling, AQuietAndALoudMp3PlayWithin2LuOfEachOtherAndOfTheTarget) {
    // The same music, its peaks near -6 and -20 dBFS.
    const Played loud = play(fixture("loud.mp3"), true);
    const Played quiet = play(fixture("quiet.mp3"), true);
    ASSERT_TRUE(loud.heard && quiet.heard && loud.measured && quiet.measured);
    // Peaks of -6 and -20 dBFS on the same music are 14 dB apart, and a plain gain shifts loudness
    // by the same amount.
    EXPECT_NEAR(loud.measured->lufs - quiet.measured->lufs, 14.0, 0.5) << "measured apart";
    EXPECT_NEAR(loud.heard->lufs, quiet.heard->lufs, 2.0);
    EXPECT_NEAR(loud.heard->lufs, kTargetLufs, 1.0);
    EXPECT_NEAR(quiet.heard->lufs, kTargetLufs, 1.0);
    EXPECT_LE(quiet.heard->peakDbfs, kPeakCeilingDbfs + 0.1) << "raised, not clipped";

    // The control run: the quiet file unlevelled must stay more than 5 LU under the target, or the
    // checks above would prove nothing about leveling.
    const Played own = play(fixture("quiet.mp3"), false);
    ASSERT_TRUE(own.heard);
    EXPECT_LT(own.heard->lufs, kTargetLufs - 5) << "without leveling it plays at its own level";
}

TEST(LoudnessLeveling, AMidiSongIsMeasuredAsTheSynthesizerPlaysIt) {
    TestFolder folder;
    const auto path = folder.path() / "soft.mid";
    MidiSongBuilder song(480);
    song.tempo(0, 120).program(0, 0);
    // At 480 ticks a quarter and 120 bpm, 7680 ticks last 8 s. A note starts at each eighth, and
    // the pitch climbs from 60 to 71 and starts over at tick 2880.
    for (std::uint32_t tick = 0; tick < 7680; tick += 240)
        song.note(tick, 200, 60 + static_cast<int>(tick / 240) % 12, 0, 50);
    const auto bytes = song.endAt(7680).bytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    // Played without leveling, the song gives the reference: the loudness and peak measured ahead
    // of the second play must match what is heard here.
    const Played own = play(path.string(), false);
    const Played levelled = play(path.string(), true);
    ASSERT_TRUE(own.heard && levelled.measured && levelled.heard);
    EXPECT_NEAR(levelled.measured->lufs, own.heard->lufs, 0.5);
    EXPECT_NEAR(levelled.measured->peakDbfs, own.heard->peakDbfs, 0.5);
    EXPECT_NEAR(levelled.heard->lufs, kTargetLufs, 1.0);
}

TEST(LoudnessLeveling, ASongPlaysAtOnceAndItsGainGlidesInWhenMeasured) {
    mediaTestApp();
    for (const bool midi : {true, false}) {
        SCOPED_TRACE(midi ? "MIDI" : "MP3");
        TestFolder folder;
        std::string path = fixture("quiet.mp3");
        if (midi) {
            MidiSongBuilder song(480);
            song.tempo(0, 120).program(0, 0);
            // 3840 ticks are 8 quarters, or 4 s at 120 bpm, which leaves room above the three
            // seconds demanded at the end.
            for (std::uint32_t tick = 0; tick < 3840; tick += 240)
                song.note(tick, 200, 60 + static_cast<int>(tick / 240) % 12, 0, 50);
            const auto bytes = song.endAt(3840).bytes();
            path = (folder.path() / "song.mid").string();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        std::vector<float> sound;
        // Guards the samples between the rendering callback and the test; declared before the
        // synthesizer so that it outlives the callback.
        std::mutex soundMutex;
        MidiSynth synth({MidiSynth::Output::Null, 1.0, [&](const float* rendered, int frames) {
                             std::lock_guard lock(soundMutex);
                             sound.insert(sound.end(), rendered, rendered + 2 * frames);
                         }});
        ASSERT_TRUE(synth.waitUntilReady(std::chrono::seconds(30)));
        SystemMediaDevice device(synth);
        // With no memory there is nothing to recall.
        device.enableLoudnessLeveling(nullptr);
        QSignalSpy settled(&device, &SystemMediaDevice::loudnessSettled);
        QSignalSpy done(&device, &MediaDevice::done);
        device.setFileName(QString::fromStdString(path));
        device.open();
        device.play();
        // Checked straight after play with no wait in between, unlike the play helper, which waits
        // for the loudness first.
        EXPECT_FALSE(device.loudnessIsSettled()) << "Play did not wait for the measurement";
        ASSERT_TRUE(done.wait(30000));
        EXPECT_EQ(done.front().front().toInt(), MediaDevice::kNotifySuccessful);
        EXPECT_EQ(settled.count(), 1) << "measured while it played";
        // The synthesizer still exists here and may call back, so the size is read under the lock.
        std::lock_guard lock(soundMutex);
        // Two values a frame at 44100 frames a second: three seconds are 264600 values.
        EXPECT_GT(sound.size(), 2u * 44100 * 3) << "played through";
    }
}

TEST(LoudnessLeveling, ASongIsMeasuredOnceAndTaggedFilesAreNotMeasured) {
    // Each play call builds a new synthesizer and device, so this memory is all that carries a
    // loudness from one to the next.
    auto memory = std::make_shared<CountingMemory>();
    const Played first = play(fixture("loud.mp3"), true, memory);
    const Played second = play(fixture("loud.mp3"), true, memory);
    // Both plays ask the memory; only the first finds nothing and has a result to keep.
    EXPECT_EQ(memory->recalls, 2);
    EXPECT_EQ(memory->keeps, 1) << "the second play recalled it";
    EXPECT_EQ(first.measured, second.measured);

    // The tags say -4.5 dB to the -18 LUFS reference and a peak of -6 dBFS; the file measures
    // some 2 LU louder than that.
    const Played tagged = play(fixture("tagged.mp3"), true, memory);
    ASSERT_TRUE(tagged.measured);
    // -18 minus -4.5 is -13.5. The tolerance is tiny because this is arithmetic on the tag, not a
    // measurement.
    EXPECT_NEAR(tagged.measured->lufs, -13.5, 1e-6);
    EXPECT_NEAR(tagged.measured->peakDbfs, -6.0, 0.01);
    ASSERT_TRUE(first.measured);
    // A measured value lies clearly above the -13.5 of the tags, so the figure checked before
    // cannot have come from measuring the sound.
    EXPECT_GT(first.measured->lufs, -12.5) << "the same music measured";
}

}  // namespace
}  // namespace melodrix::media
