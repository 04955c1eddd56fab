// Work that may take longer than the window may stand still (reading and walking a large song
// file) runs on a thread of its own while the window's event loop turns: the window repaints
// and its timers run. The user's input waits until the work is done, so nothing the user does
// acts on a half-prepared song; it is handled then, not lost.
#pragma once

#include <functional>
#include <future>
#include <type_traits>
#include <utility>

namespace melodrix::files {

// Runs `work` on another thread and turns the event loop, without user input, until it ends.
// Runs it here when no thread can be started.
void runAwayFromWindow(const std::function<void()>& work);

// `work` away from the window: its result, or what it threw rethrown here. `work` must touch no
// widget and nothing that the window's handlers change.
template <class Work>
std::invoke_result_t<Work&> awayFromWindow(Work work) {
    std::packaged_task<std::invoke_result_t<Work&>()> task(std::move(work));
    auto result = task.get_future();
    runAwayFromWindow([&task] { task(); });
    return result.get();
}

}  // namespace melodrix::files
