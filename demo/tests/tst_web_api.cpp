// The demo school's web API as the client sees it: the school is started on
// free ports (demo/school.py, without its bots) and driven through net_gate's
// own endpoint methods and readers, so every answer is read exactly as the
// client reads it. Also checks that only the class's teacher or manager can
// change the class, and that the school stops cleanly.
//   LUMO_DEMO_SCHOOL: demo/school.py; LUMO_MEDIA_SERVER: lumo_media_server.

#include "classroom_results.h"
#include "http_interface/http_client.h"
#include "user_center_interface.h"

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppVCardIq.h>
#include <QXmppVCardManager.h>

#include <memory>

#include <signal.h>

using namespace NetGateHelper;

namespace {

// One role's sign-in data as school.json lists it. The uid is kept as a number, and the checks
// turn it into text with std::to_string where an answer carries it as text, as in the hand-raising
// queue.
struct Account
{
    std::string login;
    std::string password;
    int64_t uid = 0;
    std::string phone;
};

// A role or field missing from the description does not fail here: QJsonObject gives an undefined
// value, which reads on as an empty object, an empty string or 0. A misspelt role therefore shows
// up later, as a refused sign-in.
Account accountOf(const QJsonObject &school, const char *role)
{
    const QJsonObject entry = school.value(QStringLiteral("accounts")).toObject().value(QLatin1String(role)).toObject();
    // The values fill the struct by position, so their order must stay that of Account's fields.
    // The uid passes through a double, which holds whole numbers exactly up to 2^53.
    return {entry.value(QStringLiteral("login")).toString().toStdString(),
            entry.value(QStringLiteral("password")).toString().toStdString(),
            static_cast<int64_t>(entry.value(QStringLiteral("uid")).toDouble()),
            entry.value(QStringLiteral("phone")).toString().toStdString()};
}

const UserCenterInterface &api()
{
    return *UserCenterInterface::GetInstance();
}

// Makes a new sign-in on each call and drops the answer's code: a refused sign-in shows only as an
// empty token. The password goes out as its digest, as in the tests that call loginStandard
// themselves.
std::string signIn(const Account &account)
{
    User_Base_Data result;
    api().loginStandard(account.login, passwordDigest(account.password), result);
    return result.token;
}

// The queue entry of `uid`, or status -1 when the queue does not list him.
int queueStatus(const std::vector<Raise_Hand_Info> &queue, int64_t uid)
{
    // The queue holds the uid as decimal text, so the number is converted for the comparison. The
    // first match wins. The statuses the tests expect are 0 waiting, 1 agreed, 2 talking and 3
    // failed, which leaves -1 free for "not listed".
    for (const Raise_Hand_Info &entry : queue) {
        if (entry.accid == std::to_string(uid))
            return entry.status;
    }
    return -1;
}

// Stands in for the scripted teacher on its control socket: records every
// command line the school sends and answers each with "ok".
class TeacherStandIn : public QObject
{
public:
    // Command lines in order of arrival, without their line ends, from all connections together.
    // They come in through signals, so a test has to wait for a line rather than look for it right
    // after the request that causes it.
    QStringList lines;

    bool listen(const QString &path)
    {
        // A socket file left behind at this path would make listen() fail, so it is removed first.
        QLocalServer::removeServer(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                // A socket belongs to the server and would otherwise stay until the server is
                // destroyed. deleteLater puts the deletion off until the socket's own signal
                // handling is over.
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    // readyRead follows the arrival of bytes, not of lines: one signal may bring
                    // several commands or half of one. An unfinished line stays in the socket's
                    // buffer until its line end arrives.
                    while (socket->canReadLine()) {
                        lines << QString::fromUtf8(socket->readLine()).trimmed();
                        socket->write("ok\n");
                    }
                });
            }
        });
        // The handler is connected before listening starts, so no connection can come in unseen.
        // The result is false when the path cannot be used, and the caller has to check it.
        return m_server.listen(path);
    }

private:
    QLocalServer m_server;
};

} // namespace

// QtTest runs the private slots in the order they are declared, and they share one running school
// and its state. The check that the class has not started must therefore come before the test that
// starts it, and the restart comes last. The helpers above the slots use QVERIFY too, which on
// failure leaves only the helper: a caller that goes on afterwards must ask
// QTest::currentTestFailed().
class TestDemoWebApi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Declared after the data folder and so destroyed before it: a school still running at that
    // point is killed by QProcess before its folder is removed.
    QProcess m_school;
    // Holds the client's configuration. It must exist before startSchool(), which writes into it.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    // The content of school.json, read anew at each start. Accounts, class ids and addresses all
    // come from here, so nothing read from it is valid before startSchool() has succeeded.
    QJsonObject m_description;
    int m_courseId = 0;
    int m_classId = 0;
    int m_chapterId = 0;

    // Signs in again on each call. A test that sends several requests as one person keeps the
    // token in a variable.
    std::string tokenOf(const char *role) { return signIn(accountOf(m_description, role)); }

    // Starts the school on the test's data folder and points the client's
    // configuration at it.
    void startSchool()
    {
        // Standard output and standard error arrive as one stream, so the message of a failed
        // start also shows what the school wrote as errors.
        m_school.setProcessChannelMode(QProcess::MergedChannels);
        m_school.start(QStringLiteral("/usr/bin/python3"),
                       {qEnvironmentVariable("LUMO_DEMO_SCHOOL"), QStringLiteral("--data"), m_data.path(),
                        QStringLiteral("--free-ports"), QStringLiteral("--no-bots"), QStringLiteral("--media-server"),
                        qEnvironmentVariable("LUMO_MEDIA_SERVER")});
        QVERIFY(m_school.waitForStarted(lumo_test::kWaitMs));
        QByteArray output;
        // readAll() hands out each byte once, and "school ready" may be split over two reads, so
        // the condition itself collects the output. It also ends when the process does: a school
        // that fails at once is reported at once, not after the full wait.
        LUMO_WAIT_VERIFY((output += m_school.readAll()).contains("school ready") ||
                             m_school.state() != QProcess::Running,
                         lumo_test::kWaitMs, QString::fromUtf8(output));
        // The wait above ends for either of two reasons, and this tells them apart: without the
        // text, the school ended before it was ready.
        QVERIFY2(output.contains("school ready"), output.constData());

        QFile file(m_data.filePath(QStringLiteral("school.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the accounts' passwords, so neither group nor others may read it. Mode
        // 0600 leaves no bit of the mask and passes; 0644 leaves both and fails.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        m_description = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject classroom = m_description.value(QStringLiteral("classroom")).toObject();
        m_courseId = classroom.value(QStringLiteral("courseId")).toInt();
        m_classId = classroom.value(QStringLiteral("classId")).toInt();
        m_chapterId = classroom.value(QStringLiteral("chapterId")).toInt();

        // The client's settings are passed on just as the school describes them, key by key. Only
        // text values survive: toString() turns a JSON number or boolean into an empty string.
        QMap<QString, QString> config;
        const QJsonObject clientConfig = m_description.value(QStringLiteral("clientConfig")).toObject();
        for (auto it = clientConfig.begin(); it != clientConfig.end(); ++it)
            config.insert(it.key(), it.value().toString());
        m_folder->writeConfig(config);
        // With free ports, a second start may serve at other addresses than the first, so nothing
        // remembered from an earlier start may be used.
        CHttpClient::GetInstance()->clearAddressCache();
    }

    // SIGTERM stops the school and everything it started, with exit code 0.
    void stopSchool()
    {
        m_school.terminate();
        QVERIFY(m_school.waitForFinished(lumo_test::kWaitMs));
        // A process that SIGTERM simply kills counts as CrashExit. NormalExit therefore shows that
        // the school caught the signal and ended by itself, and only then does the exit code mean
        // anything.
        QCOMPARE(m_school.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_school.exitCode(), 0);
        QVERIFY(!QFile::exists(m_data.filePath(QStringLiteral("teacher.sock"))));
        // Prosody, started by the school, has ended too.
        QFile pidFile(m_data.filePath(QStringLiteral("prosody/prosody.pid")));
        // No pid file means there is no process to look for, and the check is passed over. A file
        // that is still there must name a process that has ended.
        if (pidFile.open(QIODevice::ReadOnly)) {
            const pid_t prosody = pid_t(pidFile.readAll().trimmed().toInt());
            // Unreadable text becomes 0, and kill(0, 0) would address the test's own process group
            // and succeed. The check keeps that from being taken for a running Prosody.
            QVERIFY(prosody > 0);
            // Signal 0 delivers nothing and only asks whether the process can be signalled. The
            // call fails once no process has this pid.
            QVERIFY(::kill(prosody, 0) != 0);
        }
    }

private slots:
    // The order matters: startSchool() needs a usable data folder and writes the client's
    // configuration into m_folder. If anything fails here, QtTest runs none of the test functions.
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        CHttpClient::setTimeoutsForTesting(lumo_test::kWaitMs, lumo_test::kWaitMs);
        startSchool();
    }

    void signInWithPasswordReadsTheProfile()
    {
        const Account student = accountOf(m_description, "student");
        User_Base_Data signedIn;
        api().loginStandard(student.login, passwordDigest(student.password), signedIn);
        QCOMPARE(signedIn.code, 0);
        QVERIFY(!signedIn.token.empty());

        // The sign-in answer is used only for its token. The profile is a second request made with
        // that token, which shows that the token really stands for this student.
        User_Base_Data profile;
        api().GetPersonalInfo(signedIn.token, profile);
        QCOMPARE(profile.code, 0);
        QCOMPARE(profile.uid, student.uid);
        QCOMPARE(profile.account, student.login);
        QCOMPARE(profile.phone, student.phone);
        QVERIFY(!profile.nickname.empty());

        User_Base_Data refused;
        // The right login with one character added to the password: a refusal must carry an error
        // code and no token.
        api().loginStandard(student.login, passwordDigest(student.password + "x"), refused);
        QVERIFY(refused.code != 0);
        QVERIFY(refused.token.empty());
    }

    // The code the school last told for `phone`, written as it arrived, from
    // its sms.log; empty when the last line is not for that phone.
    QString lastCode(const std::string &phone)
    {
        // Stands among the private slots but is not run as a test, because QtTest takes only slots
        // that return void and have no parameters. A log that cannot be opened gives an empty
        // code, like a last line for another phone.
        QFile log(m_data.filePath(QStringLiteral("logs/sms.log")));
        if (!log.open(QIODevice::ReadOnly))
            return QString();
        // The line end followed by $ ties the match to the end of the log, so an older code for
        // the same phone is not found once another line follows it. The phone is escaped because
        // it becomes part of the pattern, and it must be spelt as in the request: a code sent to
        // the bare number is not found under the "86-" form.
        return QRegularExpression(QStringLiteral("phone code for %1: (\\d{6})\\n$")
                                      .arg(QRegularExpression::escape(QString::fromStdString(phone))))
            .match(QString::fromUtf8(log.readAll()))
            .captured(1);
    }

    // The sign-in page sends the dialling code, "-" and the number. The code
    // goes to the school's console and its sms.log, never into the answer.
    void signInWithPhoneCode()
    {
        const Account student = accountOf(m_description, "student");
        const std::string phone = "86-" + student.phone;
        Request_Result sent;
        api().sendSMSIdentifyCode(phone, sent);
        QCOMPARE(sent.code, 0);
        // Read only after the request has been answered, and before any other code is sent, since
        // lastCode() looks at the last line alone.
        const std::string code = lastCode(phone).toStdString();
        QVERIFY(!code.empty());

        // The sign-in page takes any text as the code. A wrong try, in
        // digits or not, is told as such and leaves the code usable; the
        // right one uses it up.
        for (const std::string &wrongCode : {std::string(code == "000000" ? "111111" : "000000"),
                                             std::string("验证码")}) {
            // The try in digits is 000000, or 111111 when 000000 happens to be the code that was
            // sent, so it can never be right by chance.
            User_Base_Data wrong;
            api().loginPhone(phone, wrongCode, wrong);
            QVERIFY(wrong.token.empty());
            QCOMPARE(QString::fromStdString(wrong.msg), QStringLiteral("验证码错误或已过期"));
        }
        User_Base_Data signedIn;
        api().loginPhone(phone, code, signedIn);
        QCOMPARE(signedIn.code, 0);
        QVERIFY(!signedIn.token.empty());
        User_Base_Data profile;
        api().GetPersonalInfo(signedIn.token, profile);
        QCOMPARE(profile.uid, student.uid);
        // The same phone and code once more: the successful sign-in above used the code up, so no
        // second token is given.
        User_Base_Data replayed;
        api().loginPhone(phone, code, replayed);
        QVERIFY(replayed.token.empty());
    }

    // Every request that carries a phone reads it alike: the client's form
    // and the bare mainland number are the account's number; another dialling
    // code is another country's number, which no demo account has.
    void everyPhoneRequestReadsOneNumber_data()
    {
        // Each row runs the test below once. The role serves both to find the expected owner and,
        // when empty, to say that each request must treat the number as unknown.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("role"); // whose number it is; empty: nobody's
        const QString student = QString::fromStdString(accountOf(m_description, "student").phone);
        const QString classmate = QString::fromStdString(accountOf(m_description, "classmate1").phone);
        // The numbers come from the running school's description, not from constants. The rows for
        // nobody mostly vary the student's real number, so an answer that ignored or guessed the
        // dialling code would find his account and fail.
        QTest::newRow("client's form") << "86-" + student << "student";
        QTest::newRow("client's form, a classmate") << "86-" + classmate << "classmate1";
        QTest::newRow("bare mainland number") << student << "student";
        QTest::newRow("Hong Kong code") << "852-" + student << QString();
        QTest::newRow("one-digit code") << "1-" + student << QString();
        QTest::newRow("code run into the number") << "86" + student << QString();
        QTest::newRow("code twice") << "86-86-" + student << QString();
        QTest::newRow("code without number") << "86-" << QString();
        QTest::newRow("nobody's mainland number") << "86-13800000099" << QString();
    }

    void everyPhoneRequestReadsOneNumber()
    {
        QFETCH(QString, phone);
        QFETCH(QString, role);
        const std::string number = phone.toStdString();
        // The one switch for the expectations below: each answer is compared with it, so a request
        // that reads the number differently from the others fails in its own line.
        const bool known = !role.isEmpty();
        const Account student = accountOf(m_description, "student");
        // For a number nobody owns, the student stands in as owner. His password is a valid one,
        // so a refused sign-in is due to the number and not to the password.
        const Account owner = known ? accountOf(m_description, role.toLatin1().constData()) : student;

        Phone_Available_Result available;
        api().phoneIsAvailable(number, available);
        QCOMPARE(available.code, 0);
        // Available means free to register, hence the reverse of known: an account's number is
        // taken, a number without an account is free.
        QCOMPARE(available.result, !known);

        Query_By_Phone_Result query;
        api().queryByPhone(number, query);
        QCOMPARE(query.code, 0);
        // The size is checked before front() is used below, which must not be called on an empty
        // list.
        QCOMPARE(int(query.users.size()), known ? 1 : 0);
        if (known)
            QCOMPARE(query.users.front().account, QString::fromStdString(owner.login));

        // The number in the account field, with the owner's password (the
        // student's where nobody owns it).
        User_Base_Data byPassword;
        // The same sign-in call that takes a login name also takes a phone number, and reads it by
        // the same rule as the phone requests.
        api().loginStandard(number, passwordDigest(owner.password), byPassword);
        QCOMPARE(byPassword.token.empty(), !known);

        Request_Result sent;
        api().sendSMSIdentifyCode(number, sent);
        // No code is sent to a number without an account: the request itself is refused.
        QCOMPARE(sent.code == 0, known);
        if (!known) {
            // The student's own code does not open his account through a
            // number that is not his.
            api().sendSMSIdentifyCode("86-" + student.phone, sent);
            // The code is a real and unused one, sent to the student's proper number. The two
            // refusals below can then come only from the number it is presented with.
            QCOMPARE(sent.code, 0);
            const std::string code = lastCode("86-" + student.phone).toStdString();
            QVERIFY(!code.empty());
            Sms_Verify_Result verified;
            api().smsVerify(number, code, verified);
            QVERIFY(verified.code != 0);
            User_Base_Data byCode;
            api().loginPhone(number, code, byCode);
            QVERIFY(byCode.token.empty());
            // What follows needs a code sent to the row's own number, which a number without an
            // account never gets.
            return;
        }
        std::string code = lastCode(number).toStdString();
        QVERIFY(!code.empty());
        Sms_Verify_Result verified;
        api().smsVerify(number, code, verified);
        QCOMPARE(verified.code, 0);
        // A second code is requested so that the sign-in below has one of its own and does not
        // depend on whether smsVerify() uses a code up. lastCode() then finds the newer one, as it
        // reads only the last line.
        api().sendSMSIdentifyCode(number, sent);
        QCOMPARE(sent.code, 0);
        code = lastCode(number).toStdString();
        QVERIFY(!code.empty());
        User_Base_Data byCode;
        api().loginPhone(number, code, byCode);
        QCOMPARE(byCode.code, 0);
        User_Base_Data profile;
        api().GetPersonalInfo(byCode.token, profile);
        // The token must belong to the number's owner. For the classmate's row this shows that the
        // code opened his account and not the student's.
        QCOMPARE(profile.uid, owner.uid);
    }

    void courseListWithCoversAndChapters()
    {
        const std::string token = tokenOf("student");
        Course_Result courses;
        api().queryByStudent(token, 1, 10, courses);
        QCOMPARE(courses.code, 0);
        QCOMPARE(courses.count, 2);
        QCOMPARE(int(courses.courses.size()), 2);
        // The course with the demo classroom must be listed first; the position is part of the
        // check, not only the presence.
        QCOMPARE(courses.courses.front().id, m_courseId);
        for (const Course_Info &course : courses.courses) {
            QVERIFY(!course.title.empty());
            std::string picture;
            // The cover is a full address that the client fetches as it stands; Gets() returns 0
            // on success.
            QCOMPARE(CHttpClient::GetInstance()->Gets(course.cover, &picture), 0);
            // The first eight bytes of every PNG file. Comparing them tells a picture from an
            // error page, and a body shorter than eight bytes fails as well.
            QVERIFY2(picture.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0, course.cover.c_str());
        }

        Course_Result publicCourses;
        api().qryPublicCourse(std::string(), 1, 10, publicCourses);
        QCOMPARE(publicCourses.code, 0);
        QCOMPARE(int(publicCourses.courses.size()), 1);

        Chapter_List_Result chapters;
        api().queryChatperForFront(m_courseId, m_classId, chapters);
        QCOMPARE(chapters.code, 0);
        QCOMPARE(int(chapters.chapters.size()), 3);
        // The classroom's chapter is the second of the three. The size is checked first, since
        // at() throws when the position does not exist.
        QCOMPARE(chapters.chapters.at(1).id, m_chapterId);
    }

    void classroomEntryNamesRoomTeacherAndManager()
    {
        User_Live_Classroom_Data entry;
        api().liveEnter(tokenOf("student"), m_courseId, m_classId, false, false, -1, entry);
        QCOMPARE(entry.code, 0);
        const QJsonObject classroom = m_description.value(QStringLiteral("classroom")).toObject();
        // The client's record holds the chat room's id as text while school.json holds a number,
        // so the number is written out in decimal before comparing.
        QCOMPARE(QString::fromStdString(entry.roomInfo.chatroomId),
                 QString::number(classroom.value(QStringLiteral("chatRoomId")).toInt()));
        QCOMPARE(entry.teacherInfo.teacherIMAccount, std::to_string(accountOf(m_description, "teacher").uid));
        QCOMPARE(int(entry.managers.size()), 1);
        // Here the manager's accid is a number, unlike the teacher's IM account above and the
        // accid in the queue, which are text.
        QCOMPARE(entry.managers.front().accid, accountOf(m_description, "manager").uid);
        // publishUser is 0 while nobody teaches and the teacher's uid once the class has started.
        // The cast is there because QCOMPARE wants the same type on both sides.
        QCOMPARE(entry.publishUser, int64_t(0)); // the class has not started

        // Nobody without a valid sign-in is let in.
        User_Live_Classroom_Data stranger;
        // A made-up token instead of a missing one: the server has to look it up and refuse it.
        api().liveEnter("no-such-token", m_courseId, m_classId, false, false, -1, stranger);
        QVERIFY(stranger.code != 0);
    }

    // Only the class's teacher or manager changes the class; the students'
    // tokens are refused and change nothing. Anyone in the class reads the
    // queue. The teacher hears of a raised hand, of the student's push, in
    // and failed, and of his leaving the mic, so that the room can be told.
    void onlyTeacherOrManagerControlTheClass()
    {
        // Takes the place of the scripted teacher, whom --no-bots leaves out. It has to listen
        // before the first hand is raised, and being local it stops listening when the test
        // returns.
        TeacherStandIn teacherBot;
        QVERIFY(teacherBot.listen(m_data.filePath(QStringLiteral("teacher.sock"))));
        const std::string student = tokenOf("student");
        const std::string classmate = tokenOf("classmate1");
        const std::string teacher = tokenOf("teacher");
        const std::string manager = tokenOf("manager");
        const int64_t studentUid = accountOf(m_description, "student").uid;

        Request_Result started;
        api().liveStart(student, m_courseId, m_classId, m_chapterId, PublishType(1), started);
        QVERIFY(started.code != 0);
        User_Live_Classroom_Data entry;
        // The refusal alone is not enough: entering again shows that the student's attempt did not
        // start the class.
        api().liveEnter(student, m_courseId, m_classId, false, false, -1, entry);
        QCOMPARE(entry.publishUser, int64_t(0));

        Request_Result teacherStarted;
        api().liveStart(teacher, m_courseId, m_classId, m_chapterId, PublishType(1), teacherStarted);
        QCOMPARE(teacherStarted.code, 0);
        User_Live_Classroom_Data live;
        api().liveEnter(student, m_courseId, m_classId, false, false, -1, live);
        QCOMPARE(live.publishUser, accountOf(m_description, "teacher").uid);

        Raise_Hand_Result raised;
        api().raiseHand(student, m_courseId, m_classId, raised);
        QCOMPARE(raised.code, 0);
        QCOMPARE(queueStatus(raised.raiseHandList, studentUid), 0); // waiting
        // The whole list is compared, not just searched: the raised hand must bring exactly one
        // "hands", and the starts before it must have brought no command.
        LUMO_WAIT_COMPARE(teacherBot.lines, QStringList{QStringLiteral("hands")}, lumo_test::kWaitMs);

        Raise_Hand_Result forged;
        // From here to the teacher's reading of the queue, nothing may change: the classmate
        // cannot agree to the raised hand, and students can neither mute the room nor rewrite its
        // announcement.
        api().agreeInChannel(classmate, m_courseId, m_classId, std::to_string(studentUid), forged);
        QVERIFY(forged.code != 0);
        Request_Result muted;
        api().muteActivate(student, m_courseId, m_classId, muted);
        QVERIFY(muted.code != 0);
        Request_Result announced;
        api().modifyChatroomAnnouncement(classmate, m_courseId, m_classId, "prank", announced);
        QVERIFY(announced.code != 0);
        Raise_Hand_Result classmateReads;
        api().queryRaiseHandList(classmate, m_courseId, m_classId, classmateReads);
        QCOMPARE(classmateReads.code, 0);
        QCOMPARE(queueStatus(classmateReads.raiseHandList, studentUid), 0);
        Raise_Hand_Result strangerReads;
        api().queryRaiseHandList("no-such-token", m_courseId, m_classId, strangerReads);
        QVERIFY(strangerReads.code != 0);
        QVERIFY(strangerReads.raiseHandList.empty());
        Raise_Hand_Result queue;
        api().queryRaiseHandList(teacher, m_courseId, m_classId, queue);
        // Read after all the refused attempts: a status of 1 here would mean that the classmate's
        // call had taken effect in spite of its error code.
        QCOMPARE(queueStatus(queue.raiseHandList, studentUid), 0); // still waiting

        Raise_Hand_Result agreed;
        api().agreeInChannel(teacher, m_courseId, m_classId, std::to_string(studentUid), agreed);
        QCOMPARE(agreed.code, 0);
        QCOMPARE(queueStatus(agreed.raiseHandList, studentUid), 1); // agreed
        Raise_Hand_Result onMic;
        // The student reports this himself with his own token, once the teacher has agreed; his
        // entry moves from 1 to 2.
        api().inChannel(student, m_courseId, m_classId, onMic);
        QCOMPARE(queueStatus(onMic.raiseHandList, studentUid), 2); // talking
        const QString talking = QStringLiteral("talking %1").arg(studentUid);
        LUMO_WAIT_VERIFY(teacherBot.lines.contains(talking), lumo_test::kWaitMs,
                         teacherBot.lines.join(QLatin1Char(',')));
        StudentWheat_Result pushFailed;
        api().pushStreamFail(student, m_courseId, m_classId, pushFailed);
        QCOMPARE(pushFailed.code, 0);
        const QString failed = QStringLiteral("push-failed %1").arg(studentUid);
        LUMO_WAIT_VERIFY(teacherBot.lines.contains(failed), lumo_test::kWaitMs,
                         teacherBot.lines.join(QLatin1Char(',')));
        // The state is read with a separate request, so it shows what the school has stored: the
        // failed push leaves the entry in the queue with status 3 and does not remove it.
        Raise_Hand_Result afterFailure;
        api().queryRaiseHandList(student, m_courseId, m_classId, afterFailure);
        QCOMPARE(queueStatus(afterFailure.raiseHandList, studentUid), 3); // failed
        // Leaving the queue: the teacher hears of the student who had an
        // entry, so that the room drops it, and of nobody else.
        Raise_Hand_Result classmateLeft;
        // The classmate has no entry in the queue. His leaving is accepted all the same, but must
        // send the teacher nothing.
        api().outChannel(classmate, m_courseId, m_classId, classmateLeft);
        QCOMPARE(classmateLeft.code, 0);
        Raise_Hand_Result left;
        api().outChannel(student, m_courseId, m_classId, left);
        QCOMPARE(left.code, 0);
        QCOMPARE(queueStatus(left.raiseHandList, studentUid), -1);
        const QString leaving = QStringLiteral("left %1").arg(studentUid);
        LUMO_WAIT_VERIFY(teacherBot.lines.contains(leaving), lumo_test::kWaitMs,
                         teacherBot.lines.join(QLatin1Char(',')));
        // The classmate left before the student, so a wrong line about him has had time to arrive
        // by the time the student's line is seen. Exactly one "left" line may be there.
        QCOMPARE(teacherBot.lines.filter(QRegularExpression(QStringLiteral("^left "))), QStringList{leaving});

        Request_Result managerMuted;
        // The manager mutes and the teacher announces, so both roles are seen to have rights in
        // the class. Both changes are then read back through the student's entry.
        api().muteActivate(manager, m_courseId, m_classId, managerMuted);
        QCOMPARE(managerMuted.code, 0);
        Request_Result teacherAnnounced;
        api().modifyChatroomAnnouncement(teacher, m_courseId, m_classId, "今天讲循环", teacherAnnounced);
        QCOMPARE(teacherAnnounced.code, 0);
        User_Live_Classroom_Data changed;
        api().liveEnter(student, m_courseId, m_classId, false, false, -1, changed);
        QVERIFY(changed.mute);
        // A Chinese text, so the comparison also shows that UTF-8 comes through the request and
        // the answer unchanged.
        QCOMPARE(changed.roomInfo.announcement, std::string("今天讲循环"));

        Request_Result refusedStop;
        // Tried while the class is running, so that there is something to stop; the teacher's own
        // stop must still succeed afterwards.
        api().liveStop(classmate, m_courseId, m_classId, m_chapterId, refusedStop);
        QVERIFY(refusedStop.code != 0);
        Request_Result stopped;
        api().liveStop(teacher, m_courseId, m_classId, m_chapterId, stopped);
        QCOMPARE(stopped.code, 0);
        // The readers add to a record's lists: a fresh record for each read.
        User_Live_Classroom_Data ended;
        api().liveEnter(student, m_courseId, m_classId, false, false, -1, ended);
        QCOMPARE(ended.publishUser, int64_t(0));
        // Stopping the class also empties the queue, so a later class does not begin with old
        // hands.
        QVERIFY(ended.roomInfo.raiseHandList.empty());
    }

    // People show by name: every account's vCard, as the student's client
    // reads it from the IM server, holds its nickname and the avatar the web
    // API serves.
    void everyAccountHasANameCard()
    {
        const QJsonObject accounts = m_description.value(QStringLiteral("accounts")).toObject();
        const QJsonObject xmpp = m_description.value(QStringLiteral("xmpp")).toObject();
        const QJsonObject student = accounts.value(QStringLiteral("student")).toObject();
        QXmppConfiguration config;
        config.setUser(student.value(QStringLiteral("imAccount")).toString());
        config.setDomain(xmpp.value(QStringLiteral("domain")).toString());
        config.setHost(QStringLiteral("127.0.0.1"));
        config.setPort(quint16(xmpp.value(QStringLiteral("port")).toInt()));
        config.setPassword(student.value(QStringLiteral("imPassword")).toString());
        // Without TLS the connection fails instead of going on in the clear. The server's
        // certificate is checked against the school's own CA, set in the next line.
        config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
        config.setCaCertificates(QSslCertificate::fromPath(m_description.value(QStringLiteral("ca")).toString()));
        config.setAutoReconnectionEnabled(false);
        QXmppClient client;
        // Keyed by account, so a card that arrives twice replaces itself and the number of entries
        // counts accounts, not answers.
        QMap<QString, QStringList> cards; // account -> nickname, address
        connect(client.findExtension<QXmppVCardManager>(), &QXmppVCardManager::vCardReceived, this,
                [&](const QXmppVCardIq &card) {
                    // The server answers for the own account without a sender.
                    const QString from = card.from().isEmpty() ? config.jidBare() : card.from();
                    // Keeps the part of the address before the "@": "anna@host/phone" becomes
                    // "anna". This matches the imAccount values the cards are looked up by below.
                    cards.insert(from.section(QLatin1Char('@'), 0, 0), {card.nickName(), card.url()});
                });
        bool online = false;
        connect(&client, &QXmppClient::connected, this, [&] { online = true; });
        client.connectToServer(config);
        // The cards can be requested only over an established session, so the loop below must not
        // start earlier.
        LUMO_WAIT_VERIFY(online, lumo_test::kWaitMs, QStringLiteral("the student's IM client did not connect"));
        for (const QJsonValue &account : accounts) {
            client.findExtension<QXmppVCardManager>()->requestVCard(
                account.toObject().value(QStringLiteral("imAccount")).toString() + QLatin1Char('@') +
                xmpp.value(QStringLiteral("domain")).toString());
        }
        // The answers come one by one through the signal. Nothing is compared until there is a
        // card for each account.
        LUMO_WAIT_COMPARE(cards.size(), accounts.size(), lumo_test::kWaitMs);
        for (const QJsonValue &value : accounts) {
            const QJsonObject account = value.toObject();
            // The parentheses around the list are needed: the preprocessor does not treat braces
            // as a group, so the comma inside would give QCOMPARE a third argument.
            QCOMPARE(cards.value(account.value(QStringLiteral("imAccount")).toString()),
                     (QStringList{account.value(QStringLiteral("nick")).toString(),
                                  account.value(QStringLiteral("avatar")).toString()}));
        }
        QVERIFY(accounts.value(QStringLiteral("teacher"))
                    .toObject()
                    .value(QStringLiteral("avatar"))
                    .toString()
                    .endsWith(QStringLiteral("/avatars/100010.png")));
        client.disconnectFromServer();
    }

    void updateDocumentOffersNoUpdate()
    {
        // The address is taken from the client's configuration as startSchool() wrote it, so the
        // test covers that setting as well as the document.
        std::string document;
        QCOMPARE(CHttpClient::GetInstance()->Gets(
                     ClientConfig::instance().value(QStringLiteral("update/document")).toStdString(), &document),
                 0);
        // The document names the very version this build carries, so there is nothing newer to
        // offer. Invalid JSON reads as an empty version and fails the comparison.
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(document))
                     .object()
                     .value(QStringLiteral("version"))
                     .toString(),
                 QStringLiteral(LUMO_BUILT_IN_VERSION));
    }

    // --console reads the teacher's commands from whatever stdin is, here a
    // file; without a teacher each gets an error answer and the school runs on.
    void consoleReadsCommandsFromAnyInput()
    {
        // A second school runs beside the shared one. It gets its own data folder and free ports
        // so that the two do not disturb each other.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString commands = data.filePath(QStringLiteral("commands.txt"));
        QFile file(commands);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("status\n");
        // Closed before the school starts, so that the command is really in the file and not still
        // in a write buffer.
        file.close();
        QProcess school;
        school.setProcessChannelMode(QProcess::MergedChannels);
        school.setStandardInputFile(commands);
        school.start(QStringLiteral("/usr/bin/python3"),
                     {qEnvironmentVariable("LUMO_DEMO_SCHOOL"), QStringLiteral("--data"),
                      data.filePath(QStringLiteral("school")), QStringLiteral("--free-ports"),
                      QStringLiteral("--no-bots"), QStringLiteral("--console"), QStringLiteral("--media-server"),
                      qEnvironmentVariable("LUMO_MEDIA_SERVER")});
        QVERIFY(school.waitForStarted(lumo_test::kWaitMs));
        QByteArray output;
        // Collects the output as startSchool() does, and likewise ends early if the school does.
        LUMO_WAIT_VERIFY((output += school.readAll()).contains("error the teacher does not answer") ||
                             school.state() != QProcess::Running,
                         lumo_test::kWaitMs, QString::fromUtf8(output));
        // The input ended right after its one command. The school must still be running: neither
        // the error answer nor the end of the input may stop it.
        QVERIFY2(school.state() == QProcess::Running, output.constData());
        school.terminate();
        QVERIFY(school.waitForFinished(lumo_test::kWaitMs));
        QCOMPARE(school.exitCode(), 0);
    }

    // A second start keeps the CA, the passwords and the accounts' state.
    void secondStartReusesTheData()
    {
        QFile ca(m_data.filePath(QStringLiteral("ca/ca.pem")));
        QVERIFY(ca.open(QIODevice::ReadOnly));
        // Read before the school stops, as the state to compare with; the same goes for the
        // student's account below.
        const QByteArray firstCa = ca.readAll();
        ca.close();
        const Account before = accountOf(m_description, "student");
        stopSchool();
        // A failed QVERIFY in stopSchool() returns only from that method. Without this check the
        // test would start a second school on the data of one that may still be running.
        if (QTest::currentTestFailed())
            return;
        startSchool();
        if (QTest::currentTestFailed())
            return;
        // Opened anew, so the comparison reads the file as the second start left it.
        QVERIFY(ca.open(QIODevice::ReadOnly));
        QCOMPARE(ca.readAll(), firstCa);
        // startSchool() has replaced m_description, so this compares the new description with the
        // account saved before the stop.
        QCOMPARE(accountOf(m_description, "student").password, before.password);
        // Signs in with the saved login and password, which shows that the school accepts the old
        // password and does not merely list it.
        QVERIFY(!signIn(before).empty());
    }

    void cleanupTestCase()
    {
        // The school may never have started or may already have been stopped by a test that failed
        // half-way; stopping it again would only add a misleading failure.
        if (m_school.state() == QProcess::Running)
            stopSchool();
        m_folder.reset();
    }
};

// A main with QCoreApplication: sockets, processes and signals get their event loop, and no
// display is needed.
QTEST_GUILESS_MAIN(TestDemoWebApi)
#include "tst_web_api.moc"
