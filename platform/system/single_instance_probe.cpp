// Test helper: exits 0 at once when another copy holds the claim, else holds it until its
// standard input closes and exits 3.
#include <unistd.h>

#include "platform/system/single_instance.h"

int main(int argc, char** argv) {
    melodrix::platform::SingleInstance instance(argc > 1 ? argv[1] : "probe");
    if (!instance.isFirst()) return 0;
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 3;
}
