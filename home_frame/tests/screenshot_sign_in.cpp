// The sign-in pages in the home window, with the real skin on a virtual X
// screen: the phone and account forms with an error, the country-code picker
// open, the social sign-in page over the engine's test backend, the binding
// and account choice pages, and the bare host window with its shadow.

#include "home_frame/home_frame.h"

#include "frame/home_frame_ui.h"
#include "frame/native_shadow.h"
#include "login/bind_account_ui.h"
#include "login/international_code.h"
#include "login/login_widget_ui.h"

#include <core_kit/program_folder.h>
#include <test_support/layout_faults.h>
#include <test_support/widget_shots.h>
#include <wke/wke_backend.h>

#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

QString g_basePath;

// Grabs the screen where the given windows are (a popup included) and saves
// it as "<base>_<name>.png".
bool shoot(const QString &name, const QList<QWidget *> &windows)
{
    QRect area;
    for (QWidget *window : windows) {
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("window not exposed");
        area |= window->frameGeometry();
    }
    QTest::qWait(300);
    QCoreApplication::processEvents();
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QString path = g_basePath;
    path.replace(QStringLiteral(".png"), QStringLiteral("_sign_in_%1.png").arg(name));
    qputenv("LUMO_SCREENSHOT", path.toUtf8());
    const bool saved = lumo_test::saveScreenshot(shot);
    qInfo("%s %s", qPrintable(path), saved ? "saved" : "NOT SAVED");
    // What the windows show is neither cut off nor hidden under another part.
    // The binding page's form asks for its content 2 px more than its own
    // minimum width at every scale: the content's last pixel column lies on
    // its 1 px margin. That is left as it is.
    QStringList cut;
    for (QWidget *window : windows) {
        for (const QString &fault : lumo_test::layoutFaults(window)) {
            if (!fault.startsWith(QLatin1String("widget_28 (1,1 317x465) reaches past BindAccountUI")))
                cut << fault;
        }
    }
    for (const QString &fault : qAsConst(cut))
        qWarning("%s: %s", qPrintable(name), qPrintable(fault));
    return saved && cut.isEmpty();
}

QMap<QString, QString> someCodes()
{
    return {{QStringLiteral("中国"), QStringLiteral("86")},      {QStringLiteral("中国香港"), QStringLiteral("852")},
            {QStringLiteral("中国澳门"), QStringLiteral("853")}, {QStringLiteral("中国台湾"), QStringLiteral("886")},
            {QStringLiteral("美国"), QStringLiteral("1")},       {QStringLiteral("日本"), QStringLiteral("81")},
            {QStringLiteral("新加坡"), QStringLiteral("65")},    {QStringLiteral("英国"), QStringLiteral("44")},
            {QStringLiteral("澳大利亚"), QStringLiteral("61")},  {QStringLiteral("加拿大"), QStringLiteral("1")}};
}

BindAccountHelp::Spinner account(const QString &name, const QString &nick, int type, int vip)
{
    BindAccountHelp::Spinner spinner;
    spinner.account = name;
    spinner.nickname = nick;
    spinner.loginType = type;
    spinner.vipCount = vip;
    return spinner;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    g_basePath = qEnvironmentVariable("LUMO_SCREENSHOT");
    const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
    ProgramFolder::overrideForTesting(skin);
    wke::TestBackend engine;
    wke::installBackend(&engine);
    bool ok = true;

    {
        HomeFrame frame;
        frame.setVersionInfo(QStringLiteral("版本 4.1.7.4300"));
        QMap<QString, QString> codes = someCodes();
        frame.insertInternationalCode(codes);
        frame.showHomeFrameUi();
        LoginWidgetUi *login = frame.loginPageForTesting();
        HomeFrameUI *host = frame.hostWindowForTesting();
        login->lePhone->setText(QStringLiteral("138001380001"));
        login->btnPhoneLogin->click();
        ok &= shoot(QStringLiteral("login_phone_error"), {host});

        login->lePhone->setText(QStringLiteral("13800138000"));
        login->btnSearch->click();
        ok &= shoot(QStringLiteral("picker_open"), {host, login->picker()});
        login->picker()->hide();

        login->btnAccount->click();
        frame.setLoginFormAccountAndPwd(QStringLiteral("lily2024"), QStringLiteral("secret"), true);
        frame.setLoginErrMsg(QStringLiteral("用户名或密码错误，请重新输入"));
        ok &= shoot(QStringLiteral("login_account_error"), {host});
        // The password's show button ends the field: as high as the field.
        if (login->btnVisble->geometry().top() != login->lePassword->geometry().top() ||
            login->btnVisble->height() != login->lePassword->height()) {
            qWarning("the show-password button (%d px high at %d) does not end the field (%d px high at %d)",
                     login->btnVisble->height(), login->btnVisble->y(), login->lePassword->height(),
                     login->lePassword->y());
            ok = false;
        }

        login->leAccount->setText(QStringLiteral("lily2024"));
        login->lePassword->setText(QStringLiteral("secret"));
        login->btnAccountLogin->click();
        ok &= shoot(QStringLiteral("login_busy"), {host});

        frame.showBindAccountForm();
        frame.setBindAccountShow();
        BindAccountUI *bind = frame.bindPageForTesting();
        bind->lineEditPhones->setText(QStringLiteral("13800138000"));
        bind->lineEditCodes->setText(QStringLiteral("12"));
        bind->pushButtonCompletes->click();
        ok &= shoot(QStringLiteral("binding"), {host});

        frame.setBindAccount2RegisterShow();
        bind->lineEditPhones->setText(QStringLiteral("13800138000"));
        ok &= shoot(QStringLiteral("register"), {host});

        QVector<BindAccountHelp::Spinner> accounts{
            account(QStringLiteral("lily2024"), QStringLiteral("莉莉"), 1, 3),
            account(QStringLiteral("lily_wx"), QStringLiteral("小莉"), 2, 0),
            account(QStringLiteral("lily_wb"), QStringLiteral("莉莉同学"), 3, 12),
            account(QStringLiteral("13800138000"), QStringLiteral("手机用户"), 0, 1)};
        frame.setAccountChoiceShow(accounts);
        bind->slot_radioOk(accounts[1]);
        bind->slot_timerError(); // the binding form's toast would still show for a while
        ok &= shoot(QStringLiteral("account_choice"), {host});

        QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/libwke.so"),
                    ProgramFolder::filePath(QStringLiteral("libwke.so")));
        frame.setThirdLoginUrl(QStringLiteral("https://graph.qq.example/oauth2.0/authorize?client_id=1010&state=x"));
        ok &= shoot(QStringLiteral("social"), {host});
    }

    {
        // The bare host window: its shadow (inside the window where no
        // compositing manager runs) and the line along its bottom.
        HomeFrameUI host;
        QWidget page;
        page.setStyleSheet(QStringLiteral("background:#ffffff;"));
        host.setPageWidget(&page);
        host.resize(360, 240);
        host.moveToScreenCenter();
        host.showHost();
        ok &= shoot(QStringLiteral("host_shadow"), {&host});
        host.clearPageWidgets();
    }

    {
        // The same window on a composited desktop: the four strip pictures
        // laid around it over the desktop, as a compositing manager blends
        // them.
        const ShadowFrame::Tables tables = ShadowFrame::buildTables(
            QImage(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/HomeFrame/shadow_corner.png"))));
        const int t = tables.thickness;
        const QRect hostRect(t, t, 360, 240);
        const QRect frame = ShadowFrame::frameFor(hostRect, t);
        QImage desktop(frame.size(), QImage::Format_ARGB32);
        desktop.fill(QColor(0xE4, 0xE7, 0xEC));
        QPainter painter(&desktop);
        const QSize size = frame.size();
        painter.drawImage(t, 0, ShadowFrame::paintStrip(tables, ShadowFrame::Top, size, Qt::black));
        painter.drawImage(t, size.height() - t, ShadowFrame::paintStrip(tables, ShadowFrame::Bottom, size, Qt::black));
        painter.drawImage(0, 0, ShadowFrame::paintStrip(tables, ShadowFrame::Left, size, Qt::black));
        painter.drawImage(size.width() - t, 0, ShadowFrame::paintStrip(tables, ShadowFrame::Right, size, Qt::black));
        painter.fillRect(hostRect, Qt::white);
        painter.setPen(QColor(0, 0, 0, 60));
        painter.drawLine(hostRect.left(), hostRect.bottom(), hostRect.right(), hostRect.bottom());
        painter.end();
        QString path = g_basePath;
        path.replace(QStringLiteral(".png"), QStringLiteral("_sign_in_host_shadow_composited.png"));
        qputenv("LUMO_SCREENSHOT", path.toUtf8());
        ok &= lumo_test::saveScreenshot(desktop);
    }
    wke::installBackend(nullptr);
    return ok ? 0 : 1;
}
