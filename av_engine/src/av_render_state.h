#pragma once

// The process-wide render state: four window slots, each with its own lock,
// and the buffers shared by every slot. Frames arrive on the SDK's threads;
// the slot operations come from the host's threads. A slot's lock is held
// while its frame is drawn and while the slot is changed, so a cleared window
// is never drawn into afterwards; drawing itself is serialised across slots
// because the buffers are shared.

#include "frame_presenter.h"

#include <av_engine/av_engine.h>

#include <memory>
#include <mutex>
#include <vector>

class AVRenderState
{
public:
    enum Slot { RemoteScreen = 0, RemoteCamera = 1, LocalCameraPreview = 2, LocalScreenPreview = 3, SlotCount = 4 };

    explicit AVRenderState(std::shared_ptr<FramePresenter> presenter);

    void localFrame(const ilive::VideoFrame &frame);
    void remoteFrame(const ilive::VideoFrame &frame);

    // A null handle leaves its slot as it is.
    void setRemoteWindows(AVWindowHandle screen, AVWindowHandle camera);
    // Clears the remote screen, remote camera and local camera preview slots.
    void clearForStop();
    void setSlot(Slot slot, AVWindowHandle window); // null: unchanged
    void clearSlot(Slot slot);
    AVWindowHandle window(Slot slot) const;

    void setPresenter(std::shared_ptr<FramePresenter> presenter);

    // Frames taken in and drawn, and frames dropped for being malformed.
    std::uint64_t drawnFrames() const;
    std::uint64_t malformedFrames() const;

private:
    void takeFrame(Slot slot, const ilive::VideoFrame &frame);
    void draw(AVWindowHandle window, const std::uint8_t *pixels, int width, int height);

    mutable std::mutex m_slotLocks[SlotCount];
    AVWindowHandle m_windows[SlotCount] = {0, 0, 0, 0};

    mutable std::mutex m_drawLock; // serialises drawing; taken inside a slot lock
    std::shared_ptr<FramePresenter> m_presenter;
    std::vector<std::uint8_t> m_frame; // the last turned frame; unturned frames are drawn from their own pixels
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    QImage m_canvas;
    std::uint64_t m_drawn = 0;
    std::uint64_t m_malformed = 0;
};
