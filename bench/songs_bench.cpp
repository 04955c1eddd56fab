// Audio songs' core: CD+G packets rendered per second over a generated four-minute stream, an
// enhanced LRC of 5,000 lines read, and the members of a zipped MP3+G (Deflate through zlib,
// Deflate64 through our own decoder) read into memory. Prints its figures.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "player/songs/cdg_screen.h"
#include "player/songs/inflate.h"
#include "player/songs/lrc_reader.h"

namespace {

using namespace melodrix::songs;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Four minutes at 300 packets a second, as karaoke discs fill them: about half empty, words
// drawn tile by tile (XOR highlights), a colour table now and then, a few presets and scrolls.
std::vector<std::uint8_t> makeStream() {
    std::mt19937 random(1);
    std::vector<std::uint8_t> stream;
    const int packets = 4 * 60 * kCdgPacketsPerSecond;
    for (int i = 0; i < packets; ++i) {
        std::uint8_t p[kCdgPacketSize] = {};
        const unsigned roll = random() % 100;
        if (roll >= 50) {
            p[0] = 9;
            if (roll < 85)
                p[1] = 6;
            else if (roll < 97)
                p[1] = 38;
            else if (roll < 98)
                p[1] = 30;
            else if (roll < 99)
                p[1] = 24;
            else
                p[1] = i % 3000 == 0 ? 1 : 20;
            for (int k = 4; k < 20; ++k) p[k] = static_cast<std::uint8_t>(random() & 0x3F);
            p[6] = static_cast<std::uint8_t>(random() % 18);
            p[7] = static_cast<std::uint8_t>(random() % 50);
        }
        stream.insert(stream.end(), p, p + kCdgPacketSize);
    }
    return stream;
}

std::string makeLrc(int lines) {
    std::string text = "[ar:Artist]\n[ti:Title]\n[offset:+120]\n";
    char buf[64];
    for (int i = 0; i < lines; ++i) {
        const int ms = i * 3000;
        std::snprintf(buf, sizeof buf, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60,
                      ms / 10 % 100);
        text += buf;
        for (int w = 0; w < 6; ++w) {
            const int t = ms + w * 400;
            std::snprintf(buf, sizeof buf, "<%02d:%02d.%02d>", t / 60000, t / 1000 % 60,
                          t / 10 % 100);
            text += buf;
            text += "word ";
        }
        text += "\n";
    }
    return text;
}

}  // namespace

int main() {
    const auto stream = makeStream();
    const std::size_t packets = cdgPacketCount(stream);
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const auto screen = renderCdg(stream, packets);
        best = std::min(best, msSince(start));
        if (screen.changes() == 0) std::printf("no change?\n");
    }
    std::printf("CD+G: %zu packets (4 min) in %.2f ms: %.0f packets/s, %.0fx real time\n", packets,
                best, packets / (best / 1000), (packets / (best / 1000)) / kCdgPacketsPerSecond);
    CdgScreen screen = renderCdg(stream, packets / 2);
    auto start = Clock::now();
    std::size_t total = 0;
    for (int i = 0; i < 100; ++i) total += screen.windowRgb().size();
    std::printf("CD+G: window to RGB %.3f ms a picture (%zu bytes)\n", msSince(start) / 100,
                total / 100);

    const std::string lrc = makeLrc(5000);
    best = 1e30;
    double bestCpu = 1e30;
    std::size_t parts = 0;
    for (int run = 0; run < 5; ++run) {
        start = Clock::now();
        const std::clock_t cpu = std::clock();
        const auto song = readLrc({reinterpret_cast<const std::uint8_t*>(lrc.data()), lrc.size()});
        best = std::min(best, msSince(start));
        bestCpu =
            std::min(bestCpu, 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
        parts = 0;
        for (const auto& line : song.lines) parts += line.parts.size();
    }
    std::printf("LRC: 5,000 lines (%zu parts, %zu bytes) read in %.2f ms (%.2f ms of CPU)\n", parts,
                lrc.size(), best, bestCpu);

    // A 10 MB member of MP3-like (barely compressible) bytes through zlib and through our own
    // decoder (the path Deflate64 members take).
    std::vector<std::uint8_t> audio(10'000'000);
    std::mt19937 random(2);
    for (auto& b : audio) b = static_cast<std::uint8_t>(random() % 200);
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> packed(deflateBound(&z, audio.size()));
    z.next_in = audio.data();
    z.avail_in = static_cast<uInt>(audio.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    start = Clock::now();
    std::vector<std::uint8_t> out(audio.size());
    z_stream u{};
    inflateInit2(&u, -MAX_WBITS);
    u.next_in = packed.data();
    u.avail_in = static_cast<uInt>(packed.size());
    u.next_out = out.data();
    u.avail_out = static_cast<uInt>(out.size());
    inflate(&u, Z_FINISH);
    inflateEnd(&u);
    const double zlibMs = msSince(start);
    start = Clock::now();
    const auto ours = inflateRaw(packed, false, audio.size());
    const double oursMs = msSince(start);
    std::printf(
        "zip member of 10 MB (%zu packed): zlib %.1f ms, own decoder (Deflate64 path) %.1f ms%s\n",
        packed.size(), zlibMs, oursMs, ours.bytes == audio && out == audio ? "" : " MISMATCH");
    return 0;
}
