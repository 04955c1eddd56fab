/*
 * Paints the look of the windows through a painter supplied by the caller and gives the standard
 * widgets matching colours as stylesheet text. Nothing is kept between calls. Each painting
 * function saves the painter first and restores it last, so the caller's pen, brush, font and
 * render hints survive. The backdrop fills its whole area opaquely, so it has to be painted before
 * the insets and the title that stand on it.
 */
#include "player/window/decor.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace melodrix::window::decor {

void paintBackdrop(QPainter& painter, const QRect& area) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(area.topLeft(), area.bottomRight());
    base.setColorAt(0, QColor(0x1C, 0x26, 0x3A));
    base.setColorAt(0.55, QColor(0x0E, 0x14, 0x22));
    base.setColorAt(1, QColor(0x05, 0x07, 0x0E));
    painter.fillRect(area, base);

    // Both stops share one colour and differ in opacity alone, so the glow thins out without a
    // tint; past the radius the last, fully transparent stop continues and the base shows
    // unchanged. In a 1000 x 600 area at the origin the centre is (300, 90) and the radius 600.
    QRadialGradient glow(
        QPointF(area.left() + area.width() * 0.3, area.top() + area.height() * 0.15),
        area.width() * 0.6);
    glow.setColorAt(0, QColor(0x50, 0x6C, 0xA0, 70));
    glow.setColorAt(1, QColor(0x50, 0x6C, 0xA0, 0));
    painter.fillRect(area, glow);

    // Five faint staff lines sweeping across the lower part, as on a music sheet.
    painter.setPen(QPen(QColor(0x8C, 0xA4, 0xD0, 26), 1.2));
    for (int i = 0; i < 5; ++i) {
        QPainterPath staff;
        // At a height of 600 the first line starts at y 432 and the fifth at 460; the first is
        // pulled up towards 300, down towards 540, and ends at 384.
        const double y = area.top() + area.height() * 0.72 + i * 7;
        staff.moveTo(area.left(), y);
        staff.cubicTo(area.left() + area.width() * 0.35, y - area.height() * 0.22,
                      area.left() + area.width() * 0.65, y + area.height() * 0.18, area.right(),
                      y - area.height() * 0.08);
        painter.drawPath(staff);
    }

    // Crisp one-pixel frames.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x08, 0x0A, 0x10), 1));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
    // extra -1 on the right and bottom. For an area 100 wide the three frames stand on columns 0
    // and 99, 2 and 97, 4 and 95.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(kFrameLight, 1));
    painter.drawRect(area.adjusted(2, 2, -3, -3));
    painter.setPen(QPen(QColor(0x40, 0x4C, 0x60), 1));
    painter.drawRect(area.adjusted(4, 4, -5, -5));
    painter.restore();
}

void paintInset(QPainter& painter, const QRect& area, const QString& title) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kInsetFill);
    painter.setPen(QPen(QColor(0x00, 0x00, 0x00, 160), 1));
    // The half pixel puts the antialiased pen on pixel centres, which keeps straight edges sharp.
    // The second ring lies one pixel further in with a radius one smaller, so the corners stay
    // parallel.
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x6A, 0x7A, 0x94, 150), 1));
    painter.drawRoundedRect(QRectF(area).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    if (!title.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(10);
        f.setBold(true);
        painter.setFont(f);
        const int width = painter.fontMetrics().horizontalAdvance(title) + 10;
        // The strip covers the frame behind the title, from 6 pixels above the area's top to 6
        // below it, so the caller must leave that room above the box. The width is the text's plus
        // 5 pixels a side and isn't limited to the box.
        const QRect label(area.left() + 10, area.top() - 6, width, 13);
        painter.fillRect(label, QColor(0x10, 0x18, 0x28));
        painter.setPen(kFrameLight);
        painter.drawText(label, Qt::AlignCenter, title);
    }
    painter.restore();
}

void paintTitle(QPainter& painter, const QRect& area, int pixelSize) {
    painter.save();
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(pixelSize);
    f.setBold(true);
    f.setItalic(true);
    painter.setFont(f);
    painter.setPen(QColor(0x20, 0x40, 0xE0));
    // The shadow goes first, so the red letters cover it where they overlap.
    painter.drawText(area.translated(2, 2), Qt::AlignCenter, QStringLiteral("Melodrix"));
    painter.setPen(QColor(0xE8, 0x20, 0x20));
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("Melodrix"));
    painter.restore();
}

// A combo box's drop-down is a view of its own and needs its own rule. Zero-sized line controls
// remove the scroll bars' arrow buttons.
QString listStyleSheet() {
    return QStringLiteral(
        "QListWidget, QPlainTextEdit, QLineEdit, QComboBox {"
        "  background: #0A0F18; color: #E4E8F0; border: 1px solid #4A5870;"
        "  border-radius: 3px; selection-background-color: #000080;"
        "  selection-color: #FFFFFF; font-family: 'DejaVu Sans'; font-size: 11px; }"
        "QComboBox QAbstractItemView { background: #0A0F18; color: #E4E8F0;"
        "  selection-background-color: #000080; }"
        "QScrollBar:vertical { background: #0A0F18; width: 12px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #4A5870; min-height: 20px; border-radius: 4px;"
        "  margin: 2px; }"
        "QScrollBar:horizontal { background: #0A0F18; height: 12px; margin: 0; }"
        "QScrollBar::handle:horizontal { background: #4A5870; min-width: 20px;"
        "  border-radius: 4px; margin: 2px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QLabel { color: #D8DEE8; font-family: 'DejaVu Sans'; font-size: 11px; }"
        // Disabled controls (the slide period in clip mode) show greyed, as the system ones do.
        "QListWidget:disabled, QLineEdit:disabled, QComboBox:disabled, QLabel:disabled {"
        "  color: #5C6678; }"
        "QToolTip { color: #101010; background: #F4F0D8; border: 1px solid #808080; }");
}

}  // namespace melodrix::window::decor
