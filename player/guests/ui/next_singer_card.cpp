/*
 * Shows the next singer and song over the parent and counts down once a second. The timer, a key
 * and a mouse click all end in finish(), which emits one signal and closes the card. The
 * constructor starts the countdown, shows the card and takes the focus, so the caller has nothing
 * more to call than connect().
 */
#include "player/guests/ui/next_singer_card.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace melodrix::guests {

NextSingerCard::NextSingerCard(const QString& singer, const QString& title, QWidget* parent,
                               int seconds)
    : QWidget(parent), m_left(seconds) {
    setObjectName(QStringLiteral("nextSingerCard"));
    setAttribute(Qt::WA_StyledBackground);
    // close() also deletes the card, so whoever keeps a pointer to it must expect it to go away.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral(
        "#nextSingerCard { background: rgba(16, 24, 40, 235); border: 2px solid #fdb022;"
        " border-radius: 12px; }"
        "QLabel { color: #f2f4f7; background: transparent; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    QFont big = m_text->font();
    big.setPointSize(24);
    big.setBold(true);
    m_text->setFont(big);
    // One arg() call fills both places at once, so a "%2" inside a name stays as typed.
    m_text->setText(QStringLiteral("Следующий: %1 — %2").arg(singer, title));
    layout->addWidget(m_text);
    m_hint = new QLabel(this);
    m_hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_hint);
    showLeft();
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // With 10 seconds the hint counts from 10 down to 1, and the tenth tick ends the card.
        if (--m_left <= 0) {
            finish(true);
        } else {
            showLeft();
        }
    });
    m_tick.start();
    if (parent != nullptr) parent->installEventFilter(this);
    place();
    show();
    raise();
    setFocus();
}

QString NextSingerCard::text() const { return m_text->text(); }

void NextSingerCard::showLeft() {
    m_hint->setText(
        QStringLiteral("Начнётся через %1 с. Enter или щелчок — сейчас, Esc — стоп.").arg(m_left));
}

void NextSingerCard::place() {
    QWidget* p = parentWidget();
    if (p == nullptr) return;
    // Leaves 20 pixels on each side, up to 900: a parent 800 wide gives 760, one 1000 wide gives
    // 900.
    const int width = std::min(p->width() - 40, 900);
    // The wrapped text makes the height depend on the width. A layout without such a dependence
    // returns -1, and the size hint is used.
    resize(width, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
    move((p->width() - this->width()) / 2, (p->height() - height()) / 2);
}

bool NextSingerCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void NextSingerCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finish(true);
            return;
        case Qt::Key_Escape:
            finish(false);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void NextSingerCard::mousePressEvent(QMouseEvent* /*event*/) { finish(true); }

void NextSingerCard::finish(bool go) {
    // Set before the signal goes out, so a key or click that arrives before the deletion, or from
    // within a slot, cannot produce a second outcome.
    if (m_done) return;
    m_done = true;
    m_tick.stop();
    if (go) {
        emit start();
    } else {
        emit stopped();
    }
    // Comes after the signal, so connected slots still find the card open.
    close();
}

}  // namespace melodrix::guests
