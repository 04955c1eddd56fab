// Writes the countdown picture strips of the program's ImageRev folder: five frames side by
// side, each a mask (black where the picture is, white around it) above the picture on white.
// Usage: make_image_rev FOLDER
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kFrame = 120;  // each frame is kFrame wide and 2 · kFrame high

QPainterPath star(double cx, double cy, double outer, double inner) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(cx + r * std::cos(a), cy + r * std::sin(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath note(double scale) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);  // overlapping parts join instead of cutting holes
    const double s = scale;
    path.addEllipse(QPointF(42, 86), 20 * s, 15 * s);
    path.addRect(QRectF(42 + 20 * s - 7, 20, 7, 66));
    path.addRect(QRectF(42 + 20 * s - 7, 20, 34, 14));
    return path.simplified();
}

// One strip: `shape(k)` is frame k's outline, filled with `colour`; with `digits`, the
// countdown digit 5 − k is printed on it (the shape must then cover the middle of the frame).
void writeStrip(const QString& file, const std::function<QPainterPath(int)>& shape,
                const QColor& colour, bool digits = true) {
    QImage strip(5 * kFrame, 2 * kFrame, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, false);  // the mask stays pure black and white
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(46);
    p.setFont(font);
    for (int k = 0; k < 5; ++k) {
        const QPainterPath path = shape(k);
        p.save();
        p.translate(k * kFrame, 0);
        p.fillPath(path, Qt::black);
        p.translate(0, kFrame);
        p.fillPath(path, colour);
        if (digits) {
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, kFrame, kFrame), Qt::AlignCenter, QString::number(5 - k));
        }
        p.restore();
    }
    p.end();
    if (!strip.save(file, "BMP")) {
        std::fprintf(stderr, "make_image_rev: cannot write %s\n", qPrintable(file));
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_rev FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    writeStrip(
        folder.filePath(QStringLiteral("Circle.bmp")),
        [](int k) {
            QPainterPath path;
            path.addEllipse(QPointF(60, 60), 34 + 5 * k, 34 + 5 * k);
            return path;
        },
        QColor(220, 40, 60));
    writeStrip(
        folder.filePath(QStringLiteral("Star.bmp")),
        [](int k) { return star(60, 62, 40 + 4 * k, 20 + 2 * k); }, QColor(240, 180, 20));
    writeStrip(
        folder.filePath(QStringLiteral("Note.bmp")),
        [](int k) {
            QPainterPath path = note(1.0 + 0.1 * k);
            path.addEllipse(QPointF(86, 90), 12.0 + 2 * k, 12.0 + 2 * k);
            return path.simplified();
        },
        QColor(40, 110, 220), false);
    return 0;
}
