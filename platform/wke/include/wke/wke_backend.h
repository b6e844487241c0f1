#pragma once

// What answers the web engine's C entry points. "libwke.so" forwards each call
// to the installed backend: by default the one "wke/backend" names ("webengine"
// for Qt WebEngine, "test" for the scriptable test backend below); a test may
// install its own before the first call.

#include <wke/wke.h>
#include <wke/wke_backend_export.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace wke {

class WKE_BACKEND_EXPORT Backend
{
public:
    virtual ~Backend();
    virtual void initialize() = 0;
    virtual wkeWebView createWebWindow(int type, QWidget *parent, const QRect &geometry) = 0;
    virtual void destroyWebWindow(wkeWebView view) = 0;
    virtual void onLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void *param) = 0;
    virtual void setCookieEnabled(wkeWebView view, bool enable) = 0;
    virtual void clearAllCookies() = 0;
    virtual void loadUrl(wkeWebView view, const QString &url) = 0;
    virtual void showWindow(wkeWebView view, bool show) = 0;
    virtual void visitAllCookies(void *params, wkeCookieVisitor visitor) = 0;
};

// The installed backend, or null. Not owned by the registry.
WKE_BACKEND_EXPORT Backend *installedBackend();
WKE_BACKEND_EXPORT void installBackend(Backend *backend);

// One cookie as the engine holds it.
struct Cookie
{
    QString name;
    QString value;
    QString domain;
    QString path;
    bool secure = false;
    bool httpOnly = false;
    std::optional<qint64> expires; // seconds since 1970 UTC; none: session cookie
};

// Calls `visitor` for each cookie with the engine's argument forms.
WKE_BACKEND_EXPORT void visitCookies(const QList<Cookie> &cookies, void *params, wkeCookieVisitor visitor);

// In-process and synchronous: it records what it is asked, shows the address
// it was told to load in a plain label, reports navigations that a test fires
// and serves the cookies a test gives it.
class WKE_BACKEND_EXPORT TestBackend : public Backend
{
public:
    void initialize() override;
    wkeWebView createWebWindow(int type, QWidget *parent, const QRect &geometry) override;
    void destroyWebWindow(wkeWebView view) override;
    void onLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void *param) override;
    void setCookieEnabled(wkeWebView view, bool enable) override;
    void clearAllCookies() override;
    void loadUrl(wkeWebView view, const QString &url) override;
    void showWindow(wkeWebView view, bool show) override;
    void visitAllCookies(void *params, wkeCookieVisitor visitor) override;

    // Scripting.
    void setCreateFails(bool fails) { m_createFails = fails; }
    void addCookie(const Cookie &cookie) { m_cookies.append(cookie); }
    // Reports a navigation to `url` as the engine would before loading it;
    // true when the window's owner took it over. Without a callback: false.
    bool fireNavigation(const QString &url);

    // What happened, in order: "initialize", "create", "destroy",
    // "onLoadUrlBegin", "cookieEnabled:<0|1>", "clearCookies", "load:<url>",
    // "show:<0|1>".
    QStringList calls() const { return m_calls; }
    QStringList loads() const { return m_loads; }
    QList<Cookie> cookies() const { return m_cookies; }
    int windowCount() const { return m_windows.size(); }
    QWidget *window() const; // the live web window's widget, if any
    void reset();

private:
    struct Window
    {
        QPointer<QWidget> widget;
        wkeLoadUrlBeginCallback callback = nullptr;
        void *param = nullptr;
    };
    Window *find(wkeWebView view);

    bool m_createFails = false;
    QList<Cookie> m_cookies;
    QStringList m_calls;
    QStringList m_loads;
    QList<Window *> m_windows;
};

} // namespace wke
