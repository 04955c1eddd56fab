// A screen rectangle in pixels, shared by the shared state and the lyric screen.
#pragma once

#include <cstdint>

namespace melodrix {

// Right and bottom are exclusive edges.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace melodrix
