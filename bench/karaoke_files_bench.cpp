// Measures the karaoke-file panel with real widgets (offscreen unless a display is chosen):
//  - the text search over a folder of 20,000 small karaoke files that finds nothing, with the
//    longest time the user interface went without handling its events, how often the user saw
//    the search move on, and how soon a release of the button ends it;
//  - a click on (words preview) and a play of (copy and lyric extraction) a 40 MB and a 60 MB
//    karaoke file, once with the bulk in the words track and once in a notes track, with the
//    longest stretch without a turn of the event loop and the read speed of the file itself.
// Prints figures only. Usage: karaoke_files_bench [--files=N] [--skip-search] [--skip-large]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/grid/folder_lists.h"
#include "player/files/ui/files_panel.h"
#include "player/files/ui/files_wiring.h"
#include "player/lyrics/file_bytes.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/lyrics/lyric_preview.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/user_data_folder.h"
#include "tests/support/midi_test_builder.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;
using namespace melodrix;
using lyrics::test::ByteVector;

namespace {

void writeBytes(const fs::path& path, const ByteVector& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Note on/off pairs on channel 0 for `bytes` bytes of track data, then End of Track.
ByteVector notesTrack(std::size_t bytes) {
    ByteVector data;
    data.reserve(bytes + 16);
    std::uint8_t key = 60;
    while (data.size() < bytes) {
        const std::uint8_t on[] = {0x00, 0x90, key, 100, 0x08, 0x80, key, 0};
        data.insert(data.end(), std::begin(on), std::end(on));
        key = static_cast<std::uint8_t>(48 + (key + 7) % 36);
    }
    const ByteVector end = lyrics::test::endOfTrack();
    data.insert(data.end(), end.begin(), end.end());
    return data;
}

// About `syllables` Text events of cp1251 Russian or Latin words, a row break every eighth.
ByteVector wordsTrack(std::size_t syllables, int seed) {
    static const char* const kRussian[] = {"\xEA\xE0",  "\xEB\xE8",    "\xED\xEA\xE0",
                                           "\xEC\xEE",  "\xFF ",       "\xEF\xE5\xF1",
                                           "\xED\xFF ", "\xF1\xE0\xE4"};
    static const char* const kLatin[] = {"twin",  "kle ", "lit", "tle ",
                                         "star ", "how ", "won", "der "};
    ByteVector data;
    for (std::size_t i = 0; i < syllables; ++i) {
        std::string word = (seed % 2 ? kRussian : kLatin)[(i + seed) % 8];
        if (i % 8 == 7) word += "/";
        const ByteVector ev = lyrics::test::text(i == 0 ? 0 : 12, word);
        data.insert(data.end(), ev.begin(), ev.end());
    }
    const ByteVector end = lyrics::test::endOfTrack();
    data.insert(data.end(), end.begin(), end.end());
    return data;
}

ByteVector karaokeFile(const ByteVector& notes, const ByteVector& words) {
    using namespace lyrics::test;
    return cat({header(1, 3, 96), track(endOfTrack()), track(notes), track(words)});
}

double msSince(const QElapsedTimer& clock) {
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Notes every turn of the event loop while `action` runs; the longest stretch without one.
struct LoopWatch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turns;

    LoopWatch() {
        turns.setInterval(1);  // not 0: a spinning loop would take a processor from the work
        QObject::connect(&turns, &QTimer::timeout, [this] { note(); });
    }
    void note() {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    // Runs `action` and then the event loop until `done` (at most `limitMs`); returns the
    // elapsed milliseconds.
    template <class Action, class Done>
    double run(Action action, Done done, int limitMs = 120000) {
        last = 0;
        longest = 0;
        turns.start();
        clock.start();
        action();
        while (!done() && clock.elapsed() < limitMs) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        const double ms = msSince(clock);
        note();
        turns.stop();
        return ms;
    }
    double longestMs() const { return static_cast<double>(longest) / 1e6; }
};

struct Panel {
    window::SharedState state;
    std::unique_ptr<window::MainWindow> window;
    files::FilesPanel* files = nullptr;

    Panel(const fs::path& home, const fs::path& songs) {
        state.userDataFolder = (home / "Melodrix Video").string() + "/";
        window::createUserDataFolder(state.userDataFolder, MELODRIX_TEMPLATES);
        state.currentFolder = songs.string() + "/";
        state.previousFolder = state.currentFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<window::MainWindow>(state, MELODRIX_TEMPLATES);
        files = files::attachFilesPanel(*window, state);
        files->tell = [](const QString&) {};
        files->ask = [](const QString&, const QString&) { return false; };
        window->Form_Load();
        window->Form_Activate();
    }
    window::SettingsPanel& p() { return window->panel(); }
};

void searchBench(int count) {
    TestFolder dir;
    const fs::path songs = dir.path() / "songs";
    fs::create_directories(songs);
    QElapsedTimer made;
    made.start();
    std::size_t total = 0;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "song%05d.kar", i);
        const ByteVector bytes = karaokeFile(notesTrack(2000 + 16 * (i % 200)), wordsTrack(160, i));
        writeBytes(songs / name, bytes);
        total += bytes.size();
    }
    std::printf("folder: %d karaoke files, %.1f MB, made in %.1f s\n", count,
                static_cast<double>(total) / 1e6, msSince(made) / 1000);

    Panel panel(dir.path(), songs);
    window::SettingsPanel& p = panel.p();
    std::printf("file list: %d entries\n", p.File1->listCount());
    p.txtFindKar->setText(QStringLiteral("NO SUCH WORDS ANYWHERE"));
    if (!p.chkFindKar.value()) p.chkFindKar.setValue(true);

    // What the user sees move: the selection and the label over the panels.
    int seen = 0;
    QString lastLabel;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QString now = p.lbTxtLyric->text() + QString::number(p.File1->listIndex());
        if (now != lastLabel) ++seen;
        lastLabel = now;
    });

    LoopWatch watch;
    const auto searchOnce = [&](int abortAfterMs, int runs, const char* what) {
        std::vector<double> times;
        double gap = 0;
        int endIndex = -1;
        for (int r = 0; r < runs; ++r) {
            p.File1->setListIndex(0);
            seen = 0;
            lastLabel.clear();
            QTimer release;
            release.setSingleShot(true);
            QObject::connect(&release, &QTimer::timeout, [&] { p.cmdFindKar.setValue(false); });
            const double ms = watch.run(
                [&] {
                    look.start();
                    if (abortAfterMs >= 0) release.start(abortAfterMs);
                    p.cmdFindKar.setValue(true);
                },
                [&] { return !panel.state.busy; });
            look.stop();
            times.push_back(ms);
            gap = std::max(gap, watch.longestMs());
            endIndex = p.File1->listIndex();
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "%-40s median %9.1f ms  best %9.1f ms  (%6.0f files/s)  longest UI gap %6.1f ms"
            "  changes seen %d  end index %d  (%d runs)\n",
            what, times[times.size() / 2], times.front(),
            1000.0 * (abortAfterMs < 0 ? count : std::max(endIndex, 1)) / times[times.size() / 2],
            gap, seen, endIndex, runs);
    };
    searchOnce(-1, 3, "text search, no match");
    searchOnce(300, 3, "text search released after 300 ms");
    std::printf("peak memory %ld MB\n", peakMegabytes());
}

void largeBench() {
    TestFolder dir;
    const fs::path songs = dir.path() / "large";
    fs::create_directories(songs);
    struct Shape {
        const char* name;
        std::size_t megabytes;
        bool inWords;
    };
    // A song of ordinary size first: what any click costs.
    const Shape shapes[] = {{"song.kar", 0, true},
                            {"words40.kar", 40, true},
                            {"words60.kar", 60, true},
                            {"notes40.kar", 40, false},
                            {"notes60.kar", 60, false}};
    for (const Shape& s : shapes) {
        const std::size_t bytes = s.megabytes * 1000 * 1000;
        // A Text event of a Latin syllable takes 8 bytes.
        const ByteVector file =
            s.megabytes == 0 ? karaokeFile(notesTrack(30'000), wordsTrack(300, 1))
            : s.inWords      ? karaokeFile(notesTrack(4000), wordsTrack(bytes / 8, 0))
                             : karaokeFile(notesTrack(bytes), wordsTrack(300, 1));
        writeBytes(songs / s.name, file);
    }
    Panel panel(dir.path(), songs);
    window::SettingsPanel& p = panel.p();
    const auto table = panel.state.table;
    LoopWatch watch;
    for (const Shape& s : shapes) {
        const fs::path path = songs / s.name;
        const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
        QElapsedTimer clock;
        clock.start();
        const auto bytes = lyrics::readFileOrEmpty(path);
        const double readMs = msSince(clock);
        clock.restart();
        const auto preview = lyrics::previewKaraokeLyrics(bytes, table);
        const double previewMs = msSince(clock);
        clock.restart();
        const auto extracted = lyrics::extractKaraokeLyrics(bytes, table);
        const double extractMs = msSince(clock);
        std::printf(
            "%-12s %5.1f MB  read %7.1f ms (%6.0f MB/s)  preview %7.1f ms (%zu bytes of text)"
            "  extraction %7.1f ms (%zu events)\n",
            s.name, mb, readMs, mb * 1000 / std::max(readMs, 0.001), previewMs, preview.text.size(),
            extractMs, extracted.events.count());

        const int index = p.File1->indexOfFile(QByteArray(s.name));
        p.File1->setListIndex(-1);
        const double clickMs = watch.run([&] { p.File1->setListIndex(index); },
                                         [&] { return p.lbTxtLyric->text() == s.name; });
        const double clickGap = watch.longestMs();
        // Without a playback control the play prepares the song (copy, extraction) and stops.
        const double playMs =
            watch.run([&] { panel.files->cmdPlayKarFile_Click(); }, [&] { return true; });
        const double playGap = watch.longestMs();
        std::printf(
            "%-12s click (preview shown) %8.1f ms, longest UI gap %8.1f ms;"
            " play (copy, extraction) %8.1f ms, longest UI gap %8.1f ms; peak memory %ld MB\n",
            s.name, clickMs, clickGap, playMs, playGap, peakMegabytes());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int count = 20000;
    bool search = true;
    bool large = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--files=", 8) == 0) count = std::atoi(argv[i] + 8);
        if (std::strcmp(argv[i], "--skip-search") == 0) search = false;
        if (std::strcmp(argv[i], "--skip-large") == 0) large = false;
    }
    if (large) largeBench();
    if (search) searchBench(std::max(count, 1));
    return 0;
}
