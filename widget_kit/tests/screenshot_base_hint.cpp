// Shows the toast with every hint text the client shows in it, on a real
// (virtual) X screen, checks that each is whole and saves them as one picture
// for a person to look at. Run under xvfb-run.
#include "widget_kit/base_hint.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QtTest>

#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>

namespace {

// What the private chat and the classroom put into their toasts.
const QStringList &hintTexts()
{
    static const QStringList texts{
        // Private chat.
        QStringLiteral("发送内容不能为空，请重新输入。"),
        QStringLiteral("网络中断，不能发送消息。"),
        QStringLiteral("发送信息超过限定字数"),
        // Classroom: sending, the hand, flowers.
        QStringLiteral("不能发送空消息哦~"),
        QStringLiteral("老师已禁止发送图片~"),
        QStringLiteral("发送的图片过多，请逐条发送"),
        QStringLiteral("发送的内容过多，请逐条发送"),
        QStringLiteral("老师暂未开启发图片功能呦~"),
        QStringLiteral("老师暂未开启举手功能呦~"),
        QStringLiteral("老师不在，晚点再来送花吧~"),
        QStringLiteral("您不是该班期学生，不能进行相应操作"),
        // Classroom: connection.
        QStringLiteral("聊天室正在连接中..."),
        QStringLiteral("聊天室连接成功"),
        QStringLiteral("连接成功"),
        QStringLiteral("连接失败"),
        QStringLiteral("当前网络状况不佳，您可以尝试退出教室重连"),
        // Classroom: results the shell reports.
        QStringLiteral("连麦失败"),
        QStringLiteral("主动下麦失败"),
        QStringLiteral("连麦操作成功"),
        QStringLiteral("连麦操作失败"),
        QStringLiteral("操作学员下麦成功"),
        QStringLiteral("操作学员下麦失败"),
        QStringLiteral("教室全体禁言操作失败"),
        QStringLiteral("取消教室全体禁言失败"),
        QStringLiteral("公告修改失败"),
        QStringLiteral("播放失败,请退出重试!"),
        QStringLiteral("当前不存在扬声器设备"),
        QStringLiteral("当前不存在麦克风设备"),
        QStringLiteral("请检查麦克风设备是否良好！"),
    };
    return texts;
}

} // namespace

class ScreenshotBaseHint : public QObject
{
    Q_OBJECT

private slots:
    void everyHintShowsWhole_data()
    {
        QTest::addColumn<QString>("text");
        for (const QString &text : hintTexts())
            QTest::newRow(qPrintable(text)) << text;
    }

    // Each toast shows its whole text: no character cut at its sides, no row
    // cut at its top or bottom, the box inside the window that owns it.
    void everyHintShowsWhole()
    {
        QFETCH(QString, text);
        QWidget owner;
        owner.resize(700, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        BaseHint hint(&owner);
        hint.setHint(text);
        hint.startTimer(60000);
        QVERIFY(hint.isVisible());
        QTest::qWait(20);
        auto *label = hint.findChild<QLabel *>(QStringLiteral("m_pHintLabel"));
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
        QVERIFY2(owner.rect().contains(hint.geometry()), qPrintable(QString::number(hint.width())));
        const QStringList faults = lumo_test::layoutFaults(&hint);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Unwrapped, the label is at least as wide as the text it draws.
        if (!label->wordWrap()) {
            const int needed = label->fontMetrics().horizontalAdvance(text);
            QVERIFY2(label->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1 < %2").arg(label->contentsRect().width()).arg(needed)));
        }
    }

    // Every toast on one sheet, as the student sees it over the window.
    void rendersEveryHint()
    {
        QWidget owner;
        owner.resize(700, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QList<QImage> shots;
        for (const QString &text : hintTexts()) {
            BaseHint hint(&owner);
            hint.setHint(text);
            hint.startTimer(60000);
            QTest::qWait(10);
            shots << hint.grab().toImage();
        }
        const int gap = 12;
        int width = 0;
        int height = gap;
        for (const QImage &shot : shots) {
            width = qMax(width, shot.width());
            height += shot.height() + gap;
        }
        QImage sheet(width + 2 * gap, height, QImage::Format_ARGB32);
        sheet.fill(QColor("#F4F5F7"));
        {
            QPainter painter(&sheet);
            int y = gap;
            for (const QImage &shot : shots) {
                painter.drawImage(gap, y, shot);
                y += shot.height() + gap;
            }
        }
        const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
        QVERIFY(!path.isEmpty());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(sheet.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotBaseHint)
#include "screenshot_base_hint.moc"
