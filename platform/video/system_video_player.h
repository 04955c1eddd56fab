// The video player that decodes for real: Qt Multimedia into a QVideoSink, the newest frame
// converted once to an RGB32 QImage for the lyric screen (which scales it as it paints). The clip's
// own sound is not played (the song is the sound). Contract: video_player.h.
#pragma once

#include <QImage>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/video/video_player.h"

namespace melodrix::video {

class SystemVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    explicit SystemVideoPlayer(QObject* parent = nullptr);

    void setFileName(const QString& path) override;
    QString fileName() const override { return m_fileName; }
    void play() override;
    void stop() override;
    bool isPlaying() const override;
    QImage currentFrame() const override { return m_frame; }

private:
    void onStatus(QMediaPlayer::MediaStatus status);
    void convertPending();
    void fail(const QString& message);

    QString m_fileName;
    QMediaPlayer m_player;
    QVideoSink m_sink;
    QImage m_frame;
    QVideoFrame m_pending;  // the newest decoded frame, not yet converted
    bool m_conversionQueued = false;
    bool m_failed = false;  // the clip cannot be shown; each Play repeats the notice
    QString m_failure;
};

}  // namespace melodrix::video
