/*
 * Puts a labelled number box on a panel and keeps its value in the user data folder. Showing the
 * panel reads the stored value into the box, and a change in the box is rounded to a step and
 * written back. Both directions share one flag, so a value set by the code is not taken for the
 * user's.
 */
#include "player/playback/ui/sound_offset_box.h"

#include <QEvent>
#include <QLabel>
#include <QSpinBox>
#include <filesystem>

#include "platform/base/file_error.h"
#include "player/settings/song_choices.h"
#include "player/window/shared_state.h"
#include "player/window/window_log.h"

namespace melodrix::playback {

namespace {
// A sound device late by more than two seconds is no device to sing with.
constexpr int kMaxSoundOffsetMs = 2000;
}  // namespace

SoundOffsetBox::SoundOffsetBox(QWidget& panel, window::SharedState& state)
    : QObject(&panel), m_state(state), m_box(new QSpinBox(&panel)) {
    auto* label = new QLabel(QStringLiteral("Задержка звука, мс"), &panel);
    label->setObjectName(QStringLiteral("lbSoundOffset"));
    label->setGeometry(200, 132, 170, 18);
    label->setToolTip(QStringLiteral("Слова и картинка MP3+G и LRC ждут звук на столько"));
    m_box->setObjectName(QStringLiteral("spnSoundOffset"));
    m_box->setGeometry(200, 152, 90, 22);
    m_box->setRange(-kMaxSoundOffsetMs, kMaxSoundOffsetMs);
    m_box->setSingleStep(settings::kOffsetStepMs);
    m_box->setKeyboardTracking(false);  // a typed number is kept once it is complete
    m_box->setAccessibleName(label->text());
    m_box->setToolTip(label->toolTip());
    label->setBuddy(m_box);
    connect(m_box, &QSpinBox::valueChanged, this, [this](int value) { keep(value); });
    panel.installEventFilter(this);
    load();
}

// The event is only watched: the base class's result lets the panel still handle its own showing.
bool SoundOffsetBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        load();
    }
    return QObject::eventFilter(watched, event);
}

void SoundOffsetBox::load() {
    if (m_state.userDataFolder.empty()) return;
    m_loading = true;
    m_box->setValue(settings::readSoundOffset(m_state.userDataFolder));
    m_loading = false;
}

void SoundOffsetBox::keep(int offsetMs) {
    // Without the flag, load() would write back the value it has just read.
    if (m_loading || m_state.userDataFolder.empty()) return;
    // Typed values go to the nearest step the store keeps.
    const int step = settings::kOffsetStepMs;
    // Half a step is added away from zero before the division cuts the rest off: with a step of
    // 50, 130 becomes 155 / 50 * 50 = 150, and -130 becomes -150.
    const int kept = (offsetMs >= 0 ? offsetMs + step / 2 : offsetMs - step / 2) / step * step;
    if (kept != offsetMs) {
        m_loading = true;
        m_box->setValue(kept);
        m_loading = false;
    }
    try {
        settings::rememberSoundOffset(m_state.userDataFolder, kept);
    } catch (const FileError& error) {
        // A failed write leaves the new number in the box; the next showing reads the store again.
        qCWarning(logPlayback) << "the sound device's offset not kept:" << error.what();
    }
}

}  // namespace melodrix::playback
