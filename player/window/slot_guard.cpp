/*
 * Runs slot bodies under a catch for FileError alone and passes the failure to one handler shared
 * by the whole process.
 */
#include "player/window/slot_guard.h"

#include <cstdlib>

#include "platform/base/file_error.h"
#include "player/window/window_log.h"

namespace melodrix::window {

namespace {

RequiredFileFailure& handler() {
    static RequiredFileFailure failure;
    return failure;
}

}  // namespace

void setRequiredFileFailureHandler(RequiredFileFailure failure) { handler() = std::move(failure); }

void runGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const FileError& error) {
        qCCritical(logWindow) << "required file failed:" << error.what();
        // An empty std::function tests false, so setting nullptr brings back the exit with status
        // 1.
        if (handler()) {
            handler()(error);
        } else {
            std::exit(1);
        }
    }
}

}  // namespace melodrix::window
