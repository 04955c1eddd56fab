// Audio songs' core: CD+G packets rendered per second over a generated four-minute stream, an
// enhanced LRC of 5,000 lines read, and the members of a zipped MP3+G (Deflate through zlib,
// Deflate64 through our own decoder) read into memory. Prints its figures.
#include <zlib.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_measure.h"
#include "player/songs/cdg_screen.h"
#include "player/songs/inflate.h"
#include "player/songs/lrc_reader.h"
#include "player/songs/song_pairing.h"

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

// MP3-like bytes: frames of a fixed header and barely compressible data, as zip finds them
// (zip and 7-Zip shrink real MP3 files by 1 to 5 %).
std::vector<std::uint8_t> makeAudio(std::size_t size) {
    std::vector<std::uint8_t> audio(size);
    std::mt19937 random(2);
    for (std::size_t i = 0; i < size; ++i)
        audio[i] = i % 418 < 4 ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(random() % 200);
    return audio;
}

std::vector<std::uint8_t> deflateRaw(const std::vector<std::uint8_t>& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> packed(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
}

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A zip of Deflate members as the common tools write it.
std::vector<std::uint8_t> makeZip(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& members) {
    std::vector<std::uint8_t> zip;
    std::vector<std::uint8_t> directory;
    for (const auto& [name, data] : members) {
        const auto packed = deflateRaw(data);
        const auto crc = crc32(0, data.data(), static_cast<uInt>(data.size()));
        const auto offset = zip.size();
        for (auto* out : {&zip, &directory}) {
            const bool central = out == &directory;
            put(*out, central ? 0x02014b50 : 0x04034b50, 4);
            if (central) put(*out, 20, 2);
            put(*out, 20, 2);
            put(*out, 0, 2);
            put(*out, 8, 2);
            put(*out, 0, 4);
            put(*out, crc, 4);
            put(*out, packed.size(), 4);
            put(*out, data.size(), 4);
            put(*out, name.size(), 2);
            put(*out, 0, 2);
            if (central) {
                put(*out, 0, 6);  // comment length, disk, internal attributes
                put(*out, 0, 4);
                put(*out, offset, 4);
            }
            out->insert(out->end(), name.begin(), name.end());
        }
        zip.insert(zip.end(), packed.begin(), packed.end());
    }
    const auto directoryAt = zip.size();
    zip.insert(zip.end(), directory.begin(), directory.end());
    put(zip, 0x06054b50, 4);
    put(zip, 0, 4);
    put(zip, members.size(), 2);
    put(zip, members.size(), 2);
    put(zip, directory.size(), 4);
    put(zip, directoryAt, 4);
    put(zip, 0, 2);
    return zip;
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The best of a few runs of `f`, in ms of wall-clock and of processor time (the machine may be
// shared: the processor time is what the work itself cost).
struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};
template <typename F>
Timing bestOf(int runs, F&& f) {
    Timing best;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const double cpuStart = melodrix::bench::cpuSeconds();
        f();
        best.wall = std::min(best.wall, msSince(start));
        best.cpu = std::min(best.cpu, (melodrix::bench::cpuSeconds() - cpuStart) * 1000);
    }
    return best;
}

// A zipped MP3+G of 10 MB (a four-minute .cdg and its MP3) opened from disk into memory, as a
// song starts: the archive read, both members decoded and checked. Deflate is read by zlib,
// Deflate64 by our own decoder (its archive made by 7-Zip when that is installed).
void benchZip() {
    const auto audio = makeAudio(10'000'000);
    const auto stream = makeStream();
    const auto folder = std::filesystem::temp_directory_path() /
                        ("songs_bench." + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder / "Songs");

    const auto packed = deflateRaw(audio);
    const Timing zlibMs = bestOf(5, [&] {
        std::vector<std::uint8_t> out(audio.size());
        z_stream u{};
        inflateInit2(&u, -MAX_WBITS);
        u.next_in = const_cast<Bytef*>(packed.data());
        u.avail_in = static_cast<uInt>(packed.size());
        u.next_out = out.data();
        u.avail_out = static_cast<uInt>(out.size());
        inflate(&u, Z_FINISH);
        inflateEnd(&u);
    });
    bool same = true;
    const Timing oursMs =
        bestOf(5, [&] { same = inflateRaw(packed, false, audio.size()).bytes == audio; });
    std::printf("10 MB member (%zu packed), decoding alone: zlib %.1f ms, own decoder %.1f ms%s\n",
                packed.size(), zlibMs.wall, oursMs.wall, same ? "" : " MISMATCH");

    const auto deflatePath = folder / "deflate.zip";
    writeFile(deflatePath,
              makeZip({{"Songs/Track 01.cdg", stream}, {"Songs/Track 01.mp3", audio}}));
    // The first opening is the one a user waits for (fresh memory, each page touched for the
    // first time); the best of the next ones shows the decoding alone.
    auto openSong = [&](const std::filesystem::path& path, const char* what) {
        bool right = true;
        auto open = [&] {
            const auto song = loadSong(path);
            right = right && song.audio == audio && song.graphics == stream;
        };
        const Timing first = bestOf(1, open);
        const Timing best = bestOf(5, open);
        std::printf(
            "zipped MP3+G of %.1f MB (%s) opened into memory: first %.1f ms (%.1f ms of CPU), "
            "best %.1f ms (%.1f ms of CPU; target <= 150)%s\n",
            static_cast<double>(std::filesystem::file_size(path)) / 1e6, what, first.wall,
            first.cpu, best.wall, best.cpu, right ? "" : " MISMATCH");
    };
    openSong(deflatePath, "Deflate, zlib");

    writeFile(folder / "Songs/Track 01.cdg", stream);
    writeFile(folder / "Songs/Track 01.mp3", audio);
    const auto deflate64Path = folder / "deflate64.zip";
    const std::string command = "cd '" + folder.string() +
                                "' && 7z a -tzip -mm=Deflate64 deflate64.zip Songs "
                                ">/dev/null 2>&1";
    if (std::system(command.c_str()) == 0)
        openSong(deflate64Path, "Deflate64 by 7-Zip, own decoder");
    else
        std::printf("zipped MP3+G, Deflate64: 7z not found, not measured\n");
    std::filesystem::remove_all(folder);
}

// Damaged and hostile input: each must end in a refusal or what could be read, in sane time.
void benchDamaged() {
    std::mt19937 random(5);
    auto lrcMs = [](const std::string& text, const char* what) {
        LrcSong song;
        const Timing ms = bestOf(3, [&] {
            song = readLrc({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        });
        std::printf("LRC %s (%.1f MB): %.1f ms (%.1f ms of CPU), %zu lines%s\n", what,
                    static_cast<double>(text.size()) / 1e6, ms.wall, ms.cpu, song.lines.size(),
                    song.complete ? "" : " (cut at the item limit)");
    };
    std::string noise(50'000'000, ' ');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    lrcMs(noise, "of 50 MB random bytes");
    std::string lines;
    while (lines.size() < 50'000'000) lines += "[01:02.03]<01:02.50>La <01:03.00>la la\n";
    lrcMs(lines, "of 50 MB, 1.3 million timed lines");
    std::string tags;
    for (int i = 0; i < 1'000'000; ++i) tags += "[00:01.00]";
    tags += "<00:01.10>a<00:01.20>b\n";
    lrcMs(tags, "of one line of a million leading tags");
    std::string words = "[00:01.00]";
    for (int i = 0; i < 1'000'000; ++i) words += "<00:01.10>a";
    lrcMs(words, "of one line of a million word tags");
    std::string unclosed(50'000'000, '[');
    lrcMs(unclosed, "of 50 MB of '['");

    std::vector<std::uint8_t> cdg(10'000'000);
    for (auto& b : cdg) b = static_cast<std::uint8_t>(random());
    auto cdgRate = [](const std::vector<std::uint8_t>& stream, const char* what) {
        const double ms = bestOf(3, [&] { renderCdg(stream, cdgPacketCount(stream)); }).cpu;
        std::printf("CD+G %s: %.0f packets/s (target >= 30,000)\n", what,
                    static_cast<double>(cdgPacketCount(stream)) / (ms / 1000));
    };
    cdgRate(cdg, "of 10 MB random bytes");
    // The costliest instructions back to back: a scroll of the whole memory both ways, a fill.
    std::vector<std::uint8_t> heavy(kCdgPacketSize * 30'000);
    for (std::size_t i = 0; i < heavy.size(); i += kCdgPacketSize) {
        heavy[i] = 9;
        heavy[i + 1] = (i / kCdgPacketSize) % 3 == 0 ? 1 : 24;
        heavy[i + 5] = 0x10;
        heavy[i + 6] = 0x20;
    }
    cdgRate(heavy, "of only whole-memory scrolls and fills");

    const auto folder = std::filesystem::temp_directory_path() /
                        ("songs_bench_damaged." + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(folder);
    auto zipMs = [&](const std::vector<std::uint8_t>& zip, const char* what) {
        const auto path = folder / "damaged.zip";
        writeFile(path, zip);
        std::string message = "read";
        const Timing ms = bestOf(1, [&] {
            try {
                loadSong(path);
            } catch (const std::exception& e) {
                message = e.what();
                message.erase(0, path.string().size() + 2);
            }
        });
        std::printf("zip %s: %.1f ms (%.1f ms of CPU): %s\n", what, ms.wall, ms.cpu,
                    message.c_str());
    };
    const auto audio = makeAudio(10'000'000);
    const auto whole = makeZip({{"a.cdg", makeStream()}, {"a.mp3", audio}});
    zipMs(std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2),
          "of 10 MB cut in half");
    // A bomb: 300 MB of zeros in 300 KB, its directory declaring 1 MB (then its true size).
    auto bomb = makeZip({{"a.cdg", std::vector<std::uint8_t>(300'000'000)}, {"a.mp3", {1, 2, 3}}});
    for (std::size_t at = bomb.size() - 22; at-- > 0;) {
        if (bomb[at] == 0x50 && bomb[at + 1] == 0x4b && bomb[at + 2] == 1 && bomb[at + 3] == 2) {
            bomb[at + 24] = 0x40;  // 1 MB declared by the first member's directory entry
            bomb[at + 25] = 0x42;
            bomb[at + 26] = 0x0F;
            bomb[at + 27] = 0;
        }
    }
    zipMs(bomb, "bomb of 300 MB declaring 1 MB");
    std::filesystem::remove_all(folder);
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
    std::printf(
        "CD+G: %zu packets (4 min) in %.2f ms: %.0f packets/s (target >= 30,000), %.0fx "
        "real time\n",
        packets, best, packets / (best / 1000), (packets / (best / 1000)) / kCdgPacketsPerSecond);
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
    std::printf(
        "LRC: 5,000 lines (%zu parts, %zu bytes) read in %.2f ms (%.2f ms of CPU; target "
        "<= 20)\n",
        parts, lrc.size(), best, bestCpu);

    benchZip();
    benchDamaged();
    return 0;
}
