// The moving picture of the countdown: the chosen strip of five frames (mask above picture)
// turned into five frame buffers of the chosen size, its previews, the size switches, its place
// on the screen set by dragging the marker over the miniature screen; and the title drag that
// moves the whole settings panel.
#pragma once

#include <QImage>
#include <QObject>
#include <array>
#include <functional>

#include "player/playback/lyric_screen.h"
#include "player/window/label_drag.h"

namespace melodrix::window {
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::playback {

class MovingPicture : public QObject {
    Q_OBJECT
public:
    // `screen` is the main window: its outer size maps the marker onto the screen. `save` is
    // the program's settings save; empty, the record alone is saved.
    MovingPicture(window::SettingsPanel& panel, window::SharedState& state, QWidget& screen,
                  std::function<void()> save = {}, QObject* parent = nullptr);

    // Side of the picture in pixels for size switch 0, 1, 2: 38, 76, 113.
    static int frameSize(int sizeIndex);
    // Frame `k` of `strip` at `size`: size × 2·size logical pixels, mask above, picture below;
    // a plain copy at device pixel ratio 1, a smooth scale to the real pixels above it.
    static QImage frameOf(const QImage& strip, int k, int size, qreal ratio = 1.0);

    // Choose a picture strip (fileImageRev click; also after a size choice and at start-up).
    void fileImageRev_Click();
    // Choose size `index` (chSize click).
    void chSize_Click(int index);
    // Start-up: a stored place beyond 469 (top) or 729 (left) goes back to the corner; the
    // marker shows the place scaled onto the miniature screen.
    void placeAtStartUp();
    // The marker was released at its place: the picture's place on the screen, saved.
    void markerReleased();

    const std::array<QImage, 5>& frames() const { return m_frames; }
    int sizeIndex() const { return m_sizeIndex; }
    Point position() const;
    // Runs whenever the frame buffers were rebuilt (the lyric screen takes them).
    void setFramesChanged(std::function<void(const std::array<QImage, 5>&)> changed) {
        m_framesChanged = std::move(changed);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    QSize screenOuterSize() const;

    window::SettingsPanel& m_panel;
    window::SharedState& m_state;
    QWidget& m_screen;
    std::function<void()> m_save;
    std::function<void(const std::array<QImage, 5>&)> m_framesChanged;
    QImage m_strip;                  // imageRev: the strip as loaded
    std::array<QImage, 5> m_frames;  // imgRev(0) .. imgRev(4)
    int m_sizeIndex = 0;
    bool m_sizeUpdate = false;
    window::LabelDrag m_markerDrag;
    window::LabelDrag m_titleDrag;
};

}  // namespace melodrix::playback
