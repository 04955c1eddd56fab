// Kantiqo: the karaoke player's entry point.
#include <exception>

#include "application.h"
#include "file_error.h"
#include "system_services.h"

int main(int argc, char** argv) {
    melodrix::shell::ShellApplication app(argc, argv);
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
