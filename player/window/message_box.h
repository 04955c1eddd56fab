// The program's message boxes and questions. Parented on a panel, a box would take over the
// panel's light-on-dark style sheet and show light grey text on its light face; every box is
// made here with dark text on its own light face instead.
#pragma once

#include <memory>

#include <QMessageBox>

namespace melodrix::window {

// A box over `parent` titled "Melodrix" (or `title`), readable whatever `parent` is styled
// with. Questions get No preselected.
std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent);

}  // namespace melodrix::window
