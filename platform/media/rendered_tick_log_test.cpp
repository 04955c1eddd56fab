#include "platform/media/rendered_tick_log.h"

#include <gtest/gtest.h>

namespace melodrix::media {
namespace {

TEST(RenderedTickLogTest, TheTickHeardIsTheLastOneWhoseSoundHasPassed) {
    RenderedTickLog log(8);
    EXPECT_EQ(log.tickAt(1000), 0u) << "nothing rendered";
    // The song starts after 1000 frames of other sound; each step of 64 frames moves it on.
    for (std::int64_t step = 1; step <= 5; ++step)
        log.record(1000 + 64 * step, static_cast<std::uint32_t>(10 * step));
    const struct {
        std::int64_t heard;
        std::uint32_t tick;
    } cases[] = {
        {0, 0}, {1063, 0}, {1064, 10}, {1127, 10}, {1128, 20}, {1320, 50}, {99999, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(log.tickAt(c.heard), c.tick) << "heard " << c.heard;

    // Past its capacity the oldest entries go; a frame older than all kept ones is not guessed.
    for (std::int64_t step = 6; step <= 12; ++step)
        log.record(1000 + 64 * step, static_cast<std::uint32_t>(10 * step));
    EXPECT_EQ(log.tickAt(1000 + 64 * 12), 120u);
    EXPECT_EQ(log.tickAt(1000 + 64 * 5), 50u);
    EXPECT_EQ(log.tickAt(1000 + 64 * 4), 0u) << "dropped: nothing claimed";

    log.clear();
    EXPECT_EQ(log.tickAt(99999), 0u);
}

TEST(RenderedTickLogTest, AValueBetweenStepsRunsOnWithTheFramesHeard) {
    RenderedTickLog log(8);
    EXPECT_EQ(log.valueBetween(1000), 0u) << "nothing rendered";
    // Steps of 256 frames, 5 ms of song each; then the song ends and its value stands.
    for (std::int64_t step = 1; step <= 4; ++step)
        log.record(1000 + 256 * step, static_cast<std::uint32_t>(5 * step));
    log.record(1000 + 256 * 5, 20);
    const struct {
        std::int64_t heard;
        std::uint32_t ms;
    } cases[] = {
        {1255, 0},  {1256, 5},        {1256 + 128, 7}, {1256 + 255, 9},
        {1512, 10}, {2024 + 100, 20}, {2280, 20},      {99999, 20},
    };
    for (const auto& c : cases) EXPECT_EQ(log.valueBetween(c.heard), c.ms) << "heard " << c.heard;
}

}  // namespace
}  // namespace melodrix::media
