// Feeds arbitrary bytes to the CD+G renderer as a .cdg stream, checking at a few points that the
// memory keeps to 4-bit indexes and the offsets to their limits.
#include "fuzz/fuzz_support.h"
#include "player/songs/cdg_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace melodrix;
    const std::span<const std::uint8_t> stream(data, size);
    songs::CdgScreen screen;
    const std::size_t packets = songs::cdgPacketCount(stream);
    for (std::size_t at = 0; at < packets; at += 7) {
        screen.play(stream, at, at + 7);
        fuzz::check(screen.horizontalOffset() >= 0 && screen.horizontalOffset() <= 5);
        fuzz::check(screen.verticalOffset() >= 0 && screen.verticalOffset() <= 11);
        fuzz::check(screen.border() < 16);
        fuzz::check(!screen.transparent() || *screen.transparent() < 16);
    }
    for (int y = 0; y < songs::kCdgWindowHeight; ++y)
        for (int x = 0; x < songs::kCdgWindowWidth; ++x) fuzz::check(screen.window(x, y) < 16);
    fuzz::check(screen.windowRgb().size() == 288u * 192u * 3u);
    return 0;
}
