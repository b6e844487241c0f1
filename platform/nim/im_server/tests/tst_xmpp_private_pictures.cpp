// Private pictures against a private Prosody: a picture goes as XMPP clients
// share a file (the upload's address as the body and as out-of-band data,
// beside the client's own element), so the server archives it and it reaches
// a partner on this client live, after his outage, in his history pages, in
// his session row and unread count; a plain XMPP client gets a link, and a
// picture such a client shares from the chat server shows here as a
// picture (one elsewhere as a link). A picture whose send
// failed is kept with its file: after a restart its chat shows it failed from
// that file, and one press sends it once, as does a press while it uploads.

#include "link_relay.h"
#include "received_talk.h"
#include "xmpp_peer.h"

#include <nim/nim_json.h>

#include <test_support/wait_for.h>

#include <QCryptographicHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kDisconnected = "nim_client_reg_disconnect_cb";
const char *kRelogin = "nim_client_reg_auto_relogin_cb";
const char *kAck = "nim_talk_reg_ack_cb";

// A small picture in `dir`; its bytes in `bytes`.
QString makePicture(const QTemporaryDir &dir, const QString &name, QByteArray &bytes)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    const QString path = dir.filePath(name);
    if (!image.save(path))
        return QString();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    bytes = file.readAll();
    return path;
}

// A private picture as the IM bridge hands it over: the file's digest, size
// and pixel size in the attachment, the file as the local resource.
nim::IMMessage pictureMessage(const std::string &to, const std::string &clientId, const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray content = file.readAll();
    nim::IMImage image;
    image.md5_ = QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toStdString();
    image.size_ = content.size();
    const QImage loaded = QImage::fromData(content);
    image.width_ = loaded.width();
    image.height_ = loaded.height();
    return imageMessage(to, clientId, path, image);
}

void sendPicture(Peer &from, const std::string &to, const std::string &clientId, const QString &path)
{
    from.call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg",
                                                        nim_api::TalkSendArgs{pictureMessage(to, clientId, path)});
}

std::optional<nim::NIMResCode> ackOf(const Peer &peer, const std::string &clientId)
{
    std::optional<nim::NIMResCode> code;
    for (const nim::SendMessageArc &ack : peer.events<nim::SendMessageArc>(kAck)) {
        if (ack.msg_id_ == clientId)
            code = ack.rescode_;
    }
    return code;
}

bool answered(const Peer &peer, const std::string &clientId, nim::NIMResCode code)
{
    return QTest::qWaitFor([&] { return ackOf(peer, clientId) == code; }, lumo_test::kWaitMs);
}

// The messages `peer` was handed one at a time or in a batch, in order.
class Handed
{
public:
    explicit Handed(Peer &peer)
    {
        peer.callThen<nim_api::NoArgs, nim::IMMessage>("nim_talk_reg_receive_cb", nim_api::NoArgs(),
                                                       [this](const nim::IMMessage &m) { add(m); });
        peer.callThen<nim_api::NoArgs, nim_api::IMMessageListResult>("nim_talk_reg_receive_msgs_cb", nim_api::NoArgs(),
                                                                     [this](const nim_api::IMMessageListResult &batch) {
                                                                         for (const nim::IMMessage &m : batch.messages)
                                                                             add(m);
                                                                     });
    }
    std::vector<nim::IMMessage> all() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::optional<nim::IMMessage> waitFor(const std::string &clientId) const
    {
        std::optional<nim::IMMessage> found;
        (void)QTest::qWaitFor(
            [&] {
                for (const nim::IMMessage &m : all()) {
                    if (m.client_msg_id_ == clientId)
                        found = m;
                }
                return found.has_value();
            },
            lumo_test::kWaitMs);
        return found;
    }
    int count(const std::string &clientId) const
    {
        int n = 0;
        for (const nim::IMMessage &m : all())
            n += m.client_msg_id_ == clientId ? 1 : 0;
        return n;
    }

private:
    void add(const nim::IMMessage &m)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(m);
    }
    mutable std::mutex m_mutex;
    std::vector<nim::IMMessage> m_messages;
};

nim::IMImage imageOf(const nim::IMMessage &message)
{
    nim::IMImage image;
    nim_json::imageFromJson(message.attach_, image);
    return image;
}

// The bytes at a picture's address, fetched as the chat view does (the test
// server's certificate trusted); empty when nothing came.
QByteArray fetch(const QString &url, const QString &caBundle)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + QSslCertificate::fromPath(caBundle, QSsl::Pem));
    request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, lumo_test::kWaitMs) ||
        reply->error() != QNetworkReply::NoError)
        return QByteArray();
    return reply->readAll();
}

// The newest page of the conversation with `partner`, as a view that opens asks.
std::list<nim::IMMessage> openingPage(Peer &peer, const std::string &partner)
{
    nim_api::MsgLogQueryResult page;
    if (!peer.callAndWait("nim_msglog_query_msg_async",
                          nim_api::MsgLogQueryArgs{partner, nim::kNIMSessionTypeP2P, 20, 0}, page))
        return {};
    return page.result.msglogs_;
}

std::optional<nim::IMMessage> onPage(const std::list<nim::IMMessage> &page, const std::string &clientId)
{
    for (const nim::IMMessage &m : page) {
        if (m.client_msg_id_ == clientId)
            return m;
    }
    return std::nullopt;
}

std::optional<nim::SessionData> sessionWith(Peer &peer, const std::string &partner)
{
    nim_api::SessionListResult sessions;
    if (!peer.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions))
        return std::nullopt;
    for (const nim::SessionData &s : sessions.sessions.sessions_) {
        if (s.id_ == partner)
            return s;
    }
    return std::nullopt;
}

// Another XMPP client's one-to-one chat, by bare address.
QString bareJid(const nim_backend::XmppSettings &settings, const std::string &account)
{
    return QString::fromStdString(account) + QLatin1Char('@') + settings.domain;
}

} // namespace

class TstXmppPrivatePictures : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    QTemporaryDir files;

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(files.isValid());
        QStringList accounts;
        for (int i = 0; i < 5; ++i)
            accounts << QStringLiteral("student%1").arg(i) << QStringLiteral("mate%1").arg(i)
                     << QStringLiteral("plain%1").arg(i);
        QVERIFY(server.addUsers(accounts, QString::fromStdString(kPassword)));
    }

    void aPictureReachesAPartnerOnThisClient_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("outage"); // else he is online as it is sent
        QTest::newRow("live") << 0 << false;
        QTest::newRow("sent while his link was lost") << 1 << true;
    }

    // The student sends P1; the mate has it as a picture whose address gives
    // the file's bytes, counted unread with "[图片]" as its row's last
    // message, in his history page; the student's own page after a restart
    // still shows it, sent.
    void aPictureReachesAPartnerOnThisClient()
    {
        QFETCH(int, number);
        QFETCH(bool, outage);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);
        QByteArray bytes;
        const QString picture = makePicture(files, QStringLiteral("pic%1.png").arg(number), bytes);
        QVERIFY(!picture.isEmpty());

        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        through.reconnectDelayMs = 10 * 60 * 1000; // he comes back when the test says so
        Peer mate(through);
        Handed handed(mate);
        QVERIFY(mate.login(mateAccount, kPassword));
        auto student = std::make_unique<Peer>(server.settings());
        QVERIFY(student->login(studentAccount, kPassword));

        if (outage) {
            const size_t losses = mate.count(kDisconnected);
            relay.cut();
            QVERIFY(mate.waitEvent<nim_api::NoResult>(kDisconnected, losses,
                                                      [](const nim_api::NoResult &) { return true; }));
        }
        sendPicture(*student, mateAccount, "P1", picture);
        QVERIFY2(answered(*student, "P1", nim::kNIMResSuccess), "the picture's send was not answered with success");
        if (outage) {
            const size_t relogins = mate.count(kRelogin);
            mate.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
            QVERIFY(mate.waitEvent<nim::LoginRes>(
                kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }));
        }

        const std::optional<nim::IMMessage> got = handed.waitFor("P1");
        QVERIFY2(got, "the picture did not reach the partner");
        QCOMPARE(int(got->type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(QString::fromStdString(got->sender_accid_), QString::fromStdString(studentAccount));
        const QString url = QString::fromStdString(imageOf(*got).url_);
        QVERIFY2(url.startsWith(QLatin1String("https://")), qPrintable(url));
        QCOMPARE(fetch(url, server.settings().caBundle), bytes);
        QCOMPARE(handed.count("P1"), 1);

        const std::optional<nim::SessionData> row = sessionWith(mate, studentAccount);
        QVERIFY(row);
        QCOMPARE(int(row->msg_type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(row->unread_count_, 1);

        const std::optional<nim::IMMessage> kept = onPage(openingPage(mate, studentAccount), "P1");
        QVERIFY2(kept, "the partner's history page lacks the picture");
        QCOMPARE(int(kept->type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(QString::fromStdString(imageOf(*kept).url_), url);

        student = std::make_unique<Peer>(server.settings());
        QVERIFY(student->login(studentAccount, kPassword));
        const std::optional<nim::IMMessage> own = onPage(openingPage(*student, mateAccount), "P1");
        QVERIFY2(own, "the sender's history page lacks the picture");
        QCOMPARE(int(own->type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(QString::fromStdString(imageOf(*own).url_), url);
        QVERIFY(own->status_ != nim::kNIMMsgLogStatusSendFailed);
    }

    // Between this client and a plain XMPP one: his picture comes as a link
    // there (the body and the out-of-band data name it); what that client
    // shares comes here as a picture when it is one, as a text when not.
    void withAPlainXmppClient()
    {
        const std::string studentAccount = "student2";
        const std::string plainAccount = "plain2";
        QByteArray bytes;
        const QString picture = makePicture(files, QStringLiteral("toplain.png"), bytes);
        QVERIFY(!picture.isEmpty());
        Peer student(server.settings());
        Handed handed(student);
        QVERIFY(student.login(studentAccount, kPassword));
        RawPeer plain(server.settings());
        QVERIFY(plain.login(QString::fromStdString(plainAccount), QString::fromStdString(kPassword)));

        sendPicture(student, plainAccount, "P2", picture);
        QVERIFY(answered(student, "P2", nim::kNIMResSuccess));
        const QXmppMessage link = plain.waitChat(bareJid(server.settings(), studentAccount));
        QVERIFY2(!link.body().isEmpty(), "the plain client got no message with a body");
        QVERIFY2(link.body().startsWith(QLatin1String("https://")), qPrintable(link.body()));
        QCOMPARE(link.outOfBandUrl(), link.body());
        QCOMPARE(fetch(link.body(), server.settings().caBundle), bytes);

        // The plain client shares that picture back, then a document.
        const QString studentJid = bareJid(server.settings(), studentAccount);
        QXmppMessage shared = plain.chatMessage(studentJid, link.body());
        shared.setId(QStringLiteral("S1"));
        shared.setOutOfBandUrl(link.body());
        QVERIFY(plain.send(shared));
        const QString document =
            link.body().left(link.body().lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("notes.pdf");
        QXmppMessage notes = plain.chatMessage(studentJid, document);
        notes.setId(QStringLiteral("S2"));
        notes.setOutOfBandUrl(document);
        QVERIFY(plain.send(notes));
        // A picture on a stranger's own server would be fetched as soon as
        // the chat shows it: it stays a link.
        const QString elsewhere = QStringLiteral("https://pics.stranger.example/share/cat.png");
        QXmppMessage foreign = plain.chatMessage(studentJid, elsewhere);
        foreign.setId(QStringLiteral("S3"));
        foreign.setOutOfBandUrl(elsewhere);
        QVERIFY(plain.send(foreign));

        const std::optional<nim::IMMessage> got = handed.waitFor("S1");
        QVERIFY2(got, "the shared picture did not arrive");
        QCOMPARE(int(got->type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(QString::fromStdString(imageOf(*got).url_), link.body());
        QCOMPARE(QString::fromStdString(imageOf(*got).file_extension_), QStringLiteral("png"));
        const std::optional<nim::IMMessage> text = handed.waitFor("S2");
        QVERIFY(text);
        QCOMPARE(int(text->type_), int(nim::kNIMMessageTypeText));
        QCOMPARE(QString::fromStdString(text->content_), document);
        const std::optional<nim::IMMessage> link3 = handed.waitFor("S3");
        QVERIFY(link3);
        QCOMPARE(int(link3->type_), int(nim::kNIMMessageTypeText));
        QCOMPARE(QString::fromStdString(link3->content_), elsewhere);

        const std::list<nim::IMMessage> page = openingPage(student, plainAccount);
        const std::optional<nim::IMMessage> kept = onPage(page, "S1");
        QVERIFY2(kept, "the history page lacks the shared picture");
        QCOMPARE(int(kept->type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(QString::fromStdString(imageOf(*kept).url_), link.body());
        const std::optional<nim::SessionData> row = sessionWith(student, plainAccount);
        QVERIFY(row);
        QCOMPARE(row->unread_count_, 3);
    }

    // P3 goes into a link gone silent and fails; its original file is gone
    // by the restart. The chat then shows it failed from its kept copy, the
    // row shows it failed; one send from that copy reaches the partner once,
    // and the next start shows it sent.
    void aFailedPictureIsKeptWithItsFile()
    {
        const std::string studentAccount = "student3";
        const std::string mateAccount = "mate3";
        QTemporaryDir records;
        QVERIFY(records.isValid());
        QByteArray bytes;
        const QString original = makePicture(files, QStringLiteral("failing.png"), bytes);
        QVERIFY(!original.isEmpty());
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        const auto settings = [&](bool throughRelay) {
            nim_backend::XmppSettings s = server.settings();
            if (throughRelay) {
                s.port = relay.port();
                s.reconnectDelayMs = 10 * 60 * 1000;
                s.keepAliveIntervalS = 4;
                s.keepAliveTimeoutS = 3;
            }
            s.recordsPath = records.filePath(QStringLiteral("records.db"));
            return s;
        };
        Peer mate(server.settings());
        Handed handed(mate);
        QVERIFY(mate.login(mateAccount, kPassword));
        auto student = std::make_unique<Peer>(settings(true));
        QVERIFY(student->login(studentAccount, kPassword));

        const size_t losses = student->count(kDisconnected);
        relay.silence();
        sendPicture(*student, mateAccount, "P3", original);
        QVERIFY(student->waitEvent<nim_api::NoResult>(
            kDisconnected, losses, [](const nim_api::NoResult &) { return true; }, 30000));
        QVERIFY(QTest::qWaitFor([&] { return ackOf(*student, "P3").has_value(); }, lumo_test::kWaitMs));
        QVERIFY(*ackOf(*student, "P3") != nim::kNIMResSuccess);
        QVERIFY(QFile::remove(original));

        student = std::make_unique<Peer>(settings(false));
        QVERIFY(student->login(studentAccount, kPassword));
        const std::optional<nim::IMMessage> failed = onPage(openingPage(*student, mateAccount), "P3");
        QVERIFY2(failed, "the failed picture is not in its chat");
        QCOMPARE(int(failed->type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(int(failed->status_), int(nim::kNIMMsgLogStatusSendFailed));
        const QString keptFile = QString::fromStdString(imageOf(*failed).url_);
        QVERIFY2(QFileInfo(keptFile).isFile(), qPrintable(QStringLiteral("no kept file at \"%1\"").arg(keptFile)));
        QVERIFY2(keptFile.startsWith(records.path() + QLatin1Char('/')), qPrintable(keptFile));
        QCOMPARE(QFileInfo(keptFile).fileName(), QStringLiteral("failing.png"));
        QFile kept(keptFile);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        kept.close();
        std::optional<nim::SessionData> row = sessionWith(*student, mateAccount);
        QVERIFY(row);
        QCOMPARE(int(row->msg_type_), int(nim::kNIMMessageTypeImage));
        QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSendFailed));

        // Pressed once: sent from the kept file, as the chat sends it.
        sendPicture(*student, mateAccount, "P3", keptFile);
        QVERIFY(answered(*student, "P3", nim::kNIMResSuccess));
        const std::optional<nim::IMMessage> got = handed.waitFor("P3");
        QVERIFY2(got, "the picture sent again did not reach the partner");
        QCOMPARE(fetch(QString::fromStdString(imageOf(*got).url_), server.settings().caBundle), bytes);
        QVERIFY(QString::fromStdString(imageOf(*got).url_).endsWith(QLatin1String("/failing.png")));

        student = std::make_unique<Peer>(settings(false));
        QVERIFY(student->login(studentAccount, kPassword));
        const std::optional<nim::IMMessage> sent = onPage(openingPage(*student, mateAccount), "P3");
        QVERIFY(sent);
        QVERIFY(sent->status_ != nim::kNIMMsgLogStatusSendFailed);
        QVERIFY(QString::fromStdString(imageOf(*sent).url_).startsWith(QLatin1String("https://")));
        QVERIFY2(!QFileInfo::exists(keptFile), "the kept file outlived its record");
        row = sessionWith(*student, mateAccount);
        QVERIFY(row);
        QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSent));
        // Nothing more comes late.
        QTest::qWait(500);
        QCOMPARE(handed.count("P3"), 1);
    }

    // P4 is pressed again while its picture is still on its way to the
    // upload service (the slot's answer held back by his network): the
    // picture is uploaded once and the partner gets it once; both presses
    // are answered sent.
    void aPicturePressedAgainWhileUploadingGoesOnce()
    {
        const std::string studentAccount = "student4";
        const std::string mateAccount = "mate4";
        QByteArray bytes;
        const QString picture = makePicture(files, QStringLiteral("twice.png"), bytes);
        QVERIFY(!picture.isEmpty());
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        Peer mate(server.settings());
        Handed handed(mate);
        QVERIFY(mate.login(mateAccount, kPassword));
        Peer student(through);
        QVERIFY(student.login(studentAccount, kPassword));

        relay.stall(false);
        sendPicture(student, mateAccount, "P4", picture);
        sendPicture(student, mateAccount, "P4", picture);
        // Answered by the backend's thread after both presses.
        nim_api::TeamInfoListResult teams;
        QVERIFY(student.callAndWait("nim_team_query_all_my_teams_info_async", nim_api::NoArgs(), teams));
        relay.endStall();

        const auto acks = [&] {
            int n = 0;
            for (const nim::SendMessageArc &ack : student.events<nim::SendMessageArc>(kAck))
                n += ack.msg_id_ == "P4" && ack.rescode_ == nim::kNIMResSuccess ? 1 : 0;
            return n;
        };
        QVERIFY2(QTest::qWaitFor([&] { return acks() == 2; }, lumo_test::kWaitMs), "not both presses answered sent");
        QVERIFY(handed.waitFor("P4"));
        // The server routed whatever it took before it answered the sends,
        // so the partner's next answer comes after every copy.
        QVERIFY(sessionWith(mate, studentAccount));
        QCOMPARE(handed.count("P4"), 1);
        QCOMPARE(fetch(QString::fromStdString(imageOf(*handed.waitFor("P4")).url_), server.settings().caBundle), bytes);
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppPrivatePictures)
#include "tst_xmpp_private_pictures.moc"
