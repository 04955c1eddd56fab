// One search of a song list, as both sources run it: the busy flag held while it walks, its
// button captioned to stop it, a look at pending events at each poll (so the user can stop it)
// and a progress report every 100 ms; releasing the button asks it to stop.
#pragma once

#include <functional>

#include <QElapsedTimer>

namespace melodrix::window {
struct SharedState;
}
namespace melodrix::components {
class ButtonHandle;
}

namespace melodrix::sources {

// How often a running search reports how far it got, in ms.
inline constexpr int kSearchProgressMs = 100;

class SearchRun {
public:
    // Begins: the busy flag set, the stop flag cleared, `button` captioned to stop the search.
    // `progress` (may be empty) shows how far the walk got.
    SearchRun(window::SharedState& state, const components::ButtonHandle& button,
              std::function<void()> progress);
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // At each poll of the walk: the progress when 100 ms have passed since it was last shown,
    // then pending events; true when the user asked the search to stop.
    bool pollAborted();
    // Ends the search: the stop flag and the busy flag cleared.
    void finish();

    // The button of a running search released: the search is asked to stop at its next poll
    // and the button gets its Find caption back.
    static void askToStop(window::SharedState& state, const components::ButtonHandle& button);

private:
    window::SharedState& m_state;
    std::function<void()> m_progress;
    QElapsedTimer m_sinceProgress;
};

}  // namespace melodrix::sources
