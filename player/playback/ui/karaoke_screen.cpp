#include "player/playback/ui/karaoke_screen.h"

#include <QEvent>

#include "player/playback/ui/lyric_screen_widget.h"
#include "player/playback/ui/moving_picture.h"
#include "player/playback/ui/singers_screen.h"
#include "player/playback/ui/sound_offset_box.h"
#include "player/playback/ui/text_style_panel.h"
#include "player/window/main_window.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"

namespace melodrix::playback {

KaraokeScreen::KaraokeScreen(window::MainWindow& window, window::SharedState& state,
                             std::function<void()> save)
    : QObject(&window),
      m_window(window),
      m_state(state),
      m_widget(new LyricScreenWidget(&window)),
      m_textStyle(new TextStylePanel(window.panel(), state, save, this)),
      m_picture(new MovingPicture(window.panel(), state, window, save, this)),
      m_tick(*m_widget, m_rows, *this) {
    m_widget->setGeometry(window.rect());
    m_widget->lower();  // under the settings panel
    // Clicks on the screen are the window's (its stop request).
    m_widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_widget->setPreparedBackgroundPath(QString::fromStdString(state.backgroundPicturePath()));
    window.installEventFilter(this);

    m_textStyle->setScreen(m_widget);
    m_textStyle->setPicturePlacement([this] { m_picture->placeAtStartUp(); });
    m_textStyle->setPictureSizeHandling([this](int index) { m_picture->chSize_Click(index); });
    m_picture->setFramesChanged(
        [this](const std::array<QImage, 5>& frames) { m_widget->setCountdownFrames(frames); });

    new SoundOffsetBox(*window.panel().frmTXT, state);
    m_singers = std::make_unique<SingersScreen>(window, state, *m_widget);
    m_singers->setAreaChanged([this] { layOutAgain(); });
    connect(&window, &window::MainWindow::lyricAreaResized, this, [this] {
        if (m_window.playState() == window::PlayState::Play) layOutAgain();
    });
    window.hooks().applySettings = [this] {
        m_textStyle->applySettings();
        m_singers->load();
    };
    window.hooks().clearScreen = [this] { m_widget->clearTextLayer(); };
}

// The singers' screen goes first, with the widget when it holds it.
KaraokeScreen::~KaraokeScreen() { m_singers.reset(); }

bool KaraokeScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Resize &&
        m_widget->parentWidget() == &m_window) {
        m_widget->setGeometry(m_window.rect());
    }
    return QObject::eventFilter(watched, event);
}

void KaraokeScreen::layOutRows(std::u32string_view longestRow) {
    playback::layOutRows(m_rows, *m_widget, longestRow, m_state.lyricAreaWidth,
                         m_state.lyricAreaHeight, m_textStyle->rowsOnScreen());
    m_widget->setLyricPointSize(m_rows.pointSize);
    m_rows.redrawRegion = kRedrawRect;
    m_longestRow = std::u32string(longestRow);
    m_laidOutFor = QSize(m_state.lyricAreaWidth, m_state.lyricAreaHeight);
}

void KaraokeScreen::layOutAgain() {
    if (!m_longestRow || QSize(m_state.lyricAreaWidth, m_state.lyricAreaHeight) == m_laidOutFor) {
        return;
    }
    const std::u32string longest = *m_longestRow;
    layOutRows(longest);
    // A song without words (or a CD+G picture, whose reports never reach the walk) has
    // nothing printed to carry over.
    if (m_window.playState() != window::PlayState::Play || m_events == nullptr ||
        m_events->count() == 0) {
        return;
    }
    // Letter by letter, one event per report: reported again until the walk stands still.
    const std::int32_t position = m_lastPosition;
    m_replaying = true;
    start(m_events, m_rowTable);
    for (std::int32_t before = 0; m_tick.running() && m_tick.currentEvent() != before;) {
        before = m_tick.currentEvent();
        statusUpdate(position);
    }
    m_replaying = false;
}

void KaraokeScreen::start(const LyricEventTable* events, const LyricRowTable* rows) {
    m_events = events;
    m_rowTable = rows;
    m_lastPosition = 0;
    // Nothing of the last song (a countdown frame, the edge pixels of slanted letters) stays.
    m_widget->clearTextLayer();
    TickSettings settings = m_textStyle->tickSettings();
    settings.picture = m_picture->position();
    m_tick.setSettings(settings);
    m_tick.setTables(events, rows);
    m_tick.start();
}

void KaraokeScreen::clearRows() { playback::clearRows(m_rows, *m_widget); }

void KaraokeScreen::stopStatusUpdates() {
    if (m_stopUpdates) {
        m_stopUpdates();
    }
}

bool KaraokeScreen::takeReadyBackground() {
    if (m_replaying) {
        return false;
    }
    // Slide show mode with a picture ready: it is shown now, and the slide show may prepare
    // the next one.
    if (m_window.panel().cmdClipImg.value() ||
        m_state.pictureState != window::PictureState::Ready) {
        return false;
    }
    m_state.pictureState = window::PictureState::Wanted;
    return true;
}

}  // namespace melodrix::playback
