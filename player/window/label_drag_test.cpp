/*
 * Tests the drag routine at two levels. The first two tests call Label_DownMove and release
 * directly on child widgets, which fixes coordinates and limits exactly; the last sends mouse
 * events to an attached label of a shown window and so covers the event filter as well. Each
 * direct drag needs a first call as the press before a second can move anything.
 */
#include "player/window/label_drag.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QWidget>

#include "tests/support/qt_test_app.h"

namespace melodrix::window {
namespace {

struct DragCase {
    const char* name;
    QPoint pointerTravel;
    QPoint expected;  // the item's left and top afterwards
};

// A 100 x 80 item at (50, 40) inside limits 0..400 x 0..300; the press is at (5, 5) within
// the label.
TEST(LabelDrag, MovesByThePointerTravelWithinTheLimits) {
    testApplication();
    // The far limits allow a left of at most 400 - 100 = 300 and a top of at most 300 - 80 = 220;
    // the untouched axis keeps its 50 or 40.
    const DragCase cases[] = {
        {"small move", {30, 20}, {80, 60}},
        {"past the right edge", {1000, 0}, {300, 40}},
        {"past the bottom edge", {0, 1000}, {50, 220}},
        {"past the left and top", {-500, -500}, {0, 0}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 300);
        QWidget item(&parent);
        item.setGeometry(50, 40, 100, 80);
        LabelDrag drag(&item, false);
        drag.Label_DownMove(Qt::LeftButton, 5, 5, 400, 300, 0, 0);
        EXPECT_TRUE(drag.dragging());
        EXPECT_EQ(item.pos(), QPoint(50, 40));  // a press does not move
        drag.Label_DownMove(Qt::LeftButton, 5 + c.pointerTravel.x(), 5 + c.pointerTravel.y(), 400,
                            300, 0, 0);
        EXPECT_EQ(item.pos(), c.expected);
        drag.release(Qt::LeftButton);
        EXPECT_FALSE(drag.dragging());
    }
}

TEST(LabelDrag, OnlyTheLeftButtonDragsAndOnlyTheWindowFormRaises) {
    testApplication();
    QWidget parent;
    parent.resize(400, 300);
    QWidget lower(&parent);
    QWidget upper(&parent);
    lower.setGeometry(10, 10, 50, 50);

    LabelDrag rightButton(&lower, true);
    rightButton.Label_DownMove(Qt::RightButton, 5, 5, 400, 300, 0, 0);
    rightButton.Label_DownMove(Qt::RightButton, 60, 60, 400, 300, 0, 0);
    EXPECT_FALSE(rightButton.dragging());
    EXPECT_EQ(lower.pos(), QPoint(10, 10));
    // Raising a widget moves it to the end of its parent's child list, so the last child is the
    // one in front; upper starts there because it was created second.
    EXPECT_EQ(parent.children().last(), &upper);

    LabelDrag noRaise(&lower, false);
    noRaise.Label_DownMove(Qt::LeftButton, 5, 5, 400, 300, 0, 0);
    EXPECT_EQ(parent.children().last(), &upper);
    noRaise.release(Qt::RightButton);  // not the left button: the drag goes on
    EXPECT_TRUE(noRaise.dragging());

    // A fresh instance is needed: noRaise is still dragging, so its next call would count as a
    // move, and raising happens at a press.
    LabelDrag raising(&lower, true);
    raising.Label_DownMove(Qt::LeftButton, 5, 5, 400, 300, 0, 0);
    EXPECT_EQ(parent.children().last(), &lower);
}

TEST(LabelDrag, MouseOnAnAttachedLabelMovesTheWindow) {
    testApplication();
    QWidget window;
    window.setGeometry(100, 100, 200, 150);
    auto* label = new QLabel(QStringLiteral("Melodrix"), &window);
    label->setGeometry(0, 0, 200, 40);
    LabelDrag drag(&window, true);
    // Explicit limits keep the press from going to the window system's move, so the routine's own
    // drag is what runs here.
    drag.attach(label, QRect(0, 0, 800, 800));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Read after the window is exposed, since a window manager may have placed it elsewhere than
    // requested.
    const QPoint start = window.pos();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    // Built by hand so that the held buttons are exactly the left one, which the routine demands
    // of a move.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), label->mapToGlobal(QPointF(40, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(40, 30));
    // The travel is (40 - 10, 30 - 10).
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    EXPECT_FALSE(drag.dragging());
}

}  // namespace
}  // namespace melodrix::window
