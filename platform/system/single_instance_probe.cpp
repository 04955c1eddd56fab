// Test helper: `probe KEY [ITEM...]`. When another copy holds the claim it hands the items over
// (when there are any) and exits 0, or 4 when they could not be handed over. Otherwise it holds
// the claim, writes each message it takes to its standard output as one line (items joined by
// "|"), and exits 3 when its standard input closes.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/single_instance.h"

int main(int argc, char** argv) {
    melodrix::platform::SingleInstance instance(argc > 1 ? argv[1] : "probe");
    if (!instance.isFirst()) {
        const std::vector<std::string> items(argv + std::min(argc, 2), argv + argc);
        return items.empty() || instance.handOver(items) ? 0 : 4;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {instance.handOverDescriptor(), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) {
            if (const auto message = instance.takeMessage()) {
                std::string line;
                for (const std::string& item : *message) {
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
