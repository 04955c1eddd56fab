/*
 * Runs a save, turns its FileError into a false result, and uses a set of failing paths to decide
 * whether the handler hears of it.
 */
#include "player/window/save_failure.h"

#include <set>
#include <string>
#include <utility>

#include "platform/base/file_error.h"
#include "player/window/window_log.h"

namespace melodrix::window {

namespace {

SaveFailureHandler& handler() {
    static SaveFailureHandler h;
    return h;
}

// Files whose last save failed and was told.
std::set<std::filesystem::path>& failing() {
    static std::set<std::filesystem::path> files;
    return files;
}

}  // namespace

void setSaveFailureHandler(SaveFailureHandler h) { handler() = std::move(h); }

bool saveOrTell(const std::filesystem::path& file, const std::function<void()>& save) {
    try {
        save();
    } catch (const FileError& error) {
        qCWarning(logWindow) << "save failed:" << error.what();
        // insert().second is true only for a path not yet in the set, so a repeated failure is
        // logged but not told again.
        if (failing().insert(file).second && handler()) {
            handler()(error);
        }
        return false;
    }
    failing().erase(file);
    return true;
}

}  // namespace melodrix::window
