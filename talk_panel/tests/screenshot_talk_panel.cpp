// The conversation window as the main program drives it: three partners in
// the strip, the shown page with received and own texts, an emoji, pictures
// loaded, loading and failed, time lines and a failed own message; beside it
// the close hint and the strip with more conversations than it holds. Below,
// a second conversation of emoji alone, several and beside text, on both
// sides, picked from the picker, received and from history, and a third
// whose opening page never came, offering the older messages above its few
// rows. Every bubble meets its tail.
#include "chat_bubbles.h"
#include "chat_close_hint.h"
#include "chat_interface.h"
#include "private_chat.h"
#include "talk_test_folder.h"

#include <talk_panel/chat_interface_adapter.h>
#include <test_support/client_dpi_main.h>
#include <test_support/fixture_server.h>
#include <test_support/layout_faults.h>
#include <test_support/widget_shots.h>
#include <widget_kit/my_text_browser.h>
#include <widget_kit/my_text_edit.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::UserInfo;

namespace {

QByteArray photo()
{
    QImage picture(160, 110, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, 110);
    sky.setColorAt(0, QColor("#7FB3F5"));
    sky.setColorAt(1, QColor("#DDEBFB"));
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor("#F5C542"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(120, 30), 14, 14);
    painter.setBrush(QColor("#4F9D5D"));
    painter.drawPolygon(QPolygon({QPoint(0, 110), QPoint(50, 50), QPoint(95, 110)}));
    painter.setBrush(QColor("#3D7F4A"));
    painter.drawPolygon(QPolygon({QPoint(60, 110), QPoint(115, 60), QPoint(160, 110)}));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Picks emoji as a student does: the face button opens the page's picker, a
// click on a cell puts that picture into the input at the cursor.
void pickEmoji(PrivateChat *page, const QList<int> &cells)
{
    for (const int cell : cells) {
        page->findChild<QCheckBox *>(QStringLiteral("checkBox_face"))->click();
        QWidget *picker = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("Emoji") && widget->isVisible())
                picker = widget;
        }
        QVERIFY(picker);
        const QList<QPushButton *> faces = picker->findChildren<QPushButton *>();
        QVERIFY(cell < faces.size());
        faces.at(cell)->click();
        page->hideFaceForm();
    }
}

// Every bubble whose text view stands apart from its tail by more than a
// pixel: the tail points from the view's edge to the avatar, so a gap leaves
// the bubble floating loose from whom it belongs to.
QStringList bubblesApartFromTails(const PrivateChat *page)
{
    QStringList faults;
    const QList<ChatBubbleBase *> bubbles = page->messageList()->findChildren<ChatBubbleBase *>();
    if (bubbles.isEmpty())
        faults << QStringLiteral("the page shows no message bubbles");
    for (const ChatBubbleBase *bubble : bubbles) {
        const auto *tail = bubble->findChild<QLabel *>(QStringLiteral("label"));
        const MyTextBrowser *view = bubble->textView();
        const QRect tailRect(tail->mapTo(bubble, QPoint()), tail->size());
        const QRect viewRect(view->mapTo(bubble, QPoint()), view->size());
        const bool own = qobject_cast<const BaseChatWidgetRight *>(bubble) != nullptr;
        const int gap = own ? tailRect.left() - viewRect.right() - 1 : viewRect.left() - tailRect.right() - 1;
        if (qAbs(gap) > 1) {
            QString text = view->toPlainText();
            text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("<picture>"));
            faults << QStringLiteral("%1 \"%2\": text view x %3-%4, tail x %5-%6")
                          .arg(bubble->objectName(), text)
                          .arg(viewRect.left())
                          .arg(viewRect.right())
                          .arg(tailRect.left())
                          .arg(tailRect.right());
        }
    }
    return faults;
}

} // namespace

class ScreenshotTalkPanel : public QObject
{
    Q_OBJECT

private slots:
    void conversationWindow()
    {
        qputenv("TZ", "Asia/Shanghai");
        TalkTestFolder folder;
        QVERIFY(folder.isValid());
        lumo_test::FixtureServer server;
        QVERIFY(server.isListening());
        lumo_test::CannedAnswer picture = lumo_test::CannedAnswer::text(photo());
        picture.contentType = "image/png";
        server.setAnswer("GET", "/pics/trip", picture);
        server.setAnswer("GET", "/pics/slow", lumo_test::CannedAnswer::stall());
        server.setAnswer("GET", "/pics/gone", lumo_test::CannedAnswer::withStatus(404));
        QCursor::setPos(0, 0);

        ChatInterfaceAdapter *chat = ChatInterfaceAdapter::GetInstance();
        QVERIFY(chat->ChatInterfaceInit().success);
        QVERIFY(chat->ChatInterfaceSetMyUserInfo(testUser("me", "小明")).success);
        QVERIFY(chat->ChatInterfaceStartChat(testUser("acc_b", "李同学")).success);
        QVERIFY(chat->ChatInterfaceStartChat(testUser("acc_c", "赵一鸣同学", "数学课代表")).success);
        QVERIFY(chat->ChatInterfaceStartChat(testUser("acc_a", "王老师")).success);
        chat->ChatInterfaceReceiveChatCloseHintStatus(true);
        ChatInterface *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<ChatInterface *>(widget))
                window = found;
        QVERIFY(window);

        const QDateTime today(QDate::currentDate(), QTime(9, 5));
        const qint64 morning = today.toMSecsSinceEpoch();
        ChatRoomMsgStruct old;
        old.senderID = "acc_a";
        old.content = "同学们好，今天的作业在课件最后一页。";
        old.time = today.addDays(-1).addSecs(12 * 3600).toMSecsSinceEpoch();
        chat->ChatInterfaceReceiveInitHistoryMsg("acc_a", {old});
        chat->ChatInterfaceRecivceSecretlyText(morning, "acc_a", "", "", "小明，昨天的练习做完了吗？[可爱]", "");
        chat->ChatInterfaceRecivceSecretlyImage(morning + 1000, "acc_a", "", "", server.baseUrl() + "/pics/trip",
                                                ".png");
        chat->ChatInterfaceRecivceSecretlyImage(morning + 2000, "acc_a", "", "", server.baseUrl() + "/pics/slow",
                                                ".jpg");
        chat->ChatInterfaceRecivceSecretlyImage(morning + 3000, "acc_a", "", "", server.baseUrl() + "/pics/gone",
                                                ".jpg");

        PrivateChat *page = window->pageOf("acc_a");
        using Six = void (ChatInterfaceAdapter::*)(QString, QString, QString, QString, QString, QString);
        QSignalSpy sent(chat, static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText));
        auto *input = page->findChild<MyTextEdit *>(QStringLiteral("textEdit"));
        input->setPlainText("做完了，有一道题不太懂，下课后可以问您吗？");
        page->slot_sendMsg();
        input->setPlainText("这是第二道题的草稿。");
        page->slot_sendMsg();
        QCOMPARE(sent.count(), 2);
        chat->ChatInterfaceReceiveMsgSendStatus("acc_a", sent.at(0).at(4).toString(), 0, morning + 400000);
        chat->ChatInterfaceReceiveMsgSendStatus("acc_a", sent.at(1).at(4).toString(), 1, morning + 420000);
        chat->ChatInterfaceRecivceSecretlyText(morning + 4000, "acc_b", "", "", "明天一起去图书馆吗", "");
        input->setPlainText("输入中的一句话");

        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The loaded and the failed picture have arrived; the stalled one spins.
        QTest::qWait(1500);
        // The page from its top (history, time lines, emoji, pictures) and
        // from its bottom (own messages, one failed).
        page->messageList()->scrollToTop();
        QTest::qWait(100);
        const QImage top = window->grab().toImage();
        page->messageList()->scrollToBottom();
        QTest::qWait(100);
        const QImage bottom = window->grab().toImage();
        QStringList cut = lumo_test::layoutFaults(window);
        QStringList loose = bubblesApartFromTails(page);
        QImage shot(top.width() * 2 + 24, top.height(), QImage::Format_ARGB32);
        shot.fill(QColor(0xE4, 0xE7, 0xEC));
        {
            QPainter painter(&shot);
            painter.drawImage(0, 0, top);
            painter.drawImage(top.width() + 24, 0, bottom);
        }

        // Emoji with a classmate: an own one from yesterday's history, then
        // live ones picked from the picker (one, three, beside text) and
        // received ones (one, two, beside text).
        const UserInfo classmate = testUser("acc_b", "李同学");
        window->slot_SwitchChatInterface(classmate);
        PrivateChat *emojiPage = window->pageOf("acc_b");
        ChatRoomMsgStruct ownOld;
        ownOld.senderID = "me";
        ownOld.content = "[大笑]";
        ownOld.time = today.addDays(-1).addSecs(11 * 3600).toMSecsSinceEpoch();
        chat->ChatInterfaceReceiveInitHistoryMsg("acc_b", {ownOld});
        auto *emojiInput = emojiPage->findChild<MyTextEdit *>(QStringLiteral("textEdit"));
        sent.clear();
        pickEmoji(emojiPage, {0});
        emojiPage->slot_sendMsg();
        chat->ChatInterfaceRecivceSecretlyText(morning + 5000, "acc_b", "", "", "[可爱]", "");
        pickEmoji(emojiPage, {0, 1, 2});
        emojiPage->slot_sendMsg();
        chat->ChatInterfaceRecivceSecretlyText(morning + 6000, "acc_b", "", "", "[强][强]", "");
        emojiInput->setPlainText("好的");
        emojiInput->moveCursor(QTextCursor::End);
        pickEmoji(emojiPage, {0});
        emojiPage->slot_sendMsg();
        chat->ChatInterfaceRecivceSecretlyText(morning + 7000, "acc_b", "", "", "那三点见[可爱]", "");
        QStringList sentTexts;
        for (const QList<QVariant> &send : qAsConst(sent)) {
            sentTexts << send.at(3).toString();
            chat->ChatInterfaceReceiveMsgSendStatus("acc_b", send.at(4).toString(), 0, morning + 8000);
        }
        QCOMPARE(sentTexts, QStringList({"[大笑]", "[大笑][可爱][色]", "好的[大笑]"}));
        QTest::qWait(200);
        emojiPage->messageList()->scrollToTop();
        QTest::qWait(100);
        const QImage emojiTop = window->grab().toImage();
        emojiPage->messageList()->scrollToBottom();
        QTest::qWait(100);
        const QImage emojiBottom = window->grab().toImage();
        cut << lumo_test::layoutFaults(window);
        loose << bubblesApartFromTails(emojiPage);

        // A conversation whose opening page never came (the link was down),
        // with a few messages since: its rows fit without a scroll bar, and
        // the request for older messages stands above them.
        const UserInfo monitor = testUser("acc_c", "赵一鸣同学", "数学课代表");
        window->slot_SwitchChatInterface(monitor);
        chat->ChatInterfaceRecivceSecretlyText(morning + 9000, "acc_c", "", "", "网络好了吗？", "");
        chat->ChatInterfaceRecivceSecretlyText(morning + 10000, "acc_c", "", "", "刚才的题我发给你了", "");
        QTest::qWait(200);
        auto *olderArea = window->pageOf("acc_c")->findChild<QWidget *>(QStringLiteral("widget_moreHistory"));
        QVERIFY(olderArea && olderArea->isVisible());
        const QImage shortList = window->grab().toImage();
        cut << lumo_test::layoutFaults(window);

        // More conversations than the strip holds, turned a little to the
        // right: both arrows show.
        const char *const others[][2] = {{"acc_d", "陈同学"}, {"acc_e", "刘同学"}, {"acc_f", "周同学"},
                                         {"acc_g", "吴同学"}, {"acc_h", "郑同学"}, {"acc_i", "孙同学"},
                                         {"acc_j", "马同学"}, {"acc_k", "朱同学"}, {"acc_l", "胡同学"}};
        for (const auto &other : others)
            QVERIFY(chat->ChatInterfaceStartChat(testUser(other[0], QString::fromUtf8(other[1]))).success);
        auto *tiles = window->findChild<QWidget *>(QStringLiteral("widget_top"));
        QTest::qWait(100);
        tiles->findChild<QListWidget *>(QStringLiteral("listWidget"))->horizontalScrollBar()->setValue(1);
        QTest::qWait(100);
        const QImage strip = window->grab(QRect(tiles->mapTo(window, QPoint(0, 0)), tiles->size())).toImage();

        // The close hint, asked for by closing the window.
        window->close();
        ChatCloseHint *hint = window->closeHint();
        QVERIFY(hint && hint->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(hint));
        QTest::qWait(200);
        const QImage hintShot = hint->grab().toImage();
        cut << lumo_test::layoutFaults(hint);
        // The box's panel, its title bar across the top, fills the box inside
        // its shadow: no blank band between the title bar and the box's sides.
        const auto *panel = hint->findChild<QWidget *>(QStringLiteral("widget"));
        QVERIFY(panel != nullptr && hint->layout() != nullptr);
        if (panel->geometry() != hint->layout()->contentsRect()) {
            const QRect inside = hint->layout()->contentsRect();
            cut << QStringLiteral("the close hint's panel %1,%2 %3x%4 does not fill the box's inside %5,%6 %7x%8")
                       .arg(panel->x())
                       .arg(panel->y())
                       .arg(panel->width())
                       .arg(panel->height())
                       .arg(inside.x())
                       .arg(inside.y())
                       .arg(inside.width())
                       .arg(inside.height());
        }

        const int firstRow = qMax(shot.height(), hintShot.height() + 24 + strip.height());
        QImage sheet(qMax(shot.width() + qMax(hintShot.width(), strip.width()) + 24, emojiTop.width() * 3 + 48),
                     firstRow + 24 + emojiTop.height(), QImage::Format_ARGB32);
        sheet.fill(QColor(0xE4, 0xE7, 0xEC));
        {
            QPainter painter(&sheet);
            painter.drawImage(0, 0, shot);
            painter.drawImage(shot.width() + 24, 0, hintShot);
            painter.drawImage(shot.width() + 24, hintShot.height() + 24, strip);
            painter.drawImage(0, firstRow + 24, emojiTop);
            painter.drawImage(emojiTop.width() + 24, firstRow + 24, emojiBottom);
            painter.drawImage(emojiTop.width() * 2 + 48, firstRow + 24, shortList);
        }
        QVERIFY(lumo_test::saveScreenshot(sheet));
        // Nothing the window or the hint shows is cut off or hidden.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // Every message's bubble meets its tail, on both sides.
        QVERIFY2(loose.isEmpty(), qPrintable(loose.join(QLatin1Char('\n'))));

        chat->ChatInterfaceDestory();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotTalkPanel)
#include "screenshot_talk_panel.moc"
