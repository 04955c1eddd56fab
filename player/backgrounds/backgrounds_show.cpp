// End-to-end run of the backgrounds as a user sees them: the assembled main window in full
// screen plays a karaoke file on the real media device, over the slide show or a real video
// clip, and takes screenshots of the screen at the moments that matter. In slide show mode it
// checks, from the screen itself, that the background changes only at page turns.
// usage: backgrounds_show PROGRAM_DATA HOME KAR slides|clip OUT_FOLDER [SECONDS]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include "platform/media/midi_synth.h"
#include "platform/media/system_media_device.h"
#include "platform/video/system_video_player.h"
#include "player/backgrounds/backgrounds_panel.h"
#include "player/disc/disc_image.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/playback_control.h"
#include "player/settings/record_file.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/user_data_folder.h"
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

    window::SharedState state;
    state.userDataFolder = (home / "Melodrix Video").string() + "/";
    window::createUserDataFolder(state.userDataFolder, programData);
    state.currentFolder = state.userDataFolder;
    state.discImagePath = state.currentFolder + disc::kDiscImageFileName;

    media::MidiSynth synth;
    synth.waitUntilReady(std::chrono::seconds(10));
    window::PlaybackDevices devices;
    devices.MCI = std::make_unique<media::SystemMediaDevice>(synth);
    devices.wMP = std::make_unique<video::SystemVideoPlayer>();
    window::MainWindow window(state, programData, std::move(devices));
    auto* screen = new playback::KaraokeScreen(window, state);
    auto* backgrounds = new backgrounds::BackgroundsPanel(window, state);
    backgrounds->showOn(screen->widget());
    playback::PlaybackControl control(window, state, window.MCI(), *screen, &window.wMP());
    control.setSlideTimer = [&](bool on) { backgrounds->setSlideTimer(on); };
    control.slideTimerEnabled = [&] { return backgrounds->slideTimerEnabled(); };
    bool ended = false;
    control.setSequencing(sources::Source::Disc, [&] { ended = true; });
    control.setSequencing(sources::Source::KaraokeFiles, [&] { ended = true; });

    window.Form_Load();
    window.Form_Activate();
    window::SettingsPanel& panel = window.panel();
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

    // The song as the karaoke file play does it: a working copy, its lyrics, the layout.
    const fs::path copy = state.userDataFolder + "midiFile.MID";
    fs::copy_file(kar, copy, fs::copy_options::overwrite_existing);
    const auto bytes = settings::readWholeFile(copy);
    const lyrics::KaraokeLyrics song = lyrics::extractKaraokeLyrics(bytes, state.table);
    screen->layOutRows(song.longest);
    control.startPlayback({.file = copy,
                           .name = copy.filename().string(),
                           .events = &song.events,
                           .rows = &song.rows,
                           .source = sources::Source::KaraokeFiles});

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
    std::printf("song of %zu events and %zu rows ended after %.1f s (%s)\n", song.events.count(),
                song.rows.count(), clock.elapsed() / 1000.0, ended ? "its end" : "time limit");
    std::printf("%s: %d page turns with a new picture, %d failures\n", clipMode ? "clip" : "slides",
                turns, failures);
    return failures == 0 ? 0 : 1;
}
