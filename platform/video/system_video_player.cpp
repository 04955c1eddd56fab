#include "platform/video/system_video_player.h"

#include <QFileInfo>
#include <QUrl>
#include <QVideoFrame>

namespace melodrix::video {

SystemVideoPlayer::SystemVideoPlayer(QObject* parent) : VideoPlayer(parent) {
    m_player.setVideoOutput(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid()) return;
        m_frame = frame.toImage();
        if (!m_frame.isNull()) emit frameReady(m_frame);
    });
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &SystemVideoPlayer::onStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString&) {
                if (error != QMediaPlayer::NoError)
                    fail(QStringLiteral("Видеоклип «%1» не удаётся воспроизвести.")
                             .arg(QFileInfo(m_fileName).fileName()));
            });
}

void SystemVideoPlayer::setFileName(const QString& path) {
    m_player.stop();
    m_fileName = path;
    m_failed = false;
    m_frame = QImage();
    m_player.setSource(path.isEmpty() ? QUrl()
                                      : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void SystemVideoPlayer::play() {
    if (m_fileName.isEmpty() || m_failed) return;
    if (!QFileInfo(m_fileName).isFile()) {
        fail(QStringLiteral("Видеоклип «%1» не найден.").arg(QFileInfo(m_fileName).fileName()));
        return;
    }
    m_player.play();
}

void SystemVideoPlayer::stop() { m_player.pause(); }

bool SystemVideoPlayer::isPlaying() const {
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

void SystemVideoPlayer::onStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            // GStreamer without a decoder for the clip's video loads it happily and shows nothing.
            if (!m_player.hasVideo())
                fail(QStringLiteral("Видеоклип «%1» не показывается: нет декодера для его видео.")
                         .arg(QFileInfo(m_fileName).fileName()));
            break;
        case QMediaPlayer::InvalidMedia:
            fail(QStringLiteral("Видеоклип «%1» не удаётся прочитать.")
                     .arg(QFileInfo(m_fileName).fileName()));
            break;
        case QMediaPlayer::EndOfMedia: {
            // The clip starts over; the jump back is the end-of-clip notice.
            const double end = m_player.duration() / 1000.0;
            m_player.setPosition(0);
            m_player.play();
            emit positionChange(end, 0.0);
            break;
        }
        default:
            break;
    }
}

void SystemVideoPlayer::fail(const QString& message) {
    if (m_failed) return;
    m_failed = true;
    m_player.stop();
    emit failed(message);
}

}  // namespace melodrix::video
