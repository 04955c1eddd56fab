/*
 * Draws a check box from two ready-made faces handed to the face control base and keeps its fixed
 * size in step with its caption and font. Caption and font changes both end in fitToCaption, which
 * applies what sizeHint measures. Saving leaves out exactly the values that loading fills in for
 * missing entries, so the two must change together.
 */
#include "controls/check_box/check.h"

#include "controls/check_box/check_faces.h"
#include "platform/components/control_server.h"

#include <QEvent>
#include <QPainter>

namespace melodrix::controls {

namespace {
// What a saved check box without a stored caption reads back, and so what saving leaves out.
const QString kUnsavedCaption = QStringLiteral("Label");
const QColor kCaptionColour(255, 255, 255);
const QColor kGreyCaptionColour(128, 128, 128);
}  // namespace

// No caption is set here, so a new box is just kLabelLeft wide, 22 pixels, until it gets one.
Check::Check(QWidget* parent) : FaceControl(paintBallFace(), paintRingFace(), parent) {
    setValue(false);
    setRadio(false);
    setEnabledFlag(true);
    fitToCaption();
}

void Check::setCaption(const QString& caption) {
    m_caption = caption;
    setAccessibleCaption(caption);
    fitToCaption();
    update();
}

// A caption 60 pixels wide in the current font gives 22 + 60 = 82 pixels.
QSize Check::sizeHint() const {
    return {kLabelLeft + fontMetrics().horizontalAdvance(m_caption), faceSize().height()};
}

void Check::fitToCaption() {
    // Whatever size the host asks for: the label's left plus its width, the face's height.
    setFixedSize(sizeHint());
}

void Check::changeEvent(QEvent* event) {
    // Another font gives the same caption another width, and the fixed size would otherwise stay
    // at the old one.
    if (event->type() == QEvent::FontChange) {
        fitToCaption();
    }
    FaceControl::changeEvent(event);
}

void Check::initNew() {
    setEnabledFlag(true);
    setCaption(QStringLiteral("Check"));
}

void Check::readProperties(const components::PropertyBag& bag) {
    setValue(bag.read(QStringLiteral("Value"), false).toBool());
    setRadio(bag.read(QStringLiteral("Radio"), false).toBool());
    // A bag without Enabled disables the box, although the constructor and initNew enable it.
    setEnabledFlag(bag.read(QStringLiteral("Enabled"), false).toBool());
    setCaption(bag.read(QStringLiteral("Caption"), kUnsavedCaption).toString());
}

void Check::writeProperties(components::PropertyBag& bag) const {
    if (value()) {
        bag.write(QStringLiteral("Value"), true);
    }
    if (radio()) {
        bag.write(QStringLiteral("Radio"), true);
    }
    if (enabledFlag()) {
        bag.write(QStringLiteral("Enabled"), true);
    }
    // An empty caption differs from the default and is therefore stored.
    if (m_caption != kUnsavedCaption) {
        bag.write(QStringLiteral("Caption"), m_caption);
    }
}

void Check::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.drawPixmap(0, 0, face(pressedFaceOnTop()));
    painter.setPen(enabledFlag() ? kCaptionColour : kGreyCaptionColour);
    painter.drawText(QRect(kLabelLeft, kLabelTop, width() - kLabelLeft, height() - kLabelTop),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_caption);
    paintFocusMark(painter, rect());
}

}  // namespace melodrix::controls

MELODRIX_CONTROL_LIBRARY("Mirello.Check", melodrix::controls::Check)
