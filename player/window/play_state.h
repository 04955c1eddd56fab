// Where the play of songs stands. The playback control owns it and announces every change; the
// window, the panels and the shell follow those announcements.
#pragma once

namespace melodrix::window {

// "Play" from the start of a song to its end or stop; "Stop" after a stop by the user or the end
// of a sequence; "Unplayable" after a song the device could not play, while the screen says so
// (a click or Esc still stops); "Wait" before the first song and after a song ended by itself
// (the play sequencing goes on only from "Wait").
enum class PlayState { Play, Stop, Wait, Unplayable };

}  // namespace melodrix::window
