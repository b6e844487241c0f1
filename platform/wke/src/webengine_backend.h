#pragma once

#include <wke/wke_backend.h>

#include <QPointer>

class QWebEngineProfile;
class QWebEngineView;

namespace wke {

// Qt WebEngine behind the C surface: one private, off-the-record profile for
// all windows, navigations reported through the page's navigation check, and
// the cookies tracked from the profile's cookie store.
class WebEngineBackend : public Backend
{
public:
    ~WebEngineBackend() override;
    void initialize() override;
    wkeWebView createWebWindow(int type, QWidget *parent, const QRect &geometry) override;
    void destroyWebWindow(wkeWebView view) override;
    void onLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void *param) override;
    void setCookieEnabled(wkeWebView view, bool enable) override;
    void clearAllCookies() override;
    void loadUrl(wkeWebView view, const QString &url) override;
    void showWindow(wkeWebView view, bool show) override;
    void visitAllCookies(void *params, wkeCookieVisitor visitor) override;

private:
    QWebEngineView *viewOf(wkeWebView view) const;

    QPointer<QWebEngineProfile> m_profile;
    QList<Cookie> m_cookies;
    QList<QPointer<QWebEngineView>> m_views;
    bool m_cookiesEnabled = true;
};

} // namespace wke
