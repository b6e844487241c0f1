// The demo school's scripted teacher and classmate (demo/teacher/teacher.py,
// started with --manual and driven through the teacher's control socket)
// against a private Prosody, heard by a student through the client's own IM
// layer: the whole MsgBridge on the "xmpp" backend. What the bridge signals is
// what the main program acts on, so this proves the bots speak what the client
// reads. A second classmate, on the bare XMPP backend, shows who really sent
// the prank agreement. The functions run in order and share the server, the
// bots and the clients.

#include "xmpp_peer.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslConfiguration>

using namespace xmpp_test;

namespace {

constexpr qint64 kRoom = 1001;
constexpr int kCourse = 7;
const QString kTeacher = QStringLiteral("9001");
const QString kClassmate = QStringLiteral("9002");
const QString kStudent = QStringLiteral("9003");
const QString kObserver = QStringLiteral("9004");
constexpr int kWaitMs = 20000;

QString password(const QString &account)
{
    return QStringLiteral("pw-") + account;
}

QJsonObject account(const QString &id, const QString &nick)
{
    return {{QStringLiteral("login"), QStringLiteral("user") + id},
            {QStringLiteral("password"), QStringLiteral("web-") + id},
            {QStringLiteral("uid"), id.toLongLong()},
            {QStringLiteral("imAccount"), id},
            {QStringLiteral("imPassword"), password(id)},
            {QStringLiteral("nick"), nick}};
}

// A bot process: teacher.py with the given arguments, stopped by its pid.
class BotProcess
{
public:
    bool start(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(LUMO_TEACHER_BOT)} + arguments);
        return m_process.waitForStarted(10000);
    }
    // SIGTERM, as the school sends it; true when the bot ended on its own with 0.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.terminate();
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return false;
        }
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    ~BotProcess() { stop(); }

private:
    QProcess m_process;
};

// One command on a bot's control socket; its answer line, or what went wrong.
QString ask(const QString &socketPath, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000))
        return QStringLiteral("(no connection)");
    socket.write(command.toUtf8() + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs))
            return QStringLiteral("(no answer)");
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

// The JSON of an "ok {...}" status answer; empty when it is none.
QJsonObject statusOf(const QString &answer)
{
    if (!answer.startsWith(QLatin1String("ok {")))
        return QJsonObject();
    return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object();
}

} // namespace

class TstTeacherBot : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    QTemporaryDir schoolFolder;
    QString teacherSocket;
    QString classmateSocket;
    BotProcess teacherBot, classmateBot;
    std::unique_ptr<lumo_test::TempProgramFolder> programFolder;
    std::unique_ptr<MsgBridge> student;
    std::unique_ptr<Peer> observer;

    int loginCode = 0;
    int roomEntries = 0;
    QStringList texts;    // "<from> <text>"
    QStringList pictures; // "<from> <attachment>"
    QStringList starts;   // "<teacher> <publish type> <course> <nick>"
    QList<qint64> overs;  // course ids
    QStringList agreed;   // the student accounts agreed to
    QList<bool> mutes;
    QStringList announcements; // "<accid> <text>"
    QList<IM_help::IMMsg> privateMessages;

    QString teacher(const QString &command) { return ask(teacherSocket, command); }

    // Polls a bot's status until it says it is in the room.
    bool joined(const QString &socketPath)
    {
        return lumo_test::waitFor(
            [&] { return statusOf(ask(socketPath, QStringLiteral("status")))[QStringLiteral("joined")].toBool(); },
            30000);
    }

    void writeSchool()
    {
        const nim_backend::XmppSettings s = server.settings();
        const QJsonObject school{
            {QStringLiteral("ca"), s.caBundle},
            {QStringLiteral("clientConfig"), QJsonObject()},
            // No web API yet: the bots keep the class state in the IM events.
            {QStringLiteral("webApi"), QJsonObject{{QStringLiteral("port"), 0}, {QStringLiteral("base"), QString()}}},
            {QStringLiteral("xmpp"), QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                                 {QStringLiteral("port"), s.port},
                                                 {QStringLiteral("httpPort"), 0},
                                                 {QStringLiteral("domain"), s.domain},
                                                 {QStringLiteral("muc"), s.mucService},
                                                 {QStringLiteral("upload"), s.uploadService}}},
            {QStringLiteral("media"), QJsonObject()},
            {QStringLiteral("accounts"),
             QJsonObject{{QStringLiteral("teacher"), account(kTeacher, QStringLiteral("王老师"))},
                         {QStringLiteral("classmate1"), account(kClassmate, QStringLiteral("李同学"))},
                         {QStringLiteral("student"), account(kStudent, QStringLiteral("小明"))}}},
            {QStringLiteral("classroom"), QJsonObject{{QStringLiteral("courseId"), kCourse},
                                                      {QStringLiteral("chapterId"), 3},
                                                      {QStringLiteral("chatRoomId"), kRoom},
                                                      {QStringLiteral("liveRoomId"), 5}}},
            {QStringLiteral("teacherControl"), teacherSocket},
            {QStringLiteral("logs"), schoolFolder.filePath(QStringLiteral("logs"))}};
        QFile file(schoolFolder.filePath(QStringLiteral("school.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(school).toJson());
    }

    void connectStudent()
    {
        MsgBridge *bridge = student.get();
        connect(bridge, &MsgBridge::signal_LoginCallback, this, [this](nim::NIMResCode code) { loginCode = code; });
        connect(bridge, &MsgBridge::signal_ChatRoomNumber, this, [this](int) { ++roomEntries; });
        connect(bridge, &MsgBridge::signal_ChatRoomRecivceText, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &text) {
                    texts << QString::fromStdString(info.fromAccid + " " + text);
                });
        connect(bridge, &MsgBridge::signal_ChatRoomRecivceImage, this,
                [this](qint64, qint64, const MessageInfo &info, const std::string &attachment) {
                    pictures << QString::fromStdString(info.fromAccid + " " + attachment);
                });
        connect(bridge, &MsgBridge::signal_ChatRoomClassStart, this,
                [this](qint64, qint64 id, int publishType, qint64 courseId, std::string nick, std::string) {
                    starts << QStringLiteral("%1 %2 %3 %4")
                                  .arg(id)
                                  .arg(publishType)
                                  .arg(courseId)
                                  .arg(QString::fromStdString(nick));
                });
        connect(bridge, &MsgBridge::signal_ChatRoomClassOver, this,
                [this](qint64, qint64 courseId, bool) { overs << courseId; });
        connect(
            bridge, &MsgBridge::signal_ChatRoomAgreeRaiseHand, this,
            [this](qint64, std::string accid, std::string, std::string) { agreed << QString::fromStdString(accid); });
        connect(bridge, &MsgBridge::signal_RecivceRoomAllMemberMute, this,
                [this](qint64, bool mute) { mutes << mute; });
        connect(bridge, &MsgBridge::signal_ChatRoomUpdateAnnoutcement, this,
                [this](qint64, std::string content, std::string accid, std::string) {
                    announcements << QString::fromStdString(accid + " " + content);
                });
        connect(bridge, &MsgBridge::signal_ReceiveMsgAck, this,
                [this](const IM_help::IMMsg &m) { privateMessages << m; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(schoolFolder.isValid());
        teacherSocket = schoolFolder.filePath(QStringLiteral("teacher.sock"));
        classmateSocket = schoolFolder.filePath(QStringLiteral("classmate.sock"));
        QVERIFY(server.start());
        for (const QString &id : {kTeacher, kClassmate, kStudent, kObserver})
            QVERIFY(server.addUser(id, password(id)));
        QVERIFY(server.makeRoom(kRoom, kTeacher));
        writeSchool();

        const QString school = schoolFolder.filePath(QStringLiteral("school.json"));
        QVERIFY(teacherBot.start({QStringLiteral("--school"), school, QStringLiteral("--manual")}));
        QVERIFY(classmateBot.start(
            {QStringLiteral("--school"), school, QStringLiteral("--role"), QStringLiteral("classmate")}));
        QVERIFY2(joined(teacherSocket), "the teacher bot did not get into the class room");
        QVERIFY2(joined(classmateSocket), "the classmate bot did not get into the class room");
        QCOMPARE(QFileInfo(teacherSocket).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());

        observer = std::make_unique<Peer>(server.settings());
        QVERIFY(observer->login(kObserver.toStdString(), password(kObserver).toStdString()));
        QVERIFY(observer->enter(kRoom));

        const nim_backend::XmppSettings s = server.settings();
        programFolder = std::make_unique<lumo_test::TempProgramFolder>();
        programFolder->writeConfig({{QStringLiteral("im/backend"), QStringLiteral("xmpp")},
                                    {QStringLiteral("im/xmppHost"), s.host},
                                    {QStringLiteral("im/xmppPort"), QString::number(s.port)},
                                    {QStringLiteral("im/xmppDomain"), s.domain},
                                    {QStringLiteral("im/xmppMucService"), s.mucService},
                                    {QStringLiteral("im/xmppUploadService"), s.uploadService},
                                    {QStringLiteral("tls/caBundle"), s.caBundle}});
        nim::SdkLibrary::setProgramFolderForTesting(
            QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath().toStdString());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("No such signal MsgBridge::signal_Kickout")));
        student = std::make_unique<MsgBridge>();
        QVERIFY(student->Init());
        connectStudent();
        QCOMPARE(student->Login_DoLogin(kStudent.toStdString(), password(kStudent).toStdString()), 200);
        LUMO_WAIT_COMPARE(loginCode, 200, kWaitMs);
        student->ChatRoom_setChatRoomEnterInfo(QStringLiteral("小明"), QString(), 0);
        QCOMPARE(student->ChatRoom_Enter(kRoom), 200);
        LUMO_WAIT_COMPARE(roomEntries, 1, kWaitMs);
    }

    void theClassStarts()
    {
        QCOMPARE(teacher(QStringLiteral("start")), QStringLiteral("ok class started"));
        LUMO_WAIT_COMPARE(starts, QStringList{QStringLiteral("9001 1 7 王老师")}, kWaitMs);
    }

    void theTeacherGreetsAndAnnounces()
    {
        QCOMPARE(teacher(QStringLiteral("say 同学们好")), QStringLiteral("ok said"));
        LUMO_WAIT_COMPARE(texts, QStringList{QStringLiteral("9001 同学们好")}, kWaitMs);
        QCOMPARE(teacher(QStringLiteral("announce 今天讲分数")), QStringLiteral("ok announced"));
        LUMO_WAIT_COMPARE(announcements, QStringList{QStringLiteral("9001 今天讲分数")}, kWaitMs);
    }

    // The picture arrives as a picture, and its address serves exactly the
    // bytes the attachment describes.
    void thePictureArrivesAndDownloads()
    {
        const QString answer = teacher(QStringLiteral("picture"));
        QVERIFY2(answer.startsWith(QLatin1String("ok https://")), qPrintable(answer));
        LUMO_WAIT_COMPARE(pictures.size(), 1, kWaitMs);
        QVERIFY(pictures.first().startsWith(kTeacher + QLatin1Char(' ')));
        nim::IMImage image;
        QVERIFY(nim_json::imageFromJson(pictures.first().mid(kTeacher.size() + 1).toStdString(), image));
        QCOMPARE(QString::fromStdString(image.url_), answer.mid(3));

        QNetworkAccessManager network;
        QNetworkRequest get(QUrl(QString::fromStdString(image.url_)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(server.settings().caBundle);
        get.setSslConfiguration(tls);
        QScopedPointer<QNetworkReply> download(network.get(get));
        LUMO_WAIT_VERIFY(download->isFinished(), kWaitMs, QString());
        QCOMPARE(download->error(), QNetworkReply::NoError);
        const QByteArray bytes = download->readAll();
        QCOMPARE(bytes.size(), qsizetype(image.size_));
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString(), image.md5_);
        const QImage picture = QImage::fromData(bytes);
        QCOMPARE(picture.size(), QSize(image.width_, image.height_));
        QCOMPARE(image.file_extension_, std::string("png"));
    }

    // Manual: the raised hand waits until the teacher is told to agree.
    void aRaisedHandIsAgreedOnCommand()
    {
        QCOMPARE(teacher(QStringLiteral("agree")), QStringLiteral("error no hand is raised"));
        QCOMPARE(student->ChatRoom_SendCustomMsg(
                     R"({"msgType":"startRaiseHand","accid":"9003","nickname":"小明","headIcon":""})"),
                 200);
        QVERIFY(lumo_test::waitFor(
            [&] {
                return statusOf(teacher(QStringLiteral("status")))[QStringLiteral("raisedHands")].toVariant() ==
                       QVariantList{kStudent};
            },
            kWaitMs));
        QTest::qWait(1500);
        QCOMPARE(agreed, QStringList());

        QCOMPARE(teacher(QStringLiteral("agree")), QStringLiteral("ok agreed 9003"));
        LUMO_WAIT_COMPARE(agreed, QStringList{kStudent}, kWaitMs);
        const QJsonObject status = statusOf(teacher(QStringLiteral("status")));
        QCOMPARE(status[QStringLiteral("onMic")].toVariant(), QVariant(QVariantList{kStudent}));
        QCOMPARE(status[QStringLiteral("raisedHands")].toVariant(), QVariant(QVariantList()));
    }

    // The classmate's teacher-style agreement reaches the room under the
    // classmate's own account, and the student's bridge raises nothing for it.
    void aForgedAgreementChangesNothing()
    {
        QCOMPARE(teacher(QStringLiteral("forge-agree 9003")), QStringLiteral("ok the classmate sent it"));
        QVERIFY(observer->waitEvent<nim_api::ReceiveMsgResult>(
            "nim_chatroom_reg_receive_msg_cb", 0,
            [](const auto &r) {
                return r.message.msg_type_ == nim_chatroom::kNIMChatRoomMsgTypeCustom &&
                       r.message.msg_attach_.find("agreeRaiseHand") != std::string::npos &&
                       r.message.from_id_ == "9002";
            },
            kWaitMs));
        // Everything the room sent before this text has reached the student.
        QCOMPARE(teacher(QStringLiteral("say 继续上课")), QStringLiteral("ok said"));
        LUMO_WAIT_VERIFY(texts.contains(QStringLiteral("9001 继续上课")), kWaitMs, QString());
        QCOMPARE(agreed, QStringList{kStudent});
    }

    void theRoomIsMutedAndUnmuted()
    {
        QCOMPARE(teacher(QStringLiteral("mute")), QStringLiteral("ok muted"));
        LUMO_WAIT_COMPARE(mutes, QList<bool>{true}, kWaitMs);
        QCOMPARE(teacher(QStringLiteral("unmute")), QStringLiteral("ok unmuted"));
        LUMO_WAIT_COMPARE(mutes, (QList<bool>{true, false}), kWaitMs);
    }

    void aPrivateMessageIsAnsweredWithAQuote()
    {
        std::string text = "老师，分数怎么约分？";
        QVERIFY(student->Talk_SendTextMsg(kTeacher.toStdString(), "小明", "", text, "s-p2p-1"));
        LUMO_WAIT_COMPARE(privateMessages.size(), 1, kWaitMs);
        QCOMPARE(privateMessages.first().senderId, kTeacher.toStdString());
        QVERIFY2(QString::fromStdString(privateMessages.first().content)
                     .contains(QStringLiteral("「老师，分数怎么约分？」")),
                 privateMessages.first().content.c_str());
        const QJsonObject last =
            statusOf(teacher(QStringLiteral("status")))[QStringLiteral("lastPrivateMessage")].toObject();
        QCOMPARE(last[QStringLiteral("from")].toString(), kStudent);
        QCOMPARE(last[QStringLiteral("text")].toString(), QString::fromStdString(text));
    }

    void theClassEnds()
    {
        QCOMPARE(teacher(QStringLiteral("end")), QStringLiteral("ok class over"));
        LUMO_WAIT_COMPARE(overs, QList<qint64>{kCourse}, kWaitMs);
        QCOMPARE(statusOf(teacher(QStringLiteral("status")))[QStringLiteral("class")].toString(),
                 QStringLiteral("over"));
        QCOMPARE(teacher(QStringLiteral("end")), QStringLiteral("error the class is not live"));
    }

    void commandsThatCannotBeDoneAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answerStart");
        QTest::newRow("unknown") << QStringLiteral("dance") << QStringLiteral("error unknown command");
        QTest::newRow("say nothing") << QStringLiteral("say") << QStringLiteral("error say needs a text");
        QTest::newRow("uid no number") << QStringLiteral("forge-agree 9003;rm") << QStringLiteral("error forge-agree");
        QTest::newRow("status with text") << QStringLiteral("status now") << QStringLiteral("error status takes");
    }

    void commandsThatCannotBeDoneAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, answerStart);
        const QString answer = teacher(command);
        QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    }

    void theBotsStopCleanly()
    {
        QVERIFY(teacherBot.stop());
        QVERIFY(classmateBot.stop());
        QVERIFY(!QFileInfo::exists(teacherSocket));
        QVERIFY(!QFileInfo::exists(classmateSocket));
    }

    void cleanupTestCase()
    {
        student.reset();
        observer.reset();
        teacherBot.stop();
        classmateBot.stop();
        server.stop();
    }
};

QTEST_MAIN(TstTeacherBot)
#include "tst_teacher_bot.moc"
