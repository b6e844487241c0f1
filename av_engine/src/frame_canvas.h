#pragma once

// The pure part of frame drawing: checking a frame, turning it, fitting it
// onto a canvas of the window's shape (black bars, never cropped) and scaling
// that canvas to the window. No window system is involved, so all of it is
// tested on plain buffers and QImages.

#include <QImage>

#include <cstdint>
#include <vector>

namespace av_render {

// How a frame of fw × fh is laid onto a canvas for a window of W × H: the
// canvas keeps the window's aspect ratio, is at least as large as the frame,
// has a width that is a multiple of 4, and holds the frame centred.
struct CanvasGeometry
{
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
};

CanvasGeometry canvasGeometry(int frameWidth, int frameHeight, int windowWidth, int windowHeight);

// A frame is drawn only when its size, data size and rotation agree, so that
// nothing is read past its pixels.
bool frameIsWellFormed(int width, int height, int rotation, std::int64_t dataSize, const void *data);

// Writes the w × h picture `source` turned by `rotation` quarter turns
// clockwise into `target` (resized to w × h × 3) and gives the turned size.
void rotateFrame(const std::uint8_t *source, int width, int height, int rotation, std::vector<std::uint8_t> &target,
                 int &turnedWidth, int &turnedHeight);

// Makes `canvas` a canvasWidth × canvasHeight picture of 32-bit pixels that
// holds the frame (blue-green-red bytes, frameWidth × frameHeight, no row
// padding) centred between black bars. Copies nothing (all black) when the
// frame does not fit on the canvas. One pass over the canvas: bars are
// blackened and frame rows converted as they are copied.
void composeCanvas(const std::uint8_t *frame, int frameWidth, int frameHeight, QImage &canvas, int canvasWidth,
                   int canvasHeight);

// The canvas stretched to the window's size (the canvas itself when the
// sizes agree).
QImage scaleCanvas(const QImage &canvas, int windowWidth, int windowHeight);

} // namespace av_render
