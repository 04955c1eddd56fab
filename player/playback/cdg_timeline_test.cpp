#include "player/playback/cdg_timeline.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/cdg_stream.h"

namespace melodrix::playback {
namespace {

using songs::CdgScreen;

// Everything that the window can show: memory, colours, border, transparency, offsets.
bool sameState(const CdgScreen& a, const CdgScreen& b) {
    for (int y = 0; y < songs::kCdgHeight; ++y)
        for (int x = 0; x < songs::kCdgWidth; ++x)
            if (a.memory(x, y) != b.memory(x, y)) return false;
    return a.colours() == b.colours() && a.border() == b.border() &&
           a.transparent() == b.transparent() && a.horizontalOffset() == b.horizontalOffset() &&
           a.verticalOffset() == b.verticalOffset();
}

// Graphics packets of every kind with random data, between runs of empty packets.
std::vector<std::uint8_t> randomStream(std::size_t packets) {
    std::mt19937 random(26);
    const std::uint8_t instructions[] = {1, 2, 6, 20, 24, 28, 30, 31, 38};
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < packets * 24) {
        test::CdgStream s;
        if (random() % 3 == 0) {
            s.empty(random() % 20);
        } else {
            s.packet(instructions[random() % 9], {});
            for (int i = 4; i < 20; ++i) s.bytes[static_cast<std::size_t>(i)] = random() & 0xFF;
        }
        bytes.insert(bytes.end(), s.bytes.begin(), s.bytes.end());
    }
    bytes.resize(packets * 24);
    return bytes;
}

TEST(CdgTimeline, PacketsDueAreCountedExactlyFromTheMilliseconds) {
    const std::pair<std::int64_t, std::size_t> cases[] = {{-40, 0},
                                                          {0, 0},
                                                          {3, 0},
                                                          {4, 1},
                                                          {10, 3},
                                                          {999, 299},
                                                          {1000, 300},
                                                          {1003, 300},
                                                          {1004, 301},
                                                          {61'337, 18'401},
                                                          {3'600'000, 1'080'000},
                                                          {7'200'001, 2'160'000}};
    for (const auto& [ms, packets] : cases) EXPECT_EQ(CdgTimeline::packetsAt(ms), packets) << ms;
}

TEST(CdgTimeline, ThePictureAtAnyTimeIsTheStreamRenderedUpToItsPackets) {
    const auto stream = randomStream(3000);  // 10 s
    CdgTimeline timeline;
    timeline.setStream(stream);
    // Forward in small and large steps, then back (which starts again from the first packet),
    // and past the end (the last state).
    const std::int64_t times[] = {0,    3,    4,    17, 500,  501,    2333,   2334, 9000,
                                  1200, 1199, 1300, 0,  7777, 10'000, 60'000, 9999};
    for (const std::int64_t ms : times) {
        timeline.seek(ms);
        const std::size_t due = std::min<std::size_t>(CdgTimeline::packetsAt(ms), 3000);
        EXPECT_EQ(timeline.packetsApplied(), due) << ms;
        EXPECT_TRUE(sameState(timeline.screen(), songs::renderCdg(stream, due))) << ms;
    }
}

TEST(CdgTimeline, ReportsAChangeOnlyWhenTheWindowMayShowOne) {
    test::CdgStream s;
    s.empty(30).memoryPreset(4).empty(30).tile(1, 2, 3, 4, {}).empty(300);
    CdgTimeline timeline;
    timeline.setStream(s.bytes);
    EXPECT_FALSE(timeline.seek(99));   // 29 empty packets
    EXPECT_TRUE(timeline.seek(104));   // the preset, packet 31
    EXPECT_FALSE(timeline.seek(105));  // no packet more
    EXPECT_FALSE(timeline.seek(200));
    EXPECT_TRUE(timeline.seek(210));  // the tile
    EXPECT_FALSE(timeline.seek(1500));
    EXPECT_TRUE(timeline.seek(150));  // back: a new rendering from the start
    EXPECT_EQ(timeline.screen().memory(0, 0), 4);
}

TEST(CdgTimeline, BackgroundShowsThroughTheTransparentColourElseTheTitlesBackground) {
    test::CdgStream s;
    s.memoryPreset(3).borderPreset(5).memoryPreset(0x27).transparent(9);
    CdgTimeline timeline;
    timeline.setStream(s.bytes);
    EXPECT_EQ(timeline.seeThroughColour(), 0);  // nothing read yet: all memory is colour 0
    timeline.seek(5);                           // the first preset
    EXPECT_EQ(timeline.seeThroughColour(), 3);
    timeline.seek(10);  // the second preset, not the border's colour
    EXPECT_EQ(timeline.backgroundColour(), 7);
    EXPECT_EQ(timeline.seeThroughColour(), 7);
    timeline.seek(14);  // the declared transparent colour wins
    EXPECT_EQ(timeline.seeThroughColour(), 9);
    timeline.seek(0);
    EXPECT_EQ(timeline.seeThroughColour(), 0);
}

}  // namespace
}  // namespace melodrix::playback
