/*
 * Turns mouse events on a label into moves of a widget. The event filter first offers a press to
 * the window system; if that declines, Label_DownMove records the start at the press and shifts
 * the widget at each later move until release clears the flag. The same function serves press and
 * move, told apart by the dragging flag alone.
 */
#include "player/window/label_drag.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace melodrix::window {

LabelDrag::LabelDrag(QWidget* moved, bool raiseOnPress, QObject* parent)
    : QObject(parent), m_moved(moved), m_raiseOnPress(raiseOnPress) {}

void LabelDrag::Label_DownMove(Qt::MouseButtons button, int x, int y, int rightLimit,
                               int bottomLimit, int leftLimit, int topLimit) {
    // An exact comparison: a move with left and right both held is ignored, though the drag stays
    // on.
    if (button != Qt::LeftButton) {
        return;
    }
    if (!m_dragging) {
        m_target = m_moved->pos();
        m_offset = QPoint(-x, -y);
        if (m_raiseOnPress) {
            m_moved->raise();
        }
        m_dragging = true;
        return;
    }
    // The pointer position is relative to the label, which travels with the item, so each step
    // adds the distance from the press point to the last place. With the item at 50 and the press
    // at 5, a move to 35 gives 50 + 35 - 5 = 80.
    int left = m_target.x() + x + m_offset.x();
    int top = m_target.y() + y + m_offset.y();
    if (left < leftLimit) {
        left = leftLimit;
    }
    if (top < topLimit) {
        top = topLimit;
    }
    // The far edges are applied last and win when the item is larger than the limits: 500 wide
    // within 0..400 ends at left -100.
    if (left > rightLimit - m_moved->width()) {
        left = rightLimit - m_moved->width();
    }
    if (top > bottomLimit - m_moved->height()) {
        top = bottomLimit - m_moved->height();
    }
    m_moved->move(left, top);
    m_target = m_moved->pos();
}

void LabelDrag::release(Qt::MouseButtons button) {
    if (button == Qt::LeftButton) {
        m_dragging = false;
    }
}

void LabelDrag::attach(QWidget* label, const QRect& limits) {
    // The limits belong to the instance, so attaching another label replaces them for the earlier
    // ones too.
    m_limits = limits;
    label->installEventFilter(this);
}

QRect LabelDrag::limitsFor() const {
    if (!m_limits.isNull()) {
        return m_limits;
    }
    const QScreen* screen =
        m_moved->screen() ? m_moved->screen() : QGuiApplication::primaryScreen();
    return QRect(QPoint(0, 0), screen->geometry().size());
}

bool LabelDrag::systemMove(const QMouseEvent* press) {
    // A window is moved by the window system where it offers that: on Wayland a client cannot
    // place its windows at all, and a window manager keeps its own rules. Items inside a
    // window, and systems without the offer, take the routine's own drag.
    if (press->button() != Qt::LeftButton || !m_limits.isNull() || !m_moved->isWindow()) {
        return false;
    }
    QWindow* handle = m_moved->windowHandle();
    // The native handle is null until the window has been created in the window system; the
    // routine's own drag then takes over.
    if (handle == nullptr || !handle->startSystemMove()) {
        return false;
    }
    if (m_raiseOnPress) {
        m_moved->raise();
    }
    return true;
}

bool LabelDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && systemMove(mouse)) {
                return true;
            }
            // A press reports its own button; a move reports the buttons held.
            const Qt::MouseButtons button = event->type() == QEvent::MouseMove
                                                ? mouse->buttons()
                                                : Qt::MouseButtons(mouse->button());
            const QRect limits = limitsFor();
            const QPoint at = mouse->position().toPoint();
            // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the
            // edge: 0 with width 800 gives 799, then 800.
            Label_DownMove(button, at.x(), at.y(), limits.right() + 1, limits.bottom() + 1,
                           limits.left(), limits.top());
            return false;
        }
        case QEvent::MouseButtonRelease:
            release(static_cast<QMouseEvent*>(event)->button());
            return false;
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace melodrix::window
