// cmdButtCheck, the player's two-position switch (library Tessaly): a 70 x 24 grey bar with a
// dark middle, lit at its right end when released and at both ends when pressed.
#pragma once

#include "controls/face_button/face_button.h"

namespace melodrix::controls {

class cmdButtCheck : public FaceButton {
    Q_OBJECT
public:
    explicit cmdButtCheck(QWidget* parent = nullptr);
};

}  // namespace melodrix::controls
