// The face pictures of the two image buttons, painted in code at their exact pixel size: a
// grey bevelled bar, either raised with a bright horizontal highlight or sunk with a dark
// middle, and the sunk bar lit at one or both ends.
#pragma once

#include <QPixmap>
#include <QSize>

namespace melodrix::controls {

enum class BarLook {
    Highlighted,  // raised bar, bright horizontal highlight
    DarkMiddle,   // sunk bar with a dark middle
    LitRightEnd,  // sunk bar lit at its right end only
    LitBothEnds,  // sunk bar lit at both ends
};

QPixmap paintBarFace(QSize size, BarLook look);

}  // namespace melodrix::controls
