// The main window on the real media device (FluidSynth) and the real video player, assembled
// for a song over the backgrounds as the program does it: the karaoke screen, the backgrounds
// panel on its lyric screen and the one playback control, then the window's load and
// activation. For the programs that play a karaoke file as a user sees it (the end-to-end show
// of the backgrounds, the video benchmark); the program itself joins its panels in the shell.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/media/midi_synth.h"
#include "player/lyrics/karaoke_extractor.h"
#include "player/playback/ui/playback_control.h"
#include "player/window/main_window.h"
#include "player/window/shared_state.h"

namespace melodrix::playback {
class KaraokeScreen;
}

namespace melodrix::backgrounds {

class BackgroundsPanel;

class BackgroundsStage {
public:
    // The user data folder "Melodrix Video" under `home` is made from `programData`. Waits up
    // to 10 s for the synthesizer.
    BackgroundsStage(const std::filesystem::path& programData, const std::filesystem::path& home);
    ~BackgroundsStage();
    BackgroundsStage(const BackgroundsStage&) = delete;
    BackgroundsStage& operator=(const BackgroundsStage&) = delete;

    window::SharedState& state() { return m_state; }
    window::MainWindow& window() { return *m_window; }
    window::SettingsPanel& panel();
    playback::PlaybackControl& control() { return *m_control; }

    // Plays karaoke file `kar` as the karaoke file play does: a working copy in the user data
    // folder, its words, the layout for their longest row, then the start. Not while a song
    // plays: its words are replaced.
    void play(const std::filesystem::path& kar);
    // The words of the song played last.
    const lyrics::KaraokeLyrics& song() const { return m_song; }

private:
    window::SharedState m_state;
    media::MidiSynth m_synth;
    std::unique_ptr<window::MainWindow> m_window;
    playback::KaraokeScreen* m_screen = nullptr;  // owned by the window
    BackgroundsPanel* m_backgrounds = nullptr;    // owned by the window
    std::unique_ptr<playback::PlaybackControl> m_control;
    lyrics::KaraokeLyrics m_song;
};

}  // namespace melodrix::backgrounds
