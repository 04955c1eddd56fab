// Measures the CD+G picture on the karaoke screen at 1920 × 1080: the CPU used while a
// karaoke-like stream plays in real time with the heard position reported every 10 ms (picture
// alone, and with the background picture showing through its transparent colour), the
// renderer's speed over a whole stream, a jump back (which renders again from the start), and
// the paint of the whole screen.
// Run under Xvfb (DISPLAY set) for the real figures; QT_QPA_PLATFORM=offscreen works too.
// Options: --seconds S (how long each real-time run plays, default 30).
#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "bench/bench_measure.h"
#include "player/playback/cdg_timeline.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "tests/support/cdg_karaoke.h"

using namespace melodrix;
using namespace melodrix::playback;
using melodrix::bench::cpuSeconds;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

const QStringList kLines = {
    QStringLiteral("Над рекой туман плывёт"), QStringLiteral("И тихо звёзды гаснут"),
    QStringLiteral("Мы поём до утра"),        QStringLiteral("Пока не встанет солнце"),
    QStringLiteral("Over the river mist"),    QStringLiteral("The stars are fading slow")};

QImage picture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0, QColor(200, 80, 40));
    g.setColorAt(1, QColor(20, 60, 120));
    p.fillRect(image.rect(), g);
    return image;
}

void realTime(int seconds, bool seeThrough) {
    LyricScreenWidget widget;
    widget.setGeometry(0, 0, kWidth, kHeight);
    widget.setBackgroundPicture(picture());
    widget.setCdgBackground(seeThrough);
    widget.showCdg(test::karaokeCdg(kLines, {seconds + 2, 4, seeThrough}));
    widget.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    QTimer reports;
    reports.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reports, &QTimer::timeout, [&] {
        widget.setHeardPosition(clock.elapsed());
        if (clock.elapsed() > seconds * 1000) QApplication::quit();
    });
    const double cpuBefore = cpuSeconds();
    clock.start();
    reports.start(10);
    QApplication::exec();
    const double wall = static_cast<double>(clock.elapsed()) / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf(
        "MP3+G picture for %d s%s: CPU %.2f s in %.2f s = %.1f %% of a core (target 5 %%)\n",
        seconds, seeThrough ? ", background through the transparent colour" : "", cpu, wall,
        100.0 * cpu / wall);
}

void renderer() {
    const auto stream = test::karaokeCdg(kLines, {240, 4, false});  // a four-minute song
    CdgTimeline timeline;
    timeline.setStream(stream);
    QElapsedTimer timer;
    timer.start();
    timeline.seek(240'000);
    const double whole = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double packets = static_cast<double>(timeline.packetCount());
    std::printf(
        "renderer: %.0f packets in %.1f ms = %.0f packets/s = %.0fx real time (target "
        "30,000 packets/s)\n",
        packets, whole * 1e3, packets / whole, packets / whole / 300);
    // The worst case: every packet a tile (XOR), none empty.
    test::CdgStream tiles;
    for (int i = 0; i < 72'000; ++i) {
        tiles.tile(0, static_cast<std::uint8_t>(i % 16), i % 18, i % 50,
                   {0x2A, 0x15, 0x2A, 0x15, 0x2A, 0x15, 0x2A, 0x15, 0x2A, 0x15, 0x2A, 0x15}, true);
    }
    CdgTimeline dense;
    dense.setStream(tiles.bytes);
    timer.restart();
    dense.seek(240'000);
    const double denseSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("renderer, every packet a tile: %.0f packets/s = %.0fx real time\n",
                72'000 / denseSeconds, 72'000 / denseSeconds / 300);
    timer.restart();
    timeline.seek(200'000);  // back: from the first packet again
    std::printf("jump back to 3:20 of the song: %.1f ms\n",
                static_cast<double>(timer.nsecsElapsed()) / 1e6);
}

void wholeScreenPaint() {
    LyricScreenWidget widget;
    widget.setGeometry(0, 0, kWidth, kHeight);
    widget.showCdg(test::karaokeCdg(kLines, {20, 4, false}));
    widget.show();
    QApplication::processEvents();
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        widget.setHeardPosition(i % 2 == 0 ? 6000 : 5000);  // back and forth: the whole picture
        QElapsedTimer timer;
        timer.start();
        widget.repaint();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("whole screen repaint: median %.2f ms\n", bench::median(ms));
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
    renderer();
    wholeScreenPaint();
    realTime(seconds, false);
    realTime(seconds, true);
    return 0;
}
