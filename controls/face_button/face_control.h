// The behaviour the three face controls share (cmdButt, cmdButtCheck, Check): two face
// pictures of which exactly one is on top, the press and release handling with its toggle
// ("Radio") form, and the Click event. What the value setter raises, the captions and the
// saved properties are each control's own.
#pragma once

#include "platform/components/persistent_control.h"

#include <QPixmap>
#include <QWidget>

namespace melodrix::controls {

class FaceControl : public QWidget, public components::PersistentControl {
    Q_OBJECT
    Q_INTERFACES(melodrix::components::PersistentControl)

public:
    bool value() const { return m_value; }
    bool radio() const { return m_radio; }
    void setRadio(bool radio) { m_radio = radio; }
    // The control's own Enabled (mouse input changes it or not); the widget stays enabled so
    // that the program can still set values.
    bool enabledFlag() const { return m_enabled; }
    void setEnabledFlag(bool enabled);

signals:
    void Click();

protected:
    // `released` and `pressed` are the two faces, pic(0) and pic(1), of the same size.
    FaceControl(QPixmap released, QPixmap pressed, QWidget* parent);

    // Stores the value and shows its face; raises nothing.
    void storeValue(bool value);

    // The pressed face is on top while the value is true or a mouse button is held on an
    // enabled control.
    bool pressedFaceOnTop() const { return m_value || m_held; }
    const QPixmap& face(bool pressed) const { return pressed ? m_pressed : m_released; }
    QSize faceSize() const { return m_released.size(); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_released;
    QPixmap m_pressed;
    bool m_value = false;
    bool m_radio = false;
    bool m_enabled = true;
    bool m_held = false;
};

}  // namespace melodrix::controls
