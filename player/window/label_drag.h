// The form-drag routine Label_DownMove: moves a window (or a control inside its parent) with
// the mouse while the left button is held on a drag label, within given limits. One instance
// per moved item keeps the dragging flag, the target place and the pointer offset.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QMouseEvent;
class QWidget;

namespace melodrix::window {

class LabelDrag : public QObject {
    Q_OBJECT

public:
    // `raiseOnPress`: the setup and chooser windows come to the front at the press; the main
    // window's movable items do not.
    LabelDrag(QWidget* moved, bool raiseOnPress, QObject* parent = nullptr);

    // A press, or a move with `button` held, at (x, y) within the label (pixels). Limits are
    // the right and bottom edges the item must stay inside and the left and top minimums.
    void Label_DownMove(Qt::MouseButtons button, int x, int y, int rightLimit, int bottomLimit,
                        int leftLimit, int topLimit);
    // The release form of the routine (the label and window passed as the number 1).
    void release(Qt::MouseButtons button);

    bool dragging() const { return m_dragging; }

    // Routes the mouse press, move and release of `label` to the routine. The limits are the
    // screen's size (a window) or `limits` when given (an item inside its parent).
    void attach(QWidget* label, const QRect& limits = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect limitsFor() const;
    // Hands a press on a window's label to the window system's move; false when it has none.
    bool systemMove(const QMouseEvent* press);

    QWidget* m_moved;
    bool m_raiseOnPress;
    bool m_dragging = false;
    QPoint m_target;  // the moved item's left and top
    QPoint m_offset;  // minus the pointer position within the label at the press
    QRect m_limits;
};

}  // namespace melodrix::window
