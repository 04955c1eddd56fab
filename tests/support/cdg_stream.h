// Hand-made CD+G streams for tests, benchmarks and demos: graphics packets by instruction, empty
// packets for the pauses between them, and text drawn as tiles from a one-bit picture.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace melodrix::test {

class CdgStream {
public:
    // One graphics packet: command 9, `instruction`, data bytes from byte 4.
    CdgStream& packet(std::uint8_t instruction, std::initializer_list<std::uint8_t> data) {
        const std::size_t at = bytes.size();
        bytes.resize(at + 24, 0);
        bytes[at] = 9;
        bytes[at + 1] = instruction;
        std::size_t i = at + 4;
        for (std::uint8_t d : data) bytes[i++] = d;
        return *this;
    }
    // Packets of another subchannel command, which the picture ignores.
    CdgStream& empty(std::size_t count = 1) {
        bytes.resize(bytes.size() + 24 * count, 0);
        return *this;
    }
    CdgStream& memoryPreset(std::uint8_t colour) { return packet(1, {colour}); }
    CdgStream& borderPreset(std::uint8_t colour) { return packet(2, {colour}); }
    CdgStream& transparent(std::uint8_t colour) { return packet(28, {colour}); }
    // Colour table entries 0..15 as 4-bit red, green, blue.
    CdgStream& colours(const std::array<std::array<std::uint8_t, 3>, 16>& table) {
        for (int half = 0; half < 2; ++half) {
            std::array<std::uint8_t, 16> d{};
            for (int i = 0; i < 8; ++i) {
                const auto& [r, g, b] = table[static_cast<std::size_t>(half * 8 + i)];
                d[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>((r << 2) | (g >> 2));
                d[static_cast<std::size_t>(2 * i + 1)] =
                    static_cast<std::uint8_t>(((g & 3) << 4) | b);
            }
            packet(static_cast<std::uint8_t>(30 + half), {});
            std::copy(d.begin(), d.end(), bytes.end() - 20);
        }
        return *this;
    }
    // A tile of 6 × 12 pixels: `rows` holds 12 rows of 6 bits, bit 5 the left pixel.
    CdgStream& tile(std::uint8_t colour0, std::uint8_t colour1, int row, int column,
                    const std::array<std::uint8_t, 12>& rows, bool exclusiveOr = false) {
        packet(exclusiveOr ? 38 : 6, {colour0, colour1, static_cast<std::uint8_t>(row),
                                      static_cast<std::uint8_t>(column)});
        std::copy(rows.begin(), rows.end(), bytes.end() - 16);  // data bytes 4..15
        return *this;
    }
    // Tiles covering a one-bit picture whose top left corner lies on tile (`row`, `column`);
    // `ink(x, y)` says which pixels take colour1. Tiles without ink are left out unless `all`.
    template <class Ink>
    CdgStream& picture(int width, int height, int row, int column, std::uint8_t colour0,
                       std::uint8_t colour1, Ink ink, bool all = false) {
        for (int ty = 0; ty * 12 < height; ++ty) {
            for (int tx = 0; tx * 6 < width; ++tx) {
                std::array<std::uint8_t, 12> rows{};
                bool any = false;
                for (int y = 0; y < 12; ++y) {
                    for (int x = 0; x < 6; ++x) {
                        const int px = tx * 6 + x;
                        const int py = ty * 12 + y;
                        if (px < width && py < height && ink(px, py)) {
                            rows[static_cast<std::size_t>(y)] |=
                                static_cast<std::uint8_t>(1 << (5 - x));
                            any = true;
                        }
                    }
                }
                if (any || all) tile(colour0, colour1, row + ty, column + tx, rows);
            }
        }
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

}  // namespace melodrix::test
