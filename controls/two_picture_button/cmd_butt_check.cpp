/*
 * Supplies FaceButton with two painted 70 x 24 bars, lit right end for released and both ends for
 * pressed, and ties the class to its identifier.
 */
#include "controls/two_picture_button/cmd_butt_check.h"

#include "controls/face_button/bar_faces.h"
#include "platform/components/control_server.h"

namespace melodrix::controls {

namespace {
constexpr QSize kFaceSize(70, 24);
}

cmdButtCheck::cmdButtCheck(QWidget* parent)
    : FaceButton(paintBarFace(kFaceSize, BarLook::LitRightEnd),
                 paintBarFace(kFaceSize, BarLook::LitBothEnds), parent) {}

}  // namespace melodrix::controls

MELODRIX_CONTROL_LIBRARY("cmdTessaly.cmdButtCheck", melodrix::controls::cmdButtCheck)
