// A video player for widget tests: decodes nothing; time moves only when the test calls advance().
// Each advance delivers one frame (a plain picture whose colour follows the position); a clip
// runs out after its set length and starts over. Contract: video_player.h.
#pragma once

#include "platform/video/video_player.h"

namespace melodrix::video {

class SimulatedVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    explicit SimulatedVideoPlayer(QObject* parent = nullptr) : VideoPlayer(parent) {}

    void setClipLengthMs(int milliseconds) { m_lengthMs = milliseconds > 0 ? milliseconds : 1; }
    // Moves the test clock on; while playing: a frame, and positionChange at every clip end.
    void advance(int milliseconds);
    qint64 clipPositionMs() const { return m_positionMs; }

    void setFileName(const QString& path) override;
    QString fileName() const override { return m_fileName; }
    // A clip whose file does not exist raises failed() instead of playing.
    void play() override;
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }
    QImage currentFrame() const override { return m_frame; }

private:
    void deliverFrame();

    QString m_fileName;
    bool m_playing = false;
    int m_lengthMs = 5000;
    qint64 m_positionMs = 0;
    QImage m_frame;
};

}  // namespace melodrix::video
