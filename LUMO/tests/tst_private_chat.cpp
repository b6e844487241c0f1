// Private chat routing: the conversation window's sends reach the IM facade
// and the home window's session list, acknowledgements, received messages and
// history reach the window, and the window closed and opened again (also from
// inside its own close signal) leaves one set of connections and no report.

#include "tst_private_chat_fixture.h"

#include "private_chat/chat_records.h"

#include <core_kit/system_information.h>

#include <test_support/wait_for.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace chat_test;

namespace {

using Six = void (ChatInterfaceAdapter::*)(QString, QString, QString, QString, QString, QString);

ChatInterfaceAdapter *chat()
{
    return ChatInterfaceAdapter::GetInstance();
}

// build-test/test-artifacts: the test runs from build-test/tests/<folder>.
QString artifacts()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../test-artifacts")).absolutePath();
}

// Types `text` into the conversation page and presses its send button (the
// bubbles above have text views of the same name).
void typeAndSend(QWidget *window, const QString &text)
{
    QWidget *page = window->findChild<QWidget *>(QStringLiteral("PrivateChat"));
    auto *list = page->findChild<QListWidget *>(QStringLiteral("listWidget"));
    for (QTextEdit *edit : page->findChildren<QTextEdit *>(QStringLiteral("textEdit"))) {
        if (!list->isAncestorOf(edit))
            edit->setPlainText(text);
    }
    page->findChild<QPushButton *>(QStringLiteral("pushButton_send"))->click();
}

nim::IMMessage message(const std::string &from, const std::string &to, const std::string &body, int64_t time,
                       nim::NIMMessageType type = nim::kNIMMessageTypeText, const std::string &attach = "{}")
{
    nim::IMMessage msg;
    msg.session_type_ = nim::kNIMSessionTypeP2P;
    msg.sender_accid_ = from;
    msg.receiver_accid_ = to;
    msg.timetag_ = time;
    msg.content_ = body;
    msg.type_ = type;
    msg.attach_ = attach;
    msg.client_msg_id_ = "c-" + body;
    msg.local_talk_id_ = from == "1001" ? to : from;
    msg.status_ = nim::kNIMMsgLogStatusSent;
    return msg;
}

IM_help::IMMsg imMsg(int sessionType, int type, const std::string &content, const std::string &attach)
{
    IM_help::IMMsg msg;
    msg.sessionType = sessionType;
    msg.senderId = "3001";
    msg.messageType = type;
    msg.content = content;
    msg.attach = attach;
    msg.clientMsgId = "u-" + content;
    msg.timetag = 1600000000123;
    return msg;
}

// Makes `accid` a friend with `alias` in the IM facade's friend cache.
bool befriend(MsgBridge *im, const std::string &accid, const std::string &alias)
{
    if (!im->Friend_GetFriendList())
        return false;
    nim_api::FriendListResult list;
    list.profiles = {friendProfile(accid, alias)};
    if (!backend().answer("nim_friend_get_list", list))
        return false;
    return settle();
}

} // namespace

class PrivateChatTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignedInShell> s;

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(artifacts())); }

    void init()
    {
        s = std::make_unique<SignedInShell>();
        QVERIFY(s->start());
    }

    void cleanup() { s.reset(); }

    // Sending: the session row shows the sending state, the IM facade sends
    // with the own nickname and avatar and the window's uuid, and the row gets
    // the message with the partner's data; a partner who is not a friend has
    // no remark and a name-card request goes out.
    void sendPath_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("isFriend");
        QTest::addColumn<bool>("picture");
        QTest::newRow("text to a friend") << "2101" << true << false;
        QTest::newRow("text to a stranger") << "2102" << false << false;
        QTest::newRow("picture to a friend") << "2103" << true << true;
        QTest::newRow("picture to a stranger") << "2104" << false << true;
    }

    void sendPath()
    {
        QFETCH(QString, partner);
        QFETCH(bool, isFriend);
        QFETCH(bool, picture);
        if (isFriend) {
            QVERIFY(befriend(s->im(), partner.toStdString(), "备注" + partner.toStdString()));
            backend().clearCalls();
        }
        const QString teacherIcon = s->shell->api.baseUrl() + QStringLiteral("/avatar/t.png");
        QTemporaryDir dir;
        QString content = QStringLiteral("你好，老师");
        if (picture) {
            content = dir.filePath(QStringLiteral("shot.png"));
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::blue);
            QVERIFY(image.save(content));
        }
        emit s->home()->signal_HomeFrame_StartChat(partner, QStringLiteral("王老师"), teacherIcon, QString());
        const Six send = picture
                             ? static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendImage)
                             : static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText);
        emit(chat()->*send)(partner, QStringLiteral("王老师"), teacherIcon, content, QStringLiteral("uuid-1"),
                            QString());

        const nim::IMMessage sent = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_send_msg").message;
        QCOMPARE(QString::fromStdString(sent.receiver_accid_), partner);
        QCOMPARE(sent.client_msg_id_, std::string("uuid-1"));
        QCOMPARE(sent.type_, picture ? nim::kNIMMessageTypeImage : nim::kNIMMessageTypeText);
        QCOMPARE(QString::fromStdString(picture ? sent.local_res_path_ : sent.content_), content);
        QVERIFY(QByteArray::fromStdString(sent.msg_setting_.server_ext_).contains("/avatar/1001.png"));

        QAbstractItemModel *sessions = s->sessions();
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::Nickname).toString(), QStringLiteral("王老师"));
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::AvatarUrl).toString(), teacherIcon);
        // The list shows a picture as "[图片]".
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::LastMsgText).toString(),
                 picture ? QStringLiteral("[图片]") : content);
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::LastMsgType).toInt(), picture ? 1 : 0);
        // No answer yet: still sending.
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::LastMsgState).toInt(), 1);
        QVERIFY(qAbs(SignedInShell::rowValue(sessions, partner, role::LastMsgTime).toLongLong() -
                     QDateTime::currentDateTime().toTime_t()) < 5);
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::IsFriend).toBool(), isFriend);
        QCOMPARE(SignedInShell::rowValue(sessions, partner, role::Remark).toString(),
                 isFriend ? QStringLiteral("备注") + partner : QString());
        QCOMPARE(backend().callCount("nim_user_get_user_name_card_online"), isFriend ? 0 : 1);
    }

    // A send the IM facade refuses (not logged in) leaves the row sending and
    // adds nothing.
    void refusedSendAddsNoRow()
    {
        LessonWigetHelper::SessionStruct row;
        row.accid = QStringLiteral("2105");
        row.lastMsgText = QStringLiteral("上一条");
        s->home()->addSession(row);
        backend().setClientLoginState(2);
        emit s->home()->signal_HomeFrame_StartChat(row.accid, QStringLiteral("李同学"), QString(), QString());
        emit(chat()->*static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText))(
            row.accid, QStringLiteral("李同学"), QString(), QStringLiteral("新消息"), QStringLiteral("u"), QString());
        QCOMPARE(backend().callCount("nim_talk_send_msg"), 0);
        QCOMPARE(SignedInShell::rowValue(s->sessions(), row.accid, role::LastMsgText).toString(),
                 QStringLiteral("上一条"));
        QCOMPARE(SignedInShell::rowValue(s->sessions(), row.accid, role::LastMsgState).toInt(), 1);
    }

    void refusedSendIsKeptAsFailed_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("text") << false;
        QTest::newRow("picture") << true;
    }

    // A send pressed while the IM service reads not logged in (the link is
    // lost) still reaches the IM service, to be kept as a failed message of
    // the conversation: what the student wrote, under the window's uuid.
    void refusedSendIsKeptAsFailed()
    {
        QFETCH(bool, picture);
        const QString partner = QStringLiteral("2106");
        QTemporaryDir dir;
        QString content = QStringLiteral("新消息");
        if (picture) {
            content = dir.filePath(QStringLiteral("shot.png"));
            QImage image(8, 6, QImage::Format_RGB32);
            image.fill(Qt::green);
            QVERIFY(image.save(content));
        }
        backend().setClientLoginState(2);
        emit s->home()->signal_HomeFrame_StartChat(partner, QStringLiteral("李同学"), QString(), QString());
        const Six send = picture
                             ? static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendImage)
                             : static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText);
        emit(chat()->*send)(partner, QStringLiteral("李同学"), QString(), content, QStringLiteral("uuid-down"),
                            QString());
        QCOMPARE(backend().callCount("nim_talk_send_msg"), 0);
        QCOMPARE(backend().callCount("nim_talk_keep_unsent_msg"), 1);
        const nim::IMMessage kept = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_keep_unsent_msg").message;
        QCOMPARE(QString::fromStdString(kept.receiver_accid_), partner);
        QCOMPARE(kept.client_msg_id_, std::string("uuid-down"));
        QCOMPARE(kept.type_, picture ? nim::kNIMMessageTypeImage : nim::kNIMMessageTypeText);
        QCOMPARE(QString::fromStdString(picture ? kept.local_res_path_ : kept.content_), content);
    }

    // The acknowledgement's code: 200 shows the bubble sent and the row sent;
    // any other code the bubble's failed mark and the row's failed state.
    void acknowledgementCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("failed");
        QTest::newRow("200") << 200 << false;
        QTest::newRow("408") << 408 << true;
        QTest::newRow("7101") << 7101 << true;
    }

    void acknowledgementCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, failed);
        const QString partner = QStringLiteral("2106");
        emit s->home()->signal_HomeFrame_StartChat(partner, QStringLiteral("王老师"), QString(), QString());
        QWidget *window = chatWindow();
        QVERIFY(window);
        typeAndSend(window, QStringLiteral("作业做完了"));
        const std::string uuid = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_send_msg").message.client_msg_id_;
        QVERIFY(!uuid.empty());

        nim::SendMessageArc ack;
        ack.talk_id_ = partner.toStdString();
        ack.msg_id_ = uuid;
        ack.rescode_ = static_cast<nim::NIMResCode>(code);
        ack.msg_timetag_ = 1700000000000;
        QVERIFY(backend().talkAck(ack));
        QVERIFY(settle());

        QCOMPARE(SignedInShell::rowValue(s->sessions(), partner, role::LastMsgState).toInt(), failed ? 2 : 0);
        auto *status = window->findChild<QStackedWidget *>(QStringLiteral("msgStatus"));
        QVERIFY(status);
        QCOMPARE(!status->isHidden() && status->currentWidget()->objectName() == QLatin1String("failed"), failed);
    }

    // Received picture attachments: the extension always starts with ".", and
    // an attachment without strings (or no JSON at all) gives empty values.
    void pictureAttachment_data()
    {
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ext");
        QTest::newRow("jpg") << "{\"url\":\"https://p.example/a\",\"ext\":\"jpg\"}"
                             << "https://p.example/a"
                             << ".jpg";
        QTest::newRow(".gif") << "{\"url\":\"https://p.example/b\",\"ext\":\".gif\"}"
                              << "https://p.example/b"
                              << ".gif";
        QTest::newRow("no ext") << "{\"url\":\"https://p.example/c\"}"
                                << "https://p.example/c"
                                << ".";
        QTest::newRow("numbers") << "{\"url\":5,\"ext\":7}"
                                 << ""
                                 << ".";
        QTest::newRow("not JSON") << "<img>"
                                  << ""
                                  << ".";
    }

    void pictureAttachment()
    {
        QFETCH(QString, attachment);
        QFETCH(QString, url);
        QFETCH(QString, ext);
        const chat_records::PictureAttachment picture = chat_records::pictureAttachment(attachment.toStdString());
        QCOMPARE(picture.url, url);
        QCOMPARE(picture.ext, ext);
    }

    // History: only one-to-one messages, in order; a picture takes its own
    // attachment's values; another kind keeps an empty text record.
    void historyFiltering()
    {
        const std::list<IM_help::IMMsg> page{
            imMsg(0, 0, "早上好", "{}"),
            imMsg(1, 0, "群消息", "{}"),
            imMsg(0, 1, "pic", "{\"url\":\"https://p.example/1\",\"ext\":\"png\"}"),
            imMsg(0, 1, "pic2", "{\"ext\":\"jpg\"}"),
            imMsg(0, 5, "tip", "{}"),
        };
        const QList<ChatInterfaceHelp::ChatRoomMsgStruct> records = chat_records::historyPage(page);
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0].content, QStringLiteral("早上好"));
        QCOMPARE(records[0].uuid, QStringLiteral("u-早上好"));
        QCOMPARE(records[0].time, qint64(1600000000123));
        QCOMPARE(records[1].type, 1);
        QCOMPARE(records[1].content, QStringLiteral("https://p.example/1"));
        QCOMPARE(records[1].ext, QStringLiteral(".png"));
        QCOMPARE(records[2].content, QString());
        QCOMPARE(records[2].ext, QStringLiteral(".jpg"));
        QCOMPARE(records[3].type, 0);
        QCOMPARE(records[3].content, QString());
        QVERIFY(chat_records::historyPage({imMsg(1, 0, "a", "{}"), imMsg(2, 0, "b", "{}")}).isEmpty());
    }

    void ownSex_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<int>("sex");
        QTest::newRow("男") << QStringLiteral("男") << 1;
        QTest::newRow("女") << QStringLiteral("女") << 2;
        QTest::newRow("unKown") << QStringLiteral("unKown") << 0;
        QTest::newRow("other") << QStringLiteral("male") << 0;
    }

    void ownSex()
    {
        QFETCH(QString, gender);
        QFETCH(int, sex);
        QCOMPARE(chat_records::sexOf(gender), sex);
    }

    // The close-hint choice: asked for when the first conversation opens,
    // answered from the settings; a new choice is saved.
    void closeHintChoice()
    {
        SystemInformation::getInstance()->ChatCloseHintStatus = false;
        emit s->home()->signal_HomeFrame_StartChat(QStringLiteral("2107"), QStringLiteral("王老师"), QString(),
                                                   QString());
        QVERIFY(s->entered.contains(QStringLiteral("slot_ChatInterfaceAdapter_RequestIsChatCloseHintStatus")));
        emit chat()->signal_ChatInterfaceAdapter_SetChatCloseHintStatus(true);
        QVERIFY(SystemInformation::getInstance()->ChatCloseHintStatus);
        SystemInformation::resetForTesting();
        QVERIFY(SystemInformation::getInstance()->ChatCloseHintStatus);
        emit chat()->signal_ChatInterfaceAdapter_SetChatCloseHintStatus(false);
        SystemInformation::resetForTesting();
        QVERIFY(!SystemInformation::getInstance()->ChatCloseHintStatus);
    }

    // The window is destroyed once control is back in the event loop, not
    // inside the emission of its own close signal: another receiver of that
    // signal still finds the same, connected facade.
    void closedWindowGoesFromTheEventLoop()
    {
        emit s->home()->signal_HomeFrame_StartChat(QStringLiteral("2108"), QStringLiteral("王老师"), QString(),
                                                   QString());
        QPointer<ChatInterfaceAdapter> closing = chat();
        bool sameFacadeInside = false;
        connect(closing.data(), &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_Delete, this,
                [&] { sameFacadeInside = ChatInterfaceAdapter::GetInstance() == closing.data(); });
        chatWindow()->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
        QVERIFY(sameFacadeInside);
        LUMO_WAIT_VERIFY(!closing, lumo_test::kWaitMs, QString());
        QVERIFY(chatWindow() == nullptr);
    }

    // Closed and opened again five times (by the window's own close button and
    // by an explicit close): each time a fresh facade with one set of
    // connections, given the own user before the conversation opens.
    void closeAndReopenFiveTimes()
    {
        for (int round = 0; round < 5; ++round) {
            const QString partner = QStringLiteral("22%1").arg(round);
            emit s->home()->signal_HomeFrame_StartChat(partner, QStringLiteral("同学%1").arg(round), QString(),
                                                       QString());
            // A second start while the window is open connects nothing more.
            emit s->home()->signal_HomeFrame_StartChat(partner, QStringLiteral("同学%1").arg(round), QString(),
                                                       QString());
            QWidget *window = chatWindow();
            QVERIFY2(window, qPrintable(partner));
            QCOMPARE(chat()->ChatInterfaceGetCurrentChatID(), partner);
            s->entered.clear();
            emit chat()->signal_ChatInterfaceAdapter_SetMsgStatusRead(partner);
            QCOMPARE(s->entered.count(QStringLiteral("slot_ChatInterfaceAdapter_SetMsgStatusRead")), 1);
            if (round % 2 == 0)
                window->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
            else
                window->close();
            // Every other round the next start comes before the event loop
            // has run the destruction.
            if (round % 3 == 0)
                QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        emit s->home()->signal_HomeFrame_StartChat(QStringLiteral("2299"), QStringLiteral("最后"), QString(),
                                                   QString());
        QVERIFY(chatWindow());
        s->entered.clear();
        emit chat()->signal_ChatInterfaceAdapter_SetMsgStatusRead(QStringLiteral("2299"));
        QCOMPARE(s->entered.count(QStringLiteral("slot_ChatInterfaceAdapter_SetMsgStatusRead")), 1);
        QCoreApplication::processEvents();
        QVERIFY(chatWindow()); // no late destruction of the open window
    }

    // Start chat from the classroom: the member becomes the partner and the
    // session is marked read in the IM service.
    void startChatFromTheClassroom()
    {
        YBClassRoomHelp::ClassRoomMember member;
        member.accid = QStringLiteral("2109");
        member.nick = QStringLiteral("张同学");
        member.headIcon = s->shell->api.baseUrl() + QStringLiteral("/avatar/2109.png");
        member.isFriend = false;
        s->adapter->slot_classRoom_StartChat(member);
        QVERIFY(chatWindow());
        QCOMPARE(chat()->ChatInterfaceGetCurrentChatID(), QStringLiteral("2109"));
        const QList<ChatInterfaceHelp::UserInfo> open = chat()->ChatInterfaceGetCurrentChatList();
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].nickName, QStringLiteral("张同学"));
        QCOMPARE(open[0].headIcon, member.headIcon);
        QVERIFY(!open[0].useRemark);
        QCOMPARE(backend().lastArgs<nim_api::SessionArgs>("nim_session_set_unread_count_zero_async").id,
                 std::string("2109"));
    }

    // A whole conversation on the IM test backend through the real adapter:
    // history, an own text and its acknowledgement, a received text and
    // picture, the read mark; saved as a screenshot.
    void conversationBothWays()
    {
        const QString partner = QStringLiteral("2110");
        QImage board(60, 40, QImage::Format_RGB32);
        board.fill(Qt::darkGreen);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        board.save(&png, "PNG");
        CannedAnswer picturePage = CannedAnswer::text(png.data());
        picturePage.contentType = "image/png";
        s->shell->api.setAnswer("GET", "/pic/board.png", picturePage);
        emit s->home()->signal_HomeFrame_StartChat(partner, QStringLiteral("王老师"), QString(), QString());
        QWidget *window = chatWindow();
        QVERIFY(window);
        // The window asks for its first page of history at once.
        const auto query = backend().lastArgs<nim_api::MsgLogQueryArgs>("nim_msglog_query_msg_async");
        QCOMPARE(QString::fromStdString(query.id), partner);
        QCOMPARE(query.type, nim::kNIMSessionTypeP2P);
        nim_api::MsgLogQueryResult history;
        history.id = partner.toStdString();
        // Newest first, as the IM service gives a page.
        history.result.msglogs_ = {message("1001", "2110", "好的老师", 1700000060000),
                                   message("2110", "1001", "上节课的作业记得交", 1700000000000)};
        QVERIFY(backend().answer("nim_msglog_query_msg_async", history));
        QVERIFY(settle());

        typeAndSend(window, QStringLiteral("收到，谢谢老师"));
        nim::SendMessageArc ack;
        ack.talk_id_ = partner.toStdString();
        ack.msg_id_ = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_send_msg").message.client_msg_id_;
        ack.msg_timetag_ = 1700000700000;
        QVERIFY(backend().talkAck(ack));
        QVERIFY(settle());

        QVERIFY(backend().receiveMessage(message("2110", "1001", "今天讲第三章", 1700000800000)));
        const std::string picture =
            "{\"url\":\"" + s->shell->api.baseUrl().toStdString() + "/pic/board.png\",\"ext\":\"png\"}";
        QVERIFY(
            backend().receiveMessage(message("2110", "1001", "", 1700000860000, nim::kNIMMessageTypeImage, picture)));
        QVERIFY(settle());

        // The page's message list (the strip of tiles above it has one too).
        auto *list = window->findChild<QWidget *>(QStringLiteral("PrivateChat"))
                         ->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QVERIFY(list);
        QStringList senders;
        for (int row = 0; row < list->count(); ++row) {
            const QString sender = list->item(row)->data(Qt::UserRole + 1).toString();
            if (!sender.isEmpty())
                senders << sender;
        }
        QCOMPARE(senders, (QStringList{"2110", "1001", "1001", "2110", "2110"}));
        QCOMPARE(SignedInShell::rowValue(s->sessions(), partner, role::LastMsgState).toInt(), 0);
        QVERIFY(backend().callCount("nim_session_set_unread_count_zero_async") >= 1);

        QTest::qWait(300); // the received picture arrives from the fixture server
        const QString path = artifacts() + QStringLiteral("/lumo_private_chat.png");
        QVERIFY(window->grab().save(path));
        qInfo("conversation window saved to %s", qPrintable(path));
    }
};

QTEST_MAIN(PrivateChatTest)
#include "tst_private_chat.moc"
