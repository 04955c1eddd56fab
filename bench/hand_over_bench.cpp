// The window's longest stall while later starts misuse the hand-over channel: eight writers that
// connect and never finish (reconnecting whenever they are dropped), then 10,000 hand-overs of
// files that are not there. Runs the real application on the offscreen platform with its main
// window open; a 1 ms timer on the window's thread measures the gaps between its turns.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "platform/system/single_instance.h"
#include "player/shell/application.h"
#include "player/shell/start_folder_chooser.h"
#include "player/window/main_window.h"
#include "tests/support/window_test_support.h"

namespace {

using namespace melodrix;

// Returns a connected descriptor that the caller must close, or -1 once its own socket is closed
// again. The name has to fit in sun_path behind one leading zero byte.
int connectTo(const std::string& name) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // In Linux's abstract namespace the length is part of the address, so it covers the zero byte
    // and the name exactly; with sizeof addr the trailing zeros would make it a different name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The longest gap between turns of the window's loop while `running` holds.
struct StallMeter {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int over50 = 0;
    QTimer timer;
    StallMeter() {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            // A gap is recorded by the turn that ends it: if the thread is held for 80 ms, the
            // next timeout sees about 80,000,000 ns and counts one stall over 50 ms.
            const qint64 gap = now - last;
            longest = std::max(longest, gap);
            over50 += gap > 50'000'000 ? 1 : 0;
            last = now;
        });
    }
    // Discards the previous figures, so the first phase has to be printed before the second one
    // starts.
    void start() {
        clock.start();
        last = 0;
        longest = 0;
        over50 = 0;
        timer.start(1);
    }
    double longestMs() const { return static_cast<double>(longest) / 1e6; }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("MELODRIX_BINARY_DIR", MELODRIX_BINARY_DIR_PATH);
    // Has to precede the QApplication, whose constructor picks the platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    TestFolder base;
    test_support::makeUserDataFolder(base);
    // The process id keeps this run's channel apart from that of another run.
    const std::string key = "melodrix-hand-over-bench-" + std::to_string(getpid());
    shell::Application app(base.path(), test_support::templatesFolder(), key,
                           test_support::kSilentSynth);
    if (!app.start()) return 1;
    QTest::mouseClick(app.chooser()->cmdButt1.widget(), Qt::LeftButton);
    if (app.mainWindow() == nullptr) return 1;
    QTest::qWait(500);
    const std::string name =
        platform::dataFolderClaimKey(key, base.path()) + "-" + std::to_string(getuid());

    // Eight writers that never finish, for 6 s.
    StallMeter meter;
    std::atomic<bool> slowRunning = true;
    std::atomic<int> connections = 0;
    std::thread slow([&] {
        std::vector<int> fds(8, -1);
        while (slowRunning) {
            for (int& fd : fds) {
                pollfd p{fd, POLLIN, 0};
                // With a zero timeout, poll returns 0 while there is neither data nor a hang-up. A
                // dropped connection reports POLLHUP even though only POLLIN was asked for, so it
                // falls through to be closed and replaced.
                if (fd >= 0 && poll(&p, 1, 0) == 0) continue;  // still held
                if (fd >= 0) close(fd);
                fd = connectTo(name);
                // These six bytes lack the zero byte that ends each path in the flood below. A
                // count of 8 means no writer had to reconnect. MSG_NOSIGNAL turns a write to a
                // closed peer into an error instead of a fatal SIGPIPE.
                if (fd >= 0 && send(fd, "/a.kar", 6, MSG_NOSIGNAL) == 6) ++connections;
            }
            usleep(20000);
        }
        for (const int fd : fds) {
            if (fd >= 0) close(fd);
        }
    });
    meter.start();
    // qWait keeps the event loop turning, so the application and the meter's timer both run
    // meanwhile.
    QTest::qWait(6000);
    // Must be cleared before the join, which otherwise would never return.
    slowRunning = false;
    slow.join();
    std::printf(
        "8 slow writers, 6 s: %d connections, longest stall %.1f ms, stalls over 50 ms: %d\n",
        connections.load(), meter.longestMs(), meter.over50);

    // 10,000 hand-overs of missing files.
    constexpr int kCount = 10000;
    std::atomic<int> sent = 0;
    QElapsedTimer flood;
    flood.start();
    meter.start();
    std::thread sender([&] {
        for (int i = 0; i < kCount; ++i) {
            const std::string bytes =
                (base.path() / ("missing-" + std::to_string(i) + ".kar")).string() +
                std::string(1, '\0');
            const int fd = connectTo(name);
            // A failed connection is not retried; it shows only as a lower sent count.
            if (fd < 0) continue;
            if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(bytes.size()))
                ++sent;
            close(fd);
        }
    });
    int mostBoxes = 0;
    // For 10,000 files the awaited text ends in 9995, and it must match the message box's wording
    // exactly.
    const QString counted = QStringLiteral("Не удалось открыть ещё файлов: %1").arg(kCount - 5);
    bool allTold = false;
    while (flood.elapsed() < 180000 && !allTold) {
        QTest::qWait(20);
        int boxes = 0;
        // Boxes are sampled about every 20 ms, so one that opens and closes between two looks is
        // missed. Hidden widgets are listed too, hence the visibility test.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                ++boxes;
                allTold = allTold || box->text().endsWith(counted);
            }
        }
        mostBoxes = std::max(mostBoxes, boxes);
    }
    // This may block the window's thread, but no timer turn follows before the printing, so the
    // wait enters the elapsed time and not the longest stall.
    sender.join();
    std::printf(
        "%d hand-overs of missing files: %d sent, all told: %s after %.1f s, boxes open at most: "
        "%d, longest stall %.1f ms, stalls over 50 ms: %d\n",
        kCount, sent.load(), allTold ? "yes" : "no", static_cast<double>(flood.elapsed()) / 1000,
        mostBoxes, meter.longestMs(), meter.over50);
    // Replaced before the close, so that whatever the hook did is not run and main returns by
    // itself.
    app.mainWindow()->hooks().endProgram = [] {};
    app.mainWindow()->close();
    return 0;
}
