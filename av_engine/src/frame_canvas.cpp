/*
 * Turns raw three-byte pixels into a picture of a window's size. canvasGeometry picks a canvas of
 * the window's shape around the frame, composeCanvas converts the frame into its middle, and
 * scaleCanvas stretches the result. rotateFrame comes before these when a frame is turned, and
 * relies on frameIsWellFormed having passed, since it does not check its input. The functions keep
 * no state; buffers worth reusing belong to the caller.
 */
#include "frame_canvas.h"

#include <algorithm>
#include <cstring>

namespace av_render {

// One side of the frame is kept and the other grown to the window's ratio. A 640 × 480 frame in a
// 1920 × 1080 window keeps height 480 and gets width 480 * 1920 / 1080 = 853, rounded up to 856.
CanvasGeometry canvasGeometry(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
{
    CanvasGeometry geometry;
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return geometry;
    const float windowRatio = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    const float frameRatio = static_cast<float>(frameWidth) / static_cast<float>(frameHeight);
    if (windowRatio > frameRatio) {
        geometry.height = frameHeight;
        // The product is formed in 64 bits, as two large sides could overflow an int.
        geometry.width = static_cast<int>(static_cast<float>(std::int64_t(frameHeight) * windowWidth) /
                                          static_cast<float>(windowHeight));
    } else {
        geometry.width = frameWidth;
        geometry.height = static_cast<int>(static_cast<float>(std::int64_t(frameWidth) * windowHeight) /
                                           static_cast<float>(windowWidth));
    }
    // Every 24-bit row a whole number of 32-bit words.
    geometry.width = (geometry.width + 3) / 4 * 4;
    // Taken after the rounding, so the added columns are shared out too: (856 - 640) / 2 = 108.
    geometry.offsetX = geometry.width > frameWidth ? (geometry.width - frameWidth) / 2 : 0;
    geometry.offsetY = geometry.height > frameHeight ? (geometry.height - frameHeight) / 2 : 0;
    return geometry;
}

// The size must match exactly, without row padding: 640 × 480 needs 921600 bytes. Rotations
// outside 0 to 3 are refused because rotateFrame would treat them as 3.
bool frameIsWellFormed(int width, int height, int rotation, std::int64_t dataSize, const void *data)
{
    return data != nullptr && width > 0 && height > 0 && rotation >= 0 && rotation <= 3 &&
           dataSize == std::int64_t(width) * height * 3;
}

// `source` must not lie inside `target`, which may be reallocated by the resize.
void rotateFrame(const std::uint8_t *source, int width, int height, int rotation, std::vector<std::uint8_t> &target,
                 int &turnedWidth, int &turnedHeight)
{
    const size_t size = size_t(width) * height * 3;
    target.resize(size);
    const bool swap = rotation == 1 || rotation == 3;
    turnedWidth = swap ? height : width;
    turnedHeight = swap ? width : height;
    if (rotation == 0) {
        std::memcpy(target.data(), source, size);
        return;
    }
    std::uint8_t *out = target.data();
    const size_t outRow = size_t(turnedWidth) * 3;
    for (int r = 0; r < height; ++r) {
        const std::uint8_t *in = source + size_t(r) * width * 3;
        for (int c = 0; c < width; ++c, in += 3) {
            int row, column;
            // For a picture 3 wide and 2 high, the top left pixel goes to row 0, column 1 when
            // turned clockwise, and to row 2, column 0 when turned counter-clockwise.
            switch (rotation) {
            case 1: // a quarter turn clockwise
                row = c;
                column = height - 1 - r;
                break;
            case 2: // half a turn
                row = height - 1 - r;
                column = width - 1 - c;
                break;
            default: // a quarter turn counter-clockwise
                row = width - 1 - c;
                column = r;
                break;
            }
            std::memcpy(out + row * outRow + size_t(column) * 3, in, 3);
        }
    }
}

void composeCanvas(const std::uint8_t *frame, int frameWidth, int frameHeight, QImage &canvas, int canvasWidth,
                   int canvasHeight)
{
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        canvas = QImage();
        return;
    }
    // The picture is reused from frame to frame while its size stays.
    if (canvas.width() != canvasWidth || canvas.height() != canvasHeight || canvas.format() != QImage::Format_RGB32)
        canvas = QImage(canvasWidth, canvasHeight, QImage::Format_RGB32);
    const bool fits =
        frame && frameWidth > 0 && frameHeight > 0 && canvasWidth >= frameWidth && canvasHeight >= frameHeight;
    if (!fits) {
        canvas.fill(Qt::black);
        return;
    }
    // The same halving as in canvasGeometry, so the two agree on where the frame lies.
    const int offsetX = canvasWidth > frameWidth ? (canvasWidth - frameWidth) / 2 : 0;
    const int offsetY = canvasHeight > frameHeight ? (canvasHeight - frameHeight) / 2 : 0;
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < canvasHeight; ++y) {
        // scanLine gives the canvas its own pixels first if another QImage still shares them, so a
        // picture a presenter has kept is not overwritten.
        QRgb *row = reinterpret_cast<QRgb *>(canvas.scanLine(y));
        if (y < offsetY || y >= offsetY + frameHeight) {
            std::fill(row, row + canvasWidth, black);
            continue;
        }
        std::fill(row, row + offsetX, black);
        std::fill(row + offsetX + frameWidth, row + canvasWidth, black);
        const std::uint8_t *in = frame + size_t(y - offsetY) * frameWidth * 3;
        QRgb *out = row + offsetX;
        // Bytes 0x10, 0x20, 0x30 become 0xff302010: the first byte ends up lowest, as blue.
        for (int x = 0; x < frameWidth; ++x, in += 3)
            out[x] = 0xff000000u | (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[1]) << 8) | in[0];
    }
}

QImage scaleCanvas(const QImage &canvas, int windowWidth, int windowHeight)
{
    if (canvas.isNull() || windowWidth <= 0 || windowHeight <= 0)
        return QImage();
    if (canvas.width() == windowWidth && canvas.height() == windowHeight)
        return canvas;
    // The aspect ratio can be ignored because the canvas already has the window's shape, apart
    // from rounding.
    return canvas.scaled(windowWidth, windowHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace av_render
