#include "panel_wiring.h"

#include <QObject>

#include "control_playback.h"
#include "files_panel.h"
#include "files_wiring.h"
#include "karaoke_screen.h"
#include "main_window.h"
#include "midi_synth.h"
#include "playback_control.h"
#include "shared_state.h"
#include "system_media_device.h"

namespace melodrix::shell {

namespace {

// The program's synthesizer and the media device MCI, owned by the window, until the window
// holds the device itself (the device goes before the synthesizer it borrows).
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
    // The lyric screen, the text style panel and the moving picture; owned by the window.
    auto* screen = new playback::KaraokeScreen(window, state);
    auto* programMedia = new ProgramMedia(&window);
    auto* control = new playback::PlaybackControl(window, state, programMedia->MCI, *screen);
    // The karaoke files: browser, search, play and sequencing, play-list folders.
    files::FilesPanel* files = files::attachFilesPanel(window, state);
    files::connectFilePlayback(*files, window, *control, *screen);
}

}  // namespace melodrix::shell
