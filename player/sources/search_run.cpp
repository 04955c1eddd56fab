/*
 * Lets a long list walk run on the event loop's thread and still be stopped. The walk calls
 * pollAborted regularly; that call delivers pending events, among them the button release that
 * leads to askToStop, and reports the raised flag. The caller must call finish at the end, as no
 * destructor clears busy.
 */
#include "player/sources/search_run.h"

#include <utility>

#include <QCoreApplication>
#include <QString>

#include "platform/components/control_handle.h"
#include "player/sources/source_texts.h"
#include "player/window/shared_state.h"

namespace melodrix::sources {

SearchRun::SearchRun(window::SharedState& state, const components::ButtonHandle& button,
                     std::function<void()> progress)
    : m_state(state), m_progress(std::move(progress)) {
    m_state.busy = true;
    m_state.searchAbort = false;
    button.setCaption(QString::fromUtf8(kAbortFindCaption));
    m_sinceProgress.start();
}

bool SearchRun::pollAborted() {
    if (m_progress && m_sinceProgress.elapsed() >= kSearchProgressMs) {
        m_progress();
        // Restarted after the report, so its own duration does not count towards the next
        // interval.
        m_sinceProgress.start();
    }
    QCoreApplication::processEvents();
    return m_state.searchAbort;
}

void SearchRun::finish() {
    m_state.searchAbort = false;
    m_state.busy = false;
}

void SearchRun::askToStop(window::SharedState& state, const components::ButtonHandle& button) {
    state.searchAbort = true;
    button.setCaption(QString::fromUtf8(kFindCaption));
}

}  // namespace melodrix::sources
