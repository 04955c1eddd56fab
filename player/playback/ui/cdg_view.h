// The CD+G picture on the karaoke screen: the stream's 288 × 192 window scaled to fit the
// screen keeping its shape, centred, the border colour around it. At a whole-number scale every
// picture pixel is a square of screen pixels (nearest neighbour); at any other scale the picture
// is enlarged that way to the next whole scale and smoothed down, so edges stay sharp. Only what
// changed is converted and repainted: the window's colour indexes are compared row by row with
// the ones shown.
#pragma once

#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

#include "player/playback/cdg_timeline.h"

class QPainter;

namespace melodrix::playback {

class CdgView {
public:
    CdgView();

    void setStream(std::vector<std::uint8_t> stream);
    const CdgTimeline& timeline() const { return m_timeline; }

    // The screen's size in device pixels; the picture is laid out anew.
    void setScreenSize(QSize devicePixels);
    // With `on`, the see-through colour (timeline.h) is left transparent, so what lies below
    // (the chosen background) shows there, around the picture too where the border has it.
    void setSeeThrough(bool on);
    bool seeThrough() const { return m_seeThrough; }

    // What a change needs repainted, in device pixels of the screen; empty for nothing.
    struct Dirty {
        QRect area;
        bool whole = false;  // the colours or the border changed: the whole screen
    };
    // Brings the picture to song time `ms` (the heard position).
    Dirty seek(std::int64_t ms);

    // Where the picture lies on the screen, in device pixels.
    QRect target() const { return m_target; }
    // The 288 × 192 window as shown, one pixel a picture pixel (premultiplied; see-through
    // pixels transparent).
    const QImage& picture() const { return m_picture; }
    // Paints the part of the screen inside `area` (device pixels) with `p`, whose coordinates
    // are logical pixels at `ratio` device pixels each. What lies below shows only where the
    // picture is transparent.
    void paint(QPainter& p, const QRect& area, qreal ratio) const;

private:
    Dirty refresh(bool forceWhole);
    void scaleArea(const QRect& area);
    QRect screenAreaOf(const QRect& pictureArea) const;

    CdgTimeline m_timeline;
    std::vector<std::uint8_t> m_shown;  // colour indexes of the window as last converted
    std::array<QRgb, 16> m_palette{};   // as painted
    bool m_valid = false;
    std::uint8_t m_border = 0;  // the border's colour index as last painted
    bool m_seeThrough = false;
    QImage m_picture;  // 288 × 192
    QImage m_scaled;   // m_factor times larger, nearest neighbour
    int m_factor = 1;
    bool m_exact = true;  // the scale is whole: m_scaled is painted one to one
    QSize m_screen;
    QRect m_target;
};

}  // namespace melodrix::playback
