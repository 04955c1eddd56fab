// The "play" command of kantiqo-inspect: plays a file on the real media device and prints, at a
// set interval, the wall time, the reported position and the device's mode, then the Done code.
#pragma once

namespace melodrix::media {

// argv: FILE [--seconds S] [--every MS] [--tempo PERCENT] [--key SEMITONES] [--mute CHANNEL]
// [--wav OUT.wav] [--own-level].
// --every: print interval in milliseconds (10..60000, default 100); --tempo, --key: the singer's
// tempo and key; --mute: a MIDI channel (1..16) not played; --wav: plays on the null output and
// writes what it renders to a 16-bit stereo WAV file; --own-level: the song is not brought to the
// target loudness (song_loudness.h), which is otherwise measured between Open and Play. Creates a
// QCoreApplication when none exists. Returns 0 after a Done (whatever its code), 1 when the WAV
// file cannot be written, 2 on bad arguments. Each line is flushed as it is printed.
int runInspectPlay(int argc, char** argv);

}  // namespace melodrix::media
