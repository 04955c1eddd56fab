#include "player/playback/ui/lyric_screen_widget.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>

#include "platform/base/bgr_colour.h"
#include "player/settings/cp1251.h"
namespace melodrix::playback {

namespace {

QString decode(std::u32string_view text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// Point sizes become pixel heights as on a 96-dpi screen, whatever the display reports, so a
// song lays out the same under Xvfb, offscreen and on a desktop.
int pixelSizeOf(int pointSize) { return std::max(1, (pointSize * 96 + 36) / 72); }

QFont sized(QFont font, int pointSize) {
    font.setPixelSize(pixelSizeOf(pointSize));
    return font;
}

constexpr std::size_t kCachedTexts = 40;  // two pages of five rows in two colours, with room
constexpr qsizetype kRememberedTexts = 12;

}  // namespace

LyricScreenWidget::LyricScreenWidget(QWidget* parent) : QWidget(parent) {
    m_font.setStyleStrategy(QFont::PreferAntialias);
    setLyricPointSize(12);
    // Hinted rows are prepared one per turn of the event loop, between position reports.
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &LyricScreenWidget::prepareNext);
}

void LyricScreenWidget::setLyricFont(const QString& family, bool bold, bool italic) {
    m_font.setFamily(family);
    m_font.setBold(bold);
    m_font.setItalic(italic);
    m_font.setStrikeOut(false);
    m_font.setUnderline(false);
    dropRenderCache();
}

void LyricScreenWidget::setLyricPointSize(int pointSize) {
    m_font = sized(m_font, pointSize);
    // Room for glyphs that reach left of their origin (slanted text).
    m_pad = std::max(2, m_font.pixelSize() / 4);
    dropRenderCache();
}

void LyricScreenWidget::dropRenderCache() {
    m_masks.clear();
    m_cache.clear();
}

void LyricScreenWidget::setBackgroundPicture(const QImage& picture) {
    m_picture = picture;
    syncLayers();
    scaleBackground();
    update();
}

void LyricScreenWidget::setVideoFrame(const QImage& frame) {
    m_video = frame;
    scaleBackground();
    update();
}

void LyricScreenWidget::scaleBackground() {
    const QImage& source = m_video.isNull() ? m_picture : m_video;
    if (source.isNull() || width() <= 0 || height() <= 0) {
        // No picture of its own: the parent's shows through under the text layer.
        m_background = QImage();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        return;
    }
    // Video frames come 25 or 30 times a second: a fast scale is good enough for them.
    const auto mode = m_video.isNull() ? Qt::SmoothTransformation : Qt::FastTransformation;
    m_background =
        source.scaled(size(), Qt::IgnoreAspectRatio, mode).convertToFormat(QImage::Format_RGB32);
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void LyricScreenWidget::setCountdownFrames(const std::array<QImage, 5>& frames) {
    for (std::size_t k = 0; k < frames.size(); ++k) {
        m_frames[k] = maskedFrame(frames[k]);
    }
}

QImage LyricScreenWidget::maskedFrame(const QImage& frame) {
    if (frame.isNull() || frame.height() < 2) {
        return {};
    }
    const int w = frame.width();
    const int h = frame.height() / 2;
    const QImage source = frame.convertToFormat(QImage::Format_RGB32);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const auto* mask = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        const auto* picture = reinterpret_cast<const QRgb*>(source.constScanLine(y + h));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Black mask: the picture replaces what lies below; white: it stays.
            const int alpha = 255 - qGray(mask[x]);
            const QRgb p = picture[x];
            line[x] = qPremultiply(qRgba(qRed(p), qGreen(p), qBlue(p), alpha));
        }
    }
    return out;
}

void LyricScreenWidget::clearTextLayer() {
    syncLayers();
    m_text.fill(Qt::transparent);
    m_ink = QRegion();
    update();
}

void LyricScreenWidget::showNotice(const QString& text) {
    clearTextLayer();
    if (m_text.isNull() || text.isEmpty()) {
        return;
    }
    // A readable size for the screen, smaller until the line fits with a margin on each side.
    const int room = m_text.width() * 9 / 10;
    QFont font = sized(m_font, std::max(8, m_text.height() / 24));
    while (font.pointSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > room) {
        font.setPointSize(font.pointSize() - 1);
    }
    const QFontMetrics metrics(font);
    const QString line = metrics.elidedText(text, Qt::ElideMiddle, room);
    QPainterPath path;
    path.addText((m_text.width() - metrics.horizontalAdvance(line)) / 2,
                 (m_text.height() - metrics.height()) / 2 + metrics.ascent(), font, line);
    QPainter p(&m_text);
    p.setRenderHint(QPainter::Antialiasing);
    // Dark edge, light face: readable over any picture or video.
    p.strokePath(path, QPen(QColor(0, 0, 0, 220), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, Qt::white);
    m_ink += m_text.rect();
    update();
}

QImage LyricScreenWidget::composed() {
    syncLayers();
    QImage out(size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::black);
    QPainter p(&out);
    if (!m_background.isNull()) {
        p.drawImage(0, 0, m_background);
    }
    p.drawImage(0, 0, m_text);
    return out;
}

std::int32_t LyricScreenWidget::textWidth(std::u32string_view text) const {
    return QFontMetrics(m_font).horizontalAdvance(decode(text));
}

TextMeasure::Size LyricScreenWidget::measure(std::u32string_view text, int pointSize) const {
    const QFontMetrics metrics(sized(m_font, pointSize));
    return {metrics.horizontalAdvance(decode(text)), metrics.height()};
}

void LyricScreenWidget::repaintBackground(const Rect& area) {
    syncLayers();
    const QRect r(area.left, area.top, area.right - area.left, area.bottom - area.top);
    if (r.isEmpty() || m_text.isNull()) {
        return;
    }
    QPainter p(&m_text);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(r, Qt::transparent);
    m_ink -= r;
    update(r);
}

const QImage& LyricScreenWidget::maskOf(const QString& text) {
    for (const auto& [known, mask] : m_masks) {
        if (known == text) {
            return mask;
        }
    }
    const QFontMetrics metrics(m_font);
    QImage mask(metrics.horizontalAdvance(text) + 2 * m_pad, metrics.height() + m_pad,
                QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setFont(m_font);
        p.setPen(Qt::white);
        p.drawText(m_pad, metrics.ascent(), text);
    }
    if (m_masks.size() >= kCachedTexts) {
        m_masks.erase(m_masks.begin());
    }
    m_masks.emplace_back(text, std::move(mask));
    return m_masks.back().second;
}

const LyricScreenWidget::RenderedText& LyricScreenWidget::rendered(const QString& text,
                                                                   Colour colour) {
    for (const auto& entry : m_cache) {
        if (entry.colour == colour && entry.text.startsWith(text)) {
            return entry;
        }
    }
    // A fill prints a prefix of a row of the page: colour the whole row once, later fills of
    // that row only copy pixels.
    QString whole = text;
    for (const auto& printed : m_printed) {
        if (printed.startsWith(text) && printed.size() > whole.size()) {
            whole = printed;
        }
    }
    RenderedText entry;
    entry.text = whole;
    entry.colour = colour;
    entry.image = maskOf(whole).copy();
    {
        QPainter p(&entry.image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(entry.image.rect(), colourFromBgr(colour));
    }
    if (m_cache.size() >= kCachedTexts) {
        m_cache.erase(m_cache.begin());
    }
    m_cache.push_back(std::move(entry));
    return m_cache.back();
}

void LyricScreenWidget::remember(const QString& text) {
    const bool known = std::any_of(m_printed.begin(), m_printed.end(),
                                   [&](const QString& t) { return t.startsWith(text); });
    if (!known) {
        m_printed.push_back(text);
        if (m_printed.size() > kRememberedTexts) {
            m_printed.removeFirst();
        }
    }
}

void LyricScreenWidget::printText(Point at, std::u32string_view text, Colour colour) {
    syncLayers();
    const QString s = decode(text);
    if (s.isEmpty() || m_text.isNull()) {
        return;
    }
    remember(s);
    const RenderedText& r = rendered(s, colour);
    const int width = r.text.size() == s.size() ? r.image.width()
                                                : m_pad + QFontMetrics(m_font).horizontalAdvance(s);
    const QRect source(0, 0, width, r.image.height());
    const QRect target(at.x - m_pad, at.y, width, r.image.height());
    QPainter p(&m_text);
    p.drawImage(target, r.image, source);
    m_ink += target;
    update(target);
}

void LyricScreenWidget::prepareText(std::u32string_view text, Colour colour) {
    const QString s = decode(text);
    if (s.isEmpty()) {
        return;
    }
    remember(s);
    m_pending.emplace_back(s, colour);
    if (!m_idle.isActive()) {
        m_idle.start();
    }
}

void LyricScreenWidget::prepareNext() {
    if (m_pending.empty()) {
        m_idle.stop();
        return;
    }
    const auto [text, colour] = m_pending.front();
    m_pending.pop_front();
    rendered(text, colour);
}

void LyricScreenWidget::drawCountdownStep(int step, Point at) {
    syncLayers();
    if (step < 0 || step >= static_cast<int>(m_frames.size()) || m_text.isNull()) {
        return;
    }
    const QImage& frame = m_frames[static_cast<std::size_t>(step)];
    if (frame.isNull()) {
        return;
    }
    QPainter p(&m_text);
    const QRect target(QPoint(at.x, at.y), frame.size());
    p.drawImage(target.topLeft(), frame);
    m_ink += target;
    update(target);
}

void LyricScreenWidget::setPreparedBackground(const QImage& picture) {
    m_prepared = picture.isNull()
                     ? QImage()
                     : picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
}

void LyricScreenWidget::showPreparedBackground() {
    if (!m_prepared.isNull() && m_prepared.size() == size()) {
        m_picture = m_prepared;
        m_prepared = QImage();
        if (m_video.isNull()) {
            m_background = m_picture;  // already at the widget's size: no scaling
            setAttribute(Qt::WA_OpaquePaintEvent, true);
        }
        update();
        return;
    }
    QImage picture(m_preparedPath);
    if (!picture.isNull()) {
        setBackgroundPicture(picture);
    }
}

void LyricScreenWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    for (const QRect& r : event->region()) {
        if (!m_background.isNull()) {
            p.drawImage(r, m_background, r);
        }
        for (const QRect& inked : m_ink.intersected(r)) {
            p.drawImage(inked, m_text, inked);
        }
    }
}

void LyricScreenWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncLayers();
}

void LyricScreenWidget::syncLayers() {
    if (m_text.size() == size()) {
        return;
    }
    // What is printed stays where it was; the layout is not redone while a song plays.
    QImage text(size(), QImage::Format_ARGB32_Premultiplied);
    text.fill(Qt::transparent);
    if (!m_text.isNull()) {
        QPainter p(&text);
        p.drawImage(0, 0, m_text);
    }
    m_text = text;
    m_ink &= rect();
    scaleBackground();
}

}  // namespace melodrix::playback
