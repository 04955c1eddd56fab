// The behaviour the three face controls share (cmdButt, cmdButtCheck, Check): two face
// pictures of which exactly one is on top, the press and release handling with its toggle
// ("Radio") form, the keyboard (focus, its mark, Space and Enter as a click), the accessible
// name, and the Click event. What the value setter raises, the captions and the saved
// properties are each control's own.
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
    // The control's own Enabled (user input changes it or not); the widget stays enabled so
    // that the program can still set values. A control the user cannot change takes no focus.
    bool enabledFlag() const { return m_enabled; }
    void setEnabledFlag(bool enabled);

    // A click by the user, as a mouse press and release on the control: nothing when Enabled
    // is false, else the toggle flips (a push control is released) and Click is raised once.
    Q_INVOKABLE void click();
    // How screen readers see it: a check box (toggle Check) or a button.
    virtual bool readsAsCheckBox() const { return false; }

signals:
    void Click();

protected:
    // `released` and `pressed` are the two faces, pic(0) and pic(1), of the same size.
    FaceControl(QPixmap released, QPixmap pressed, QWidget* parent);

    // Stores the value and shows its face; raises nothing.
    void storeValue(bool value);
    // The caption a screen reader announces; without one, the tool tip. A name the host sets
    // itself (setAccessibleName) is kept.
    void setAccessibleCaption(const QString& caption);

    // The pressed face is on top while the value is true or a mouse button (or Space) is held
    // on an enabled control.
    bool pressedFaceOnTop() const { return m_value || m_held; }
    const QPixmap& face(bool pressed) const { return pressed ? m_pressed : m_released; }
    QSize faceSize() const { return m_released.size(); }
    // Draws the keyboard focus mark around `area` while the control has the focus.
    void paintFocusMark(QPainter& painter, const QRect& area) const;

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void press();
    void release();
    void updateAccessibleName();

    QPixmap m_released;
    QPixmap m_pressed;
    QString m_caption;
    QString m_nameGiven;  // the accessible name this control set last
    bool m_value = false;
    bool m_radio = false;
    bool m_enabled = true;
    bool m_held = false;
    bool m_heldByKey = false;
};

}  // namespace melodrix::controls
