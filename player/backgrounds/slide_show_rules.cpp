/*
 * Pure functions that turn an index, state or random draw into the next choice, holding no state
 * between calls. The list functions return -1 for an empty list and otherwise an index inside it.
 */
#include "player/backgrounds/slide_show_rules.h"

#include <cmath>

namespace melodrix::backgrounds {

int pickPictureIndex(float r, int count) {
    if (count <= 0) {
        return -1;
    }
    // Single-precision product, rounded in the default mode (to nearest, ties to even).
    const float scaled = r * static_cast<float>(count - 1);
    // With 4 entries and r = 0.5 the product is 1.5, which rounds to the even 2.
    const int k = static_cast<int>(std::nearbyint(scaled));
    return k > count - 1 || k < 0 ? 0 : k;
}

SlideStep slideTimerStep(PictureState state) {
    switch (state) {
        case PictureState::Wanted:
            return SlideStep::Prepare;
        case PictureState::Prepared:
            return SlideStep::Save;
        case PictureState::Saved:
            return SlideStep::MarkReady;
        case PictureState::Ready:
            break;
    }
    return SlideStep::None;
}

int nextClipIndex(int current, int count) {
    if (count <= 0) {
        return -1;
    }
    const int next = current + 1;
    // A current index of -1 (nothing chosen yet) gives 0, the first clip.
    return next >= count || next < 0 ? 0 : next;
}

int storedClipIndex(int videoClipIndex, int count) {
    if (count <= 0) {
        return -1;
    }
    return videoClipIndex >= 0 && videoClipIndex < count ? videoClipIndex : 0;
}

int slideTimerIntervalMs(int periodEntry) {
    constexpr int kMsPerSecondOfPeriod = 300;  // three ticks make most of the period
    // Entry 2 gives 30 s, so 30 × 300 = 9000 ms.
    const int seconds = periodEntry >= 0 && periodEntry <= 2 ? (periodEntry + 1) * 10 : 20;
    return seconds * kMsPerSecondOfPeriod;
}

}  // namespace melodrix::backgrounds
