#include "player/window/window_log.h"

#include <QByteArray>
#include <QtGlobal>

Q_LOGGING_CATEGORY(logWindow, "melodrix.window")
Q_LOGGING_CATEGORY(logShell, "melodrix.shell")
Q_LOGGING_CATEGORY(logSources, "melodrix.sources")
Q_LOGGING_CATEGORY(logDisc, "melodrix.disc")
Q_LOGGING_CATEGORY(logFiles, "melodrix.files")
Q_LOGGING_CATEGORY(logPlayback, "melodrix.playback")
Q_LOGGING_CATEGORY(logBackgrounds, "melodrix.backgrounds")

namespace melodrix::window {

void applyLogRules() {
    const QByteArray level = qgetenv("MELODRIX_LOG").trimmed().toLower();
    if (level == "debug") {
        QLoggingCategory::setFilterRules(QStringLiteral("melodrix.*=true"));
    } else if (level == "info") {
        QLoggingCategory::setFilterRules(QStringLiteral("melodrix.*=true\nmelodrix.*.debug=false"));
    } else {
        // Every warning of the program says that something failed (a file not saved, a song not
        // played and why), so warnings and errors pass; a run where nothing failed prints nothing.
        QLoggingCategory::setFilterRules(
            QStringLiteral("melodrix.*.debug=false\nmelodrix.*.info=false"));
    }
}

}  // namespace melodrix::window
