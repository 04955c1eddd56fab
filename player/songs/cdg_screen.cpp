/*
 * Turns CD+G packets into changes of a picture made of colour indexes. apply() reads the
 * instruction and either does the work itself or hands the data bytes to tile(), scroll() or
 * loadColours(); play() feeds it a range of a stream, and renderCdg() does that on a blank screen.
 * Pixels stay indexes until windowRgb() looks them up, so loading colours also recolours what is
 * already drawn. Each packet builds on the state the earlier ones left, so packets must be applied
 * in stream order.
 */
#include "player/songs/cdg_screen.h"

#include <algorithm>
#include <cstring>

namespace melodrix::songs {
namespace {

enum Instruction : std::uint8_t {
    kMemoryPreset = 1,
    kBorderPreset = 2,
    kTileNormal = 6,
    kScrollPreset = 20,
    kScrollCopy = 24,
    kTransparentColour = 28,
    kLoadColoursLow = 30,
    kLoadColoursHigh = 31,
    kTileXor = 38,
};

constexpr int kTileWidth = 6;
constexpr int kTileHeight = 12;

}  // namespace

CdgScreen::CdgScreen() = default;

void CdgScreen::apply(std::span<const std::uint8_t, kCdgPacketSize> packet) {
    if ((packet[0] & 0x3F) != 9) return;
    std::array<std::uint8_t, 16> data;
    // Bytes 2, 3 and 20 to 23 of the packet are not read, so their contents have no effect.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = packet[4 + i] & 0x3F;
    const std::span<const std::uint8_t, 16> d(data);
    switch (packet[1] & 0x3F) {
        case kMemoryPreset:
            m_memory.fill(d[0] & 15);
            break;
        case kBorderPreset: {
            const std::uint8_t colour = d[0] & 15;
            m_border = colour;
            // Rows 0 to 11 and 204 to 215 are filled whole, the rows between only in columns 0 to
            // 5 and 294 to 299; the 288x192 area inside keeps its pixels.
            for (int y = 0; y < kCdgHeight; ++y) {
                std::uint8_t* row = &m_memory[y * kCdgWidth];
                if (y < 12 || y > 203) {
                    std::fill(row, row + kCdgWidth, colour);
                } else {
                    std::fill(row, row + 6, colour);
                    std::fill(row + 294, row + kCdgWidth, colour);
                }
            }
            break;
        }
        case kTileNormal:
            tile(d, false);
            break;
        case kTileXor:
            tile(d, true);
            break;
        case kScrollPreset:
            scroll(d, false);
            break;
        case kScrollCopy:
            scroll(d, true);
            break;
        case kTransparentColour:
            m_transparent = d[0] & 15;
            break;
        case kLoadColoursLow:
            loadColours(d, 0);
            break;
        case kLoadColoursHigh:
            loadColours(d, 8);
            break;
        default:
            // Leaves before the count below, so an unknown instruction causes no redraw.
            return;
    }
    // Also counts a tile that tile() dropped, so a higher count does not prove that a pixel
    // changed.
    ++m_changes;
}

void CdgScreen::tile(std::span<const std::uint8_t, 16> d, bool exclusiveOr) {
    const std::uint8_t colour0 = d[0] & 15;
    const std::uint8_t colour1 = d[1] & 15;
    const int row = d[2] & 31;
    const int column = d[3] & 63;
    // The fields can reach row 31 and column 63, but the memory holds 18 rows of 50 tiles. A
    // larger row would write past the array, a larger column into the next pixel line.
    if (row >= kCdgHeight / kTileHeight || column >= kCdgWidth / kTileWidth) return;
    for (int y = 0; y < kTileHeight; ++y) {
        const std::uint8_t bits = d[4 + y];
        std::uint8_t* out = &m_memory[(row * kTileHeight + y) * kCdgWidth + column * kTileWidth];
        for (int x = 0; x < kTileWidth; ++x) {
            // Bit 5 is the leftmost pixel: 0b100000 gives colour1 to x = 0 alone.
            const std::uint8_t colour = (bits >> (5 - x)) & 1 ? colour1 : colour0;
            // Both operands are below 16, so the XOR is too and still fits the colour table.
            out[x] = exclusiveOr ? static_cast<std::uint8_t>(out[x] ^ colour) : colour;
        }
    }
}

void CdgScreen::scroll(std::span<const std::uint8_t, 16> d, bool wrap) {
    const std::uint8_t colour = d[0] & 15;
    const int horizontalCommand = (d[1] >> 4) & 3;
    const int verticalCommand = (d[2] >> 4) & 3;
    // The limits keep the window inside the memory: its last pixel is at most x = 287 + 6 + 5 =
    // 298 and y = 191 + 12 + 11 = 214. The offsets are replaced, not added to, even when neither
    // command moves anything.
    m_horizontalOffset = std::min(d[1] & 7, 5);
    m_verticalOffset = std::min(d[2] & 15, 11);

    if (horizontalCommand == 1 || horizontalCommand == 2) {
        const bool right = horizontalCommand == 1;
        std::array<std::uint8_t, kTileWidth> out;
        for (int y = 0; y < kCdgHeight; ++y) {
            std::uint8_t* row = &m_memory[y * kCdgWidth];
            if (right) {
                // Saved first, because the move overwrites these columns; memmove is needed as
                // source and target overlap.
                std::copy(row + kCdgWidth - kTileWidth, row + kCdgWidth, out.begin());
                std::memmove(row + kTileWidth, row, kCdgWidth - kTileWidth);
                if (wrap)
                    std::copy(out.begin(), out.end(), row);
                else
                    std::fill(row, row + kTileWidth, colour);
            } else {
                std::copy(row, row + kTileWidth, out.begin());
                std::memmove(row, row + kTileWidth, kCdgWidth - kTileWidth);
                if (wrap)
                    std::copy(out.begin(), out.end(), row + kCdgWidth - kTileWidth);
                else
                    std::fill(row + kCdgWidth - kTileWidth, row + kCdgWidth, colour);
            }
        }
    }
    // Works on the result of the horizontal move, so one packet can shift diagonally.
    if (verticalCommand == 1 || verticalCommand == 2) {
        constexpr std::size_t kBand = std::size_t{kTileHeight} * kCdgWidth;
        constexpr std::size_t kRest = std::size_t{kCdgWidth} * kCdgHeight - kBand;
        std::array<std::uint8_t, kBand> out;
        std::uint8_t* all = m_memory.data();
        if (verticalCommand == 1) {  // down: the bottom band comes in at the top
            std::memcpy(out.data(), all + kRest, kBand);
            std::memmove(all + kBand, all, kRest);
            if (wrap)
                std::memcpy(all, out.data(), kBand);
            else
                std::memset(all, colour, kBand);
        } else {
            std::memcpy(out.data(), all, kBand);
            std::memmove(all, all + kBand, kRest);
            if (wrap)
                std::memcpy(all + kRest, out.data(), kBand);
            else
                std::memset(all + kRest, colour, kBand);
        }
    }
}

void CdgScreen::loadColours(std::span<const std::uint8_t, 16> d, int first) {
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t a = d[2 * i];
        const std::uint8_t b = d[2 * i + 1];
        // Green is split over both bytes: a = 0x2A, b = 0x15 gives red 10, green 2 << 2 | 1 = 9,
        // blue 5. Times 17 stretches 0..15 to 0..255, here 170, 153, 85.
        const int red = (a >> 2) & 15;
        const int green = ((a & 3) << 2) | ((b >> 4) & 3);
        const int blue = b & 15;
        m_colours[first + i] =
            CdgColour{static_cast<std::uint8_t>(red * 17), static_cast<std::uint8_t>(green * 17),
                      static_cast<std::uint8_t>(blue * 17)};
    }
}

void CdgScreen::play(std::span<const std::uint8_t> stream, std::size_t from, std::size_t to) {
    // With `from` at or past the clamped end the loop does nothing.
    to = std::min(to, cdgPacketCount(stream));
    for (std::size_t i = from; i < to; ++i)
        apply(stream.subspan(i * kCdgPacketSize).first<kCdgPacketSize>());
}

std::vector<std::uint8_t> CdgScreen::windowRgb() const {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(std::size_t{kCdgWindowWidth} * kCdgWindowHeight * 3);
    for (int y = 0; y < kCdgWindowHeight; ++y) {
        for (int x = 0; x < kCdgWindowWidth; ++x) {
            // The index needs no check, since every write to m_memory stores a value below 16. The
            // transparent colour plays no part here.
            const CdgColour& c = m_colours[window(x, y)];
            rgb.push_back(c.red);
            rgb.push_back(c.green);
            rgb.push_back(c.blue);
        }
    }
    return rgb;
}

CdgScreen renderCdg(std::span<const std::uint8_t> stream, std::size_t packets) {
    CdgScreen screen;
    screen.play(stream, 0, packets);
    return screen;
}

}  // namespace melodrix::songs
