// A loaded and activated main window as the program assembles it: the karaoke screen, the
// backgrounds over its lyric screen, and the playback control on a simulated media device and a
// simulated video player. The program folder is the test's own: plain-coloured pictures (so a
// test can tell which one is shown) and stand-in clip files.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QColor>
#include <QImage>

#include "platform/media/simulated_media_device.h"
#include "platform/video/simulated_video_player.h"
#include "player/backgrounds/backgrounds_panel.h"
#include "player/playback/ui/karaoke_screen.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/playback_control.h"
#include "player/settings/utf8.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "tests/support/midi_song_builder.h"
#include "tests/support/window_test_support.h"

namespace melodrix::backgrounds::testing {

namespace fs = std::filesystem;

// The colour of picture i of the test's Image folder.
inline QColor pictureColour(int i) { return QColor::fromHsv((i * 67) % 360, 220, 200); }

// Which test picture `colour` is; -1 for none.
inline int pictureOfColour(QColor colour, int pictures) {
    for (int i = 0; i < pictures; ++i) {
        const QColor p = pictureColour(i);
        if (std::abs(colour.red() - p.red()) < 6 && std::abs(colour.green() - p.green()) < 6 &&
            std::abs(colour.blue() - p.blue()) < 6) {
            return i;
        }
    }
    return -1;
}

// Which test picture fills `image` (by its centre); -1 for none.
inline int whichPicture(const QImage& image, int pictures) {
    return image.isNull()
               ? -1
               : pictureOfColour(image.pixelColor(image.width() / 2, image.height() / 2), pictures);
}

struct BackgroundsFixture {
    TestFolder home;
    fs::path program;
    window::SharedState state;
    std::unique_ptr<window::MainWindow> window;
    playback::KaraokeScreen* screen = nullptr;
    BackgroundsPanel* backgrounds = nullptr;
    video::SimulatedVideoPlayer* player = nullptr;
    media::SimulatedMediaDevice device;
    std::unique_ptr<playback::PlaybackControl> control;
    int sequencings = 0;

    // `pictures` pictures P0.bmp … (64 × 48, one colour each) and `clips` clips C0.mpg … .
    BackgroundsFixture(int pictures, int clips, int storedClipIndex = 0) {
        testApplication();
        program = home.path() / "program";
        fs::create_directories(program / "Image");
        fs::create_directories(program / "Video");
        const fs::path templates = test_support::templatesFolder();
        for (const auto& entry : fs::directory_iterator(templates)) {
            if (entry.is_regular_file()) {
                fs::copy_file(entry.path(), program / entry.path().filename());
            }
        }
        std::error_code noStrips;  // the countdown strips, where the build drew them
        fs::copy(templates / "ImageRev", program / "ImageRev", noStrips);
        for (int i = 0; i < pictures; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(pictureColour(i));
            picture.save(QString::fromStdString((program / "Image").string()) +
                         QStringLiteral("/P%1.bmp").arg(i));
        }
        for (int i = 0; i < clips; ++i) {
            std::ofstream(program / "Video" / ("C" + std::to_string(i) + ".mpg")) << "clip";
        }
        state.userDataFolder = test_support::makeUserDataFolder(home);
        state.currentFolder = state.userDataFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        if (storedClipIndex != 0) {
            settings::SettingsFile file(fs::path(state.userDataFolder) / "Param.prm");
            settings::SettingsRecord record = file.load();
            record.videoClipIndex = storedClipIndex;
            file.saveUnconditionally(record, std::nullopt, 0);
        }

        window = std::make_unique<window::MainWindow>(state, program);
        screen = new playback::KaraokeScreen(*window, state);
        player = &dynamic_cast<video::SimulatedVideoPlayer&>(window->wMP());
        backgrounds = new BackgroundsPanel(*window, state);
        backgrounds->showOn(screen->widget());
        control = std::make_unique<playback::PlaybackControl>(*window, state, device, *screen,
                                                              &window->wMP());
        control->setSlideTimer = [this](bool on) { backgrounds->setSlideTimer(on); };
        control->slideTimerEnabled = [this] { return backgrounds->slideTimerEnabled(); };
        control->setSequencing(sources::Source::Disc, [this] { ++sequencings; });
        control->setSequencing(sources::Source::KaraokeFiles, [this] { ++sequencings; });
        window->Form_Load();
        window->Form_Activate();

        media::MidiSongBuilder song(480);
        song.note(0, 400, 60);
        const auto bytes = song.endAt(64 * 480).bytes();
        songFile = state.userDataFolder + "midiFile.mid";
        std::ofstream(songFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // Starts a song of `rowCount` rows, row r starting at sixteenth 10·r.
    void startSong(int rowCount) {
        rows = lyrics::LyricRowTable();
        events = lyrics::LyricEventTable();
        events.resetToPage();
        for (int r = 1; r <= rowCount; ++r) {
            rows.appendRow().text = settings::fromUtf8("LA LA " + std::to_string(r));
            auto& start = events.event(events.append(lyrics::kRowStartEvent, 10 * r));
            start.row = r;
            start.fill = 2;
        }
        screen->layOutRows(U"LA LA 10");
        control->startPlayback({.file = songFile, .events = &events, .rows = &rows});
    }

    window::SettingsPanel& p() { return window->panel(); }
    // What the user sees of the window.
    QImage seen() { return window->grab().toImage(); }
    // The background colour where no lyric row lies (the top left corner).
    QColor backgroundSeen() { return seen().pixelColor(3, 3); }
    QString picturePath() const {
        return QString::fromStdString(state.userDataFolder) + QStringLiteral("PIC.BMP");
    }
    QImage preparedFile() const { return QImage(picturePath()); }
    QString clipPath(int i) const {
        return QString::fromStdString((program / "Video").string()) +
               QStringLiteral("/C%1.mpg").arg(i);
    }
    static bool shown(const QWidget* w) { return !w->isHidden(); }

    std::filesystem::path songFile;  // a MIDI song of 64 quarter notes
    lyrics::LyricRowTable rows;
    lyrics::LyricEventTable events;
};

}  // namespace melodrix::backgrounds::testing
