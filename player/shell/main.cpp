// Kantiqo: the karaoke player's entry point.
#include <exception>

#include "player/shell/application.h"
#include "platform/base/file_error.h"
#include "platform/system/system_services.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"

int main(int argc, char** argv) {
    melodrix::window::applyLogRules();
    melodrix::shell::ShellApplication app(argc, argv);
    melodrix::window::setRequiredFileFailureHandler(melodrix::shell::reportFileErrorAndEnd);
    melodrix::shell::Application player(melodrix::platform::userDataBase(),
                                        melodrix::platform::programDataFolder());
    try {
        if (!player.start()) {
            return 0;
        }
    } catch (const melodrix::FileError& error) {
        melodrix::shell::reportFileErrorAndEnd(error);
        return 1;
    }
    return melodrix::shell::ShellApplication::exec();
}
