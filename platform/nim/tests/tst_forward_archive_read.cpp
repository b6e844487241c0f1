// When a forward read of an archive goes on, asks a page again, or ends,
// whatever the server answers.

#include "xmpp_forward_archive_read.h"

#include <QtTest>

using nim_backend::ForwardArchiveRead;
using Step = ForwardArchiveRead::Step;

Q_DECLARE_METATYPE(Step)

namespace {

// One page's answer, as "<code> <up|down> <last|-> <complete|more> [ids,...]".
Step answer(ForwardArchiveRead &read, const QString &page)
{
    // "200 up b more a,b" splits into five parts. The first four must be there, since at() does
    // not accept an index past the end; the ids may be left out.
    const QStringList parts = page.split(QLatin1Char(' '));
    const QString last = parts.at(2) == QLatin1String("-") ? QString() : parts.at(2);
    // The ids go in before the page's answer: pageAnswered is not given them, so the read can tell
    // a page of old items from one of new items only by what itemRead told it first.
    if (parts.size() > 4) {
        for (const QString &id : parts.at(4).split(QLatin1Char(',')))
            read.itemRead(id);
    }
    return read.pageAnswered(parts.at(0).toInt(), parts.at(1) == QLatin1String("up"), last,
                             parts.at(3) == QLatin1String("complete"));
}

// The switch has no default, so a compiler that warns about missing cases points at a Step added
// later. The empty string returned after it matches no step name in the rows.
QString nameOf(Step step)
{
    switch (step) {
    case Step::NextPage:
        return QStringLiteral("next");
    case Step::SamePageAgain:
        return QStringLiteral("again");
    case Step::Done:
        return QStringLiteral("done");
    case Step::Stopped:
        return QStringLiteral("stopped");
    case Step::GaveUp:
        return QStringLiteral("gave up");
    case Step::LinkLost:
        return QStringLiteral("link lost");
    }
    return QString();
}

} // namespace

class TestForwardArchiveRead : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a script for one read: "steps" holds one name for each page, joined by spaces,
    // so "next again done" belongs to three pages.
    void stepsAfterEachPage_data()
    {
        QTest::addColumn<int>("pageBound");
        QTest::addColumn<int>("refusedRetries");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("after"); // where a next read would begin

        QTest::newRow("pages to the archive's end")
            << 100 << 0 << QStringList{"200 up b more a,b", "200 up d more c,d", "200 up e complete e"} << "next next done"
            << "e";
        // No <last> came, so the read still stands at "x", the id the test starts it from.
        QTest::newRow("an empty archive") << 100 << 0 << QStringList{"200 up - complete"} << "done"
                                          << "x";
        QTest::newRow("<last> does not move")
            << 100 << 0 << QStringList{"200 up b more a,b", "200 up b more"} << "next stopped"
            << "b";
        // A server that keeps answering after the same item, with items it
        // makes up, would be read for ever.
        QTest::newRow("<last> does not move while the page brings new items")
            << 100 << 0 << QStringList{"200 up b more a,b", "200 up b more c"} << "next stopped"
            << "b";
        // A page without a <last> names nowhere to go on from: the read ends.
        QTest::newRow("an empty <last> ends the read")
            << 100 << 0 << QStringList{"200 up b more a,b", "200 up - more c"} << "next done"
            << "b";
        QTest::newRow("<after> ignored: the same page again")
            << 100 << 0 << QStringList{"200 up b more a,b", "200 up b more a,b"} << "next stopped"
            << "b";
        // The place moves to "c" although the read stops: a new <last> is taken over even when the
        // page brings no new item.
        QTest::newRow("a page of items read before, under a new <last>")
            << 100 << 0 << QStringList{"200 up b more a,b", "200 up c more a,b"} << "next stopped"
            << "c";
        // The second page is in order and moves <last> to "d"; only the bound of 2 ends the read,
        // and a next read can go on from "d".
        QTest::newRow("the bound of pages")
            << 2 << 0 << QStringList{"200 up b more a,b", "200 up d more c,d"} << "next stopped"
            << "d";
        // The 408 leaves the place at "b", and the repeat is granted even with no retries for
        // refused pages.
        QTest::newRow("no answer on a live link: asked again once")
            << 100 << 0 << QStringList{"200 up b more a,b", "408 up - more", "200 up c complete c"} << "next again done"
            << "c";
        // The lost answer handed over no items, so "a" and "b" still count as new when the repeat
        // brings them.
        QTest::newRow("a page asked again brings what the lost answer held")
            << 100 << 0 << QStringList{"408 up - more", "200 up b more a,b", "200 up c complete c"} << "again next done"
            << "c";
        QTest::newRow("no answer twice: the read gives up")
            << 100 << 0 << QStringList{"200 up b more a,b", "408 up - more", "408 up - more"} << "next again gave up"
            << "b";
        // The answered page between the two 408s gives the next page a repeat of its own; with one
        // repeat for the whole read the third step would be "gave up".
        QTest::newRow("each page may be asked again once")
            << 100 << 0 << QStringList{"408 up - more", "200 up b more a,b", "408 up - more", "200 up c complete c"}
            << "again next again done"
            << "c";
        QTest::newRow("a refused page is not asked again") << 100 << 0 << QStringList{"403 up - more"} << "gave up"
                                                           << "x";
        // A read that decides whether an own message goes out again asks a
        // refused or twice-missing page again, a few times, before it gives up.
        QTest::newRow("refused twice, then answered, with two retries")
            << 100 << 2 << QStringList{"403 up - more", "403 up - more", "200 up b complete a,b"} << "again again done"
            << "b";
        QTest::newRow("refused past the retries: the read gives up")
            << 100 << 2 << QStringList{"403 up - more", "403 up - more", "403 up - more"} << "again again gave up"
            << "x";
        // The first 408 uses the repeat that a missing answer gets anyway, the second uses the one
        // retry, so the page is asked three times in all.
        QTest::newRow("no answer twice, then answered, with one retry")
            << 100 << 1 << QStringList{"408 up - more", "408 up - more", "200 up b complete a,b"} << "again again done"
            << "b";
        // With one retry for the whole read, the second 403 would end it; the page answered in
        // between starts the count afresh.
        QTest::newRow("each page has its retries")
            << 100 << 1 << QStringList{"403 up - more", "200 up b more a,b", "403 up - more", "200 up c complete c"}
            << "again next again done"
            << "c";
        // The code is 408 as in the rows above; only "down" in place of "up" turns "again" into
        // "link lost".
        QTest::newRow("the link lost") << 100 << 0 << QStringList{"200 up b more a,b", "408 down - more"} << "next link lost"
                                       << "b";
    }

    void stepsAfterEachPage()
    {
        QFETCH(int, pageBound);
        QFETCH(int, refusedRetries);
        QFETCH(QStringList, pages);
        QFETCH(QString, steps);
        QFETCH(QString, after);

        // Every read starts after "x", so a row that expects "x" at the end says the place never
        // moved.
        ForwardArchiveRead read(QStringLiteral("x"), pageBound, refusedRetries);
        QStringList taken;
        // All pages are fed, whatever step came before, so a row has to end with the page that
        // ends its read; one page more would add one more name.
        for (const QString &page : pages)
            taken << nameOf(answer(read, page));
        QCOMPARE(taken.join(QLatin1Char(' ')), steps);
        QCOMPARE(read.after(), after);
    }

    // A backlog of 2,000 messages is read whole within the bound.
    void aLongBacklogIsReadWhole()
    {
        // Built with the defaults, so the bound under test is the class's own and not one from a
        // row.
        ForwardArchiveRead read;
        // The division rounds down: a page size of 100 would give 20 pages, and one that does not
        // divide 2,000 would leave the remainder unread.
        const int pages = 2000 / ForwardArchiveRead::kPageSize;
        Step step = Step::NextPage;
        // The loop leaves at the first step other than NextPage, so a read that stops early keeps
        // that step for the comparison below.
        for (int page = 0; page < pages && step == Step::NextPage; ++page) {
            QString last;
            for (int i = 0; i < ForwardArchiveRead::kPageSize; ++i) {
                // The ids run on across the pages, so none comes twice; a page of repeated ids
                // would stop the read. After the inner loop, last is the id of the page's final
                // item, as the <last> of an answer is.
                last = QString::number(page * ForwardArchiveRead::kPageSize + i);
                read.itemRead(last);
            }
            // Only the final page is marked complete, so "done" on any earlier page would be wrong
            // and would show in the page count.
            step = read.pageAnswered(200, true, last, page == pages - 1);
        }
        QCOMPARE(nameOf(step), QStringLiteral("done"));
        QCOMPARE(read.pagesRead(), pages);
    }
};

QTEST_GUILESS_MAIN(TestForwardArchiveRead)
#include "tst_forward_archive_read.moc"
