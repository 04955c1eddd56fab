// The log categories of the Qt layer, one per module ("melodrix.<module>"). Quiet unless the
// user asks: MELODRIX_LOG=debug (or Qt's own QT_LOGGING_RULES) turns them on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(logWindow)
Q_DECLARE_LOGGING_CATEGORY(logShell)
Q_DECLARE_LOGGING_CATEGORY(logSources)
Q_DECLARE_LOGGING_CATEGORY(logDisc)
Q_DECLARE_LOGGING_CATEGORY(logFiles)
Q_DECLARE_LOGGING_CATEGORY(logPlayback)
Q_DECLARE_LOGGING_CATEGORY(logBackgrounds)

namespace melodrix::window {

// Applies MELODRIX_LOG ("debug" or "info" open the program's categories at that level; unset,
// only critical messages pass). Qt's own rules (QT_LOGGING_RULES) still win over these.
void applyLogRules();

}  // namespace melodrix::window
