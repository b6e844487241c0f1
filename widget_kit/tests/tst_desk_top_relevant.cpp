/*
 * Covers desktop helpers of several kinds: splitting and rewriting file paths as text, creating
 * folders below the program folder, fitting popups into a screen area, and shrinking a window's
 * layout for a narrow screen. Most calls go through the single DeskTopRelevant instance; the popup
 * functions are static, and path_names is called directly where a test wants to pass the width
 * itself. The popup arithmetic is first checked against given rectangles, then against the real
 * primary screen. Folder tests run inside a temporary program folder.
 */
#include "path_names.h"
#include "widget_kit/desk_top_relevant.h"

#include <test_support/temp_program_folder.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

class TestDeskTopRelevant : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once after the last test function, so the instance the tests obtain from
    // GetInstance lasts until they are all done.
    void cleanupTestCase() { DeskTopRelevant::Destory(); }

    // The operation column selects the branch to run in the test below, which lets one table serve
    // several functions.
    void pathsAndFileNames_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("ext of a double extension") << "ext"
                                                   << "a/b.tar.gz"
                                                   << "gz";
        // With no dot there is no extension to cut out, and the whole input comes back rather than
        // an empty string.
        QTest::newRow("ext without a dot") << "ext"
                                           << "readme"
                                           << "readme";
        // A dot counts only after the last slash. Here the full path is returned, folder included,
        // not just "readme".
        QTest::newRow("ext ignores a dot in a folder") << "ext"
                                                       << "v1.2/readme"
                                                       << "v1.2/readme";
        QTest::newRow("name") << "name"
                              << "dir/photo.jpg"
                              << "photo";
        QTest::newRow("name without ext") << "name"
                                          << "dir/photo"
                                          << "photo";
        // Only the last extension is removed, so earlier dots stay part of the name.
        QTest::newRow("name of a dotted name") << "name"
                                               << "dir/my.photo.jpg"
                                               << "my.photo";
        QTest::newRow("name and ext") << "nameAndExt"
                                      << "C:/x/y.png"
                                      << "y.png";
        QTest::newRow("name and ext without folder") << "nameAndExt"
                                                     << "y.png"
                                                     << "y.png";
        QTest::newRow("to png") << "png"
                                << "a/b.jpg"
                                << "a/b.png";
        QTest::newRow("to png without ext") << "png"
                                            << "a/b"
                                            << "a/b.png";
        // The dot in the folder must not be taken for the start of an extension, which would give
        // "a.png".
        QTest::newRow("to png with a dotted folder") << "png"
                                                     << "a.d/b"
                                                     << "a.d/b.png";
        QTest::newRow("fold one step") << "fold"
                                       << "C:/app/bin/../main"
                                       << "C:/app/main";
        // One call removes a single folder and the step that follows it: "b/.." goes, "d/.."
        // stays. A path with several such steps is not fully folded by one call.
        QTest::newRow("fold only the first step") << "fold"
                                                  << "/a/b/../c/d/../e"
                                                  << "/a/c/d/../e";
        QTest::newRow("nothing to fold") << "fold"
                                         << "/opt/lumo"
                                         << "/opt/lumo";
        // The type is recognised with or without the leading dot, as this row and the next show.
        QTest::newRow("picture .jpeg") << "type"
                                       << ".jpeg"
                                       << "image";
        QTest::newRow("picture xpm") << "type"
                                     << "xpm"
                                     << "image";
        // The comparison is case-sensitive: an upper-case extension yields an empty type, just as
        // one that is not in the list does.
        QTest::newRow("upper-case JPG") << "type"
                                        << ".JPG"
                                        << "";
        QTest::newRow("webp") << "type"
                              << ".webp"
                              << "";
    }

    void pathsAndFileNames()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QString, result);
        DeskTopRelevant *desk = DeskTopRelevant::GetInstance();
        // A copy, because some of these functions write to their argument; the original stays
        // available for comparison.
        QString argument = path;
        if (operation == "ext") {
            QCOMPARE(desk->GetFileExt(argument), result);
        } else if (operation == "name") {
            QCOMPARE(desk->GetFilename(argument), result);
        } else if (operation == "nameAndExt") {
            QCOMPARE(desk->GetFilenameAndExt(argument), result);
            QCOMPARE(argument, path);
            // Returns the same name as the call above but also overwrites its argument with it.
            // The early return skips the closing check that the argument is unchanged.
            QCOMPARE(desk->GetFileNameFormFilePath(argument), result);
            QCOMPARE(argument, result);
            return;
        } else if (operation == "png") {
            desk->ReplaceFileExt(argument);
            QCOMPARE(argument, result);
            return;
        } else if (operation == "fold") {
            QCOMPARE(path_names::foldParentStep(path), result);
        } else if (operation == "type") {
            QCOMPARE(desk->GetFileExtType(path), result);
        } else {
            // Without this branch a mistyped operation in the table would pass with nothing
            // checked.
            QFAIL("unknown operation");
        }
        QCOMPARE(argument, path); // only the two operations above change it
    }

    void createsFoldersBelowTheProgramFolder()
    {
        lumo_test::TempProgramFolder folder;
        DeskTopRelevant *desk = DeskTopRelevant::GetInstance();
        QCOMPARE(desk->CreateDirPath("Log"), folder.filePath("Log"));
        QVERIFY(QFileInfo(folder.filePath("Log")).isDir());

        // An empty first part is left out of the path, so the second part's folder is returned
        // itself, without a trailing slash.
        QCOMPARE(desk->CreateDirPath("", "pic"), folder.filePath("pic"));
        // With both parts the second one comes first on disk, and the result ends in a slash,
        // unlike the forms above.
        QCOMPARE(desk->CreateDirPath("1024", "pic"), folder.filePath("pic/1024/"));
        QVERIFY(QFileInfo(folder.filePath("pic/1024")).isDir());

        // A user id from outside cannot lead out of the folder.
        QCOMPARE(desk->CreateDirPath("../../escape", "pic"), QString());
        QCOMPARE(desk->CreateDirPath("../escape"), QString());
        QVERIFY(!QFileInfo(folder.filePath("escape")).exists());
    }

    // A popup placed at the cursor is moved onto the available area, by as
    // little as it takes; the area need not start at the origin (a second
    // screen, a task bar on the left or top).
    void popupsStayInsideTheArea_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("placed");
        const QRect desk(0, 0, 1920, 1040);
        const QSize picker(380, 288);
        QTest::newRow("fits already") << desk << QPoint(500, 300) << picker << QPoint(500, 300);
        // 1540 + 380 = 1920 and 752 + 288 = 1040: the popup touches both edges and must not be
        // moved, so an off-by-one in the limits shows here.
        QTest::newRow("fits exactly in the corner") << desk << QPoint(1540, 752) << picker << QPoint(1540, 752);
        QTest::newRow("left edge") << desk << QPoint(-155, 300) << picker << QPoint(0, 300);
        QTest::newRow("right edge") << desk << QPoint(1700, 300) << picker << QPoint(1540, 300);
        QTest::newRow("bottom edge") << desk << QPoint(500, 900) << picker << QPoint(500, 752);
        QTest::newRow("top edge") << desk << QPoint(500, -40) << picker << QPoint(500, 0);
        QTest::newRow("bottom right corner") << desk << QPoint(1800, 1000) << picker << QPoint(1540, 752);
        // Fitting the right edge would ask for x = 1920 - 2000 = -80. The left and top edges take
        // precedence, so the popup starts at the area's corner and runs over at the far sides.
        QTest::newRow("larger than the area") << desk << QPoint(300, 200) << QSize(2000, 1100) << QPoint(0, 0);
        // Covers x from 1920 up to 3200 and y from 40 up to 1024, so a limit worked out from the
        // size alone, without the origin, gives wrong places below.
        const QRect second(1920, 40, 1280, 984); // right of the first, a bar at its top
        QTest::newRow("second screen, fits") << second << QPoint(2000, 100) << picker << QPoint(2000, 100);
        QTest::newRow("second screen, left edge") << second << QPoint(1800, 500) << picker << QPoint(1920, 500);
        QTest::newRow("second screen, under its bar") << second << QPoint(2000, 10) << picker << QPoint(2000, 40);
        QTest::newRow("second screen, right and bottom")
            << second << QPoint(3100, 900) << picker << QPoint(3200 - 380, 1024 - 288);
        // A default QRect is empty and offers nothing to fit into, so the wanted point comes back
        // as it was, even though it is negative.
        QTest::newRow("no area: unchanged") << QRect() << QPoint(-155, 300) << picker << QPoint(-155, 300);
    }

    void popupsStayInsideTheArea()
    {
        QFETCH(QRect, available);
        QFETCH(QPoint, wanted);
        QFETCH(QSize, size);
        QFETCH(QPoint, placed);
        QCOMPARE(DeskTopRelevant::KeepInside(wanted, size, available), placed);
    }

    // The area is the one of the screen under the anchor; an anchor on no
    // screen falls back to the primary one.
    void popupsStayOnTheScreenUnderTheAnchor()
    {
        const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(primary.isValid());
        QCOMPARE(DeskTopRelevant::GetDeskTopSizeAt(primary.center()), primary);
        // Far enough beyond the primary screen's corner to lie on no screen, which is what the
        // fallback needs.
        const QPoint nowhere(primary.right() + 5000, primary.bottom() + 5000);
        QCOMPARE(DeskTopRelevant::GetDeskTopSizeAt(nowhere), primary);
        const QSize picker(380, 288);
        const QPoint cursor(primary.left() + 10, primary.top() + 300);
        // The wanted point is 10 - 190 = 180 pixels left of the area and 300 - 288 = 12 below its
        // top. Only x is moved, to the left edge.
        QCOMPARE(DeskTopRelevant::KeepOnScreen(cursor - QPoint(190, 288), picker, cursor),
                 QPoint(primary.left(), primary.top() + 12));
        // right() is the last column inside the area, so the popup's x is that plus 1 less its
        // width of 380.
        QCOMPARE(DeskTopRelevant::KeepOnScreen(QPoint(primary.right() + 100, primary.top()), picker, nowhere),
                 QPoint(primary.right() + 1 - 380, primary.top()));
    }

    void resetUiShrinksOnANarrowScreen()
    {
        QWidget window;
        window.resize(1000, 500);
        auto *label = new QLabel(&window);
        label->setGeometry(100, 200, 400, 40);
        QFont font = label->font();
        font.setPointSizeF(20.0);
        label->setFont(font);
        QPixmap picture(96, 48);
        picture.fill(Qt::red);
        label->setPixmap(picture);
        auto *grandchild = new QLabel(label);
        grandchild->setGeometry(10, 10, 100, 100);

        // The factor is the given width over 1920, here 960 / 1920 = 0.5. It applies to the
        // window's size and to the label's position, size, font and picture.
        path_names::resetUiForWidth(&window, 960); // factor 0.5

        QCOMPARE(window.size(), QSize(500, 250));
        QCOMPARE(label->geometry(), QRect(50, 100, 200, 20));
        QCOMPARE(label->font().pointSizeF(), 10.0);
        // Asks for the overload that returns the pixmap by value instead of a pointer to it.
        QCOMPARE(label->pixmap(Qt::ReturnByValue).size(), QSize(48, 24));
        QCOMPARE(grandchild->geometry(), QRect(10, 10, 100, 100)); // direct children only
    }

    void resetUiLeavesAWideScreenAlone()
    {
        QWidget window;
        window.resize(1000, 500);
        auto *label = new QLabel(&window);
        label->setGeometry(100, 200, 400, 40);
        // 1920 is the width at which the factor reaches 1.0, so nothing may change.
        path_names::resetUiForWidth(&window, 1920);
        QCOMPARE(window.size(), QSize(1000, 500));
        QCOMPARE(label->geometry(), QRect(100, 200, 400, 40));
    }

    void resetUiUsesTheWindowsScreen()
    {
        QWidget window;
        window.resize(1920, 1080);
        const int available = DeskTopRelevant::GetInstance()->GetDeskTopSize(&window).width();
        // Guards the test's own precondition: on a screen 1920 or more wide nothing would shrink,
        // and the comparison below would prove little.
        QVERIFY(available > 0 && available < 1920); // the offscreen screen is narrow
        DeskTopRelevant::GetInstance()->ResetUI(&window);
        // Repeats the calculation in double and cuts it to int. Comparing with the available width
        // itself could be off by one where the division rounds down.
        QCOMPARE(window.width(), static_cast<int>(1920 * (available / 1920.0)));
        // A null window has to be accepted and ignored; the test passes by not crashing.
        DeskTopRelevant::GetInstance()->ResetUI(nullptr);
    }
};

// QTEST_MAIN creates the QApplication that the widgets, fonts and screen queries above depend on.
QTEST_MAIN(TestDeskTopRelevant)
#include "tst_desk_top_relevant.moc"
