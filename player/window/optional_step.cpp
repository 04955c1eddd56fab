#include "player/window/optional_step.h"

#include <exception>

#include "player/window/window_log.h"

namespace melodrix::window {

void optionalStep(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        // Optional by design: the failure leaves a trace and the caller goes on.
        qCWarning(logWindow) << "skipped" << what << "-" << error.what();
    }
}

}  // namespace melodrix::window
