// Private messages and history: the sender extension, picture attachments,
// received messages, history pages and deletion.

#include "bridge_fixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <json/json.h>

using namespace bridge_test;

namespace {

// The reader works on a begin and end pointer, so the text is parsed in place and its length comes
// from size(), not from a terminating zero.
Json::Value parse(const std::string &text)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    return root;
}

// Builds a P2P message to stu1001 whose other fields derive from the arguments, so a swapped field
// is visible. message("t1", "a", ...) gives client id "id-a", talk id "t1" and nickname "nick-t1".
// The status decides whether a history page marks it as failed.
nim::IMMessage message(const std::string &from, const std::string &body, nim::NIMMsgLogStatus status)
{
    nim::IMMessage msg;
    msg.session_type_ = nim::kNIMSessionTypeP2P;
    msg.receiver_accid_ = "stu1001";
    msg.sender_accid_ = from;
    msg.timetag_ = 1700000000123;
    msg.content_ = body;
    msg.type_ = nim::kNIMMessageTypeText;
    msg.attach_ = "{}";
    msg.client_msg_id_ = "id-" + body;
    msg.local_talk_id_ = from;
    msg.readonly_sender_nickname_ = "nick-" + from;
    msg.status_ = status;
    return msg;
}

} // namespace

// Sending is checked through the arguments that reach the backend, with the JSON parts parsed back
// before comparing. Receiving, history and deletion are checked through the records and ids that
// the signals deliver after settle(). Tests of real sends and of history log in first; those of
// incoming messages and of deletion do not.
class TalkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuildProgramFolder(); }

    // Text, picture and history requests all return false, and neither the send nor the history
    // function of the SDK is reached.
    void notLoggedInSendsNothing()
    {
        auto bridge = makeBridge();
        std::string text = "hi";
        std::string path = "/nonexistent.png";
        QVERIFY(!bridge->Talk_SendTextMsg("t1", "me", "icon", text, "c1"));
        QVERIFY(!bridge->Talk_SendImageMsg("t1", "me", "icon", path, "c2"));
        QVERIFY(!bridge->MsgLog_QueryMsgAsync("t1", nim::kNIMSessionTypeP2P, 20, 0));
        QCOMPARE(backend().callCount("nim_talk_send_msg"), 0);
        QCOMPARE(backend().callCount("nim_msglog_query_msg_async"), 0);
    }

    void aRefusedSendIsKeptAsFailed_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("text") << false;
        QTest::newRow("picture") << true;
    }

    // A send pressed while the IM layer reports not logged in (a lost link)
    // is refused as before, yet handed to the IM layer to keep as failed, so
    // that the conversation and its session row still show it after the chat
    // is closed or the client restarted.
    void aRefusedSendIsKeptAsFailed()
    {
        QFETCH(bool, picture);
        auto bridge = makeBridge();
        int acks = 0;
        connect(bridge.get(), &MsgBridge::signal_SendMsgBack, this, [&acks](const nim::SendMessageArc &) { ++acks; });
        // The nickname in the extension comes from this stored name, not from the "me" argument,
        // so it must be set before the send.
        MsgBridgeTestAccess::setOwnNick(*bridge, "小明");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        QImage image(5, 4, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(file, "PNG"));
        // For a picture the body is the path of the file; for a text it is the message itself.
        std::string body = picture ? file.toStdString() : std::string("你好");
        const bool taken = picture ? bridge->Talk_SendImageMsg("t1", "me", "icon", body, "c1")
                                   : bridge->Talk_SendTextMsg("t1", "me", "icon", body, "c1");
        // False means only that the message was not sent. It is still kept, as the calls counted
        // below show, so a caller must not take false to mean that no trace of it exists.
        QVERIFY(!taken);
        QVERIFY(settle());
        QCOMPARE(backend().callCount("nim_talk_send_msg"), 0);
        // A kept message produces no send acknowledgement, so the caller has just the return value
        // to go by.
        QCOMPARE(acks, 0);
        QCOMPARE(backend().callCount("nim_talk_keep_unsent_msg"), 1);
        const nim::IMMessage kept = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_keep_unsent_msg").message;
        QCOMPARE(kept.receiver_accid_, std::string("t1"));
        QCOMPARE(kept.session_type_, nim::kNIMSessionTypeP2P);
        QCOMPARE(kept.client_msg_id_, std::string("c1"));
        QCOMPARE(kept.type_, picture ? nim::kNIMMessageTypeImage : nim::kNIMMessageTypeText);
        if (picture) {
            // A kept picture gets the same preparation as a sent one: the local path is stored and
            // the attachment is built from the file, here with its width of 5.
            QCOMPARE(kept.local_res_path_, body);
            QCOMPARE(parse(kept.attach_)["w"].asInt(), 5);
        } else {
            QCOMPARE(kept.content_, body);
        }
        const Json::Value ext = parse(kept.msg_setting_.server_ext_);
        QCOMPARE(ext["icon"].asString(), std::string("icon"));
        QCOMPARE(ext["nick"].asString(), std::string("小明"));
    }

    // The sender's icon and nickname travel as JSON in the server extension. The icon is the
    // argument of the call, while the second argument, "ignored", must not turn up as the
    // nickname.
    void textCarriesTheSenderExtension()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        std::string text = "你好";
        QVERIFY(bridge->Talk_SendTextMsg("t1", "ignored", "http://x/icon.png", text, "client-1"));
        nim::IMMessage sent = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_send_msg").message;
        QCOMPARE(sent.receiver_accid_, std::string("t1"));
        QCOMPARE(sent.session_type_, nim::kNIMSessionTypeP2P);
        QCOMPARE(sent.content_, text);
        QCOMPARE(sent.client_msg_id_, std::string("client-1"));
        QCOMPARE(sent.type_, nim::kNIMMessageTypeText);
        Json::Value ext = parse(sent.msg_setting_.server_ext_);
        QCOMPARE(ext["icon"].asString(), std::string("http://x/icon.png"));
        QCOMPARE(ext["nick"].asString(), std::string()); // no room entered yet

        // The stored name is read at each send: the same bridge sent an empty nickname before this
        // line and sends the new one after it.
        MsgBridgeTestAccess::setOwnNick(*bridge, "小明");
        QVERIFY(bridge->Talk_SendTextMsg("t1", "ignored", "i", text, "client-2"));
        sent = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_send_msg").message;
        QCOMPARE(parse(sent.msg_setting_.server_ext_)["nick"].asString(), std::string("小明"));
    }

    // The attachment is worked out from the file on disk. Width and height differ (37 and 21), so
    // exchanging them fails the test.
    void pictureAttachmentDescribesTheFile()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shot.png"));
        QImage image(37, 21, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file, "PNG"));
        // The hash and the size are those of the encoded PNG file, not of the pixels in memory, so
        // the expected values come from the bytes read back.
        QFile read(file);
        QVERIFY(read.open(QIODevice::ReadOnly));
        const QByteArray bytes = read.readAll();

        std::string path = file.toStdString();
        QVERIFY(bridge->Talk_SendImageMsg("t1", "", "icon", path, "pic-1"));
        const nim::IMMessage sent = backend().lastArgs<nim_api::TalkSendArgs>("nim_talk_send_msg").message;
        QCOMPARE(sent.type_, nim::kNIMMessageTypeImage);
        QCOMPARE(sent.local_res_path_, path);
        QCOMPARE(sent.client_msg_id_, std::string("pic-1"));
        const Json::Value attach = parse(sent.attach_);
        QCOMPARE(attach["md5"].asString(),
                 QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString());
        // Both sides of QCOMPARE need the same type, hence the cast of the byte count.
        QCOMPARE(attach["size"].asInt64(), Json::Int64(bytes.size()));
        QCOMPARE(attach["w"].asInt(), 37);
        QCOMPARE(attach["h"].asInt(), 21);
        // Tested with isMember because reading an absent key with [] gives a null value, which
        // would look the same as a key present but null.
        QVERIFY(!attach.isMember("url") && !attach.isMember("name") && !attach.isMember("ext"));
        QCOMPARE(parse(sent.msg_setting_.server_ext_)["icon"].asString(), std::string("icon"));
    }

    void unreadablePictureIsNotSent_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing file") << QByteArray();
        // The file exists and is named x.png, so neither its presence nor its ending is enough:
        // the content has to be readable as an image.
        QTest::newRow("not a picture") << QByteArray("plain text, not a picture");
    }

    // The bridge is logged in here, so the refusal comes from the file and not from the login
    // check.
    void unreadablePictureIsNotSent()
    {
        QFETCH(QByteArray, content);
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.png"));
        // With empty content nothing is written, and the path points to no file in the new
        // temporary folder.
        if (!content.isEmpty()) {
            // The QFile lives only in this block. Leaving the block closes it and flushes the
            // text, which has to be on disk before the send reads the path.
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        std::string path = file.toStdString();
        QVERIFY(!bridge->Talk_SendImageMsg("t1", "", "icon", path, "pic"));
        QCOMPARE(backend().callCount("nim_talk_send_msg"), 0);
    }

    // A batch and a single message end in the same signal, once per message and in the order of
    // arrival. No login is made in this test, so the relay does not depend on one.
    void receivedBatchArrivesInOrder()
    {
        auto bridge = makeBridge();
        QList<IM_help::IMMsg> received;
        connect(bridge.get(), &MsgBridge::signal_ReceiveMsgAck, this,
                [&received](const IM_help::IMMsg &msg) { received << msg; });
        // The first message has the send-failed status, which gives the isFailed check below its
        // meaning.
        QVERIFY(backend().receiveMessages(
            {message("t1", "a", nim::kNIMMsgLogStatusSendFailed), message("t2", "b", nim::kNIMMsgLogStatusSent)}));
        QVERIFY(backend().receiveMessage(message("t3", "c", nim::kNIMMsgLogStatusSent)));
        QVERIFY(settle());
        QCOMPARE(received.size(), 3);
        QCOMPARE(received[0].content, std::string("a"));
        QCOMPARE(received[1].content, std::string("b"));
        QCOMPARE(received[2].senderId, std::string("t3"));
        // Received messages never carry the history's failure mark.
        QVERIFY(!received[0].isFailed);
        const IM_help::IMMsg &first = received[0];
        QCOMPARE(first.receiverId, std::string("stu1001"));
        QCOMPARE(first.timetag, qint64(1700000000123));
        QCOMPARE(first.attach, std::string("{}"));
        QCOMPARE(first.clientMsgId, std::string("id-a"));
        QCOMPARE(first.talkId, std::string("t1"));
        QCOMPARE(first.senderNick, std::string("nick-t1"));
    }

    // A history answer becomes one signal with the conversation id and the whole page. The order
    // is the backend's own: "3", "2", "1" goes in and comes out unsorted, and only the entry with
    // the send-failed status is marked.
    void historyKeepsOrderAndMarksFailures()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QList<std::string> ids;
        std::list<IM_help::IMMsg> page;
        connect(bridge.get(), &MsgBridge::signal_GetMsgLogByP2P, this,
                [&](const std::string &id, std::list<IM_help::IMMsg> msgs) {
                    ids << id;
                    // Replaced on each signal, while ids grows, so page shows the latest answer
                    // and ids shows how many came.
                    page = msgs;
                });
        QVERIFY(bridge->MsgLog_QueryMsgAsync("t1", nim::kNIMSessionTypeP2P, 3, 1234));
        const auto query = backend().lastArgs<nim_api::MsgLogQueryArgs>("nim_msglog_query_msg_async");
        QCOMPARE(query.id, std::string("t1"));
        QCOMPARE(query.limit, 3);
        // The last argument of the request goes out unchanged as the time to read from.
        QCOMPARE(query.anchor_time, qint64(1234));
        nim_api::MsgLogQueryResult result;
        result.res_code = nim::kNIMResSuccess;
        result.id = "t1";
        result.type = nim::kNIMSessionTypeP2P;
        result.result.msglogs_ = {message("t1", "3", nim::kNIMMsgLogStatusSent),
                                  message("stu1001", "2", nim::kNIMMsgLogStatusSendFailed),
                                  message("t1", "1", nim::kNIMMsgLogStatusSent)};
        QVERIFY(backend().answer("nim_msglog_query_msg_async", result));
        QVERIFY(settle());
        QCOMPARE(ids, QList<std::string>{"t1"});
        QCOMPARE(page.size(), size_t(3));
        auto it = page.begin();
        QCOMPARE(it->content, std::string("3"));
        QVERIFY(!it->isFailed);
        ++it;
        QCOMPARE(it->content, std::string("2"));
        QVERIFY(it->isFailed);
        ++it;
        QCOMPARE(it->content, std::string("1"));

        // A team conversation's page reaches nothing; a failed query looks
        // like an empty page.
        result.type = nim::kNIMSessionTypeTeam;
        // The result still has the id "t1" and three messages. If the team page were relayed, ids
        // would hold a second "t1" and the final comparison would fail.
        QVERIFY(bridge->MsgLog_QueryMsgAsync("team", nim::kNIMSessionTypeTeam, 3, 0));
        QVERIFY(backend().answer("nim_msglog_query_msg_async", result));
        // No messages are put in, and the failure code is not passed on: the receiver cannot tell
        // a timeout from a conversation without history.
        nim_api::MsgLogQueryResult failed;
        failed.res_code = nim::kNIMResTimeoutError;
        failed.id = "t2";
        QVERIFY(bridge->MsgLog_QueryMsgAsync("t2", nim::kNIMSessionTypeP2P, 3, 0));
        QVERIFY(backend().answer("nim_msglog_query_msg_async", failed));
        QVERIFY(settle());
        QCOMPARE(ids, (QList<std::string>{"t1", "t2"}));
        // Before the failed answer, page held the three messages of the first one, so finding it
        // empty shows that the second signal arrived and replaced them.
        QVERIFY(page.empty());
    }

    // The acknowledgement is matched by message id alone, and the deletion reports its result code
    // once the backend answers.
    void sendAckAndDeletionAreRelayed()
    {
        auto bridge = makeBridge();
        QList<std::string> acks;
        QList<int> deletions;
        connect(bridge.get(), &MsgBridge::signal_SendMsgBack, this,
                [&acks](const nim::SendMessageArc &arc) { acks << arc.msg_id_; });
        connect(bridge.get(), &MsgBridge::signal_DeleteMsgLog, this,
                [&deletions](nim::NIMResCode code, const std::string &, nim::NIMSessionType) { deletions << code; });
        nim::SendMessageArc arc;
        arc.msg_id_ = "client-9";
        arc.rescode_ = nim::kNIMResSuccess;
        // No message was sent from this bridge, yet the acknowledgement is relayed: the bridge
        // does not compare its id with earlier sends.
        QVERIFY(backend().talkAck(arc));
        // No login check for the deletion.
        QVERIFY(bridge->Talk_DeleteMsgLog("t1", nim::kNIMSessionTypeP2P, ""));
        QCOMPARE(backend().lastArgs<nim_api::MsgLogBatchArgs>("nim_msglog_batch_status_delete_async").id,
                 std::string("t1"));
        // The deletion signal belongs to this answer. The true returned by the call above means
        // only that the request was accepted.
        QVERIFY(backend().answer("nim_msglog_batch_status_delete_async",
                                 nim_api::MsgLogBatchResult{nim::kNIMResSuccess, "t1", nim::kNIMSessionTypeP2P}));
        QVERIFY(settle());
        QCOMPARE(acks, QList<std::string>{"client-9"});
        QCOMPARE(deletions, QList<int>{200});
    }
};

QTEST_GUILESS_MAIN(TalkTest)
#include "tst_talk.moc"
