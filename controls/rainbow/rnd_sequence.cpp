/*
 * Advances a 24-bit state and scales it to a fraction; callers of process() share one state, so
 * each draw affects the next caller.
 */
#include "rnd_sequence.h"

namespace melodrix::controls {

double RndSequence::next() {
    constexpr std::uint32_t kMultiplier = 1140671485u;  // 0x43FD43FD
    constexpr std::uint32_t kIncrement = 12820163u;     // 0xC39EC3
    constexpr std::uint32_t kMask = 0xFFFFFFu;
    // Unsigned overflow drops only multiples of 2^32, which the 24-bit mask would remove anyway.
    m_state = (m_state * kMultiplier + kIncrement) & kMask;
    return static_cast<double>(m_state) / 16777216.0;
}

RndSequence& RndSequence::process() {
    static RndSequence sequence;
    return sequence;
}

}  // namespace melodrix::controls
