/*
 * Plays a song against a clock that only advance() moves. Two times run side by side: the wall
 * time of the play, which times the updates, and the song's own time, which grows by wall time
 * multiplied by the tempo and gives the position. advance() steps from one update to the next
 * until its target or the song's end, then delivers the posted events. Commands write to a log,
 * and after exit() the transport commands do nothing.
 */
#include "platform/media/simulated_media_device.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace melodrix::media {

SimulatedMediaDevice::SimulatedMediaDevice(QObject* parent) : MediaDevice(parent) {}

void SimulatedMediaDevice::open() {
    if (m_mode == Mode::Exited) return;
    if (m_mode == Mode::Playing) endPlay(kNotifySuperseded);
    m_mode = Mode::NotOpen;
    m_log << QStringLiteral("Open");
    m_tempo.reset();
    m_openFailed = false;
    m_playedMs = 0;
    m_heldPosition = 0;
    QFile file(m_fileName);
    const QString suffix = QFileInfo(m_fileName).suffix().toLower();
    if (!file.open(QIODevice::ReadOnly)) {
        m_openFailed = true;
        m_openProblem = QStringLiteral("cannot open: ") + file.errorString();
    } else if (file.size() == 0) {
        m_openFailed = true;
        m_openProblem = QStringLiteral("the file is empty");
    } else if (suffix != QLatin1String("wav") && suffix != QLatin1String("mp3")) {
        // Anything not named wav or mp3 is read as MIDI. Sampled files leave m_tempo empty, which
        // makes lengthMs() use the set length and position() count milliseconds.
        const QByteArray bytes = file.readAll();
        m_tempo = TempoMap::fromMidi(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                               static_cast<std::size_t>(bytes.size())));
        m_openFailed = !m_tempo.has_value();
        if (m_openFailed) m_openProblem = QStringLiteral("not a MIDI file that can be played");
    }
    // A file that failed also ends up here; the failure is reported by the next play().
    m_mode = Mode::Stopped;
    resetKeyAndTempo();
}

void SimulatedMediaDevice::play() {
    if (m_mode == Mode::Exited || m_mode == Mode::Playing) return;
    m_log << QStringLiteral("Play");
    // Begun before the checks, so that a failing Play also ends with a Done of its own.
    beginPlay();
    if (m_mode == Mode::NotOpen || m_openFailed) {
        endPlay(kNotifyFailure,
                m_mode == Mode::NotOpen ? QStringLiteral("no file is open") : m_openProblem);
        return;
    }
    m_mode = Mode::Playing;
    m_playedMs = 0;
    m_songMs = 0;
    m_heldPosition = 0;
    m_nextUpdateMs = m_interval;
}

void SimulatedMediaDevice::stop() {
    if (m_mode == Mode::Exited) return;
    m_log << QStringLiteral("Stop");
    if (m_mode != Mode::Playing) return;
    m_heldPosition = positionAt(m_songMs);
    m_mode = Mode::Stopped;
    endPlay(kNotifyAborted);
}

void SimulatedMediaDevice::close() {
    if (m_mode == Mode::Exited) return;
    // A close during play therefore logs "Stop" before "Close" and ends the play as aborted.
    if (m_mode == Mode::Playing) stop();
    m_log << QStringLiteral("Close");
    m_tempo.reset();
    m_heldPosition = 0;
    m_mode = Mode::NotOpen;
}

void SimulatedMediaDevice::exit() {
    if (m_mode == Mode::Exited) return;
    close();
    m_log << QStringLiteral("Exit");
    m_mode = Mode::Exited;
}

void SimulatedMediaDevice::setUpdateInterval(int milliseconds) {
    m_interval = std::clamp(milliseconds, 0, 65535);
    m_log << QStringLiteral("Interval %1").arg(m_interval);
    // Like a timer started now: the next update comes one interval later.
    m_nextUpdateMs = m_playedMs + m_interval;
}

qint64 SimulatedMediaDevice::lengthMs() const {
    if (m_tempo) return static_cast<qint64>(std::ceil(m_tempo->lengthSeconds() * 1000.0));
    return m_sampledLengthMs;
}

qint32 SimulatedMediaDevice::positionAt(double songMs) const {
    const double clamped = std::min(songMs, static_cast<double>(lengthMs()));
    if (m_tempo) {
        const double tick =
            std::min<double>(m_tempo->tickAtSeconds(clamped / 1000.0), m_tempo->lastTick());
        return m_tempo->sixteenthOfTick(tick);
    }
    return static_cast<qint32>(clamped);
}

qint32 SimulatedMediaDevice::position() const {
    return m_mode == Mode::Playing ? positionAt(m_songMs) : m_heldPosition;
}

void SimulatedMediaDevice::advance(int milliseconds) {
    const qint64 target = m_playedMs + std::max(0, milliseconds);
    while (m_mode == Mode::Playing) {
        // Read at every step: a status update handler may change the tempo.
        const double factor = m_tempo ? tempoPercent() / 100.0 : 1.0;
        // The wall time at which the song ends at the present tempo. With 750 ms played, 2000 ms
        // of song left and 200 %, that is 750 + 2000 / 2 = 1750.
        const double endWallMs = m_playedMs + (lengthMs() - m_songMs) / factor;
        const bool updateDue = m_interval > 0 && m_nextUpdateMs <= target;
        // On a tie the end wins over the update: a 3000 ms song at an interval of 10 raises 299
        // updates, the last at 2990.
        if (endWallMs <= target && (!updateDue || endWallMs <= m_nextUpdateMs)) {
            m_playedMs = static_cast<qint64>(std::ceil(endWallMs));
            m_songMs = static_cast<double>(lengthMs());
            m_heldPosition = positionAt(m_songMs);
            m_mode = Mode::Stopped;
            endPlay(kNotifySuccessful);
            break;
        }
        const qint64 stepTo = updateDue ? m_nextUpdateMs : target;
        m_songMs += (stepTo - m_playedMs) * factor;
        m_playedMs = stepTo;
        if (!updateDue) break;
        // Moved on before the signal, because a handler that calls setUpdateInterval() sets
        // m_nextUpdateMs itself and that value must stand.
        m_nextUpdateMs += m_interval;
        emit statusUpdate();
    }
    // Reached even when nothing plays, so advance(0) delivers the Done of an earlier stop().
    deliverPosted();
}

void SimulatedMediaDevice::deliverPosted() {
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace melodrix::media
