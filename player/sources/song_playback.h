// What a song source asks of the program's one playback control: lay out the screen, start a
// prepared song, the clip step and the end of a sequence, and the hand-back of a song's normal
// end to the source that started it. The disc and the karaoke-file panels reach playback only
// through this; the play state is the playback's, and the sources only read it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/lyrics/lyric_event_table.h"
#include "player/lyrics/lyric_row_table.h"
#include "player/window/play_state.h"

namespace melodrix::sources {

enum class Source { Disc, KaraokeFiles };

// One song to start, as its source prepared it.
struct SongToStart {
    std::filesystem::path file;  // what the media device opens (a work file or working copy)
    std::string name;            // the song as the user chose it: its file name or its title
    // The song for the singer's remembered key and tempo (settings/song_choices.h): its disc and
    // number, or its bytes; empty when it cannot be told (nothing is remembered for it).
    std::string identity;
    // The song's timeline; either may be null (no timeline). Both belong to the source and must
    // stay unchanged until its next start.
    const lyrics::LyricEventTable* events = nullptr;
    const lyrics::LyricRowTable* rows = nullptr;
    Source source = Source::Disc;
    // An MP3+G's picture stream (the source's, unchanged until its next start), else null.
    const std::vector<std::uint8_t>* graphics = nullptr;
    // An audio song with words or picture: the timeline is in ms of the heard position, and the
    // singer's offsets move it.
    bool timedInMs = false;
};

class SongPlayback {
public:
    virtual ~SongPlayback() = default;

    virtual window::PlayState playState() const = 0;
    // Before a song with words: fit the lyric screen to `longestRow` (one element a character).
    virtual void layOutRows(std::u32string_view longestRow) = 0;
    // Start playback of `song`: hide the settings panel, set the clip flag, open and play,
    // status updates every 10 ms only when its events hold one, start the clip or the slide
    // timer, play state Play.
    virtual void startPlayback(const SongToStart& song) = 0;
    // The sequence stops where it is (play state Stop); the screen and the panel stay as they are.
    virtual void stopSequence() = 0;
    // End of a sequence: play state Stop, the background parked (the video player hidden and
    // parked in clip mode with a clip chosen, else the slide timer off), the panel back.
    virtual void endSequence() = 0;
    // The sequencing's clip step before the next song: in video clip mode a clip that ran out
    // during the song gives way to the next one.
    virtual void clipStep() = 0;
    // `next` runs after a song ended normally (play state then Wait) while `source` is the
    // chosen source.
    virtual void setSequencing(Source source, std::function<void()> next) = 0;
};

}  // namespace melodrix::sources
