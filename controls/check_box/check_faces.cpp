/*
 * Paints both faces with antialiasing on an opaque black square and returns them as pixmaps. They
 * share centre, outer radius and outline pen, so swapping one for the other does not move the
 * edge.
 */
#include "controls/check_box/check_faces.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace melodrix::controls {

namespace {

constexpr int kFace = 19;
// 19 / 2.0 = 9.5 is the middle of pixel 9, which keeps the circles symmetrical.
const QPointF kCentre(kFace / 2.0, kFace / 2.0);
constexpr qreal kOuterRadius = 8.6;
constexpr qreal kInnerRadius = 4.4;

QImage blackFace() {
    QImage image(kFace, kFace, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::black);
    return image;
}

}  // namespace

QPixmap paintBallFace() {
    QImage image = blackFace();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient light(kCentre, kOuterRadius);
    light.setColorAt(0.00, QColor(0xFF, 0xFF, 0xFF));
    light.setColorAt(0.30, QColor(0xDC, 0xDC, 0xDC));
    light.setColorAt(0.75, QColor(0x8C, 0x8C, 0x8C));
    light.setColorAt(1.00, QColor(0x4A, 0x4A, 0x4A));
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(light);
    painter.drawEllipse(kCentre, kOuterRadius, kOuterRadius);
    painter.end();
    return QPixmap::fromImage(image);
}

QPixmap paintRingFace() {
    QImage image = blackFace();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The ring: lightest along its middle line, darker towards both edges, like a torus.
    QPainterPath ring;
    ring.addEllipse(kCentre, kOuterRadius, kOuterRadius);
    // Under the path's default odd-even fill the second circle cuts a hole in the first.
    ring.addEllipse(kCentre, kInnerRadius, kInnerRadius);
    QRadialGradient body(kCentre, kOuterRadius);
    // The inner edge lies at 4.4 / 8.6, about 0.51; the middle line at 6.5 / 8.6, about 0.76,
    // takes the lightest stop.
    body.setColorAt(kInnerRadius / kOuterRadius, QColor(0x50, 0x50, 0x50));
    body.setColorAt(0.76, QColor(0xD8, 0xD8, 0xD8));
    body.setColorAt(1.00, QColor(0x5A, 0x5A, 0x5A));
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    painter.setBrush(body);
    painter.drawPath(ring);

    // The dark middle, with a faint rim so that it reads as a hollow.
    QRadialGradient hollow(kCentre, kInnerRadius);
    hollow.setColorAt(0.0, QColor(0x08, 0x08, 0x08));
    hollow.setColorAt(0.8, QColor(0x18, 0x18, 0x18));
    hollow.setColorAt(1.0, QColor(0x30, 0x30, 0x30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hollow);
    // Radius 3.9 ends where the inner outline, half a pixel to each side of 4.4, begins.
    painter.drawEllipse(kCentre, kInnerRadius - 0.5, kInnerRadius - 0.5);
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace melodrix::controls
