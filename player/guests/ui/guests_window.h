// The host's small window: the guests' address with its QR code, the queue in play order, and
// the host's hand on it (up, down, remove, skip).
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QListWidget;

namespace melodrix::guests {

class GuestsHost;

// `text` as a QR code: black modules on white with the quiet zone, `scale` pixels a module.
// A null image when the text does not fit a QR code.
QImage qrCodeImage(const QString& text, int scale = 6);

class GuestsWindow : public QWidget {
    Q_OBJECT
public:
    explicit GuestsWindow(GuestsHost& host, QWidget* parent = nullptr);

    QListWidget* queueList() const { return m_queue; }

private:
    void showAddress();
    void showQueue();

    GuestsHost& m_host;
    QLabel* m_address = nullptr;
    QLabel* m_code = nullptr;
    QLabel* m_now = nullptr;
    QListWidget* m_queue = nullptr;
};

}  // namespace melodrix::guests
