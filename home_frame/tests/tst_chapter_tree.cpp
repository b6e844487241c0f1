#include "lesson/tree_model.h"

#include "lesson_test_support.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

namespace {

ChapterTreeRow row(int parentId, int rowId, const QString &title, int live = 0, bool isVideo = false)
{
    ChapterTreeRow result;
    result.parentId = parentId;
    result.rowId = rowId;
    result.isVideo = isVideo;
    result.chapter.title = title;
    result.chapter.liveState = live;
    result.chapter.chapterId = rowId * 10;
    result.chapter.classId = 77;
    result.chapter.videoId = isVideo ? rowId + 5 : -1;
    return result;
}

// The left end of the dark title text painted on the row of `area`, from the
// view's left edge (titles may start left of their row's rectangle); grey
// state texts and pictures on the right half are left out. -1 when none.
int titleLeft(const QImage &image, const QRect &area)
{
    for (int x = 0; x < area.center().x(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (qGray(image.pixel(x, y)) < 110)
                return x;
        }
    }
    return -1;
}

QString titleAt(const QModelIndex &index)
{
    return index.data(ChapterRole::Title).toString();
}

} // namespace

class TestChapterTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    void rowsHangUnderEarlierRows_data()
    {
        QTest::addColumn<bool>("videoFirst");
        QTest::newRow("in order") << false;
        QTest::newRow("video first") << true;
    }

    void rowsHangUnderEarlierRows()
    {
        QFETCH(bool, videoFirst);
        QList<ChapterTreeRow> rows{row(-1, 0, "group"), row(0, 10, "chapter"), row(10, 1000, "video", 0, true)};
        if (videoFirst)
            rows.move(2, 0);
        TreeModel model;
        model.setChapterRows(rows, false);
        if (!videoFirst) {
            QCOMPARE(model.rowCount(), 1);
            const QModelIndex group = model.index(0, 0);
            const QModelIndex chapter = model.index(0, 0, group);
            const QModelIndex video = model.index(0, 0, chapter);
            QCOMPARE(titleAt(video), QStringLiteral("video"));
            QCOMPARE(model.parent(video), chapter);
            QCOMPARE(model.parent(chapter), group);
            QVERIFY(!model.parent(group).isValid());
        } else {
            QCOMPARE(model.rowCount(), 2); // the video found no parent before it
            QCOMPARE(titleAt(model.index(0, 0)), QStringLiteral("video"));
        }
    }

    void duplicateIdsShowTheFirstRow()
    {
        TreeModel model;
        model.setChapterRows({row(-1, 5, "first"), row(-1, 5, "second")}, true);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(titleAt(model.index(0, 0)), QStringLiteral("first"));
        QCOMPARE(titleAt(model.index(1, 0)), QStringLiteral("first"));
        QCOMPARE(model.index(1, 0).data(ChapterRole::PublicCourse).toBool(), true);
    }

    void rolesAndHeader()
    {
        TreeModel model;
        ChapterTreeRow chapter = row(-1, 3, "c", 2);
        chapter.chapter.startText = "2024-03-05 19:00";
        chapter.chapter.videos.append(LessonWigetHelper::ChapterVideoStruct());
        model.setChapterRows({chapter}, false);
        const QModelIndex index = model.index(0, 0);
        QCOMPARE(index.data(ChapterRole::ChapterId).toInt(), 30);
        QCOMPARE(index.data(ChapterRole::LiveState).toInt(), 2);
        QCOMPARE(index.data(ChapterRole::StartText).toString(), QStringLiteral("2024-03-05 19:00"));
        QCOMPARE(index.data(ChapterRole::VideoCount).toInt(), 1);
        QCOMPARE(index.data(ChapterRole::ParentId).toInt(), -1);
        QCOMPARE(index.data(ChapterRole::ClassId).toInt(), 77);
        QVERIFY(!index.data(264).isValid());
        QVERIFY(!index.data(Qt::DisplayRole).isValid());
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Title"));
        QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
        QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
        QCOMPARE(model.columnCount(), 1);
    }

    void delegateHotAreas()
    {
        TreeModel model;
        model.setChapterRows({row(-1, 0, "group"), row(0, 10, "live chapter", 1), row(0, 11, "ended", 2),
                              row(11, 1100, "replay", 0, true)},
                             false);
        QTreeView view;
        view.resize(600, 400);
        view.setModel(&model);
        ItemDelegate delegate;
        delegate.setView(&view);
        view.setItemDelegate(&delegate);
        view.expandAll();
        QSignalSpy expanded(&delegate, &ItemDelegate::expanded);
        QSignalSpy enter(&delegate, &ItemDelegate::signal_ItemDelegate_enterClassRoom);
        QSignalSpy play(&delegate, &ItemDelegate::signal_ItemDelegate_playVideo);

        const QModelIndex group = model.index(0, 0);
        const QModelIndex live = model.index(0, 0, group);
        const QModelIndex ended = model.index(1, 0, group);
        const QModelIndex replay = model.index(0, 0, ended);
        QStyleOptionViewItem option;
        const auto press = [&](const QModelIndex &index, const QRect &rect, const QPoint &at, QEvent::Type type) {
            option.rect = rect;
            QMouseEvent event(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            return delegate.editorEvent(&event, &model, option, index);
        };
        const QRect rect(0, 0, 600, 48);

        // The arrow column of a group row.
        const QRect arrow = delegate.arrowSquare(rect, ItemDelegate::RowKind::Group);
        press(group, rect, QPoint(arrow.center().x(), 2), QEvent::MouseButtonPress);
        QCOMPARE(expanded.count(), 1);

        // The live button of a live chapter, but not of an ended one.
        const QPoint liveSpot = delegate.liveButton(rect).center();
        press(live, rect, liveSpot, QEvent::MouseButtonPress);
        press(ended, rect, liveSpot, QEvent::MouseButtonPress);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(enter.first(), (QList<QVariant>{77, 100}));

        // A release on the play button counts only on the current row.
        const QPoint playSpot = delegate.playButton(rect).center();
        press(replay, rect, playSpot, QEvent::MouseButtonRelease);
        QCOMPARE(play.count(), 0);
        press(replay, rect, playSpot, QEvent::MouseMove); // hovering makes it current
        QCOMPARE(view.currentIndex(), replay);
        QCOMPARE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
        press(replay, rect, playSpot, QEvent::MouseButtonRelease);
        QCOMPARE(play.count(), 1);
        QCOMPARE(play.first(), (QList<QVariant>{77, 1105}));

        // A chapter without videos has no arrow: the cursor stays as it was.
        press(replay, rect, playSpot, QEvent::MouseMove);
        const QRect chapterArrow = delegate.arrowSquare(rect, ItemDelegate::RowKind::Chapter);
        QVERIFY(!press(live, rect, chapterArrow.center(), QEvent::MouseMove));
        QCOMPARE(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
        press(live, rect, QPoint(5, 5), QEvent::MouseMove);
        QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!view.currentIndex().isValid());
    }

    void rowHeightsByKind()
    {
        TreeModel model;
        model.setChapterRows({row(-1, 0, "g"), row(0, 1, "c"), row(1, 2, "v", 0, true)}, false);
        ItemDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 300, 10);
        const QModelIndex group = model.index(0, 0);
        const QModelIndex chapter = model.index(0, 0, group);
        QCOMPARE(delegate.sizeHint(option, group), QSize(300, lesson_test::scaled(41)));
        QCOMPARE(delegate.sizeHint(option, chapter), QSize(300, lesson_test::scaled(48)));
        QCOMPARE(delegate.sizeHint(option, model.index(0, 0, chapter)), QSize(300, lesson_test::scaled(37)));
    }

    // Last of all: it sets the process-wide scale, and a screen scale below 1
    // cannot be set back exactly (the setter makes it 0.9).
    void groupHeadersLineUpWithTheirChapters_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("100%") << 1.0f;
        QTest::newRow("150%") << 1.5f;
    }

    void groupHeadersLineUpWithTheirChapters()
    {
        QFETCH(float, scale);
        float screen = 1.0f;
        AutoResize::GetInstance()->getScreenScale(screen);
        AutoResize::GetInstance()->setScale(nullptr, scale);
        // Each chapter title starts with its header's first character, so the
        // first inked columns compare the texts' starts, not two glyphs.
        TreeModel model;
        model.setChapterRows({row(-1, 0, QStringLiteral("已结束章节")), row(0, 10, QStringLiteral("已学 函数")),
                              row(-1, 1, QStringLiteral("待开课章节")), row(1, 11, QStringLiteral("待学 指数"))},
                             false);
        QTreeView view;
        view.setHeaderHidden(true);
        // As on the lesson page: the painter draws the only arrows.
        view.setStyleSheet(QStringLiteral("QTreeView::branch{image:none;background:transparent;}"));
        view.resize(600, 400);
        view.setModel(&model);
        ItemDelegate delegate;
        AutoResize::GetInstance()->setScale(nullptr, screen);
        delegate.setView(&view);
        view.setItemDelegate(&delegate);
        view.expandAll();
        const QImage shot = view.viewport()->grab().toImage();
        for (int group = 0; group < 2; ++group) {
            const QModelIndex header = model.index(group, 0);
            const QModelIndex first = model.index(0, 0, header);
            const int headerLeft = titleLeft(shot, view.visualRect(header));
            QVERIFY(headerLeft > 0);
            QCOMPARE(headerLeft, titleLeft(shot, view.visualRect(first)));
        }
    }
};

QTEST_MAIN(TestChapterTree)
#include "tst_chapter_tree.moc"
