#include "player/playback/ui/lyric_screen_widget.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <utility>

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

// A logical rectangle of a layer in that layer's own pixels.
QRectF physical(const QRect& r, qreal ratio) {
    return {r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio};
}

// A blank transparent image of `logical` size in device pixels at `ratio`.
QImage layerImage(QSizeF logical, qreal ratio) {
    QImage image(std::max(1, static_cast<int>(std::ceil(logical.width() * ratio))),
                 std::max(1, static_cast<int>(std::ceil(logical.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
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
    const bool wasNull = m_video.isNull();
    // Kept as given: the painter scales it straight onto the screen, no copy per frame.
    m_video = frame;
    if (m_video.isNull() != wasNull) {
        scaleBackground();
    }
    if (!cdgHidesBackground()) {
        update();  // under a CD+G picture that hides it, a new frame changes nothing on screen
    }
}

void LyricScreenWidget::showCdg(std::vector<std::uint8_t> stream) {
    if (!m_cdg) {
        m_cdg = std::make_unique<CdgView>();
        m_cdg->setSeeThrough(m_cdgBackground);
    }
    m_cdg->setStream(std::move(stream));
    m_cdg->setScreenSize(devicePixels());
    updateOpaque();
    update();
}

void LyricScreenWidget::clearCdg() {
    if (!m_cdg) {
        return;
    }
    m_cdg.reset();
    updateOpaque();
    update();
}

void LyricScreenWidget::setCdgBackground(bool on) {
    m_cdgBackground = on;
    if (m_cdg) {
        m_cdg->setSeeThrough(on);
        updateOpaque();
        update();
    }
}

void LyricScreenWidget::setHeardPosition(std::int64_t ms) {
    if (!m_cdg) {
        return;
    }
    const CdgView::Dirty dirty = m_cdg->seek(ms);
    if (dirty.whole) {
        update();
    } else if (!dirty.area.isEmpty()) {
        update(physical(dirty.area, 1 / devicePixelRatioF()).toAlignedRect());
    }
}

QSize LyricScreenWidget::devicePixels() const {
    return physical(rect(), devicePixelRatioF()).toAlignedRect().size();
}

void LyricScreenWidget::updateOpaque() {
    // Painted all over: by its own picture or video, or by a CD+G picture that hides them.
    const bool ownBackground = !m_video.isNull() || !m_background.isNull();
    setAttribute(Qt::WA_OpaquePaintEvent, ownBackground || cdgHidesBackground());
}

void LyricScreenWidget::scaleBackground() {
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || width() <= 0 || height() <= 0) {
        // No picture of its own: the parent's shows through under the text layer.
        m_background = QImage();
        updateOpaque();
        return;
    }
    // Scaled once to the screen's real pixels; painting copies them.
    const QSize pixels = physical(rect(), ratio).toAlignedRect().size();
    if (m_background.size() != pixels || m_backgroundSource.cacheKey() != m_picture.cacheKey()) {
        m_background = m_picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGB32);
        m_background.setDevicePixelRatio(ratio);
        m_backgroundSource = m_picture;
    }
    updateOpaque();
}

void LyricScreenWidget::paintBackground(QPainter& p, const QRect& r) const {
    if (!m_video.isNull()) {
        // Only the part of the frame under `r`, scaled by the painter into place.
        const qreal sx = qreal(m_video.width()) / width();
        const qreal sy = qreal(m_video.height()) / height();
        p.drawImage(QRectF(r), m_video,
                    QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy));
    } else if (!m_background.isNull()) {
        p.drawImage(QRectF(r), m_background, physical(r, m_background.devicePixelRatio()));
    }
}

void LyricScreenWidget::paintBelowText(QPainter& p, const QRect& r) const {
    if (!m_cdg) {
        paintBackground(p, r);
        return;
    }
    if (!cdgHidesBackground()) {
        paintBackground(p, r);
    }
    const qreal ratio = devicePixelRatioF();
    m_cdg->paint(p, physical(r, ratio).toAlignedRect(), ratio);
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
    out.setDevicePixelRatio(frame.devicePixelRatio());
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
    const int room = width() * 9 / 10;
    // The font is sized in pixels (pointSize() reads -1), so it shrinks by pixels.
    QFont font = sized(m_font, std::max(8, height() / 24));
    const int smallest = pixelSizeOf(8);
    while (font.pixelSize() > smallest && QFontMetrics(font).horizontalAdvance(text) > room) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    const QFontMetrics metrics(font);
    const QString line = metrics.elidedText(text, Qt::ElideMiddle, room);
    QPainterPath path;
    path.addText((width() - metrics.horizontalAdvance(line)) / 2,
                 (height() - metrics.height()) / 2 + metrics.ascent(), font, line);
    QPainter p(&m_text);
    p.setRenderHint(QPainter::Antialiasing);
    // Dark edge, light face: readable over any picture or video.
    p.strokePath(path, QPen(QColor(0, 0, 0, 220), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, Qt::white);
    m_ink += rect();
    update();
}

QImage LyricScreenWidget::composed() {
    syncLayers();
    QImage out(m_text.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(m_text.devicePixelRatio());
    out.fill(Qt::black);
    QPainter p(&out);
    paintBelowText(p, rect());
    p.drawImage(QPointF(0, 0), m_text);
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
    // At the screen's real pixels: the glyphs are drawn as outlines at full resolution.
    QImage mask =
        layerImage(QSizeF(metrics.horizontalAdvance(text) + 2 * m_pad, metrics.height() + m_pad),
                   m_text.isNull() ? devicePixelRatioF() : m_text.devicePixelRatio());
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
        p.fillRect(QRectF(QPointF(0, 0), entry.image.deviceIndependentSize()),
                   colourFromBgr(colour));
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
    const QSizeF whole = r.image.deviceIndependentSize();
    const int width = r.text.size() == s.size() ? static_cast<int>(std::ceil(whole.width()))
                                                : m_pad + QFontMetrics(m_font).horizontalAdvance(s);
    const int height = static_cast<int>(std::ceil(whole.height()));
    const QRect target(at.x - m_pad, at.y, width, height);
    QPainter p(&m_text);
    // A copy of the cached row's pixels, one to one at any device pixel ratio.
    p.drawImage(QRectF(target), r.image,
                physical(QRect(0, 0, width, height), r.image.devicePixelRatio()));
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
    const QRect target = QRectF(QPointF(at.x, at.y), frame.deviceIndependentSize()).toAlignedRect();
    p.drawImage(QPointF(at.x, at.y), frame);
    m_ink += target;
    update(target);
}

void LyricScreenWidget::setPreparedBackground(const QImage& picture) {
    const qreal ratio = devicePixelRatioF();
    m_prepared = picture.isNull() ? QImage()
                                  : picture
                                        .scaled(physical(rect(), ratio).toAlignedRect().size(),
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                        .convertToFormat(QImage::Format_RGB32);
    m_prepared.setDevicePixelRatio(ratio);
}

void LyricScreenWidget::showPreparedBackground() {
    if (!m_prepared.isNull() &&
        m_prepared.size() == physical(rect(), devicePixelRatioF()).toAlignedRect().size()) {
        m_picture = std::exchange(m_prepared, QImage());
        m_background = m_picture;  // already at the widget's size: no scaling
        m_backgroundSource = m_picture;
        updateOpaque();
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
    const qreal ratio = m_text.devicePixelRatio();
    for (const QRect& r : event->region()) {
        paintBelowText(p, r);
        for (const QRect& inked : m_ink.intersected(r)) {
            p.drawImage(QRectF(inked), m_text, physical(inked, ratio));
        }
    }
}

void LyricScreenWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncLayers();
}

void LyricScreenWidget::syncLayers() {
    const qreal ratio = devicePixelRatioF();
    if (!m_text.isNull() && m_text.deviceIndependentSize() == QSizeF(size()) &&
        m_text.devicePixelRatio() == ratio) {
        return;
    }
    if (!m_text.isNull() && m_text.devicePixelRatio() != ratio) {
        dropRenderCache();  // rows were drawn for the other screen's pixels
    }
    // What is printed stays where it was; the layout is not redone while a song plays.
    QImage text = layerImage(size(), ratio);
    if (!m_text.isNull()) {
        QPainter p(&text);
        p.drawImage(QPointF(0, 0), m_text);
    }
    m_text = text;
    m_ink &= rect();
    if (m_cdg) {
        m_cdg->setScreenSize(devicePixels());
    }
    scaleBackground();
}

}  // namespace melodrix::playback
