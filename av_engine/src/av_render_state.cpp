/*
 * Sorts incoming frames into window slots and paints them. A frame enters through localFrame or
 * remoteFrame, which pick a slot from its source, and takeFrame looks up that slot's window,
 * checks the frame and turns it if needed. Then draw asks the presenter for the window's current
 * size, fits the frame to it and hands over the picture. Locks are taken slot first, drawing
 * second; the drawing lock also guards the presenter and both counters.
 */
#include "av_render_state.h"

#include "frame_canvas.h"

AVRenderState::AVRenderState(std::shared_ptr<FramePresenter> presenter)
    : m_presenter(std::move(presenter))
{}

void AVRenderState::localFrame(const ilive::VideoFrame &frame)
{
    if (frame.source == static_cast<int>(ilive::VideoSource::Camera))
        takeFrame(LocalCameraPreview, frame);
    else if (frame.source == static_cast<int>(ilive::VideoSource::ScreenShare))
        takeFrame(LocalScreenPreview, frame);
}

void AVRenderState::remoteFrame(const ilive::VideoFrame &frame)
{
    if (frame.source == static_cast<int>(ilive::VideoSource::ScreenShare))
        takeFrame(RemoteScreen, frame);
    else if (frame.source == static_cast<int>(ilive::VideoSource::Camera))
        takeFrame(RemoteCamera, frame);
}

void AVRenderState::takeFrame(Slot slot, const ilive::VideoFrame &frame)
{
    std::lock_guard<std::mutex> slotLock(m_slotLocks[slot]);
    const AVWindowHandle window = m_windows[slot];
    // Frames for an empty slot leave before the check, so they are not counted as malformed.
    if (!window || frame.dataSize == 0 || frame.tag == 0)
        return;
    std::lock_guard<std::mutex> drawLock(m_drawLock);
    if (!av_render::frameIsWellFormed(frame.width, frame.height, frame.rotation, frame.dataSize, frame.data)) {
        ++m_malformed;
        return;
    }
    // An unturned frame skips the copy into m_frame; its pixels only have to last until draw
    // returns.
    if (frame.rotation == 0) {
        draw(window, frame.data, frame.width, frame.height);
        return;
    }
    av_render::rotateFrame(frame.data, frame.width, frame.height, frame.rotation, m_frame, m_frameWidth, m_frameHeight);
    draw(window, m_frame.data(), m_frameWidth, m_frameHeight);
}

// Call with m_drawLock held: it uses m_presenter, m_canvas and m_drawn.
void AVRenderState::draw(AVWindowHandle window, const std::uint8_t *pixels, int width, int height)
{
    if (!m_presenter)
        return;
    const QSize size = m_presenter->windowSize(window);
    if (size.width() <= 0 || size.height() <= 0)
        return; // minimised, or gone
    const av_render::CanvasGeometry canvas = av_render::canvasGeometry(width, height, size.width(), size.height());
    av_render::composeCanvas(pixels, width, height, m_canvas, canvas.width, canvas.height);
    m_presenter->present(window, av_render::scaleCanvas(m_canvas, size.width(), size.height()));
    ++m_drawn;
}

void AVRenderState::setRemoteWindows(AVWindowHandle screen, AVWindowHandle camera)
{
    setSlot(RemoteScreen, screen);
    setSlot(RemoteCamera, camera);
}

// The local screen preview keeps its window. Each clear waits for a frame being drawn in that
// slot.
void AVRenderState::clearForStop()
{
    clearSlot(RemoteScreen);
    clearSlot(RemoteCamera);
    clearSlot(LocalCameraPreview);
}

void AVRenderState::setSlot(Slot slot, AVWindowHandle window)
{
    if (!window)
        return;
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    m_windows[slot] = window;
}

void AVRenderState::clearSlot(Slot slot)
{
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    m_windows[slot] = 0;
}

AVWindowHandle AVRenderState::window(Slot slot) const
{
    std::lock_guard<std::mutex> lock(m_slotLocks[slot]);
    return m_windows[slot];
}

// Waits for the drawing lock, so a presenter is not replaced between its windowSize and present
// calls. With null, draw drops frames uncounted.
void AVRenderState::setPresenter(std::shared_ptr<FramePresenter> presenter)
{
    std::lock_guard<std::mutex> drawLock(m_drawLock);
    m_presenter = std::move(presenter);
}

std::uint64_t AVRenderState::drawnFrames() const
{
    std::lock_guard<std::mutex> drawLock(m_drawLock);
    return m_drawn;
}

std::uint64_t AVRenderState::malformedFrames() const
{
    std::lock_guard<std::mutex> drawLock(m_drawLock);
    return m_malformed;
}
