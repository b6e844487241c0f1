/*
 * Puts finished pictures into X windows, or keeps them in memory when there is no X connection.
 * For each picture the caller asks windowSize first and then calls present; in XcbPresenter the
 * first call also prepares the graphics context that the second one needs. Pictures go through
 * shared memory if the server can attach it, otherwise through the socket in bands. XcbPresenter
 * takes no lock and relies on its caller to serialise calls, while MemoryPresenter guards its maps
 * with a mutex. makeDefaultPresenter chooses between the two.
 */
#include "frame_presenter.h"

#include <journal_core/journal_core.h>

#include <QGuiApplication>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Owns the X connection and what was created on it. gcWindow and gcDepth record what the graphics
// context was made for; present refuses other windows.
struct XcbPresenter::Connection
{
    xcb_connection_t *xcb = nullptr;
    xcb_gcontext_t gc = 0;
    xcb_window_t gcWindow = 0;
    std::uint8_t gcDepth = 0;
    std::uint32_t maxRequestBytes = 0;
    // A shared memory segment the X server reads pictures from, when the
    // server is local and offers it: saves copying every picture through the
    // socket.
    bool shmAvailable = false;
    xcb_shm_seg_t shmSegment = 0;
    // Non-null only while both this process and the server have the segment attached.
    std::uint8_t *shmMemory = nullptr;
    size_t shmSize = 0;

    void dropSegment()
    {
        if (shmMemory) {
            xcb_shm_detach(xcb, shmSegment);
            shmdt(shmMemory);
            shmMemory = nullptr;
            shmSize = 0;
        }
    }

    // Makes the segment at least `size` bytes. It is replaced when too small but never shrunk, so
    // smaller pictures reuse it. On failure no segment is left.
    bool ensureSegment(size_t size)
    {
        if (shmMemory && shmSize >= size)
            return true;
        dropSegment();
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void *memory = shmat(id, nullptr, 0);
        // shmat reports failure as -1, not as null.
        if (memory == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        shmSegment = xcb_generate_id(xcb);
        // The checked request waits for the server's answer. A server on another machine cannot
        // attach the segment and is found out here; the wait also ensures the attach is done
        // before the id is marked for removal.
        xcb_generic_error_t *error =
            xcb_request_check(xcb, xcb_shm_attach_checked(xcb, shmSegment, static_cast<std::uint32_t>(id), 0));
        // Marked for removal at once: it goes when both sides have let go.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(memory);
            return false;
        }
        shmMemory = static_cast<std::uint8_t *>(memory);
        shmSize = size;
        return true;
    }

    // The segment and the context are released while the connection is still open, as both need
    // requests on it.
    ~Connection()
    {
        if (xcb) {
            dropSegment();
            if (gc)
                xcb_free_gc(xcb, gc);
            xcb_disconnect(xcb);
        }
    }
};

std::unique_ptr<XcbPresenter> XcbPresenter::connect()
{
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected. The pointer is then cleared so that the destructor does not do it again.
    if (!connection->xcb || xcb_connection_has_error(connection->xcb)) {
        if (connection->xcb) {
            xcb_disconnect(connection->xcb);
            connection->xcb = nullptr;
        }
        return nullptr;
    }
    // The length is given in units of four bytes: 65535 units are 262140 bytes.
    connection->maxRequestBytes = xcb_get_maximum_request_length(connection->xcb) * 4;
    // A reply only shows that the extension exists; whether a segment can be attached is learnt in
    // ensureSegment.
    xcb_shm_query_version_reply_t *shm =
        xcb_shm_query_version_reply(connection->xcb, xcb_shm_query_version(connection->xcb), nullptr);
    connection->shmAvailable = shm != nullptr;
    std::free(shm);
    return std::unique_ptr<XcbPresenter>(new XcbPresenter(std::move(connection)));
}

XcbPresenter::XcbPresenter(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{}

XcbPresenter::~XcbPresenter() = default;

// Asks the server each time, so a resize shows up with the next frame. A window that no longer
// exists gives an empty size, on which AVRenderState::draw stops.
QSize XcbPresenter::windowSize(AVWindowHandle window)
{
    xcb_connection_t *xcb = m_connection->xcb;
    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, static_cast<xcb_window_t>(window)), &error);
    std::free(error);
    if (!reply)
        return QSize();
    const QSize size(reply->width, reply->height);
    if (m_connection->gcWindow != window || m_connection->gcDepth != reply->depth) {
        // A graphics context fits windows of one depth; made anew when the
        // window changes.
        if (m_connection->gc)
            xcb_free_gc(xcb, m_connection->gc);
        m_connection->gc = xcb_generate_id(xcb);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(xcb, m_connection->gc, static_cast<xcb_window_t>(window), XCB_GC_GRAPHICS_EXPOSURES,
                      &noExposures);
        m_connection->gcWindow = static_cast<xcb_window_t>(window);
        m_connection->gcDepth = reply->depth;
    }
    std::free(reply);
    return size;
}

// Needs a windowSize call for the same window just before. Only depths 24 and 32 are drawn, since
// the rows are sent as 32-bit pixels.
void XcbPresenter::present(AVWindowHandle window, const QImage &picture)
{
    Connection &c = *m_connection;
    if (picture.isNull() || c.gcWindow != window || (c.gcDepth != 24 && c.gcDepth != 32))
        return;
    const int bytesPerLine = picture.bytesPerLine();
    const size_t bytes = size_t(bytesPerLine) * picture.height();
    if (c.shmAvailable && c.ensureSegment(bytes)) {
        std::memcpy(c.shmMemory, picture.constBits(), bytes);
        xcb_shm_put_image(c.xcb, static_cast<xcb_window_t>(window), c.gc, static_cast<std::uint16_t>(picture.width()),
                          static_cast<std::uint16_t>(picture.height()), 0, 0,
                          static_cast<std::uint16_t>(picture.width()), static_cast<std::uint16_t>(picture.height()), 0,
                          0, c.gcDepth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, c.shmSegment, 0);
        // The segment is written again for the next picture: wait until the
        // server has read this one.
        std::free(xcb_get_input_focus_reply(c.xcb, xcb_get_input_focus(c.xcb), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(c.xcb))
            std::free(event);
        return;
    }
    c.shmAvailable = false; // a server that refused a segment once is not asked again
    // A request holds at most maxRequestBytes: send the picture in bands.
    const int rowsPerRequest =
        std::max(1, static_cast<int>((c.maxRequestBytes - 64) / static_cast<std::uint32_t>(bytesPerLine)));
    for (int top = 0; top < picture.height(); top += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, picture.height() - top);
        xcb_put_image(c.xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_window_t>(window), c.gc,
                      static_cast<std::uint16_t>(picture.width()), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(top), 0, c.gcDepth, static_cast<std::uint32_t>(rows * bytesPerLine),
                      picture.constScanLine(top));
    }
    // Errors (a window that went away) come back as events; drain them so
    // they do not pile up.
    xcb_flush(c.xcb);
    while (xcb_generic_event_t *event = xcb_poll_for_event(c.xcb))
        std::free(event);
}

MemoryPresenter::MemoryPresenter(QSize defaultSize)
    : m_defaultSize(defaultSize)
{}

// An empty size makes AVRenderState::draw skip the window, as if it were minimised.
void MemoryPresenter::setWindowSize(AVWindowHandle window, QSize size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sizes[window] = size;
}

QImage MemoryPresenter::lastPicture(AVWindowHandle window) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_pictures.find(window);
    return it == m_pictures.end() ? QImage() : it->second;
}

int MemoryPresenter::pictureCount(AVWindowHandle window) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find(window);
    return it == m_counts.end() ? 0 : it->second;
}

// Windows without a size of their own get the default one, so any handle can be drawn to.
QSize MemoryPresenter::windowSize(AVWindowHandle window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sizes.find(window);
    return it == m_sizes.end() ? m_defaultSize : it->second;
}

// Keeps only the latest picture of each window, but counts them all. The QImage copy shares its
// pixels until one side writes.
void MemoryPresenter::present(AVWindowHandle window, const QImage &picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pictures[window] = picture;
    ++m_counts[window];
}

// Without a QGuiApplication, or on a platform other than xcb, the window handles are not used as X
// windows and pictures stay in memory. A failed connection ends the same way, so the result is
// never null.
std::shared_ptr<FramePresenter> makeDefaultPresenter()
{
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (std::unique_ptr<XcbPresenter> presenter = XcbPresenter::connect())
            return std::shared_ptr<FramePresenter>(std::move(presenter));
        JLOG_ERROR("av_engine: no connection to the X server, video is kept in memory only");
    }
    return std::make_shared<MemoryPresenter>();
}
