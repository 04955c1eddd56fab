#include "controls/face_button/face_button.h"

#include "platform/base/bgr_colour.h"

#include <QPainter>

namespace melodrix::controls {

namespace {

// The caption labels lb(0..2): the full width, 4 pixels from the top, 15 pixels high.
constexpr int kCaptionTop = 4;
constexpr int kCaptionHeight = 15;

// "Arial" 8.25 point, which is 11 pixels at 96 dpi; given in pixels so that the caption
// fits the face whatever the screen's resolution.
QFont captionFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    return font;
}

}  // namespace

FaceButton::FaceButton(QPixmap released, QPixmap pressed, QWidget* parent)
    : FaceControl(std::move(released), std::move(pressed), parent) {
    // Whatever size the host asks for, the button keeps the size of its released face.
    setFixedSize(faceSize());
    setFont(captionFont());
    setValue(false);  // the Click raised here has no listener yet
    setRadio(false);
    setEnabledFlag(true);
}

void FaceButton::setValue(bool value) {
    storeValue(value);
    emit Click();
}

void FaceButton::setCaption(const QString& caption) {
    m_caption = caption;
    setAccessibleCaption(caption);
    update();
}

void FaceButton::setForeColorDown(quint32 colour) {
    m_foreColorDown = colour;
    update();
}

void FaceButton::setForeColorUp(quint32 colour) {
    m_foreColorUp = colour;
    update();
}

void FaceButton::setForeColorUpF(quint32 colour) {
    m_foreColorUpF = colour;
    update();
}

void FaceButton::initNew() { setEnabledFlag(true); }

void FaceButton::readProperties(const components::PropertyBag& bag) {
    // Missing values read as false, 0 or empty text. The value is loaded, not set by the
    // program, so no Click is raised.
    storeValue(bag.read(QStringLiteral("Value"), false).toBool());
    setRadio(bag.read(QStringLiteral("Radio"), false).toBool());
    setCaption(bag.read(QStringLiteral("Caption"), QString()).toString());
    setForeColorUp(bag.read(QStringLiteral("ForeColorUP"), 0).toUInt());
    setForeColorDown(bag.read(QStringLiteral("ForeColorDOWN"), 0).toUInt());
    setForeColorUpF(bag.read(QStringLiteral("ForeColorUPF"), 0).toUInt());
    setEnabledFlag(bag.read(QStringLiteral("Enabled"), false).toBool());
}

void FaceButton::writeProperties(components::PropertyBag& bag) const {
    // Values equal to false, 0 or empty text are left out, so that they read back the same.
    auto writeUnlessEmpty = [&bag](const char* name, const QVariant& value, bool empty) {
        if (!empty) {
            bag.write(QString::fromLatin1(name), value);
        }
    };
    writeUnlessEmpty("Value", value(), !value());
    writeUnlessEmpty("Radio", radio(), !radio());
    writeUnlessEmpty("Caption", m_caption, m_caption.isEmpty());
    writeUnlessEmpty("ForeColorUP", m_foreColorUp, m_foreColorUp == 0);
    writeUnlessEmpty("ForeColorDOWN", m_foreColorDown, m_foreColorDown == 0);
    writeUnlessEmpty("ForeColorUPF", m_foreColorUpF, m_foreColorUpF == 0);
    writeUnlessEmpty("Enabled", enabledFlag(), !enabledFlag());
}

void FaceButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const bool pressed = pressedFaceOnTop();
    painter.drawPixmap(0, 0, face(pressed));
    painter.setFont(font());
    const QRect label(0, kCaptionTop, width(), kCaptionHeight);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    if (pressed) {
        // lb(2), the shadow, lies 1 pixel right and down, behind lb(1).
        painter.setPen(colourFromBgr(m_foreColorUpF));
        painter.drawText(label.translated(1, 1), flags, m_caption);
        painter.setPen(colourFromBgr(m_foreColorDown));
        painter.drawText(label, flags, m_caption);
    } else {
        painter.setPen(colourFromBgr(m_foreColorUp));
        painter.drawText(label, flags, m_caption);
    }
    paintFocusMark(painter, rect().adjusted(3, 3, -3, -3));
}

}  // namespace melodrix::controls
