/*
 * Replaces decoding with arithmetic: play() checks the file and shows a first frame, then
 * advance() adds time, signals the clip ends it passes and finishes with one frame.
 */
#include "platform/video/simulated_video_player.h"

#include <QColor>
#include <QFileInfo>

namespace melodrix::video {

void SimulatedVideoPlayer::setFileName(const QString& path) {
    m_fileName = path;
    m_playing = false;
    m_positionMs = 0;
    m_frame = QImage();
}

void SimulatedVideoPlayer::play() {
    if (m_fileName.isEmpty()) return;
    if (!QFileInfo(m_fileName).isFile()) {
        emit failed(
            QStringLiteral("Видеоклип «%1» не найден.").arg(QFileInfo(m_fileName).fileName()));
        return;
    }
    m_playing = true;
    deliverFrame();
}

void SimulatedVideoPlayer::advance(int milliseconds) {
    if (!m_playing || milliseconds <= 0) return;
    m_positionMs += milliseconds;
    // The playing flag is tested again because a positionChange listener may call stop(). With a
    // length of 1000, advancing 2500 from 0 signals twice and leaves 500.
    while (m_playing && m_positionMs >= m_lengthMs) {
        m_positionMs -= m_lengthMs;
        emit positionChange(m_lengthMs / 1000.0, 0.0);
    }
    if (m_playing) deliverFrame();
}

void SimulatedVideoPlayer::deliverFrame() {
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(QColor::fromHsv(static_cast<int>(m_positionMs * 359 / m_lengthMs), 200, 200));
    m_frame = frame;
    emit frameReady(m_frame);
}

}  // namespace melodrix::video
