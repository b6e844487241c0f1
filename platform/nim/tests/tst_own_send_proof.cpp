// What a press of send does for an own message, whatever is known of the
// fate of the same message sent before.

#include "xmpp_own_send_proof.h"
#include "xmpp_talk_catch_up.h"

#include <QtTest>

using nim_backend::ArchivePlace;
using nim_backend::OwnSendProof;
using nim_backend::TalkCatchUp;

namespace {

// The receiver is the same for every message, so two messages made here differ only in client id
// and text.
nim::IMMessage text(const std::string &clientId, const std::string &content)
{
    nim::IMMessage m;
    m.receiver_accid_ = "mate";
    m.client_msg_id_ = clientId;
    m.content_ = content;
    return m;
}

QString nameOf(OwnSendProof::Press press)
{
    switch (press) {
    case OwnSendProof::Press::Send:
        return QStringLiteral("send");
    case OwnSendProof::Press::AnsweredSent:
        return QStringLiteral("answered sent");
    case OwnSendProof::Press::Waits:
        return QStringLiteral("waits");
    }
    return QString();
}

// Where a send made now is to be looked for in the archive, as the
// worker's catch-up state tells it: "after <id>", "since <ms>", or "none"
// (the send waits until an archive id is known).
QString placeOf(const TalkCatchUp &catchUp)
{
    // An empty optional means that no place is known yet, which is not the same as a place at the
    // archive's beginning.
    const std::optional<ArchivePlace> place = catchUp.placeNow();
    if (!place)
        return QStringLiteral("none");
    // An archive id goes before the time: sinceMs is looked at only when afterId is empty.
    if (!place->afterId.isEmpty())
        return QStringLiteral("after ") + place->afterId;
    return QStringLiteral("since %1").arg(place->sinceMs);
}

} // namespace

class TestOwnSendProof : public QObject
{
    Q_OBJECT

private slots:
    // The events are words replayed from left to right on one proof, and the press comes after the
    // last of them.
    void aPressAfterWhatIsKnown_data()
    {
        QTest::addColumn<QString>("events");  // what happened to "S" (client id s) before
        QTest::addColumn<QString>("pressed"); // "S", another text under its client id, or one without an id
        QTest::addColumn<QString>("press");

        QTest::newRow("nothing known") << ""
                                       << "S"
                                       << "send";
        // The send has been opened and nothing has settled it, so a second press must not send the
        // text twice.
        QTest::newRow("open") << "sent"
                              << "S"
                              << "waits";
        // The end of the stream leaves the fate open: the message may have reached the server, so
        // the press still waits.
        QTest::newRow("in doubt") << "sent lost"
                                  << "S"
                                  << "waits";
        QTest::newRow("held") << "sent held"
                              << "S"
                              << "answered sent";
        QTest::newRow("held after a doubt") << "sent lost held"
                                            << "S"
                                            << "answered sent";
        // Once the message is known not to be held, sending it again cannot double it.
        QTest::newRow("not held") << "sent lost not-held"
                                  << "S"
                                  << "send";
        // What was found held counts only until endSession; after it the proof answers as if it
        // had never seen the message.
        QTest::newRow("held, then the session ended") << "sent held ended"
                                                      << "S"
                                                      << "send";
        // The open send leaves the proof with the session's end, so nothing is left for the press
        // to wait on.
        QTest::newRow("open when the session ended") << "sent ended"
                                                     << "S"
                                                     << "send";
        // keptOpen takes no callback, unlike opened, yet the press waits just the same.
        QTest::newRow("kept open by an earlier session") << "kept"
                                                         << "S"
                                                         << "waits";
        QTest::newRow("kept, then found held") << "kept held"
                                               << "S"
                                               << "answered sent";
        QTest::newRow("kept, then not found") << "kept not-held"
                                              << "S"
                                              << "send";
        // The client id alone does not make two messages the same: "T" under the id "s" goes out
        // although "S" was held.
        QTest::newRow("another text under the client id of a held one") << "sent held"
                                                                        << "T"
                                                                        << "send";
        // The text is that of the held message, but without a client id it is not taken for the
        // same one.
        QTest::newRow("no client id") << "sent held"
                                      << "-"
                                      << "send";
    }

    void aPressAfterWhatIsKnown()
    {
        QFETCH(QString, events);
        QFETCH(QString, pressed);
        QFETCH(QString, press);

        OwnSendProof proof;
        const nim::IMMessage s = text("s", "S");
        // The one key made from "S" serves every later event, since streamEnded and settle name a
        // send by its key.
        const std::string key = OwnSendProof::key(s);
        // Splitting an empty string gives one empty part, which would end in QFAIL as an unknown
        // event; skipping empty parts lets the row "nothing known" run with no events.
        for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (event == QLatin1String("sent"))
                proof.opened(
                    s, "own:s:0", [](int) {}, ArchivePlace{QStringLiteral("a1"), 0});
            else if (event == QLatin1String("kept"))
                proof.keptOpen(s, "own:s:0", ArchivePlace{QStringLiteral("a1"), 0});
            else if (event == QLatin1String("lost"))
                QVERIFY(proof.streamEnded(key));
            else if (event == QLatin1String("held"))
                QVERIFY(proof.settle(key, true));
            else if (event == QLatin1String("not-held"))
                QVERIFY(proof.settle(key, false));
            else if (event == QLatin1String("ended"))
                proof.endSession();
            else
                QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        }
        // Any value other than "S" or "T", such as "-", gives the message without a client id.
        const nim::IMMessage m = pressed == QLatin1String("S")   ? s
                                 : pressed == QLatin1String("T") ? text("s", "T")
                                                                 : text("", "S");
        // Only the returned Press is compared here, so the callback does nothing; whom the
        // callbacks answer is checked in the next test.
        QCOMPARE(nameOf(proof.press(m, [](int) {})), press);
    }

    // A resend pressed while the fate is open is answered with it; the
    // session's end hands back what is still open, with its place.
    void whatWaitsAndWhatIsHandedBack()
    {
        OwnSendProof proof;
        const nim::IMMessage s = text("s", "S");
        const nim::IMMessage t = text("t", "T");
        QStringList answers;
        // Each callback notes its letter and code, so the final string shows who was answered,
        // with what and in which order.
        proof.opened(
            s, "own:s:0", [&](int code) { answers << QStringLiteral("s%1").arg(code); },
            ArchivePlace{QStringLiteral("a1"), 0});
        proof.opened(
            t, "own:t:0", [&](int code) { answers << QStringLiteral("t%1").arg(code); },
            ArchivePlace{QStringLiteral("a2"), 0});
        // This second callback for "S" is kept beside the first one and comes back with it in
        // acks.
        QCOMPARE(proof.press(s, [&](int code) { answers << QStringLiteral("s'%1").arg(code); }),
                 OwnSendProof::Press::Waits);
        // Only the send whose key is given falls into doubt: "T" is open at this moment too, but
        // is not in the list.
        QVERIFY(proof.streamEnded(OwnSendProof::key(s)));
        QCOMPARE(proof.inDoubt(), std::vector<std::string>{OwnSendProof::key(s)});
        // "T" is settled before the session ends, so it is not handed back. Its callback is not
        // run by settle: no "t" entry turns up in the answers below.
        QVERIFY(proof.settle(OwnSendProof::key(t), true));

        // The callbacks of the open send come back uncalled, and the caller has to run them, as
        // the loop below does with code 1.
        const std::vector<OwnSendProof::Open> open = proof.endSession();
        QCOMPARE(open.size(), size_t(1));
        QCOMPARE(open.front().identity, std::string("own:s:0"));
        QCOMPARE(open.front().place.afterId, QStringLiteral("a1"));
        QVERIFY(open.front().inDoubt);
        QVERIFY(open.front().ownAck);
        for (const auto &ack : open.front().acks)
            ack(1);
        // The first press is answered before the resend, in the order they were made: "s1", then
        // "s'1".
        QCOMPARE(answers.join(QLatin1Char(' ')), QStringLiteral("s1 s'1"));
        QVERIFY(!proof.find(OwnSendProof::key(s)));
    }

    // A send's place is an archive id, never a time of this machine's clock
    // (which may run ahead of the server's, and a read from that time would
    // miss the message): none until the connection's reads have told one.
    void aSendsPlaceIsAnArchiveId_data()
    {
        // The events are "up", "newest:<id>", "live:<id>" and "forget", replayed from left to
        // right.
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("place");
        QTest::newRow("connected, the archive's newest not known yet") << "up"
                                                                       << "none";
        QTest::newRow("the archive's newest at the first connection") << "up newest:a7"
                                                                      << "after a7";
        // Nothing follows the colon, so the archive is known to be empty. The place is then "since
        // 0", the whole archive, and not "none".
        QTest::newRow("an empty archive at the first connection") << "up newest:"
                                                                  << "since 0";
        QTest::newRow("a live message handed out since") << "up newest:a7 live:a9"
                                                         << "after a9";
        // A live message's id is enough for a place, even while the archive's newest is unknown.
        QTest::newRow("a live message before the newest was known") << "up live:a9"
                                                                    << "after a9";
        // forget drops "a7", and the new connection does not bring it back; otherwise the next
        // account would search from an id of the last one's archive.
        QTest::newRow("another account signed in") << "up newest:a7 forget up"
                                                   << "none";
    }

    void aSendsPlaceIsAnArchiveId()
    {
        QFETCH(QString, events);
        QFETCH(QString, place);
        TalkCatchUp catchUp;
        // Raised before each "up", so the first connection is 1, and "newest:" is reported for the
        // connection that is up at that moment.
        int connection = 0;
        // A place taken from this clock would read "since 1700000000000", which no row expects.
        const int64_t nowMs = 1700000000000;
        // mid(7) and mid(5) cut off "newest:" and "live:", so "newest:a7" passes on "a7" and a
        // bare "newest:" passes on an empty id.
        for (const QString &event : events.split(QLatin1Char(' '))) {
            if (event == QLatin1String("up"))
                catchUp.connectionUp(++connection, nowMs);
            else if (event.startsWith(QLatin1String("newest:")))
                catchUp.archiveNewestAt(connection, event.mid(7));
            else if (event.startsWith(QLatin1String("live:")))
                catchUp.takenLive(event.mid(5));
            else if (event == QLatin1String("forget"))
                catchUp.forget();
        }
        QCOMPARE(placeOf(catchUp), place);
    }
};

QTEST_GUILESS_MAIN(TestOwnSendProof)
#include "tst_own_send_proof.moc"
