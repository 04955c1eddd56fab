// The karaoke screen: a background layer (picture or the current video frame) under a
// transparent text layer. The display's prints, erases and countdown copies act on the text
// layer; only the areas they touch are repainted, and rendered rows are cached as images.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QPainter;
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "player/playback/lyric_screen.h"
#include "player/playback/row_layout.h"
#include "player/playback/ui/cdg_view.h"

namespace melodrix::playback {

class LyricScreenWidget : public QWidget, public LyricScreen, public TextMeasure {
    Q_OBJECT
public:
    explicit LyricScreenWidget(QWidget* parent = nullptr);

    // The lyric font (family, bold, italic); the size is fitted per song by the layout.
    void setLyricFont(const QString& family, bool bold, bool italic);
    void setLyricPointSize(int pointSize);
    QFont lyricFont() const { return m_font; }

    // Background layer. A picture is stretched to the screen once; a video frame replaces it
    // while a clip plays (a null frame goes back to the picture) and is scaled as it is painted.
    // Both repaint the whole screen. With neither, the parent window's own picture shows
    // through. Layers and cached rows are held in the screen's device pixels.
    void setBackgroundPicture(const QImage& picture);
    void setVideoFrame(const QImage& frame);
    // The file that the slide show prepares (PIC.BMP); read at a page turn unless the picture
    // was handed over already loaded (which spares the turn the file read).
    void setPreparedBackgroundPath(const QString& path) { m_preparedPath = path; }
    void setPreparedBackground(const QImage& picture);

    // CD+G picture. A song's stream replaces the background and is shown at the heard
    // position; the text layer stays on top. With the background behind it on, the chosen
    // picture or video shows through the stream's transparent colour (where the stream declares
    // none, through the colour its last memory preset cleared the screen to).
    void showCdg(std::vector<std::uint8_t> stream);
    void clearCdg();
    bool hasCdg() const { return m_cdg != nullptr; }
    void setCdgBackground(bool on);
    // The song time now heard, ms: the CD+G picture moves to it, repainted where it changed.
    void setHeardPosition(std::int64_t ms);
    const CdgView* cdg() const { return m_cdg.get(); }

    // The countdown frames: each `size` × 2·`size`, mask (black where the picture is) above the
    // picture on white.
    void setCountdownFrames(const std::array<QImage, 5>& frames);
    // Turns one such frame into the image that the countdown copies: the picture where the
    // mask is black, transparent where it is white.
    static QImage maskedFrame(const QImage& frame);

    // Erases everything on the text layer (rows and the countdown picture).
    void clearTextLayer();
    // One line in the middle of the cleared text layer, in the lyric font at a size that fits
    // the width: what the screen says when there are no words to show (a song that cannot
    // play). The next clear removes it.
    void showNotice(const QString& text);
    // What the screen shows now, background and text (tests, screenshots).
    QImage composed();
    // The text layer, in device pixels (its devicePixelRatio says how many per logical one).
    const QImage& textLayer() const { return m_text; }

    // LyricScreen
    std::int32_t textWidth(std::u32string_view text) const override;
    void repaintBackground(const Rect& area) override;
    void printText(Point at, std::u32string_view text, Colour colour) override;
    void drawCountdownStep(int step, Point at) override;
    void prepareText(std::u32string_view text, Colour colour) override;
    void showPreparedBackground() override;

    // TextMeasure, in the lyric font at `pointSize`.
    Size measure(std::u32string_view text, int pointSize) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RenderedText {
        QImage image;  // the whole text, `m_pad` pixels of room on the left
        QString text;
        Colour colour = 0;
    };
    // The text in `colour`, or a whole printed text that starts with it.
    const RenderedText& rendered(const QString& text, Colour colour);
    // The text's coverage, white on transparent: rasterised once, coloured by copying.
    const QImage& maskOf(const QString& text);
    void remember(const QString& text);
    void prepareNext();
    void scaleBackground();
    void paintBackground(QPainter& p, const QRect& r) const;
    // Everything under the text layer inside `r`: the background, or the CD+G picture over it.
    void paintBelowText(QPainter& p, const QRect& r) const;
    // The CD+G picture covers the background wherever it is not see-through.
    bool cdgHidesBackground() const { return m_cdg && !m_cdg->seeThrough(); }
    void updateOpaque();
    QSize devicePixels() const;
    // A widget resized while hidden gets its resize event only when shown: the layers follow
    // its size before every use.
    void syncLayers();
    void dropRenderCache();

    QFont m_font;
    int m_pad = 0;
    QImage m_picture;           // as given
    QImage m_video;             // as given: scaled only as it is painted
    QImage m_background;        // the picture at the widget's size in device pixels
    QImage m_backgroundSource;  // the picture m_background was scaled from
    QImage m_text;              // transparent text layer, at the widget's size in device pixels
    QRegion m_ink;              // where the text layer may hold something: only there is it blended
    QImage m_prepared;          // the slide show's next picture, already at the widget's size
    QString m_preparedPath;
    std::array<QImage, 5> m_frames;
    // Rows of the current and the next page, each rasterised once and coloured once per colour.
    std::vector<std::pair<QString, QImage>> m_masks;
    std::vector<RenderedText> m_cache;
    std::deque<std::pair<QString, Colour>> m_pending;  // hinted texts, prepared one per idle turn
    QTimer m_idle;
    QStringList m_printed;  // the whole texts printed lately: fills are prefixes of them
    std::unique_ptr<CdgView> m_cdg;
    bool m_cdgBackground = false;
};

}  // namespace melodrix::playback
