#include "player/backgrounds/slide_show_rules.h"

#include <array>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system/program_random.h"

namespace melodrix::backgrounds {
namespace {

// How often each entry comes up over the first `draws` numbers of the program's sequence.
std::map<int, int> pickCounts(int pictures, int draws) {
    platform::ProgramRandom random;
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) {
        ++counts[pickPictureIndex(random.next(), pictures)];
    }
    return counts;
}

TEST(PickPicture, RoundsHalvesToEvenAndStaysInTheList) {
    struct Case {
        float r;
        int count;
        int k;
    };
    const std::array<Case, 10> cases{{
        {0.0f, 1, 0},
        {0.99f, 1, 0},
        {0.25f, 2, 0},
        {0.5f, 2, 0},  // 0.5 → the even neighbour 0
        {0.51f, 2, 1},
        {0.25f, 3, 0},  // 0.5 → 0
        {0.75f, 3, 2},  // 1.5 → 2
        {0.7f, 3, 1},
        {0.625f, 5, 2},  // 2.5 → 2
        {0.875f, 5, 4},  // 3.5 → 4
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(pickPictureIndex(c.r, c.count), c.k) << c.r << " of " << c.count;
    }
    EXPECT_EQ(pickPictureIndex(0.3f, 0), -1);
}

TEST(PickPicture, DistributionOverTheProgramSequence) {
    constexpr int kDraws = 20000;
    // One picture: always the same.
    EXPECT_EQ(pickCounts(1, kDraws), (std::map<int, int>{{0, kDraws}}));

    // Two: either, about equally often.
    const auto two = pickCounts(2, kDraws);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two.at(0), kDraws / 2, kDraws / 50);
    EXPECT_NEAR(two.at(1), kDraws / 2, kDraws / 50);

    // Three: the middle one half of the time, the ends a quarter each.
    const auto three = pickCounts(3, kDraws);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_NEAR(three.at(1), kDraws / 2, kDraws / 50);
    EXPECT_NEAR(three.at(0), kDraws / 4, kDraws / 50);
    EXPECT_NEAR(three.at(2), kDraws / 4, kDraws / 50);

    // The sequence is never reseeded: a second run draws the same pictures.
    EXPECT_EQ(pickCounts(5, 300), pickCounts(5, 300));
}

TEST(Clips, NextWrapsAndAStoredIndexOutsideTheListFallsBackToTheFirst) {
    EXPECT_EQ(nextClipIndex(0, 3), 1);
    EXPECT_EQ(nextClipIndex(2, 3), 0);
    EXPECT_EQ(nextClipIndex(0, 1), 0);
    EXPECT_EQ(nextClipIndex(-1, 3), 0);
    EXPECT_EQ(nextClipIndex(0, 0), -1);

    EXPECT_EQ(storedClipIndex(1, 2), 1);
    EXPECT_EQ(storedClipIndex(5, 2), 0);
    EXPECT_EQ(storedClipIndex(-1, 2), 0);
    EXPECT_EQ(storedClipIndex(0, 0), -1);
}

TEST(SlideTimer, PeriodEntriesSetTheInterval) {
    EXPECT_EQ(slideTimerIntervalMs(0), 3000);
    EXPECT_EQ(slideTimerIntervalMs(1), 6000);  // "20 сек.", chosen at load
    EXPECT_EQ(slideTimerIntervalMs(2), 9000);
    EXPECT_EQ(slideTimerIntervalMs(-1), 6000);
}

}  // namespace
}  // namespace melodrix::backgrounds
