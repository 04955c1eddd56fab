/*
 * Exercises the screen with hand-built packets and reads back memory indexes, offsets, colours and
 * the change count. packet() lays out the bytes and after() applies a list of them to a fresh
 * screen, while columns() draws a pattern for the scroll tests. Most expected values are worked
 * out by hand from the bit layout, and many inputs carry extra high bits so that a lost mask shows
 * up. The last test goes through a byte stream and renderCdg() instead.
 */
#include "player/songs/cdg_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace melodrix::songs {
namespace {

using Packet = std::array<std::uint8_t, kCdgPacketSize>;

// Data starts at byte 4 and what is not given stays zero. `data` may hold at most 20 bytes; more
// would write past the array.
Packet packet(std::uint8_t instruction, std::vector<std::uint8_t> data, std::uint8_t command = 9) {
    Packet p{};
    p[0] = command;
    p[1] = instruction;
    for (std::size_t i = 0; i < data.size(); ++i) p[4 + i] = data[i];
    return p;
}

// The order of the list matters, as later packets draw over or scroll what earlier ones left.
CdgScreen after(std::initializer_list<Packet> packets) {
    CdgScreen screen;
    for (const auto& p : packets) screen.apply(p);
    return screen;
}

// Tile column c holds c % 16 and (c + 1) % 16 in turn, the same on every row: moves show as shifts.
CdgScreen columns() {
    CdgScreen screen;
    for (int column = 0; column < 50; ++column)
        for (int row = 0; row < 18; ++row) {
            std::vector<std::uint8_t> data = {static_cast<std::uint8_t>(column % 16),
                                              static_cast<std::uint8_t>((column + 1) % 16),
                                              static_cast<std::uint8_t>(row),
                                              static_cast<std::uint8_t>(column)};
            // Bits 4, 2 and 0 are set, which are pixels 1, 3 and 5 from the left: odd pixels get
            // the second colour, even ones the first.
            for (int y = 0; y < 12; ++y) data.push_back(0b010101);
            screen.apply(packet(6, data));
        }
    return screen;
}

TEST(CdgScreen, OnlyPacketsOfTheGraphicsCommandAreRead) {
    // The command is the low six bits of byte 0; the instruction the low six of byte 1.
    EXPECT_EQ(after({packet(1, {5}, 8)}).memory(100, 100), 0);
    // 0x49 & 0x3F is 9 and, on the next line, 0x41 & 0x3F is 1, so both packets fill the memory.
    EXPECT_EQ(after({packet(1, {5}, 0x49)}).memory(100, 100), 5);
    EXPECT_EQ(after({packet(0x41, {5})}).memory(100, 100), 5);
    // Instruction 3 is not one the screen handles: neither the memory nor the change count may
    // move.
    EXPECT_EQ(after({packet(3, {5})}).memory(100, 100), 0);
    EXPECT_EQ(after({packet(3, {5})}).changes(), 0u);
    // Data bytes count with their low six bits.
    EXPECT_EQ(after({packet(1, {0xC7})}).memory(0, 0), 7);
}

TEST(CdgScreen, MemoryPresetFillsEverythingAndKeepsTheOffsets) {
    // The scroll has command bits of zero, so it sets offsets 5 and 11 without moving pixels. 0x1F
    // & 15 gives colour 15; the 3 after it is not read by the preset.
    const auto s = after({packet(24, {0, 0x05, 0x0B}), packet(1, {0x1F, 3})});
    for (const auto& [x, y] : {std::pair{0, 0}, {299, 215}, {150, 100}})
        EXPECT_EQ(s.memory(x, y), 15);
    EXPECT_EQ(s.horizontalOffset(), 5);
    EXPECT_EQ(s.verticalOffset(), 11);
    EXPECT_EQ(s.border(), 0);
}

TEST(CdgScreen, BorderPresetFillsOutsideTheInnerArea) {
    // The memory is first filled with 2, so that pixels the border leaves alone can be told from
    // those it sets to 0x17 & 15 = 7.
    const auto s = after({packet(1, {2}), packet(2, {0x17})});
    EXPECT_EQ(s.border(), 7);
    struct Case {
        int x, y, colour;
    };
    // The points sit on both sides of each edge: x 5 and 6, 293 and 294, y 11 and 12, 203 and 204.
    // An edge off by one fails here.
    for (const auto c : {Case{5, 100, 7},
                         {6, 100, 2},
                         {293, 100, 2},
                         {294, 100, 7},
                         {100, 11, 7},
                         {100, 12, 2},
                         {100, 203, 2},
                         {100, 204, 7},
                         {299, 215, 7},
                         {0, 0, 7}}) {
        EXPECT_EQ(s.memory(c.x, c.y), c.colour) << c.x << "," << c.y;
    }
}

TEST(CdgScreen, TileNormalSetsBitsToColourOneAndTheRestToColourZero) {
    // The high bits are there to be masked off: 0x21 & 31 is 1 and 0x42 & 63 is 2. The tile then
    // covers x 12 to 17 and y 12 to 23.
    std::vector<std::uint8_t> data = {0x13, 0x24, 0x21, 0x42};  // colours 3, 4; row 1, column 2
    data.push_back(0b100000);                                   // only the left pixel
    data.push_back(0b000001);                                   // only the right pixel
    for (int y = 2; y < 12; ++y) data.push_back(0x3F);
    const auto s = after({packet(1, {9}), packet(6, data)});
    EXPECT_EQ(s.memory(12, 12), 4);
    EXPECT_EQ(s.memory(13, 12), 3);
    EXPECT_EQ(s.memory(17, 12), 3);
    EXPECT_EQ(s.memory(12, 13), 3);
    EXPECT_EQ(s.memory(17, 13), 4);
    EXPECT_EQ(s.memory(15, 23), 4);
    // Outside the tile the memory is untouched.
    EXPECT_EQ(s.memory(11, 12), 9);
    // One neighbour on each side of the tile is checked, against the 9 of the preset.
    EXPECT_EQ(s.memory(18, 12), 9);
    EXPECT_EQ(s.memory(12, 24), 9);
    EXPECT_EQ(s.memory(12, 11), 9);
}

TEST(CdgScreen, TilesOutsideTheMemoryAreIgnored) {
    // One row too far, one column too far, and the largest values the fields can hold. Without the
    // check, column 50 would show up as a tile starting at x = 0, one pixel line lower.
    for (const auto& [row, column] : {std::pair{18, 0}, {0, 50}, {31, 63}}) {
        std::vector<std::uint8_t> data = {1, 2, static_cast<std::uint8_t>(row),
                                          static_cast<std::uint8_t>(column)};
        for (int y = 0; y < 12; ++y) data.push_back(0x3F);
        // Both tile instructions are tried. Either would leave a nonzero index if it drew, because
        // all bits select colour 2.
        const auto s = after({packet(6, data), packet(38, data)});
        for (int y = 0; y < kCdgHeight; ++y)
            for (int x = 0; x < kCdgWidth; ++x) ASSERT_EQ(s.memory(x, y), 0);
    }
    // The last tile that fits.
    std::vector<std::uint8_t> data = {1, 2, 17, 49};
    // Row 17 ends at y = 17 * 12 + 11 = 215 and column 49 at x = 49 * 6 + 5 = 299, the last pixel
    // of the memory.
    for (int y = 0; y < 12; ++y) data.push_back(0x3F);
    EXPECT_EQ(after({packet(6, data)}).memory(299, 215), 2);
}

TEST(CdgScreen, TileXorCombinesWithTheMemoryIndex) {
    std::vector<std::uint8_t> data = {0x05, 0x0A, 0, 0};
    // The two left pixels take 0x0A and the other four 0x05, so the results are 6 ^ 10 = 12 and 6
    // ^ 5 = 3.
    for (int y = 0; y < 12; ++y) data.push_back(0b110000);
    const auto s = after({packet(1, {0x06}), packet(38, data)});
    EXPECT_EQ(s.memory(0, 0), 6 ^ 0x0A);
    EXPECT_EQ(s.memory(1, 5), 6 ^ 0x0A);
    EXPECT_EQ(s.memory(2, 5), 6 ^ 0x05);
    EXPECT_EQ(s.memory(6, 0), 6);
    // Twice is no change.
    const auto twice = after({packet(1, {0x06}), packet(38, data), packet(38, data)});
    EXPECT_EQ(twice.memory(0, 0), 6);
    EXPECT_EQ(twice.memory(5, 11), 6);
}

TEST(CdgScreen, ScrollMovesByWholeTilesPresetFillsAndCopyWraps) {
    struct Case {
        const char* name;
        std::uint8_t instruction, h, v;
        int x, y;      // a memory point after the move
        int expected;  // its colour index (colour 12 fills)
    };
    // Before the move memory column x holds x / 6 % 16 on the even pixels of each tile and
    // (x / 6 + 1) % 16 on the odd ones; rows are all alike.
    const Case cases[] = {
        {"preset right", 20, 0x10, 0, 6, 50, 0},  // column 0 moved to 6
        {"preset right fills", 20, 0x10, 0, 0, 50, 12},
        {"copy right wraps", 24, 0x10, 0, 0, 50, 49 % 16},  // column 294 came round
        {"preset left", 20, 0x20, 0, 0, 50, 1},
        {"preset left fills", 20, 0x20, 0, 294, 50, 12},
        {"copy left wraps", 24, 0x20, 0, 294, 50, 0},
        {"no command", 20, 0x30, 0, 0, 50, 0},
    };
    for (const auto& c : cases) {
        // A fresh pattern for each case, since the scroll changes the memory it is applied to.
        auto s = columns();
        // Colour 12 differs from what the pattern holds at the tested points, so a fill cannot
        // pass for a shift. The scroll copy gets it too and must ignore it.
        s.apply(packet(c.instruction, {12, c.h, c.v}));
        EXPECT_EQ(s.memory(c.x, c.y), c.expected) << c.name;
    }
    // Vertical: mark the top band and the bottom band.
    auto marked = [] {
        CdgScreen s;
        // Rows 0 and 17 are the first and last bands, y 0 to 11 and 204 to 215. Only the leftmost
        // tile of each is marked; the rest stays 0.
        std::vector<std::uint8_t> top = {3, 3, 0, 0}, bottom = {4, 4, 17, 0};
        for (int y = 0; y < 12; ++y) {
            top.push_back(0);
            bottom.push_back(0);
        }
        s.apply(packet(6, top));
        s.apply(packet(6, bottom));
        return s;
    };
    auto down = marked();
    down.apply(packet(20, {12, 0, 0x10}));
    EXPECT_EQ(down.memory(0, 0), 12);
    EXPECT_EQ(down.memory(0, 12), 3);
    // The marked bottom band has left the memory; this row now holds what was at y = 203.
    EXPECT_EQ(down.memory(0, 215), 0);
    auto downCopy = marked();
    downCopy.apply(packet(24, {12, 0, 0x10}));
    EXPECT_EQ(downCopy.memory(0, 0), 4);
    EXPECT_EQ(downCopy.memory(0, 23), 3);
    auto upCopy = marked();
    upCopy.apply(packet(24, {12, 0, 0x20}));
    EXPECT_EQ(upCopy.memory(0, 215), 3);
    // The old bottom band moves up by 12, from y 204 to 192, while the old top band takes its
    // place.
    EXPECT_EQ(upCopy.memory(0, 192), 4);
    auto up = marked();
    up.apply(packet(20, {12, 0, 0x20}));
    EXPECT_EQ(up.memory(0, 204), 12);
    EXPECT_EQ(up.memory(0, 203), 4);
    // Both at once.
    auto both = marked();
    // The move right fills x 0 to 5 with 12 and puts the 3 at x = 6; the move down then carries
    // both from y = 0 to y = 12.
    both.apply(packet(20, {12, 0x10, 0x10}));
    EXPECT_EQ(both.memory(6, 12), 3);
    EXPECT_EQ(both.memory(5, 12), 12);
}

TEST(CdgScreen, ScrollOffsetsAreLimitedAndShiftTheWindow) {
    struct Case {
        std::uint8_t h, v;
        int expectedH, expectedV;
    };
    // In the third case 0x36 and 0x3C hold offsets 6 and 12, one above each limit, along with
    // command 3, which moves nothing.
    for (const auto c :
         {Case{0x03, 0x07, 3, 7}, {0x07, 0x0F, 5, 11}, {0x36, 0x3C, 5, 11}, {0, 0, 0, 0}}) {
        const auto s = after({packet(24, {0, c.h, c.v})});
        EXPECT_EQ(s.horizontalOffset(), c.expectedH);
        EXPECT_EQ(s.verticalOffset(), c.expectedV);
    }
    auto s = columns();
    // Command bits are zero, so the pattern stays put and only the window shifts.
    s.apply(packet(24, {0, 0x05, 0x0B}));
    // Window (0, 0) shows memory (11, 23); (287, 191) shows (298, 214).
    EXPECT_EQ(s.window(0, 0), s.memory(11, 23));
    EXPECT_EQ(s.window(287, 191), s.memory(298, 214));
    EXPECT_EQ(s.window(1, 0), 2);  // column 12 is the left pixel of tile 2
}

TEST(CdgScreen, TransparentColourAndColourTable) {
    // Empty until an instruction sets it, which tells "none" from colour 0.
    EXPECT_FALSE(CdgScreen().transparent());
    EXPECT_EQ(after({packet(28, {0x1B})}).transparent(), 11);

    // Entry i gets a = 0x2A, b = 0x15 (red 10, green 9, blue 5); entry i+1 white.
    const std::vector<std::uint8_t> pairs = {0x2A, 0x15, 0x3F, 0x3F, 0x2A, 0x15, 0x3F, 0x3F,
                                             0x2A, 0x15, 0x3F, 0x3F, 0x01, 0x20, 0x00, 0x00};
    const auto low = after({packet(30, pairs)});
    const auto high = after({packet(31, pairs)});
    EXPECT_EQ(low.colours()[0], (CdgColour{170, 153, 85}));
    EXPECT_EQ(low.colours()[1], (CdgColour{255, 255, 255}));
    // Bytes 0x01 and 0x20 give the upper half of green as 1 << 2 = 4 and the lower as 2, together
    // 6.
    EXPECT_EQ(low.colours()[6], (CdgColour{0, 6 * 17, 0}));  // green from both bytes
    // Each load sets eight entries only: the low one leaves entry 8 at its default black, and the
    // high one leaves entry 0.
    EXPECT_EQ(low.colours()[8], CdgColour{});
    EXPECT_EQ(high.colours()[8], (CdgColour{170, 153, 85}));
    EXPECT_EQ(high.colours()[0], CdgColour{});
}

TEST(CdgScreen, WindowRgbAndStateAfterPackets) {
    std::vector<std::uint8_t> stream;
    auto add = [&](const Packet& p) { stream.insert(stream.end(), p.begin(), p.end()); };
    add(packet(30, {0x3C, 0x00, 0x00, 0x0F}));  // 0 red, 1 blue
    add(packet(1, {1}));
    add(packet(1, {0}));
    stream.push_back(9);  // a part packet is no packet
    EXPECT_EQ(cdgPacketCount(stream), 3u);

    // Stops after the first fill, with index 1 everywhere: blue, in byte 2 of each pixel.
    const auto blue = renderCdg(stream, 2).windowRgb();
    ASSERT_EQ(blue.size(), 288u * 192u * 3u);
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[2], 255);
    // More packets than the stream has: the count is cut to 3, and the last fill turns the picture
    // red. Byte 3 * 500 starts pixel 500, which is x = 212 of the second row.
    const auto red = renderCdg(stream, 1000).windowRgb();
    EXPECT_EQ(red[3 * 500], 255);
    EXPECT_EQ(red[3 * 500 + 2], 0);
    // With no packet applied, index 0 meets an untouched colour table, so the window is black but
    // still full size.
    EXPECT_EQ(renderCdg(stream, 0).windowRgb(), std::vector<std::uint8_t>(288 * 192 * 3, 0));
}

}  // namespace
}  // namespace melodrix::songs
