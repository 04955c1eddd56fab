// The video player that decodes for real: Qt Multimedia into a QVideoSink, each frame converted
// to a QImage for the lyric screen. The clip's own sound is not played (the song is the sound).
// Contract: video_player.h.
#pragma once

#include <QImage>
#include <QMediaPlayer>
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
    void fail(const QString& message);

    QString m_fileName;
    QMediaPlayer m_player;
    QVideoSink m_sink;
    QImage m_frame;
    bool m_failed = false;  // a notice was given for this clip: one is enough
};

}  // namespace melodrix::video
