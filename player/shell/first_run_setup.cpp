/*
 * Shows a fixed-size, hand-painted window whose single button sets up the user's folder and passes
 * control on. The constructor lays out the labels and the button by absolute coordinates, and
 * open() places and shows the result. Button click, Return and Enter meet in Command3_Click, while
 * Esc and the window manager's close go straight to closeEvent. The flag m_continued tells these
 * two ways out apart, so one run of the window ends in either the chooser callback or the end
 * callback. Both callbacks may be empty and are tested before they are called.
 */
#include "player/shell/first_run_setup.h"

#include <system_error>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include "platform/base/file_error.h"
#include "player/disc/song_index.h"
#include "player/settings/cp1251.h"
#include "player/settings/record_file.h"
#include "player/settings/settings_file.h"
#include "player/settings/settings_record.h"
#include "player/window/decor.h"
#include "player/window/label_drag.h"
#include "player/window/slot_guard.h"
#include "player/window/user_data_folder.h"
#include "player/window/window_placement.h"

namespace melodrix::shell {

namespace fs = std::filesystem;

FirstRunSetup::FirstRunSetup(std::string userDataFolder, fs::path programDataFolder,
                             std::function<void()> openChooser, std::function<void()> endProgram,
                             QWidget* parent)
    : QWidget(parent),
      m_userDataFolder(std::move(userDataFolder)),
      m_programData(std::move(programDataFolder)),
      m_openChooser(std::move(openChooser)),
      m_endProgram(std::move(endProgram)) {
    setObjectName(QStringLiteral("lForm"));
    setWindowTitle(QStringLiteral("Установка программы"));
    // A real top-level: a parentless tool window gets no view under some compositors
    // (weston's Xwayland), and the program would run with nothing on screen.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The children have fixed coordinates and no layout, so a resized window would leave them out
    // of place.
    setFixedSize(kWidth, kHeight);
    m_drag = new window::LabelDrag(this, true, this);

    // LabelMove(4): the purple band behind the title.
    auto* band = new QLabel(this);
    band->setObjectName(QStringLiteral("LabelMove4"));
    // With a width of 438 the band is 370 wide, which leaves 34 pixels free on either side.
    band->setGeometry(34, 54, kWidth - 68, 74);
    band->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgba(96, 32, 128, 0),"
        " stop:0.5 rgba(112, 40, 150, 200), stop:1 rgba(96, 32, 128, 0)); border-radius: 10px;"));
    QFont titleFont(QStringLiteral("DejaVu Serif"));
    titleFont.setPixelSize(54);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    // LabelMove(0) is the blue copy, 2 pixels right and down; LabelMove(1) the red one above.
    for (int i : {0, 1}) {
        auto* title = new QLabel(QStringLiteral("Melodrix"), this);
        title->setObjectName(QStringLiteral("LabelMove%1").arg(i));
        title->setFont(titleFont);
        title->setAlignment(Qt::AlignCenter);
        // Both copies span the whole width and centre their text, so the offset of 2 shows as a
        // shadow. Siblings created later lie on top: blue at (2, 56) is made first and red at (0,
        // 54) covers it.
        title->setGeometry(i == 0 ? 2 : 0, i == 0 ? 56 : 54, kWidth, 74);
        title->setStyleSheet(i == 0 ? QStringLiteral("color: #2040E0; background: transparent;")
                                    : QStringLiteral("color: #E82020; background: transparent;"));
        m_drag->attach(title);
    }
    m_drag->attach(band);
    auto* version = new QLabel(QStringLiteral("v1.2 Video for LG Karaoke 3.11"), this);
    version->setObjectName(QStringLiteral("LabelMove3"));
    version->setGeometry(0, 140, kWidth, 22);
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral(
        "color: #FFFF00; font-family: 'DejaVu Sans'; font-size: 14px; background: transparent;"));
    m_drag->attach(version);

    Command3 = new QPushButton(QStringLiteral("Продолжить"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    // Centred by hand: (438 - 150) / 2 puts the left edge at 144.
    Command3->setGeometry((kWidth - 150) / 2, 282, 150, 34);
    Command3->setCursor(Qt::PointingHandCursor);
    Command3->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1030C0; font-family: 'DejaVu Sans'; font-size: 13px;"
        " font-weight: bold; border: 1px solid #30343C; border-radius: 7px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E4E8EE, stop:0.35 #FFFFFF,"
        " stop:1 #8C929C); }"
        "QPushButton:pressed { color: #D01010; background: qlineargradient(x1:0, y1:0, x2:0,"
        " y2:1, stop:0 #B8BCC4, stop:0.5 #50545C, stop:1 #A8ACB4); }"));
    // The window's default button: Enter continues wherever the focus is.
    Command3->setDefault(true);
    connect(Command3, &QPushButton::clicked, this,
            window::guarded(this, &FirstRunSetup::Command3_Click));
}

void FirstRunSetup::open() {
    // Placed before it is shown, so the window does not appear elsewhere first and then jump.
    window::centreWindow(this);
    show();
}

void FirstRunSetup::Command3_Click() {
    // Throws FileError when, for example, a template is missing. Then nothing below runs: the
    // window stays open, m_continued stays false and the chooser is not called.
    window::createUserDataFolder(m_userDataFolder, m_programData);
    // Must be set before close(), which delivers the close event at once; otherwise closeEvent
    // would take this for a cancelled setup and end the program.
    m_continued = true;
    close();
    if (m_openChooser) {
        m_openChooser();
    }
}

void FirstRunSetup::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closed by the window manager (Alt+F4, its close button): no chooser follows, so the
    // program ends rather than run on without a window.
    if (!m_continued && m_endProgram) {
        // Runs inside the close event, before Qt hides the window.
        m_endProgram();
    }
}

void FirstRunSetup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Goes through the button, so the keys take the same guarded slot as a mouse click
            // instead of calling Command3_Click directly.
            Command3->click();
            return;
        case Qt::Key_Escape:
            close();  // as the window manager's close
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void FirstRunSetup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    window::decor::paintBackdrop(painter, rect());
    painter.setRenderHint(QPainter::Antialiasing);
    // A few notes drifting along the staff lines.
    painter.setPen(Qt::NoPen);
    const QColor note(0xF2, 0xC9, 0x4C, 60);
    painter.setBrush(note);
    const QPointF heads[] = {{60, 300}, {110, 270}, {330, 250}, {380, 285}};
    for (const QPointF& head : heads) {
        // The tilt applies to the head alone; without save and restore the stem would be rotated
        // too, and the shifts would add up from note to note.
        painter.save();
        painter.translate(head);
        painter.rotate(-20);
        painter.drawEllipse(QRectF(-7, -5, 14, 10));
        painter.restore();
        // Drawn in window coordinates again: for the head at (60, 300) the stem covers x 65 to 67
        // and y 266 to 300, ending at the height of the head's centre.
        painter.fillRect(QRectF(head.x() + 5, head.y() - 34, 2, 34), note);
    }
    painter.setPen(QPen(QColor(0x9A, 0xA8, 0xBC, 90), 1));
    painter.drawLine(40, 178, kWidth - 40, 178);
}

}  // namespace melodrix::shell
