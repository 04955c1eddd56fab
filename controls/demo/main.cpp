// A small window with each of the four controls, created by identifier as the program does;
// prints every Click with the control and its value. `--quit-after MS` ends it on its own
// (for screenshots under Xvfb).
#include "platform/base/file_error.h"
#include "platform/components/control_host.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

using namespace melodrix::components;

namespace {

// Flushes after the line because stdout is buffered in blocks when it goes to a pipe or a file;
// without it the clicks would appear there only when the buffer fills or the program ends.
void report(const QString& name, bool value) {
    std::printf("Click %s Value=%s\n", name.toUtf8().constData(), value ? "True" : "False");
    std::fflush(stdout);
}

// The parent owns the label, so callers may drop the returned pointer or use it for further set-up
// such as a fixed width.
QLabel* label(QWidget* parent, const QString& text, int x, int y) {
    auto* result = new QLabel(text, parent);
    result->setStyleSheet(QStringLiteral("color: #d8d8d8;"));
    result->move(x, y);
    return result;
}

// Lays out every control at fixed pixel positions. The order of onClick and setValue matters,
// since setting a button's value raises Click: a handler connected first also reports the starting
// value, one connected later does not.
void build(QWidget& window, ControlHost& host) {
    label(&window, QStringLiteral("cmdButt (Dorvane)"), 16, 12);
    const QString captions[] = {QStringLiteral("OK"), QStringLiteral("End Program"),
                                QStringLiteral("Play"), QStringLiteral("Find Lyric"),
                                QStringLiteral("Add Lyric")};
    for (int i = 0; i < 5; ++i) {
        ButtonHandle button = host.createButton(&window);
        button.setCaption(captions[i]);
        // Buttons stand 88 pixels apart: x is 16, 104, 192, 280 and 368.
        button.widget()->move(16 + i * 88, 34);
        // The caption is filled in last, so a percent sign followed by a digit in it would not be
        // taken for a place marker.
        const QString name = QStringLiteral("cmdButt(%1) \"%2\"").arg(i).arg(captions[i]);
        // The handle and the name are captured by value because both loop variables are gone by
        // the time a click comes.
        button.onClick([button, name] { report(name, button.value()); });
        if (i == 3) {
            button.setRadio(true);  // a toggle button
            // The handler is already connected, so this prints a Click line with Value=True before
            // the window is shown.
            button.setValue(true);
        }
        if (i == 4) {
            button.setEnabled(false);
        }
    }

    label(&window, QStringLiteral("cmdButtCheck (Tessaly)"), 16, 76);
    const QString sides[][2] = {
        {QStringLiteral("LG disk karaoke"), QStringLiteral("Karaoke - файл")},
        {QStringLiteral("Окно (75%)"), QStringLiteral("Полный экран")},
        {QStringLiteral("Слайд - Шоу"), QStringLiteral("Видео клип")}};
    for (int i = 0; i < 3; ++i) {
        const int y = 100 + i * 32;
        // The left text runs from x 16 to 126, which leaves 4 pixels before the switch at 130.
        label(&window, sides[i][0], 16, y + 4)->setFixedWidth(110);
        ButtonHandle toggle = host.createSwitch(&window);
        toggle.setRadio(true);
        toggle.widget()->move(130, y);
        label(&window, sides[i][1], 210, y + 4);
        const QString name = QStringLiteral("cmdButtCheck(%1)").arg(i);
        toggle.onClick([toggle, name] { report(name, toggle.value()); });
        // Raises Click for all three switches, also for the two set to false, so False, True,
        // False are printed at start.
        toggle.setValue(i == 1);
    }

    label(&window, QStringLiteral("Check (Mirello)"), 16, 200);
    auto* checks = new QWidget(&window);  // the check box's own black panel
    checks->setGeometry(16, 222, 320, 120);
    checks->setStyleSheet(QStringLiteral("background: black;"));
    const QString checkCaptions[] = {QStringLiteral("Полужирный"), QStringLiteral("Наклонный"),
                                     QStringLiteral("Побуквенная заливка текста"),
                                     QStringLiteral("Infinite Play"), QStringLiteral("->")};
    for (int i = 0; i < 5; ++i) {
        CheckBoxHandle check = host.createCheckBox(checks);
        check.setCaption(checkCaptions[i]);
        check.setRadio(i != 4);  // the arrow is a push box
        // Set before the handler is connected, so the starting values print nothing.
        check.setValue(i == 0 || i == 2);
        check.setEnabled(i != 3);
        // Fills columns of three, relative to the black panel: i = 2 lands at (8, 60), i = 4 in
        // the second column at (198, 34).
        check.widget()->move(8 + (i / 3) * 190, 8 + (i % 3) * 26);
        const QString name = QStringLiteral("Check(%1) \"%2\"").arg(i).arg(checkCaptions[i]);
        check.onClick([check, name] { report(name, check.value()); });
    }

    label(&window, QStringLiteral("Rainbow (Rainbows.Rainbow)"), 360, 76);
    RainbowHandle rainbow = host.createRainbow(&window);
    rainbow.widget()->setGeometry(360, 100, 240, 242);
    rainbow.setEnabled(true);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Melodrix controls"));
    // The selector names the object, so the background stays off the child widgets; it must match
    // the object name set below.
    window.setStyleSheet(QStringLiteral("QWidget#demo { background: #2b3240; }"));
    window.setObjectName(QStringLiteral("demo"));
    window.setGeometry(0, 0, 620, 360);
    ControlHost host;
    try {
        build(window, host);
    } catch (const melodrix::FileError& error) {
        std::fprintf(stderr, "controls_demo: %s\n", error.what());
        return 1;
    }
    window.show();
    // Stops one short of the end so that argv[i + 1] exists; the option given last, without a
    // number, is ignored. The timer can fire only once exec() runs the event loop.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--quit-after") {
            QTimer::singleShot(std::stoi(argv[i + 1]), &application, &QApplication::quit);
        }
    }
    return application.exec();
}
