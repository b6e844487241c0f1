/*
 * Runs web windows as Qt WebEngine widgets and keeps its own list of the cookies they collect.
 * `initialize` has to come first: it makes the one profile that the pages are built on, and until
 * then `createWebWindow` returns null. A handle is the view's address, looked up among the live
 * views before a window is touched, so an unknown handle is ignored. Navigations go from the page
 * to the owner's callback; cookie changes arrive as signals of the store and update the list that
 * `visitAllCookies` reads.
 */
#include "webengine_backend.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace wke {

namespace {

// Asks the window's owner before every navigation of the main frame or a
// frame inside it, redirects included; an address the owner takes over is
// not loaded.
class InterceptingPage : public QWebEnginePage
{
public:
    InterceptingPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {}

    wkeLoadUrlBeginCallback callback = nullptr;
    void *param = nullptr;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (!callback)
            return true;
        // The encoded bytes live only until this function returns, so an owner that needs the
        // address later must copy it.
        const QByteArray text = url.toEncoded();
        // The answer is turned round: true from the owner means it took the address over, and Qt
        // is then told false, which stops the load.
        return !callback(param, text.constData());
    }
};

Cookie fromNetworkCookie(const QNetworkCookie &cookie)
{
    Cookie result;
    result.name = QString::fromUtf8(cookie.name());
    result.value = QString::fromUtf8(cookie.value());
    result.domain = cookie.domain();
    result.path = cookie.path();
    result.secure = cookie.isSecure();
    result.httpOnly = cookie.isHttpOnly();
    if (!cookie.isSessionCookie())
        result.expires = cookie.expirationDate().toSecsSinceEpoch();
    return result;
}

// The value is left out on purpose: a cookie set again with a new value must replace its entry,
// not add a second one.
bool sameCookie(const Cookie &a, const Cookie &b)
{
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

} // namespace

WebEngineBackend::~WebEngineBackend()
{
    // A view already deleted by its parent widget reads as null here, and deleting null does
    // nothing.
    for (const QPointer<QWebEngineView> &view : qAsConst(m_views))
        delete view.data();
}

void WebEngineBackend::initialize()
{
    // A second pass would drop the profile in use and start a new one beside it.
    if (m_profile)
        return;
    // Off the record: nothing of a sign-in outlives the process.
    m_profile = new QWebEngineProfile(QCoreApplication::instance());
    QWebEngineCookieStore *store = m_profile->cookieStore();
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, m_profile, [this](const QNetworkCookie &added) {
        const Cookie cookie = fromNetworkCookie(added);
        for (Cookie &known : m_cookies) {
            if (sameCookie(known, cookie)) {
                known = cookie;
                return;
            }
        }
        m_cookies.append(cookie);
    });
    QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, m_profile, [this](const QNetworkCookie &removed) {
        const Cookie cookie = fromNetworkCookie(removed);
        // Runs from the end so that a removal does not shift the entries still to be checked.
        for (int i = m_cookies.size() - 1; i >= 0; --i) {
            if (sameCookie(m_cookies.at(i), cookie))
                m_cookies.removeAt(i);
        }
    });
    store->setCookieFilter([this](const QWebEngineCookieStore::FilterRequest &) { return m_cookiesEnabled; });
}

wkeWebView WebEngineBackend::createWebWindow(int type, QWidget *parent, const QRect &geometry)
{
    if (!m_profile || type != WKE_WINDOW_TYPE_CONTROL || !parent)
        return nullptr;
    auto *view = new QWebEngineView(parent);
    view->setObjectName(QStringLiteral("wkeWebView"));
    view->setPage(new InterceptingPage(m_profile, view));
    view->setGeometry(geometry);
    view->hide();
    m_views.append(view);
    return reinterpret_cast<wkeWebView>(view);
}

void WebEngineBackend::destroyWebWindow(wkeWebView view)
{
    QWebEngineView *widget = viewOf(view);
    if (!widget)
        return;
    m_views.removeAll(widget);
    delete widget;
}

void WebEngineBackend::onLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void *param)
{
    if (QWebEngineView *widget = viewOf(view)) {
        // The cast is unchecked; it holds because `createWebWindow` gives every view an
        // InterceptingPage. A view with another kind of page would break it.
        auto *page = static_cast<InterceptingPage *>(widget->page());
        page->callback = callback;
        page->param = param;
    }
}

void WebEngineBackend::setCookieEnabled(wkeWebView, bool enable)
{
    // The flag belongs to the shared profile, so the handle is ignored and the change reaches all
    // windows. The filter set in `initialize` reads it at each request and need not be set again.
    m_cookiesEnabled = enable;
}

void WebEngineBackend::clearAllCookies()
{
    // The list is emptied at once, without waiting for the store, whose deletion runs
    // asynchronously.
    m_cookies.clear();
    if (m_profile)
        m_profile->cookieStore()->deleteAllCookies();
}

void WebEngineBackend::loadUrl(wkeWebView view, const QString &url)
{
    if (QWebEngineView *widget = viewOf(view))
        widget->load(QUrl(url));
}

void WebEngineBackend::showWindow(wkeWebView view, bool show)
{
    if (QWebEngineView *widget = viewOf(view))
        widget->setVisible(show);
}

void WebEngineBackend::visitAllCookies(void *params, wkeCookieVisitor visitor)
{
    visitCookies(m_cookies, params, visitor);
}

QWebEngineView *WebEngineBackend::viewOf(wkeWebView view) const
{
    // Only addresses are compared and the handle is never dereferenced; entries whose view has
    // gone are skipped.
    for (const QPointer<QWebEngineView> &known : m_views) {
        if (known && reinterpret_cast<wkeWebView>(known.data()) == view)
            return known.data();
    }
    return nullptr;
}

} // namespace wke
