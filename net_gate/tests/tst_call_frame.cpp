/*
 * Checks how UserCenterInterface builds its requests and turns answers into a result record, with
 * local fixture servers in place of the real hosts. A network test first creates a NetFixture,
 * which points the client at those servers, then sets a canned answer, makes one call and compares
 * both the record and the request the server received. The remaining tests call the small
 * conversion helpers directly. Most tests are tables: a slot ending in _data supplies rows, and
 * the slot of the same name runs once for each.
 */
#include "json_read.h"
#include "net_fixture.h"
#include "user_center_interface.h"

#include <QtTest>

using net_test::CannedAnswer;
using net_test::NetFixture;
using NetGateHelper::User_Base_Data;

namespace {
// Marks a row whose connection is to be closed without an answer. It is compared with the row's
// body and never sent.
const char *const kClose = "<close>";
}

class TestCallFrame : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the timeouts hold for all requests made
    // here.
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    // The rows fix the boundary between local failures and server answers: 8403148 when the
    // connection breaks, 8403149 for an empty body, 8403150 for anything that is not a JSON
    // object. Otherwise the code is the answer's own status.
    void answerReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<qint64>("uid");

        const QString network = QStringLiteral("网络出了小状况，资料获取失败，请刷新界面！");
        const QString server = QStringLiteral("刚刚服务器开了小差，资料个人获取失败，请刷新界面！");
        QTest::newRow("transport failure") << QByteArray(kClose) << 8403148 << network << ""
                                           << "" << qint64(0);
        QTest::newRow("empty") << QByteArray() << 8403149 << server << ""
                               << "" << qint64(0);
        QTest::newRow("null") << QByteArray("null") << 8403150 << server << ""
                              << "" << qint64(0);
        QTest::newRow("garbage") << QByteArray("<html>oops") << 8403150 << server << ""
                                 << "" << qint64(0);
        // Valid JSON is not enough: an array or a string at the root counts as unreadable, just
        // like the HTML above.
        QTest::newRow("array root") << QByteArray("[1,2]") << 8403150 << server << ""
                                    << "" << qint64(0);
        QTest::newRow("string root") << QByteArray("\"ok\"") << 8403150 << server << ""
                                     << "" << qint64(0);
        // A missing status reads as 0, which means success.
        QTest::newRow("empty object") << QByteArray("{}") << 0 << ""
                                      << ""
                                      << "" << qint64(0);
        // A status sent as text is not converted: "5" gives code 0, while msg is still taken over.
        QTest::newRow("status as string") << QByteArray(R"({"status":"5","msg":"m"})") << 0 << "m"
                                          << ""
                                          << "" << qint64(0);
        // A number with a zero fraction counts as whole, so 1.0 gives code 1.
        QTest::newRow("status 1.0") << QByteArray(R"({"status":1.0})") << 1 << ""
                                    << ""
                                    << "" << qint64(0);
        // With status 7 the message and its id are kept, but the nickname in the data must stay
        // empty.
        QTest::newRow("refusal keeps data out")
            << QByteArray(R"({"status":7,"msg":"no","messageId":"M7","data":{"userDetail":{"nickname":"x"}}})") << 7
            << "no"
            << "M7"
            << "" << qint64(0);
        QTest::newRow("profile") << QByteArray(
                                        R"({"status":0,"data":{"userDetail":{"nickname":"小明","uid":42,"qq":7}}})")
                                 << 0 << ""
                                 << "" << QStringLiteral("小明") << qint64(42);
        // Only a JSON number sets uid. The text "42" is skipped and leaves 0, without spoiling the
        // nickname beside it.
        QTest::newRow("uid as string") << QByteArray(
                                              R"({"status":0,"data":{"userDetail":{"nickname":"a","uid":"42"}}})")
                                       << 0 << ""
                                       << ""
                                       << "a" << qint64(0);
    }
    void answerReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, messageId);
        QFETCH(QString, nickname);
        QFETCH(qint64, uid);
        // Must come before the call: its constructor writes the configuration and clears the
        // cached host addresses. A new one for each row also starts with an empty request list, so
        // value(0) is this row's request.
        NetFixture net;
        net.api.setAnswer("GET", "/api/userInfo/mine",
                          body == kClose ? CannedAnswer::closeNow() : CannedAnswer::json(body));

        User_Base_Data record;
        UserCenterInterface::GetInstance()->GetPersonalInfo("tok en", record);
        QCOMPARE(record.code, code);
        QCOMPARE(QString::fromStdString(record.msg), msg);
        QCOMPARE(QString::fromStdString(record.messageId), messageId);
        QCOMPARE(QString::fromStdString(record.nickname), nickname);
        QCOMPARE(qint64(record.uid), uid);
        QVERIFY(record.qq.empty()); // a number where a text belongs is skipped
        // Holds for the failing rows too: the record carries the caller's token whatever the
        // server answers.
        QCOMPARE(record.token, std::string("tok en"));
        // The space in the token shows the escaping: it must travel as %20.
        QCOMPARE(net.api.requests().value(0).query, QByteArray("token=tok%20en&terminalType=1"));
    }

    // Numbers sent as decimal text are read strictly: anything but a whole
    // decimal number within the int range gives 0.
    void strictDecimalText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("number") << QByteArray("12") << 12;
        QTest::newRow("negative") << QByteArray("-3") << -3;
        QTest::newRow("letters after digits") << QByteArray("12ab") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("hexadecimal") << QByteArray("0x10") << 0;
        // One more than the largest 32-bit int, 2147483647; it must give 0 and not wrap to a
        // negative number.
        QTest::newRow("past the int range") << QByteArray("2147483648") << 0;
    }
    void strictDecimalText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, value);
        Json::Value object(Json::objectValue);
        object["n"] = text.toStdString();
        // A start value no row expects, so a 0 that was written can be told from a field left
        // alone.
        int out = -99;
        // True means that a text was found, not that it was a number: "12ab" also returns true,
        // with out set to 0.
        QVERIFY(json_read::decimalText(object, "n", out));
        QCOMPARE(out, value);
        object["n"] = 12; // a number is no text: the field stays
        out = -99;
        QVERIFY(!json_read::decimalText(object, "n", out));
        QCOMPARE(out, -99);
    }

    void passwordDigest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << ""
                               << "1B2M2Y8AsgTpgAmY7PhCfg";
        QTest::newRow("word") << "password"
                              << "X03MO1qnZdYdgyfeuILPmQ";
        QTest::newRow("outside Latin-1 counts as ?") << QStringLiteral("密") << "0UV7csP7MjomcRJa7z6rXQ";
    }
    void passwordDigest()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(QString::fromStdString(::passwordDigest(password.toStdString())), digest);
        // The length stays 22 for every row, from the empty password to a whole word.
        QCOMPARE(::passwordDigest(password.toStdString()).size(), size_t(22));
    }

    void accountSignInQuery()
    {
        NetFixture net;
        net.api.setAnswer("GET", "/api/login/standard", CannedAnswer::json(R"({"status":0,"data":{"token":"T"}})"));
        User_Base_Data record;
        // The arguments contain characters with a meaning in a query: a bare & would split the
        // account in two, and a bare + could be read as a space. The second argument is sent as
        // given, only escaped.
        UserCenterInterface::GetInstance()->loginStandard("a b&c", "1NS2Ghc+zmZH5ZC/FF8vTQ", record);
        QCOMPARE(record.token, std::string("T"));
        const QByteArray query = net.api.requests().value(0).query;
        // The comparison stops at "list="; the pairs after it are checked by name only.
        QVERIFY2(query.startsWith("account=a%20b%26c&password=1NS2Ghc%2BzmZH5ZC%2FFF8vTQ&terminalType=1&list="),
                 query.constData());
        QVERIFY(query.contains("&pcMac="));
        QVERIFY(query.contains("&clientVersion="));
    }

    // The account decides the form of the body. Without one, the password digest is sent and
    // platformType is left out, even when given as "qq". With one, the digest is left out and
    // platformType is sent only if it is not empty.
    void selectAccountBody_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("platformType");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no account") << ""
                                    << "qq"
                                    << "a+b" << QByteArray("phone=138&code=9%201&password=a%2Bb&nickname=N");
        // An empty digest still sends its key, as "password=".
        QTest::newRow("no account, no password") << ""
                                                 << ""
                                                 << "" << QByteArray("phone=138&code=9%201&password=&nickname=N");
        QTest::newRow("account") << "acc"
                                 << ""
                                 << "a+b" << QByteArray("phone=138&code=9%201&account=acc&nickname=N");
        QTest::newRow("account and platform")
            << "acc"
            << "2"
            << "a+b" << QByteArray("phone=138&code=9%201&platformType=2&account=acc&nickname=N");
    }
    void selectAccountBody()
    {
        QFETCH(QString, account);
        QFETCH(QString, platformType);
        QFETCH(QString, digest);
        QFETCH(QByteArray, body);
        NetFixture net;
        net.api.setAnswer("POST", "/login/phone", CannedAnswer::json(R"({"status":1010})"));
        User_Base_Data record;
        UserCenterInterface::GetInstance()->loginPhoneAccount("138", "9 1", platformType.toStdString(),
                                                              account.toStdString(), "N", digest.toStdString(), record);
        // A status other than 0 comes through unchanged as the code.
        QCOMPARE(record.code, 1010);
        QCOMPARE(net.api.requests().value(0).body, body);
        // Though this is a POST, terminalType travels in the query and not in the body.
        QCOMPARE(net.api.requests().value(0).query, QByteArray("terminalType=1"));
    }

    void malformedAccountListIsNotJson()
    {
        NetFixture net;
        // The second entry is a number where an account object belongs. One bad entry rejects the
        // whole answer, so the good account "a" must not show up in the list either.
        net.api.setAnswer("POST", "/login/phone",
                          CannedAnswer::json(R"({"status":1010,"data":{"users":[{"account":"a"},7]}})"));
        User_Base_Data record;
        UserCenterInterface::GetInstance()->loginPhone("1", "2", record);
        QCOMPARE(record.code, 8403012);
        QVERIFY(record.users.empty());
    }

    void ipv4Number_data()
    {
        QTest::addColumn<QString>("dotted");
        QTest::addColumn<qint64>("number");
        // The first part is the most significant byte: 192*16777216 + 168*65536 + 1*256 + 10 =
        // 3232235786. That exceeds a signed 32-bit int, hence the qint64 column.
        QTest::newRow("private") << "192.168.1.10" << qint64(3232235786LL);
        QTest::newRow("ten") << "10.0.0.1" << qint64(167772161);
        // Parts without digits give 0 instead of an error.
        QTest::newRow("not a number") << "a.b.c.d" << qint64(0);
    }
    void ipv4Number()
    {
        QFETCH(QString, dotted);
        QFETCH(qint64, number);
        QCOMPARE(qint64(UserCenterInterface::ipv4Number(dotted.toStdString())), number);
    }
};

// Supplies a main without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestCallFrame)
#include "tst_call_frame.moc"
