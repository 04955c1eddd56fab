/*
 * Builds the host's window and draws QR codes. The window keeps no queue of its own: the buttons
 * change the host's book, and showQueue() rebuilds the list from that book on the host's
 * queueChanged signal. showAddress() does the same for the address and its code on runningChanged.
 * List rows stand in the order of the waiting songs, which is why a row number can serve as an
 * index into the queue.
 */
#include "player/guests/ui/guests_window.h"

#include <qrencode.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "player/guests/ui/guests_host.h"

namespace melodrix::guests {

// Version 0 lets the library pick the smallest code that holds the text, and the last argument
// keeps upper and lower case apart. The library returns null when it cannot encode the text, and
// the caller gets a null image.
QImage qrCodeImage(const QString& text, int scale) {
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (code == nullptr) return {};
    constexpr int kQuiet = 4;
    // The quiet zone is added on both sides: a code of 21 modules at scale 6 gives (21 + 8) * 6 =
    // 174 pixels.
    const int side = (code->width + 2 * kQuiet) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white has to be painted before the black modules.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a byte tells whether the module is black; the other bits describe
            // its role in the code and must be masked off.
            if ((code->data[y * code->width + x] & 1) != 0) {
                painter.fillRect((x + kQuiet) * scale, (y + kQuiet) * scale, scale, scale,
                                 Qt::black);
            }
        }
    }
    QRcode_free(code);
    return image;
}

GuestsWindow::GuestsWindow(GuestsHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window), m_host(host) {
    setObjectName(QStringLiteral("guestsWindow"));
    setWindowTitle(QStringLiteral("Гости"));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("Гости заказывают песни с телефона: наведите камеру "
                                           "на код или откройте адрес в браузере."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("guestsCode"));
    m_code->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_code);
    m_address = new QLabel(this);
    m_address->setObjectName(QStringLiteral("guestsAddress"));
    m_address->setTextFormat(Qt::PlainText);
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_address);
    m_now = new QLabel(this);
    m_now->setTextFormat(Qt::PlainText);  // guests' names are text, never markup
    layout->addWidget(m_now);
    layout->addWidget(new QLabel(QStringLiteral("Дальше:"), this));
    m_queue = new QListWidget(this);
    m_queue->setObjectName(QStringLiteral("guestsQueue"));
    layout->addWidget(m_queue, 1);
    auto* buttons = new QHBoxLayout;
    // Passing the window as the context ends the connection when the window is destroyed.
    auto button = [&](const QString& text, auto action) {
        auto* b = new QPushButton(text, this);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, action);
    };
    auto row = [this] { return m_queue->currentRow(); };
    button(QStringLiteral("Выше"), [this, row] {
        const int r = row();
        // The row is -1 when nothing is selected and 0 for the top song; neither can move up.
        if (r <= 0) return;
        m_host.book().change([r](GuestQueue& q) {
            q.move(static_cast<std::size_t>(r), static_cast<std::size_t>(r - 1));
            return 0;
        });
        // The selection follows the moved song, so repeated clicks carry it further. This holds
        // whether the list is rebuilt before or after this line, as showQueue() keeps the row
        // number.
        m_queue->setCurrentRow(r - 1);
    });
    button(QStringLiteral("Ниже"), [this, row] {
        const int r = row();
        // The last song has nothing below it: with three songs, row 2 gives 3 >= 3 and stops here.
        if (r < 0 || r + 1 >= m_queue->count()) return;
        m_host.book().change([r](GuestQueue& q) {
            q.move(static_cast<std::size_t>(r), static_cast<std::size_t>(r + 1));
            return 0;
        });
        m_queue->setCurrentRow(r + 1);
    });
    button(QStringLiteral("Убрать"), [this, row] {
        const int r = row();
        if (r < 0) return;
        m_host.book().change([r](GuestQueue& q) {
            q.remove(static_cast<std::size_t>(r));
            return 0;
        });
    });
    button(QStringLiteral("Пропустить"), [this] {
        m_host.book().change([](GuestQueue& q) {
            q.skipNext();
            return 0;
        });
    });
    layout->addLayout(buttons);
    connect(&m_host, &GuestsHost::queueChanged, this, [this] { showQueue(); });
    connect(&m_host, &GuestsHost::runningChanged, this, [this] { showAddress(); });
    // The signals report later changes only, so the present state is read once here.
    showAddress();
    showQueue();
    resize(420, 640);
}

void GuestsWindow::showAddress() {
    const QString address = m_host.address();
    m_address->setText(address.isEmpty() ? QStringLiteral("Гости выключены") : address);
    const QImage code = address.isEmpty() ? QImage() : qrCodeImage(address);
    m_code->setPixmap(code.isNull() ? QPixmap() : QPixmap::fromImage(code));
}

void GuestsWindow::showQueue() {
    // clear() loses the current row, so its number is kept for the end of the method.
    const int current = m_queue->currentRow();
    m_queue->clear();
    m_host.book().read([this](const GuestQueue& q) {
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls a guest's name containing "%2" would itself be replaced.
        m_now->setText(q.now() ? QStringLiteral("Сейчас поёт: %1 — %2")
                                     .arg(QString::fromStdString(q.now()->singer),
                                          QString::fromStdString(q.now()->title))
                               : QStringLiteral("Сейчас поёт: —"));
        for (const auto& s : q.waiting()) {
            // QListWidget items are plain text.
            m_queue->addItem(QStringLiteral("%1 — %2").arg(QString::fromStdString(s.singer),
                                                           QString::fromStdString(s.title)));
        }
        return 0;
    });
    // The row number is restored, not the song: after row 1 is removed, the next song is selected
    // there. If the last row was removed, nothing is selected.
    if (current >= 0 && current < m_queue->count()) m_queue->setCurrentRow(current);
}

}  // namespace melodrix::guests
