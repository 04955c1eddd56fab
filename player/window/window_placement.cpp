/*
 * Centres a window on its screen, rounding half pixels to the even neighbour.
 */
#include "player/window/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace melodrix::window {

int centredOffset(int outer, int inner) {
    const int difference = outer - inner;
    const int half = difference / 2;  // toward zero
    // A difference of 5 halves to 2 and stays 2; 7 halves to 3 and becomes 4, and -7 becomes -4.
    if (difference % 2 == 0 || half % 2 == 0) return half;
    return half + (difference > 0 ? 1 : -1);
}

void centreWindow(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    window->move(area.left() + centredOffset(area.width(), window->width()),
                 area.top() + centredOffset(area.height(), window->height()));
}

}  // namespace melodrix::window
