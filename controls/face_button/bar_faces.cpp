/*
 * Paints a button face in layers onto a transparent image and returns it as a pixmap. paintBarFace
 * picks the raised or the sunk body by the look, adds the lamps for the lit looks, then draws the
 * bevel and last the dark outline over the body's edge. The layers share one painter, so each
 * helper either sets the pen and brush it needs or restores the state it changed. Nothing is
 * cached: every call paints afresh.
 */
#include "controls/face_button/bar_faces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace melodrix::controls {

namespace {

constexpr qreal kCornerRadius = 4.0;

QPainterPath barOutline(QSize size, qreal inset) {
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset),
                        kCornerRadius - inset, kCornerRadius - inset);
    return path;
}

// Light grey above, darker below, with the steepest change between 45 and 55 percent of the
// height, which reads as a soft edge across the middle.
void fillRaisedBody(QPainter& painter, QSize size, const QPainterPath& body) {
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0.00, QColor(0xEE, 0xEE, 0xEE));
    shade.setColorAt(0.45, QColor(0xCC, 0xCC, 0xCC));
    shade.setColorAt(0.55, QColor(0xB4, 0xB4, 0xB4));
    shade.setColorAt(1.00, QColor(0x8E, 0x8E, 0x8E));
    painter.fillPath(body, shade);

    // The bright horizontal highlight: a white line across the upper third, fading at the ends.
    QLinearGradient glow(0, 0, size.width(), 0);
    glow.setColorAt(0.00, QColor(255, 255, 255, 0));
    glow.setColorAt(0.15, QColor(255, 255, 255, 235));
    glow.setColorAt(0.85, QColor(255, 255, 255, 235));
    glow.setColorAt(1.00, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(3, 5, size.width() - 6, 2), glow);
    // Setting a colour at an existing position replaces that stop, so the same gradient serves
    // again with alpha 110 instead of 235. Together the fills cover rows 4 to 7: faint, bright,
    // bright, faint.
    glow.setColorAt(0.15, QColor(255, 255, 255, 110));
    glow.setColorAt(0.85, QColor(255, 255, 255, 110));
    painter.fillRect(QRectF(3, 4, size.width() - 6, 1), glow);
    painter.fillRect(QRectF(3, 7, size.width() - 6, 1), glow);
}

// Darkest at half height and lighter towards both edges, so the bar looks hollow.
void fillSunkBody(QPainter& painter, QSize size, const QPainterPath& body) {
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0.00, QColor(0x9C, 0x9C, 0x9C));
    shade.setColorAt(0.30, QColor(0x5A, 0x5A, 0x5A));
    shade.setColorAt(0.50, QColor(0x33, 0x33, 0x33));
    shade.setColorAt(0.70, QColor(0x55, 0x55, 0x55));
    shade.setColorAt(1.00, QColor(0x8A, 0x8A, 0x8A));
    painter.fillPath(body, shade);
}

// A warm lamp glowing at one end of the bar, clipped to the bar's body.
void lightEnd(QPainter& painter, QSize size, const QPainterPath& body, qreal centreX) {
    // Saved so that the clip ends with this lamp; otherwise it would also cut the bevel and the
    // outline drawn later.
    painter.save();
    painter.setClipPath(body);
    const QPointF centre(centreX, size.height() / 2.0);
    // The radius is more than half the height, so the glow still shows faintly at the top and
    // bottom edges. Past the radius the last stop, fully transparent, goes on, so filling the
    // whole rectangle leaves the rest of the bar as it was.
    QRadialGradient lamp(centre, size.height() * 0.62);
    lamp.setColorAt(0.00, QColor(255, 255, 244));
    lamp.setColorAt(0.30, QColor(246, 240, 214, 240));
    lamp.setColorAt(0.65, QColor(200, 196, 180, 150));
    lamp.setColorAt(1.00, QColor(160, 160, 160, 0));
    painter.fillRect(QRectF(0, 0, size.width(), size.height()), lamp);
    painter.restore();
}

// One-pixel bevel inside the outline: light on the lit sides, dark on the others.
void drawBevel(QPainter& painter, QSize size, bool raised) {
    const QColor light(255, 255, 255, raised ? 200 : 90);
    const QColor dark(0, 0, 0, raised ? 110 : 150);
    // The centre of the last pixel column but one: with a width of 40 it is 38.5, just inside the
    // outline's column at 39.5.
    const qreal right = size.width() - 1.5;
    const qreal bottom = size.height() - 1.5;
    painter.setBrush(Qt::NoBrush);
    // The two pens swap sides with the look: raised has light at the top and left, sunk has dark
    // there.
    painter.setPen(QPen(raised ? light : dark, 1));
    painter.drawLine(QPointF(kCornerRadius, 1.5), QPointF(right - kCornerRadius + 1, 1.5));
    painter.drawLine(QPointF(1.5, kCornerRadius), QPointF(1.5, bottom - kCornerRadius + 1));
    painter.setPen(QPen(raised ? dark : light, 1));
    painter.drawLine(QPointF(kCornerRadius, bottom), QPointF(right - kCornerRadius + 1, bottom));
    painter.drawLine(QPointF(right, kCornerRadius), QPointF(right, bottom - kCornerRadius + 1));
}

}  // namespace

QPixmap paintBarFace(QSize size, BarLook look) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and those outside the rounded corners are never
    // painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Half a pixel in, a pen one pixel wide covers whole pixels along the straight sides.
    const QPainterPath outer = barOutline(size, 0.5);
    const QPainterPath body = barOutline(size, 1.0);
    const bool raised = look == BarLook::Highlighted;
    if (raised) {
        fillRaisedBody(painter, size, body);
    } else {
        fillSunkBody(painter, size, body);
    }
    if (look == BarLook::LitRightEnd || look == BarLook::LitBothEnds) {
        lightEnd(painter, size, body, size.width() - 7.0);
    }
    if (look == BarLook::LitBothEnds) {
        lightEnd(painter, size, body, 7.0);
    }
    // Off for the bevel's straight lines, so they stay one crisp pixel wide; on again for the
    // outline's round corners.
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBevel(painter, size, raised);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x26, 0x26, 0x26), 1));
    painter.drawPath(outer);
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace melodrix::controls
