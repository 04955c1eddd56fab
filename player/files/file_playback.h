// What playing a karaoke file needs of the program's playback control, which the disc songs
// share: lay out the screen, start the prepared song, the clip step, park the background at the
// end of a sequence, and hand back the normal end of a karaoke-file song.
#pragma once

#include <functional>
#include <string_view>

#include "lyric_event_table.h"
#include "lyric_row_table.h"

namespace melodrix::files {

class FilePlayback {
public:
    virtual ~FilePlayback() = default;

    // Before a song with words: fit the lyric screen to `longestRow` (cp1251).
    virtual void layOutRows(std::u32string_view longestRow) = 0;
    // Start playback of the shared state's media file path: hide the settings panel, clear the
    // busy flag, set the clip flag, open and play, status updates every 10 ms only when `events`
    // holds an event, start the clip or the slide timer, play state Play. The tables belong to
    // the caller and stay unchanged until its next start.
    virtual void startPlayback(const lyrics::LyricEventTable& events,
                               const lyrics::LyricRowTable& rows) = 0;
    // End of a sequence: hide and park the video player (clip mode, a clip chosen) or switch
    // the slide timer off (slide show mode).
    virtual void parkBackground() = 0;
    // The sequencing's clip step before the next song: in video clip mode a clip that ran out
    // during the song gives way to the next one (backgrounds).
    virtual void clipStep() = 0;
    // `next` runs from the end of play after a song ended normally (play state then Wait) while
    // the karaoke-file source is chosen.
    virtual void setKaraokeSequencing(std::function<void()> next) = 0;
};

}  // namespace melodrix::files
