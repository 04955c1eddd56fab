/*
 * Keeps the picture's place and raises layoutChanged() only when a value differs from the stored
 * one, so setting the same value again does not wake the listeners.
 */
#include "platform/video/video_player.h"

namespace melodrix::video {

void VideoPlayer::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    emit layoutChanged();
}

void VideoPlayer::setTop(int top) {
    if (m_top == top) return;
    m_top = top;
    emit layoutChanged();
}

void VideoPlayer::setWidth(int width) {
    if (m_width == width) return;
    m_width = width;
    emit layoutChanged();
}

void VideoPlayer::setHeight(int height) {
    if (m_height == height) return;
    m_height = height;
    emit layoutChanged();
}

}  // namespace melodrix::video
