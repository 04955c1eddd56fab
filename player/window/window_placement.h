// Where the program's borderless top-level windows go on their screen.
#pragma once

class QWidget;

namespace melodrix::window {

// Centres a top-level window on its screen (the primary one before it is shown).
void centreWindow(QWidget* window);

}  // namespace melodrix::window
