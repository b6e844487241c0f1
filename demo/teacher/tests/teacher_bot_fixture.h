#pragma once

// What the bot tests share: a private Prosody with the class's accounts and
// room, the school.json the bots read, the bot processes and their control
// socket, and a student on the client's own IM layer (the whole MsgBridge on
// the "xmpp" backend) whose signals are recorded as the main program would
// receive them.

#include "xmpp_peer.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_sdk.h>

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace teacher_bot_test {

constexpr qint64 kRoom = 1001;
constexpr int kCourse = 7;
const QString kTeacher = QStringLiteral("9001");
const QString kClassmate = QStringLiteral("9002");
const QString kStudent = QStringLiteral("9003");
const QString kObserver = QStringLiteral("9004");
const QString kManager = QStringLiteral("9005");
constexpr int kWaitMs = lumo_test::kWaitMs;
// The picture the school serves for the teacher, as school.json names it.
const QString kTeacherAvatar = QStringLiteral("https://localhost:18443/avatars/9001.png");

inline QString password(const QString &account)
{
    return QStringLiteral("pw-") + account;
}

// A bot process: teacher.py with the given arguments, stopped by its pid.
class BotProcess
{
public:
    bool start(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(LUMO_TEACHER_BOT)} + arguments);
        return m_process.waitForStarted(lumo_test::kWaitMs);
    }
    // Waits for the bot to end by itself; its exit code, or -1 when it did not.
    int exitCode(int timeoutMs)
    {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // SIGTERM, as the school sends it; true when the bot ended on its own with 0.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.terminate();
        if (!m_process.waitForFinished(lumo_test::kWaitMs)) {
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
inline QString ask(const QString &socketPath, const QString &command)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(lumo_test::kWaitMs))
        return QStringLiteral("(no connection)");
    socket.write(command.toUtf8() + '\n');
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs))
            return QStringLiteral("(no answer)");
    }
    return QString::fromUtf8(socket.readLine()).trimmed();
}

// The JSON of an "ok {...}" status answer; empty when it is none.
inline QJsonObject statusOf(const QString &answer)
{
    if (!answer.startsWith(QLatin1String("ok {")))
        return QJsonObject();
    return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object();
}

// Polls a bot's status until it says it is in the room.
inline bool joined(const QString &socketPath)
{
    return lumo_test::waitFor(
        [&] { return statusOf(ask(socketPath, QStringLiteral("status")))[QStringLiteral("joined")].toBool(); },
        lumo_test::kWaitMs);
}

inline QJsonObject account(const QString &id, const QString &nick)
{
    return {{QStringLiteral("login"), QStringLiteral("user") + id},
            {QStringLiteral("password"), QStringLiteral("web-") + id},
            {QStringLiteral("uid"), id.toLongLong()},
            {QStringLiteral("imAccount"), id},
            {QStringLiteral("imPassword"), password(id)},
            {QStringLiteral("nick"), nick}};
}

// The server, its accounts and room, and the school.json in a folder of its own.
class School
{
public:
    bool start()
    {
        if (!m_folder.isValid() || !m_server.start())
            return false;
        for (const QString &id : {kTeacher, kClassmate, kStudent, kObserver, kManager}) {
            if (!m_server.addUser(id, password(id)))
                return false;
        }
        return m_server.makeRoom(kRoom, kTeacher) && writeSchool();
    }

    xmpp_test::ProsodyServer &server() { return m_server; }
    // A copy of school.json naming another CA than the one the server's certificate comes from.
    QString schoolFileTrusting(const QString &caFile) const
    {
        QFile original(schoolFile());
        if (!original.open(QIODevice::ReadOnly))
            return QString();
        QJsonObject school = QJsonDocument::fromJson(original.readAll()).object();
        school[QStringLiteral("ca")] = caFile;
        school[QStringLiteral("teacherControl")] = m_folder.filePath(QStringLiteral("untrusting.sock"));
        QFile copy(m_folder.filePath(QStringLiteral("school-other-ca.json")));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(QJsonDocument(school).toJson()) <= 0)
            return QString();
        return copy.fileName();
    }
    QString schoolFile() const { return m_folder.filePath(QStringLiteral("school.json")); }
    QString teacherSocket() const { return m_folder.filePath(QStringLiteral("teacher.sock")); }
    QString classmateSocket() const { return m_folder.filePath(QStringLiteral("classmate.sock")); }

private:
    static QJsonObject teacherAccount()
    {
        QJsonObject teacher = account(kTeacher, QStringLiteral("王老师"));
        teacher[QStringLiteral("avatar")] = kTeacherAvatar;
        return teacher;
    }

    bool writeSchool()
    {
        const nim_backend::XmppSettings s = m_server.settings();
        const QJsonObject school{
            {QStringLiteral("ca"), s.caBundle},
            {QStringLiteral("clientConfig"), QJsonObject()},
            // No web API: the bots keep the class state in the IM events.
            {QStringLiteral("webApi"), QJsonObject{{QStringLiteral("port"), 0}, {QStringLiteral("base"), QString()}}},
            {QStringLiteral("xmpp"), QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                                 {QStringLiteral("port"), s.port},
                                                 {QStringLiteral("httpPort"), 0},
                                                 {QStringLiteral("domain"), s.domain},
                                                 {QStringLiteral("muc"), s.mucService},
                                                 {QStringLiteral("upload"), s.uploadService}}},
            {QStringLiteral("media"), QJsonObject()},
            {QStringLiteral("accounts"),
             QJsonObject{{QStringLiteral("teacher"), teacherAccount()},
                         {QStringLiteral("classmate1"), account(kClassmate, QStringLiteral("李同学"))},
                         {QStringLiteral("student"), account(kStudent, QStringLiteral("小明"))},
                         {QStringLiteral("manager"), account(kManager, QStringLiteral("赵主任"))}}},
            {QStringLiteral("classroom"), QJsonObject{{QStringLiteral("courseId"), kCourse},
                                                      {QStringLiteral("chapterId"), 3},
                                                      {QStringLiteral("chatRoomId"), kRoom},
                                                      {QStringLiteral("liveRoomId"), 5}}},
            {QStringLiteral("teacherControl"), teacherSocket()},
            {QStringLiteral("logs"), m_folder.filePath(QStringLiteral("logs"))}};
        QFile file(schoolFile());
        return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(school).toJson()) > 0;
    }

    xmpp_test::ProsodyServer m_server;
    QTemporaryDir m_folder;
};

// The student: MsgBridge signed in and in the class room, recording what the
// main program would be told.
class Student : public QObject
{
public:
    QStringList texts;    // "<from> <text>"
    QStringList pictures; // "<from> <attachment>"
    QStringList starts;   // "<teacher> <publish type> <course> <nick>"
    QList<qint64> overs;  // course ids
    QStringList agreed;   // the student accounts agreed to
    QList<bool> mutes;
    QStringList announcements;                   // "<accid> <text>"
    QStringList talking;                         // "<accid> <nickname>" of each stream announced as in
    QStringList pushFailures;                    // accounts whose push was announced as failed
    QStringList leftMic;                         // "<accid> <nickname>" of each leave of the mic announced
    QStringList takenOff;                        // "<accid> <nickname>" of each student the teacher took off
    QList<IM_help::ClassRoomMemberInfo> members; // from the member list pages
    QList<IM_help::IMMsg> privateMessages;

    // Signs in and enters the room; false when either fails.
    bool enter(const nim_backend::XmppSettings &s)
    {
        m_programFolder = std::make_unique<lumo_test::TempProgramFolder>();
        m_programFolder->writeConfig(xmpp_test::clientConfigFor(s));
        nim::SdkLibrary::setProgramFolderForTesting(
            QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath().toStdString());
        m_bridge = std::make_unique<MsgBridge>();
        if (!m_bridge->Init())
            return false;
        listen();
        if (m_bridge->Login_DoLogin(kStudent.toStdString(), password(kStudent).toStdString()) != 200 ||
            !lumo_test::waitFor([this] { return m_loginCode == 200; }, kWaitMs))
            return false;
        m_bridge->ChatRoom_setChatRoomEnterInfo(QStringLiteral("小明"), QString(), 0);
        return m_bridge->ChatRoom_Enter(kRoom) == 200 && lumo_test::waitFor([this] { return m_entries == 1; }, kWaitMs);
    }

    MsgBridge &bridge() { return *m_bridge; }
    // How often the student got into the room (the bridge re-enters by itself after a lost link).
    int roomEntries() const { return m_entries; }

    int raiseHand()
    {
        return m_bridge->ChatRoom_SendCustomMsg(
            R"({"msgType":"startRaiseHand","accid":"9003","nickname":"小明","headIcon":""})");
    }

    ~Student() override
    {
        m_bridge.reset();
        m_programFolder.reset();
    }

private:
    void listen()
    {
        MsgBridge *bridge = m_bridge.get();
        connect(bridge, &MsgBridge::signal_LoginCallback, this, [this](nim::NIMResCode code) { m_loginCode = code; });
        connect(bridge, &MsgBridge::signal_ChatRoomNumber, this, [this](int) { ++m_entries; });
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
        connect(bridge, &MsgBridge::signal_ChatRoomStuConnectWheat, this,
                [this](qint64, std::string accid, std::string nickname, std::string) {
                    talking << QString::fromStdString(accid + " " + nickname);
                });
        connect(bridge, &MsgBridge::signal_ChatRoompushStreamFail, this,
                [this](qint64, std::string accid, std::string, std::string) {
                    pushFailures << QString::fromStdString(accid);
                });
        connect(bridge, &MsgBridge::signal_ChatRoomEndRaiseHand, this,
                [this](qint64, std::string accid, std::string nickname, std::string) {
                    leftMic << QString::fromStdString(accid + " " + nickname);
                });
        connect(bridge, &MsgBridge::signal_ChatRoomTeaKickRaiseHand, this,
                [this](qint64, std::string accid, std::string nickname, std::string) {
                    takenOff << QString::fromStdString(accid + " " + nickname);
                });
        connect(bridge, &MsgBridge::signal_ChatRoomMembers, this,
                [this](qint64, const std::list<IM_help::ClassRoomMemberInfo> &infos) {
                    for (const IM_help::ClassRoomMemberInfo &info : infos)
                        members << info;
                });
    }

    std::unique_ptr<lumo_test::TempProgramFolder> m_programFolder;
    std::unique_ptr<MsgBridge> m_bridge;
    int m_loginCode = 0;
    int m_entries = 0;
};

} // namespace teacher_bot_test
