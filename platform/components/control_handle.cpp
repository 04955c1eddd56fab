/*
 * Drives a control purely through Qt's meta-object system: properties by name, Click and click by
 * signature, so the program needs no header from the control's library. Calls that reach the
 * control first pass checkedWidget(), which turns a destroyed or never created control into an
 * exception. The typed handles add only property names and conversions on top of property() and
 * setProperty(). Saved descriptions take another route, through the control's PersistentControl
 * interface.
 */
#include "platform/components/control_handle.h"

#include "platform/components/persistent_control.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <stdexcept>

namespace melodrix::components {

namespace {

// Carries a host handler as a slot, so that Click can be connected by its meta-method.
class ClickRelay : public QObject {
    Q_OBJECT
public:
    // The control is passed as parent, so the relay and the handler's captures live exactly as
    // long as the control can raise Click.
    ClickRelay(std::function<void()> handler, QObject* parent)
        : QObject(parent), m_handler(std::move(handler)) {}

public slots:
    // An empty std::function is accepted by onClick() and throws std::bad_function_call only here,
    // at the first Click.
    void relay() { m_handler(); }

private:
    std::function<void()> m_handler;
};

std::string describe(const QWidget* control) { return control->metaObject()->className(); }

}  // namespace

QWidget* ControlHandle::checkedWidget() const {
    if (m_control.isNull()) {
        throw std::invalid_argument("control handle is empty (control destroyed or not created)");
    }
    return m_control;
}

QString ControlHandle::className() const {
    // The class name proper, without the library's namespace.
    const QString qualified = QString::fromLatin1(checkedWidget()->metaObject()->className());
    // Without a colon lastIndexOf() gives -1, so mid(0) keeps the whole name.
    return qualified.mid(qualified.lastIndexOf(QLatin1Char(':')) + 1);
}

QVariant ControlHandle::property(const char* name) const {
    QWidget* control = checkedWidget();
    // Base classes are searched too and case counts, so "Enabled" of a control and QWidget's own
    // "enabled" are different properties that both pass.
    if (control->metaObject()->indexOfProperty(name) < 0) {
        throw std::invalid_argument(describe(control) + " has no property " + name);
    }
    return control->property(name);
}

void ControlHandle::setProperty(const char* name, const QVariant& value) const {
    QWidget* control = checkedWidget();
    if (control->metaObject()->indexOfProperty(name) < 0) {
        throw std::invalid_argument(describe(control) + " has no property " + name);
    }
    control->setProperty(name, value);
}

void ControlHandle::onClick(std::function<void()> handler) const {
    QWidget* control = checkedWidget();
    // The lookup wants the normalized signature: no spaces and no parameters.
    const int signalIndex = control->metaObject()->indexOfSignal("Click()");
    if (signalIndex < 0) {
        throw std::invalid_argument(describe(control) + " raises no Click");
    }
    // A further call adds another relay beside the earlier ones; handlers then run in the order
    // they were connected.
    auto* relay = new ClickRelay(std::move(handler), control);
    const QMetaObject* relayMeta = relay->metaObject();
    // The control's type is unknown at compile time, so signal and slot are both given as
    // QMetaMethod; this overload takes no lambda, hence the relay object.
    QObject::connect(control, control->metaObject()->method(signalIndex), relay,
                     relayMeta->method(relayMeta->indexOfSlot("relay()")), Qt::DirectConnection);
}

namespace {
// qobject_cast goes by Qt's meta-object data and needs no C++ RTTI, so it also works on an object
// created in another library.
PersistentControl* persistent(QWidget* control) {
    auto* result = qobject_cast<PersistentControl*>(control);
    if (result == nullptr) {
        throw std::invalid_argument(describe(control) + " keeps no saved properties");
    }
    return result;
}
}  // namespace

void ControlHandle::initNew() const { persistent(checkedWidget())->initNew(); }

void ControlHandle::readProperties(const PropertyBag& bag) const {
    persistent(checkedWidget())->readProperties(bag);
}

PropertyBag ControlHandle::writeProperties() const {
    PropertyBag bag;
    persistent(checkedWidget())->writeProperties(bag);
    return bag;
}

bool FaceHandle::value() const { return property("Value").toBool(); }
void FaceHandle::setValue(bool value) const { setProperty("Value", value); }
bool FaceHandle::radio() const { return property("Radio").toBool(); }
void FaceHandle::setRadio(bool radio) const { setProperty("Radio", radio); }
QString FaceHandle::caption() const { return property("Caption").toString(); }
void FaceHandle::setCaption(const QString& caption) const { setProperty("Caption", caption); }
bool FaceHandle::enabled() const { return property("Enabled").toBool(); }
void FaceHandle::setEnabled(bool enabled) const { setProperty("Enabled", enabled); }

void FaceHandle::click() const {
    QWidget* control = checkedWidget();
    // False means the control has no invokable method "click" without arguments. The direct call
    // returns after the Click handlers have run.
    if (!QMetaObject::invokeMethod(control, "click", Qt::DirectConnection)) {
        throw std::invalid_argument(describe(control) + " cannot be clicked");
    }
}

quint32 ButtonHandle::foreColorUp() const { return property("ForeColorUP").toUInt(); }
void ButtonHandle::setForeColorUp(quint32 colour) const { setProperty("ForeColorUP", colour); }
quint32 ButtonHandle::foreColorDown() const { return property("ForeColorDOWN").toUInt(); }
void ButtonHandle::setForeColorDown(quint32 colour) const { setProperty("ForeColorDOWN", colour); }
quint32 ButtonHandle::foreColorUpF() const { return property("ForeColorUpF").toUInt(); }
void ButtonHandle::setForeColorUpF(quint32 colour) const { setProperty("ForeColorUpF", colour); }

void RainbowHandle::setEnabled(bool enabled) const { setProperty("Enabled", enabled); }
quint32 RainbowHandle::backColor() const { return property("BackColor").toUInt(); }
void RainbowHandle::setBackColor(quint32 colour) const { setProperty("BackColor", colour); }
quintptr RainbowHandle::hDC() const { return property("hDC").value<quintptr>(); }
quintptr RainbowHandle::hwnd() const { return property("hwnd").value<quintptr>(); }

}  // namespace melodrix::components

#include "control_handle.moc"
