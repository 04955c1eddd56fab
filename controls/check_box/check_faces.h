// The two 19 x 19 faces of the check box, painted in code on black: a grey ball lit from
// the middle (released) and a grey ring with a dark middle (pressed or checked).
#pragma once

#include <QPixmap>

namespace melodrix::controls {

QPixmap paintBallFace();
QPixmap paintRingFace();

}  // namespace melodrix::controls
