// FilePlayback on the program's playback control and karaoke screen: the layout goes to the
// screen, the start and the hand-back of a normal end to the control, and the end of a sequence
// parks the background through the window's stop step, which the control fills.
#pragma once

#include "file_playback.h"

namespace melodrix::shell {
class MainWindow;
}
namespace melodrix::playback {
class KaraokeScreen;
class PlaybackControl;
}  // namespace melodrix::playback

namespace melodrix::files {

class FilesPanel;

class ControlPlayback : public FilePlayback {
public:
    // All three must outlive this object.
    ControlPlayback(shell::MainWindow& window, playback::PlaybackControl& control,
                    playback::KaraokeScreen& screen);

    void layOutRows(std::string_view longestRow) override;
    void startPlayback(const lyrics::LyricEventTable& events,
                       const lyrics::LyricRowTable& rows) override;
    void parkBackground() override;
    void setKaraokeSequencing(std::function<void()> next) override;

private:
    shell::MainWindow& m_window;
    playback::PlaybackControl& m_control;
    playback::KaraokeScreen& m_screen;
};

// Gives `files` the program's playback: the adaptor lives as long as the panel.
void connectFilePlayback(FilesPanel& files, shell::MainWindow& window,
                         playback::PlaybackControl& control, playback::KaraokeScreen& screen);

}  // namespace melodrix::files
