/*
 * Keeps the pointer to the installed backend, turns stored cookies into the C visitor's arguments,
 * and implements the scriptable backend. There a window is a small heap record that points to a
 * label, and the record's address serves as the handle. Calls that create or change something are
 * logged before their arguments are checked, so a refused one shows up too; cookie visits are not
 * logged. Navigations a test fires go to the window created last.
 */
#include "wke/wke_backend.h"

#include <QLabel>
#include <QVBoxLayout>

namespace wke {

namespace {

Backend *g_backend = nullptr;

} // namespace

Backend::~Backend() = default;

Backend *installedBackend()
{
    return g_backend;
}

void installBackend(Backend *backend)
{
    // The backend replaced is not deleted. After null is installed, the next entry point called
    // picks a backend from the configuration again.
    g_backend = backend;
}

void visitCookies(const QList<Cookie> &cookies, void *params, wkeCookieVisitor visitor)
{
    if (!visitor)
        return;
    for (const Cookie &cookie : cookies) {
        // These byte arrays last for one turn of the loop, so a visitor has to copy what it wants
        // to keep.
        const QByteArray name = cookie.name.toUtf8();
        const QByteArray value = cookie.value.toUtf8();
        const QByteArray domain = cookie.domain.toUtf8();
        const QByteArray path = cookie.path.toUtf8();
        // The 0 only fills the variable; the pointer passed below tells the cases apart. A session
        // cookie gives null, while an expiry of 0 gives a pointer to 0.
        const long long expires = cookie.expires.value_or(0);
        visitor(params, name.constData(), value.constData(), domain.constData(), path.constData(),
                cookie.secure ? 1 : 0, cookie.httpOnly ? 1 : 0, cookie.expires ? &expires : nullptr);
    }
}

void TestBackend::initialize()
{
    m_calls << QStringLiteral("initialize");
}

wkeWebView TestBackend::createWebWindow(int type, QWidget *parent, const QRect &geometry)
{
    m_calls << QStringLiteral("create");
    if (m_createFails || type != WKE_WINDOW_TYPE_CONTROL || !parent)
        return nullptr;
    auto *window = new Window;
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("wkeTestPage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel#wkeTestPage{background:#f4f6fa;color:#1f2328;font-size:14px;}"));
    label->setGeometry(geometry);
    label->hide();
    // The parent owns the label. If it deletes the label first, this pointer turns null and the
    // record stays in the list until `destroyWebWindow` or `reset` frees it.
    window->widget = label;
    m_windows.append(window);
    return reinterpret_cast<wkeWebView>(window);
}

void TestBackend::destroyWebWindow(wkeWebView view)
{
    m_calls << QStringLiteral("destroy");
    Window *window = find(view);
    if (!window)
        return;
    m_windows.removeOne(window);
    delete window->widget.data();
    delete window;
}

void TestBackend::onLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void *param)
{
    m_calls << QStringLiteral("onLoadUrlBegin");
    if (Window *window = find(view)) {
        window->callback = callback;
        window->param = param;
    }
}

void TestBackend::setCookieEnabled(wkeWebView, bool enable)
{
    m_calls << QStringLiteral("cookieEnabled:%1").arg(enable ? 1 : 0);
}

void TestBackend::clearAllCookies()
{
    m_calls << QStringLiteral("clearCookies");
    m_cookies.clear();
}

void TestBackend::loadUrl(wkeWebView view, const QString &url)
{
    m_calls << QStringLiteral("load:") + url;
    // The address is recorded even when the handle is unknown; only the label needs a live window.
    m_loads << url;
    if (Window *window = find(view)) {
        if (auto *label = qobject_cast<QLabel *>(window->widget.data()))
            label->setText(QStringLiteral("测试网页\n%1").arg(url));
    }
}

void TestBackend::showWindow(wkeWebView view, bool show)
{
    m_calls << QStringLiteral("show:%1").arg(show ? 1 : 0);
    if (Window *window = find(view); window && window->widget)
        window->widget->setVisible(show);
}

void TestBackend::visitAllCookies(void *params, wkeCookieVisitor visitor)
{
    visitCookies(m_cookies, params, visitor);
}

bool TestBackend::fireNavigation(const QString &url)
{
    if (m_windows.isEmpty() || !m_windows.last()->callback)
        return false;
    const QByteArray text = url.toUtf8();
    // Nothing of the window is read after the callback returns, so the owner may destroy it from
    // inside.
    return m_windows.last()->callback(m_windows.last()->param, text.constData());
}

QWidget *TestBackend::window() const
{
    return m_windows.isEmpty() ? nullptr : m_windows.last()->widget.data();
}

void TestBackend::reset()
{
    // Handles given out before are unknown from here on, and calls with them change no window.
    for (Window *window : qAsConst(m_windows)) {
        delete window->widget.data();
        delete window;
    }
    m_windows.clear();
    m_calls.clear();
    m_loads.clear();
    m_cookies.clear();
    m_createFails = false;
}

TestBackend::Window *TestBackend::find(wkeWebView view)
{
    // Compares addresses without dereferencing the handle, so one already destroyed gives null as
    // long as its address is not in use again.
    for (Window *window : qAsConst(m_windows)) {
        if (reinterpret_cast<wkeWebView>(window) == view)
            return window;
    }
    return nullptr;
}

} // namespace wke
