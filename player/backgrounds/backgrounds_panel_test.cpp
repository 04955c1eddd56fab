#include "player/backgrounds/backgrounds_panel.h"

#include <algorithm>
#include <set>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>
#include <QTest>

#include "platform/grid/folder_lists.h"
#include "tests/support/backgrounds_fixture.h"
#include "tests/support/cdg_stream.h"

namespace melodrix::backgrounds {
namespace {

using testing::BackgroundsFixture;
using testing::pictureOfColour;
using testing::whichPicture;
using window::PictureState;
namespace fs = std::filesystem;

bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

TEST(Backgrounds, LoadPreparesTheWindowsPictureAndLeavesItPrepared) {
    BackgroundsFixture f(5, 0);
    const QImage prepared = f.preparedFile();
    EXPECT_EQ(prepared.size(), QSize(793, 529));
    const int first = whichPicture(prepared, 5);
    EXPECT_NE(first, -1);
    EXPECT_EQ(f.window->picture().size(), QSize(793, 529));
    EXPECT_EQ(f.state.pictureState, PictureState::Prepared);
    // Off at start: slide show, the period "20 сек." and its caption enabled, no timer.
    EXPECT_FALSE(f.p().cmdClipImg.value());
    EXPECT_EQ(f.p().ComboTimer->currentText(), QStringLiteral("20 сек."));
    EXPECT_EQ(f.backgrounds->tmrImg().interval(), 6000);
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
    EXPECT_TRUE(f.p().lbImg->isEnabled());
    EXPECT_EQ(f.p().lbImg->text(), QStringLiteral("Смена картинок через"));
    // The lyric screen shows the window's picture through.
    f.p().hide();
    EXPECT_EQ(pictureOfColour(f.backgroundSeen(), 5), first);
}

TEST(Backgrounds, CdgBackgroundSwitchLetsTheBackgroundThroughTheTransparentColour) {
    BackgroundsFixture f(5, 0);
    f.p().hide();
    const int picture = pictureOfColour(f.backgroundSeen(), 5);
    ASSERT_NE(picture, -1);
    // A picture whose colour 0 (black) is declared transparent, all of it colour 0.
    test::CdgStream stream;
    stream.memoryPreset(0).transparent(0);
    f.screen->widget().showCdg(stream.bytes);
    f.screen->widget().setHeardPosition(1000);

    const auto& box = f.backgrounds->chkCdgBackground();
    EXPECT_EQ(box.widget()->parentWidget(), f.p().frmL[1]);
    EXPECT_FALSE(f.backgrounds->cdgBackground());
    EXPECT_EQ(f.backgroundSeen(), QColor(Qt::black)) << "off: the picture covers the background";
    QTest::mouseClick(box.widget(), Qt::LeftButton);
    EXPECT_TRUE(f.backgrounds->cdgBackground());
    EXPECT_EQ(pictureOfColour(f.backgroundSeen(), 5), picture);
    QTest::mouseClick(box.widget(), Qt::LeftButton);
    EXPECT_EQ(f.backgroundSeen(), QColor(Qt::black));
}

TEST(Backgrounds, SlideShowChangesOnlyAtAPageTurnAfterThreeTicks) {
    BackgroundsFixture f(5, 0);
    f.startSong(12);
    EXPECT_TRUE(f.backgrounds->tmrImg().isActive()) << "slide show mode runs the timer";
    const int onScreen = pictureOfColour(f.backgroundSeen(), 5);
    ASSERT_NE(onScreen, -1);

    // The picture the load prepared: saved at one tick, ready at the next.
    f.backgrounds->tmrImg_Timer();
    EXPECT_EQ(f.state.pictureState, PictureState::Saved);
    f.backgrounds->tmrImg_Timer();
    EXPECT_EQ(f.state.pictureState, PictureState::Ready);

    // Draw the sequence on until a picture other than the one on screen is ready.
    for (int guard = 0; whichPicture(f.preparedFile(), 5) == onScreen && guard < 20; ++guard) {
        f.state.pictureState = PictureState::Wanted;  // as a page turn leaves it
        f.backgrounds->tmrImg_Timer();
        EXPECT_EQ(f.state.pictureState, PictureState::Prepared);
        f.backgrounds->tmrImg_Timer();
        EXPECT_EQ(f.state.pictureState, PictureState::Saved);
        f.backgrounds->tmrImg_Timer();
        EXPECT_EQ(f.state.pictureState, PictureState::Ready);
    }
    const int next = whichPicture(f.preparedFile(), 5);
    ASSERT_NE(next, onScreen);

    // The song goes on: fills in the middle of a page leave the background alone, more timer
    // ticks change nothing, and the first page turn shows the new picture.
    int position = 1;
    for (; position < 200 && f.state.pictureState == PictureState::Ready; ++position) {
        f.screen->statusUpdate(position);
        if (f.state.pictureState == PictureState::Ready) {
            EXPECT_EQ(pictureOfColour(f.backgroundSeen(), 5), onScreen) << position;
            f.backgrounds->tmrImg_Timer();
        }
    }
    ASSERT_EQ(f.state.pictureState, PictureState::Wanted);
    EXPECT_GT(position, 12) << "not before the first page of rows has been sung";
    EXPECT_EQ(pictureOfColour(f.backgroundSeen(), 5), next);

    f.control->MCI_Done(1);
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
}

TEST(Backgrounds, TheSlideShowCyclesThroughDifferentPictures) {
    BackgroundsFixture f(5, 0);
    std::set<int> prepared;
    for (int slide = 0; slide < 8; ++slide) {
        f.state.pictureState = PictureState::Wanted;
        const QImage before = f.preparedFile();
        f.backgrounds->tmrImg_Timer();
        EXPECT_EQ(f.preparedFile(), before) << "written only at the next tick";
        f.backgrounds->tmrImg_Timer();
        prepared.insert(whichPicture(f.preparedFile(), 5));
    }
    EXPECT_GT(prepared.size(), 2u);
    EXPECT_EQ(prepared.count(-1), 0u);
}

TEST(Backgrounds, PeriodSelectorSetsTheTimer) {
    BackgroundsFixture f(1, 0);
    f.startSong(2);
    f.p().ComboTimer->setCurrentIndex(0);
    EXPECT_EQ(f.backgrounds->tmrImg().interval(), 3000);
    EXPECT_TRUE(f.backgrounds->tmrImg().isActive());
    f.p().ComboTimer->setCurrentIndex(2);
    EXPECT_EQ(f.backgrounds->tmrImg().interval(), 9000);
}

TEST(Backgrounds, WithoutPicturesTheSlideShowStaysIdle) {
    BackgroundsFixture f(0, 0);
    EXPECT_FALSE(QFileInfo::exists(f.picturePath()));
    EXPECT_EQ(f.state.pictureState, PictureState::Wanted);
    for (int tick = 0; tick < 4; ++tick) {
        f.backgrounds->tmrImg_Timer();
    }
    EXPECT_EQ(f.state.pictureState, PictureState::Wanted);
    EXPECT_FALSE(QFileInfo::exists(f.picturePath()));
}

TEST(Backgrounds, VideoModeWithoutClipsReturnsToTheSlideShowWithThePanelShown) {
    BackgroundsFixture f(2, 0);
    f.p().cmdClipImg.setValue(true);
    EXPECT_FALSE(f.p().cmdClipImg.value());
    EXPECT_TRUE(f.shown(&f.p()));
    EXPECT_TRUE(f.shown(f.p().File3));
    EXPECT_FALSE(f.shown(f.p().File2));
    EXPECT_TRUE(f.p().ComboTimer->isEnabled());
    EXPECT_TRUE(f.p().lbImg->isEnabled());
    EXPECT_FALSE(f.backgrounds->videoClipMode());
}

TEST(Backgrounds, VideoModeSelectsTheStoredClipAndAChoiceIsSaved) {
    BackgroundsFixture f(2, 3, 1);
    f.p().cmdClipImg.setValue(true);
    EXPECT_TRUE(f.backgrounds->videoClipMode());
    EXPECT_TRUE(f.shown(&f.p()));
    EXPECT_TRUE(f.shown(f.p().File2));
    EXPECT_FALSE(f.shown(f.p().File3));
    EXPECT_FALSE(f.p().ComboTimer->isEnabled());
    EXPECT_FALSE(f.p().lbImg->isEnabled());
    EXPECT_EQ(f.p().File2->listIndex(), 1);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(1)));

    const auto storedIndex = [&] {
        return settings::SettingsFile(fs::path(f.state.userDataFolder) / "Param.prm")
            .load()
            .videoClipIndex;
    };
    f.p().File2->setListIndex(2);
    EXPECT_EQ(f.state.settings.videoClipIndex, 2);
    EXPECT_EQ(storedIndex(), 2);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(2)));

    // Ignored while busy.
    f.state.busy = true;
    f.p().File2->setListIndex(0);
    EXPECT_EQ(f.state.settings.videoClipIndex, 2);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(2)));
    f.state.busy = false;

    // Back to the slide show and to video again: the saved clip comes back.
    f.p().cmdClipImg.setValue(false);
    EXPECT_TRUE(f.shown(f.p().File3));
    f.p().cmdClipImg.setValue(true);
    EXPECT_EQ(f.p().File2->listIndex(), 2);
}

TEST(Backgrounds, AStoredClipBeyondTheListFallsBackToTheFirst) {
    BackgroundsFixture f(1, 2, 7);
    f.p().cmdClipImg.setValue(true);
    EXPECT_EQ(f.p().File2->listIndex(), 0);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(0)));
}

TEST(Backgrounds, ClipPlaysUnderTheTextAndIsReplacedOnlyWhenItRanOut) {
    BackgroundsFixture f(1, 3, 2);
    f.p().cmdClipImg.setValue(true);
    f.player->setClipLengthMs(1000);
    const QColor picture = f.window->picture().toImage().pixelColor(3, 3);

    f.startSong(3);
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
    EXPECT_TRUE(f.player->isPlaying());
    EXPECT_EQ(f.player->top(), 0);
    f.player->advance(400);
    const QColor frame = f.player->currentFrame().pixelColor(0, 0);
    EXPECT_EQ(f.backgroundSeen(), frame) << "the clip's frame under the text layer";
    EXPECT_NE(f.backgroundSeen(), picture);
    f.screen->statusUpdate(15);  // the page and the first row's fill, over the clip
    EXPECT_EQ(f.backgroundSeen(), frame);

    // The song ends while the clip still runs: the same clip goes on, from where it was.
    f.player->advance(400);
    f.control->MCI_Done(1);
    EXPECT_EQ(f.sequencings, 1);
    EXPECT_FALSE(f.player->isPlaying());
    f.backgrounds->nextClipStep();
    EXPECT_EQ(f.p().File2->listIndex(), 2);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(2)));
    EXPECT_EQ(f.player->clipPositionMs(), 800);

    // Next song: the clip runs out (and starts over), so after the song the next clip, wrapping
    // from the last to the first, is chosen and the flag is set again.
    f.startSong(3);
    f.player->advance(400);
    EXPECT_EQ(f.state.clipFlag, 0);
    f.control->MCI_Done(1);
    f.backgrounds->nextClipStep();
    EXPECT_EQ(f.p().File2->listIndex(), 0);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(0)));
    EXPECT_EQ(f.state.clipFlag, 1);
    EXPECT_EQ(f.state.settings.videoClipIndex, 0);

    // The end of the sequence parks the clip: the picture shows again.
    f.control->stopSequence();
    f.control->parkBackground();
    EXPECT_FALSE(f.player->isVisible());
    EXPECT_EQ(f.player->top(), 2000);
    f.p().hide();
    EXPECT_EQ(f.backgroundSeen(), picture);

    // In slide show mode the step leaves the clip list alone.
    f.state.clipFlag = 0;
    f.p().cmdClipImg.setValue(false);
    f.backgrounds->nextClipStep();
    EXPECT_EQ(f.p().File2->listIndex(), 0);
    EXPECT_EQ(f.state.clipFlag, 0);
}

TEST(Backgrounds, AStopByTheUserParksTheClip) {
    BackgroundsFixture f(1, 2);
    f.p().cmdClipImg.setValue(true);
    const QColor picture = f.window->picture().toImage().pixelColor(3, 3);
    f.startSong(3);
    f.player->advance(40);
    EXPECT_NE(f.backgroundSeen(), picture);

    f.window->Form_KeyDown(27);
    EXPECT_FALSE(f.player->isPlaying());
    EXPECT_FALSE(f.player->isVisible());
    EXPECT_EQ(f.player->top(), 2000);
    EXPECT_TRUE(f.shown(&f.p()));
    f.p().hide();
    EXPECT_EQ(f.backgroundSeen(), picture);
}

// Warnings logged while it lives.
class LoggedWarnings {
public:
    LoggedWarnings() { s_previous = qInstallMessageHandler(&LoggedWarnings::handle); }
    ~LoggedWarnings() { qInstallMessageHandler(s_previous); }
    static QStringList& all() {
        static QStringList warnings;
        return warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg) all() << text;
        if (s_previous != nullptr) s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

bool messageBoxShown() {
    const auto widgets = QApplication::topLevelWidgets();
    return std::any_of(widgets.begin(), widgets.end(), [](const QWidget* w) {
        return qobject_cast<const QMessageBox*>(w) != nullptr && w->isVisible();
    });
}

TEST(Backgrounds, AClipThatFailsIsLoggedAndTheSlideShowTakesItsPlace) {
    BackgroundsFixture f(2, 2);
    f.p().cmdClipImg.setValue(true);
    fs::remove(f.clipPath(0).toStdString());  // selected, and gone
    LoggedWarnings::all().clear();
    LoggedWarnings log;

    // Twice: the second song meets the same failed clip and falls back again.
    for (int song = 0; song < 2; ++song) {
        f.startSong(3);
        QCoreApplication::processEvents();
        EXPECT_FALSE(messageBoxShown()) << "nothing over the karaoke screen, song " << song;
        EXPECT_TRUE(f.backgrounds->tmrImg().isActive()) << "the slide show runs, song " << song;
        ASSERT_EQ(LoggedWarnings::all().size(), song + 1);
        EXPECT_TRUE(LoggedWarnings::all().last().contains(QStringLiteral("C0.mpg")));
        f.control->MCI_Done(1);
        EXPECT_FALSE(f.backgrounds->tmrImg().isActive()) << "it stops with the song";
        QCoreApplication::processEvents();  // the device's notices of the stop
    }

    // A clip that fails to load while no song plays is only logged.
    f.control->stopSequence();
    f.player->play();
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
    EXPECT_FALSE(messageBoxShown());
}

TEST(Backgrounds, PicturePreviewGoesToTheMiniatureScreenOnly) {
    BackgroundsFixture f(3, 0);
    const QImage before = f.preparedFile();
    f.p().File3->setListIndex(2);
    EXPECT_EQ(whichPicture(f.p().imgTxt->pixmap().toImage(), 3), 2);
    EXPECT_EQ(f.preparedFile(), before);

    f.state.busy = true;
    f.p().File3->setListIndex(0);
    EXPECT_EQ(whichPicture(f.p().imgTxt->pixmap().toImage(), 3), 2);
}

}  // namespace
}  // namespace melodrix::backgrounds
