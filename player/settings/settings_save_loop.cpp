// Test helper: saves the settings file given as argument over and over, alternating two
// records, until it is killed.
#include <cstdio>

#include "player/settings/settings_file.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    using namespace melodrix::settings;
    SettingsFile file(argv[1]);
    SettingsRecord a;
    SettingsRecord b;
    a.fontName = "A";
    b.fontName = "B";
    std::puts("ready");
    std::fflush(stdout);
    for (long i = 0;; ++i) file.saveUnconditionally(i % 2 ? a : b, static_cast<int>(i % 40), 7);
}
