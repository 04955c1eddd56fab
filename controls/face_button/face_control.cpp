#include "controls/face_button/face_control.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace melodrix::controls {

namespace {
// The focus mark: a line of the panels' accent yellow broken by black dots, seen on the light
// grey bars and on the black behind the check boxes alike.
const QColor kFocusMarkColour(0xF2, 0xC9, 0x4C);
// What a screen reader learns of a face control: a button or check box, whether it is
// checked, and a press (or toggle) action that clicks it as the user does.
class FaceAccessible : public QAccessibleWidget {
public:
    explicit FaceAccessible(FaceControl* control)
        : QAccessibleWidget(control, QAccessible::Button) {}

    QAccessible::Role role() const override {
        return control()->readsAsCheckBox() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = control()->radio();
        state.checked = control()->radio() && control()->value();
        state.disabled = !control()->enabledFlag();
        return state;
    }
    QStringList actionNames() const override {
        return {control()->radio() ? toggleAction() : pressAction()};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() || name == toggleAction()) {
            control()->click();
        }
    }

private:
    FaceControl* control() const { return static_cast<FaceControl*>(widget()); }
};

// Each control library holds its own copy of this class, so each installs its own factory,
// which answers only for its own controls.
QAccessibleInterface* faceAccessible(const QString& key, QObject* object) {
    if (key != QLatin1String(FaceControl::staticMetaObject.className())) {
        return nullptr;
    }
    auto* control = qobject_cast<FaceControl*>(object);
    return control != nullptr ? new FaceAccessible(control) : nullptr;
}

}  // namespace

FaceControl::FaceControl(QPixmap released, QPixmap pressed, QWidget* parent)
    : QWidget(parent), m_released(std::move(released)), m_pressed(std::move(pressed)) {
    static const bool accessibleFactory = (QAccessible::installFactory(faceAccessible), true);
    Q_UNUSED(accessibleFactory);
    // Reached by Tab; a mouse click leaves the focus where it is (on the song list, say), so
    // that Enter there still plays after a click on a switch.
    setFocusPolicy(Qt::TabFocus);
}

void FaceControl::setEnabledFlag(bool enabled) {
    m_enabled = enabled;
    setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
    // As a disabled widget: the focus moves on.
    if (!enabled && window()->focusWidget() == this && !focusNextChild()) {
        clearFocus();
    }
    update();
}

void FaceControl::storeValue(bool value) {
    m_value = value;
    update();
}

void FaceControl::setAccessibleCaption(const QString& caption) {
    m_caption = caption;
    updateAccessibleName();
}

void FaceControl::updateAccessibleName() {
    if (accessibleName() != m_nameGiven) {
        return;  // the host named the control itself
    }
    m_nameGiven = m_caption.isEmpty() ? toolTip() : m_caption;
    setAccessibleName(m_nameGiven);
}

bool FaceControl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange) {
        updateAccessibleName();
    }
    return QWidget::event(event);
}

void FaceControl::paintFocusMark(QPainter& painter, const QRect& area) const {
    if (!hasFocus()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    const QRect line = area.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(kFocusMarkColour, 1));
    painter.drawRect(line);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(line);
    painter.restore();
}

void FaceControl::press() {
    if (m_enabled) {
        m_held = true;
        repaint();  // at once, so a quick click still shows the pressed face
    }
}

void FaceControl::release() {
    m_held = false;
    m_heldByKey = false;
    if (!m_enabled) {
        update();  // the held face, if any, goes; the value stays
        return;
    }
    // The value is stored directly: the one Click of a click is raised below.
    storeValue(m_radio ? !m_value : false);
    emit Click();
}

void FaceControl::click() {
    press();
    release();
}

void FaceControl::mousePressEvent(QMouseEvent* event) {
    // Any mouse button. The value does not change on a press.
    event->accept();
    press();
}

void FaceControl::mouseReleaseEvent(QMouseEvent* event) {
    // Qt delivers the release to the control that saw the press, wherever the pointer is now,
    // so a release outside the control still counts as a click.
    event->accept();
    release();
}

void FaceControl::keyPressEvent(QKeyEvent* event) {
    // Space works as a mouse button (pressed face while held, the click on release); Enter
    // clicks at once, as a dialog's buttons do.
    const int key = event->key();
    if (!m_enabled || (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) {
        return;
    }
    if (key == Qt::Key_Space) {
        m_heldByKey = true;
        press();
    } else {
        click();
    }
}

void FaceControl::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || !m_heldByKey) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat()) {
        release();
    }
}

void FaceControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void FaceControl::focusOutEvent(QFocusEvent* event) {
    // Space held while the focus leaves is no click, as with a mouse dragged off a button.
    if (m_heldByKey) {
        m_heldByKey = false;
        m_held = false;
    }
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace melodrix::controls
