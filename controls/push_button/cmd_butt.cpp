/*
 * Supplies FaceButton with two painted 79 x 24 bars, the released look first and the pressed look
 * second, and ties the class to its identifier.
 */
#include "controls/push_button/cmd_butt.h"

#include "controls/face_button/bar_faces.h"
#include "platform/components/control_server.h"

namespace melodrix::controls {

namespace {
constexpr QSize kFaceSize(79, 24);
}

cmdButt::cmdButt(QWidget* parent)
    : FaceButton(paintBarFace(kFaceSize, BarLook::Highlighted),
                 paintBarFace(kFaceSize, BarLook::DarkMiddle), parent) {}

}  // namespace melodrix::controls

MELODRIX_CONTROL_LIBRARY("cmdDorvane.cmdButt", melodrix::controls::cmdButt)
