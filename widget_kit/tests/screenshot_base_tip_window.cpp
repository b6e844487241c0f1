// Shows the message box with the skin of the build's program folder on a real
// (virtual) X screen and saves what it looks like. Run under xvfb-run; the
// picture is for people; the checks make sure the skin is there and that
// every message the client shows in the box is whole on this screen.
#include "widget_kit/auto_resize.h"
#include "widget_kit/base_tip_window.h"
#include "widget_kit/window_translucency.h"

#include <core_kit/program_folder.h>

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QtMath>
#include <QtTest>

#include <test_support/client_dpi_main.h>
#include <test_support/compositor_selection.h>
#include <test_support/layout_faults.h>
#include <test_support/wait_for.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// A school's update note of `lines` items, as the update box shows it.
QString updateNote(int lines)
{
    const QStringList items{QStringLiteral("修复了课堂中偶尔听不到老师声音的问题"),
                            QStringLiteral("举手连麦更快得到老师的回应"),
                            QStringLiteral("聊天室可以查看更多历史消息"),
                            QStringLiteral("私聊窗口的图片显示完整"),
                            QStringLiteral("课程回放支持倍速播放"),
                            QStringLiteral("优化了高分辨率屏幕上的显示效果")};
    QStringList note;
    for (int i = 0; i < lines; ++i)
        note << QStringLiteral("%1、%2").arg(i + 1).arg(items.at(i % items.size()));
    return note.join(QLatin1Char('\n'));
}

// The forced update's box, as the client fills it: its message, and "确定"
// alone on page 1.
QString forcedUpdate(int lines)
{
    return QStringLiteral("发现新版本，请升级\n %1").arg(updateNote(lines));
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Has the X server give a window a new height behind Qt's back, as it does
// when it reports a configure the client asked for earlier, or as a window
// manager does.
class ServerResize
{
public:
    ServerResize() { m_connection = xcb_connect(nullptr, nullptr); }
    ~ServerResize() { xcb_disconnect(m_connection); }
    ServerResize(const ServerResize &) = delete;
    ServerResize &operator=(const ServerResize &) = delete;

    // Whether `window` took `height`. A request that reaches the server
    // before one the client still had under way is overridden by it, so it
    // is asked again (every 100 ms) until the window has the height.
    bool give(const QWidget &window, int height)
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return false;
        QElapsedTimer sinceAsked;
        return QTest::qWaitFor(
            [&] {
                if (window.height() == height)
                    return true;
                if (!sinceAsked.isValid() || sinceAsked.elapsed() >= 100) {
                    const quint32 values[] = {quint32(height)};
                    xcb_configure_window(m_connection, xcb_window_t(window.winId()), XCB_CONFIG_WINDOW_HEIGHT, values);
                    xcb_flush(m_connection);
                    sinceAsked.start();
                }
                return false;
            },
            lumo_test::kWaitMs);
    }

private:
    xcb_connection_t *m_connection = nullptr;
};

bool near(QRgb pixel, QRgb expected, int tolerance = 12)
{
    return qAbs(qRed(pixel) - qRed(expected)) <= tolerance && qAbs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           qAbs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

} // namespace

class ScreenshotBaseTipWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY2(QFileInfo::exists(skinFolder + "/resources/ui/skin/shadow.png"), qPrintable(skinFolder));
        ProgramFolder::overrideForTesting(skinFolder);
        QCursor::setPos(0, 0); // no button under the pointer
        m_composited = qEnvironmentVariable("LUMO_COMPOSITED") == QLatin1String("1");
        if (m_composited)
            m_compositor = std::make_unique<lumo_test::CompositorSelection>();
        QCOMPARE(WindowTranslucency::available(), m_composited);
    }

    void theScreenGivesTheExpectedScale()
    {
        float scale = 0.0f;
        AutoResize::GetInstance()->getScreenScale(scale);
        // The X server keeps the screen's size in whole millimetres, so its DPI
        // is a little off the asked one.
        const float expected = qEnvironmentVariable("LUMO_EXPECTED_SCALE").toFloat();
        QVERIFY2(qAbs(scale - expected) < 0.01f, qPrintable(QString::number(scale)));
    }

    // Every message the client puts into the box, with its page and button
    // texts, shows whole: no scroll bar, nothing cut, every part in place.
    void everyMessageShowsWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QString>("okText");
        const QString none;
        const auto row = [](const QString &message, int page, const QString &cancel, const QString &ok) {
            QTest::newRow(qPrintable(message)) << message << page << cancel << ok;
        };
        // After sign-in, the longest the client shows.
        row(QStringLiteral("您好检测到您的账号尚未绑定手机号，您可以选择是否需要绑定账号~"), 0,
            QStringLiteral("知道了"), QStringLiteral("去绑定"));
        row(QStringLiteral("您的账号与其他账号绑定同一台手机，请到网页端解绑账号。"), 0, none, none);
        row(QStringLiteral("您的账号已被强踢下线，请点击确定退出客户端后重新登录!"), 1, none, none);
        row(QStringLiteral("直播服务初始化失败，请重新启动Lumora课堂!!！"), 1, none, none);
        row(QStringLiteral("聊天服务初始化失败，请重新启动Lumora课堂!!！"), 1, none, none);
        row(QStringLiteral("您的账号已经从其他端登录,请重新进入教室!!！"), 1, none, none);
        row(QStringLiteral("您的手机已经绑定多个账号，请更换手机号码绑定！"), 1, none, none);
        row(QStringLiteral("获取播放方式-失败，请重新尝试进入课堂!!"), 1, none, none);
        row(QStringLiteral("聊天服务初始化密码错误，请联系班级老师~"), 1, none, none);
        row(QStringLiteral("您已经在教室内，关闭教室后再退出程序?"), 0, none, none);
        row(QStringLiteral("您被禁止进入聊天室，请联系管理员!!！"), 1, none, none);
        row(QStringLiteral("您确定要关闭本窗口吗？关闭将退出本课堂哦~"), 0, none, none);
        row(QStringLiteral("您发送的图片超过2M，请重新选择图片发送"), 1, none, none);
        row(QStringLiteral("截图保存失败，请检查保存位置是否可写"), 1, none, none);
        row(QStringLiteral("帐号被禁用请联系客服!!！"), 1, none, none);
    }

    void everyMessageShowsWhole()
    {
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(QString, cancelText);
        QFETCH(QString, okText);
        BaseTipWindow box;
        if (!cancelText.isEmpty())
            box.setCancelText(cancelText);
        if (!okText.isEmpty())
            box.setOKText(okText);
        box.setPage(page);
        box.setMsg(message);
        QVERIFY(!shoot(box).isNull());
        checkWhole(box);
    }

    // A long message (a school's update note, a server's message): the box
    // and every button stay inside the screen's available area, the box is
    // centred where it was placed (on its owner, or by the dialog on the
    // screen) wherever it fits, and the message shows whole without a scroll
    // bar wherever that height allows; it scrolls only in a box as tall as
    // the screen allows.
    void longMessagesStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("onOwner");
        const QString message78 = QStringLiteral("服务器维护中，请稍后再试。").repeated(6);
        const QString message156 = QStringLiteral("服务器维护中，请稍后再试。").repeated(12);
        for (const bool onOwner : {false, true}) {
            const char *where = onOwner ? "on its owner" : "by the dialog";
            const auto row = [where](const char *name) -> QTestData & { return QTest::addRow("%s, %s", name, where); };
            row("update note of 3 lines") << forcedUpdate(3) << 1 << onOwner;
            row("update note of 5 lines") << forcedUpdate(5) << 1 << onOwner;
            row("update note of 24 lines") << forcedUpdate(24) << 1 << onOwner;
            row("offered update, note of 24 lines")
                << QStringLiteral("发现新版本，是否升级\n %1").arg(updateNote(24)) << 0 << onOwner;
            row("update note of 80 lines") << forcedUpdate(80) << 1 << onOwner;
            row("message of 78 characters") << message78 << 1 << onOwner;
            row("message of 156 characters") << message156 << 0 << onOwner;
        }
    }

    void longMessagesStayOnTheScreen()
    {
        QFETCH(QString, message);
        QFETCH(int, page);
        QFETCH(bool, onOwner);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The owner: a window in the lower right quarter of the screen, the
        // box moved onto its centre by its first size, as the classroom's
        // chat does. Without one, the dialog centres itself on the screen.
        const QRect owner(available.center(), available.size() / 2);
        // Where the box stands by its first size: on the owner's centre, or
        // where the dialog puts a box of that size (one whose short message
        // leaves it so).
        QRect placed;
        if (onOwner) {
            placed = QRect(QPoint(), BaseTipWindow().size());
            placed.moveCenter(owner.center());
        } else {
            BaseTipWindow design;
            design.setMsg(QStringLiteral("您确定要退出登录吗？"));
            design.show();
            QVERIFY(QTest::qWaitForWindowExposed(&design));
            placed = design.frameGeometry();
        }
        const QPoint centre = placed.center();
        BaseTipWindow box;
        box.setPage(page);
        box.setMsg(message);
        if (onOwner)
            box.move(placed.topLeft());
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::qWait(50);

        const QRect frame = box.frameGeometry();
        QVERIFY2(
            available.contains(frame),
            qPrintable(
                QStringLiteral("the box %1 is not inside the screen's %2").arg(describe(frame), describe(available))));
        for (const QPushButton *button : box.findChildren<QPushButton *>()) {
            if (!button->isVisible())
                continue;
            const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
            QVERIFY2(
                available.contains(onScreen),
                qPrintable(QStringLiteral("%1 \"%2\" at %3 lies outside the screen's %4")
                               .arg(button->objectName(), button->text(), describe(onScreen), describe(available))));
        }
        // Centred where it was placed, moved only as far as the screen asks.
        QRect expected(QPoint(), frame.size());
        expected.moveCenter(centre);
        expected.moveLeft(qBound(available.left(), expected.left(), available.right() + 1 - expected.width()));
        expected.moveTop(qBound(available.top(), expected.top(), available.bottom() + 1 - expected.height()));
        QVERIFY2(qAbs(frame.x() - expected.x()) <= 1 && qAbs(frame.y() - expected.y()) <= 1,
                 qPrintable(QStringLiteral("the box stands at %1, not centred on %2,%3 (%4)")
                                .arg(describe(frame))
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(describe(expected))));

        const auto *view = box.findChild<QTextEdit *>(QStringLiteral("m_pTextEditMsg"));
        QVERIFY(view != nullptr);
        const bool asTallAsAllowed = frame.height() >= available.height();
        if (!asTallAsAllowed) {
            QVERIFY2(!view->verticalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("the message scrolls (needs %1 px, shows %2) in a box %3 px high of "
                                               "the screen's %4")
                                    .arg(qCeil(view->document()->size().height()))
                                    .arg(view->viewport()->height())
                                    .arg(frame.height())
                                    .arg(available.height())));
        }
        if (!asTallAsAllowed)
            checkNoTallerThanItsMessage(box);
        QStringList faults = lumo_test::layoutFaults(&box);
        // Only a message taller than the screen allows is read by scrolling.
        if (asTallAsAllowed)
            faults = faults.filter(QRegularExpression(QStringLiteral("^(?!m_pTextEditMsg .* hides part of its text)")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (!onOwner)
            m_longBoxes << box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The window system may hand a grown box a height it had before (the X
    // server reports each configure in turn, and the one for the first size
    // can arrive after the box grew): once its fitted height is back, the
    // message shows whole again, beside no scroll bar.
    void aPassingSizeLeavesNoScrollBar_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("message of 156 characters") << QStringLiteral("服务器维护中，请稍后再试。").repeated(12) << 0;
        QTest::newRow("message of 78 characters") << QStringLiteral("服务器维护中，请稍后再试。").repeated(6) << 1;
        QTest::newRow("update note of 5 lines") << forcedUpdate(5) << 1;
    }

    void aPassingSizeLeavesNoScrollBar()
    {
        QFETCH(QString, message);
        QFETCH(int, page);
        BaseTipWindow box;
        box.setPage(page);
        box.setMsg(message);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto *view = box.findChild<QTextEdit *>(QStringLiteral("m_pTextEditMsg"));
        QVERIFY(view != nullptr);
        QVERIFY2(box.frameGeometry().height() < QGuiApplication::primaryScreen()->availableGeometry().height(),
                 "the message fits no box the screen allows");
        const int fitted = box.height();
        // Half the message's room away, then the fitted height back.
        const int shrunk = fitted - view->height() / 2;
        ServerResize server;
        QVERIFY2(server.give(box, shrunk),
                 qPrintable(QStringLiteral("%1 px high, not %2").arg(box.height()).arg(shrunk)));
        QVERIFY2(server.give(box, fitted),
                 qPrintable(QStringLiteral("%1 px high, not %2").arg(box.height()).arg(fitted)));
        QVERIFY2(!view->verticalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("the message scrolls (needs %1 px, shows %2) in the box's fitted %3 px")
                                .arg(qCeil(view->document()->size().height()))
                                .arg(view->viewport()->height())
                                .arg(fitted)));
        const QStringList faults = lumo_test::layoutFaults(&box);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The long boxes side by side, as tall as the tallest, for a person to
    // look at.
    void savesTheLongBoxes()
    {
        QVERIFY(!m_longBoxes.isEmpty());
        const int gap = 32;
        int width = gap;
        int height = 0;
        for (const QImage &shot : qAsConst(m_longBoxes)) {
            width += shot.width() + gap;
            height = qMax(height, shot.height());
        }
        QImage sheet(width, height + 2 * gap, QImage::Format_ARGB32);
        sheet.fill(QColor("#E4E7EC"));
        {
            QPainter painter(&sheet);
            int x = gap;
            for (const QImage &shot : qAsConst(m_longBoxes)) {
                painter.drawImage(x, gap, shot);
                x += shot.width() + gap;
            }
        }
        save(sheet, QStringLiteral("base_tip_window_long"));
    }

    void rendersBothPagesWithTheSkin()
    {
        BaseTipWindow question;
        question.setTitle(QStringLiteral("绑定手机"));
        question.setCancelText(QStringLiteral("知道了"));
        question.setOKText(QStringLiteral("去绑定"));
        question.setMsg(QStringLiteral("您好检测到您的账号尚未绑定手机号，您可以选择是否需要绑定账号~"));
        BaseTipWindow notice;
        notice.setPage(1);
        notice.setMsg(QStringLiteral("您的账号已被强踢下线，请点击确定退出客户端后重新登录!"));

        const QImage first = shoot(question);
        const QImage second = shoot(notice);
        QVERIFY(!first.isNull() && !second.isNull());

        QVERIFY(!question.windowIcon().pixmap(32).isNull()); // the rendered logo.ico
        checkSkin(question, first, QStringLiteral("m_pPushButtonOk"));
        checkSkin(notice, second, QStringLiteral("m_pPushButtonOk2"));
        checkWhole(question);
        checkWhole(notice);

        const int gap = 32;
        QImage sheet(first.width() + second.width() + 3 * gap, qMax(first.height(), second.height()) + 2 * gap,
                     QImage::Format_ARGB32);
        sheet.fill(QColor("#E4E7EC"));
        {
            QPainter painter(&sheet);
            painter.drawImage(gap, gap, first);
            painter.drawImage(2 * gap + first.width(), gap, second);
        }
        save(sheet, QStringLiteral("base_tip_window"));
    }

private:
    void save(const QImage &sheet, const QString &name) const
    {
        const QString path =
            QDir(qEnvironmentVariable("LUMO_SCREENSHOT_DIR"))
                .filePath(QStringLiteral("%1_%2_%3.png")
                              .arg(name, qEnvironmentVariable("LUMO_SCALE_PERCENT"),
                                   m_composited ? QStringLiteral("composited") : QStringLiteral("opaque")));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(sheet.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }

    static QImage shoot(BaseTipWindow &box)
    {
        box.move(40, 40);
        box.show();
        if (!QTest::qWaitForWindowExposed(&box))
            return QImage();
        QTest::qWait(50);
        return box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The message is whole, beside no scroll bar, and every part of the box
    // has room for what it shows.
    static void checkWhole(const BaseTipWindow &box)
    {
        const auto *view = box.findChild<QTextEdit *>(QStringLiteral("m_pTextEditMsg"));
        QVERIFY(view != nullptr);
        // The layout check measures the message only where it is marked as one.
        QVERIFY(view->property(lumo_test::kShowsWholeText).toBool());
        const QStringList faults = lumo_test::layoutFaults(&box);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(!view->verticalScrollBar()->isVisible(), qPrintable(view->toPlainText()));
        checkNoTallerThanItsMessage(box);
    }

    // A box that grew is no taller than its message needs: less than a line
    // is left blank under the text, unless the message view stands at its
    // least height (the box grew so that the button bar keeps off it).
    static void checkNoTallerThanItsMessage(const BaseTipWindow &box)
    {
        const int firstHeight = BaseTipWindow().height();
        if (box.height() <= firstHeight)
            return;
        const auto *view = box.findChild<QTextEdit *>(QStringLiteral("m_pTextEditMsg"));
        QVERIFY(view != nullptr);
        if (view->height() <= view->minimumHeight())
            return;
        const int needs = qCeil(view->document()->size().height());
        const int line = QFontMetrics(view->font()).lineSpacing();
        QVERIFY2(view->viewport()->height() - needs < line,
                 qPrintable(QStringLiteral("the box grew from %1 to %2 px, and its message needs %3 px of the %4 it "
                                           "shows: a blank band of a line (%5 px) or more")
                                .arg(firstHeight)
                                .arg(box.height())
                                .arg(needs)
                                .arg(view->viewport()->height())
                                .arg(line)));
    }

    void checkSkin(BaseTipWindow &box, const QImage &shot, const QString &okButton)
    {
        QCOMPARE(shot.size(), box.size());
        const int middle = shot.height() / 2;
        if (m_composited) {
            // The shadow: faint at the outside, the opaque white body 10 px in.
            QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
            const int outerAlpha = qAlpha(shot.pixel(2, middle));
            QVERIFY2(outerAlpha > 0 && outerAlpha < 60, qPrintable(QString::number(outerAlpha)));
            QCOMPARE(shot.pixel(14, middle), qRgba(255, 255, 255, 255));
        } else {
            // Opaque: a thin border, then the white body, and what the screen
            // really shows there is the same (no black frame).
            QVERIFY(!box.testAttribute(Qt::WA_TranslucentBackground));
            const QColor border(QLatin1String(WindowTranslucency::borderColour()));
            QCOMPARE(shot.pixel(0, middle), border.rgba());
            QCOMPARE(shot.pixel(2, middle), qRgba(255, 255, 255, 255));
            const QImage screen = box.screen()->grabWindow(0, box.x(), box.y(), box.width(), box.height()).toImage();
            QCOMPARE(QColor(screen.pixel(0, middle)).rgb(), border.rgb());
            QCOMPARE(QColor(screen.pixel(2, middle)).rgb(), qRgb(255, 255, 255));
        }
        // Every button is at least as wide as its text plus the skin's padding
        // (12 px each side).
        for (auto *button : box.findChildren<QPushButton *>()) {
            if (button->text().isEmpty() || !button->isVisible())
                continue;
            const int text = QFontMetrics(button->font()).horizontalAdvance(button->text());
            QVERIFY2(button->width() >= text + 24,
                     qPrintable(QStringLiteral("%1: %2 < %3 + 24").arg(button->text()).arg(button->width()).arg(text)));
        }
        // The skin's accent colour on the OK button, left of its text.
        auto *ok = box.findChild<QPushButton *>(okButton);
        QVERIFY(ok != nullptr);
        const QPoint inside = ok->mapTo(&box, QPoint(4, ok->height() / 2));
        QVERIFY2(near(shot.pixel(inside), qRgb(0x2F, 0x7B, 0xF5)), qPrintable(QColor(shot.pixel(inside)).name()));
    }

    bool m_composited = false;
    QList<QImage> m_longBoxes;
    std::unique_ptr<lumo_test::CompositorSelection> m_compositor;
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotBaseTipWindow)
#include "screenshot_base_tip_window.moc"
