#include "frame_canvas.h"

#include <algorithm>
#include <cstring>

namespace av_render {

CanvasGeometry canvasGeometry(int frameWidth, int frameHeight, int windowWidth, int windowHeight)
{
    CanvasGeometry geometry;
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return geometry;
    const float windowRatio = static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
    const float frameRatio = static_cast<float>(frameWidth) / static_cast<float>(frameHeight);
    if (windowRatio > frameRatio) {
        geometry.height = frameHeight;
        geometry.width = static_cast<int>(static_cast<float>(std::int64_t(frameHeight) * windowWidth) /
                                          static_cast<float>(windowHeight));
    } else {
        geometry.width = frameWidth;
        geometry.height = static_cast<int>(static_cast<float>(std::int64_t(frameWidth) * windowHeight) /
                                           static_cast<float>(windowWidth));
    }
    // Every 24-bit row a whole number of 32-bit words.
    geometry.width = (geometry.width + 3) / 4 * 4;
    geometry.offsetX = geometry.width > frameWidth ? (geometry.width - frameWidth) / 2 : 0;
    geometry.offsetY = geometry.height > frameHeight ? (geometry.height - frameHeight) / 2 : 0;
    return geometry;
}

bool frameIsWellFormed(int width, int height, int rotation, std::int64_t dataSize, const void *data)
{
    return data != nullptr && width > 0 && height > 0 && rotation >= 0 && rotation <= 3 &&
           dataSize == std::int64_t(width) * height * 3;
}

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

void composeCanvas(const std::vector<std::uint8_t> &frame, int frameWidth, int frameHeight,
                   std::vector<std::uint8_t> &canvas, int canvasWidth, int canvasHeight)
{
    canvas.assign(size_t(std::max(0, canvasWidth)) * std::max(0, canvasHeight) * 3, 0);
    if (frame.empty() || canvas.empty() || frameWidth <= 0 || frameHeight <= 0 ||
        frame.size() != size_t(frameWidth) * frameHeight * 3 || canvasWidth < frameWidth || canvasHeight < frameHeight)
        return;
    const int offsetX = canvasWidth > frameWidth ? (canvasWidth - frameWidth) / 2 : 0;
    const int offsetY = canvasHeight > frameHeight ? (canvasHeight - frameHeight) / 2 : 0;
    const size_t frameRow = size_t(frameWidth) * 3;
    const size_t canvasRow = size_t(canvasWidth) * 3;
    for (int r = 0; r < frameHeight; ++r)
        std::memcpy(canvas.data() + size_t(offsetY + r) * canvasRow + size_t(offsetX) * 3,
                    frame.data() + size_t(r) * frameRow, frameRow);
}

QImage scaleCanvas(const std::vector<std::uint8_t> &canvas, int canvasWidth, int canvasHeight, int windowWidth,
                   int windowHeight)
{
    if (canvasWidth <= 0 || canvasHeight <= 0 || windowWidth <= 0 || windowHeight <= 0 ||
        canvas.size() != size_t(canvasWidth) * canvasHeight * 3)
        return QImage();
    const QImage wrapped(canvas.data(), canvasWidth, canvasHeight, canvasWidth * 3, QImage::Format_BGR888);
    QImage picture = wrapped.convertToFormat(QImage::Format_RGB32);
    if (picture.width() != windowWidth || picture.height() != windowHeight)
        picture = picture.scaled(windowWidth, windowHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace av_render
