#include "player/disc/play_list_disc.h"

#include <random>

#include <gtest/gtest.h>

#include "platform/base/file_error.h"
#include "player/settings/record_file.h"
#include "tests/support/test_folder.h"

namespace melodrix::disc {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> noise(std::size_t size, unsigned seed) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 random(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// Two discs are told apart by their images, also when the sizes are equal; a copy of a disc is
// the same disc wherever it lies.
TEST(DiscFingerprint, TellsDiscsApartByTheirImages) {
    TestFolder dir;
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        settings::writeFileAtomically(dir.path() / name, bytes);
        return fingerprintOf(dir.path() / name);
    };
    for (const std::size_t size : {std::size_t{10}, std::size_t{300000}, std::size_t{5u << 20}}) {
        SCOPED_TRACE(size);
        const auto a = write("a.img", noise(size, 1));
        const auto copy = write("copy.img", noise(size, 1));
        const auto b = write("b.img", noise(size, 2));
        EXPECT_EQ(a, copy);
        EXPECT_EQ(a.size, size);
        EXPECT_EQ(b.size, size);
        EXPECT_NE(a, b);
    }
    EXPECT_NE(write("a.img", noise(1000, 1)), write("b.img", noise(1001, 1)));
    EXPECT_THROW(fingerprintOf(dir.path() / "none.img"), FileError);
}

// Each list keeps its own disc; names are any cp1251 bytes; a list made before discs were kept
// has none, and so has every list while the file is missing or a line is damaged.
TEST(PlayListDiscs, EachListKeepsTheDiscItWasMadeFor) {
    TestFolder dir;
    const PlayListDiscs discs(dir.path() / kPlayListDiscsFileName);
    const std::string party = "\xC2\xE5\xF7\xE5\xF0 = 1\n2";  // "Вечер = 1", a break, "2"
    EXPECT_FALSE(discs.of(party));
    discs.set("  " + party + " ", {100, 0xABCDEF0123456789ULL});
    discs.set("Other", {7, 8});
    EXPECT_EQ(discs.of(party), (DiscFingerprint{100, 0xABCDEF0123456789ULL}));
    EXPECT_EQ(discs.of("Other  "), (DiscFingerprint{7, 8}));
    EXPECT_FALSE(discs.of("Older"));
    discs.set("Other", {9, 10});  // a list made again, on another disc
    EXPECT_EQ(discs.of("Other"), (DiscFingerprint{9, 10}));

    auto text = settings::readWholeFile(discs.path());
    const std::string damaged = "x y z\n12\n";
    text.insert(text.begin(), damaged.begin(), damaged.end());
    settings::writeFileAtomically(discs.path(), text);
    EXPECT_EQ(discs.of(party), (DiscFingerprint{100, 0xABCDEF0123456789ULL}));
}

}  // namespace
}  // namespace melodrix::disc
