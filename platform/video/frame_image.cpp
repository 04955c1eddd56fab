/*
 * Turns a decoded frame into an RGB32 picture by one of three routes chosen from its pixel format:
 * 4:2:0 frames go through the integer conversion here, packed formats through QImage, and the rest
 * through Qt's own frame conversion. For 4:2:0, the colour matrix is worked out once per frame in
 * floating point, and the pixel loops then use only its fixed-point integers. The first and second
 * routes read the frame's memory directly and so need it mapped.
 */
#include "platform/video/frame_image.h"

#include <QVideoFrameFormat>
#include <algorithm>
#include <cstdint>

namespace melodrix::video {

namespace {

// Fixed-point coefficients (16 fractional bits) of one colour matrix and range.
struct Matrix {
    int yOffset;  // 16 for video range, 0 for full
    // Multiplies luma after yOffset is taken off; the chroma factors below apply to samples
    // centred on zero.
    int yScale;
    int rv;
    int gu;
    int gv;
    int bu;
};

// Derives the factors from the red and blue luma weights; green's is what remains to 1. BT.601 in
// video range gives yScale 255/219 * 65536 = 76309 and rv 1.402 * 255/224 * 65536 = 104597.
Matrix matrixOf(const QVideoFrameFormat& format) {
    double kr = 0.299;
    double kb = 0.114;
    switch (format.colorSpace()) {
        case QVideoFrameFormat::ColorSpace_BT709:
            kr = 0.2126;
            kb = 0.0722;
            break;
        case QVideoFrameFormat::ColorSpace_BT2020:
            kr = 0.2627;
            kb = 0.0593;
            break;
        case QVideoFrameFormat::ColorSpace_BT601:
            break;
        default:
            // Unmarked clips: high definition is BT.709 by convention, smaller ones BT.601.
            if (format.frameHeight() >= 720) {
                kr = 0.2126;
                kb = 0.0722;
            }
            break;
    }
    // A frame that does not state its range is treated as video range, where luma spans 219 steps
    // and chroma 224.
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const double yScale = full ? 1.0 : 255.0 / 219.0;
    const double cScale = full ? 1.0 : 255.0 / 224.0;
    const double kg = 1.0 - kr - kb;
    constexpr double one = 65536.0;
    // The cast cuts toward zero, so half a unit is added away from zero to round to the nearest
    // integer for either sign.
    auto fixed = [](double v) { return static_cast<int>(v * one + (v < 0 ? -0.5 : 0.5)); };
    return {full ? 0 : 16,
            fixed(yScale),
            fixed(2.0 * (1.0 - kr) * cScale),
            fixed(-2.0 * kb * (1.0 - kb) / kg * cScale),
            fixed(-2.0 * kr * (1.0 - kr) / kg * cScale),
            fixed(2.0 * (1.0 - kb) * cScale)};
}

// Out-of-range sums are normal: luma 255 in video range gives 278 before clamping. Without the
// clamp the excess would spill into the neighbouring channel.
inline std::uint32_t clampByte(int v) {
    return static_cast<std::uint32_t>(std::clamp(v >> 16, 0, 255));
}

// One pixel from its luma and its chroma block's three terms.
inline QRgb pixel(const Matrix& m, int y, int r, int g, int b) {
    // The added half makes the later shift round. Video-range white, luma 235, gives 219 * 76309 =
    // 16711671, which would shift down to 254; with the half it becomes 255.
    const int l = (y - m.yOffset) * m.yScale + (1 << 15);
    return 0xff000000u | (clampByte(l + r) << 16) | (clampByte(l + g) << 8) | clampByte(l + b);
}

// 4:2:0: each chroma sample serves two pixels on two lines. `uStep` is 1 for planar chroma,
// 2 for interleaved.
void convert420(const Matrix& m, int width, int height, const uchar* yPlane, int yStride,
                const uchar* uPlane, const uchar* vPlane, int cStride, int cStep, QImage& out) {
    for (int row = 0; row < height; ++row) {
        const uchar* ys = yPlane + static_cast<qsizetype>(row) * yStride;
        const uchar* us = uPlane + static_cast<qsizetype>(row / 2) * cStride;
        const uchar* vs = vPlane + static_cast<qsizetype>(row / 2) * cStride;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int x = 0; x < width; x += 2) {
            // 128 is the neutral chroma value, so a grey pixel gets zero for all three terms
            // below.
            const int u = us[(x / 2) * cStep] - 128;
            const int v = vs[(x / 2) * cStep] - 128;
            const int r = m.rv * v;
            const int g = m.gu * u + m.gv * v;
            const int b = m.bu * u;
            line[x] = pixel(m, ys[x], r, g, b);
            // With an odd width the last chroma sample serves one pixel: at width 5, x = 4 has no
            // right neighbour, and writing one would run past the row.
            if (x + 1 < width) {
                line[x + 1] = pixel(m, ys[x + 1], r, g, b);
            }
        }
    }
}

}  // namespace

QImage imageOfFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) {
        return {};
    }
    const auto pixelFormat = frame.pixelFormat();
    const bool yuv420 = pixelFormat == QVideoFrameFormat::Format_YUV420P ||
                        pixelFormat == QVideoFrameFormat::Format_YV12 ||
                        pixelFormat == QVideoFrameFormat::Format_NV12 ||
                        pixelFormat == QVideoFrameFormat::Format_NV21;
    const QImage::Format packed = QVideoFrameFormat::imageFormatFromPixelFormat(pixelFormat);
    if (!yuv420 && packed == QImage::Format_Invalid) {
        return frame.toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Mapping needs a non-const frame; the copy shares the frame's buffer rather than duplicating
    // the pixels.
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly)) {
        return {};
    }
    const int width = mapped.width();
    const int height = mapped.height();
    QImage out;
    if (!yuv420) {
        // The mapped bytes go away at unmap: the conversion makes the one copy.
        out = QImage(mapped.bits(0), width, height, mapped.bytesPerLine(0), packed)
                  .convertToFormat(QImage::Format_RGB32);
    } else {
        out = QImage(width, height, QImage::Format_RGB32);
        const Matrix m = matrixOf(frame.surfaceFormat());
        const uchar* y = mapped.bits(0);
        const int yStride = mapped.bytesPerLine(0);
        switch (pixelFormat) {
            case QVideoFrameFormat::Format_YUV420P:
                convert420(m, width, height, y, yStride, mapped.bits(1), mapped.bits(2),
                           mapped.bytesPerLine(1), 1, out);
                break;
            // YV12 stores the V plane before the U plane, so planes 1 and 2 change places.
            case QVideoFrameFormat::Format_YV12:
                convert420(m, width, height, y, yStride, mapped.bits(2), mapped.bits(1),
                           mapped.bytesPerLine(1), 1, out);
                break;
            // NV12 has one chroma plane of alternating U and V bytes: V starts one byte in, and a
            // step of 2 passes over the other component.
            case QVideoFrameFormat::Format_NV12:
                convert420(m, width, height, y, yStride, mapped.bits(1), mapped.bits(1) + 1,
                           mapped.bytesPerLine(1), 2, out);
                break;
            default:  // NV21
                convert420(m, width, height, y, yStride, mapped.bits(1) + 1, mapped.bits(1),
                           mapped.bytesPerLine(1), 2, out);
                break;
        }
    }
    // The plane pointers are valid only while mapped, so this has to follow the conversion.
    mapped.unmap();
    return out;
}

}  // namespace melodrix::video
