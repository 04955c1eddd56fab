// The card between two guests' songs: "Следующий: <singer> — <title>" over the window for a
// few seconds, then the song starts; a click or Enter starts it at once, Esc stops the
// sequence. Names are shown as text, never as markup.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace melodrix::guests {

class NextSingerCard : public QWidget {
    Q_OBJECT
public:
    NextSingerCard(const QString& singer, const QString& title, QWidget* parent, int seconds = 10);

    QString text() const;
    int secondsLeft() const { return m_left; }

signals:
    // Exactly one of them, once; the card then closes itself.
    void start();
    void stopped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(bool go);
    void place();
    void showLeft();

    QLabel* m_text = nullptr;
    QLabel* m_hint = nullptr;
    QTimer m_tick;
    int m_left;
    bool m_done = false;
};

}  // namespace melodrix::guests
