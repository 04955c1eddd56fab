/*
 * Checks the loudness arithmetic against tables of worked values and the measurement against
 * synthesized sound, so no audio file or SoundFont is needed. One table goes from a loudness and
 * peak to a gain in dB, the other from two tag strings to a loudness. The last test feeds samples
 * through the measurement and hands its result for silence on to the gain.
 */
#include "platform/media/song_loudness.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace melodrix::media {
namespace {

TEST(SongLoudness, TheGainCutsAsDeepAsNeededAndRaisesOnlyWithinThePeakAndTheLimit) {
    const double inf = HUGE_VAL;
    struct Case {
        const char* name;
        SongLoudness loudness;
        double gainDb;
    };
    // The wanted gain is -18 minus the loudness; a raise is also held to the room below the -1
    // dBFS ceiling. So -30 LUFS peaking at -5 wants 12 dB and gets 4. At -20 with a peak of -0.5
    // the room is negative, which must give 0 and not a cut. At -60 the wish is 42 and the room
    // 49, so the 24 dB limit decides.
    const Case cases[] = {
        {"a loud master is cut", {-9.0, -0.1}, -9.0},
        {"cut whatever its peak (a float file above full scale)", {-12.0, 3.0}, -6.0},
        {"at the target", {-18.0, -5.0}, 0.0},
        {"a quiet song with room is raised to the target", {-30.0, -20.0}, 12.0},
        {"raised only until its peak reaches the ceiling", {-30.0, -5.0}, 4.0},
        {"quiet and already peaking above the ceiling: left alone", {-20.0, -0.5}, 0.0},
        {"never raised beyond the limit", {-60.0, -50.0}, kMaxGainDb},
        {"silence is left alone", {-inf, -inf}, 0.0},
        {"no peak known to stop it (a damaged record): the target", {-40.0, -inf}, 22.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(loudnessGainDb(c.loudness), c.gainDb, 1e-9);
    }
    // The peak leaves 9 dB of room, so the whole step from -20 to -14 is granted.
    EXPECT_NEAR(loudnessGainDb({-20.0, -10.0}, -14.0), 6.0, 1e-9) << "another target";
    EXPECT_NEAR(linearGain(-6.0206), 0.5, 1e-4);
}

TEST(SongLoudness, ReplayGainTagsReadAsTheLoudnessTheyImply) {
    struct Case {
        const char* gain;
        const char* peak;
        std::optional<SongLoudness> loudness;  // peaks compared to 0.01 dB
    };
    // The loudness is the target minus the gain, -18 - (-7.25) = -10.75, and the peak is 20 *
    // log10 of the linear value, so 0.5 gives -6.02.
    const Case cases[] = {
        {"-7.25 dB", "0.988553", SongLoudness{-10.75, -0.1}},
        {"+3.10 dB", "", SongLoudness{-21.1, 0.0}},  // no peak: taken as full scale
        {"-7.25dB", "1", SongLoudness{-10.75, 0.0}},
        {"  -7.25 DB ", " 0.5 ", SongLoudness{-10.75, -6.02}},
        {"7", "0.25", SongLoudness{-25.0, -12.04}},
        {"0 dB", "1.5", SongLoudness{-18.0, 3.52}},  // a float master above full scale
        {"", "0.9", std::nullopt},
        {"loud", "0.9", std::nullopt},
        {"-7,25 dB", "0.9", std::nullopt},
        {"-70 dB", "0.9", std::nullopt},
        {"nan dB", "0.9", std::nullopt},
        {"-7 dB dB", "0.9", std::nullopt},
        {"-7 dB", "0", std::nullopt},
        {"-7 dB", "-0.5", std::nullopt},
        {"-7 dB", "high", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("gain '") + c.gain + "' peak '" + c.peak + "'");
        const auto loudness = loudnessFromReplayGain(c.gain, c.peak);
        ASSERT_EQ(loudness.has_value(), c.loudness.has_value());
        if (!loudness) continue;
        EXPECT_NEAR(loudness->lufs, c.loudness->lufs, 1e-9);
        EXPECT_NEAR(loudness->peakDbfs, c.loudness->peakDbfs, 0.01);
    }
}

TEST(SongLoudness, ASineInBothChannelsMeasuresAtItsPeakLevel) {
    // BS.1770: a 1 kHz sine in both channels reads its peak level, within the K filter's gain
    // there; its peak is its amplitude.
    std::vector<float> sound;
    for (int i = 0; i < 3 * 44100; ++i) {
        // An amplitude of 0.1 is 20 * log10(0.1) = -20 dBFS, the figure expected for both loudness
        // and peak.
        const auto sample =
            static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0));
        sound.push_back(sample);
        sound.push_back(sample);
    }
    const auto loudness = soundLoudness(sound);
    ASSERT_TRUE(loudness);
    EXPECT_NEAR(loudness->lufs, -20.0, 0.8);
    EXPECT_NEAR(loudness->peakDbfs, -20.0, 0.01);
    EXPECT_EQ(soundLoudness({}), std::nullopt);
    const auto silence = soundLoudness(std::vector<float>(2 * 44100, 0.0f));
    // Silence is a result of its own with a loudness of -inf, unlike the empty input above, which
    // yields nothing.
    ASSERT_TRUE(silence);
    EXPECT_EQ(silence->lufs, -HUGE_VAL);
    EXPECT_EQ(loudnessGainDb(*silence), 0.0);
}

}  // namespace
}  // namespace melodrix::media
