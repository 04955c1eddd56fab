// A step the program may skip: the load's later steps, the mode switch, the parts of a stop.
#pragma once

#include <functional>

namespace melodrix::window {

// Runs `step`; a failure is logged with `what` (a short description of the step) and the
// reason, and the caller goes on with its next step.
void optionalStep(const char* what, const std::function<void()>& step);

}  // namespace melodrix::window
