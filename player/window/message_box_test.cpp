/*
 * Checks the colours a box really ends up with over a dark panel, read from the palettes rather
 * than from the style sheet text.
 */
#include "player/window/message_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "tests/support/qt_test_app.h"

namespace melodrix::window {
namespace {

// Over a panel styled light-on-dark, a box still shows dark text on its light face.
TEST(MessageBox, ReadableOverThePanelsStyleSheet) {
    testApplication();
    QWidget panel;
    panel.setStyleSheet(
        QStringLiteral("QLabel { color: #D8DEE8 } QWidget { background: #101820 }"));
    const auto box =
        makeMessageBox(QMessageBox::Question, QStringLiteral("Удаление"),
                       QStringLiteral("Удалить?"), QMessageBox::Yes | QMessageBox::No, &panel);
    // Style sheet colours reach a widget's palette when it is polished, normally at its first
    // show. This box is never shown, so both it and its label are polished by hand.
    box->ensurePolished();
    auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    text->ensurePolished();
    const QColor ink = text->palette().color(QPalette::WindowText);
    const QColor face = box->palette().color(QPalette::Window);
    EXPECT_LT(ink.lightness(), 80);
    EXPECT_GT(face.lightness(), 200);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
}

}  // namespace
}  // namespace melodrix::window
