/*
 * Keeps a CD+G picture in step with a song time by applying stream packets in order to one screen.
 * seek turns the time into a packet count, capped at the stream's end, and applies what is
 * missing; packets cannot be undone, so going back replays from an empty screen. The screen,
 * m_applied and m_background must be reset together.
 */
#include "player/playback/cdg_timeline.h"

#include <algorithm>
#include <span>

namespace melodrix::playback {

namespace {

// Only the low six bits of a CD+G byte carry data, hence the masks.
bool isMemoryPreset(std::span<const std::uint8_t, songs::kCdgPacketSize> packet) {
    return (packet[0] & 0x3F) == 9 && (packet[1] & 0x3F) == 1;
}

}  // namespace

CdgTimeline::CdgTimeline() : m_screen(std::make_unique<songs::CdgScreen>()) {}
CdgTimeline::~CdgTimeline() = default;
CdgTimeline::CdgTimeline(CdgTimeline&&) noexcept = default;
CdgTimeline& CdgTimeline::operator=(CdgTimeline&&) noexcept = default;

void CdgTimeline::setStream(std::vector<std::uint8_t> stream) {
    m_stream = std::move(stream);
    *m_screen = songs::CdgScreen();
    m_applied = 0;
    m_background = 0;
}

// 61337 ms gives 61 * 300 + 337 * 300 / 1000 = 18300 + 101 = 18401.
std::size_t CdgTimeline::packetsAt(std::int64_t ms) {
    if (ms <= 0) return 0;
    // Exact in integers: a double would put packet k a millisecond early at some times.
    return static_cast<std::size_t>(ms / 1000 * songs::kCdgPacketsPerSecond +
                                    ms % 1000 * songs::kCdgPacketsPerSecond / 1000);
}

bool CdgTimeline::seek(std::int64_t ms) {
    const std::size_t target = std::min(packetsAt(ms), packetCount());
    if (target == m_applied) return false;
    bool restarted = false;
    if (target < m_applied) {
        *m_screen = songs::CdgScreen();
        m_applied = 0;
        m_background = 0;
        restarted = true;
    }
    // Read after a possible restart, so both counts come from the same screen; the restart itself
    // is reported through its own flag.
    const std::uint64_t before = m_screen->changes();
    const std::span<const std::uint8_t> stream(m_stream);
    for (std::size_t i = m_applied; i < target; ++i) {
        const auto packet =
            stream.subspan(i * songs::kCdgPacketSize).first<songs::kCdgPacketSize>();
        if (isMemoryPreset(packet)) m_background = packet[4] & 15;
        m_screen->apply(packet);
    }
    m_applied = target;
    return restarted || m_screen->changes() != before;
}

}  // namespace melodrix::playback
