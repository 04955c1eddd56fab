/*
 * Turns the colour indexes of a CD+G window into screen pixels in stages: indexes are compared
 * with m_shown, changed ones become colours in m_picture, those are enlarged into m_scaled, and
 * paint draws from there. setScreenSize fixes the geometry; before it has run there is no enlarged
 * picture and scaling is skipped. seek returns the area to repaint, whereas setStream,
 * setScreenSize and setSeeThrough return nothing, so their caller has to repaint the screen
 * itself.
 */
#include "player/playback/ui/cdg_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace melodrix::playback {

namespace {

constexpr int kWidth = songs::kCdgWindowWidth;
constexpr int kHeight = songs::kCdgWindowHeight;

// Stays fractional on purpose: at ratio 1.5, device pixel 1 lies at logical 0.667, and rounding
// would move edges off the device pixels.
QRectF logical(const QRect& r, qreal ratio) {
    return {r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio};
}

}  // namespace

// A new QImage has undefined pixels, so a forced refresh fills the picture at once.
CdgView::CdgView()
    : m_shown(std::size_t{kWidth} * kHeight, 0),
      m_picture(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied) {
    refresh(true);
}

void CdgView::setStream(std::vector<std::uint8_t> stream) {
    m_timeline.setStream(std::move(stream));
    refresh(true);
}

void CdgView::setScreenSize(QSize devicePixels) {
    if (devicePixels == m_screen) return;
    m_screen = devicePixels;
    // The smaller ratio keeps the whole picture on the screen, and an invalid negative size counts
    // as scale 0. For 1024 × 768 the ratios are 3.556 and 4, so the picture becomes 1024 × 683,
    // enlarged by 4 first.
    const double scale = std::max(
        0.0, std::min(m_screen.width() / double(kWidth), m_screen.height() / double(kHeight)));
    const double whole = std::round(scale);
    m_exact = whole >= 1 && std::abs(scale - whole) < 1e-9;
    // Takes off the same tolerance as the test above, so a scale a hair over 2 gives 2 and not 3.
    // Scales below 1 still use factor 1.
    m_factor = std::max(1, static_cast<int>(std::ceil(scale - 1e-9)));
    const QSize size = m_exact ? QSize(kWidth * m_factor, kHeight * m_factor)
                               : QSize(static_cast<int>(std::lround(kWidth * scale)),
                                       static_cast<int>(std::lround(kHeight * scale)));
    m_target = QRect(
        QPoint((m_screen.width() - size.width()) / 2, (m_screen.height() - size.height()) / 2),
        size);
    // The new image starts undefined, so all of it is filled from m_picture, which does not depend
    // on the screen size.
    m_scaled = QImage(kWidth * m_factor, kHeight * m_factor, QImage::Format_ARGB32_Premultiplied);
    scaleArea(QRect(0, 0, kWidth, kHeight));
}

void CdgView::setSeeThrough(bool on) {
    if (on == m_seeThrough) return;
    m_seeThrough = on;
    refresh(true);
}

CdgView::Dirty CdgView::seek(std::int64_t ms) {
    if (!m_timeline.seek(ms)) return {};
    return refresh(false);
}

// Brings m_shown, m_picture and m_scaled up to the timeline's current screen and returns the
// screen area this touches. Rows equal to the ones shown are skipped unless everything has to be
// converted.
CdgView::Dirty CdgView::refresh(bool forceWhole) {
    const songs::CdgScreen& screen = m_timeline.screen();
    std::array<QRgb, 16> palette{};
    const std::uint8_t clear = m_timeline.seeThroughColour();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto& c = screen.colours()[i];
        palette[i] = m_seeThrough && i == clear ? qRgba(0, 0, 0, 0) : qRgb(c.red, c.green, c.blue);
    }
    // New colours change pixels anywhere and the border around: everything is converted.
    const bool whole =
        forceWhole || !m_valid || palette != m_palette || screen.border() != m_border;
    // Stored before the rows are converted, because the loop below reads its colours from
    // m_palette.
    m_palette = palette;
    m_border = screen.border();
    m_valid = true;

    // The bounds start inside out, so the first changed row sets them all; a bottom still at -1
    // means nothing changed.
    int left = kWidth;
    int right = -1;
    int top = kHeight;
    int bottom = -1;
    for (int y = 0; y < kHeight; ++y) {
        std::array<std::uint8_t, kWidth> row;
        for (int x = 0; x < kWidth; ++x) row[static_cast<std::size_t>(x)] = screen.window(x, y);
        std::uint8_t* shown = &m_shown[static_cast<std::size_t>(y) * kWidth];
        if (!whole && std::memcmp(row.data(), shown, kWidth) == 0) continue;
        int first = 0;
        int last = kWidth - 1;
        // Neither loop needs a bounds check: memcmp has found a difference in this row, and both
        // stop there at the latest.
        if (!whole) {
            while (row[static_cast<std::size_t>(first)] == shown[first]) ++first;
            while (row[static_cast<std::size_t>(last)] == shown[last]) --last;
        }
        std::memcpy(shown + first, row.data() + first, static_cast<std::size_t>(last - first + 1));
        auto* out = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
        for (int x = first; x <= last; ++x) out[x] = m_palette[row[static_cast<std::size_t>(x)]];
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    // The returned area is the full screen, not just the picture, since the border may have a new
    // colour too.
    if (whole) {
        scaleArea(QRect(0, 0, kWidth, kHeight));
        return {QRect(QPoint(0, 0), m_screen), true};
    }
    if (bottom < 0) return {};
    const QRect changed(QPoint(left, top), QPoint(right, bottom));
    scaleArea(changed);
    return {screenAreaOf(changed), false};
}

// Makes each picture pixel a square of k × k: the first line of a square row is filled pixel by
// pixel, then copied to the k - 1 lines below it.
void CdgView::scaleArea(const QRect& area) {
    if (m_scaled.isNull()) return;
    const int k = m_factor;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(m_picture.constScanLine(y));
        auto* first = reinterpret_cast<QRgb*>(m_scaled.scanLine(y * k));
        for (int x = area.left(); x <= area.right(); ++x) std::fill_n(first + x * k, k, in[x]);
        const std::size_t bytes = std::size_t(area.width()) * k * sizeof(QRgb);
        for (int j = 1; j < k; ++j)
            std::memcpy(reinterpret_cast<QRgb*>(m_scaled.scanLine(y * k + j)) + area.left() * k,
                        first + area.left() * k, bytes);
    }
}

// QRect's right and bottom are inclusive, hence the + 1 before scaling and the - 1 after. At scale
// 2 with the target at x 32, picture columns 0 to 5 become 32 to 43, 12 pixels wide.
QRect CdgView::screenAreaOf(const QRect& a) const {
    const double sx = m_target.width() / double(kWidth);
    const double sy = m_target.height() / double(kHeight);
    // A pixel more on each side: smoothing reaches into the neighbours.
    const int margin = m_exact ? 0 : 1;
    return QRect(
               QPoint(m_target.x() + static_cast<int>(std::floor(a.left() * sx)) - margin,
                      m_target.y() + static_cast<int>(std::floor(a.top() * sy)) - margin),
               QPoint(
                   m_target.x() + static_cast<int>(std::ceil((a.right() + 1) * sx)) + margin - 1,
                   m_target.y() + static_cast<int>(std::ceil((a.bottom() + 1) * sy)) + margin - 1))
        .intersected(m_target);
}

void CdgView::paint(QPainter& p, const QRect& area, qreal ratio) const {
    const QRect inside = area.intersected(m_target);
    if (inside != area) {
        // Around the picture: the border colour (transparent when it is the see-through one).
        const QRgb border = m_palette[m_timeline.screen().border()];
        if (qAlpha(border) != 0) {
            QPainterPath around;
            // With this rule the inner rectangle is a hole, so no border colour gets under the
            // picture, where it would show through transparent pixels.
            around.setFillRule(Qt::OddEvenFill);
            around.addRect(logical(area, ratio));
            if (!inside.isEmpty()) around.addRect(logical(inside, ratio));
            p.fillPath(around, QColor::fromRgb(border));
        }
    }
    if (inside.isEmpty()) return;
    // The part of the enlarged picture under `inside`.
    const double fx = m_scaled.width() / double(m_target.width());
    const double fy = m_scaled.height() / double(m_target.height());
    // Maps target pixels back to the enlarged picture: on a 1024 × 768 screen it is 1152 wide for
    // a target of 1024, so fx is 1.125.
    const QRectF source((inside.x() - m_target.x()) * fx, (inside.y() - m_target.y()) * fy,
                        inside.width() * fx, inside.height() * fy);
    p.save();
    // At a whole scale source and target match pixel for pixel, and smoothing is off. The save and
    // restore around it keep the hint from staying set on the caller's painter.
    p.setRenderHint(QPainter::SmoothPixmapTransform, !m_exact);
    p.drawImage(logical(inside, ratio), m_scaled, source);
    p.restore();
}

}  // namespace melodrix::playback
