#include "player/files/ui/away_from_window.h"

#include <system_error>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>

namespace melodrix::files {

void runAwayFromWindow(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&] {
            work();
            // Posted: the loop may not be running yet; it quits when it gets there.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        work();
        return;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the program quits; the work is waited for all the same.
    worker.join();
}

}  // namespace melodrix::files
