// What the sign-in makes of the archive's items for the session list: the
// unread counts after each partner's read mark, without what came live; the
// marks of a machine that has no record of the account; when the whole
// archive's pages may end and which partners are read alone.

#include "xmpp_sessions_at_sign_in.h"

#include <QtTest>

#include <set>

using nim_backend::SessionsAtSignIn;

namespace {

const std::string kSelf = "me";

// "<peer>=<id>,..." as a map.
std::map<std::string, std::string> pairs(const QString &text)
{
    std::map<std::string, std::string> out;
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char('='));
        out[parts.at(0).toStdString()] = parts.value(1).toStdString();
    }
    return out;
}

// Items newest first: "<peer>:<id>" a message from the partner, ">"<peer>:<id>
// an own message to him.
void takeAll(SessionsAtSignIn &read, const QString &items)
{
    for (QString item : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        nim::IMMessage message;
        const bool own = item.startsWith(QLatin1Char('>'));
        if (own)
            item.remove(0, 1);
        const QStringList parts = item.split(QLatin1Char(':'));
        const std::string peer = parts.at(0).toStdString();
        message.sender_accid_ = own ? kSelf : peer;
        message.receiver_accid_ = own ? peer : kSelf;
        message.client_msg_id_ = parts.at(1).toStdString();
        message.content_ = message.client_msg_id_;
        read.take(message, parts.at(1).toStdString());
    }
}

} // namespace

class TestSessionsAtSignIn : public QObject
{
    Q_OBJECT

private slots:
    void whatTheSessionsShow_data()
    {
        QTest::addColumn<bool>("known");         // the records knew the account
        QTest::addColumn<QString>("marks");      // the records' read marks
        QTest::addColumn<QString>("handed");     // handed out before ("-": not known)
        QTest::addColumn<QString>("items");      // newest first
        QTest::addColumn<QString>("live");       // handed out live or by a catch-up meanwhile
        QTest::addColumn<QString>("rows");       // "<peer>=<last message>/<unread>"
        QTest::addColumn<QString>("firstMarks"); // written on a machine new to the account
        QTest::addColumn<bool>("mayEnd");        // the whole archive's pages may end
        QTest::addColumn<QString>("alone");      // the partners read alone afterwards

        QTest::newRow("unread after the mark") << true << "a=a3"
                                               << "-"
                                               << "a:a5 a:a4 a:a3 a:a2"
                                               << ""
                                               << "a=a5/2"
                                               << "" << false << "";
        QTest::newRow("what came live is not counted again") << true << "a=a1"
                                                             << "-"
                                                             << "a:a4 a:a3 a:a2 a:a1"
                                                             << "a4,a3"
                                                             << "a=a4/1"
                                                             << "" << false << "";
        QTest::newRow("a machine with no record of the account reads the archive as read")
            << false << ""
            << "-"
            << "a:a3 b:b2 >b:o1 a:a1"
            << ""
            << "a=a3/0,b=b2/0"
            << "a=a3,b=b2" << false << "";
        QTest::newRow("a new machine's mark is the newest message not handed out") << false << ""
                                                                                   << "-"
                                                                                   << "a:a3 a:a2 a:a1"
                                                                                   << "a3"
                                                                                   << "a=a3/0"
                                                                                   << "a=a2" << false << "";
        QTest::newRow("own messages are the row, never unread") << true << "a=a1"
                                                                << "-"
                                                                << ">a:o2 a:a2 a:a1"
                                                                << ""
                                                                << "a=o2/1"
                                                                << "" << false << "";
        QTest::newRow("an item taken twice counts once") << true << "a=a1"
                                                         << "-"
                                                         << "a:a2 a:a2 a:a1"
                                                         << ""
                                                         << "a=a2/1"
                                                         << "" << false << "";
        // Whoever wrote after the newest item handed out before has been
        // seen; the partners not settled are read alone: one who wrote and
        // whose mark was not reached, one known here and not in the pages.
        QTest::newRow("past what was handed before: the unsettled partners alone") << true << "a=a0,c=c0,d=d1"
                                                                                   << "d2"
                                                                                   << "a:a3 d:d3 d:d2 d:d1"
                                                                                   << ""
                                                                                   << "a=a3/1,d=d3/2"
                                                                                   << "" << true << "a c";
        QTest::newRow("not yet past what was handed before") << true << "a=a0"
                                                             << "a1"
                                                             << "a:a3 a:a2"
                                                             << ""
                                                             << "a=a3/2"
                                                             << "" << false << "a";
        QTest::newRow("a machine new to the account reads the whole archive") << false << ""
                                                                              << "b1"
                                                                              << "a:a3 b:b1"
                                                                              << ""
                                                                              << "a=a3/0,b=b1/0"
                                                                              << "a=a3,b=b1" << false << "";
    }

    void whatTheSessionsShow()
    {
        QFETCH(bool, known);
        QFETCH(QString, marks);
        QFETCH(QString, handed);
        QFETCH(QString, items);
        QFETCH(QString, live);
        QFETCH(QString, rows);
        QFETCH(QString, firstMarks);
        QFETCH(bool, mayEnd);
        QFETCH(QString, alone);

        std::optional<std::string> handedBefore;
        if (handed != QLatin1String("-"))
            handedBefore = handed.toStdString();
        SessionsAtSignIn read(kSelf, known, pairs(marks), handedBefore);
        takeAll(read, items);
        std::set<std::string> liveIds;
        for (const QString &id : live.split(QLatin1Char(','), Qt::SkipEmptyParts))
            liveIds.insert(id.toStdString());
        const auto handedOut = [&](const std::string &id) { return liveIds.count(id) != 0; };

        QStringList shown;
        for (const std::string &peer : read.peers()) {
            const nim::IMMessage *newest = read.newest(peer);
            shown << QString::fromStdString(peer + '=' + (newest ? newest->content_ : std::string("?")) + '/' +
                                            std::to_string(read.unread(peer, handedOut).size()));
        }
        QCOMPARE(shown.join(QLatin1Char(',')), rows);
        QStringList written;
        for (const auto &mark : read.firstSignInMarks(handedOut))
            written << QString::fromStdString(mark.first + '=' + mark.second);
        QCOMPARE(written.join(QLatin1Char(',')), firstMarks);
        QCOMPARE(read.wholeReadMayEnd(), mayEnd);
        QStringList readAlone;
        for (const std::string &peer : read.partnersToReadAlone())
            readAlone << QString::fromStdString(peer);
        QCOMPARE(readAlone.join(QLatin1Char(' ')), alone);
    }

    // Conversations the records keep as settled at the newest id handed
    // out before are not read alone: the pages bring what came since and
    // the kept count covers the rest; one kept at another id, or counted
    // from a mark that moved since, is read alone.
    void keptConversations_data()
    {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("handed");
        QTest::addColumn<QString>("kept");  // "<peer>:<handed at>:<mark>:<unread>:<newest received, its row>"
        QTest::addColumn<QString>("items"); // newest first
        QTest::addColumn<QString>("rows");  // "<peer>=<last message>/<unread>"
        QTest::addColumn<QString>("alone");

        QTest::newRow("kept where the archive was handed out: not read again") << "a=a1,b=b1"
                                                                               << "x5"
                                                                               << "b:x5:b1:2:b3"
                                                                               << "a:a7 x:x5"
                                                                               << "a=a7/1,b=b3/2,x=x5/1"
                                                                               << "a x";
        QTest::newRow("he wrote since: counted on top, the older pages not again") << "b=b1"
                                                                                   << "b3"
                                                                                   << "b:b3:b1:2:b3"
                                                                                   << "b:b5 b:b4 b:b3 b:b2"
                                                                                   << "b=b5/4"
                                                                                   << "";
        QTest::newRow("kept at an older id: read alone") << "b=b1"
                                                         << "x5"
                                                         << "b:x4:b1:2:b3"
                                                         << "x:x5"
                                                         << "x=x5/1"
                                                         << "b x";
        QTest::newRow("his mark moved since: read alone") << "b=b3"
                                                          << "x5"
                                                          << "b:x5:b1:2:b3"
                                                          << "x:x5"
                                                          << "x=x5/1"
                                                          << "b x";
        QTest::newRow("the pages did not pass it: read alone") << "b=b1"
                                                               << "x5"
                                                               << "b:x5:b1:2:b3"
                                                               << "x:x7 x:x6"
                                                               << "x=x7/2"
                                                               << "b x";
    }

    void keptConversations()
    {
        QFETCH(QString, marks);
        QFETCH(QString, handed);
        QFETCH(QString, kept);
        QFETCH(QString, items);
        QFETCH(QString, rows);
        QFETCH(QString, alone);

        std::map<std::string, SessionsAtSignIn::Kept> keptRows;
        for (const QString &entry : kept.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList f = entry.split(QLatin1Char(':'));
            SessionsAtSignIn::Kept k;
            k.handedAt = f.at(1).toStdString();
            k.mark = f.at(2).toStdString();
            k.unread = f.at(3).toInt();
            k.newestReceived = f.at(4).toStdString();
            k.row.id_ = f.at(0).toStdString();
            k.row.msg_content_ = k.newestReceived;
            keptRows.emplace(f.at(0).toStdString(), k);
        }
        SessionsAtSignIn read(kSelf, true, pairs(marks), handed.toStdString(), keptRows);
        takeAll(read, items);
        const auto handedOut = [](const std::string &) { return false; };
        QStringList shown;
        for (const std::string &peer : read.peers()) {
            const nim::IMMessage *newest = read.newest(peer);
            const nim::SessionData *row = read.keptRow(peer);
            const std::string text = newest ? newest->content_ : row ? row->msg_content_ : std::string("?");
            shown << QString::fromStdString(
                peer + '=' + text + '/' +
                std::to_string(read.unread(peer, handedOut).size() + size_t(read.keptUnread(peer))));
        }
        QCOMPARE(shown.join(QLatin1Char(',')), rows);
        QStringList readAlone;
        for (const std::string &peer : read.partnersToReadAlone())
            readAlone << QString::fromStdString(peer);
        QCOMPARE(readAlone.join(QLatin1Char(' ')), alone);
    }

    // The archive holds an own message by its identity in the conversation.
    void ownMessagesTheArchiveHolds()
    {
        SessionsAtSignIn read(kSelf, true, {}, std::nullopt);
        takeAll(read, ">a:o1 a:a1");
        QVERIFY(read.ownArchived("a", "own:o1:0"));
        QVERIFY(!read.ownArchived("a", "own:o2:0"));
        QVERIFY(!read.ownArchived("b", "own:o1:0"));
    }
};

QTEST_GUILESS_MAIN(TestSessionsAtSignIn)
#include "tst_sessions_at_sign_in.moc"
