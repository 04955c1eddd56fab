// Guests' phones against the real server and host: 50 phones, each from its own loopback
// address, poll the queue every 2 s, search every fifth turn and ask for a song every tenth,
// for 20 s, over a disc of 32,767 songs and 2,000 karaoke files. Prints the answer times
// (p50, p99, longest), the window's longest stall meanwhile (a 1 ms timer on the window's
// thread, the host's window open and following the queue, the song list gathered again every
// 4 s), the search time of the song list
// alone, and the program's CPU while guests are on and nobody asks.
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/bench_event_loop.h"
#include "player/disc/song_index.h"
#include "player/disc/song_record.h"
#include "player/guests/http_test_client.h"
#include "player/guests/ui/guests_host.h"
#include "player/guests/ui/guests_window.h"

namespace {

namespace fs = std::filesystem;
using namespace melodrix;
using Clock = std::chrono::steady_clock;

void writeDisc(const fs::path& folder, int songs) {
    std::string bytes(static_cast<std::size_t>(songs + 1) * disc::kSongRecordSize, '\0');
    const auto count = static_cast<std::uint16_t>(songs + 1);
    bytes[0] = static_cast<char>(count & 0xFF);
    bytes[1] = static_cast<char>(count >> 8);
    for (int i = 0; i < songs; ++i) {
        disc::SongRecord r;
        r.number = 10000 + i;
        // cp1251 "Песня" and a number: titles that differ, in the disc's own code page.
        r.title = "\xCF\xE5\xF1\xED\xFF " + std::to_string(i) + " Song";
        const auto rec = r.toBytes();
        std::copy(rec.begin(), rec.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * disc::kSongRecordSize));
    }
    std::ofstream(folder / disc::kSongIndexFileName, std::ios::binary) << bytes;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const fs::path data = fs::path(dir.path().toStdString()) / "data";
    const fs::path songs = fs::path(dir.path().toStdString()) / "songs";
    fs::create_directories(data);
    fs::create_directories(songs);
    writeDisc(data, 32767 - 1);
    for (int i = 0; i < 2000; ++i) {
        std::ofstream(songs / ("Файл " + std::to_string(i) + ".kar")) << "x";
    }

    // The song list's search alone.
    {
        QElapsedTimer t;
        t.start();
        const auto list = guests::gatherGuestSongs({data, songs});
        std::printf("song list gathered: %zu songs in %lld ms (on a thread of its own)\n",
                    list.songs.size(), static_cast<long long>(t.elapsed()));
        const guests::SongCatalog catalog(list.songs);
        for (const char* q : {"", "песня 1234", "ПЕСНЯ", "файл 1999", "12345", "nothing here"}) {
            std::vector<double> ms;
            std::size_t found = 0;
            for (int i = 0; i < 50; ++i) {
                const auto start = Clock::now();
                found = catalog.search(q).size();
                ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::printf("search %-14s: %2zu found, median %.2f ms, longest %.2f ms\n",
                        (std::string("\"") + q + "\"").c_str(), found, percentile(ms, 0.5),
                        percentile(ms, 1.0));
        }
    }

    guests::GuestsHost host(data, [&] { return guests::GuestSongSources{data, songs}; });
    const std::string address = host.start(0, "127.0.0.1").toStdString();
    const auto port = static_cast<unsigned short>(
        std::stoi(address.substr(address.rfind(':') + 1, address.find('/', 10))));
    const std::string token = address.substr(address.find("t=") + 2);
    // The window's own work for each change of the queue: timed between a slot connected before
    // the window's and one after it.
    QElapsedTimer handling;
    double longestHandling = 0;
    QObject::connect(&host, &guests::GuestsHost::queueChanged, [&] { handling.start(); });
    guests::GuestsWindow window(host);
    QObject::connect(&host, &guests::GuestsHost::queueChanged, [&] {
        longestHandling =
            std::max(longestHandling, static_cast<double>(handling.nsecsElapsed()) / 1e6);
    });
    window.show();
    bench::runUntil([&] { return host.book().catalog()->size() >= 34000; }, 20000, 10);

    // The window's stall: the longest gap between turns of a 1 ms timer.
    double longestStall = 0;
    int stallsOver20 = 0;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (sinceTick.isValid()) {
            const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
            longestStall = std::max(longestStall, gap);
            stallsOver20 += gap > 20 ? 1 : 0;
        }
        sinceTick.start();
    });
    // The machine's own share first: the same timer for 10 s with nobody asking, so a stall
    // under load can be told from one of ours.
    tick.start(1);
    bench::runUntil([] { return false; }, 10000);
    std::printf("window's longest stall with nobody asking: %.1f ms, %d gaps over 20 ms\n",
                longestStall, stallsOver20);
    longestStall = 0;
    stallsOver20 = 0;
    sinceTick.invalidate();

    constexpr int kPhones = 50;
    constexpr auto kRun = std::chrono::seconds(20);
    std::mutex lock;
    std::vector<double> times;
    std::atomic<int> failures = 0, added = 0;
    const auto end = Clock::now() + kRun;
    std::vector<std::thread> phones;
    for (int p = 0; p < kPhones; ++p) {
        phones.emplace_back([&, p] {
            std::mt19937 random(static_cast<unsigned>(p));
            const std::string from = "127.0.1." + std::to_string(p + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 2000));
            auto conn = std::make_unique<guests::testing::TestConnection>(port, from);
            std::vector<double> mine;
            for (int turn = 0; Clock::now() < end; ++turn) {
                const char* queries[] = {"%D0%BF%D0%B5%D1%81", "1234", "song+99", "zzz"};
                std::string method = "GET", target = "/api/queue?t=" + token, body;
                if (turn % 5 == 4) {
                    target = "/api/songs?t=" + token + "&q=" + queries[random() % 4];
                } else if (turn % 10 == 1) {
                    method = "POST";
                    body = R"({"singer":"Телефон )" + std::to_string(p) + R"(","song":"d)" +
                           std::to_string(10000 + random() % 32000) + "\"}";
                }
                const auto start = Clock::now();
                auto answer = conn->request(method, target, body);
                if (answer.status == 0) {  // closed: a new connection, as a browser would
                    conn = std::make_unique<guests::testing::TestConnection>(port, from);
                    answer = conn->request(method, target, body);
                }
                mine.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (answer.status == 201) ++added;
                if (answer.status != 200 && answer.status != 201 && answer.status != 409)
                    ++failures;
                std::this_thread::sleep_for(std::chrono::seconds(2));
            }
            std::lock_guard guard(lock);
            times.insert(times.end(), mine.begin(), mine.end());
        });
    }
    // The song list gathered again every 4 s meanwhile, as when the host changes folders.
    QTimer regather;
    QObject::connect(&regather, &QTimer::timeout, [&] { host.refreshSongs(true); });
    regather.start(4000);
    bench::runUntil([&] { return Clock::now() >= end + std::chrono::seconds(3); }, 60000, 50);
    regather.stop();
    for (auto& t : phones) t.join();
    tick.stop();
    std::printf("%d phones, %lld s: %zu answers, %d failed, %d songs queued\n", kPhones,
                static_cast<long long>(kRun.count()), times.size(), failures.load(), added.load());
    std::printf("answer time: p50 %.2f ms, p99 %.2f ms, longest %.2f ms (target p99 <= 50 ms)\n",
                percentile(times, 0.5), percentile(times, 0.99), percentile(times, 1.0));
    std::printf(
        "window's longest stall: %.1f ms, %d gaps over 20 ms (target <= 20 ms); the "
        "window's longest handling of a queue change: %.2f ms\n",
        longestStall, stallsOver20, longestHandling);

    // Guests on, nobody asking: the program's own CPU.
    const double cpu0 = cpuSeconds();
    const auto wall0 = Clock::now();
    bench::runUntil([] { return false; }, 15000);
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    std::printf("idle with guests on: %.3f %% of a core over %.0f s (target <= 0.5 %%)\n",
                100.0 * (cpuSeconds() - cpu0) / wall, wall);
    host.stop();
    return failures.load() == 0 ? 0 : 1;
}
