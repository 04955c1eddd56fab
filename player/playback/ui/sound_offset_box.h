// The global offset for the user's sound device on the text style panel: "Задержка звука, мс",
// how late the sound device makes the sound heard (a Bluetooth headset: 150–250 ms), so the
// words and pictures of MP3+G and LRC songs wait for it. Read when the panel shows, kept at each
// change (settings/song_choices.h: SoundOffset.txt).
#pragma once

#include <QObject>

class QSpinBox;
class QWidget;

namespace melodrix::window {
struct SharedState;
}

namespace melodrix::playback {

class SoundOffsetBox : public QObject {
    Q_OBJECT
public:
    // Places its label and box on `panel` (the text style panel), right of the font list.
    SoundOffsetBox(QWidget& panel, window::SharedState& state);

    QSpinBox& box() { return *m_box; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void load();
    void keep(int offsetMs);

    window::SharedState& m_state;
    QSpinBox* m_box;
    bool m_loading = false;
};

}  // namespace melodrix::playback
