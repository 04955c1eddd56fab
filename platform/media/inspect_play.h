// The "play" command of kantiqo-inspect: plays a file on the real media device and prints, every
// 100 ms, the wall time, the reported position and the device's mode, then the Done code.
#pragma once

namespace melodrix::media {

// argv: FILE [--seconds S]. Creates a QCoreApplication when none exists. Returns 0 after a Done
// (whatever its code), 2 on bad arguments. Output goes to standard output.
int runInspectPlay(int argc, char** argv);

}  // namespace melodrix::media
