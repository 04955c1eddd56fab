/*
 * Builds a message box that carries its own colours and hands its ownership to the caller, without
 * showing it.
 */
#include "player/window/message_box.h"

namespace melodrix::window {

std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    // A widget's own style sheet wins over the ones it would inherit from its parents.
    box->setStyleSheet(QStringLiteral(
        "QMessageBox { background-color: #F2F2F2; }"
        "QLabel { color: #101010; background: transparent; }"
        "QPushButton { color: #101010; background-color: #E4E4E4; border: 1px solid #8A8A8A;"
        " padding: 3px 14px; min-width: 64px; }"
        "QPushButton:default { border: 2px solid #3A6EA5; }"));
    // Only a box that offers No gets it as the default button, so a hasty Enter declines. A box
    // without No keeps the default Qt chooses.
    if (buttons.testFlag(QMessageBox::No)) {
        box->setDefaultButton(QMessageBox::No);
    }
    return box;
}

}  // namespace melodrix::window
