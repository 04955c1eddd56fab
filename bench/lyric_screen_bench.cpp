// Measures the karaoke screen at 1920 × 1080 over a picture background: the time to paint a
// page turn (erase, new background, print the page) and the CPU used while a song's worth of
// 10 ms position reports runs in real time, letter fill off and on.
// Run under Xvfb (DISPLAY set) for the real figures; QT_QPA_PLATFORM=offscreen works too.
// Options: --seconds S (song length, default 30; a whole demo song is about 180).
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_measure.h"
#include "player/playback/display_tick.h"
#include "player/playback/row_layout.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/settings/cp1251.h"
#include "player/settings/utf8.h"

using namespace melodrix;
using namespace melodrix::playback;
using melodrix::bench::cpuSeconds;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kSixteenthMs = 125.0;  // 120 beats a minute

class BenchHost : public DisplayTickHost {
public:
    void stopStatusUpdates() override { stopped = true; }
    bool takeReadyBackground() override { return swapBackground; }
    bool stopped = false;
    bool swapBackground = false;
};

QImage picture(int hue) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, QColor::fromHsv(hue, 200, 220));
    g.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    return image;
}

// A song of rows of about 30 characters, one event per letter every sixteenth note, a page
// event at 0 and a countdown before every eighth row.
void buildSong(lyrics::LyricEventTable& events, lyrics::LyricRowTable& rows, int sixteenths) {
    const char* words[] = {"Над", "рекой", "туман", "плывёт", "и", "тихо", "поёт", "звезда"};
    events.resetToPage();
    double t = 4;
    int row = 0;
    while (t < sixteenths) {
        std::u32string text;
        for (int w = 0; text.size() < 28; ++w) {
            text += settings::fromUtf8(words[(row * 3 + w) % 8]) + U" ";
        }
        text.pop_back();
        rows.appendRow().text = text;
        ++row;
        if (row % 8 == 0) {
            for (int k = 0; k < 5; ++k) {
                auto& c = events.event(events.append(lyrics::kCountdownStep0 + k, t + k));
                c.row = row;
                c.fill = 0;
            }
            t += 6;
        }
        for (std::size_t i = 1; i <= text.size(); ++i) {
            auto& e = events.event(events.append(i == 1 ? lyrics::kRowStartEvent : 1, t));
            e.row = row;
            e.fill = static_cast<int>(i);
            t += 1;
        }
    }
}

// CPU time of this thread: the figure that does not depend on what else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Screen {
    Screen() {
        widget.setGeometry(0, 0, kWidth, kHeight);
        widget.setLyricFont(QStringLiteral("DejaVu Sans"), true, false);
        widget.setBackgroundPicture(picture(30));
        QImage frame(76, 152, QImage::Format_RGB32);
        frame.fill(Qt::white);
        QPainter p(&frame);
        p.setBrush(Qt::black);
        p.drawEllipse(8, 8, 60, 60);
        p.setBrush(Qt::red);
        p.drawEllipse(8, 84, 60, 60);
        p.end();
        widget.setCountdownFrames({frame, frame, frame, frame, frame});
        widget.show();
        QApplication::processEvents();
    }
    void layOut(const lyrics::LyricRowTable& table, int rowsSetting) {
        std::u32string longest;
        for (const auto& r : table.rows()) {
            if (r.text.size() > longest.size()) longest = r.text;
        }
        layOutRows(rows, widget, longest, kWidth, kHeight, rowsSetting);
        widget.setLyricPointSize(rows.pointSize);
        rows.redrawRegion = kRedrawRect;
    }
    LyricScreenWidget widget;
    ScreenRows rows;
    BenchHost host;
};

enum class Swap { None, Handed, File };

void pageTurns(Swap swapMode) {
    const bool swap = swapMode != Swap::None;
    const QImage slides[] = {picture(200), picture(300)};
    Screen s;
    lyrics::LyricEventTable events;
    lyrics::LyricRowTable table;
    buildSong(events, table, 4000);
    s.layOut(table, 2);
    QTemporaryDir folder;
    const QString pic = folder.filePath(QStringLiteral("PIC.BMP"));
    picture(200).save(pic, "BMP");
    s.widget.setPreparedBackgroundPath(pic);
    s.host.swapBackground = swap;

    DisplayTick tick(s.widget, s.rows, s.host);
    tick.setTables(&events, &table);
    tick.setSettings({false, true, 0xFFFFFF, 0x0000FF, {100, 100}});
    tick.start();
    // With two rows every row start turns the page: step to just past each row start.
    std::vector<double> ms;
    double drawMs = 0;
    double cpuMs = 0;
    std::size_t e = 2;
    while (ms.size() < 60 && e <= events.count()) {
        while (e <= events.count() && events.event(e).kind != lyrics::kRowStartEvent) ++e;
        if (e > events.count()) break;
        const auto position = static_cast<std::int32_t>(events.event(e).time) + 1;
        if (swapMode == Swap::Handed) {
            s.widget.setPreparedBackground(slides[ms.size() % 2]);  // the slide show's hand-over
        }
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        tick.tick(position);
        drawMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QApplication::processEvents();  // the update request: paints the dirty region
        cpuMs += threadCpuMs() - cpuStart;
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        ++e;
        // Between two turns of a song lie seconds of position reports and idle time.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 40) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf(
        "page turn%s: %zu turns, mean %.2f ms (%.2f ms drawing the layers, the rest "
        "painting), median %.2f ms, max %.2f ms; CPU %.2f ms a turn (target 8 ms)\n",
        swapMode == Swap::None     ? ""
        : swapMode == Swap::Handed ? " with a new background handed over"
                                   : " with a new background read from PIC.BMP",
        ms.size(), sum / ms.size(), drawMs / ms.size(), ms[ms.size() / 2], ms.back(),
        cpuMs / ms.size());
}

void song(int seconds, bool letterFill) {
    Screen s;
    lyrics::LyricEventTable events;
    lyrics::LyricRowTable table;
    buildSong(events, table, static_cast<int>(seconds * 1000 / kSixteenthMs));
    s.layOut(table, 3);
    DisplayTick tick(s.widget, s.rows, s.host);
    tick.setTables(&events, &table);
    tick.setSettings({letterFill, true, 0xFFFFFF, 0x0000FF, {100, 100}});
    tick.start();

    QElapsedTimer clock;
    QTimer reports;
    reports.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reports, &QTimer::timeout, [&] {
        tick.tick(static_cast<std::int32_t>(clock.elapsed() / kSixteenthMs));
        if (s.host.stopped || clock.elapsed() > seconds * 1000) QApplication::quit();
    });
    const double cpuBefore = cpuSeconds();
    clock.start();
    reports.start(10);
    QApplication::exec();
    const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf(
        "song of %d s, letter fill %s: %zu events, CPU %.2f s in %.2f s = %.1f %% of a core "
        "(target 5 %%)\n",
        seconds, letterFill ? "on" : "off", events.count(), cpu, wall, 100.0 * cpu / wall);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::max(1, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);
    std::printf("platform %s, %d x %d\n", qPrintable(QApplication::platformName()), kWidth,
                kHeight);
    pageTurns(Swap::None);
    pageTurns(Swap::Handed);
    pageTurns(Swap::File);
    song(seconds, false);
    song(seconds, true);
    return 0;
}
