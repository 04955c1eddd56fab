#include "controls/face_button/face_control.h"

#include <QMouseEvent>

namespace melodrix::controls {

FaceControl::FaceControl(QPixmap released, QPixmap pressed, QWidget* parent)
    : QWidget(parent), m_released(std::move(released)), m_pressed(std::move(pressed)) {
    setFocusPolicy(Qt::NoFocus);
}

void FaceControl::setEnabledFlag(bool enabled) {
    m_enabled = enabled;
    update();
}

void FaceControl::storeValue(bool value) {
    m_value = value;
    update();
}

void FaceControl::mousePressEvent(QMouseEvent* event) {
    // Any mouse button. The value does not change on a press. The face is repainted at once
    // so a quick click still shows it.
    event->accept();
    if (m_enabled) {
        m_held = true;
        repaint();
    }
}

void FaceControl::mouseReleaseEvent(QMouseEvent* event) {
    // Qt delivers the release to the control that saw the press, wherever the pointer is now,
    // so a release outside the control still counts as a click.
    event->accept();
    m_held = false;
    if (!m_enabled) {
        update();  // the held face, if any, goes; the value stays
        return;
    }
    // The value is stored directly: the one Click of a mouse click is raised below.
    storeValue(m_radio ? !m_value : false);
    emit Click();
}

}  // namespace melodrix::controls
