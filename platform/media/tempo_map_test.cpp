#include "platform/media/tempo_map.h"

#include <gtest/gtest.h>

#include <limits>
#include "tests/support/midi_song_builder.h"

namespace melodrix::media {
namespace {

// 480 ticks a quarter; two quarters at 120 bpm (1 s), then 60 bpm (1 s a quarter).
std::vector<std::uint8_t> twoTempoSong() {
    return MidiSongBuilder(480)
        .tempo(0, 120)
        .tempo(960, 60)
        .note(0, 480, 60)
        .note(960, 960, 64)
        .endAt(1920)
        .bytes();
}

TEST(TempoMapTest, ConvertsAcrossTempoChanges) {
    const auto map = TempoMap::fromMidi(twoTempoSong());
    ASSERT_TRUE(map);
    EXPECT_EQ(map->division(), 480);
    EXPECT_EQ(map->lastTick(), 1920u);
    EXPECT_FALSE(map->truncated());
    EXPECT_DOUBLE_EQ(map->secondsAtTick(960), 1.0);
    EXPECT_DOUBLE_EQ(map->secondsAtTick(1440), 2.0);
    EXPECT_DOUBLE_EQ(map->lengthSeconds(), 3.0);
    EXPECT_DOUBLE_EQ(map->tickAtSeconds(2.5), 1680.0);
    // Whole sixteenths, rounded down: 119 ticks are still sixteenth 0.
    EXPECT_EQ(map->sixteenthOfTick(119), 0);
    EXPECT_EQ(map->sixteenthOfTick(120), 1);
    EXPECT_EQ(map->sixteenthAtSeconds(1.5), 10);  // 960 + 240 ticks
    EXPECT_EQ(map->sixteenthAtSeconds(-1), 0);
}

// Found by the tempo map fuzz target: more sixteenths than 32 bits hold were converted anyway.
TEST(TempoMapTest, SixteenthsBeyond32BitsStopAtTheLargest) {
    const std::vector<std::uint8_t> found{0x4d, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06,
                                          0x01, 0x00, 0x00, 0x00, 0xdc, 0x00, 0x4d, 0x54,
                                          0x72, 0x6b, 0x09, 0xff, 0x00, 0x35, 0x84, 0x00,
                                          0xda, 0x00, 0xff, 0xff, 0xff, 0x01, 0x03};
    const auto map = TempoMap::fromMidi(found);
    ASSERT_TRUE(map);
    EXPECT_GE(map->sixteenthOfTick(map->lastTick() * 2.0 + 7), 0);
    const auto fine = TempoMap::fromMidi(MidiSongBuilder(1).endAt(0x0FFFFFFF).bytes());
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->sixteenthOfTick(fine->lastTick()), 0x3FFFFFFC);
    EXPECT_EQ(fine->sixteenthOfTick(4.0 * fine->lastTick()),
              std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(fine->sixteenthAtSeconds(1e12), std::numeric_limits<std::int32_t>::max());
}

TEST(TempoMapTest, ToleratesUnevenFilesAndRefusesNonMidi) {
    auto song = twoTempoSong();

    // Cut in the middle of the track: what was read stays, the cut is reported.
    auto cut = song;
    cut.resize(cut.size() - 9);
    const auto truncated = TempoMap::fromMidi(cut);
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(truncated->truncated());
    EXPECT_EQ(truncated->changes().size(), 2u);
    EXPECT_LT(truncated->lastTick(), 1920u);

    // Running status carried across a meta event, as some real files do.
    const std::vector<std::uint8_t> running{'M', 'T',  'h',  'd', 0,   0,  0, 6,
                                            0,   0,    0,    1,   0,   96,         //
                                            'M', 'T',  'r',  'k', 0,   0,  0, 16,  //
                                            0,   0x90, 60,   100,                  // note on
                                            0,   0xFF, 0x01, 1,   'a',             // text
                                            96,  60,   0,  // running-status note off
                                            0,   0xFF, 0x2F, 0};
    const auto withRunning = TempoMap::fromMidi(running);
    ASSERT_TRUE(withRunning);
    EXPECT_EQ(withRunning->lastTick(), 96u);
    EXPECT_FALSE(withRunning->truncated());

    struct Broken {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Broken broken[] = {
        {"empty", {}},
        {"wave header", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}},
        {"header without tracks", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
        {"header length past the end", {'M', 'T', 'h', 'd', 0x7F, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
    };
    for (const auto& b : broken) EXPECT_FALSE(TempoMap::fromMidi(b.bytes)) << b.name;

    // A five-byte delta time ends the walk instead of overflowing.
    const std::vector<std::uint8_t> longQuantity{
        'M', 'T', 'h', 'd', 0, 0, 0, 6,    0,    0,    0,    1,    0,    96, 'M',
        'T', 'r', 'k', 0,   0, 0, 8, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100};
    const auto stopped = TempoMap::fromMidi(longQuantity);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->lastTick(), 0u);
}

}  // namespace
}  // namespace melodrix::media
