/*
 * Runs a provider's web page in a wke window inside a frameless widget and turns its final address
 * into a signed-in user. The engine reports a load to HandleLoadUrlBegin; if takesOver accepts the
 * address, the engine's cookies are copied into m_cookieList and handleUrl repeats the request
 * through Qt's network classes. slot_replyFinished picks a parser by the last address segment, and
 * the first reply leads to a second request for "mine". m_cookieList links these steps: while it
 * is empty, handleUrl sends nothing. The web window is created on the first setThirdLoginUrl, not
 * in the constructor.
 */
#include "login/third_login_ui.h"

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>
#include <journal_core/journal_core.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/network_tls.h>
#include <widget_kit/skin_handle.h>

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPushButton>
#include <QUrl>

#include <cmath>
#include <limits>
#include <optional>

// The page's trace lines name their place with fixed line numbers, so that
// they read the same in every build.
#define SIGNIN_TRACE(function, line, format, ...)                                                                      \
    getLog()->trace(format JLOG_SUFFIX, ##__VA_ARGS__, "third_login_ui", function, line)

namespace {

// Used both to accept a load and to recognise its reply, so the two checks cannot drift apart.
const char kSyncAuthStatus[] = "syncAuthStatus";

// Common entry for both JSON getters. Empty text, an empty key, a parse error and a top-level
// array all give nullopt, which the getters turn into an empty string or 0.
std::optional<QJsonObject> topObject(const QString &json, const QString &key)
{
    if (json.isEmpty() || key.isEmpty())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A JSON number as a 32-bit integer; 0 when it is not a whole number in range.
int wholeInt32(const QJsonValue &value)
{
    // A number in quotes is a JSON string, so "5" gives 0 here while 5 gives 5.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. 3.5 fails the floor test and 2147483648 the upper limit; both give 0.
    if (std::floor(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

// Looks for the key at this level and inside nested objects, so {"data":{"token":"a"}} gives "a"
// for "token"; arrays are not entered. Whole numbers come back as text: {"status":0} gives "0",
// which lets parseSyncAuthStatus compare one form whether the server sends a string or a number.
QString searchString(const QJsonObject &object, const QString &key)
{
    QString result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == key && it.value().isString())
            result = it.value().toString();
        else if (it.value().isObject())
            result = searchString(it.value().toObject(), key);
        else if (it.key() == key && it.value().isDouble())
            result = QString::number(wholeInt32(it.value()));
    }
    return result;
}

// Unlike searchString, a matching key is settled before nesting is considered: if its value is an
// object, the result is 0 and the object is not entered.
int searchInt(const QJsonObject &object, const QString &key)
{
    int result = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == key)
            result = wholeInt32(it.value());
        else if (it.value().isObject())
            result = searchInt(it.value().toObject(), key);
    }
    return result;
}

} // namespace

ThirdLoginUi::ThirdLoginUi(QWidget *parent)
    : QWidget(parent)
{
    // Has to come first: the connect below needs the close button that it creates.
    setWidgetLayout();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("third_login_ui")));
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("第三方登录"));
    setWindowFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    connect(m_pPushButton, &QPushButton::clicked, this, &ThirdLoginUi::slot_close);
}

ThirdLoginUi::~ThirdLoginUi()
{
    // The web window is no QObject child, so Qt will not free it. It goes here, while its host
    // m_pWebEngView still exists; child widgets are deleted only later, in the QWidget destructor.
    // The entry points are null until bind succeeds, hence the second test.
    if (m_webView && m_api.isBound()) {
        m_api.destroyWebWindow(m_webView);
        m_webView = nullptr;
    }
}

void ThirdLoginUi::setWidgetLayout()
{
    SIGNIN_TRACE("setWidgetLayout", 50, "start");
    setObjectName(QStringLiteral("ThirdLoginUi"));
    m_pGridLayout1 = new QGridLayout(this);
    m_pGridLayout1->setObjectName(QStringLiteral("m_pGridLayout1"));
    m_pGridLayout1->setSpacing(0);
    m_pGridLayout1->setContentsMargins(0, 0, 0, 0);
    m_pWidget = new QWidget(this);
    m_pWidget->setObjectName(QStringLiteral("m_pWidget"));
    m_pWidget->setFixedHeight(30);
    m_pWebEngView = new QWidget(this);
    m_pWebEngView->setObjectName(QStringLiteral("m_pWebEngView"));
    m_pGridLayout1->addWidget(m_pWidget, 0, 0);
    m_pGridLayout1->addWidget(m_pWebEngView, 1, 0);
    m_pGridLayout2 = new QHBoxLayout(m_pWidget);
    m_pGridLayout2->setObjectName(QStringLiteral("m_pGridLayout2"));
    m_pGridLayout2->setSpacing(0);
    m_pGridLayout2->setContentsMargins(0, 0, 0, 0);
    m_pLabel = new QLabel(m_pWidget);
    m_pLabel->setObjectName(QStringLiteral("m_pLabel"));
    m_pPushButton = new QPushButton(m_pWidget);
    m_pPushButton->setObjectName(QStringLiteral("m_pPushButton"));
    m_pPushButton->setFixedSize(30, 30);
    m_pGridLayout2->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_pGridLayout2->addWidget(m_pLabel);
    m_pGridLayout2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pGridLayout2->addWidget(m_pPushButton);
    // Exactly twice the base size of 647 by 421, so a screen scale above 2 no longer enlarges the
    // window. At 1.5 the resize below gives 970 by 631, the fractions being cut off.
    setMaximumSize(1294, 842);
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    resize(int(647 * scale), int(421 * scale));
}

// Leaves m_webView null on failure, which is how setThirdLoginUrl notices it; the next call to
// that method then tries again.
void ThirdLoginUi::createWebView()
{
    QString missing;
    if (!m_api.bind(&missing)) {
        // Not blocking: the page stays usable (and empty) behind the box.
        auto *box =
            new QMessageBox(QMessageBox::Warning, missing, QStringLiteral("wke api not found"), QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("wkeApiNotFound"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // The engine has to be initialised before a window can be created.
    m_api.initializeEx(nullptr);
    m_webView = m_api.createWebWindow(WKE_WINDOW_TYPE_CONTROL, m_pWebEngView, 0, 0, m_pWebEngView->width(),
                                      m_pWebEngView->height());
    if (!m_webView)
        return;
    // The engine takes a plain function pointer, so `this` travels along as the context and comes
    // back as the callback's first argument.
    m_api.onLoadUrlBegin(m_webView, &ThirdLoginUi::HandleLoadUrlBegin, this);
    // Drops cookies the engine kept from earlier, so that a previous sign-in does not carry over
    // into this one.
    m_api.performCookieCommand(wkeCookieCommandClearAllCookies);
    m_api.setCookieEnabled(m_webView, true);
}

bool ThirdLoginUi::setThirdLoginUrl(QString url)
{
    if (!m_webView)
        createWebView();
    if (!m_webView)
        return false;
    clearCookies();
    // Keeps the UTF-8 bytes alive in a local while loadURL reads through the pointer.
    const QByteArray address = url.toUtf8();
    m_api.loadURL(m_webView, address.constData());
    m_api.showWindow(m_webView, true);
    return false;
}

void ThirdLoginUi::slot_close()
{
    // hide() on a visible page also runs hideEvent, which blanks the web window. The signal goes
    // out last, so its receivers find the page already hidden.
    clearCookies();
    hide();
    emit signal_ThirdLoginUi_close();
}

// Covers hiding by other routes than the close button too. Loading a blank page ends the
// provider's page, which would otherwise go on running unseen.
void ThirdLoginUi::hideEvent(QHideEvent *event)
{
    clearCookies();
    if (m_webView && m_api.isBound())
        m_api.loadURL(m_webView, "about:blank");
    QWidget::hideEvent(event);
}

QString ThirdLoginUi::urlLastSegment(const QString &url)
{
    return url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
}

bool ThirdLoginUi::takesOver(const QString &url)
{
    // An exact, case-sensitive match: "syncAuthStatus?x=1" is left to the engine.
    if (urlLastSegment(url) != QLatin1String(kSyncAuthStatus))
        return false;
    const QUrl address(url, QUrl::StrictMode);
    // Accepting an address means sending the collected cookies to it, so plain http is refused.
    if (!address.isValid() || address.scheme() != QLatin1String("https"))
        return false;
    const QString host = address.host().toLower();
    for (const QString &allowed : ClientConfig::instance().socialTokenHosts()) {
        // The whole host must match, so a subdomain of a configured host is not accepted. Skipping
        // empty entries keeps an address without a host from matching one.
        if (!allowed.isEmpty() && host == allowed.toLower())
            return true;
    }
    return false;
}

// Returning false leaves the load to the engine; true claims it. The address is checked before the
// cookies are read, so ordinary page loads do not touch m_cookieList.
bool ThirdLoginUi::HandleLoadUrlBegin(void *context, const char *url)
{
    const QString address = QString::fromUtf8(url ? url : "");
    if (!context)
        return false;
    if (!takesOver(address))
        return false;
    auto *page = static_cast<ThirdLoginUi *>(context);
    SIGNIN_TRACE("HandleLoadUrlBegin", 119, "start");
    // Must come before handleUrl, which gives up on an empty cookie list.
    page->m_api.visitAllCookie(page, &ThirdLoginUi::visitCookie);
    page->handleUrl(address);
    return true;
}

QNetworkCookie ThirdLoginUi::cookieFrom(const char *name, const char *value, const char *domain, const char *path,
                                        int secure, int httpOnly, const long long *expires)
{
    // Null pointers become empty strings, because neither QByteArray nor QString would tell the
    // cookie more than that. The flags arrive as ints, where anything but 0 counts as set.
    QNetworkCookie cookie(QByteArray(name ? name : ""), QByteArray(value ? value : ""));
    cookie.setDomain(QString::fromUtf8(domain ? domain : ""));
    cookie.setPath(QString::fromUtf8(path ? path : ""));
    cookie.setSecure(secure != 0);
    cookie.setHttpOnly(httpOnly != 0);
    // Without an expiry the cookie lasts for the session.
    if (expires)
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(*expires, Qt::UTC));
    return cookie;
}

// Called with one cookie at a time; the context is the page handed to visitAllCookie.
bool ThirdLoginUi::visitCookie(void *context, const char *name, const char *value, const char *domain, const char *path,
                               int secure, int httpOnly, const long long *expires)
{
    if (context)
        static_cast<ThirdLoginUi *>(context)->m_cookieList.append(
            cookieFrom(name, value, domain, path, secure, httpOnly, expires));
    return false;
}

void ThirdLoginUi::handleUrl(const QString &url)
{
    if (m_cookieList.isEmpty())
        return;
    // Created once and kept: connecting again for the second request would handle each reply
    // twice.
    if (!m_pNetManager) {
        m_pNetManager = new QNetworkAccessManager(this);
        connect(m_pNetManager, &QNetworkAccessManager::finished, this, &ThirdLoginUi::slot_replyFinished);
    }
    SIGNIN_TRACE("handleUrl", 161, "start");
    SIGNIN_TRACE("handleUrl", 163, "{}", url.toStdString());
    auto *jar = new QNetworkCookieJar;
    // The jar checks each cookie's domain against the address, so cookies of the provider's own
    // hosts are not sent along. The manager takes ownership of the jar and deletes the one it
    // replaces; both requests therefore start from m_cookieList.
    jar->setCookiesFromUrl(m_cookieList, QUrl(url));
    m_pNetManager->setCookieJar(jar);
    QNetworkRequest request{QUrl(url)};
    request.setSslConfiguration(downloadTlsConfiguration());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The returned reply is not kept; it arrives again in slot_replyFinished, which has to release
    // it.
    m_pNetManager->get(request);
}

void ThirdLoginUi::slot_replyFinished(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        // deleteLater, not delete, because the reply is still in use by the code that emitted the
        // signal.
        reply->deleteLater();
        return;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    const QString address = reply->url().toString();
    const QString segment = urlLastSegment(address);
    SIGNIN_TRACE("slot_replyFinished", 189, "{}", address.toStdString());
    if (segment == QLatin1String(kSyncAuthStatus)) {
        parseSyncAuthStatus(body);
        handleUrl(address.left(address.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/mine"));
    } else if (segment == QLatin1String("mine")) {
        parseUserInfo(body);
    }
    reply->deleteLater();
}

void ThirdLoginUi::parseSyncAuthStatus(const QString &body)
{
    UserInfoHelp::UserSelf user;
    // A missing status or an unreadable body gives an empty string and so counts as refused, like
    // any value but "0".
    if (getJsonStringValue(body, QStringLiteral("status")) != QLatin1String("0")) {
        clearCookies();
        hide();
        emit signal_ThirdLoginUi_close();
        return;
    }
    user.token = getJsonStringValue(body, QStringLiteral("token"));
    emit signal_ThirdLoginUi_token(user, getJsonStringValue(body, QStringLiteral("stateKey")));
}

// The record emitted here has no token; that went out earlier with signal_ThirdLoginUi_token, so a
// receiver has to combine the two. Without an account nothing is emitted.
void ThirdLoginUi::parseUserInfo(const QString &body)
{
    UserInfoHelp::UserSelf user;
    const auto text = [&body](const char *key) { return getJsonStringValue(body, QLatin1String(key)); };
    user.account = text("account");
    user.uid = qint64(getJsonIntValue(body, QStringLiteral("uid")));
    user.uidText = QString::number(user.uid);
    user.nickname = text("nickname");
    user.headImg = text("headImg");
    user.qq = text("qq");
    user.description = text("description");
    user.gender = text("gender");
    user.phone = text("phone");
    user.email = text("email");
    user.address = text("address");
    user.gmtModified = text("gmtModified");
    user.setBirthday(text("birthday"));
    if (!user.account.isEmpty())
        emit signal_ThirdLoginUi_finished(user);
}

QString ThirdLoginUi::getJsonStringValue(const QString &json, const QString &key)
{
    const std::optional<QJsonObject> object = topObject(json, key);
    return object ? searchString(*object, key) : QString();
}

int ThirdLoginUi::getJsonIntValue(const QString &json, const QString &key)
{
    const std::optional<QJsonObject> object = topObject(json, key);
    return object ? searchInt(*object, key) : 0;
}

// Removes the cookie file in the program folder and the copies gathered for handleUrl. Emptying
// the list also stops a follow-up request that has not been sent yet.
void ThirdLoginUi::clearCookies()
{
    const QString file = ProgramFolder::filePath(QStringLiteral("cookies.dat"));
    if (QFile::exists(file))
        QFile::remove(file);
    m_cookieList.clear();
}
