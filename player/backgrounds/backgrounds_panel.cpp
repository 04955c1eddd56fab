#include "player/backgrounds/backgrounds_panel.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>

#include "platform/grid/folder_lists.h"
#include "player/backgrounds/background_layer.h"
#include "player/backgrounds/lyric_screen_layer.h"
#include "player/backgrounds/slide_show_rules.h"
#include "player/playback/ui/lyric_screen_widget.h"
#include "player/window/control_factory.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"

namespace melodrix::backgrounds {

namespace {

QStringList entries(const grid::FileList& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        names << list.item(i)->text();
    }
    return names;
}

}  // namespace

BackgroundsPanel::BackgroundsPanel(window::MainWindow& window, window::SharedState& state,
                                   std::function<void()> save)
    : QObject(&window),
      m_window(window),
      m_state(state),
      m_save(std::move(save)),
      m_player(window.wMP()),
      m_picture(QString::fromStdString(state.backgroundPicturePath()), m_random) {
    m_tmrImg.setObjectName(QStringLiteral("tmrImg"));
    m_tmrImg.setInterval(slideTimerIntervalMs(panel().ComboTimer->currentIndex()));

    window::SettingsPanel& p = panel();
    p.cmdClipImg.onClick(window::guarded([this] { cmdClipImg_Click(); }));
    connect(p.File2, &grid::FileList::Click, this, window::guarded([this] { File2_Click(); }));
    connect(p.File3, &grid::FileList::Click, this, window::guarded([this] { File3_Click(); }));
    connect(p.ComboTimer, &QComboBox::currentIndexChanged, this,
            window::guarded([this] { ComboTimer_Click(); }));
    connect(&m_tmrImg, &QTimer::timeout, this, window::guarded([this] { tmrImg_Timer(); }));

    // The switch goes under the picture and clip lists, which give up a row for it.
    for (QWidget* list : {static_cast<QWidget*>(p.File3), static_cast<QWidget*>(p.File2)}) {
        list->setGeometry(8, 170, 178, 154);
    }
    m_chkCdgBackground = window::createCheckBox(p.frmL[1]);
    m_chkCdgBackground.widget()->setObjectName(QStringLiteral("chkCdgBackground"));
    m_chkCdgBackground.widget()->move(8, 329);
    m_chkCdgBackground.setCaption(QStringLiteral("Фон за CD+G"));
    m_chkCdgBackground.widget()->setToolTip(
        QStringLiteral("Картинка, слайд-шоу или видео видны сквозь прозрачный цвет CD+G"));
    m_chkCdgBackground.setRadio(true);
    m_chkCdgBackground.onClick(window::guarded([this] { chkCdgBackground_Click(); }));

    // The clip's frames go under the text layer while it is on screen.
    connect(&m_player, &video::VideoPlayer::frameReady, this,
            window::guarded([this](const QImage& frame) { showFrame(frame); }));
    connect(&m_player, &video::VideoPlayer::layoutChanged, this,
            window::guarded([this] { showFrame(m_player.currentFrame()); }));
    connect(&m_player, &video::VideoPlayer::failed, this,
            window::guarded([this](const QString& message) { clipFailed(message); }));

    window.hooks().prepareBackground = [this](QSize clientSize) { prepareBackground(clientSize); };
}

BackgroundsPanel::~BackgroundsPanel() = default;

window::SettingsPanel& BackgroundsPanel::panel() const { return m_window.panel(); }

void BackgroundsPanel::setLayer(BackgroundLayer* layer) { m_layer = layer; }

void BackgroundsPanel::showOn(playback::LyricScreenWidget& screen) {
    m_ownLayer = std::make_unique<LyricScreenLayer>(screen);
    m_layer = m_ownLayer.get();
    m_screen = &screen;
    m_screen->setCdgBackground(cdgBackground());
}

void BackgroundsPanel::chkCdgBackground_Click() {
    if (m_screen != nullptr) {
        m_screen->setCdgBackground(cdgBackground());
    }
}

bool BackgroundsPanel::videoOnScreen() const { return m_player.isVisible() && m_player.top() == 0; }

void BackgroundsPanel::showFrame(const QImage& frame) {
    if (m_layer != nullptr) {
        m_layer->showVideoFrame(videoOnScreen() ? frame : QImage());
    }
}

void BackgroundsPanel::clipFailed(const QString& message) {
    // Nothing is put over the karaoke screen (it may be the singers' only view): the log says
    // why, and the song goes on over the slide show.
    qCWarning(logBackgrounds).noquote() << "video clip" << m_player.fileName() << ":" << message;
    if (m_layer != nullptr) {
        m_layer->showVideoFrame(QImage());
    }
    // A clip can fail inside the playback start, before the song counts as playing: the
    // decision waits for the start to finish.
    QMetaObject::invokeMethod(this, window::guarded([this] {
                                  if (m_window.playState() == window::PlayState::Play &&
                                      videoClipMode() && !m_tmrImg.isActive()) {
                                      m_tmrImg.start();
                                  }
                              }),
                              Qt::QueuedConnection);
}

void BackgroundsPanel::saveSettings() { window::saveSettings(m_state, m_save); }

void BackgroundsPanel::cmdClipImg_Click() {
    window::SettingsPanel& p = panel();
    p.hide();
    if (p.cmdClipImg.value()) {
        if (p.File2->listCount() == 0) {
            // Turning the switch back raises its Click: that run lays out the slide show and
            // shows the panel again.
            p.cmdClipImg.setValue(false);
            return;
        }
        p.ComboTimer->setEnabled(false);
        p.lbImg->setEnabled(false);
        p.File3->hide();
        p.File2->show();
        p.File2->setListIndex(
            storedClipIndex(m_state.settings.videoClipIndex, p.File2->listCount()));
    } else {
        p.ComboTimer->setEnabled(true);
        p.lbImg->setEnabled(true);
        p.File2->hide();
        p.File3->show();
    }
    p.show();
    p.raise();
}

void BackgroundsPanel::File2_Click() {
    const grid::FileList& list = *panel().File2;
    if (m_state.busy || list.listIndex() < 0) {
        return;
    }
    m_state.settings.videoClipIndex = list.listIndex();
    saveSettings();
    m_player.setFileName(grid::withSeparator(list.path()) + list.fileName());
}

void BackgroundsPanel::File3_Click() {
    const grid::FileList& list = *panel().File3;
    if (m_state.busy || list.listCount() == 0 || list.listIndex() < 0) {
        return;
    }
    // Only the text style panel's miniature screen: the slide show keeps drawing at random.
    QPixmap picture;
    if (picture.load(grid::withSeparator(list.path()) + list.fileName())) {
        panel().imgTxt->setPixmap(picture);
    }
}

void BackgroundsPanel::ComboTimer_Click() {
    m_tmrImg.setInterval(slideTimerIntervalMs(panel().ComboTimer->currentIndex()));
}

void BackgroundsPanel::tmrImg_Timer() {
    const grid::FileList& pictures = *panel().File3;
    switch (slideTimerStep(m_state.pictureState)) {
        case SlideStep::Prepare: {
            if (pictures.path().isEmpty() ||
                QDir(pictures.path()).entryList(QDir::Files).isEmpty() ||
                pictures.listCount() == 0) {
                return;  // nothing to show: the slide show stays idle
            }
            // Stretched to the screen's client size; written at the next tick.
            m_picture.prepare(entries(pictures), grid::withSeparator(pictures.path()),
                              m_window.size(), m_state.pictureState);
            return;
        }
        case SlideStep::Save:
            if (m_picture.save()) {
                m_state.pictureState = window::PictureState::Saved;
            } else {
                // No PIC.BMP to show: start over with a new picture rather than turn a page
                // onto a missing file.
                m_state.pictureState = window::PictureState::Wanted;
            }
            return;
        case SlideStep::MarkReady:
            m_state.pictureState = window::PictureState::Ready;
            if (m_layer != nullptr) {
                m_layer->handOverPreparedPicture(m_picture.buffer());
            }
            return;
        case SlideStep::None:
            return;
    }
}

void BackgroundsPanel::prepareBackground(QSize clientSize) {
    const grid::FileList& pictures = *panel().File3;
    if (!m_picture.prepare(entries(pictures), grid::withSeparator(pictures.path()), clientSize,
                           m_state.pictureState)) {
        return;
    }
    if (!m_picture.save()) {
        return;
    }
    // The window shows the new PIC.BMP (its caller loads it); the lyric screen lets it show
    // through, and a picture handed over for the next page turn is out of date.
    if (m_layer != nullptr) {
        m_layer->handOverPreparedPicture(QImage());
        m_layer->setPicture(QImage());
    }
}

bool BackgroundsPanel::videoClipMode() const { return panel().cmdClipImg.value(); }

void BackgroundsPanel::setSlideTimer(bool enabled) {
    if (enabled) {
        m_tmrImg.start();
    } else {
        m_tmrImg.stop();
    }
}

void BackgroundsPanel::nextClipStep() {
    if (!videoClipMode() || m_state.clipFlag != 0) {
        return;
    }
    grid::FileList& clips = *panel().File2;
    // Selecting raises the list's Click, which gives wMP the new clip.
    clips.setListIndex(nextClipIndex(clips.listIndex(), clips.listCount()));
    m_state.clipFlag = 1;
}

}  // namespace melodrix::backgrounds
