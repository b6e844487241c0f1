// The entry points of "libwke.so"; each forwards to the installed backend.

#include "webengine_backend.h"

#include <core_kit/client_config.h>

#include <QRect>

// C linkage keeps the names unmangled, so that a lookup by name finds them; the visibility
// attribute exports them even from a build that hides symbols by default.
#define WKE_EXPORT_C extern "C" __attribute__((visibility("default")))

namespace {

wke::Backend *backend()
{
    if (wke::Backend *installed = wke::installedBackend())
        return installed;
    // Both objects are built on the first pass, whichever is chosen, and live until the process
    // ends, as the registry does not own them.
    static wke::TestBackend testBackend;
    static wke::WebEngineBackend webEngineBackend;
    const QString name = ClientConfig::instance().value(QStringLiteral("wke/backend")).trimmed();
    // Only the exact text "test" selects the other one; an empty or misspelled name stays with Qt
    // WebEngine.
    wke::Backend *chosen = &webEngineBackend;
    if (name == QLatin1String("test"))
        chosen = &testBackend;
    wke::installBackend(chosen);
    return chosen;
}

} // namespace

WKE_EXPORT_C void wkeInitializeEx(const wkeSettings *)
{
    backend()->initialize();
}

WKE_EXPORT_C wkeWebView wkeCreateWebWindow(int type, void *parent, int x, int y, int width, int height)
{
    // The cast from void adjusts nothing, so the caller must have passed a QWidget pointer, not
    // one to another base class.
    return backend()->createWebWindow(type, static_cast<QWidget *>(parent), QRect(x, y, width, height));
}

WKE_EXPORT_C void wkeDestroyWebWindow(wkeWebView webView)
{
    backend()->destroyWebWindow(webView);
}

WKE_EXPORT_C void wkeOnLoadUrlBegin(wkeWebView webView, wkeLoadUrlBeginCallback callback, void *param)
{
    backend()->onLoadUrlBegin(webView, callback, param);
}

WKE_EXPORT_C void wkeSetCookieEnabled(wkeWebView webView, bool enable)
{
    backend()->setCookieEnabled(webView, enable);
}

WKE_EXPORT_C void wkePerformCookieCommand(int command)
{
    if (command == wkeCookieCommandClearAllCookies)
        backend()->clearAllCookies();
}

WKE_EXPORT_C void wkeLoadURL(wkeWebView webView, const char *url)
{
    // A null address is dropped here and does not reach the backend.
    if (url)
        backend()->loadUrl(webView, QString::fromUtf8(url));
}

WKE_EXPORT_C void wkeShowWindow(wkeWebView webView, bool show)
{
    backend()->showWindow(webView, show);
}

WKE_EXPORT_C void wkeVisitAllCookie(void *params, wkeCookieVisitor visitor)
{
    backend()->visitAllCookies(params, visitor);
}
