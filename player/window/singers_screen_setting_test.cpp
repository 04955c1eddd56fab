#include "player/window/singers_screen_setting.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/window_test_support.h"

namespace melodrix::window {
namespace {

namespace fs = std::filesystem;

TEST(SingersScreenSetting, StoredByNameBesideTheRecordAndReadBack) {
    TestFolder home;
    const fs::path folder = home.path();
    EXPECT_EQ(readSingersScreen(folder), "");  // never chosen: none
    rememberSingersScreen(folder, "HDMI-1");
    EXPECT_EQ(readSingersScreen(folder), "HDMI-1");
    rememberSingersScreen(folder, "");
    EXPECT_EQ(readSingersScreen(folder), "");
    // Written whole by a rename: nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1);
    // A file edited by hand: its line end and trailing spaces are not part of the name.
    std::ofstream(folder / kSingersScreenFileName) << "DP-2  \r\nanything";
    EXPECT_EQ(readSingersScreen(folder), "DP-2");
}

TEST(SingersScreenSetting, TheChosenMonitorOnlyWithTwoOrMoreAndWhileItIsThere) {
    const struct {
        const char* choice;
        std::vector<std::string> monitors;
        int index;
    } cases[] = {
        {"", {"LEFT", "RIGHT"}, -1},           // "нет"
        {"RIGHT", {"LEFT", "RIGHT"}, 1},       // the host's and the singers'
        {"LEFT", {"LEFT", "RIGHT", "TV"}, 0},  // any of them
        {"RIGHT", {"RIGHT"}, -1},              // one monitor: as always
        {"TV", {"LEFT", "RIGHT"}, -1},         // gone: one screen
        {"right", {"LEFT", "RIGHT"}, -1},      // names are exact
    };
    for (const auto& c : cases) {
        EXPECT_EQ(singersScreenIndex(c.choice, c.monitors), c.index) << c.choice;
    }
}

}  // namespace
}  // namespace melodrix::window
