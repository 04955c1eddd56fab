// The sound libraries' own messages (FluidSynth's log, libasound's errors, such as "cannot find
// card" on a machine without one) go to the debug category "melodrix.sound" instead of the
// terminal. They are shown with QT_LOGGING_RULES="melodrix.sound.debug=true".
#pragma once

#include <QLoggingCategory>

namespace melodrix::media {

Q_DECLARE_LOGGING_CATEGORY(soundLog)

// Installs the handlers; once per process, any thread, before the first library call.
void routeSoundLibraryLogs();

}  // namespace melodrix::media
