// A private message whose send has no answer yet when the student leaves the
// client, by the roads the client takes: 退出当前账号 and the tray's 退出 end
// the process through the adapter's own way out, which runs no sign-out of
// the IM layer. The adapter on the XMPP backend, through a relay the test
// makes silent before the send; the partner a peer on a backend of its own.
// The client's next start (a new backend on the same records) must show the
// message failed, and one resend from there must reach the partner once.

#include "link_relay.h"
#include "received_talk.h"
#include "shell_fixture.h"
#include "xmpp_peer.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>
#include <test_support/wait_for.h>

#include <QImage>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace shell_test;
using namespace xmpp_test;

namespace {

const QString kPassword = QStringLiteral("im-pw");
constexpr int kSignedIn = 1; // the IM client's login state

// The IM login's result belongs to the sign-in (it goes on to the home
// window, which this test does not build): not run here.
bool runsHere(const char *slot)
{
    return qstrcmp(slot, "slot_IM_LoginCallback") != 0;
}

// The adapter's IM layer has handled what was asked of it before.
bool imCaughtUp()
{
    auto answered = std::make_shared<std::atomic_bool>(false);
    nim::SystemMsg::QueryUnreadCount([answered](const nim_api::SysMsgUnreadResult &) { *answered = true; });
    return lumo_test::waitFor([&] { return answered->load(); }, lumo_test::kWaitMs);
}

int rowStatus(Peer &student, const QString &partner)
{
    nim_api::SessionListResult sessions;
    if (!student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions))
        return -2;
    for (const nim::SessionData &s : sessions.sessions.sessions_) {
        if (s.id_ == partner.toStdString())
            return int(s.msg_status_);
    }
    return -1;
}

} // namespace

class PrivateSendAtQuitTest : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    std::unique_ptr<LinkRelay> relay;
    // One program folder for the whole program: the IM layer, as in the
    // client, lives as long as the process and keeps its records there.
    std::unique_ptr<ShellFixture> shell;

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(server.addUsers({"3001", "3002", "3003", "3004", "3005", "3006"}, kPassword));
        relay = std::make_unique<LinkRelay>(server.clientPort());
        QVERIFY(relay->port() != 0);
        shell = std::make_unique<ShellFixture>();
        QMap<QString, QString> config =
            lumo_test::webApiConfig(shell->api, shell->plain, FixtureServer::caCertificatePath());
        nim_backend::XmppSettings through = server.settings();
        through.port = relay->port();
        const QMap<QString, QString> im = clientConfigFor(through);
        for (auto it = im.cbegin(); it != im.cend(); ++it)
            config.insert(it.key(), it.value());
        // The silent link is not given up while the test runs.
        config.insert(QStringLiteral("im/xmppKeepAliveInterval"), QStringLiteral("120"));
        config.insert(QStringLiteral("im/xmppKeepAliveTimeout"), QStringLiteral("110"));
        shell->folder.writeConfig(config);
    }

    void aSendWithoutAnswerIsKeptAcrossTheWayOut_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("mate");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("signOut"); // 退出当前账号 (a new copy starts), else the tray's 退出
        QTest::newRow("a text, then 退出当前账号") << "3001"
                                                   << "3002" << false << true;
        QTest::newRow("a text, then the tray's 退出") << "3003"
                                                      << "3004" << false << false;
        QTest::newRow("a picture, then 退出当前账号") << "3005"
                                                      << "3006" << true << true;
    }

    void aSendWithoutAnswerIsKeptAcrossTheWayOut()
    {
        QFETCH(QString, student);
        QFETCH(QString, mate);
        QFETCH(bool, picture);
        QFETCH(bool, signOut);
        const std::string clientId = picture ? "P" : "S";
        auto tips = std::make_shared<ScriptedTips::State>();
        auto starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        MainApapter *adapter = adapterWithSeams(tips, starts);
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->uidText = student;
        own->nickname = QStringLiteral("小林");
        own->imPassword = kPassword;
        adapter->setSlotWatcherForTesting(&runsHere);
        MainApapterTestAccess::buildNet(*adapter);
        MainApapterTestAccess::buildIm(*adapter);
        MsgBridge *bridge = MainApapterTestAccess::im(*adapter);
        QVERIFY(bridge);
        QCOMPARE(bridge->Login_DoLogin(student.toStdString(), kPassword.toStdString()), 200);
        QVERIFY(lumo_test::waitFor([] { return nim::Client::GetLoginState() == kSignedIn; }, lumo_test::kWaitMs));

        Peer partner(server.settings());
        QVERIFY(partner.login(mate.toStdString(), kPassword.toStdString()));
        // A first word passes both ways, then the link goes silent.
        sendText(partner, student.toStdString(), "m0");
        QVERIFY(taken(partner, 1));
        adapter->slot_ChatInterfaceAdapter_SecretlySendText(mate, QStringLiteral("同学"), QString(),
                                                            QStringLiteral("s0"), QStringLiteral("s0"), QString());
        LUMO_WAIT_COMPARE(timesReceived(partner, "s0"), 1, lumo_test::kWaitMs);
        QVERIFY(imCaughtUp());
        relay->silence();

        QString picturePath;
        if (picture) {
            QImage image(12, 8, QImage::Format_RGB32);
            image.fill(QColor(40, 90, 200));
            picturePath = shell->folder.filePath(QStringLiteral("photo.png"));
            QVERIFY(image.save(picturePath));
            adapter->slot_ChatInterfaceAdapter_SecretlySendImage(mate, QStringLiteral("同学"), QString(), picturePath,
                                                                 QString::fromStdString(clientId), QString());
        } else {
            adapter->slot_ChatInterfaceAdapter_SecretlySendText(mate, QStringLiteral("同学"), QString(),
                                                                QStringLiteral("S"), QString::fromStdString(clientId),
                                                                QString());
        }
        QVERIFY(imCaughtUp());
        adapter->ClientWantQuit(!signOut);
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
        QCOMPARE(starts->size(), signOut ? 1 : 0);

        // The next start: a new IM backend on the same records.
        nim_backend::XmppSettings next = server.settings();
        next.recordsPath = shell->folder.filePath(QStringLiteral("imRecords.db"));
        Peer again(next);
        QVERIFY(again.login(student.toStdString(), kPassword.toStdString()));
        const QString shown = picture ? QStringLiteral("[picture]") : QStringLiteral("S");
        QCOMPARE(openingPageText(again, mate.toStdString()), shown + QStringLiteral("! s0 m0"));
        LUMO_WAIT_COMPARE(rowStatus(again, mate), int(nim::kNIMMsgLogStatusSendFailed), lumo_test::kWaitMs);

        // One resend from there: the partner has it once.
        nim::IMMessage resend;
        resend.receiver_accid_ = mate.toStdString();
        resend.session_type_ = nim::kNIMSessionTypeP2P;
        resend.client_msg_id_ = clientId;
        if (picture) {
            nim_api::MsgLogQueryResult page;
            QVERIFY(again.callAndWait("nim_msglog_query_msg_async",
                                      nim_api::MsgLogQueryArgs{mate.toStdString(), nim::kNIMSessionTypeP2P, 1, 0},
                                      page));
            QVERIFY(!page.result.msglogs_.empty());
            const QString kept = QString::fromStdString(page.result.msglogs_.front().local_res_path_);
            QVERIFY2(QFileInfo(kept).isFile() && kept != picturePath, qPrintable(kept));
            // The bubble's resend names the picture's file, which the bridge
            // describes anew (no address yet).
            nim::IMImage image;
            image.display_name_ = QFileInfo(kept).fileName().toStdString();
            image.file_extension_ = "png";
            resend.type_ = nim::kNIMMessageTypeImage;
            resend.attach_ = nim_json::imageToJson(image);
            resend.local_res_path_ = kept.toStdString();
        } else {
            resend.content_ = "S";
        }
        again.call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{resend});
        auto sentOnce = [&] {
            int sent = 0;
            for (const nim::SendMessageArc &ack : again.events<nim::SendMessageArc>("nim_talk_reg_ack_cb"))
                sent += ack.msg_id_ == clientId && ack.rescode_ == nim::kNIMResSuccess;
            return sent;
        };
        LUMO_WAIT_COMPARE(sentOnce(), 1, lumo_test::kWaitMs);
        sendText(again, mate.toStdString(), "after");
        LUMO_WAIT_COMPARE(timesReceived(partner, "after"), 1, lumo_test::kWaitMs);
        QCOMPARE(timesReceived(partner, clientId), 1);
        if (picture) {
            for (const auto &m : partner.events<nim::IMMessage>("nim_talk_reg_receive_cb")) {
                nim::IMImage got;
                if (m.client_msg_id_ == clientId && nim_json::imageFromJson(m.attach_, got))
                    QVERIFY2(QString::fromStdString(got.url_).startsWith(QLatin1String("https://")), got.url_.c_str());
            }
        }
    }

    void cleanup()
    {
        // The process's IM layer still holds the account (nothing signed it
        // out, as in the client): the next row signs in anew.
        relay->cut();
        auto out = std::make_shared<std::atomic_bool>(false);
        nim::Client::Logout(nim::kNIMLogoutChangeAccout, [out](const nim_api::LogoutResult &) { *out = true; });
        QVERIFY(lumo_test::waitFor([&] { return out->load(); }, lumo_test::kWaitMs));
        QVERIFY(MainApapter::resetForTesting());
    }

    void cleanupTestCase()
    {
        shell.reset();
        relay.reset();
        server.stop();
    }
};

QTEST_MAIN(PrivateSendAtQuitTest)
#include "tst_private_send_at_quit.moc"
