// Chat rows: their height follows their text, the name they show, the order
// of the on-microphone list and what its delegate paints.
#include "UI/base_chat_item/base_chat_widget.h"
#include "skin_folder.h"

#include <photo_lens/photo_lens.h>
#include <test_support/client_dpi_main.h>
#include <widget_kit/my_text_browser.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <functional>

namespace {

// A chat list that owns its items and rows, so the row pointers it hands out are valid only as
// long as it lives. The two ways to add a row differ in their order: add() places an empty row for
// the test to fill, addFilled() fills it before placing it.
struct ChatList
{
    QListWidget list;
    ChatList() { list.resize(360, 500); }

    BaseChatWidget *add()
    {
        // An item made with the list as its parent appends itself, so no addItem() is needed.
        auto *item = new QListWidgetItem(&list);
        auto *row = new BaseChatWidget(item, &list);
        // Makes the list the row's owner and gives the row its place at the item.
        list.setItemWidget(item, row);
        return row;
    }

    // As the interaction side adds a message: filled first, then placed.
    BaseChatWidget *addFilled(const std::function<void(BaseChatWidget *)> &fill)
    {
        auto *item = new QListWidgetItem(&list);
        auto *row = new BaseChatWidget(item, &list);
        // The row lays out its content before the list has given it a place, so its height has to
        // be right without a later resize.
        fill(row);
        list.setItemWidget(item, row);
        return row;
    }
};

// How far right the view's laid-out content reaches, and in how many lines.
struct ContentExtent
{
    qreal right = 0;
    int lines = 0;
};

// Reads the finished layout instead of the widget's size, so that the two can be compared. It
// walks the lines of each block, keeps the rightmost end and counts the lines.
ContentExtent contentExtent(const MyTextBrowser &view)
{
    ContentExtent extent;
    const QTextDocument *document = view.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const qreal left = document->documentLayout()->blockBoundingRect(block).left();
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // naturalTextWidth() is what the content of the line takes up, pictures included,
            // while width() would be the space the line was given. A block at 4 with a line at 0
            // and 60 px of content reaches 64.
            extent.right = qMax(extent.right, left + line.x() + line.naturalTextWidth());
            ++extent.lines;
        }
    }
    return extent;
}

} // namespace

class TestChatRows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_pictures;

private slots:
    void initTestCase()
    {
        // Comes first, since the rows load their style and pictures from the folder it sets.
        QVERIFY(useBuildSkin());
        // Emoji and skin pictures are found relative to the program folder,
        // as in the client.
        QVERIFY(QDir::setCurrent(qEnvironmentVariable("LUMO_SKIN_FOLDER")));
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // The picture lives in a temporary folder held by the test object, so the file is there
        // for all slots and is removed with it.
        QVERIFY(m_pictures.isValid() && picture.save(m_pictures.filePath("board.png")));
    }

    // A short row narrows to its message; what ends the message, a picture
    // or an emoji too, stays whole inside it, whatever the screen's scale
    // (this test also runs on a 144 dpi screen).
    void shortRowsHoldTheirWholeContent_data()
    {
        // The number picks the call that fills the row: 0 a text, 1 a picture, 2 a system line
        // with the flower icon.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << 0 << QStringLiteral("老师好");
        QTest::newRow("text ending in an emoji") << 0 << QStringLiteral("老师好[大笑]");
        QTest::newRow("picture") << 1 << QString();
        QTest::newRow("flower line") << 2 << QStringLiteral("张三 送给老师");
    }

    void shortRowsHoldTheirWholeContent()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        ChatList chat;
        // As wide as the chat list at 150 %, where the picture row fits too.
        chat.list.resize(560, 500);
        chat.list.show();
        // The list needs its real size on screen before a row can measure itself against it.
        QVERIFY(QTest::qWaitForWindowExposed(&chat.list));
        const QString flower = QStringLiteral("./resources/ui/skin/ClassRoom/ClassRoomNew/chat/xianhua.png");
        // The path is relative to the working directory set in initTestCase. A missing icon would
        // leave the line without the picture this test is about.
        QVERIFY(QFileInfo::exists(flower));
        BaseChatWidget *row = chat.addFilled([&](BaseChatWidget *r) {
            if (kind == 0)
                r->showTextMsg(QString(), QStringLiteral("小明"), text, true);
            else if (kind == 1)
                r->showPictureMsg(QString(), QStringLiteral("助教小林"), m_pictures.filePath("board.png"), false);
            else
                r->showSysMsg(text, flower, QColor(244, 127, 86));
        });
        // Lets layout events still in the queue run before anything is measured.
        QApplication::processEvents();
        const MyTextBrowser *view = row->textView();
        // Without this, an emoji code left as plain letters would also fit its row and the test
        // would pass for the wrong reason.
        if (text.contains(QLatin1Char('[')))
            QVERIFY2(view->toHtml().contains(QStringLiteral("<img")), "the emoji became no picture");

        const ContentExtent extent = contentExtent(*view);
        const qreal margin = view->document()->documentMargin();
        // The width that is really visible inside the view, without its frame.
        const int room = view->viewport()->width();
        QCOMPARE(extent.lines, 1);
        // The content's end plus the right margin has to fit. With content reaching 100 and a
        // margin of 4, the view must show at least 104 px.
        QVERIFY2(
            extent.right + margin <= room,
            qPrintable(QStringLiteral("content reaches %1, the view shows %2").arg(extent.right + margin).arg(room)));
        // Narrowed: the view hugs its content instead of filling the list.
        QVERIFY2(room <= extent.right + 2 * margin + 1,
                 qPrintable(QStringLiteral("view %1 for content %2").arg(room).arg(extent.right)));
    }

    void rowIsTwelvePixelsTallerThanItsText()
    {
        ChatList chat;
        chat.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat.list));
        BaseChatWidget *row = chat.add();
        // Set up before the text, because the height is reported while showTextMsg lays the text
        // out; a later spy would miss it.
        QSignalSpy heights(row->textView(), &MyTextBrowser::signal_MyTextBrowserHeight);
        row->showTextMsg(QString(), QStringLiteral("张三"), QStringLiteral("老师好"), false);
        QVERIFY(!heights.isEmpty());
        const int textHeight = heights.last().at(0).toInt();
        QVERIFY(textHeight > 0);
        QCOMPARE(row->height(), textHeight + 12);
        // The list takes the height of the line from the item's size hint, so the hint has to
        // equal the row's height. Its width is always 10 and says nothing about the row.
        QCOMPARE(chat.list.item(0)->sizeHint(), QSize(10, textHeight + 12));

        // Many lines: taller; a narrower list re-wraps them and the row grows,
        // always 12 px taller than its text.
        BaseChatWidget *longRow = chat.add();
        QSignalSpy longHeights(longRow->textView(), &MyTextBrowser::signal_MyTextBrowserHeight);
        // Gives the row the list's width before it is filled; the height of 87 is only a start and
        // gives way to that of the text.
        longRow->resize(chat.list.viewport()->width(), 87);
        // 120 characters without a space, far more than one line holds, so the text has to wrap
        // between characters.
        longRow->showTextMsg(QString(), QStringLiteral("李四"), QString(120, QChar(0x6587)), false);
        // Polled, as the height of a wrapped text may be reported only once events have run.
        QTRY_VERIFY(!longHeights.isEmpty());
        const int wide = longRow->height();
        QCOMPARE(wide, longHeights.last().at(0).toInt() + 12);
        QVERIFY(wide > row->height());
        // From 360 to 200 px: fewer characters fit on a line, so there are more lines and the row
        // must grow.
        chat.list.resize(200, 500);
        QTRY_VERIFY(longRow->height() > wide);
        // Compared with the latest report, since re-wrapping can send several heights in a row.
        QCOMPARE(longRow->height(), longHeights.last().at(0).toInt() + 12);
        // The hint has to grow along, or the row would run into the next one.
        QCOMPARE(chat.list.item(1)->sizeHint().height(), longRow->height());
    }

    void textRowsFallBackToTheOtherName_data()
    {
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nick") << "Fallback"
                              << "Nick"
                              << "Nick：";
        QTest::newRow("empty nick") << "Fallback"
                                    << ""
                                    << "Fallback：";
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "：";
    }

    void textRowsFallBackToTheOtherName()
    {
        QFETCH(QString, fallback);
        QFETCH(QString, nick);
        QFETCH(QString, shown);
        ChatList chat;
        BaseChatWidget *text = chat.add();
        // The first name stands in only when the nick is empty. With both empty the colon still
        // separates, so the row reads "：hi".
        text->showTextMsg(fallback, nick, "hi", true);
        QVERIFY(text->textView()->toPlainText().startsWith(shown + "hi"));
        BaseChatWidget *mention = chat.add();
        mention->showSpecialMsg(fallback, nick, "hi", "acc", false);
        QVERIFY(mention->textView()->toPlainText().startsWith(shown + "hi"));
        // A picture row shows its nick, never the fallback name.
        BaseChatWidget *picture = chat.add();
        // The file need not exist, as only the name is checked. With an empty nick the row starts
        // with the bare colon, even though "Fallback" was given.
        picture->showPictureMsg(fallback, nick, "/nonexistent.png", false);
        QVERIFY(picture->textView()->toPlainText().startsWith(nick + "："));
    }

    void namesAndTextsHoldingMarkupShowAsText()
    {
        ChatList chat;
        BaseChatWidget *row = chat.add();
        row->showTextMsg(QString(), "<b>Bob</b>", "<img src=x>", false);
        // If either part were put into the HTML unescaped, its tags would vanish from the plain
        // text.
        QCOMPARE(row->textView()->toPlainText(), QStringLiteral("<b>Bob</b>：<img src=x>"));
    }

    void systemLinesEndInOneSpaceBeforeTheIcon()
    {
        ChatList chat;
        BaseChatWidget *notice = chat.add();
        notice->showSysMsg(QStringLiteral("老师开始上课"), QString(), QColor(161, 161, 163));
        // The space is there even when the line has no icon.
        QCOMPARE(notice->textView()->toPlainText(), QStringLiteral("老师开始上课 "));
        BaseChatWidget *flower = chat.add();
        flower->showSysMsg(QStringLiteral("小明 送给老师"),
                           "./resources/ui/skin/ClassRoom/ClassRoomNew/chat/xianhua.png", QColor(244, 127, 86));
        const QString plain = flower->textView()->toPlainText();
        // Nine characters: two for the name, a space, four for the message, the closing space, and
        // the picture, which counts as one character in plain text.
        QVERIFY2(plain.startsWith(QStringLiteral("小明 送给老师 ")) && plain.size() == 9, qPrintable(plain));
        // The plain text shows only that some object is there; the HTML tells which picture it is.
        QVERIFY(flower->textView()->toHtml().contains("xianhua.png"));
    }

    void doubleClickedPicturesOpenInTheViewer()
    {
        ChatList chat;
        BaseChatWidget *row = chat.add();
        // One viewer serves the whole process, so its state outlasts the row and the slot.
        PhotoLens *viewer = PhotoLens::GetInstance();
        // An empty path and one that leads to no picture must leave the viewer closed.
        row->slot_PhotoLensPath(QString());
        row->slot_PhotoLensPath(QStringLiteral("/nonexistent/notes.txt"));
        QVERIFY(!viewer->isVisible());
        row->slot_PhotoLensPath(qEnvironmentVariable("LUMO_SKIN_FOLDER") +
                                "/resources/ui/skin/ClassRoom/ClassRoomNew/chat/xianhua.png");
        QVERIFY(viewer->isVisible());
        // Closed again, so that the shared viewer does not stay open for whatever runs next.
        viewer->hide();
    }

    void higherStatusSortsFirst()
    {
        QListWidget list;
        list.setSortingEnabled(true);
        const QList<int> statuses = {0, 3, 1, 2, 0};
        // Keeps the order of creation, so that an item can be reached by its index after sorting
        // has moved its row.
        QList<BaseListWidgetItem *> items;
        for (int i = 0; i < statuses.size(); ++i) {
            auto *item = new BaseListWidgetItem(&list);
            item->setData(Qt::UserRole, QString::number(i));
            item->setData(BaseListWidgetItem::StatusRole, statuses.at(i));
            items << item;
        }
        list.sortItems();
        QList<int> order;
        for (int row = 0; row < list.count(); ++row)
            order << list.item(row)->data(BaseListWidgetItem::StatusRole).toInt();
        // Sorting ascends by the item's own comparison, which turns the statuses round: 0, 3, 1,
        // 2, 0 becomes 3, 2, 1, 0, 0.
        QCOMPARE(order, QList<int>({3, 2, 1, 0, 0}));

        // Waiting becomes talking: the entry moves ahead of the lower ones.
        items.at(4)->setData(BaseListWidgetItem::StatusRole, 3);
        list.sortItems();
        QCOMPARE(list.item(0)->data(BaseListWidgetItem::StatusRole).toInt(), 3);
        QCOMPARE(list.item(1)->data(BaseListWidgetItem::StatusRole).toInt(), 3);
        // Sorting needs a strict order: no item comes before itself, and of two items with equal
        // status neither comes before the other. A comparison with "not less" would break this.
        QVERIFY(!(*items.at(0) < *items.at(0)));
        QVERIFY(!(*items.at(1) < *items.at(4)) && !(*items.at(4) < *items.at(1)));
    }

    void delegateFillsOnlyTheHoveredRow_data()
    {
        QTest::addColumn<bool>("hoverOnly");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("white");
        QTest::newRow("hover") << true << int(QStyle::State_MouseOver) << true;
        // In hover-only mode neither focus nor selection fills the row.
        QTest::newRow("focus, hover only") << true << int(QStyle::State_HasFocus | QStyle::State_Selected) << false;
        QTest::newRow("focus") << false << int(QStyle::State_HasFocus) << true;
        // Outside that mode focus fills the row, but selection alone does not.
        QTest::newRow("selected") << false << int(QStyle::State_Selected) << false;
    }

    void delegateFillsOnlyTheHoveredRow()
    {
        QFETCH(bool, hoverOnly);
        QFETCH(int, state);
        QFETCH(bool, white);
        ListDelegate delegate(nullptr, hoverOnly);
        QImage image(40, 20, QImage::Format_ARGB32);
        // Starts black, so that a white fill, or anything else that is drawn, can be told from an
        // untouched image.
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State(state);
        // The text is set so that it would show up if the delegate painted it.
        option.text = "text";
        {
            QPainter painter(&image);
            // The index is invalid, so the delegate has to decide from the option's state alone.
            delegate.paint(&painter, option, QModelIndex());
        }
        QImage expected(image.size(), QImage::Format_ARGB32);
        expected.fill(white ? Qt::white : Qt::black);
        // Compares the whole image: besides the fill, it proves that no text, focus frame or
        // selection colour was painted.
        QCOMPARE(image, expected);
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(TestChatRows)
#include "tst_chat_rows.moc"
