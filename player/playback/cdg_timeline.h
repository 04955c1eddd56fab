// A CD+G picture stream played against the song's clock: at song time t the picture is the
// state after the first floor(300·t) packets. Moving forward applies only the packets in
// between; moving back starts again from the first packet. The clock is the heard position, never
// the decoder's frame times, which skip over the stream's empty packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "player/songs/cdg_screen.h"

namespace melodrix::playback {

class CdgTimeline {
public:
    CdgTimeline();
    ~CdgTimeline();
    CdgTimeline(CdgTimeline&&) noexcept;
    CdgTimeline& operator=(CdgTimeline&&) noexcept;

    // A new stream, its picture at packet 0 (everything black).
    void setStream(std::vector<std::uint8_t> stream);
    std::size_t packetCount() const { return songs::cdgPacketCount(m_stream); }

    // Packets due at song time `ms`: floor(300·ms / 1000), none before 0.
    static std::size_t packetsAt(std::int64_t ms);

    // Brings the picture to song time `ms`. True when what the window shows may have changed.
    bool seek(std::int64_t ms);
    std::size_t packetsApplied() const { return m_applied; }

    const songs::CdgScreen& screen() const { return *m_screen; }
    // The colour of the last memory preset (0 before any): what the title clears its screen to.
    std::uint8_t backgroundColour() const { return m_background; }
    // The colour a background shows through: the declared transparent colour, else the title's
    // background colour.
    std::uint8_t seeThroughColour() const { return m_screen->transparent().value_or(m_background); }

private:
    std::vector<std::uint8_t> m_stream;
    std::unique_ptr<songs::CdgScreen> m_screen;  // 65 KB of memory: kept on the heap
    std::size_t m_applied = 0;
    std::uint8_t m_background = 0;
};

}  // namespace melodrix::playback
