#include "panel_wiring.h"

#include "disc_panel.h"
#include "karaoke_screen.h"
#include "main_window.h"
#include "midi_synth.h"
#include "playback_control.h"
#include "shared_state.h"
#include "system_media_device.h"

namespace melodrix::shell {

namespace {

// The program's synthesizer and the media device MCI, owned by the window (the device goes
// before the synthesizer it borrows).
class ProgramMedia : public QObject {
public:
    explicit ProgramMedia(QObject* parent) : QObject(parent) {}
    media::MidiSynth synth;
    media::SystemMediaDevice MCI{synth};
};

}  // namespace

void attachPanels(MainWindow& window, SharedState& state) {
    // The disc songs (grid, play lists, search, lyric text), the karaoke files (browser,
    // play-list folders), playback (media device, lyric screen, text style) and the
    // backgrounds (slide show, clips, moving picture) attach here as they are built.
    auto* media = new ProgramMedia(&window);
    auto* disc = new disc::DiscPanel(window, state);
    // The lyric screen, the text style panel and the moving picture; owned by the window.
    // Their settings saves are the program's, which also store the grid row of the list shown.
    auto* screen = new playback::KaraokeScreen(window, state, [disc] { disc->saveSettings(); });
    auto* playback = new playback::PlaybackControl(window, state, media->MCI, *screen);
    disc->setPlayback(playback);
}

}  // namespace melodrix::shell
