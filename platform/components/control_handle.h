// Typed handles through which the program drives the controls it created by identifier. They
// hide the property names of the meta-object system; they do not own the control (its parent
// widget does) and become empty when it is destroyed.
//
// Click is connected directly: a handler given to onClick() runs synchronously inside the code
// that raises the event, including inside setValue() of a button.
#pragma once

#include "platform/components/property_bag.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace melodrix::components {

class ControlHandle {
public:
    ControlHandle() = default;
    explicit ControlHandle(QWidget* control) : m_control(control) {}

    QWidget* widget() const { return m_control; }
    explicit operator bool() const { return !m_control.isNull(); }
    // The control's class name without namespace ("cmdButt", "cmdButtCheck", "Check",
    // "Rainbow").
    QString className() const;

    // A property by its name; throws std::invalid_argument for a name the control lacks
    // (instead of silently creating a dynamic property).
    QVariant property(const char* name) const;
    void setProperty(const char* name, const QVariant& value) const;

    // Runs `handler` on every Click of the control, synchronously. An array host captures the
    // element's index in the handler. Throws std::invalid_argument if the control has no Click.
    void onClick(std::function<void()> handler) const;

    // The saved window description: first placement, loading, saving (see PersistentControl).
    void initNew() const;
    void readProperties(const PropertyBag& bag) const;
    PropertyBag writeProperties() const;

protected:
    QWidget* checkedWidget() const;

private:
    QPointer<QWidget> m_control;
};

// What the three face controls share: cmdButt, cmdButtCheck and Check.
class FaceHandle : public ControlHandle {
public:
    using ControlHandle::ControlHandle;

    bool value() const;
    // Stores the value and shows its face. The two buttons then raise Click, even when the
    // value is unchanged; the check box raises nothing.
    void setValue(bool value) const;
    // Toggle behaviour: a click flips the value.
    bool radio() const;
    void setRadio(bool radio) const;
    QString caption() const;
    // The check box also resizes itself to the caption.
    void setCaption(const QString& caption) const;
    // Whether mouse input changes the control (the check box also greys its caption);
    // values set by the program work either way.
    bool enabled() const;
    void setEnabled(bool enabled) const;
    // A click by the user (as the mouse, Space or Enter give it): nothing while the control is
    // not enabled; else a toggle flips, a push control is released, and Click is raised once,
    // before this returns.
    void click() const;
};

// cmdButt ("cmdDorvane.cmdButt", always 79 x 24) and cmdButtCheck ("cmdTessaly.cmdButtCheck",
// always 70 x 24). Colours are 0x00BBGGRR.
class ButtonHandle : public FaceHandle {
public:
    using FaceHandle::FaceHandle;

    quint32 foreColorUp() const;
    void setForeColorUp(quint32 colour) const;
    quint32 foreColorDown() const;
    void setForeColorDown(quint32 colour) const;
    quint32 foreColorUpF() const;
    void setForeColorUpF(quint32 colour) const;
};

// Check ("Mirello.Check"): 19 pixels high, as wide as its caption needs.
class CheckBoxHandle : public FaceHandle {
public:
    using FaceHandle::FaceHandle;
};

// Rainbow ("Rainbows.Rainbow"): the decorative animation.
class RainbowHandle : public ControlHandle {
public:
    using ControlHandle::ControlHandle;

    // Starts (true) or stops (false) the animation; there is no getter.
    void setEnabled(bool enabled) const;
    quint32 backColor() const;
    void setBackColor(quint32 colour) const;
    quintptr hDC() const;
    quintptr hwnd() const;
};

}  // namespace melodrix::components
