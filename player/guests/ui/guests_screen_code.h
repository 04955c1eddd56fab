// The guests' address and its QR code in a corner of the karaoke screen, so the room can scan
// it from the TV: shown while the guests' server runs and no song plays, hidden otherwise.
#pragma once

#include <QWidget>

class QLabel;

namespace melodrix::guests {

class GuestsHost;

class GuestsScreenCode : public QWidget {
    Q_OBJECT
public:
    // A child of `screen` (it follows the screen to the singers' monitor), in its lower right
    // corner.
    GuestsScreenCode(GuestsHost& host, QWidget& screen);

    // A song plays (the code gives the screen to the words) or not.
    void setSongPlaying(bool playing);
    QString address() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void place();

    GuestsHost& m_host;
    QWidget& m_screen;
    QLabel* m_code = nullptr;
    QLabel* m_address = nullptr;
    QString m_shown;
    bool m_playing = false;
};

}  // namespace melodrix::guests
