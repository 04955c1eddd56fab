// The application object with the real media device and video player: the synthesizer made
// at the start and kept, the devices the main window holds, the device's problem shown once.
#include "player/shell/application.h"

#include <cstring>

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>

#include "player/window/main_window.h"
#include "tests/support/window_test_support.h"
#include "platform/media/sound_font_finder.h"
#include "player/shell/start_folder_chooser.h"
#include "platform/media/system_media_device.h"
#include "platform/video/system_video_player.h"

namespace melodrix::shell {
namespace {

std::vector<QMessageBox*> problemBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == QStringLiteral("deviceProblem") && box->isVisible()) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

int childrenOfClass(const QObject& parent, const char* className) {
    int count = 0;
    for (const QObject* child : parent.findChildren<QObject*>()) {
        count += std::strcmp(child->metaObject()->className(), className) == 0 ? 1 : 0;
    }
    return count;
}

TEST(Application, MainWindowPlaysOnTheRealDevicesAndShowsAMissingSoundFontOnce) {
    testApplication();
    // No SoundFont anywhere: the device stays usable and says what to install.
    const bool wasSet = qEnvironmentVariableIsSet("MELODRIX_SOUNDFONT");
    const QByteArray previous = qgetenv("MELODRIX_SOUNDFONT");
    qputenv("MELODRIX_SOUNDFONT", "");
    TestFolder base;
    window::createUserDataFolder((base.path() / "Melodrix Video").string() + "/",
                         test_support::templatesFolder());
    Application app(base.path(), test_support::templatesFolder(), "melodrix-shell-test-devices",
                    test_support::kSilentSynth);
    ASSERT_TRUE(app.start());
    media::MidiSynth* synth = app.synth();
    ASSERT_NE(synth, nullptr);
    ASSERT_NE(app.chooser(), nullptr);

    QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
    window::MainWindow* window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.synth(), synth);
    EXPECT_NE(dynamic_cast<media::SystemMediaDevice*>(&window->MCI()), nullptr);
    EXPECT_NE(dynamic_cast<video::SystemVideoPlayer*>(&window->wMP()), nullptr);
    EXPECT_EQ(window->wMP().geometry(), QRect(0, 2000, window->width(), window->height()));

    // The panels joined the window once each, around one playback control.
    for (const char* panel :
         {"melodrix::playback::PlaybackControl", "melodrix::disc::DiscPanel",
          "melodrix::files::FilesPanel", "melodrix::backgrounds::BackgroundsPanel"}) {
        EXPECT_EQ(childrenOfClass(*window, panel), 1) << panel;
    }

    QTRY_COMPARE_WITH_TIMEOUT(problemBoxes().size(), std::size_t{1}, 10000);
    QMessageBox* box = problemBoxes().front();
    EXPECT_EQ(box->text(), QString::fromStdString(media::missingSoundFontMessage()));
    EXPECT_EQ(box->parentWidget(), window);
    box->accept();
    QTest::qWait(300);
    EXPECT_TRUE(problemBoxes().empty());

    // The program's own "Exit" reaches the real device.
    window->hooks().endProgram = [] {};
    window->close();
    EXPECT_EQ(window->MCI().mode(), media::MediaDevice::Mode::Exited);
    if (wasSet) {
        qputenv("MELODRIX_SOUNDFONT", previous);
    } else {
        qunsetenv("MELODRIX_SOUNDFONT");
    }
}

}  // namespace
}  // namespace melodrix::shell
