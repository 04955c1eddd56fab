#include "backgrounds_panel.h"

#include <set>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

#include "folder_lists.h"
#include "slide_show_rules.h"
#include "testing/backgrounds_fixture.h"

namespace melodrix::backgrounds {
namespace {

using testing::BackgroundsFixture;
using testing::pictureColour;
using shell::PictureState;
namespace fs = std::filesystem;

bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

// Which test picture fills `image` (by its centre's colour); -1 for none.
int whichPicture(const QImage& image, int pictures) {
    if (image.isNull()) {
        return -1;
    }
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    for (int i = 0; i < pictures; ++i) {
        const QColor p = pictureColour(i);
        if (std::abs(c.red() - p.red()) < 4 && std::abs(c.green() - p.green()) < 4 &&
            std::abs(c.blue() - p.blue()) < 4) {
            return i;
        }
    }
    return -1;
}

TEST(Backgrounds, LoadPreparesTheWindowsPictureAndLeavesItPrepared) {
    BackgroundsFixture f(5, 0);
    const QImage prepared = f.preparedFile();
    EXPECT_EQ(prepared.size(), QSize(793, 529));
    EXPECT_NE(whichPicture(prepared, 5), -1);
    EXPECT_EQ(f.window->picture().size(), QSize(793, 529));
    EXPECT_EQ(f.state.pictureState, PictureState::Prepared);
    // Off at start: slide show, the period "20 сек." and its caption enabled, no timer.
    EXPECT_FALSE(f.p().cmdClipImg.value());
    EXPECT_EQ(f.p().ComboTimer->currentText(), QStringLiteral("20 сек."));
    EXPECT_EQ(f.backgrounds->tmrImg().interval(), 6000);
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
    EXPECT_TRUE(f.p().lbImg->isEnabled());
    EXPECT_EQ(f.p().lbImg->text(), QStringLiteral("Смена картинок через"));
}

TEST(Backgrounds, SlideShowChangesOnlyAtAPageTurnAfterThreeTicks) {
    BackgroundsFixture f(5, 0);
    f.backgrounds->startPlayback();
    EXPECT_TRUE(f.backgrounds->tmrImg().isActive());

    // Load left a picture prepared: it is saved, marked ready, then waits for the page turn.
    f.backgrounds->tmrImg_Timer();
    EXPECT_EQ(f.state.pictureState, PictureState::Saved);
    EXPECT_FALSE(f.backgrounds->takeReadyPicture());  // a page drawn now keeps its background
    f.backgrounds->tmrImg_Timer();
    EXPECT_EQ(f.state.pictureState, PictureState::Ready);
    // Handed over to the lyric screen, so the page turn need not read the file.
    ASSERT_FALSE(f.layer.handedOver.empty());
    EXPECT_EQ(f.layer.handedOver.back().size(), f.window->size());
    for (int tick = 0; tick < 4; ++tick) {
        f.backgrounds->tmrImg_Timer();  // the middle of a long page: nothing moves
    }
    EXPECT_EQ(f.state.pictureState, PictureState::Ready);
    EXPECT_TRUE(f.backgrounds->takeReadyPicture());
    EXPECT_EQ(f.state.pictureState, PictureState::Wanted);

    // A new picture: drawn at one tick, written to PIC.BMP at the next, ready at the third.
    // Over the sequence's draws the slides change (the test has five distinct pictures).
    std::vector<int> shown;
    for (int slide = 0; slide < 6; ++slide) {
        const int before = whichPicture(f.preparedFile(), 5);
        f.backgrounds->tmrImg_Timer();
        EXPECT_EQ(f.state.pictureState, PictureState::Prepared);
        EXPECT_EQ(whichPicture(f.preparedFile(), 5), before);  // not written yet
        f.backgrounds->tmrImg_Timer();
        EXPECT_EQ(f.state.pictureState, PictureState::Saved);
        EXPECT_EQ(whichPicture(f.preparedFile(), 5),
                  whichPicture(f.backgrounds->picture().buffer(), 5));
        f.backgrounds->tmrImg_Timer();
        EXPECT_TRUE(f.backgrounds->takeReadyPicture());
        shown.push_back(whichPicture(f.preparedFile(), 5));
    }
    EXPECT_GT(std::set<int>(shown.begin(), shown.end()).size(), 1u);

    f.backgrounds->endOfPlay();
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
}

TEST(Backgrounds, PeriodSelectorSetsTheTimer) {
    BackgroundsFixture f(1, 0);
    f.backgrounds->startPlayback();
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
    EXPECT_FALSE(f.backgrounds->takeReadyPicture());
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

    // Start of a song: the clip flag is set by the playback control, then the clip plays.
    f.state.clipFlag = 1;
    f.backgrounds->startPlayback();
    EXPECT_FALSE(f.backgrounds->tmrImg().isActive());
    EXPECT_TRUE(f.player->isPlaying());
    EXPECT_TRUE(f.player->isVisible());
    EXPECT_EQ(f.player->top(), 0);
    f.player->advance(400);
    ASSERT_FALSE(f.layer.frames.empty());
    EXPECT_FALSE(f.layer.frames.back().isNull());

    // The song ends while the clip still runs: the same clip goes on.
    f.player->advance(400);
    f.backgrounds->endOfPlay();
    EXPECT_FALSE(f.player->isPlaying());
    EXPECT_TRUE(f.player->isVisible());
    f.backgrounds->nextClipStep();
    EXPECT_EQ(f.p().File2->listIndex(), 2);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(2)));
    EXPECT_EQ(f.player->clipPositionMs(), 800);

    // Next song: the clip runs out (and starts over), so after the song the next clip, wrapping
    // from the last to the first, is chosen and the flag is set again.
    f.backgrounds->startPlayback();
    f.player->advance(400);
    EXPECT_EQ(f.state.clipFlag, 0);
    f.backgrounds->endOfPlay();
    f.backgrounds->nextClipStep();
    EXPECT_EQ(f.p().File2->listIndex(), 0);
    EXPECT_TRUE(sameFile(f.player->fileName(), f.clipPath(0)));
    EXPECT_EQ(f.state.clipFlag, 1);
    EXPECT_EQ(f.state.settings.videoClipIndex, 0);

    // In slide show mode the step leaves the clip list alone.
    f.state.clipFlag = 0;
    f.p().cmdClipImg.setValue(false);
    f.backgrounds->nextClipStep();
    EXPECT_EQ(f.p().File2->listIndex(), 0);
    EXPECT_EQ(f.state.clipFlag, 0);
}

TEST(Backgrounds, StopAndEndOfSequenceParkTheClip) {
    BackgroundsFixture f(1, 2);
    f.p().cmdClipImg.setValue(true);
    f.backgrounds->startPlayback();
    f.player->advance(40);

    // The window's stop request runs the backgrounds' part of the stop.
    f.window->hooks().stopPlayback();
    EXPECT_FALSE(f.player->isPlaying());
    EXPECT_FALSE(f.player->isVisible());
    EXPECT_EQ(f.player->top(), 2000);
    ASSERT_FALSE(f.layer.frames.empty());
    EXPECT_TRUE(f.layer.frames.back().isNull());  // the picture shows again

    f.backgrounds->startPlayback();
    EXPECT_FALSE(f.layer.frames.back().isNull());
    f.backgrounds->endOfPlay();
    f.backgrounds->endSequence();
    EXPECT_FALSE(f.player->isVisible());
    EXPECT_EQ(f.player->top(), 2000);
    EXPECT_TRUE(f.layer.frames.back().isNull());
}

TEST(Backgrounds, PicturePreviewGoesToTheMiniatureScreenOnly) {
    BackgroundsFixture f(3, 0);
    const QImage before = f.preparedFile();
    f.p().File3->setListIndex(2);
    const QPixmap preview = f.p().imgTxt->pixmap();
    EXPECT_EQ(whichPicture(preview.toImage(), 3), 2);
    EXPECT_EQ(f.preparedFile(), before);

    f.state.busy = true;
    f.p().File3->setListIndex(0);
    EXPECT_EQ(whichPicture(f.p().imgTxt->pixmap().toImage(), 3), 2);
}

}  // namespace
}  // namespace melodrix::backgrounds
