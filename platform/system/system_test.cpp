#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/system/program_random.h"
#include "platform/system/single_instance.h"
#include "platform/system/start_decision.h"
#include "platform/system/system_services.h"
#include "tests/support/test_folder.h"

namespace melodrix::platform {
namespace {
namespace fs = std::filesystem;

TEST(StartDecision, AnythingOfTheNameLeadsToTheChooser) {
    TestFolder dir;
    const auto folder = dir.path() / "Melodrix Video";
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        StartRoute expected;
    } cases[] = {
        {"missing", [](const fs::path&) {}, StartRoute::FirstRunSetup},
        {"empty folder", [](const fs::path& p) { fs::create_directory(p); },
         StartRoute::StartFolderChooser},
        {"folder with files",
         [](const fs::path& p) {
             fs::create_directory(p);
             std::ofstream(p / "Param.prm") << "x";
         },
         StartRoute::StartFolderChooser},
        {"plain file", [](const fs::path& p) { std::ofstream(p) << "x"; },
         StartRoute::StartFolderChooser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        c.make(folder);
        EXPECT_EQ(decideStart(folder), c.expected);
        EXPECT_EQ(decideStart(userDataFolder(dir.path())), c.expected);
    }
}

TEST(UserDataFolder, EndsWithTheSeparator) {
    EXPECT_EQ(userDataFolder("/home/u/.local/share"), "/home/u/.local/share/Melodrix Video/");
}

// Starts the probe; returns its pid with `toChild` as its standard input.
pid_t startProbe(const char* key, int& toChild) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], STDIN_FILENO);
        close(fds[1]);
        execl(PROBE_PROGRAM, PROBE_PROGRAM, key, nullptr);
        _exit(127);
    }
    close(fds[0]);
    toChild = fds[1];
    return pid;
}

TEST(SingleInstance, ASecondCopyEndsAtOnceWithStatusZero) {
    const std::string key = "melodrix-test-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    int toChild = -1;
    const pid_t pid = startProbe(key.c_str(), toChild);
    int status = 0;
    waitpid(pid, &status, 0);  // exits by itself: the claim is taken
    close(toChild);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SingleInstance, TheClaimEndsWithTheProcess) {
    const std::string key = "melodrix-test2-" + std::to_string(getpid());
    {
        SingleInstance first(key);
        ASSERT_TRUE(first.isFirst());
    }
    SingleInstance again(key);
    EXPECT_TRUE(again.isFirst());
}

// Every spelling of one data folder makes one claim; another folder makes another.
TEST(SingleInstance, TheClaimGoesByTheRealDataFolder) {
    TestFolder dir;
    const auto share = dir.path() / "share";
    std::filesystem::create_directories(share / "sub");
    std::filesystem::create_directory_symlink(share, dir.path() / "link");
    const auto key = dataFolderClaimKey("p", share);
    for (const auto& spelling : {dir.path() / "share/", dir.path() / "." / "share", share / "sub" / "..",
                                 dir.path() / "link", dir.path() / "share" / "." / ""}) {
        EXPECT_EQ(dataFolderClaimKey("p", spelling), key) << spelling;
    }
    EXPECT_NE(dataFolderClaimKey("p", share / "sub"), key);
    EXPECT_NE(dataFolderClaimKey("q", share), key);
    // Not made yet (first run): spellings still agree.
    EXPECT_EQ(dataFolderClaimKey("p", dir.path() / "new" / "."), dataFolderClaimKey("p", dir.path() / "new/"));

    SingleInstance first(dataFolderClaimKey("melodrix-test3-" + std::to_string(getpid()), share));
    ASSERT_TRUE(first.isFirst());
    SingleInstance second(dataFolderClaimKey("melodrix-test3-" + std::to_string(getpid()), dir.path() / "." / "share/"));
    EXPECT_FALSE(second.isFirst());
}

TEST(ProgramRandom, SameSequenceEveryRunWithinRange) {
    ProgramRandom a;
    ProgramRandom b;
    for (int i = 0; i < 1000; ++i) {
        const float x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
    }
}

TEST(Clock, MillisecondsSinceBootAdvance) {
    const auto a = millisecondsSinceBoot();
    usleep(20000);
    EXPECT_GE(static_cast<std::int32_t>(millisecondsSinceBoot() - a), 15);
}

}  // namespace
}  // namespace melodrix::platform
