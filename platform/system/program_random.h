// The program's pseudo-random sequence: one deterministic generator with a fixed seed that is
// never reseeded, so every run picks the same sequence (and tests can rely on it).
#pragma once

#include <cstdint>

namespace melodrix::platform {

class ProgramRandom {
public:
    // The next value in [0, 1), 24-bit resolution (a linear congruential step).
    float next() {
        m_state = (m_state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        return static_cast<float>(m_state) / 16777216.0f;
    }

private:
    std::uint32_t m_state = 0x50000u;
};

}  // namespace melodrix::platform
