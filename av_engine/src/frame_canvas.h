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

// Fills the canvas black and copies the frame into it centred. Copies
// nothing (leaving black) when the sizes do not fit together.
void composeCanvas(const std::vector<std::uint8_t> &frame, int frameWidth, int frameHeight,
                   std::vector<std::uint8_t> &canvas, int canvasWidth, int canvasHeight);

// Scales the canvas (blue-green-red, no row padding) to the window's size,
// as 32-bit pixels ready for the window system.
QImage scaleCanvas(const std::vector<std::uint8_t> &canvas, int canvasWidth, int canvasHeight, int windowWidth,
                   int windowHeight);

} // namespace av_render
