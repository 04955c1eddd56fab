// The picture of a CD+G stream: the 300x216 memory of 4-bit colour indexes, its colour table,
// border and transparent colours and scroll offsets, changed packet by packet. The screen shows
// the 288x192 window of the memory that the offsets select.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace melodrix::songs {

inline constexpr int kCdgWidth = 300;
inline constexpr int kCdgHeight = 216;
inline constexpr int kCdgWindowWidth = 288;
inline constexpr int kCdgWindowHeight = 192;
inline constexpr std::size_t kCdgPacketSize = 24;
// The disc plays 300 packets a second.
inline constexpr int kCdgPacketsPerSecond = 300;

struct CdgColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const CdgColour&, const CdgColour&) = default;
};

class CdgScreen {
public:
    CdgScreen();

    // One packet of 24 bytes; anything but a known graphics instruction is skipped.
    void apply(std::span<const std::uint8_t, kCdgPacketSize> packet);
    // Packets [from, to) of `stream` (whole packets only; a trailing part packet is no packet).
    void play(std::span<const std::uint8_t> stream, std::size_t from, std::size_t to);

    std::uint8_t memory(int x, int y) const { return m_memory[y * kCdgWidth + x]; }
    // The colour index the window shows at (x, y), 0 <= x < 288, 0 <= y < 192.
    std::uint8_t window(int x, int y) const {
        return memory(x + 6 + m_horizontalOffset, y + 12 + m_verticalOffset);
    }
    const std::array<CdgColour, 16>& colours() const { return m_colours; }
    std::uint8_t border() const { return m_border; }
    std::optional<std::uint8_t> transparent() const { return m_transparent; }
    int horizontalOffset() const { return m_horizontalOffset; }
    int verticalOffset() const { return m_verticalOffset; }
    // Counts every instruction that may have changed what the screen shows, so a view redraws
    // only when it moved.
    std::uint64_t changes() const { return m_changes; }

    // The window as RGB, row by row, three bytes a pixel (288 * 192 * 3 bytes).
    std::vector<std::uint8_t> windowRgb() const;

private:
    void tile(std::span<const std::uint8_t, 16> data, bool exclusiveOr);
    void scroll(std::span<const std::uint8_t, 16> data, bool wrap);
    void loadColours(std::span<const std::uint8_t, 16> data, int first);

    std::array<std::uint8_t, kCdgWidth * kCdgHeight> m_memory{};
    std::array<CdgColour, 16> m_colours{};
    std::uint8_t m_border = 0;
    std::optional<std::uint8_t> m_transparent;
    int m_horizontalOffset = 0;
    int m_verticalOffset = 0;
    std::uint64_t m_changes = 0;
};

// The number of whole packets in `stream`.
inline std::size_t cdgPacketCount(std::span<const std::uint8_t> stream) {
    return stream.size() / kCdgPacketSize;
}

// The state after the first `packets` packets (all of them when the stream has fewer).
CdgScreen renderCdg(std::span<const std::uint8_t> stream, std::size_t packets);

}  // namespace melodrix::songs
