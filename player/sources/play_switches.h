// The four linked play switches of frmParam: auto play and endless play of the disc
// (chAutoPlay, chCiklPlay) and of the karaoke files (chAutoPlayKar, chCiklPlayKar). A twin
// follows its partner under the shared state's switch update flag, so the change it makes does
// not come back; endless play is open exactly while auto play is on.
#pragma once

#include <QObject>

namespace melodrix::window {
class SettingsPanel;
struct SharedState;
}  // namespace melodrix::window

namespace melodrix::sources {

class PlaySwitches : public QObject {
    Q_OBJECT

public:
    // Connects to the four switches and their labels; endless play starts as open as auto play.
    PlaySwitches(window::SettingsPanel& panel, window::SharedState& state,
                 QObject* parent = nullptr);

    void chAutoPlay_Click();
    void chCiklPlay_Click();
    void lbChAutoPlay_Click();
    void chAutoPlayKar_Click();
    void chCiklPlayKar_Click();
    void lbChAutoPlayKar_Click();

private:
    void autoPlayChanged(bool autoPlay, bool karaokeSide);
    void endlessPlayChanged(bool endless, bool karaokeSide);

    window::SettingsPanel& m_panel;
    window::SharedState& m_state;
};

}  // namespace melodrix::sources
