// FilePlayback on the program's one playback control, which the disc songs share: every call
// goes straight to it.
#pragma once

#include "file_playback.h"

namespace melodrix::playback {
class PlaybackControl;
}

namespace melodrix::files {

class FilesPanel;

class ControlPlayback : public FilePlayback {
public:
    // `control` must outlive this object.
    explicit ControlPlayback(playback::PlaybackControl& control) : m_control(control) {}

    void layOutRows(std::u32string_view longestRow) override;
    void startPlayback(const lyrics::LyricEventTable& events,
                       const lyrics::LyricRowTable& rows) override;
    void parkBackground() override;
    void clipStep() override;
    void setKaraokeSequencing(std::function<void()> next) override;

private:
    playback::PlaybackControl& m_control;
};

// Gives `files` the program's playback: the adaptor lives as long as the panel.
void connectFilePlayback(FilesPanel& files, playback::PlaybackControl& control);

}  // namespace melodrix::files
