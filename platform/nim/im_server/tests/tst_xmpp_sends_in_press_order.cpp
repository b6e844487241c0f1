// Private messages pressed one after another reach the partner in the order
// they were pressed, also right after a sign-in, while the worker is still
// finding out where its sends stand in the own archive: those pressed before
// it knew wait for that, and those pressed once it knows must not overtake
// them. Against a private Prosody whose archive holds its answers back.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QTemporaryDir>

#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";

// The texts `peer` was handed by `from`, in the order they came.
QStringList textsFrom(const Peer &peer, const std::string &from)
{
    QStringList texts;
    for (const nim::IMMessage &m : peer.events<nim::IMMessage>("nim_talk_reg_receive_cb")) {
        if (m.sender_accid_ == from)
            texts << QString::fromStdString(m.content_);
    }
    return texts;
}

// The send results `peer` was given that said sent.
int sentAnswers(const Peer &peer)
{
    int sent = 0;
    for (const nim::SendMessageArc &ack : peer.events<nim::SendMessageArc>("nim_talk_reg_ack_cb"))
        sent += ack.rescode_ == nim::kNIMResSuccess ? 1 : 0;
    return sent;
}

} // namespace

class TstXmppSendsInPressOrder : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        QVERIFY(server.addMisbehavingArchive());
        QVERIFY(server.start());
        QVERIFY(server.addUsers({QStringLiteral("heldnewest1"), QStringLiteral("mate1"), QStringLiteral("releaser")},
                                QString::fromStdString(kPassword)));
    }

    // He signs in and presses 0, 1 and 2 while the archive holds back both
    // the sign-in's newest page and the worker's ask for the place of his
    // sends; the page comes (the session list is there), he presses 3, 4
    // and 5, and only then the ask is answered. The partner gets 0 to 5.
    void textsPressedAtSignInArriveInTheirOrder()
    {
        Peer mate(server.settings());
        QVERIFY(mate.login("mate1", kPassword));
        Peer releaser(server.settings());
        QVERIFY(releaser.login("releaser", kPassword));
        QTemporaryDir records;
        QVERIFY(records.isValid());
        nim_backend::XmppSettings settings = server.settings();
        settings.recordsPath = records.filePath(QStringLiteral("records.db"));
        Peer student(settings);
        QVERIFY(student.login("heldnewest1", kPassword));

        for (const char *text : {"0", "1", "2"})
            sendText(student, "mate1", text);
        sendText(releaser, "archive-release", "pages");
        nim_api::SessionListResult list;
        QVERIFY(student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), list));
        for (const char *text : {"3", "4", "5"})
            sendText(student, "mate1", text);
        // A round trip on his stream: whatever he sent before it is at the
        // server by its answer.
        nim_api::UserNameCardListResult cards;
        QVERIFY(student.callAndWait("nim_user_get_user_name_card_online", nim_api::AccountListArgs{{"mate1"}}, cards));
        sendText(releaser, "archive-release", "all");

        LUMO_WAIT_VERIFY(textsFrom(mate, "heldnewest1").size() == 6 && sentAnswers(student) == 6, lumo_test::kWaitMs,
                         QStringLiteral("the partner got %1; %2 sends answered sent")
                             .arg(textsFrom(mate, "heldnewest1").join(QLatin1Char(' ')))
                             .arg(sentAnswers(student)));
        QCOMPARE(textsFrom(mate, "heldnewest1").join(QLatin1Char(' ')), QStringLiteral("0 1 2 3 4 5"));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppSendsInPressOrder)
#include "tst_xmpp_sends_in_press_order.moc"
