/*
 * Draws a small panel with a prompt, a QR code and the address in the lower right corner of the
 * screen widget. refresh() decides what is seen: it takes the address from the host, redraws the
 * code if that address changed, then shows or hides the panel. The constructor, the host's
 * runningChanged signal and setSongPlaying() call it. The position is worked out anew when the
 * panel is shown and, through an event filter, when the screen is resized.
 */
#include "player/guests/ui/guests_screen_code.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "player/guests/ui/guests_host.h"
#include "player/guests/ui/guests_window.h"

namespace melodrix::guests {

namespace {
// Small enough to stay below the next singer's card on the window's own size.
constexpr int kMargin = 8;
}  // namespace

GuestsScreenCode::GuestsScreenCode(GuestsHost& host, QWidget& screen)
    : QWidget(&screen), m_host(host), m_screen(screen) {
    setObjectName(QStringLiteral("guestsScreenCode"));
    // Clicks go to the screen below (its stop request), as for the words.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QWidget subclass needs this attribute to paint the background and border of its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#guestsScreenCode { background-color: rgba(0, 0, 0, 170); border: 1px solid #9AA8BC;"
        " border-radius: 6px; } QLabel { color: #FFFFFF; font-size: 11px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    auto* hint = new QLabel(QStringLiteral("Заказать песню с телефона:"), this);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    m_code = new QLabel(this);
    m_code->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_code);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("guestsScreenAddress"));
    m_address->setTextFormat(Qt::PlainText);
    m_address->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_address);
    screen.installEventFilter(this);
    connect(&host, &GuestsHost::runningChanged, this, [this] { refresh(); });
    refresh();
}

QString GuestsScreenCode::address() const { return m_address->text(); }

void GuestsScreenCode::setSongPlaying(bool playing) {
    m_playing = playing;
    refresh();
}

void GuestsScreenCode::refresh() {
    const QString address = m_host.running() ? m_host.address() : QString();
    if (address != m_shown) {
        // A new start has a new token: the old code must not stay on the screen.
        m_shown = address;
        m_address->setText(address);
        const QImage code = address.isEmpty() ? QImage() : qrCodeImage(address, 3);
        m_code->setPixmap(code.isNull() ? QPixmap() : QPixmap::fromImage(code));
        // The labels have new contents, so the panel takes its new size before place() reckons the
        // corner from it.
        adjustSize();
    }
    const bool shown = !address.isEmpty() && !m_playing;
    setVisible(shown);
    if (shown) {
        place();
        raise();
    }
}

void GuestsScreenCode::place() {
    // On an 800 by 600 screen a panel of 150 by 180 goes to 642, 412. One larger than the screen
    // starts at 0, so its top left part stays in view.
    move(std::max(0, m_screen.width() - width() - kMargin),
         std::max(0, m_screen.height() - height() - kMargin));
}

bool GuestsScreenCode::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_screen && event->type() == QEvent::Resize) place();
    // The filter only watches: the base result lets the screen handle its own resize.
    return QWidget::eventFilter(watched, event);
}

}  // namespace melodrix::guests
