/*
 * Forwards each picture or video frame from the backgrounds straight to the lyric screen widget,
 * keeping no image or state of its own.
 */
#include "player/backgrounds/lyric_screen_layer.h"

#include "player/playback/ui/lyric_screen_widget.h"

namespace melodrix::backgrounds {

void LyricScreenLayer::showVideoFrame(const QImage& frame) { m_screen.setVideoFrame(frame); }

void LyricScreenLayer::handOverPreparedPicture(const QImage& picture) {
    m_screen.setPreparedBackground(picture);
}

void LyricScreenLayer::setPicture(const QImage& picture) { m_screen.setBackgroundPicture(picture); }

}  // namespace melodrix::backgrounds
