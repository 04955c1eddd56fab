// The log categories of the Qt layer, one per module ("melodrix.<module>"). Warnings and errors
// only unless the user asks: MELODRIX_LOG=debug or info (or Qt's own QT_LOGGING_RULES) opens
// more. A warning is written only where something failed, so a run without failures prints
// nothing to the terminal.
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
// warnings and errors pass). Qt's own rules (QT_LOGGING_RULES) still win over these.
void applyLogRules();

}  // namespace melodrix::window
