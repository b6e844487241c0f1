#pragma once

#include "login/wke_api.h"

#include <home_frame/home_records.h>

#include <QList>
#include <QNetworkCookie>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;

// The social-account sign-in: the provider's page runs in an embedded web
// window; when it finally sends the browser to the school's "syncAuthStatus"
// address, the page takes that load over, repeats it with the web window's
// cookies, and reports the token and then the student's record.
class ThirdLoginUi : public QWidget
{
    Q_OBJECT
public:
    explicit ThirdLoginUi(QWidget *parent = nullptr);
    ~ThirdLoginUi() override;

    bool setThirdLoginUrl(QString url);

    // The last path segment of an address, query string included.
    static QString urlLastSegment(const QString &url);
    // Whether a load is taken over: its last segment is exactly
    // "syncAuthStatus", it is https and its host is a configured token host.
    static bool takesOver(const QString &url);
    static QString getJsonStringValue(const QString &json, const QString &key);
    static int getJsonIntValue(const QString &json, const QString &key);
    static QNetworkCookie cookieFrom(const char *name, const char *value, const char *domain, const char *path,
                                     int secure, int httpOnly, const long long *expires);

    wkeWebView webView() const { return m_webView; }
    QList<QNetworkCookie> cookieList() const { return m_cookieList; }
    QWidget *webArea() const { return m_pWebEngView; }

signals:
    void signal_ThirdLoginUi_finished(UserInfoHelp::UserSelf str);
    void signal_ThirdLoginUi_token(UserInfoHelp::UserSelf str, QString state);
    void signal_ThirdLoginUi_close();

public slots:
    void slot_close();
    void slot_replyFinished(QNetworkReply *reply);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    static bool HandleLoadUrlBegin(void *context, const char *url);
    static bool visitCookie(void *context, const char *name, const char *value, const char *domain, const char *path,
                            int secure, int httpOnly, const long long *expires);
    void setWidgetLayout();
    void createWebView();
    void handleUrl(const QString &url);
    void parseSyncAuthStatus(const QString &body);
    void parseUserInfo(const QString &body);
    void clearCookies();

    QWidget *m_pWebEngView = nullptr;
    QGridLayout *m_pGridLayout1 = nullptr;
    QWidget *m_pWidget = nullptr;
    QHBoxLayout *m_pGridLayout2 = nullptr;
    QLabel *m_pLabel = nullptr;
    QPushButton *m_pPushButton = nullptr;
    wkeWebView m_webView = nullptr;
    QNetworkAccessManager *m_pNetManager = nullptr;
    QList<QNetworkCookie> m_cookieList;
    WkeApi m_api;
};
