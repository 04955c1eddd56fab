// Where the program's borderless top-level windows go on their screen.
#pragma once

class QWidget;

namespace melodrix::window {

// Where something `inner` pixels long starts when centred in `outer` pixels: half the
// difference, a half rounded to the even neighbour (the layout's rounding).
int centredOffset(int outer, int inner);

// Centres a top-level window on its screen (the primary one before it is shown).
void centreWindow(QWidget* window);

}  // namespace melodrix::window
