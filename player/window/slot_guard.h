// The one way out of a slot for a required file that fails: the body runs inside a guard that
// hands melodrix::FileError to the application (which shows it and ends), so no exception ever
// crosses Qt's signal dispatch. Connections of the windows and panels wrap their handlers in
// guarded().
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace melodrix {
class FileError;
}

namespace melodrix::window {

using RequiredFileFailure = std::function<void(const FileError&)>;

// The application's handler of a failed required file; without one the failure is logged and
// the program ends with status 1.
void setRequiredFileFailureHandler(RequiredFileFailure handler);

// Runs `body`; a FileError it throws goes to the handler and goes no further.
void runGuarded(const std::function<void()>& body);

// A slot that runs `body` inside runGuarded(), with the signal's arguments when it takes them
// (a handler may ignore what the signal carries, as Qt allows).
template <class Body>
auto guarded(Body body) {
    return [body = std::move(body)](auto&&... args) requires(
        std::is_invocable_v<const Body&, decltype(args)...> || std::is_invocable_v<const Body&>) {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<const Body&, decltype(args)...>) {
                body(std::forward<decltype(args)>(args)...);
            } else {
                body();
            }
        });
    };
}

// The same for a handler of `object` that takes no arguments.
template <class Object>
auto guarded(Object* object, void (Object::*method)()) {
    return guarded([object, method] { (object->*method)(); });
}

}  // namespace melodrix::window
