#include "player/window/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace melodrix::window {

void centreWindow(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() + (area.height() - window->height()) / 2);
}

}  // namespace melodrix::window
