// Kantiqo: the karaoke player's entry point.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/base/file_error.h"
#include "platform/system/system_services.h"
#include "player/shell/application.h"
#include "player/window/slot_guard.h"
#include "player/window/window_log.h"

// Exit codes: 2 for a bad guests option, 1 for a file error at the start, 0 when start() declines
// to run, otherwise the event loop's result.
int main(int argc, char** argv) {
    melodrix::window::applyLogRules();
    // Before the application object: its X11 connection takes the startup id away.
    const auto activation = melodrix::shell::launchActivationFromEnvironment();
    melodrix::shell::ShellApplication app(argc, argv);
    // Installed before the player object is built, so it is in place for everything the player
    // does.
    melodrix::window::setRequiredFileFailureHandler(melodrix::shell::reportFileErrorAndEnd);
    melodrix::shell::Application player(melodrix::platform::userDataBase(),
                                        melodrix::platform::programDataFolder());
    player.launchActivation = activation;
    // The files to open (the desktop's "Open with"); Qt has taken its own options out.
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        // Takes "--guests" and "--guests=8080"; an argument such as "--guestsx" matches neither
        // form and is treated as a path.
        if (arg == "--guests" || arg.starts_with("--guests=")) {
            const auto port = melodrix::shell::guestsPortOption(arg);
            if (!port) {
                std::fprintf(stderr, "Kantiqo: --guests takes a port from 0 to 65535\n");
                return 2;
            }
            // If the option is repeated, the last one wins.
            player.guestsPort = *port;
            continue;
        }
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(argv[i], ec);
        // Made absolute against this process's working directory, then tidied by text alone:
        // "../b.kar" given in /music/new becomes /music/b.kar. A file that does not exist is still
        // passed on, and if no absolute path can be formed the argument goes through as typed.
        files.push_back(ec ? std::filesystem::path(argv[i]) : path.lexically_normal());
    }
    try {
        if (!player.start(std::move(files))) {
            return 0;
        }
    } catch (const melodrix::FileError& error) {
        melodrix::shell::reportFileErrorAndEnd(error);
        return 1;
    }
    return melodrix::shell::ShellApplication::exec();
}
