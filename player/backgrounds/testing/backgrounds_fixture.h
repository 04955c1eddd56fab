// A loaded and activated main window with the backgrounds attached over a program folder of
// the test's own: plain-coloured pictures (so a test can tell which one is shown), stand-in clip
// files for the simulated video player, and a background layer that records what it was given.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <QColor>
#include <QImage>

#include "background_layer.h"
#include "backgrounds_panel.h"
#include "main_window.h"
#include "settings_panel.h"
#include "shell_test_support.h"
#include "simulated_video_player.h"

namespace melodrix::backgrounds::testing {

namespace fs = std::filesystem;

class RecordingLayer : public BackgroundLayer {
public:
    void showVideoFrame(const QImage& frame) override { frames.push_back(frame); }
    void handOverPreparedPicture(const QImage& picture) override { handedOver.push_back(picture); }
    void setPicture(const QImage& picture) override { pictures.push_back(picture); }

    std::vector<QImage> frames;
    std::vector<QImage> handedOver;
    std::vector<QImage> pictures;
};

// The colour of picture i of the test's Image folder.
inline QColor pictureColour(int i) {
    return QColor::fromHsv((i * 67) % 360, 220, 200);
}

struct BackgroundsFixture {
    TestFolder home;
    fs::path program;
    RecordingLayer layer;
    shell::SharedState state;
    std::unique_ptr<shell::MainWindow> window;
    BackgroundsPanel* backgrounds = nullptr;
    video::SimulatedVideoPlayer* player = nullptr;

    // `pictures` pictures P0.bmp … (64 × 48, one colour each) and `clips` clips C0.mpg … .
    BackgroundsFixture(int pictures, int clips, int storedClipIndex = 0) {
        testApplication();
        program = home.path() / "program";
        fs::create_directories(program / "Image");
        fs::create_directories(program / "Video");
        for (const auto& entry : fs::directory_iterator(shell::testing::templatesFolder())) {
            if (entry.is_regular_file()) {
                fs::copy_file(entry.path(), program / entry.path().filename());
            }
        }
        for (int i = 0; i < pictures; ++i) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(pictureColour(i));
            picture.save(QString::fromStdString((program / "Image").string()) +
                         QStringLiteral("/P%1.bmp").arg(i));
        }
        for (int i = 0; i < clips; ++i) {
            std::ofstream(program / "Video" / ("C" + std::to_string(i) + ".mpg")) << "clip";
        }
        state.userDataFolder = shell::testing::makeUserDataFolder(home);
        state.currentFolder = state.userDataFolder;
        state.discImagePath = state.currentFolder + "rmidi.img";
        window = std::make_unique<shell::MainWindow>(state, program);
        auto simulated = std::make_unique<video::SimulatedVideoPlayer>();
        player = simulated.get();
        backgrounds = new BackgroundsPanel(*window, state, std::move(simulated));
        backgrounds->setLayer(&layer);
        // The stored clip choice, as the settings file holds it before the load.
        if (storedClipIndex != 0) {
            settings::SettingsFile file(fs::path(state.userDataFolder) / "Param.prm");
            settings::SettingsRecord record = file.load();
            record.videoClipIndex = storedClipIndex;
            file.saveUnconditionally(record, std::nullopt, 0);
        }
        window->Form_Load();
        window->Form_Activate();
    }

    shell::SettingsPanel& p() { return window->panel(); }
    QString picturePath() const {
        return QString::fromStdString(state.userDataFolder) + QStringLiteral("PIC.BMP");
    }
    QImage preparedFile() const { return QImage(picturePath()); }
    QString clipPath(int i) const {
        return QString::fromStdString((program / "Video").string()) +
               QStringLiteral("/C%1.mpg").arg(i);
    }
    static bool shown(const QWidget* w) { return !w->isHidden(); }
};

}  // namespace melodrix::backgrounds::testing
