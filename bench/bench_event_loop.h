// Waiting inside a benchmark that drives Qt objects: the event loop turns until a condition
// holds or a time limit passes.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace melodrix::bench {

// Runs the event loop until `done` says so or `limitMs` passes. The loop sleeps until an event
// comes; `pollMs` > 0 wakes it that often, for conditions that raise no event.
template <typename Pred>
void runUntil(Pred done, int limitMs, int pollMs = 0) {
    QElapsedTimer timer;
    timer.start();
    QTimer tick;
    if (pollMs > 0) tick.start(pollMs);
    QTimer limit;
    limit.start(limitMs);
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace melodrix::bench
