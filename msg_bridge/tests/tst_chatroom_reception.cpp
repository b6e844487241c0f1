// What arrives in the chat room: the duplicate filter, the flood counter, the
// dispatch by message type, mentions and the send acknowledgements.

#include "chatroom_fixture.h"

#include "room_reception.h"

#include <QSignalSpy>

// Lets a QVariant carry std::string. textAcknowledgement depends on it: the refusal spy stores
// each signal argument as a QVariant, and the test reads the message id back with
// value<std::string>().
Q_DECLARE_METATYPE(std::string)

using namespace room_test;
using nim_chatroom::kNIMChatRoomMsgTypeCustom;
using nim_chatroom::kNIMChatRoomMsgTypeImage;
using nim_chatroom::kNIMChatRoomMsgTypeText;

// Every test function and data row starts with a new bridge that is logged in and already in
// kRoom. Five of the bridge's text and picture signals are flattened into lines of one list, so a
// single comparison shows which signal fired, what it carried and in what order. Two tests drive
// the filter directly with a clock of their own and leave the bridge idle.
class TestChatRoomReception : public QObject
{
    Q_OBJECT

    std::unique_ptr<MsgBridge> bridge;
    // One line per signal, in order of arrival. QTest runs all functions on the same test object,
    // so init has to empty it or lines of the previous test would be counted.
    QStringList received;

    static QString senderText(const MessageInfo &info)
    {
        return QStringLiteral("%1/%2/%3/%4")
            .arg(QString::fromStdString(info.fromAccid), QString::fromStdString(info.fromNick),
                 QString::fromStdString(info.fromHeadIcon), QString::fromStdString(info.messageId));
    }

private slots:
    void init()
    {
        bridge = loggedInBridge();
        QVERIFY(bridge);
        QVERIFY(enterRoom(*bridge));
        received.clear();
        // The connections end with the bridge that cleanup destroys, so they are made anew for
        // each test. This handler is the one that also records room and time; otherRoomTextsPass
        // relies on the room coming first after the word "text".
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceText, this,
                [this](qint64 room, qint64 time, const MessageInfo &info, const std::string &text) {
                    received << QStringLiteral("text %1 %2 %3 %4")
                                    .arg(room)
                                    .arg(time)
                                    .arg(senderText(info), QString::fromStdString(text));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceSpecialText, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &text,
                       const QMap<QString, QString> &mentions) {
                    QStringList pairs;
                    // QMap iterates in key order, so the pairs come out sorted by account whatever
                    // order the message listed them in.
                    for (auto it = mentions.cbegin(); it != mentions.cend(); ++it)
                        pairs << it.key() + QLatin1Char('=') + it.value();
                    received << QStringLiteral("special %1 %2 %3")
                                    .arg(QString::fromStdString(info.fromAccid), QString::fromStdString(text),
                                         pairs.join(QLatin1Char(',')));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceImage, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &attachment) {
                    received << QStringLiteral("image %1 %2").arg(senderText(info), QString::fromStdString(attachment));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomReceiveNomalText, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &text, const std::string &ext) {
                    received << QStringLiteral("normal %1 %2 %3")
                                    .arg(senderText(info), QString::fromStdString(text), QString::fromStdString(ext));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomReceiveReaponseText, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &text, const std::string &) {
                    received << QStringLiteral("follow %1 %2")
                                    .arg(QString::fromStdString(info.fromAccid), QString::fromStdString(text));
                });
    }
    void cleanup()
    {
        // Comes before the reset so that whatever idle still runs finds the bridge alive.
        idle();
        bridge.reset();
    }

    void dispatchByType()
    {
        // Eight messages go in and four lines come out. The audio message and the three digit
        // texts raise none of the connected signals, and the follow message arrives with the text
        // "1" although its content was "x".
        deliver(
            {roomMessage(kNIMChatRoomMsgTypeText, "stu2", "你好", "c1", R"({"roleType":0})"),
             roomMessage(kNIMChatRoomMsgTypeImage, "stu2", "{\"url\":\"http://p/1.png\"}", "c2"),
             roomMessage(kNIMChatRoomMsgTypeCustom, "stu2", R"({"msgType":"normalText","content":"hi"})", "c3", "e"),
             roomMessage(kNIMChatRoomMsgTypeCustom, "stu2", R"({"msgType":"followOne","content":"x"})", "c4"),
             roomMessage(nim_chatroom::kNIMChatRoomMsgTypeAudio, "stu2", "{}", "c5"),
             // The bare digit texts another client may send: not JSON objects.
             roomMessage(kNIMChatRoomMsgTypeCustom, "stu2", "4", "c6", "true"),
             roomMessage(kNIMChatRoomMsgTypeCustom, "stu2", "5", "c7", "false"),
             roomMessage(kNIMChatRoomMsgTypeCustom, "stu2", "6", "c8", "true")});
        // Ends in a slash so that each expected line can add its own message id: "%2c1" is this
        // prefix followed by "c1".
        const QString who = QStringLiteral("stu2/stu2-nick/http://127.0.0.1/stu2.png/");
        QCOMPARE(received, (QStringList{QStringLiteral("text %1 1700000000123 %2c1 你好").arg(kRoom).arg(who),
                                        QStringLiteral("image %1 {\"url\":\"http://p/1.png\"}").arg(who),
                                        QStringLiteral("normal %1c3 hi e").arg(who), QStringLiteral("follow stu2 1")}));
    }

    void mentions_data()
    {
        QTest::addColumn<QString>("ext");
        // Compared as a prefix. A plain text line goes on with room, time and sender, so those
        // rows give just its first word, which still tells it from "special".
        QTest::addColumn<QString>("expected");
        // The second entry has no nick and is left out, but the whole one is enough to raise the
        // mention signal.
        QTest::newRow("one of two") << R"({"AtaMsg":[{"id":"a","nick":"A"},{"id":"b"}]})"
                                    << "special stu2 t a=A";
        QTest::newRow("null list") << R"({"AtaMsg":null})"
                                   << "text";
        QTest::newRow("role only") << R"({"roleType":1})"
                                   << "text";
        // A list is there but holds no usable entry, so the message is delivered as a plain text
        // and not as a mention with an empty map.
        QTest::newRow("elements of other types") << R"({"AtaMsg":[3,"x",[]]})"
                                                 << "text";
        // Five thousand brackets are opened and none is closed. The parser has to give up on the
        // extension without taking the message down with it.
        QTest::newRow("nested too deep")
            << QString(QStringLiteral("{\"AtaMsg\":")).append(QString(5000, QLatin1Char('['))) << "text";
        QTest::newRow("not json") << "{{"
                                  << "text";
        QTest::newRow("empty") << ""
                               << "text";
    }
    void mentions()
    {
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        deliver({roomMessage(kNIMChatRoomMsgTypeText, "stu2", "t", "m1", ext.toStdString())});
        // Exactly one line: a mention text must not arrive a second time through the plain text
        // signal.
        QCOMPARE(received.size(), 1);
        QVERIFY2(received[0].startsWith(expected), qPrintable(received[0]));
    }

    void duplicates()
    {
        std::vector<nim_chatroom::ChatRoomMessage> messages;
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "first", "same"));
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "again", "same"));
        // Twenty others push "same" out of the remembered ids...
        for (int i = 0; i < 20; ++i)
            messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "n", "other" + std::to_string(i)));
        // ...so it is taken again; an empty id is remembered like any other.
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "back", "same"));
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "e1", ""));
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "e2", ""));
        deliver(messages);
        // Of 25 messages two are dropped, "again" and "e2". That leaves "first" at index 0, the
        // twenty others at 1 to 20, "back" at 21 and "e1" at 22.
        QCOMPARE(received.size(), 1 + 20 + 1 + 1);
        QVERIFY(received.first().endsWith(QStringLiteral(" first")));
        QVERIFY(received[21].endsWith(QStringLiteral(" back")));
        QVERIFY(received.last().endsWith(QStringLiteral(" e1")));
    }

    // Inside a flood (more than 300 messages within ten seconds) the 301st is
    // dropped and the count starts again, so the 602nd is dropped too;
    // duplicates do not count.
    void floodInsideTheWindow()
    {
        // The filter asks the lambda for the time, and the lambda reads this variable by
        // reference. The test moves the clock by changing it, and it must outlive the filter.
        int64_t now = 0;
        chatroom_reception::ReceptionFilter filter([&now] { return now; });
        using Verdict = chatroom_reception::ReceptionFilter::Verdict;
        QStringList dropped;
        for (int i = 1; i <= 602; ++i) {
            // At 10 ms a message the 301st comes at 3010 ms and the 602nd at 6020 ms, so the whole
            // run fits into one ten-second window.
            now += 10;
            const Verdict verdict = filter.admit("id" + std::to_string(i));
            if (verdict != Verdict::Pass)
                dropped << QString::number(i);
            // If the duplicate were counted, the limit would be passed one message early and 300
            // would be dropped in place of 301.
            if (i == 100) // a duplicate in between does not count
                QCOMPARE(filter.admit("id100"), Verdict::Duplicate);
        }
        // After the drop at 301 the count starts from nothing; 302 to 602 are again 301 messages,
        // so the last of them is dropped.
        QCOMPARE(dropped, (QStringList{"301", "602"}));
        // The message the counter dropped is remembered: it comes back as a duplicate.
        QCOMPARE(filter.admit("id602"), Verdict::Duplicate);
    }

    // A long lesson at a lively pace (a message every 40 ms, 250 within any ten
    // seconds) loses nothing, however many messages it brings.
    void noDropAtALessonsPace()
    {
        int64_t now = 0;
        chatroom_reception::ReceptionFilter filter([&now] { return now; });
        int dropped = 0;
        for (int i = 1; i <= 2000; ++i) {
            // Two thousand messages take 80 seconds. A counter that did not let old messages go
            // would drop the 301st, at about 12 seconds.
            now += 40;
            if (filter.admit("id" + std::to_string(i)) != chatroom_reception::ReceptionFilter::Verdict::Pass)
                ++dropped;
        }
        QCOMPARE(dropped, 0);
    }

    // Through the bridge, in a flood: type-2 messages count and raise nothing;
    // the teacher's event that comes 301st still passes, the student's text
    // after it is dropped with the signal, the next one passes.
    void floodThroughTheBridge()
    {
        // The clock stands still at zero, so all messages fall into one window however slowly the
        // test runs. It has to be set before deliver, since the messages go through this
        // process-wide filter.
        chatroom_reception::resetProcessFilterForTest([] { return int64_t(0); });
        // The signal for too many messages comes from the callback singleton and not from the
        // bridge, hence the second object to watch.
        QSignalSpy tooMuch(nim_lumoraedu::ChatRoomCallback::GetInstance(),
                           &nim_lumoraedu::ChatRoomCallback::signal_MsgTooMuchCallBack);
        QSignalSpy mutes(bridge.get(), &MsgBridge::signal_RecivceRoomAllMemberMute);
        std::vector<nim_chatroom::ChatRoomMessage> messages;
        // Fills the count exactly to its limit of 300, so the next message is the first one over
        // it.
        for (int i = 0; i < 300; ++i)
            messages.push_back(
                roomMessage(nim_chatroom::kNIMChatRoomMsgTypeAudio, "stu2", "{}", "audio" + std::to_string(i)));
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeCustom, "creator0", R"({"msgType":"classMute","mute":true})",
                                       "teacher-mute"));
        // The teacher's event was let through over the limit, so the drop falls on this text. The
        // count then starts again, which is why t303 passes.
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "dropped", "t302"));
        messages.push_back(roomMessage(kNIMChatRoomMsgTypeText, "stu2", "passes", "t303"));
        deliver(messages);
        QCOMPARE(mutes.size(), 1);
        QCOMPARE(tooMuch.size(), 1);
        QCOMPARE(received.size(), 1);
        QVERIFY(received[0].endsWith(QStringLiteral(" passes")));
    }

    // The own picture comes back through the acknowledgement, only when the
    // service took it.
    void pictureAcknowledgement()
    {
        // The same picture is acknowledged twice, taken and refused, and a text is acknowledged as
        // taken. One line in the list means that just the first of the three was shown.
        const auto own = roomMessage(kNIMChatRoomMsgTypeImage, kOwnAccount, "{\"url\":\"http://p/own.png\"}", "ack1");
        sdk().roomSendAck(kRoom, 200, own);
        sdk().roomSendAck(kRoom, 414, own);
        sdk().roomSendAck(kRoom, 200, roomMessage(kNIMChatRoomMsgTypeText, kOwnAccount, "t", "ack2"));
        idle();
        // The slash is followed directly by the space: the message id is empty here although the
        // acknowledged message carried "ack1".
        QCOMPARE(received, QStringList{QStringLiteral("image stu1001/stu1001-nick/http://127.0.0.1/stu1001.png/ "
                                                      "{\"url\":\"http://p/own.png\"}")});
    }

    // An own text or custom text is shown when sent; one the service did not
    // take is reported refused, with its id and the service's code, and a
    // taken one not at all.
    void textAcknowledgement_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("text taken") << int(kNIMChatRoomMsgTypeText) << 200 << false;
        QTest::newRow("text refused, muted") << int(kNIMChatRoomMsgTypeText) << 403 << true;
        QTest::newRow("text lost with the link") << int(kNIMChatRoomMsgTypeText) << 415 << true;
        QTest::newRow("custom text refused") << int(kNIMChatRoomMsgTypeCustom) << 403 << true;
        // A refused picture raises no text refusal; pictures are outside this signal whatever the
        // code.
        QTest::newRow("picture refused") << int(kNIMChatRoomMsgTypeImage) << 403 << false;
    }
    void textAcknowledgement()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(bool, refused);
        // Has to run before the spy is built, because the spy looks up the argument types at
        // construction and could not record the id otherwise.
        qRegisterMetaType<std::string>();
        QSignalSpy refusals(bridge.get(), &MsgBridge::signal_ChatRoomTextRefused);
        // The attachment is a readable picture text for all rows, so the picture row stays silent
        // because of its type and not because of a bad attachment.
        sdk().roomSendAck(kRoom, code,
                          roomMessage(nim_chatroom::NIMChatRoomMsgType(type), kOwnAccount, "{\"url\":\"u\"}", "own-7"));
        idle();
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(refusals.first().at(0).value<qint64>(), kRoom);
            QCOMPARE(refusals.first().at(1).value<std::string>(), std::string("own-7"));
            QCOMPARE(refusals.first().at(2).toInt(), code);
        }
        // Holds for taken and refused alike: the acknowledgement itself adds no text to the room
        // view.
        QVERIFY(received.isEmpty());
    }

    // Texts and pictures are passed on whatever room they came from.
    void otherRoomTextsPass()
    {
        auto message = roomMessage(kNIMChatRoomMsgTypeText, "stu2", "elsewhere", "r1");
        deliver({message}, kRoom + 1);
        QCOMPARE(received.size(), 1);
        // The space after the room number matters: without it a longer number beginning with the
        // same digits would match too.
        QVERIFY(received[0].startsWith(QStringLiteral("text %1 ").arg(kRoom + 1)));
    }
};

QTEST_GUILESS_MAIN(TestChatRoomReception)
#include "tst_chatroom_reception.moc"
