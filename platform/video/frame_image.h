// A decoded video frame as an RGB32 picture, converted on the processor in one pass. Qt's own
// conversion renders each frame through a freshly built GPU pipeline and reads it back, which on
// a machine without a real GPU (software OpenGL) costs a whole core for a 720p clip.
#pragma once

#include <QImage>
#include <QVideoFrame>

namespace melodrix::video {

// The frame as a Format_RGB32 image of the frame's size: planar and semi-planar 4:2:0 (the
// formats decoders give) with the frame's colour matrix and range, packed RGB formats copied;
// anything else goes through Qt's conversion. Null for an invalid frame or one that cannot be
// read.
QImage imageOfFrame(const QVideoFrame& frame);

}  // namespace melodrix::video
