// The classroom's custom-message reader, the mention and member-extension
// readers, and the exact texts the writers produce.

#include "classroom_message.h"

#include <QtTest>

#include <string>

using namespace classroom_msg;

namespace {

// The event's kind and every member that differs from its default, in a fixed
// order: one readable line per case.
QString describe(const ClassroomEvent &event)
{
    QStringList parts;
    // EventKind::None is written out here and not looked up by msgTypeName, so a refused message
    // reads simply "none".
    parts << QString::fromLatin1(event.kind == EventKind::None ? "none" : msgTypeName(event.kind));
    // The flag is compared with a default event. That default is false, so the word "flag" in a
    // line means true, for instance outRoom being true in "classOver flag course=12".
    const ClassroomEvent plain;
    if (event.flag != plain.flag)
        parts << QStringLiteral("flag");
    // An empty text is left out, so a line cannot tell a missing member from one that was sent
    // empty.
    if (!event.accid.empty())
        parts << QStringLiteral("accid=") + QString::fromStdString(event.accid);
    if (!event.nickname.empty())
        parts << QStringLiteral("nick=") + QString::fromStdString(event.nickname);
    if (!event.headIcon.empty())
        parts << QStringLiteral("head=") + QString::fromStdString(event.headIcon);
    if (!event.text.empty())
        parts << QStringLiteral("text=") + QString::fromStdString(event.text);
    if (!event.studentId.empty())
        parts << QStringLiteral("student=") + QString::fromStdString(event.studentId);
    if (event.publishType != 0)
        parts << QStringLiteral("type=%1").arg(event.publishType);
    if (event.publishUser != 0)
        parts << QStringLiteral("user=%1").arg(event.publishUser);
    if (event.courseId != 0)
        parts << QStringLiteral("course=%1").arg(event.courseId);
    // Zero is left out like the numbers above: a tag value that reads as 0 gives no "tag=" at all.
    if (event.tagValue != 0)
        parts << QStringLiteral("tag=%1").arg(event.tagValue);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Tests plain functions from text to values and back, with neither bridge nor SDK. The readers get
// well-formed, odd and broken input and are compared through short descriptions; the writers are
// compared byte for byte. roundTrips then joins the two, showing which written texts the readers
// understand.
class TestClassroomMessage : public QObject
{
    Q_OBJECT

private slots:
    void reader_data()
    {
        QTest::addColumn<QByteArray>("attachment");
        QTest::addColumn<QString>("expected");
        // The expected text is decoded as UTF-8 because some rows contain Chinese; the attachment
        // stays as raw bytes, as the reader receives it.
        auto row = [](const char *name, const char *attachment, const char *expected) {
            QTest::newRow(name) << QByteArray(attachment) << QString::fromUtf8(expected);
        };
        // Switches: a boolean, a number (non-zero is true), missing (false).
        row("allow picture", R"({"msgType":"allowSendPicture","allow":true})", "allowSendPicture flag");
        row("allow hand by number", R"({"msgType":"allowRaiseHand","allow":2})", "allowRaiseHand flag");
        row("allow group missing", R"({"msgType":"allowJoinQQGroup"})", "allowJoinQQGroup");
        row("allow notice false", R"({"msgType":"allowShowSysNotice","allow":false})", "allowShowSysNotice");
        // A switch of the wrong type spoils the whole event. It is not read as false, as a missing
        // one is.
        row("allow as text", R"({"msgType":"allowSendPicture","allow":"yes"})", "none");
        // Member events: nickname and headIcon only when strings.
        row("raise hand", R"({"msgType":"startRaiseHand","accid":"u1","nickname":"小明","headIcon":"h"})",
            "startRaiseHand accid=u1 nick=小明 head=h");
        row("raise hand bare", R"({"msgType":"startRaiseHand","accid":"u1"})", "startRaiseHand accid=u1");
        // A number serves as the account and is turned into text, while a number as nickname is
        // just left out. The account decides whether the event stands; the nickname does not.
        row("accid as number", R"({"msgType":"agreeRaiseHand","accid":1234,"nickname":5})",
            "agreeRaiseHand accid=1234");
        // An object cannot be turned into text, so the event is refused.
        row("accid as object", R"({"msgType":"kickOutOfChannel","accid":{"x":1}})", "none");
        row("invite", R"({"msgType":"inviteJoinInChannel","accid":"u2","headIcon":["h"]})",
            "inviteJoinInChannel accid=u2");
        // The picture is a proper string here and is still not taken over: this event carries
        // account and nickname only.
        row("flower", R"({"msgType":"sendFlower","accid":"u3","nickname":"N","headIcon":"ignored"})",
            "sendFlower accid=u3 nick=N");
        // Class start: the publisher id beyond 32 bits, the nickname a number.
        row("class start",
            R"({"msgType":"classStart","publishType":2,"publishUser":8589934593,"courseId":77,"nickName":9,"headIcon":"t"})",
            "classStart head=t type=2 user=8589934593 course=77");
        // The publisher 8589934593 in the row above is 2^33 + 1, which would shrink to 1 in 32
        // bits. The range has a lower end too: a negative id refuses the event.
        row("class start negative user", R"({"msgType":"classStart","publishUser":-1})", "none");
        // Digits in quotes are not converted for the course, unlike the tag value further down.
        row("class start course as text", R"({"msgType":"classStart","courseId":"77"})", "none");
        // 4294967296 is 2^32 and would wrap to 0 in 32 bits; the event is refused instead of
        // losing the course silently.
        row("class start course too big", R"({"msgType":"classStart","courseId":4294967296})", "none");
        // Class over: "outRoom" counts only as a boolean, true when missing.
        row("class over", R"({"msgType":"classOver","courseId":12})", "classOver flag course=12");
        row("class over stay", R"({"msgType":"classOver","courseId":12,"outRoom":false})", "classOver course=12");
        // A 0 does not count as false here, so outRoom keeps its default of true. The allow
        // switches do read numbers, so the two rules must not be merged.
        row("class over number", R"({"msgType":"classOver","courseId":12,"outRoom":0})", "classOver flag course=12");
        // The fraction is cut off, not rounded: 5.9 gives course 5.
        row("two hours", R"({"msgType":"moreThanTwoHours","courseId":5.9})", "moreThanTwoHours course=5");
        row("mute", R"({"msgType":"classMute","mute":true})", "classMute flag");
        row("mute as array", R"({"msgType":"classMute","mute":[true]})", "none");
        row("announcement", R"({"msgType":"updateAnnouncement","announcement":"公告","accid":"t1","nickname":"T"})",
            "updateAnnouncement accid=t1 nick=T text=公告");
        // User tag: "accId" with a capital I; the value read as text, then atoi.
        row("tag text", R"({"msgType":"userTag","accId":"u1","tagValue":"3"})", "userTag accid=u1 tag=3");
        row("tag number", R"({"msgType":"userTag","accId":"u1","tagValue":3})", "userTag accid=u1 tag=3");
        // atoi finds no digits and gives 0. The event remains valid, and describe leaves the zero
        // out.
        row("tag word", R"({"msgType":"userTag","accId":"u1","tagValue":"x"})", "userTag accid=u1");
        // The small-i key is not read, so the account stays empty without refusing the event. atoi
        // skips the leading space and stops at the z, which leaves -7.
        row("tag small i", R"({"msgType":"userTag","accid":"u1","tagValue":" -7z"})", "userTag tag=-7");
        // Eleven nines do not fit an int, and atoi has no defined result for such a text, so the
        // event is refused.
        row("tag beyond int", R"({"msgType":"userTag","accId":"u1","tagValue":"99999999999"})", "none");
        // The picture is taken from the nested data object and lands in the event's text member.
        row("avatar", R"({"msgType":"BROADCAST_AVATAR","data":{"image":"p"}})", "BROADCAST_AVATAR text=p");
        row("avatar data not object", R"({"msgType":"BROADCAST_AVATAR","data":"p"})", "none");
        // The id of the recalled message goes into text, the teacher into accid and the student
        // into studentId.
        row("recall", R"({"msgType":"recallMessage","messageId":"m1","accid":"t1","studentId":"s1"})",
            "recallMessage accid=t1 text=m1 student=s1");
        row("recall id as list", R"({"msgType":"recallMessage","messageId":["m1"],"accid":"t1"})", "none");
        row("normal text", R"({"msgType":"normalText","content":"hi"})", "normalText text=hi");
        // The content is replaced by a fixed "1", whatever the sender wrote.
        row("follow one", R"({"msgType":"followOne","content":"whatever"})", "followOne text=1");
        // Names that are no event, and texts that are no object.
        row("capital N", R"({"msgType":"NormalText","content":"hi"})", "none");
        row("upper-case writer event", R"({"data":{"content":"c"},"msgType":"UPDATE_ANNOUNCEMENT"})", "none");
        // msgType is a number here, which names no event.
        row("status record", R"({"NickName":"n","Status":1,"UserId":"u","msgType":6})", "none");
        // This record is named under "type"; the reader looks at "msgType" and finds nothing.
        row("flower record", R"({"data":null,"type":"SEND_FLOWER"})", "none");
        // Valid JSON, but a bare number has no members to look up.
        row("digit flag", "4", "none");
        row("array root", R"([{"msgType":"classMute","mute":true}])", "none");
        // The text breaks off inside "true". Nothing is salvaged from the readable part before it.
        row("not json", R"({"msgType":"classMute","mute":tru)", "none");
        row("empty", "", "none");
    }
    void reader()
    {
        QFETCH(QByteArray, attachment);
        QFETCH(QString, expected);
        // Compares one line that holds all members, so a value set by mistake fails the row just
        // as a missing one does.
        QCOMPARE(describe(readClassroomMessage(attachment.toStdString())), expected);
    }

    void sides()
    {
        QCOMPARE(sideOf(EventKind::ClassOver), EventSide::Teacher);
        QCOMPARE(sideOf(EventKind::RecallMessage), EventSide::Teacher);
        QCOMPARE(sideOf(EventKind::UserTag), EventSide::Teacher);
        QCOMPARE(sideOf(EventKind::NewOutChannel), EventSide::Teacher);
        // These events carry the account of the student they are about, which sets them apart from
        // both the teacher's events and those open to anyone.
        for (EventKind kind : {EventKind::StartRaiseHand, EventKind::AcceptInvite, EventKind::RejectInvite,
                               EventKind::NewInChannel, EventKind::SendFlower})
            QCOMPARE(sideOf(kind), EventSide::NamedStudent);
        QCOMPARE(sideOf(EventKind::NormalText), EventSide::Anyone);
        QCOMPARE(sideOf(EventKind::BroadcastAvatar), EventSide::Anyone);
    }

    void mentions_data()
    {
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const char *extension, const char *expected) {
            QTest::newRow(name) << QByteArray(extension) << QString::fromUtf8(expected);
        };
        row("one of two whole", R"({"AtaMsg":[{"id":"a","nick":"A"},{"id":"b"}],"roleType":0})", "a=A");
        // The result is a map keyed by id, so the later entry overwrites the earlier one.
        row("repeated id keeps last", R"({"AtaMsg":[{"id":"a","nick":"A"},{"id":"a","nick":"B"}]})", "a=B");
        // z comes first in the list but b in the result, since a QMap is ordered by key and not by
        // arrival.
        row("sorted", R"({"AtaMsg":[{"id":"z","nick":"Z"},{"id":"b","nick":"小B"}]})", "b=小B,z=Z");
        // Six elements, one survivor. An id given as a number is skipped here, whereas the event
        // reader would accept a number as the account.
        row("wrong types skipped", R"({"AtaMsg":[1,"a",null,[],{"id":1,"nick":"N"},{"id":"c","nick":"C"}]})", "c=C");
        row("null list", R"({"AtaMsg":null,"roleType":1})", "");
        row("role only", R"({"roleType":1})", "");
        // A single entry that is not wrapped in a list is not accepted as a mention.
        row("list is object", R"({"AtaMsg":{"id":"a","nick":"A"}})", "");
        row("root array", R"([{"AtaMsg":[{"id":"a","nick":"A"}]}])", "");
        row("not json", "{", "");
        row("empty", "", "");
    }
    void mentions()
    {
        QFETCH(QByteArray, extension);
        QFETCH(QString, expected);
        const QMap<QString, QString> read = readMentions(extension.toStdString());
        QStringList pairs;
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            pairs << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(pairs.join(QLatin1Char(',')), expected);
    }

    void memberExtension_data()
    {
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<QString>("headIcon");
        QTest::addColumn<int>("roleType");
        QTest::newRow("both") << QByteArray(R"({"headIcon":"h","roleType":2})") << "h" << 2;
        // Each member is judged by itself: the role in quotes falls back to 0 while the picture
        // beside it is kept.
        QTest::newRow("role as text") << QByteArray(R"({"headIcon":"h","roleType":"2"})") << "h" << 0;
        // A fraction gives 0 and not 2, so the role is read more strictly than the course id,
        // where 5.9 becomes 5.
        QTest::newRow("role as real") << QByteArray(R"({"roleType":2.5})") << "" << 0;
        // 2^32 does not fit an int; the role falls back to 0 without any error to the caller.
        QTest::newRow("role beyond int") << QByteArray(R"({"roleType":4294967296})") << "" << 0;
        QTest::newRow("icon as number") << QByteArray(R"({"headIcon":7,"roleType":1})") << "" << 1;
        // This row and the ones after it hold no object, so both members keep their defaults.
        QTest::newRow("array") << QByteArray(R"([1,2])") << "" << 0;
        QTest::newRow("number") << QByteArray("3") << "" << 0;
        QTest::newRow("empty") << QByteArray() << "" << 0;
    }
    void memberExtension()
    {
        QFETCH(QByteArray, extension);
        QFETCH(QString, headIcon);
        QFETCH(int, roleType);
        const MemberExtension read = readMemberExtension(extension.toStdString());
        QCOMPARE(QString::fromStdString(read.headIcon), headIcon);
        QCOMPARE(read.roleType, roleType);
    }

    void writers_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QByteArray>("expected");
        // Takes the finished text, so the writers run while the table is being built and writers()
        // merely compares.
        auto row = [](const char *name, const std::string &written, const char *expected) {
            QTest::newRow(name) << QByteArray::fromStdString(written) << QByteArray(expected);
        };
        // Members come in alphabetical order with an indent of three spaces and a final newline.
        // All of that is part of the expected bytes, so a change of JSON library or style would
        // fail here.
        row("normal text", writeNormalText("hi"), "{\n   \"content\" : \"hi\",\n   \"msgType\" : \"normalText\"\n}\n");
        // The old writers escape everything beyond ASCII.
        row("follow one", writeFollowOne("好"),
            "{\n   \"content\" : \"\\u597d\",\n   \"msgType\" : \"followOne\"\n}\n");
        // The quotation mark in the notice must be escaped, or it would end the string early and
        // break the JSON.
        row("announcement", writeUpdateAnnouncement("a\"b"),
            "{\n   \"data\" : {\n      \"content\" : \"a\\\"b\"\n   },\n   \"msgType\" : \"UPDATE_ANNOUNCEMENT\"\n}\n");
        row("wheat answer", writeTeacherInitiativeWheatStuResp("t9", true),
            "{\n   \"data\" : {\n      \"agree\" : true,\n      \"teacherid\" : \"t9\"\n   },\n"
            "   \"msgType\" : \"TEACHER_INITIATIVE_WHEAT_STU_RESP\"\n}\n");
        row("allow hand", writeAllowRaiseHand("u1"),
            "{\n   \"data\" : {\n      \"uid\" : \"u1\"\n   },\n   \"msgType\" : \"ALLOW_RAISE_HAND\"\n}\n");
        // The first argument picks the name: 3 gives RAISE_HAND and 0, two rows on,
        // END_RAISE_HAND. The body is the same for both.
        row("raise", writeRaiseHand(3, "u1"),
            "{\n   \"data\" : {\n      \"uid\" : \"u1\"\n   },\n   \"msgType\" : \"RAISE_HAND\"\n}\n");
        row("end raise", writeRaiseHand(0, "u1"),
            "{\n   \"data\" : {\n      \"uid\" : \"u1\"\n   },\n   \"msgType\" : \"END_RAISE_HAND\"\n}\n");
        row("wheat status", writeStudentWheatStatusResp("t9", false),
            "{\n   \"data\" : {\n      \"isSucc\" : false,\n      \"teacherid\" : \"t9\"\n   },\n"
            "   \"msgType\" : \"STUDENT_WHEAT_STATUS_RESP\"\n}\n");
        row("wheat invite", writeTeacherInitiativeWheatStu("u2"),
            "{\n   \"data\" : {\n      \"uid\" : \"u2\"\n   },\n   \"msgType\" : "
            "\"TEACHER_INITIATIVE_WHEAT_STU\"\n}\n");
        // Named under "type" where the texts above use "msgType", and data is written as null
        // instead of being left out.
        row("flower", writeSendFlower(), "{\n   \"data\" : null,\n   \"type\" : \"SEND_FLOWER\"\n}\n");
        row("status", writeStatusRecord(3, "u1", "N"),
            "{\"NickName\":\"N\",\"Status\":3,\"UserId\":\"u1\",\"msgType\":6}\n");
        // The digit is the argument plus two: 2, 3 and 4 give "4", "5" and "6". These are bare
        // texts without a newline.
        row("digit 2", writeFlagDigit(2), "4");
        row("digit 3", writeFlagDigit(3), "5");
        row("digit 4", writeFlagDigit(4), "6");
        // An argument outside 2 to 4 gives an empty text, so a caller has to be ready for having
        // nothing to send.
        row("digit other", writeFlagDigit(5), "");
        row("flag true", writeFlagExtension(true), "true");
        row("flag false", writeFlagExtension(false), "false");
        // Version, class and user come from the arguments; clientType, lineType, the type and the
        // outer version are fixed by the writer.
        row("heartbeat", writeHeartBeatRecord("2.1.0", 42, "A", "u1"),
            "{\n   \"data\" : {\n      \"classId\" : 42,\n      \"className\" : \"A\",\n      \"clientType\" : 1,\n"
            "      \"clientVer\" : \"2.1.0\",\n      \"lineType\" : \"lm\",\n      \"userId\" : \"u1\"\n   },\n"
            "   \"type\" : \"SYS_LOG\",\n   \"version\" : \"1.0.0\"\n}\n");
        row("text extension", writeTextExtension(1), "{\"roleType\":1}\n");
        QMap<QString, QString> mentions;
        // b is inserted before a, yet the expected text lists a first, because the map is walked
        // in key order.
        mentions.insert(QStringLiteral("b"), QStringLiteral("小B"));
        mentions.insert(QStringLiteral("a"), QStringLiteral("A"));
        row("mentions", writeMentionExtension(mentions, 0),
            "{\"AtaMsg\":[{\"id\":\"a\",\"nick\":\"A\"},{\"id\":\"b\",\"nick\":\"\\u5c0fB\"}],\"roleType\":0}\n");
        // No mentions are written as null and not as an empty list. readMentions takes that null
        // as an empty map.
        row("no mentions", writeMentionExtension({}, 2), "{\"AtaMsg\":null,\"roleType\":2}\n");
        row("notify ext", writeNotifyExtension("http://h/i.png", 0),
            "{\"headIcon\":\"http://h/i.png\",\"roleType\":0}\n");
        // notify_ext is JSON packed as a string inside JSON: it is the text writeNotifyExtension
        // produces, with its quotes and its final newline escaped once more.
        row("enter data", writeEnterData("N", "h", 0),
            "{\"avatar\":\"h\",\"nick\":\"N\",\"notify_ext\":\"{\\\"headIcon\\\":\\\"h\\\",\\\"roleType\\\":0}\\n\"}"
            "\n");
    }
    void writers()
    {
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, expected);
        QCOMPARE(written, expected);
    }

    // What this client writes comes back through its own readers.
    void roundTrips()
    {
        const ClassroomEvent normal = readClassroomMessage(writeNormalText("hi 你好"));
        QCOMPARE(normal.kind, EventKind::NormalText);
        QCOMPARE(normal.text, std::string("hi 你好"));
        // The content is lost on the way back, since the reader puts "1" in its place.
        QCOMPARE(readClassroomMessage(writeFollowOne("x")).text, std::string("1"));
        // These three are written for other receivers: their names or types are not among the
        // events read here, so this client ignores them when they come back.
        QCOMPARE(readClassroomMessage(writeUpdateAnnouncement("c")).kind, EventKind::None);
        QCOMPARE(readClassroomMessage(writeSendFlower()).kind, EventKind::None);
        QCOMPARE(readClassroomMessage(writeStatusRecord(1, "u", "n")).kind, EventKind::None);
        QMap<QString, QString> mentions;
        mentions.insert(QStringLiteral("u7"), QStringLiteral("小七"));
        // The nick is escaped to ASCII when written and must be decoded again, so the full map has
        // to come out equal.
        QCOMPARE(readMentions(writeMentionExtension(mentions, 1)), mentions);
        QVERIFY(readMentions(writeMentionExtension({}, 1)).isEmpty());
        const MemberExtension ext = readMemberExtension(writeNotifyExtension("h", 2));
        QCOMPARE(ext.headIcon, std::string("h"));
        QCOMPARE(ext.roleType, 2);
    }
};

QTEST_GUILESS_MAIN(TestClassroomMessage)
#include "tst_classroom_message.moc"
