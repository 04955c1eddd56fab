// End-to-end run of the backgrounds as a user sees them: the assembled main window in full
// screen plays a karaoke file on the real media device, over the slide show or a real video
// clip, and takes screenshots of the screen at the moments that matter. In slide show mode it
// checks, from the screen itself, that the background changes only at page turns.
// usage: backgrounds_show PROGRAM_DATA HOME KAR slides|clip OUT_FOLDER [SECONDS]
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include "player/backgrounds/backgrounds_stage.h"
#include "player/playback/ui/playback_control.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/window_placement.h"

using namespace melodrix;
namespace fs = std::filesystem;

namespace {

QImage screenNow() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// Close enough for the same picture seen through two scalings.
bool sameColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: backgrounds_show PROGRAM_DATA HOME KAR slides|clip OUT [S]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const fs::path programData = argv[1];
    const fs::path home = argv[2];
    const fs::path kar = argv[3];
    const bool clipMode = std::string(argv[4]) == "clip";
    const QString out = QString::fromLocal8Bit(argv[5]) + QStringLiteral("/");
    const int seconds = argc > 6 ? std::stoi(argv[6]) : 40;

    backgrounds::BackgroundsStage stage(programData, home);
    window::SharedState& state = stage.state();
    window::MainWindow& window = stage.window();
    bool ended = false;
    stage.control().setSequencing(sources::Source::Disc, [&] { ended = true; });
    stage.control().setSequencing(sources::Source::KaraokeFiles, [&] { ended = true; });
    window::SettingsPanel& panel = stage.panel();
    panel.cmdScreen.setValue(true);
    const QSize screenSize = QGuiApplication::primaryScreen()->geometry().size();
    // The window system answers the full-screen state a moment later.
    QElapsedTimer answer;
    answer.start();
    while (window.size() != screenSize && answer.elapsed() < 3000) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("window %dx%d at %d,%d on a %dx%d screen\n", window.width(), window.height(),
                window.x(), window.y(), screenSize.width(), screenSize.height());
    int failures = 0;
    const QPoint panelPlace(window::centredOffset(screenSize.width(), panel.width()),
                            window::centredOffset(screenSize.height(), panel.height()));
    if (window.geometry() != QRect(QPoint(0, 0), screenSize) || panel.pos() != panelPlace) {
        std::printf("FAIL full screen: the window or the panel is not where it belongs\n");
        ++failures;
    }
    panel.ComboTimer->setCurrentIndex(0);  // "10 сек.": a change every few pages
    if (clipMode) {
        panel.cmdClipImg.setValue(true);
    }
    app.processEvents();
    screenNow().save(out + QStringLiteral("panel.png"));

    stage.play(kar);

    // Watches the picture state every 5 ms. The screen is shot a moment after each change, once
    // the window has painted it: when a picture is ready (the page on screen must keep its
    // background) and after the page turn that takes it (the new picture must be seen).
    constexpr qint64 kPaintDelayMs = 150;
    int turns = 0;
    int shots = 0;
    QColor shownCorner = screenNow().pixelColor(4, 4);
    window::PictureState last = state.pictureState;
    qint64 shotAt = -1;
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const window::PictureState now = state.pictureState;
        if (!clipMode && now != last) {
            if (now == window::PictureState::Ready ||
                (last == window::PictureState::Ready && now == window::PictureState::Wanted)) {
                shotAt = clock.elapsed() + kPaintDelayMs;
            }
            if (last == window::PictureState::Ready && now == window::PictureState::Wanted) {
                ++turns;
            }
            last = now;
        }
        if (!clipMode && shotAt >= 0 && clock.elapsed() >= shotAt) {
            shotAt = -1;
            const QImage seen = screenNow();
            const QColor corner = seen.pixelColor(4, 4);
            if (now == window::PictureState::Ready) {
                const bool kept = sameColour(corner, shownCorner);
                std::printf("picture ready at %.1f s: the page keeps its background: %s\n",
                            clock.elapsed() / 1000.0, kept ? "yes" : "NO");
                failures += kept ? 0 : 1;
                seen.save(out + QStringLiteral("ready_%1.png").arg(turns + 1));
            } else {
                const QImage prepared(QString::fromStdString(state.backgroundPicturePath()));
                const bool shownNew = sameColour(corner, prepared.pixelColor(4, 4));
                std::printf("page turn %d at %.1f s: the new picture is seen: %s%s\n", turns,
                            clock.elapsed() / 1000.0, shownNew ? "yes" : "NO",
                            sameColour(corner, shownCorner) ? " (the same picture again)" : "");
                failures += shownNew ? 0 : 1;
                shownCorner = corner;
                seen.save(out + QStringLiteral("turn_%1.png").arg(turns));
            }
        }
        if (clipMode && clock.elapsed() > 3000 * (shots + 1) && shots < 3) {
            ++shots;
            screenNow().save(out + QStringLiteral("clip_%1.png").arg(shots));
            std::printf("clip shot %d at %.1f s, clip %s\n", shots, clock.elapsed() / 1000.0,
                        qPrintable(window.wMP().fileName()));
        }
        if (ended || clock.elapsed() > seconds * 1000) {
            app.quit();
        }
    });
    watch.start(5);
    app.exec();

    if (!clipMode && turns == 0) {
        std::printf("FAIL no slide was shown at a page turn\n");
        ++failures;
    }
    std::printf("song of %zu events and %zu rows ended after %.1f s (%s)\n",
                stage.song().events.count(), stage.song().rows.count(), clock.elapsed() / 1000.0,
                ended ? "its end" : "time limit");
    std::printf("%s: %d page turns with a new picture, %d failures\n", clipMode ? "clip" : "slides",
                turns, failures);
    return failures == 0 ? 0 : 1;
}
