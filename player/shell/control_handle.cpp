/*
 * Forwards calls on a handle to the widget it points at, mostly through Qt properties looked up by
 * name at run time. The handle does not own that widget: copies share it, and the pointer is not
 * cleared when the widget is destroyed. A default-constructed handle holds null, so check operator
 * bool before calling the accessors.
 */
#include "control_handle.h"

#include <QVariant>
#include <QWidget>

#include "stand_in_control.h"

namespace melodrix::shell {

QWidget* createControl(const QString& progId, QWidget* parent) {
    return StandInControl::create(progId, parent);
}

ControlHandle::ControlHandle(const QString& progId, QWidget* parent)
    : m_widget(createControl(progId, parent)) {}

// A property the widget lacks yields an invalid QVariant, which reads as false.
bool ControlHandle::value() const {
    return m_widget->property("Value").toBool();
}

void ControlHandle::setValue(bool value) {
    m_widget->setProperty("Value", value);
}

void ControlHandle::setRadio(bool radio) {
    m_widget->setProperty("Radio", radio);
}

QString ControlHandle::caption() const {
    return m_widget->property("Caption").toString();
}

void ControlHandle::setCaption(const QString& caption) {
    m_widget->setProperty("Caption", caption);
}

// Property names are case-sensitive, so this is distinct from QWidget's own "enabled".
void ControlHandle::setEnabled(bool enabled) {
    m_widget->setProperty("Enabled", enabled);
}

// Widening to signed 64 bits keeps large values positive: 0xFFFFFFFF is passed as 4294967295, not
// -1.
void ControlHandle::setForeColorUp(std::uint32_t color) {
    m_widget->setProperty("ForeColorUP", static_cast<qlonglong>(color));
}

void ControlHandle::setForeColorDown(std::uint32_t color) {
    m_widget->setProperty("ForeColorDOWN", static_cast<qlonglong>(color));
}

void ControlHandle::setBackColor(std::uint32_t color) {
    m_widget->setProperty("BackColor", static_cast<qlonglong>(color));
}

void ControlHandle::setToolTip(const QString& text) {
    m_widget->setToolTip(text);
}

void ControlHandle::move(int x, int y) {
    m_widget->move(x, y);
}

// Each call adds another relay, so earlier handlers stay connected. The widget is the relay's
// parent and deletes it.
void ControlHandle::onClick(std::function<void()> handler) const {
    // By signature, so any control class with a Click() signal serves; direct, so the handler
    // runs inside the setter that raised it.
    QObject::connect(m_widget, SIGNAL(Click()), new ClickRelay(m_widget, std::move(handler)),
                     SLOT(relay()), Qt::DirectConnection);
}

}  // namespace melodrix::shell
