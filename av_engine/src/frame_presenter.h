#pragma once

// Puts a finished picture into a native window. Called on the SDK's threads,
// one call at a time (the render state serialises drawing).

#include <av_engine/av_engine.h>

#include <QImage>
#include <QSize>

#include <map>
#include <memory>
#include <mutex>

class FramePresenter
{
public:
    virtual ~FramePresenter() = default;
    // The window's current size; empty when it cannot be known (or is gone).
    virtual QSize windowSize(AVWindowHandle window) = 0;
    virtual void present(AVWindowHandle window, const QImage &picture) = 0;
};

// Draws over a private connection to the X server, so it needs neither the
// GUI thread nor the host's toolkit: any native window id works. The host
// keeps its own painting of that window switched off.
class XcbPresenter : public FramePresenter
{
public:
    // Null when no X server can be reached.
    static std::unique_ptr<XcbPresenter> connect();
    ~XcbPresenter() override;

    QSize windowSize(AVWindowHandle window) override;
    void present(AVWindowHandle window, const QImage &picture) override;

private:
    struct Connection;
    explicit XcbPresenter(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_connection;
};

// Keeps the last picture per window in memory: for tests and for platforms
// without a window server (offscreen). Windows whose size was not given are
// taken to be of the default size.
class MemoryPresenter : public FramePresenter
{
public:
    explicit MemoryPresenter(QSize defaultSize = QSize(640, 360));

    void setWindowSize(AVWindowHandle window, QSize size);
    QImage lastPicture(AVWindowHandle window) const;
    int pictureCount(AVWindowHandle window) const;

    QSize windowSize(AVWindowHandle window) override;
    void present(AVWindowHandle window, const QImage &picture) override;

private:
    mutable std::mutex m_mutex;
    QSize m_defaultSize;
    std::map<AVWindowHandle, QSize> m_sizes;
    std::map<AVWindowHandle, QImage> m_pictures;
    std::map<AVWindowHandle, int> m_counts;
};

// The X server's presenter on the xcb platform, the memory one elsewhere.
std::shared_ptr<FramePresenter> makeDefaultPresenter();
