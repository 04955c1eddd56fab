/*
 * Builds the five countdown frames from the chosen strip and keeps the picture's size and place in
 * the settings. A click in the file list and a click on a size switch both lead to
 * fileImageRev_Click, which loads the strip again, cuts the frames, redraws the previews, passes
 * the frames to the callback and saves. The place is kept in screen pixels and converted to and
 * from the marker's position on the miniature screen. Mouse events of the marker and the title
 * label arrive through eventFilter, which hands them to one LabelDrag each.
 */
#include "player/playback/ui/moving_picture.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "platform/grid/folder_lists.h"
#include "player/playback/row_layout.h"
#include "player/window/settings_panel.h"
#include "player/window/shared_state.h"
#include "player/window/slot_guard.h"

namespace melodrix::playback {

// The panel, state and screen are held by reference and must outlive this object. Nothing is
// loaded or placed here: frames stay null until fileImageRev_Click runs with an entry selected.
MovingPicture::MovingPicture(window::SettingsPanel& panel, window::SharedState& state,
                             QWidget& screen, std::function<void()> save, QObject* parent)
    : QObject(parent),
      m_panel(panel),
      m_state(state),
      m_screen(screen),
      m_save(std::move(save)),
      m_markerDrag(panel.ImageRev, false),
      m_titleDrag(&panel, false) {
    connect(panel.fileImageRev, &grid::FileList::Click, this,
            window::guarded([this] { fileImageRev_Click(); }));
    for (int i = 0; i < 3; ++i) {
        panel.chSize[static_cast<std::size_t>(i)].onClick(
            window::guarded([this, i] { chSize_Click(i); }));
    }
    panel.ImageRev->installEventFilter(this);
    panel.lbTxtLyric->installEventFilter(this);
}

// The product is rounded, not the step: 3 × 37.8 = 113.4 gives 113, where three steps of 38 would
// give 114.
int MovingPicture::frameSize(int sizeIndex) { return roundHalfEven((sizeIndex + 1) * 37.8); }

// A null strip yields an all-white frame, whose white mask makes it fully transparent on the lyric
// screen. The pixel side is rounded: size 38 at ratio 1.25 is 47.5, so the frame is 48 × 96
// pixels. The caller keeps k within 0 to 4.
QImage MovingPicture::frameOf(const QImage& strip, int k, int size, qreal ratio) {
    const int pixels = static_cast<int>(std::lround(size * ratio));
    QImage frame(pixels, 2 * pixels, QImage::Format_RGB32);
    frame.fill(Qt::white);
    if (!strip.isNull()) {
        // A strip 602 wide gives 120.4, rounded to 120, so frame 4 starts at 480 and the last two
        // columns are not used.
        const int w = roundHalfEven(strip.width() / 5.0);
        const int h = strip.height();
        QPainter p(&frame);
        if (ratio == 1.0) {
            // A plain stretched copy: no smoothing, so the mask stays black and white.
            p.drawImage(QRect(0, 0, size, 2 * size), strip, QRect(w * k, 0, w, h));
        } else {
            // At the screen's real pixels, each half smoothed on its own: the mask's edge turns
            // into partial cover rather than a staircase, and the halves do not bleed.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF mask(w * k, 0, w, h / 2.0);
            p.drawImage(QRectF(0, 0, pixels, pixels), strip, mask);
            p.drawImage(QRectF(0, pixels, pixels, pixels), strip, mask.translated(0, h / 2.0));
        }
    }
    // Set only after painting, because a painter on an image with a ratio scales its coordinates,
    // and the rectangles above are already in real pixels.
    frame.setDevicePixelRatio(ratio);
    return frame;
}

void MovingPicture::save() { window::saveSettings(m_state, m_save); }

// With nothing selected, everything stays as it was. If the file cannot be loaded, the previews
// keep their old pictures, but five white frames are still handed over and the index is still
// saved.
void MovingPicture::fileImageRev_Click() {
    grid::FileList& list = *m_panel.fileImageRev;
    if (list.listIndex() < 0) {
        return;
    }
    m_strip = QImage(grid::withSeparator(list.path()) + list.fileName());
    const int size = frameSize(m_sizeIndex);
    const qreal ratio = m_screen.devicePixelRatioF();
    for (int k = 0; k < 5; ++k) {
        m_frames[static_cast<std::size_t>(k)] = frameOf(m_strip, k, size, ratio);
    }
    if (!m_strip.isNull()) {
        const double w = m_strip.width() / 5.0;
        const double h = m_strip.height();
        // All five frames masked onto black: MERGEPAINT the masks, then SRCAND the pictures.
        QImage preview(m_panel.Picture1->size(), QImage::Format_RGB32);
        preview.fill(Qt::black);
        {
            // The painter lives in its own block so that it has finished before the image becomes
            // a pixmap. The first pass turns black mask pixels into FF and leaves white ones at
            // 00; the second ANDs the picture in, so a value of 3C stays 3C inside the mask and
            // becomes 00 outside. Swapping the passes would spoil the result.
            QPainter p(&preview);
            p.setCompositionMode(QPainter::RasterOp_NotSourceOrDestination);
            p.drawImage(QRectF(preview.rect()), m_strip, QRectF(0, 0, 5 * w, h / 2));
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            p.drawImage(QRectF(preview.rect()), m_strip, QRectF(0, h / 2, 5 * w, h / 2));
        }
        m_panel.Picture1->setPixmap(QPixmap::fromImage(preview));

        QImage sized(size, size, QImage::Format_RGB32);
        sized.fill(Qt::black);
        {
            QPainter p(&sized);
            // Shows frame 0's picture half without its mask, at the real size, so the white around
            // the picture stays visible.
            p.drawImage(QRectF(0, 0, size, size), m_strip, QRectF(0, h / 2, w, h / 2));
        }
        m_panel.ImgSize->setFixedSize(size, size);
        m_panel.ImgSize->setPixmap(QPixmap::fromImage(sized));
    }
    // Calling an empty std::function throws, and the callback may not have been set yet.
    if (m_framesChanged) {
        m_framesChanged(m_frames);
    }
    m_state.settings.pictureFileIndex = static_cast<std::int16_t>(list.listIndex());
    save();
}

// Makes the three switches exclusive by setting each one, with only the chosen one on.
// m_sizeUpdate turns away any click that arrives while this runs, so setting a switch cannot start
// a second choice.
void MovingPicture::chSize_Click(int index) {
    if (m_sizeUpdate || index < 0 || index > 2) {
        return;
    }
    m_sizeUpdate = true;
    for (int i = 0; i < 3; ++i) {
        m_panel.chSize[static_cast<std::size_t>(i)].setValue(i == index);
    }
    // Must be set before the rebuild, which takes the frame size from it.
    m_sizeIndex = index;
    fileImageRev_Click();
    m_state.settings.pictureSizeIndex = static_cast<std::int16_t>(index);
    // The rebuild saves before the new size index is in the record, and with no strip selected it
    // does not save at all, so the size needs a save of its own.
    save();
    m_sizeUpdate = false;
}

// frameGeometry includes the window's title bar and borders.
QSize MovingPicture::screenOuterSize() const { return m_screen.frameGeometry().size(); }

Point MovingPicture::position() const {
    return {m_state.settings.pictureLeft, m_state.settings.pictureTop};
}

// The limits themselves are still accepted: only 470 and 730 upwards reset the place. An empty
// outer size is treated the same way, which also avoids dividing by zero. The reset changes the
// record in memory and does not save it.
void MovingPicture::placeAtStartUp() {
    auto& s = m_state.settings;
    QLabel* marker = m_panel.ImageRev;
    const QSize miniature = m_panel.imgTxt->size();
    const QSize outer = screenOuterSize();
    if (s.pictureTop > 469 || s.pictureLeft > 729 || outer.isEmpty()) {
        s.pictureTop = 0;
        s.pictureLeft = 0;
        marker->move(0, 0);
        return;
    }
    // With a miniature 200 wide and a screen 800 wide, a stored left of 400 puts the marker at
    // 100. The conversion to double keeps the fraction until the rounding.
    marker->move(roundHalfEven(double(s.pictureLeft) * miniature.width() / outer.width()),
                 roundHalfEven(double(s.pictureTop) * miniature.height() / outer.height()));
}

// The inverse of placeAtStartUp, and coarser than it: at 200 to 800, one marker pixel is four
// screen pixels, so a left of 401 shows at 100 and reads back as 400. An empty miniature leaves
// the stored place alone. Only the record is written; eventFilter does the saving.
void MovingPicture::markerReleased() {
    const QSize miniature = m_panel.imgTxt->size();
    const QSize outer = screenOuterSize();
    if (miniature.isEmpty()) {
        return;
    }
    QLabel* marker = m_panel.ImageRev;
    // Marker place × screen size / miniature size: the twips of both sides cancel out.
    m_state.settings.pictureTop = static_cast<std::int16_t>(
        roundHalfEven(double(marker->y()) * outer.height() / miniature.height()));
    m_state.settings.pictureLeft = static_cast<std::int16_t>(
        roundHalfEven(double(marker->x()) * outer.width() / miniature.width()));
}

// Handled marker events are consumed by returning true, while the title label still receives its
// own because false is returned.
bool MovingPicture::eventFilter(QObject* watched, QEvent* event) {
    const bool marker = watched == m_panel.ImageRev;
    if (!marker && watched != m_panel.lbTxtLyric) {
        return QObject::eventFilter(watched, event);
    }
    window::LabelDrag& drag = marker ? m_markerDrag : m_titleDrag;
    // The marker stays on the miniature screen; the panel on the main window.
    const QSize area = marker ? m_panel.imgTxt->size() : screenOuterSize();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A move event has no single button of its own, so the held buttons are passed; a
            // press passes the button that caused it.
            const Qt::MouseButtons button = event->type() == QEvent::MouseMove
                                                ? mouse->buttons()
                                                : Qt::MouseButtons(mouse->button());
            const QPoint at = mouse->position().toPoint();
            drag.Label_DownMove(button, at.x(), at.y(), area.width(), area.height(), 0, 0);
            return marker;
        }
        case QEvent::MouseButtonRelease: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            // The drag is queried before release(button) is called on it. A release with another
            // button, or with no drag running, changes no setting.
            if (marker && button == Qt::LeftButton && drag.dragging()) {
                markerReleased();
                drag.release(button);
                save();
                return true;
            }
            drag.release(button);
            return marker;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace melodrix::playback
