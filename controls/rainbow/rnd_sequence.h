// The pseudo-random sequence of the Rainbow: the classic 24-bit linear congruential generator
// of the desktop platform's Rnd (first values 0.7055475, 0.5334240, ...), started from its
// fixed seed and never reseeded, so every run draws the same pictures.
#pragma once

#include <cstdint>

namespace melodrix::controls {

class RndSequence {
public:
    static constexpr std::uint32_t kInitialSeed = 0x50000;

    // The next number, 0 <= r < 1, in steps of 1 / 2^24.
    double next();

    // The one sequence the library's controls share for the whole run.
    static RndSequence& process();

private:
    std::uint32_t m_state = kInitialSeed;
};

}  // namespace melodrix::controls
