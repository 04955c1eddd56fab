// Measures the song search of the disc panel on a realistic disc (2,330 songs): a text search
// and a title search that walk every row and find nothing, with the longest time the user
// interface went without handling its events, and how soon a release of the button ends a
// text search. Real widgets, offscreen unless a display is chosen. Prints figures only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include "bench/realistic_disc.h"
#include "platform/grid/song_grid.h"
#include "player/disc/song_index.h"
#include "player/disc/ui/disc_panel.h"
#include "player/settings/record_file.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/user_data_folder.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;
using namespace melodrix;

namespace {

struct Run {
    double ms = 0;
    double longestGapMs = 0;  // the longest stretch without a turn of the event loop
    int endRow = 0;
};

// One search from row 1 for `pattern`; a zero-interval timer notes every turn of the event loop.
Run search(window::MainWindow& window, bool byText, const QString& pattern, int abortAfterMs) {
    window::SettingsPanel& p = window.panel();
    p.Grid->setRow(1);
    p.chkFind.setValue(byText);
    p.txtFind->setText(pattern);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer loopTurns;
    loopTurns.setInterval(0);
    QObject::connect(&loopTurns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&] { p.cmdFind.setValue(false); });
    loopTurns.start();
    if (abortAfterMs >= 0) release.start(abortAfterMs);
    clock.start();
    p.cmdFind.setValue(true);
    Run run;
    run.ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    longest = std::max(longest, clock.nsecsElapsed() - last);
    run.longestGapMs = static_cast<double>(longest) / 1e6;
    run.endRow = p.Grid->row();
    loopTurns.stop();
    return run;
}

void report(const char* what, std::vector<Run> runs, int rows) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
    const Run& median = runs[runs.size() / 2];
    double gap = 0;
    for (const Run& r : runs) gap = std::max(gap, r.longestGapMs);
    std::printf(
        "%-44s median %8.1f ms  best %8.1f ms  (%6.0f rows/s)  longest UI gap %6.2f ms"
        "  end row %d  (%zu runs)\n",
        what, median.ms, runs.front().ms, 1000.0 * rows / median.ms, gap, median.endRow,
        runs.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kSongs = 2330;

    TestFolder dir;
    const fs::path discFolder = dir.path() / "disc";
    fs::create_directories(discFolder);
    const auto built =
        bench::buildRealisticDisc(MELODRIX_DEMO_SOURCES, kSongs, discFolder.string() + "/");
    settings::writeFileAtomically(discFolder / disc::kDiscImageFileName, built.image);
    std::printf("disc: %d songs, %.1f MB image\n", kSongs,
                static_cast<double>(built.image.size()) / 1e6);

    window::SharedState state;
    state.userDataFolder = (dir.path() / "Melodrix Video").string() + "/";
    window::createUserDataFolder(state.userDataFolder, MELODRIX_TEMPLATES);
    settings::writeFileAtomically(fs::path(state.userDataFolder) / disc::kSongIndexFileName,
                                  built.index);
    state.currentFolder = discFolder.string() + "/";
    state.discImagePath = state.currentFolder + disc::kDiscImageFileName;

    window::MainWindow window(state, MELODRIX_TEMPLATES);
    auto* panel = new disc::DiscPanel(window, state);
    panel->tell = [](const QString&) {};
    window.Form_Load();
    window.Form_Activate();
    std::printf("grid: %d song rows\n", window.panel().Grid->rows() - 1);
    {
        std::vector<double> ms;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer clock;
            clock.start();
            panel->lstPlayList_Click();  // the all-songs list: load, remembered row, highlight
            ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%-44s median %8.1f ms  best %8.1f ms  (7 runs)\n",
                    "choose the all-songs list (2,330 rows)", ms[ms.size() / 2], ms.front());
    }

    const QString nowhere = QStringLiteral("NO SUCH WORDS ANYWHERE");
    for (const bool byText : {true, false}) {
        std::vector<Run> runs;
        for (int i = 0; i < 7; ++i) runs.push_back(search(window, byText, nowhere, -1));
        report(byText ? "text search, whole disc, no match" : "title search, whole disc, no match",
               runs, kSongs);
    }
    std::vector<Run> aborted;
    for (int i = 0; i < 7; ++i) aborted.push_back(search(window, true, nowhere, 100));
    report("text search released after 100 ms", aborted, aborted.front().endRow);
    return 0;
}
