// The line a conversation's history pages are cut from, without a server:
// the orders of events the server cannot be made to produce on cue (a press
// while a received message is being handed to the view, a view that opens
// while one is), and what the line keeps and forgets.

#include "xmpp_conversation_line.h"

#include <QtTest>

#include <algorithm>
#include <vector>

using nim_backend::ConversationLine;

namespace {

constexpr int64_t kSecond = 1'700'000'000'000; // a whole second, as the archive keeps times

nim::IMMessage own(const std::string &id, int64_t time = kSecond)
{
    nim::IMMessage m;
    m.sender_accid_ = "student";
    m.receiver_accid_ = "teacher";
    m.client_msg_id_ = id;
    m.content_ = id;
    m.timetag_ = time;
    return m;
}

nim::IMMessage received(const std::string &id, int64_t time = kSecond)
{
    nim::IMMessage m = own(id, time);
    m.sender_accid_ = "teacher";
    m.receiver_accid_ = "student";
    return m;
}

// An archive page, newest first; a received message's identity is its
// archive id ("archive-" and its text), an own one's its client id.
std::list<ConversationLine::Archived> archivePage(const QStringList &newestFirst)
{
    std::list<ConversationLine::Archived> page;
    for (const QString &text : newestFirst) {
        const std::string id = text.toStdString();
        const bool mine = text.startsWith(QLatin1Char('s'));
        const nim::IMMessage m = mine ? own(id) : received(id);
        page.push_back({m, mine ? ConversationLine::ownIdentity(m) : "archive-" + id, "archive-" + id});
    }
    return page;
}

QString texts(const std::list<nim::IMMessage> &messages)
{
    QStringList out;
    for (const nim::IMMessage &m : messages)
        out << QString::fromStdString(m.content_);
    return out.join(QLatin1Char(' '));
}

// The texts, with "!" after a message marked failed.
QString marked(const std::list<nim::IMMessage> &messages)
{
    QStringList out;
    for (const nim::IMMessage &m : messages)
        out << QString::fromStdString(m.content_) +
                   (m.status_ == nim::kNIMMsgLogStatusSendFailed ? QStringLiteral("!") : QString());
    return out.join(QLatin1Char(' '));
}

int64_t timeOf(const std::list<nim::IMMessage> &messages, const std::string &content)
{
    const auto it =
        std::find_if(messages.begin(), messages.end(), [&](const nim::IMMessage &m) { return m.content_ == content; });
    return it == messages.end() ? 0 : it->timetag_;
}

} // namespace

class TstConversationLine : public QObject
{
    Q_OBJECT

private slots:
    // The student presses send while an answer is being handed to the view:
    // the view may show either first. A page from either row brings the
    // other, so whichever the view let go comes back and the other, still
    // shown, is left out by the view. Asked again from the same row, the
    // partner comes again: the view may have let it go since.
    void aPressDuringADeliveryPagesFromEitherRow_data()
    {
        QTest::addColumn<bool>("fromAnswer");
        QTest::newRow("the answer on top") << true;
        QTest::newRow("the question on top") << false;
    }
    void aPressDuringADeliveryPagesFromEitherRow()
    {
        QFETCH(bool, fromAnswer);
        ConversationLine line("student", "teacher");
        line.open(1);
        line.takeArchivePage(archivePage({"e1", "e0"}), 20, "archive-e0", true);
        const int64_t answerAt = line.placeReceived(received("a1", kSecond + 5), "archive-a1", 10);
        const ConversationLine::Placed question = line.placeOwn(own("s1", kSecond + 7), 11);
        line.receivedEnded("archive-a1", 12);

        bool reachedTop = false;
        const auto page = line.pageFrom(fromAnswer ? answerAt : question.time, 20, reachedTop);
        QCOMPARE(texts(page), fromAnswer ? QStringLiteral("s1 e1 e0") : QStringLiteral("a1 e1 e0"));
        QVERIFY(reachedTop);
        // Asked again from the same row, the page is the same: a full view
        // may have let the partner go from its top since, as live ones came.
        QCOMPARE(texts(line.pageFrom(fromAnswer ? answerAt : question.time, 20, reachedTop)), texts(page));
    }

    // The same press before the handing over began, or after it ended, has
    // a certain order: only what stands above the anchor comes.
    void aPressBeforeOrAfterADeliveryHasItsOrder_data()
    {
        QTest::addColumn<uint64_t>("pressedAt");
        QTest::addColumn<QString>("aboveTheAnswer");
        QTest::addColumn<QString>("aboveTheQuestion");
        QTest::newRow("pressed before") << uint64_t(9) << "s1 e0"
                                        << "e0";
        QTest::newRow("pressed after") << uint64_t(13) << "e0"
                                       << "a1 e0";
    }
    void aPressBeforeOrAfterADeliveryHasItsOrder()
    {
        QFETCH(uint64_t, pressedAt);
        QFETCH(QString, aboveTheAnswer);
        QFETCH(QString, aboveTheQuestion);
        ConversationLine line("student", "teacher");
        line.open(1);
        line.takeArchivePage(archivePage({"e0"}), 20, "archive-e0", true);
        // The worker may take the answer before the call of an earlier
        // press: the line still stands the press where the view did.
        const int64_t answerAt = line.placeReceived(received("a1", kSecond + 5), "archive-a1", 10);
        line.receivedEnded("archive-a1", 12);
        const int64_t questionAt = line.placeOwn(own("s1", kSecond + 7), pressedAt).time;
        bool reachedTop = false;
        QCOMPARE(texts(line.pageFrom(answerAt, 20, reachedTop)), aboveTheAnswer);
        QCOMPARE(texts(line.pageFrom(questionAt, 20, reachedTop)), aboveTheQuestion);
    }

    // A view opens while a message is being handed over: the view may show
    // it live or not. The opening page holds it with the time it was handed
    // over with, so that a view showing it leaves the page's row out; what
    // the view took after it asked stays out of the page.
    void aViewOpeningDuringADeliveryGetsTheMessageOnce()
    {
        ConversationLine line("student", "teacher");
        // The backend takes the messages that follow before it handles the
        // opening asked at 6.
        line.placeReceived(received("e1"), "archive-e1", 3);
        line.receivedEnded("archive-e1", 4);
        const int64_t liveAt = line.placeReceived(received("m", kSecond + 321), "archive-m", 5);
        line.receivedEnded("archive-m", 7); // the opening was asked at 6
        const int64_t laterAt = line.placeReceived(received("n", kSecond + 400), "archive-n", 8);
        line.receivedEnded("archive-n", 9);
        line.open(6);

        const auto opening = line.takeArchivePage(archivePage({"n", "m", "e1", "e0"}), 4, "archive-e0", true);
        QCOMPARE(texts(opening), QStringLiteral("m e1 e0"));
        QCOMPARE(timeOf(opening, "m"), liveAt);
        bool reachedTop = false;
        QCOMPARE(texts(line.pageFrom(laterAt, 20, reachedTop)), QStringLiteral("m e1 e0"));
    }

    // Messages the archive keeps in one second, some with one client id or
    // none, each get a time of their own, newest the highest; a page that
    // the archive answers with more than asked hands out no more, and the
    // next page goes on right after what it took.
    void pagesNameEachMessageByATimeOfItsOwn()
    {
        ConversationLine line("student", "teacher");
        line.open(1);
        std::list<ConversationLine::Archived> sameId = archivePage({"r3", "r2", "r1", "r0"});
        for (auto &item : sameId)
            item.message.client_msg_id_ = item.message.content_ == "r0" ? "" : "same";
        const auto first = line.takeArchivePage(sameId, 3, "archive-r0", true);
        QCOMPARE(texts(first), QStringLiteral("r3 r2 r1"));
        QCOMPARE(timeOf(first, "r3"), kSecond + 999);
        QCOMPARE(timeOf(first, "r1"), kSecond + 997);
        QVERIFY(!line.archiveEnded());
        QCOMPARE(line.archiveCursor().beforeId, std::string("archive-r1"));
        const auto second = line.takeArchivePage(archivePage({"r0"}), 3, "archive-r0", true);
        QCOMPARE(timeOf(second, "r0"), kSecond + 996);
        QVERIFY(line.archiveEnded());
    }

    // An own message that did not reach the partner anchors a page and is
    // handed out in one marked failed, as the view showed it; sent again
    // from its row, it keeps its place and is handed out as sent.
    void aFailedSendIsHandedOutMarkedFailed()
    {
        ConversationLine line("student", "teacher");
        line.open(1);
        line.takeArchivePage(archivePage({"e0"}), 20, "archive-e0", true);
        const ConversationLine::Placed failed = line.placeOwn(own("s1", kSecond + 10), 2);
        line.ownSendEnded(failed.identity, false);
        const ConversationLine::Placed after = line.placeOwn(own("s2", kSecond + 20), 3);
        bool reachedTop = false;
        QCOMPARE(marked(line.pageFrom(after.time, 20, reachedTop)), QStringLiteral("s1! e0"));
        QCOMPARE(marked(line.pageFrom(failed.time, 20, reachedTop)), QStringLiteral("e0"));
        const ConversationLine::Placed again = line.placeOwn(own("s1", kSecond + 30), 4);
        QCOMPARE(again.time, failed.time);
        line.ownSendEnded(again.identity, true);
        QCOMPARE(marked(line.pageFrom(after.time, 20, reachedTop)), QStringLiteral("s1 e0"));
    }

    // A failed send read back from the records has no archive id: taken in
    // an archive page, it comes marked failed, and a page cut right after it
    // reads on from the archive item taken before it.
    void aFailedSendInAnArchivePageKeepsTheCursorOnTheArchive()
    {
        ConversationLine line("student", "teacher");
        line.open(1);
        std::list<ConversationLine::Archived> page = archivePage({"r3", "r1", "r0"});
        nim::IMMessage failed = own("s2");
        failed.status_ = nim::kNIMMsgLogStatusSendFailed;
        page.insert(std::next(page.begin()), {failed, ConversationLine::ownIdentity(failed), std::string()});
        QCOMPARE(marked(line.takeArchivePage(std::move(page), 2, "archive-r0", true)), QStringLiteral("r3 s2!"));
        QCOMPARE(line.archiveCursor().beforeId, std::string("archive-r3"));
        QVERIFY(!line.archiveEnded());
    }

    // A view may open without its opening page reaching the line: while the
    // link is down the client asks for none. The view then shows what came
    // live, the student's own sends between the partner's messages; a page
    // from its top row is what stands above that row, then the archive
    // beyond the line, less what the view took live.
    void aViewWhoseOpeningNeverCamePagesFromItsLiveRows()
    {
        ConversationLine line("student", "teacher");
        std::vector<int64_t> times;
        uint64_t order = 1;
        for (int i = 0; i < 3; ++i) {
            const std::string id = std::to_string(i);
            times.push_back(line.placeReceived(received("r" + id, kSecond + 10 * i), "archive-r" + id, order));
            line.receivedEnded("archive-r" + id, order + 1);
            times.push_back(line.placeOwn(own("s" + id, kSecond + 10 * i + 5), order + 2).time);
            order += 3;
        }
        bool reachedTop = false;
        QVERIFY(line.handedOutAt(times.front()));
        QCOMPARE(texts(line.pageFrom(times.front(), 20, reachedTop)), QString());
        QVERIFY(reachedTop);
        const auto older =
            line.takeArchivePage(archivePage({"s2", "r2", "s1", "r1", "s0", "r0", "h1", "h0"}), 20, "archive-h0", true);
        QCOMPARE(texts(older), QStringLiteral("h1 h0"));
        // From a row further down, the live rows above it come first.
        QCOMPARE(texts(line.pageFrom(times[2], 20, reachedTop)), QStringLiteral("s0 r0 h1 h0"));
    }

    // What the line keeps: until a view asks it for a page, the newest
    // messages, more than a view's list shows (51 rows), so that a view
    // whose opening never came finds its rows; once a view has asked, all
    // it placed; an opening forgets what its view does not hold; a sign-out
    // forgets everything.
    void theLineKeepsOnlyWhatAViewCanHold()
    {
        ConversationLine line("student", "teacher");
        std::vector<int64_t> times;
        for (uint64_t i = 0; i < 300; ++i) {
            times.push_back(line.placeReceived(received("r" + std::to_string(i), kSecond + int64_t(i)),
                                               "archive-r" + std::to_string(i), 3 * i + 1));
            line.receivedEnded("archive-r" + std::to_string(i), 3 * i + 2);
        }
        QVERIFY(line.size() >= size_t(51));
        QVERIFY(line.size() < size_t(300));
        for (size_t i = times.size() - 51; i < times.size(); ++i)
            QVERIFY(line.handedOutAt(times[i]));
        line.open(900);
        line.placeReceived(received("live"), "archive-live", 901);
        line.receivedEnded("archive-live", 902);
        line.takeArchivePage(archivePage({"live", "r299", "r298"}), 20, "archive-r298", false);
        QCOMPARE(line.size(), size_t(3));
        // A view asked: nothing it was handed goes.
        for (uint64_t i = 0; i < 300; ++i)
            line.placeOwn(own("s" + std::to_string(i), kSecond + 1000 + int64_t(i)), 903 + i);
        QCOMPARE(line.size(), size_t(303));
        line.open(1300);
        QCOMPARE(line.size(), size_t(0));
        line.placeOwn(own("s"), 1301);
        line.clear();
        QCOMPARE(line.size(), size_t(0));
        bool reachedTop = false;
        QVERIFY(line.pageFrom(kSecond, 20, reachedTop).empty());
    }
};

QTEST_GUILESS_MAIN(TstConversationLine)
#include "tst_conversation_line.moc"
