/*
 * Holds what the devices share: it maps command words to calls, keeps the singer's and listener's
 * settings within range, and ends each Play with a single posted Done. A setter stores the value
 * before it calls the virtual hook, so a device can read the new value there.
 */
#include "platform/media/media_device.h"

#include <algorithm>
#include <utility>

#include <QMetaObject>

namespace melodrix::media {

void MediaDevice::command(const QString& name) {
    const QString word = name.trimmed().toLower();
    if (word == QLatin1String("open"))
        open();
    else if (word == QLatin1String("play"))
        play();
    else if (word == QLatin1String("stop"))
        stop();
    else if (word == QLatin1String("close"))
        close();
    else if (word == QLatin1String("exit"))
        exit();
}

QString MediaDevice::modeName(Mode mode) {
    switch (mode) {
        case Mode::NotOpen:
            return QStringLiteral("not open");
        case Mode::Stopped:
            return QStringLiteral("stopped");
        case Mode::Playing:
            return QStringLiteral("playing");
        case Mode::Exited:
            return QStringLiteral("exited");
    }
    return {};
}

void MediaDevice::setTranspose(int semitones) {
    if (!keySupported()) return;
    m_transpose = std::clamp(semitones, -12, 12);
    keyOrTempoChanged();
}

void MediaDevice::setTempoPercent(int percent) {
    if (!tempoSupported()) return;
    m_tempoPercent = std::clamp(percent, 50, 200);
    keyOrTempoChanged();
}

void MediaDevice::setMutedChannel(int channel) {
    if (!keySupported()) return;
    // An invalid channel such as 16 mutes nothing; clamping it to 15 would silence the wrong part.
    m_mutedChannel = channel >= 0 && channel < 16 ? channel : -1;
    keyOrTempoChanged();
}

void MediaDevice::setVolumePercent(int percent) {
    m_volumePercent = std::clamp(percent, 0, 100);
    volumeChanged();
}

void MediaDevice::resetKeyAndTempo() {
    // Written directly, since the setters ignore calls when the file supports no key or tempo. The
    // volume is left alone.
    m_transpose = 0;
    m_tempoPercent = 100;
    m_mutedChannel = -1;
    keyOrTempoChanged();
}

void MediaDevice::endPlay(int code, QString failureReason) {
    if (!m_playOpen) return;
    // Cleared before posting, so a Stop after the natural end finds no open Play and adds no
    // second Done.
    m_playOpen = false;
    if (code != kNotifyFailure) failureReason.clear();
    // Posted, so that a Done handler which itself sends Stop and Close never runs inside the
    // command that caused it.
    QMetaObject::invokeMethod(
        this,
        [this, code, reason = std::move(failureReason)] {
            // The mode is read on delivery, so an Exit also silences a Done already queued.
            if (mode() != Mode::Exited) emit done(code, reason);
        },
        Qt::QueuedConnection);
}

}  // namespace melodrix::media
