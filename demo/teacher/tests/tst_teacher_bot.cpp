// The demo school's scripted teacher and classmate (demo/teacher/teacher.py,
// started with --manual and driven through the teacher's control socket)
// against a private Prosody, heard by a student through the client's own IM
// layer: the whole MsgBridge on the "xmpp" backend. What the bridge signals is
// what the main program acts on, so this proves the bots speak what the client
// reads. A second classmate, on the bare XMPP backend, shows who really sent
// the prank agreement and, with its own messages, that a muted room refuses a
// student's words. The functions run in order and share the server, the bots
// and the clients.

#include "teacher_bot_fixture.h"

#include <nim/nim_json.h>

#include <QCryptographicHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

using namespace teacher_bot_test;

class TstTeacherBot : public QObject
{
    Q_OBJECT

    School school;
    BotProcess teacherBot, classmateBot;
    std::unique_ptr<Student> student;
    std::unique_ptr<xmpp_test::Peer> observer;

    QString teacher(const QString &command) { return ask(school.teacherSocket(), command); }

    QVariant onMic() { return statusOf(teacher(QStringLiteral("status")))[QStringLiteral("onMic")].toVariant(); }

    // The student raises his hand again and the teacher lets him on the mic.
    void putTheStudentOnTheMic()
    {
        const int agreedBefore = student->agreed.size();
        QCOMPARE(student->raiseHand(), 200);
        QVERIFY(lumo_test::waitFor(
            [&] {
                return statusOf(teacher(QStringLiteral("status")))[QStringLiteral("raisedHands")].toVariant() ==
                       QVariantList{kStudent};
            },
            kWaitMs));
        QCOMPARE(teacher(QStringLiteral("agree")), QStringLiteral("ok agreed 9003"));
        LUMO_WAIT_COMPARE(student->agreed.size(), agreedBefore + 1, kWaitMs);
        QCOMPARE(onMic(), QVariant(QVariantList{kStudent}));
    }

    // The observer's room text: the room's answer to it, 200 taken or 403 refused.
    int observerSays(const std::string &clientId)
    {
        nim_chatroom::ChatRoomMessage message;
        message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
        message.client_msg_id_ = clientId;
        message.msg_attach_ = "我也说一句";
        observer->call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
            "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kRoom, nim_json::chatRoomMessageToJson(message)});
        int code = 0;
        observer->waitEvent<nim_api::SendAckResult>(
            "nim_chatroom_reg_send_msg_ack_cb", 0,
            [&](const auto &ack) {
                if (ack.message.client_msg_id_ != clientId)
                    return false;
                code = ack.error_code;
                return true;
            },
            kWaitMs);
        return code;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(school.start());
        QVERIFY(teacherBot.start({QStringLiteral("--school"), school.schoolFile(), QStringLiteral("--manual")}));
        QVERIFY(classmateBot.start(
            {QStringLiteral("--school"), school.schoolFile(), QStringLiteral("--role"), QStringLiteral("classmate")}));
        QVERIFY2(joined(school.teacherSocket()), "the teacher bot did not get into the class room");
        QVERIFY2(joined(school.classmateSocket()), "the classmate bot did not get into the class room");
        const auto othersMayUse = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(school.teacherSocket()).permissions() & othersMayUse, QFileDevice::Permissions());

        observer = std::make_unique<xmpp_test::Peer>(school.server().settings());
        QVERIFY(observer->login(kObserver.toStdString(), password(kObserver).toStdString()));
        QVERIFY(observer->enter(kRoom));
        student = std::make_unique<Student>();
        QVERIFY(student->enter(school.server().settings()));
    }

    // The member list shows the teacher as a teacher (role 1 would be a
    // supervisor), with the picture the school serves for him.
    void theTeacherIsListedWithHisRoleAndPicture()
    {
        QCOMPARE(student->bridge().ChatRoom_GetMembersOnlineAsync(0, 1), 200);
        QCOMPARE(student->bridge().ChatRoom_GetMembersOnlineAsync(0, 2), 200);
        auto teacherEntry = [&] {
            for (const IM_help::ClassRoomMemberInfo &member : student->members) {
                if (member.accid == kTeacher.toStdString())
                    return member;
            }
            return IM_help::ClassRoomMemberInfo();
        };
        LUMO_WAIT_VERIFY(!teacherEntry().accid.empty(), kWaitMs, QString());
        QCOMPARE(teacherEntry().roleType, 3);
        QCOMPARE(QString::fromStdString(teacherEntry().headIcon), kTeacherAvatar);
    }

    void theClassStarts()
    {
        QCOMPARE(teacher(QStringLiteral("start")), QStringLiteral("ok class started"));
        LUMO_WAIT_COMPARE(student->starts, QStringList{QStringLiteral("9001 1 7 王老师")}, kWaitMs);
    }

    void theTeacherGreetsAndAnnounces()
    {
        QCOMPARE(teacher(QStringLiteral("say 同学们好")), QStringLiteral("ok said"));
        LUMO_WAIT_COMPARE(student->texts, QStringList{QStringLiteral("9001 同学们好")}, kWaitMs);
        QCOMPARE(teacher(QStringLiteral("announce 今天讲分数")), QStringLiteral("ok announced"));
        LUMO_WAIT_COMPARE(student->announcements, QStringList{QStringLiteral("9001 今天讲分数")}, kWaitMs);
    }

    // The picture arrives as a picture, and its address serves exactly the
    // bytes the attachment describes.
    void thePictureArrivesAndDownloads()
    {
        const QString answer = teacher(QStringLiteral("picture"));
        QVERIFY2(answer.startsWith(QLatin1String("ok https://")), qPrintable(answer));
        LUMO_WAIT_COMPARE(student->pictures.size(), 1, kWaitMs);
        QVERIFY(student->pictures.first().startsWith(kTeacher + QLatin1Char(' ')));
        nim::IMImage image;
        QVERIFY(nim_json::imageFromJson(student->pictures.first().mid(kTeacher.size() + 1).toStdString(), image));
        QCOMPARE(QString::fromStdString(image.url_), answer.mid(3));

        QNetworkAccessManager network;
        QNetworkRequest get(QUrl(QString::fromStdString(image.url_)));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(school.server().settings().caBundle);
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
        QCOMPARE(student->raiseHand(), 200);
        QVERIFY(lumo_test::waitFor(
            [&] {
                return statusOf(teacher(QStringLiteral("status")))[QStringLiteral("raisedHands")].toVariant() ==
                       QVariantList{kStudent};
            },
            kWaitMs));
        QTest::qWait(1500);
        QCOMPARE(student->agreed, QStringList());

        QCOMPARE(teacher(QStringLiteral("agree")), QStringLiteral("ok agreed 9003"));
        LUMO_WAIT_COMPARE(student->agreed, QStringList{kStudent}, kWaitMs);
        const QJsonObject status = statusOf(teacher(QStringLiteral("status")));
        QCOMPARE(status[QStringLiteral("onMic")].toVariant(), QVariant(QVariantList{kStudent}));
        QCOMPARE(status[QStringLiteral("raisedHands")].toVariant(), QVariant(QVariantList()));
    }

    // The web API's word that the student's push is in: the room hears that
    // he is talking, once, and the student's own client takes it from the
    // teacher. Nobody else is announced.
    void theStudentsStreamIsAnnounced()
    {
        QCOMPARE(teacher(QStringLiteral("talking 9003")), QStringLiteral("ok announced 9003 talking"));
        LUMO_WAIT_COMPARE(student->talking, QStringList{QStringLiteral("9003 小明")}, kWaitMs);
        QCOMPARE(teacher(QStringLiteral("talking 9003")), QStringLiteral("ok 9003 was announced already"));
        const QString notOnTheMic = teacher(QStringLiteral("talking 9002"));
        QVERIFY2(notOnTheMic.startsWith(QLatin1String("error")), qPrintable(notOnTheMic));
    }

    // A failed push: the room hears of it and the teacher tells the student
    // in the chat what to do.
    void aFailedPushIsAnnouncedAndExplained()
    {
        QCOMPARE(teacher(QStringLiteral("push-failed 9003")), QStringLiteral("ok announced 9003 failed"));
        LUMO_WAIT_COMPARE(student->pushFailures, QStringList{kStudent}, kWaitMs);
        LUMO_WAIT_VERIFY(
            student->texts.contains(QStringLiteral("9001 小明，你的麦克风没有连接上，请检查麦克风设备后重新举手。")),
            kWaitMs, student->texts.join(QLatin1Char('\n')));
        QCOMPARE(student->talking.size(), 1);
        QCOMPARE(statusOf(teacher(QStringLiteral("status")))[QStringLiteral("onMic")].toVariant(),
                 QVariant(QVariantList()));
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
        LUMO_WAIT_VERIFY(student->texts.contains(QStringLiteral("9001 继续上课")), kWaitMs, QString());
        QCOMPARE(student->agreed, QStringList{kStudent});
    }

    // The web API's word that the student left the mic: the room hears it
    // from the teacher, and the student's bridge raises it, so that his
    // on-mic entry goes. Nobody else is announced.
    void aStudentWhoLeftTheMicIsAnnounced()
    {
        putTheStudentOnTheMic();
        QCOMPARE(teacher(QStringLiteral("left 9003")), QStringLiteral("ok announced 9003 left"));
        LUMO_WAIT_COMPARE(student->leftMic, QStringList{QStringLiteral("9003 小明")}, kWaitMs);
        QCOMPARE(onMic(), QVariant(QVariantList()));
        const QString neverOnTheMic = teacher(QStringLiteral("left 9002"));
        QVERIFY2(neverOnTheMic.startsWith(QLatin1String("error")), qPrintable(neverOnTheMic));
    }

    // The teacher takes the student off the mic: the room hears the kick
    // (the student's client stops his microphone on it), once, and not as a
    // student's own leave of the mic.
    void theTeacherTakesTheStudentOffTheMic()
    {
        putTheStudentOnTheMic();
        const int leavesBefore = student->leftMic.size();
        QCOMPARE(teacher(QStringLiteral("kick 9003")), QStringLiteral("ok took 9003 off the mic"));
        LUMO_WAIT_COMPARE(student->takenOff, QStringList{QStringLiteral("9003 小明")}, kWaitMs);
        QCOMPARE(onMic(), QVariant(QVariantList()));
        const QString again = teacher(QStringLiteral("kick 9003"));
        QVERIFY2(again.startsWith(QLatin1String("error")), qPrintable(again));
        QCOMPARE(student->leftMic.size(), leavesBefore);
    }

    // The mute is the server's: while it holds, a student's words are
    // refused, whatever client sends them; the teacher still speaks.
    void theRoomIsMutedAndUnmuted()
    {
        QCOMPARE(observerSays("before-mute"), 200);
        QCOMPARE(teacher(QStringLiteral("mute")), QStringLiteral("ok muted"));
        LUMO_WAIT_COMPARE(student->mutes, QList<bool>{true}, kWaitMs);
        QCOMPARE(observerSays("while-muted"), 403);
        QCOMPARE(teacher(QStringLiteral("say 安静")), QStringLiteral("ok said"));
        QCOMPARE(teacher(QStringLiteral("unmute")), QStringLiteral("ok unmuted"));
        LUMO_WAIT_COMPARE(student->mutes, (QList<bool>{true, false}), kWaitMs);
        QCOMPARE(observerSays("after-unmute"), 200);
    }

    void aPrivateMessageIsAnsweredWithAQuote()
    {
        std::string text = "老师，分数怎么约分？";
        QVERIFY(student->bridge().Talk_SendTextMsg(kTeacher.toStdString(), "小明", "", text, "s-p2p-1"));
        LUMO_WAIT_COMPARE(student->privateMessages.size(), 1, kWaitMs);
        QCOMPARE(student->privateMessages.first().senderId, kTeacher.toStdString());
        QVERIFY2(QString::fromStdString(student->privateMessages.first().content)
                     .contains(QStringLiteral("「老师，分数怎么约分？」")),
                 student->privateMessages.first().content.c_str());
        const QJsonObject last =
            statusOf(teacher(QStringLiteral("status")))[QStringLiteral("lastPrivateMessage")].toObject();
        QCOMPARE(last[QStringLiteral("from")].toString(), kStudent);
        QCOMPARE(last[QStringLiteral("text")].toString(), QString::fromStdString(text));
    }

    void theClassEnds()
    {
        QCOMPARE(teacher(QStringLiteral("end")), QStringLiteral("ok class over"));
        LUMO_WAIT_COMPARE(student->overs, QList<qint64>{kCourse}, kWaitMs);
        QCOMPARE(statusOf(teacher(QStringLiteral("status")))[QStringLiteral("class")].toString(),
                 QStringLiteral("over"));
        QCOMPARE(teacher(QStringLiteral("end")), QStringLiteral("error the class is not live"));
    }

    void theTeacherComesBackAfterTheServerRestarts()
    {
        QVERIFY(school.server().stop());
        QVERIFY(lumo_test::waitFor(
            [&] { return !statusOf(teacher(QStringLiteral("status")))[QStringLiteral("joined")].toBool(); }, kWaitMs));
        QCOMPARE(teacher(QStringLiteral("say 有人吗")), QStringLiteral("error not in the class room"));
        QVERIFY(school.server().start());
        QVERIFY(joined(school.teacherSocket()));
        LUMO_WAIT_COMPARE(student->roomEntries(), 2, kWaitMs);
        QCOMPARE(teacher(QStringLiteral("say 我回来了")), QStringLiteral("ok said"));
        LUMO_WAIT_VERIFY(student->texts.contains(QStringLiteral("9001 我回来了")), kWaitMs, QString());
    }

    void commandsThatCannotBeDoneAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answerStart");
        QTest::newRow("unknown") << QStringLiteral("dance") << QStringLiteral("error unknown command");
        QTest::newRow("say nothing") << QStringLiteral("say") << QStringLiteral("error say needs a text");
        QTest::newRow("uid no number") << QStringLiteral("forge-agree 9003;rm") << QStringLiteral("error forge-agree");
        QTest::newRow("leave of no number")
            << QStringLiteral("left 9003;rm") << QStringLiteral("error needs a student's numeric uid");
        QTest::newRow("kick nobody") << QStringLiteral("kick") << QStringLiteral("error kick needs a text");
        QTest::newRow("status with text") << QStringLiteral("status now") << QStringLiteral("error status takes");
    }

    void commandsThatCannotBeDoneAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, answerStart);
        const QString answer = teacher(command);
        QVERIFY2(answer.startsWith(answerStart), qPrintable(answer));
    }

    // A server whose certificate the school's CA did not issue is not the
    // school's: the bot gives up at once, so the school sees it end.
    void anUntrustedServerEndsTheBot()
    {
        const QString school = this->school.schoolFileTrusting(QStringLiteral(LUMO_SOURCE_DIR) +
                                                               QStringLiteral("/tests/data/other-ca.pem"));
        QVERIFY(!school.isEmpty());
        BotProcess untrusting;
        QVERIFY(untrusting.start({QStringLiteral("--school"), school, QStringLiteral("--manual")}));
        QCOMPARE(untrusting.exitCode(kWaitMs), 1);
    }

    void theBotsStopCleanly()
    {
        QVERIFY(teacherBot.stop());
        QVERIFY(classmateBot.stop());
        QVERIFY(!QFileInfo::exists(school.teacherSocket()));
        QVERIFY(!QFileInfo::exists(school.classmateSocket()));
    }

    void cleanupTestCase()
    {
        student.reset();
        observer.reset();
        teacherBot.stop();
        classmateBot.stop();
        school.server().stop();
    }
};

QTEST_MAIN(TstTeacherBot)
#include "tst_teacher_bot.moc"
