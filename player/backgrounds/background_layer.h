// What the backgrounds need of the lyric screen's background layer: the current video frame, the
// slide show's next picture handed over before the page turn that shows it, and a picture set at
// once. The lyric screen widget implements it through a small adapter; tests record the calls.
#pragma once

#include <QImage>

namespace melodrix::backgrounds {

class BackgroundLayer {
public:
    virtual ~BackgroundLayer() = default;

    // The clip's current frame under the text layer; a null frame gives the picture back.
    virtual void showVideoFrame(const QImage& frame) = 0;
    // The picture that PIC.BMP now holds, at the screen's size: the next page turn shows it
    // without reading the file. A null picture withdraws a hand-over that is out of date.
    virtual void handOverPreparedPicture(const QImage& picture) = 0;
    // The layer's own picture now; a null one lets the main window's picture show through.
    virtual void setPicture(const QImage& picture) = 0;
};

}  // namespace melodrix::backgrounds
