// The video player: plays the background clip and hands its frames to the lyric screen, which
// paints them under the text layer (so there is no video window of its own). It also keeps where
// the picture belongs (Visible, Top, Width, Height) for that screen, and raises the click and the
// end-of-clip position change that the playback control listens to. SystemVideoPlayer decodes
// for real; SimulatedVideoPlayer follows a test clock.
//
// Thread: create, call and destroy on the UI thread; every signal arrives on the UI thread.
// Units: pixels of the main window's client area; clip positions in seconds.
// Ownership: frames are shared QImage copies the receiver may keep.
// Failure: nothing throws; a clip that is missing or has no usable video decoder raises failed()
// with a message (Russian) instead of staying silently black, once when it is found out and
// again at every later Play of that clip.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

namespace melodrix::video {

class VideoPlayer : public QObject {
    Q_OBJECT
public:
    // The top at which the picture is out of sight, below any screen: where it waits while no
    // clip plays.
    static constexpr int kParkedTop = 2000;

    explicit VideoPlayer(QObject* parent = nullptr) : QObject(parent) {}

    // Loads the clip; it starts at the next Play. A clip that plays is stopped first.
    virtual void setFileName(const QString& path) = 0;
    virtual QString fileName() const = 0;
    // Plays the clip from its current position; at its end it starts over and raises
    // positionChange(end, 0).
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // The last frame delivered (null before the first one).
    virtual QImage currentFrame() const = 0;

    // Where the lyric screen shows the picture; every change raises layoutChanged().
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void setTop(int top);
    int top() const { return m_top; }
    void setWidth(int width);
    int width() const { return m_width; }
    void setHeight(int height);
    int height() const { return m_height; }
    QRect geometry() const { return {0, m_top, m_width, m_height}; }

    // Called by the widget that shows the frames when the user clicks on the picture.
    // button and shift use the multimedia control's numbering (1 left, 2 right, 4 middle;
    // 1 Shift, 2 Ctrl, 4 Alt); x and y in pixels of the picture.
    void reportClick(int button, int shift, int x, int y) { emit click(button, shift, x, y); }

signals:
    void frameReady(const QImage& frame);
    void click(int button, int shift, int x, int y);
    // The clip's position jumped: raised when the clip has run to its end and starts over.
    void positionChange(double oldPosition, double newPosition);
    void failed(const QString& message);
    void layoutChanged();

private:
    bool m_visible = false;
    int m_top = kParkedTop;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace melodrix::video
