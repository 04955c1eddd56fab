#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>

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

// Waits until the first copy's channel has something to take.
bool messageWaiting(const SingleInstance& first) {
    pollfd p{first.handOverDescriptor(), POLLIN, 0};
    return poll(&p, 1, 5000) == 1;
}

TEST(SingleInstance, ASecondCopyHandsItsItemsToTheFirst) {
    const std::string key = "melodrix-test3-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    // Nothing waits: taking returns at once with nothing.
    EXPECT_FALSE(first.takeMessage().has_value());

    const pid_t pid = fork();
    if (pid == 0) {
        execl(PROBE_PROGRAM, PROBE_PROGRAM, key.c_str(), "/songs/Калинка.kar",
              "/a folder/with spaces\nand a line break.mid", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // handed over and ended
    ASSERT_TRUE(messageWaiting(first));
    const auto message = first.takeMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(*message, (std::vector<std::string>{"/songs/Калинка.kar",
                                                  "/a folder/with spaces\nand a line break.mid"}));
}

TEST(SingleInstance, AHandOverFailsWhenTheFirstCopyHasEnded) {
    const std::string key = "melodrix-test4-" + std::to_string(getpid());
    auto first = std::make_unique<SingleInstance>(key);
    ASSERT_TRUE(first->isFirst());
    SingleInstance later(key);
    ASSERT_FALSE(later.isFirst());
    EXPECT_TRUE(later.handOver({}));
    first.reset();
    EXPECT_FALSE(later.handOver({"/song.kar"}));
}

// Connects to the first copy's channel as any process could, and sends raw bytes.
int connectRaw(const std::string& key, uid_t owner = getuid()) {
    const std::string name = key + "-" + std::to_string(owner);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(SingleInstance, BrokenMessagesAreRefusedAndTheChannelGoesOn) {
    const std::string key = "melodrix-test5-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    struct Case {
        const char* name;
        std::string bytes;
        bool closeAfter;
    } cases[] = {
        {"cut short (no final zero byte)", std::string("/a.kar\0/b.k", 11), true},
        {"too long", std::string(SingleInstance::kMaxMessageBytes + 1, 'x'), true},
        {"never ends", std::string("/a.kar\0", 7), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectRaw(key);
        ASSERT_GE(fd, 0);
        // The writer needs a reader for the long case: send from a child.
        const pid_t pid = fork();
        if (pid == 0) {
            std::size_t sent = 0;
            while (sent < c.bytes.size()) {
                const ssize_t n =
                    send(fd, c.bytes.data() + sent, c.bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            if (!c.closeAfter) pause();
            _exit(0);
        }
        if (c.closeAfter) close(fd);
        ASSERT_TRUE(messageWaiting(first));
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(first.takeMessage().has_value());
        EXPECT_LT(std::chrono::steady_clock::now() - started,
                  std::chrono::milliseconds(SingleInstance::kReceiveTimeoutMs + 1000));
        if (!c.closeAfter) close(fd);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    SingleInstance later(key);
    ASSERT_TRUE(later.handOver({"/song.kar"}));
    ASSERT_TRUE(messageWaiting(first));
    EXPECT_EQ(first.takeMessage(), std::vector<std::string>{"/song.kar"});
}

TEST(SingleInstance, AnotherUsersMessageIsNotHeard) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::string key = "melodrix-test6-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    const uid_t owner = getuid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setuid(65534) != 0) _exit(2);
        const int fd = connectRaw(key, owner);
        if (fd < 0) _exit(3);
        const char bytes[] = "/etc/shadow";
        _exit(send(fd, bytes, sizeof bytes, 0) == sizeof bytes ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(messageWaiting(first));
    EXPECT_FALSE(first.takeMessage().has_value());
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
    for (const auto& spelling :
         {dir.path() / "share/", dir.path() / "." / "share", share / "sub" / "..",
          dir.path() / "link", dir.path() / "share" / "." / ""}) {
        EXPECT_EQ(dataFolderClaimKey("p", spelling), key) << spelling;
    }
    EXPECT_NE(dataFolderClaimKey("p", share / "sub"), key);
    EXPECT_NE(dataFolderClaimKey("q", share), key);
    // Not made yet (first run): spellings still agree.
    EXPECT_EQ(dataFolderClaimKey("p", dir.path() / "new" / "."),
              dataFolderClaimKey("p", dir.path() / "new/"));

    SingleInstance first(dataFolderClaimKey("melodrix-test3-" + std::to_string(getpid()), share));
    ASSERT_TRUE(first.isFirst());
    SingleInstance second(dataFolderClaimKey("melodrix-test3-" + std::to_string(getpid()),
                                             dir.path() / "." / "share/"));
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
