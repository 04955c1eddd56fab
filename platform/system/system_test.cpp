/*
 * Exercises the platform services against the real system: temporary folders, Unix sockets, forked
 * children and short sleeps. The single-instance tests hold a first copy in this process and reach
 * it through a second SingleInstance, through the probe program, or through a raw socket that can
 * send what the class itself would refuse to encode. Messages arrive on the first copy's own
 * thread, so the tests poll for them with a deadline instead of expecting them at once. Claimed
 * keys carry the process id, so that test runs side by side do not meet on one claim.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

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
        // A plain function pointer is enough because the lambdas capture nothing; each receives
        // the folder path and creates what its case needs there.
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
        // The cases share one path, so what the case before left behind has to go first; otherwise
        // "folder with files" would fail to be a fresh folder and "plain file" would meet a
        // directory.
        fs::remove_all(folder);
        c.make(folder);
        EXPECT_EQ(decideStart(folder), c.expected);
        // Asks again with the trailing separator that userDataFolder adds. The name in `folder`
        // must therefore match the one userDataFolder appends, or the two checks would look at
        // different places.
        EXPECT_EQ(decideStart(userDataFolder(dir.path())), c.expected);
    }
}

TEST(UserDataFolder, EndsWithTheSeparator) {
    EXPECT_EQ(userDataFolder("/home/u/.local/share"), "/home/u/.local/share/Melodrix Video/");
}

// Starts the probe; returns its pid with `toChild` as its standard input.
pid_t startProbe(const char* key, int& toChild) {
    // fds[0] is the read end that becomes the child's standard input, fds[1] the write end the
    // caller keeps. When the pipe cannot be made, -1 is returned and `toChild` stays as it was.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], STDIN_FILENO);
        // The child must not keep a write end of its own pipe, or its standard input would never
        // reach the end after the parent closes `toChild`.
        close(fds[1]);
        execl(PROBE_PROGRAM, PROBE_PROGRAM, key, nullptr);
        // Reached only when execl fails. _exit leaves without running the test program's exit
        // handlers in the child, and 127 differs from the statuses the probe itself returns.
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
    // The pipe is still open here, so the probe cannot be ending because its input closed. Without
    // items it has nothing to hand over and returns 0 as soon as it sees the claim taken; had it
    // won the claim, this wait would not return.
    waitpid(pid, &status, 0);  // exits by itself: the claim is taken
    close(toChild);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The first message the first copy takes within 5 s.
std::optional<HandOver> waitForMessage(SingleInstance& first) {
    // Five seconds is well beyond kReceiveTimeoutMs, and the steady clock keeps the deadline
    // unaffected by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (auto message = first.takeMessage()) return message;
        usleep(2000);
    }
    return std::nullopt;
}

TEST(HandOverFormat, RoundTripsAndStaysReadableByPathOnlyCopies) {
    // The cases cover what could upset the format: non-ASCII text, a line break inside a path, "="
    // inside a value (so only the first one may separate name from value), no paths at all, and
    // the optional fields set singly or together.
    const HandOver cases[] = {
        {{"/songs/Калинка.kar"}, "", ""},
        {{"/a.kar", "/a folder/with spaces\nand a line break.mid"}, "wayland-token_1", ""},
        {{"/a.kar"}, "", "kwin-1234-host-1_TIME56789"},
        {{"/a.kar"}, "token=with=equals", "id with spaces"},
        {{}, "", ""},
        {{}, "", "", "default"},
        {{"/a.kar"}, "t", "", "8581"},
    };
    for (const HandOver& handOver : cases) {
        const auto bytes = encodeHandOver(handOver);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(decodeHandOver(*bytes), handOver);
        // What a copy that knows only paths reads: every item a path, the first one first.
        if (!handOver.paths.empty()) {
            EXPECT_EQ(bytes->substr(0, handOver.paths[0].size() + 1),
                      handOver.paths[0] + std::string(1, '\0'));
        }
    }
    // A message of an earlier copy: paths only.
    EXPECT_EQ(decodeHandOver(std::string("/a.kar\0/b.mid\0", 14)),
              (HandOver{{"/a.kar", "/b.mid"}, "", ""}));
    // Fields this copy does not know are passed over.
    EXPECT_EQ(decodeHandOver(std::string("/a.kar\0\0colour=red\0startup-id=x\0", 32)),
              (HandOver{{"/a.kar"}, "", "x"}));
    // A later start with no file but "--guests": no path, the option after the empty item.
    EXPECT_EQ(*encodeHandOver({{}, "", "", "0"}), std::string("\0guests=0\0", 10));
    // The 11 bytes end in "k", not in a zero byte, so even the complete first path is refused
    // along with the cut one.
    EXPECT_FALSE(decodeHandOver(std::string("/a.kar\0/b.k", 11)).has_value());
    // What cannot be written as items is refused, not cut.
    EXPECT_FALSE(encodeHandOver({{std::string("/a\0b", 4)}, "", ""}).has_value());
    // An empty path would look like the empty item that separates the paths from the fields.
    EXPECT_FALSE(encodeHandOver({{""}, "", ""}).has_value());
    // A zero byte inside a token would end its item early and turn the "k" after it into an item
    // of its own.
    EXPECT_FALSE(encodeHandOver({{"/a.kar"}, std::string("t\0k", 3), ""}).has_value());
}

TEST(SingleInstance, ASecondCopyHandsItsItemsToTheFirst) {
    const std::string key = "melodrix-test3-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    first.startReceiving({});
    // Nothing waits: taking returns at once with nothing.
    EXPECT_FALSE(first.takeMessage().has_value());

    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child alone, before execl, which passes the current environment on; the probe
        // reads both variables from there.
        setenv("XDG_ACTIVATION_TOKEN", "token-from-the-launcher", 1);
        setenv("DESKTOP_STARTUP_ID", "launcher-1_TIME42", 1);
        execl(PROBE_PROGRAM, PROBE_PROGRAM, key.c_str(), "/songs/Калинка.kar",
              "/a folder/with spaces\nand a line break.mid", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);  // handed over and ended
    // The probe's exit shows only that the message was sent. The receiving thread may still be
    // reading it, hence the wait rather than a single takeMessage.
    const auto message = waitForMessage(first);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->paths,
              (std::vector<std::string>{"/songs/Калинка.kar",
                                        "/a folder/with spaces\nand a line break.mid"}));
    EXPECT_EQ(message->activationToken, "token-from-the-launcher");
    EXPECT_EQ(message->startupId, "launcher-1_TIME42");
}

TEST(SingleInstance, AHandOverFailsWhenTheFirstCopyHasEnded) {
    const std::string key = "melodrix-test4-" + std::to_string(getpid());
    auto first = std::make_unique<SingleInstance>(key);
    ASSERT_TRUE(first->isFirst());
    first->startReceiving({});
    SingleInstance later(key);
    ASSERT_FALSE(later.isFirst());
    // An empty hand-over still counts as delivered while the first copy listens, which shows that
    // the refusal below comes from the first copy's end and not from `later` itself.
    EXPECT_TRUE(later.handOver({}));
    first.reset();
    EXPECT_FALSE(later.handOver({{"/song.kar"}, "", ""}));
}

// Connects to the first copy's channel as any process could, and sends raw bytes.
int connectRaw(const std::string& key, uid_t owner = getuid()) {
    // Must match the name SingleInstance builds from key and user id, or the connection finds no
    // listener. `owner` is the user of the first copy, which need not be the user calling.
    const std::string name = key + "-" + std::to_string(owner);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The byte at sun_path[0] stays zero, which puts the name in Linux's abstract namespace, with
    // no file on disk. The name has to fit in the rest of sun_path.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // The length covers the family, the leading zero and the name exactly. In an abstract address
    // every counted byte belongs to the name, so passing sizeof addr would ask for a different,
    // zero-padded one.
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True once the first copy has closed its end of `fd`, within 10 s.
bool droppedByTheFirstCopy(int fd) {
    pollfd p{fd, POLLIN, 0};
    // The wait is longer than kReceiveTimeoutMs, so a connection dropped for slowness is closed
    // well within it.
    if (poll(&p, 1, 10000) != 1) return false;
    char c;
    // Zero is an orderly close and a negative result a reset, which can follow when the other end
    // closes with bytes unread. A received byte would mean that the first copy had answered.
    return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

TEST(SingleInstance, BrokenMessagesAreRefusedAndTheChannelGoesOn) {
    const std::string key = "melodrix-test5-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    first.startReceiving({});
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short (no final zero byte)", std::string("/a.kar\0/b.k", 11)},
        {"too long", std::string(SingleInstance::kMaxMessageBytes + 1, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectRaw(key);
        ASSERT_GE(fd, 0);
        std::size_t sent = 0;
        while (sent < c.bytes.size()) {
            const ssize_t n = send(fd, c.bytes.data() + sent, c.bytes.size() - sent, MSG_NOSIGNAL);
            // The first copy may close the connection before the oversized message is through.
            // MSG_NOSIGNAL turns that into an error here instead of a SIGPIPE that would end the
            // test program.
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        close(fd);
    }
    SingleInstance later(key);
    ASSERT_TRUE(later.handOver({{"/song.kar"}, "", ""}));
    EXPECT_EQ(waitForMessage(first), (HandOver{{"/song.kar"}, "", ""}));
    // Leaves time for a late delivery of one of the broken messages; the good one has been taken,
    // so nothing may be waiting afterwards.
    usleep(200000);
    EXPECT_FALSE(first.takeMessage().has_value());
}

// Writers that connect and never finish hold up neither the others nor the one who takes the
// messages; each is dropped once its time is up.
TEST(SingleInstance, SlowWritersHoldUpNoOne) {
    const std::string key = "melodrix-test7-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    first.startReceiving({});
    std::vector<int> slow;
    // Eight writers stay below kMaxConnections, so a place is left for the good hand-over while
    // all of them hang.
    for (int i = 0; i < 8; ++i) {
        const int fd = connectRaw(key);
        ASSERT_GE(fd, 0);
        const char part[] = "/a.kar";
        ASSERT_EQ(send(fd, part, 6, MSG_NOSIGNAL), 6);  // no zero byte, never closed
        slow.push_back(fd);
    }
    SingleInstance later(key);
    ASSERT_TRUE(later.handOver({{"/song.kar"}, "", ""}));
    EXPECT_EQ(waitForMessage(first), (HandOver{{"/song.kar"}, "", ""}));
    for (const int fd : slow) {
        EXPECT_TRUE(droppedByTheFirstCopy(fd));
        close(fd);
    }
    // Checked after the slow connections have closed: a dropped writer's unfinished "/a.kar" must
    // not turn into a message.
    EXPECT_FALSE(first.takeMessage().has_value());
}

// A flood of hand-overs is neither lost nor kept without bound: when the first copy is slow to
// take them, later copies wait in the listen queue.
TEST(SingleInstance, AFloodOfHandOversArrivesWhole) {
    const std::string key = "melodrix-test8-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    first.startReceiving({});
    // Far more than kMaxWaitingMessages, so the bound is reached however the messages are spread
    // over open connections.
    constexpr int kCount = 2000;
    std::atomic<int> handed = 0;
    std::thread sender([&] {
        SingleInstance later(key);
        for (int i = 0; i < kCount; ++i) {
            handed += later.handOver({{"/missing-" + std::to_string(i) + ".kar"}, "", ""}) ? 1 : 0;
        }
    });
    // Slow at first: the waiting messages reach their bound and the sender has to wait.
    usleep(300000);
    int taken = 0;
    while (taken < kCount) {
        const auto message = waitForMessage(first);
        // Five seconds without a message ends the loop, and the counts below then report the loss.
        if (!message) break;
        ASSERT_EQ(message->paths.size(), 1u);
        ++taken;
    }
    // After the join no more additions to `handed` can come, so the comparison sees the final
    // count.
    sender.join();
    EXPECT_EQ(handed, kCount);
    EXPECT_EQ(taken, kCount);
}

TEST(SingleInstance, AnotherUsersMessageIsNotHeard) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::string key = "melodrix-test6-" + std::to_string(getpid());
    SingleInstance first(key);
    ASSERT_TRUE(first.isFirst());
    first.startReceiving({});
    // Read before the child changes its user: afterwards getuid() there would give the new id, and
    // connectRaw would build a name nobody listens on.
    const uid_t owner = getuid();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setuid(65534) != 0) _exit(2);
        const int fd = connectRaw(key, owner);
        if (fd < 0) _exit(3);
        // The first copy may close the connection before the bytes are sent: not heard either.
        const char bytes[] = "/etc/shadow";
        // sizeof counts the closing zero byte, so the message is well formed and only its sender's
        // user is left as a ground for refusing it.
        send(fd, bytes, sizeof bytes, MSG_NOSIGNAL);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Status 2 would mean the user could not be changed and 3 that no connection came about; in
    // either case the test would have proved nothing.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    SingleInstance later(key);
    ASSERT_TRUE(later.handOver({{"/song.kar"}, "", ""}));
    EXPECT_EQ(waitForMessage(first), (HandOver{{"/song.kar"}, "", ""}));
    usleep(200000);
    EXPECT_FALSE(first.takeMessage().has_value());
}

TEST(SingleInstance, TheClaimEndsWithTheProcess) {
    const std::string key = "melodrix-test2-" + std::to_string(getpid());
    {
        // The block destroys the first copy while the process lives on, so the claim ends with the
        // object and the same key can be claimed again.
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
    // `sub` has to exist for the "sub/.." spelling to resolve as a real path.
    std::filesystem::create_directories(share / "sub");
    std::filesystem::create_directory_symlink(share, dir.path() / "link");
    const auto key = dataFolderClaimKey("p", share);
    for (const auto& spelling :
         {dir.path() / "share/", dir.path() / "." / "share", share / "sub" / "..",
          dir.path() / "link", dir.path() / "share" / "." / ""}) {
        EXPECT_EQ(dataFolderClaimKey("p", spelling), key) << spelling;
    }
    // Both parts of the key count: the same program with another folder, and another program with
    // the same folder, are separate claims.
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
        // Two generators made without a seed run in step, so the sequence depends on nothing but
        // the number of calls.
        const float x = a.next();
        EXPECT_EQ(x, b.next());
        EXPECT_GE(x, 0.0f);
        EXPECT_LT(x, 1.0f);
    }
}

TEST(Clock, MillisecondsSinceBootAdvance) {
    const auto a = millisecondsSinceBoot();
    usleep(20000);
    // Each reading is cut to whole milliseconds, so a 20 ms sleep may show as slightly less; 15
    // leaves room for that.
    EXPECT_GE(static_cast<std::int32_t>(millisecondsSinceBoot() - a), 15);
}

}  // namespace
}  // namespace melodrix::platform
