// Guests' songs between the songs of a sequence: when a song plays to its end and a guest
// waits, the next singer's card shows and that guest's song follows; the play list's or auto
// play's next song waits its turn. Esc on the card ends the sequence. With nobody waiting the
// sequence goes on as it would without guests.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "player/guests/ui/guest_songs.h"

class QWidget;

namespace melodrix::guests {

class GuestsHost;
class NextSingerCard;

class GuestTurns : public QObject {
    Q_OBJECT
public:
    // `play` starts a guest's song (false when it cannot: the song is gone); `endSequence`
    // ends the sequence with the panel back. The card shows over `window`.
    GuestTurns(GuestsHost& host, QWidget& window, std::function<bool(const GuestSongPlace&)> play,
               std::function<void()> endSequence);

    // A song played to its end: true when a guest's turn comes first (the card shows).
    bool take();
    // A song ended in any way: it is no longer the guests' song now.
    void songEnded();
    NextSingerCard* card() const;
    // How long the card shows.
    int cardSeconds = 10;
    // Where the singers look: the lyric screen's widget. When a singers' screen has taken it
    // to another monitor, the card shows there too, for the singers to read; the host's card
    // on the main window keeps the keys and the click.
    std::function<QWidget*()> singersView;

private:
    void startNext();

    GuestsHost& m_host;
    QWidget& m_window;
    std::function<bool(const GuestSongPlace&)> m_play;
    std::function<void()> m_endSequence;
    QPointer<NextSingerCard> m_card;
};

}  // namespace melodrix::guests
