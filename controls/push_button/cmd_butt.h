// cmdButt, the player's push button (library Dorvane): a 79 x 24 grey bar, raised with a
// bright highlight when released, with a dark middle when pressed.
#pragma once

#include "controls/face_button/face_button.h"

namespace melodrix::controls {

class cmdButt : public FaceButton {
    Q_OBJECT
public:
    explicit cmdButt(QWidget* parent = nullptr);
};

}  // namespace melodrix::controls
