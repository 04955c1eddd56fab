/*
 * Runs a clip through QMediaPlayer and turns its output into pictures and signals. Decoded frames
 * go from the sink to m_pending and then, by way of the event loop, through convertPending() to
 * frameReady. Unusable media, player errors and a missing file meet in fail(), which latches
 * m_failed; play() then only repeats the message until setFileName() clears the latch.
 */
#include "platform/video/system_video_player.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>
#include <QVideoFrame>
#include <utility>

#include "platform/video/frame_image.h"

namespace melodrix::video {

Q_LOGGING_CATEGORY(logVideo, "melodrix.video")

SystemVideoPlayer::SystemVideoPlayer(QObject* parent) : VideoPlayer(parent) {
    m_player.setVideoOutput(&m_sink);
    // Frames that arrive while the window is busy wait as one: only the newest is converted.
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid()) return;
        m_pending = frame;
        // One queued call serves the frames that arrive before it runs: three in a row cause one
        // conversion, of the third.
        if (!m_conversionQueued) {
            m_conversionQueued = true;
            QMetaObject::invokeMethod(this, &SystemVideoPlayer::convertPending,
                                      Qt::QueuedConnection);
        }
    });
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &SystemVideoPlayer::onStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString& detail) {
                if (error == QMediaPlayer::NoError) return;
                qCWarning(logVideo)
                    << "video clip" << m_fileName << "stopped by an error:" << detail;
                fail(QStringLiteral("Видеоклип «%1» не удаётся воспроизвести.")
                         .arg(QFileInfo(m_fileName).fileName()));
            });
}

void SystemVideoPlayer::convertPending() {
    // Cleared before the emit, so a frame that arrives from here on queues a conversion of its
    // own.
    m_conversionQueued = false;
    const QVideoFrame frame = std::exchange(m_pending, QVideoFrame());
    // setFileName() empties m_pending but cannot recall a call already queued; with no newer
    // frame, that call ends here.
    if (!frame.isValid() || m_fileName.isEmpty()) return;
    QImage image = imageOfFrame(frame);
    if (image.isNull()) return;
    m_frame = std::move(image);
    emit frameReady(m_frame);
}

void SystemVideoPlayer::setFileName(const QString& path) {
    m_player.stop();
    m_fileName = path;
    // Without this, one bad clip would make play() refuse the clips set after it.
    m_failed = false;
    m_frame = QImage();
    m_pending = QVideoFrame();
    m_player.setSource(path.isEmpty() ? QUrl()
                                      : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void SystemVideoPlayer::play() {
    if (m_fileName.isEmpty()) return;
    if (m_failed) {
        // Every start of a clip that cannot be shown says so: the listener shows something else.
        emit failed(m_failure);
        return;
    }
    if (!QFileInfo(m_fileName).isFile()) {
        fail(QStringLiteral("Видеоклип «%1» не найден.").arg(QFileInfo(m_fileName).fileName()));
        return;
    }
    m_player.play();
}

// Pausing keeps the position, so the next play() goes on from there; QMediaPlayer::stop() would
// return to the start.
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
    // One bad clip can raise both an error and an InvalidMedia status: the first message is kept,
    // the second ends here. The latch is set before stop() and the emit, as both may lead back
    // into this class.
    if (m_failed) return;
    m_failed = true;
    m_failure = message;
    m_player.stop();
    emit failed(message);
}

}  // namespace melodrix::video
