// Test helper: `probe KEY [ITEM...]`. When another copy holds the claim it hands the items over
// (when there are any) with its XDG_ACTIVATION_TOKEN and DESKTOP_STARTUP_ID, and exits 0, or 4
// when they could not be handed over. Otherwise it holds the claim, writes each message it
// takes to its standard output as one line (paths joined by "|"), and exits 3 when its
// standard input closes.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/single_instance.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    melodrix::platform::SingleInstance instance(argc > 1 ? argv[1] : "probe");
    if (!instance.isFirst()) {
        melodrix::platform::HandOver handOver{
            std::vector<std::string>(argv + std::min(argc, 2), argv + argc),
            environment("XDG_ACTIVATION_TOKEN"), environment("DESKTOP_STARTUP_ID")};
        return handOver.paths.empty() || instance.handOver(handOver) ? 0 : 4;
    }
    int wake[2];
    if (pipe(wake) != 0) return 1;
    instance.startReceiving([&wake] {
        const char c = 1;
        [[maybe_unused]] const auto n = write(wake[1], &c, 1);
    });
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
            char c;
            [[maybe_unused]] const auto n = read(wake[0], &c, 1);
            while (const auto message = instance.takeMessage()) {
                std::string line;
                for (const std::string& item : message->paths) {
                    line += (line.empty() ? "" : "|") + item;
                }
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char c;
            if (read(STDIN_FILENO, &c, 1) <= 0) return 3;
        }
    }
}
