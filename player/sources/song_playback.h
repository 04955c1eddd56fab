// What a song source asks of the program's one playback control: lay out the screen, start a
// prepared song, the clip step and the parking of the background around a sequence, and the
// hand-back of a song's normal end to the source that started it. The disc and the karaoke-file
// panels reach playback only through this.
#pragma once

#include <functional>
#include <string_view>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"

namespace melodrix::sources {

enum class Source { Disc, KaraokeFiles };

class SongPlayback {
public:
    virtual ~SongPlayback() = default;

    // Before a song with words: fit the lyric screen to `longestRow` (one element a character).
    virtual void layOutRows(std::u32string_view longestRow) = 0;
    // Start playback of the shared state's media file path: hide the settings panel, set the
    // clip flag, open and play, status updates every 10 ms only when `events` holds an event,
    // start the clip or the slide timer, play state Play. Either table may be null (no
    // timeline); both belong to the caller and must stay unchanged until its next start.
    virtual void startPlayback(const lyrics::LyricEventTable* events,
                               const lyrics::LyricRowTable* rows) = 0;
    // End of a sequence: hide and park the video player (clip mode, a clip chosen) or switch
    // the slide timer off (slide show mode).
    virtual void parkBackground() = 0;
    // The sequencing's clip step before the next song: in video clip mode a clip that ran out
    // during the song gives way to the next one.
    virtual void clipStep() = 0;
    // `next` runs after a song ended normally (play state then Wait) while `source` is the
    // chosen source.
    virtual void setSequencing(Source source, std::function<void()> next) = 0;
};

}  // namespace melodrix::sources
