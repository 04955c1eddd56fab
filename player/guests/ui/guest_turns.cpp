/*
 * Runs a guest's turn between two songs of a sequence. take() finishes the song before and, if
 * somebody waits, shows a card; the card's start signal leads to startNext(), its stopped signal
 * to the end of the sequence. A non-null m_card means a turn already waits for its answer, and
 * both take() and songEnded() check it so as to leave the queue alone.
 */
#include "player/guests/ui/guest_turns.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "player/guests/ui/guests_host.h"
#include "player/guests/ui/next_singer_card.h"

namespace melodrix::guests {

namespace {
Q_LOGGING_CATEGORY(logTurns, "melodrix.guests")
}

GuestTurns::GuestTurns(GuestsHost& host, QWidget& window,
                       std::function<bool(const GuestSongPlace&)> play,
                       std::function<void()> endSequence)
    : QObject(&window),
      m_host(host),
      m_window(window),
      m_play(std::move(play)),
      m_endSequence(std::move(endSequence)) {}

NextSingerCard* GuestTurns::card() const { return m_card.data(); }

void GuestTurns::songEnded() {
    // After a normal end the turn is already taken: the card's song is not "now" yet.
    if (!m_host.running() || m_card) return;
    m_host.book().change([](GuestQueue& q) {
        q.finishNow();
        return 0;
    });
}

bool GuestTurns::take() {
    if (!m_host.running()) return false;
    if (m_card) return true;
    // The head of the queue is only looked at here; startNext() takes it. A guest whose card is
    // stopped therefore stays in the queue.
    const auto next = m_host.book().change([](GuestQueue& q) {
        q.finishNow();
        return q.waiting().empty() ? std::optional<QueuedSong>()
                                   : std::optional(q.waiting().front());
    });
    if (!next) return false;
    m_card = new NextSingerCard(QString::fromStdString(next->singer),
                                QString::fromStdString(next->title), &m_window, cardSeconds);
    connect(m_card, &NextSingerCard::start, this, [this] { startNext(); });
    connect(m_card, &NextSingerCard::stopped, this, [this] { m_endSequence(); });
    QWidget* view = singersView ? singersView() : nullptr;
    if (view != nullptr && view->window() != m_window.window()) {
        auto* shown = new NextSingerCard(QString::fromStdString(next->singer),
                                         QString::fromStdString(next->title), view, cardSeconds);
        shown->setFocusPolicy(Qt::NoFocus);
        shown->clearFocus();
        shown->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The second card's own signals are not connected; it goes when the first one is
        // destroyed, whichever way that was answered.
        connect(m_card, &QObject::destroyed, shown, &QWidget::close);
        m_card->setFocus();
    }
    return true;
}

void GuestTurns::startNext() {
    const auto song = m_host.book().change([](GuestQueue& q) { return q.takeNext(); });
    if (song) {
        const auto place = m_host.placeOf(song->songId);
        if (place && m_play(*place)) return;
        qCInfo(logTurns) << "a guest's song is not here any more:"
                         << QString::fromStdString(song->title);
    }
    // The song was taken off the queue but did not start, so it must not stay behind as the one
    // playing now.
    m_host.book().change([](GuestQueue& q) {
        q.finishNow();
        return 0;
    });
    // The card closes itself after this: the next guest's card, else the sequence ends.
    QTimer::singleShot(0, this, [this] {
        // Deferred because m_card is still set while the card emits start: called at once, take()
        // would return true with no new card.
        if (!take()) m_endSequence();
    });
}

}  // namespace melodrix::guests
