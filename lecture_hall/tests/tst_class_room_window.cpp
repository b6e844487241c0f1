// The classroom window: title texts, hints, result texts by code, the close
// question, lesson pages, full screen, collapse, spectator mode, the course
// picture and the chat-picture downloads, drag and maximise, the invitation.
#include "UI/Bottom/class_expand_info.h"
#include "UI/base_chat_item/base_chat_widget.h"
#include "UI/classroom_ui/class_room_left_ui.h"
#include "UI/classroom_ui/class_room_ui.h"
#include "UI/interaction/class_room_right_ui.h"
#include "UI/wheat_tip/active_onWheat.h"
#include "class_room_data.h"
#include "lecture_hall/class_interface.h"

#include <test_support/browser_catcher.h>
#include <test_support/fixture_server.h>
#include <test_support/modal_answerer.h>
#include <test_support/shown_text.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <widget_kit/auto_resize.h>

#include <widget_kit/my_text_browser.h>

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Looks a widget up by its object name at any depth below parent. An unknown name, or one of
// another type than T, gives a warning and null, and the callers use the result without a check,
// so the last warning before a crash names the widget that was not found.
template<typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (found == nullptr)
        qWarning("no child %s", name);
    return found;
}

// Fetched anew on each call because init() builds a new window for every test function and data
// row; a list kept from an earlier one must not be used.
QListWidget *chatList(ClassRoomUI *window)
{
    return child<QListWidget>(window, "listWidget_chat");
}

// What the chat row at `row` shows, as its text view's HTML (a picture row
// names its file there).
QString rowHtml(ClassRoomUI *window, int row)
{
    QListWidget *list = chatList(window);
    // A row whose widget is no BaseChatWidget gives an empty string, so a check for a file name in
    // it fails as a test instead of going through a null pointer.
    auto *widget = qobject_cast<BaseChatWidget *>(list->itemWidget(list->item(row)));
    return widget != nullptr ? widget->textView()->toHtml() : QString();
}

// Encodes an 8 x 6 picture of one colour in memory, as the body of a server answer. PNG gives the
// colour back exactly, JPG only nearly, so the tests compare PNG pixels for equality and ask no
// more of the JPG than a blue value above 200.
QByteArray pictureBytes(const char *format, QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A byte string that starts like a GIF but is not one, so that only a file
// stored byte for byte compares equal.
const QByteArray kGifBytes = QByteArray("GIF89a") + QByteArray(40, '\x07');

} // namespace

// Every test function, and every data row of one, runs between its own init() and cleanup(), so a
// window starts without chat rows, hints or a lesson status. The tests call the window's setters
// or click its child widgets, then read the widgets back by object name or count the signals that
// m_interface emits. Downloads go to a local FixtureServer and files into the temporary program
// folder, which lets a test count requests and look for stored files.
class TestClassRoomWindow : public QObject
{
    Q_OBJECT

private:
    // Has to outlive m_interface, whose window reads and writes in this folder; cleanup() resets
    // the two in that order.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<ClassInterface> m_interface;
    // Borrowed from m_interface in init(). It must not be used once cleanup() has reset the
    // interface.
    ClassRoomUI *m_window = nullptr;

    ClassRoomLeftUI *left() { return m_window->leftUI(); }

    // Lets the layouts and the label adjustment (no delay here) run.
    static void settle()
    {
        // Handling one event can post the next, as when a resize leads to a new layout and that to
        // a newly shortened text, so a single pass could stop halfway. No time is waited here,
        // which is enough only because init() sets the label delay to 0.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

private slots:
    // The folder, the settings and the pictures are put in place before ClassInterface is built,
    // so that anything read during its construction is already there.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_folder->writeConfig(
            {{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}, {"web/main", "www.school.test"}});
        // The video side's animations and the failed picture, from the skin.
        const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER") + "/resources/ui/skin/ClassRoom/ClassRoomNew/";
        // The same relative path as in the skin, but below the temporary folder. LUMO_SKIN_FOLDER
        // has to be set: without it the source path starts at "/resources" and the copies below
        // fail.
        const QString animations = m_folder->filePath("resources/ui/skin/ClassRoom/ClassRoomNew/");
        QVERIFY(QDir().mkpath(animations));
        // QFile::copy() creates no folders and replaces no file, so the mkpath() above must come
        // first and the target must be fresh.
        for (const char *name : {"kejiaz.gif", "video_loading.gif", "loaderror.png"})
            QVERIFY(QFile::copy(skin + name, animations + name));
        m_interface = std::make_unique<ClassInterface>(nullptr);
        m_window = m_interface->getClassRoomUIPtr().get();
        // With no delay, the shortening of the title bar's texts happens as soon as events run,
        // and settle() can wait for it by rounds instead of by time.
        m_window->setLabelAdjustDelay(0);
    }

    // Runs after each data row as well, also when a check in it failed. The interface goes first,
    // so that nothing of it still works on a folder that has been deleted.
    void cleanup()
    {
        m_interface.reset();
        m_folder.reset();
    }

    void construction()
    {
        // Building the interface does not show the window. Tests that look at isVisible()
        // therefore call show() first, and others use isHidden() or isVisibleTo().
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Lumora课堂-直播间"));
        QVERIFY(m_window->windowFlags() & Qt::FramelessWindowHint);
        // The offscreen screen (800 x 600, scale 0.8) is narrower than the
        // window's narrowest design: the window and its smallest size take
        // the screen's width less the shadow on each side, and the side gives
        // up its share of the lost width so that the video's bar keeps room.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The sizes below are worked out from this screen, so a run on another platform plugin
        // stops here with a clear message.
        QCOMPARE(available.size(), QSize(800, 600));
        // The width is 800 - 38 = 762, below the narrowest design width of 964; the height of 526
        // fits into 600 and is kept.
        QCOMPARE(m_window->minimumSize(), QSize(800 - 2 * 19, 526));
        QCOMPARE(m_window->size(), m_window->minimumSize());
        QVERIFY(m_window->leftUI() != nullptr);
        QVERIFY(m_window->rightUI() != nullptr);
        // Multiplied before the integer division: 334 * 762 / 964 = 264. Dividing first would give
        // 0.
        QCOMPARE(m_window->rightUI()->width(), 334 * (800 - 2 * 19) / 964);
        QVERIFY(!m_window->isMaxStatus());
        // The bar is not hidden; the form's first pages until a status comes.
        QVERIFY(!left()->isExpandInfoHidden());
        QCOMPARE(child<QStackedWidget>(left(), "stackedWidget_playContent")->currentIndex(), 0);
    }

    // The sizes a student gets on the screens students have: the design's
    // where the screen holds them (with the 19 px shadow on each side), the
    // screen's available area where it does not.
    void sizeOnNamedScreens_data()
    {
        // The size wanted is 1130 x 658 times the scale with fractions cut off, but at least 964
        // wide. Each side is then limited on its own to the available length less 38, the shadow
        // on both sides.
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        // 1130 * 0.8 is 904, so the least width of 964 applies; 658 * 0.8 = 526.4 becomes 526. The
        // screen would allow 1328 x 730.
        QTest::newRow("1366x768 at 96 DPI") << 0.8f << QSize(1366, 768) << QSize(964, 526);
        QTest::newRow("1920x1080 at 96 DPI") << 1.0f << QSize(1920, 1080) << QSize(1130, 658);
        // Here 1412.5 x 822.5 is cut to 1412 x 822, not rounded up.
        QTest::newRow("1920x1080 at 120 DPI") << 1.25f << QSize(1920, 1080) << QSize(1412, 822);
        QTest::newRow("2560x1440 at 144 DPI") << 1.5f << QSize(2560, 1440) << QSize(1695, 987);
        QTest::newRow("3840x2160 at 192 DPI") << 2.0f << QSize(3840, 2160) << QSize(2260, 1316);
        // The available size is in scaled pixels: 1366 / 1.25 is about 1093 and 768 / 1.25 about
        // 614. Less 38 that leaves 1055 x 576, which still holds 964 x 526.
        QTest::newRow("1366x768 scaled 1.25") << 0.8f << QSize(1093, 614) << QSize(964, 526);
        QTest::newRow("1280x800 scaled 1.25") << 0.8f << QSize(1024, 640) << QSize(964, 526);
        // Both sides are too short now: 911 - 38 = 873 and 512 - 38 = 474, so even the least width
        // of 964 gives way to the screen.
        QTest::newRow("1366x768 scaled 1.5") << 0.8f << QSize(911, 512) << QSize(873, 474);
        QTest::newRow("1280x800 scaled 1.5") << 0.8f << QSize(853, 533) << QSize(815, 495);
        // The design would be 1977 x 1151 at this scale; the screen leaves 1882 x 1042.
        QTest::newRow("1920x1080 at 168 DPI") << 1.75f << QSize(1920, 1080) << QSize(1882, 1042);
        // The 40 px taken by the panel come off the height alone: 1040 - 38 = 1002.
        QTest::newRow("1920x1080 less a 40 px panel") << 1.75f << QSize(1920, 1040) << QSize(1882, 1002);
    }
    void sizeOnNamedScreens()
    {
        QFETCH(float, scale);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        // The size is computed from the two arguments, so screens can be checked that the test
        // machine does not have.
        QCOMPARE(ClassRoomUI::sizeForScreen(scale, available), expected);
    }

    // First checks the limit of titleText() itself, then that the window applies it to the label
    // and keeps the full title in the tooltip.
    void titleElision()
    {
        const QFontMetrics metrics = m_window->fontMetrics();
        const QString title = QStringLiteral("初三数学（人教版）函数与方程专题精讲[3期]");
        const int width = metrics.horizontalAdvance(title);
        // Elided from exactly width - 148 on, to width - 368.
        QCOMPARE(ClassRoomUI::titleText(metrics, title, width + 149), title);
        // For a text 400 px wide, a 549 px window shows it whole, because 400 is less than 549 -
        // 148 = 401. At 548 px the room equals the text and it is already shortened, to 548 - 368
        // = 180 px.
        const QString elided = ClassRoomUI::titleText(metrics, title, width + 148);
        QCOMPARE(elided, metrics.elidedText(title, Qt::ElideRight, width + 148 - 368));
        QVERIFY(elided.endsWith(QChar(0x2026)));

        // Through the window: its own width decides, the tooltip keeps all.
        auto *label = child<QLabel>(m_window, "label_classname");
        m_window->resize(width + 148, m_window->height());
        // Read back instead of assuming width + 148, because resize() does not go below the
        // minimum width and the expected text depends on the width the window really got.
        const int windowWidth = m_window->width();
        m_window->setClassRoomTitle(title);
        QCOMPARE(label->text(), ClassRoomUI::titleText(metrics, title, windowWidth));
        QCOMPARE(lumo_test::shownToolTip(label->toolTip()), title);
        // A short title after a long one: neither the shortened form nor the earlier text may
        // remain in the label.
        m_window->setClassRoomTitle(QStringLiteral("初三数学"));
        QCOMPARE(label->text(), QStringLiteral("初三数学"));
        // The title is text from outside and may look like markup. It has to appear character by
        // character in the label and in the tooltip, so both are compared as the user sees them,
        // not as the raw property.
        m_window->setClassRoomTitle(lumo_test::markupLikeName());
        QCOMPARE(lumo_test::shownText(label), lumo_test::markupLikeName());
        QCOMPARE(lumo_test::shownToolTip(label->toolTip()), lumo_test::markupLikeName());
    }

    // On a small screen whose fonts keep their full size the title bar gives
    // the title less room than the window's width leaves it: the title then
    // ends in "…" inside its label instead of being cut through a character,
    // and shows whole again once the window is wide enough.
    void titleFitsTheRoomItsLabelHas()
    {
        const QString title = QStringLiteral("初三数学（人教版）函数与方程专题精讲与综合训练[3期]");
        auto *label = child<QLabel>(m_window, "label_classname");
        // Starts from the narrowest window the minimum size allows, where the room is shortest.
        m_window->resize(m_window->minimumSize());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The chapter and the teacher share the bar with the title; long texts in them press on
        // the title's label and the buttons.
        m_window->setClassRoomChapter(QStringLiteral("第5讲 一次函数的图像与性质及其在实际问题中的应用"));
        m_window->setClassRoomMainTeacher(QStringLiteral("王老师"));
        m_window->setClassRoomTitle(title);
        // The label has its real width only after the layout has run, and the title is fitted to
        // that width afterwards.
        settle();
        const QString shown = label->text();
        const int textWidth = label->fontMetrics().horizontalAdvance(shown);
        // Goes into the failure messages, since the text widths depend on the fonts of the machine
        // the test runs on.
        const QString figures = QStringLiteral("\"%1\" is %2 px in a %3 px label, window %4 px")
                                    .arg(shown)
                                    .arg(textWidth)
                                    .arg(label->contentsRect().width())
                                    .arg(m_window->width());
        QVERIFY2(textWidth <= label->contentsRect().width(), qPrintable(figures));
        // Without its last character, the "…", the shown text must be the beginning of the title,
        // so nothing is lost in the middle or replaced.
        QVERIFY2(shown.endsWith(QChar(0x2026)) && title.startsWith(shown.chopped(1)), qPrintable(figures));
        QCOMPARE(lumo_test::shownToolTip(label->toolTip()), title);
        // The texts gave way, not the title bar's buttons: the bar and every
        // button lie inside the window its screen allows (narrower here than
        // the bar's design, as on a 1280 x 800 laptop scaled by 1.5).
        const QRect window = m_window->rect();
        for (const char *name : {"widget_title", "checkBox_up", "pushButton_min", "checkBox_max", "pushButton_close"}) {
            auto *part = child<QWidget>(m_window, name);
            // Each part may sit in a nested widget, so its corner is mapped into window
            // coordinates before it is compared with the window's rectangle.
            const QRect place(part->mapTo(m_window, QPoint(0, 0)), part->size());
            QVERIFY2(part->isVisible() && window.contains(place),
                     qPrintable(QStringLiteral("%1 at %2..%3 in a %4 px window")
                                    .arg(QLatin1String(name))
                                    .arg(place.left())
                                    .arg(place.right())
                                    .arg(window.width())));
        }

        // The title is not set again here: the window has to keep the full text and fit it anew
        // when it is resized, not lengthen the shortened one.
        m_window->resize(1400, m_window->height());
        settle();
        QCOMPARE(label->text(), title);
        m_window->hide();
    }

    // An empty chapter gives a full sentence of its own, while an empty teacher name leaves just
    // the prefix.
    void chapterAndTeacherTexts()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        auto *course = child<QLabel>(m_window, "label_course");
        auto *teacher = child<QLabel>(m_window, "label_mainTeacher");
        m_window->setClassRoomChapter(QString());
        m_window->setClassRoomMainTeacher(QString());
        // The label gets its text when events run, not within the setter, hence the wait. The
        // teacher's label is compared directly once the chapter has arrived.
        LUMO_WAIT_COMPARE(course->text(), QStringLiteral("当前章节：该课程最近暂无直播安排"), lumo_test::kWaitMs);
        QCOMPARE(teacher->text(), QStringLiteral("主讲老师："));

        const QString longChapter = QStringLiteral("当前章节：") + QString(120, QChar(0x7AE0));
        // 120 wide characters do not fit into the label, which forces the "…".
        m_window->setClassRoomChapter(QString(120, QChar(0x7AE0)));
        QCOMPARE(lumo_test::shownToolTip(course->toolTip()), longChapter);
        LUMO_WAIT_VERIFY(course->text().endsWith(QChar(0x2026)), lumo_test::kWaitMs, QString());
        // Checked a second time after the label was shortened: that step must not put the
        // shortened text into the tooltip.
        QCOMPARE(lumo_test::shownToolTip(course->toolTip()), longChapter);

        m_window->setClassRoomMainTeacher(QStringLiteral("<b>王</b>"));
        LUMO_WAIT_COMPARE(lumo_test::shownText(teacher), QStringLiteral("主讲老师：<b>王</b>"), lumo_test::kWaitMs);
        QCOMPARE(lumo_test::shownToolTip(teacher->toolTip()), QStringLiteral("主讲老师：<b>王</b>"));
        m_window->hide();
    }

    void hintKinds_data()
    {
        // Kinds 3 and 4 stay longer, at 5000 and 3000; the other rows have 1500.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("duration");
        QTest::newRow("0") << 0 << 1500;
        QTest::newRow("1") << 1 << 1500;
        QTest::newRow("2") << 2 << 1500;
        QTest::newRow("3") << 3 << 5000;
        QTest::newRow("4") << 4 << 3000;
        QTest::newRow("5") << 5 << 1500;
    }

    void hintKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, duration);
        m_window->setHintForm(QStringLiteral("提示文字"), kind);
        QCOMPARE(m_window->hintDuration(), duration);
        QCOMPARE(m_window->hintText(), QStringLiteral("提示文字"));
        QVERIFY(m_window->hint() != nullptr);
        // The hint belongs to the right side, not to the window as a whole. The cast is there
        // because QCOMPARE needs both sides to have the same type.
        QCOMPARE(m_window->hint()->parentWidget(), static_cast<QWidget *>(m_window->rightUI()));
    }

    void hintReplacesThePreviousOne()
    {
        m_window->setHintForm(QStringLiteral("第一"), 1);
        // A QPointer turns null when its object is deleted. That it is null right after the second
        // call, with no events run in between, shows that the old hint is deleted at once and not
        // later.
        QPointer<BaseHint> first = m_window->hint();
        m_window->setHintForm(QStringLiteral("第二"), 3);
        QVERIFY(first.isNull());
        QCOMPARE(m_window->rightUI()->findChildren<BaseHint *>().size(), 1);
        QCOMPARE(m_window->hintText(), QStringLiteral("第二"));
    }

    void resultTextsByCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<bool>("row");
        // The three lists do not overlap. Codes in none of them, which are -1, 3, 6, 9, 10, 12, 14
        // and 15, show nothing at all.
        const QList<int> hintOnly = {0};
        const QList<int> rowOnly = {1, 2, 4, 5, 8, 13};
        const QList<int> both = {7, 11};
        for (int code = -1; code <= 15; ++code) {
            // newRow() copies the name, so the temporary string behind qPrintable() may go away
            // after the statement.
            QTest::newRow(qPrintable(QString::number(code))) << code << (hintOnly.contains(code) || both.contains(code))
                                                             << (rowOnly.contains(code) || both.contains(code));
        }
    }

    void resultTextsByCode()
    {
        QFETCH(int, code);
        QFETCH(bool, hint);
        QFETCH(bool, row);
        // The same success sentence is passed with each code, so the code alone decides whether it
        // becomes a hint, a chat row, both or neither.
        m_window->setClassRoomRecError(QStringLiteral("连麦操作成功"), code);
        QCOMPARE(m_window->hint() != nullptr, hint);
        if (hint)
            QCOMPARE(m_window->hintDuration(), 1500);
        QCOMPARE(chatList(m_window)->count(), row ? 1 : 0);
    }

    // Both ways of closing lead to the same question. The exit signal must come from the OK answer
    // alone and exactly once.
    void closeAsksAndOkExits()
    {
        QSignalSpy exits(m_interface.get(), &ClassInterface::signal_ClassRoom_Exit);
        // The question is modal, so close() does not return before it is answered. Each answer has
        // to be set up before the call that opens the question.
        lumo_test::ModalAnswerer answerer;
        // Back keeps the class; the window's own close (Alt+F4) asks too.
        answerer.answerNext(lumo_test::ModalAnswerer::reject());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // close() gives false because the window refused the close event after the answer to go
        // back.
        QVERIFY(!m_window->close());
        QCOMPARE(answerer.answeredCount(), 1);
        QCOMPARE(exits.count(), 0);
        QVERIFY(m_window->isVisible());

        answerer.answerNext([](QWidget *modal) {
            auto *tip = qobject_cast<BaseTipWindow *>(modal);
            QVERIFY(tip != nullptr);
            const auto buttons = tip->findChildren<QPushButton *>();
            // The button is found by its text and must be visible, so a hidden button with the
            // same text is not clicked. The checks in here leave only this lambda when they fail,
            // not the test function.
            for (QPushButton *button : buttons) {
                if (button->isVisible() && button->text() == QStringLiteral("确定")) {
                    button->click();
                    return;
                }
            }
            QFAIL("no OK button");
        });
        // The second question of this test, now through the window's own slot; the answered count
        // therefore goes to 2.
        m_window->slot_close();
        QCOMPARE(answerer.answeredCount(), 2);
        QCOMPARE(exits.count(), 1);
        m_window->hide();
    }

    void lessonPages_data()
    {
        // The columns are the state after the tested status. Anything that status does not touch
        // keeps the value from the two statuses that lessonPages() sets before it.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("playPage");
        QTest::addColumn<int>("hintPage");
        QTest::addColumn<QString>("hintText");
        QTest::addColumn<bool>("cardShown");
        QTest::addColumn<bool>("loadingShown");
        QTest::addColumn<bool>("fullScreenBox");
        // Each row starts from status 2 (the player shown, card page 0).
        QTest::newRow("0 teacher absent") << 0 << 0 << 0 << QStringLiteral("老师不在教室") << true << false << false;
        QTest::newRow("1 out of hours") << 1 << 0 << 0 << QStringLiteral("不在开课时间") << true << false << false;
        // The sentence about the hours is left over here and in the later rows that carry it:
        // these statuses do not write to the hint label, and the test sets the out-of-hours status
        // first.
        QTest::newRow("2 playing") << 2 << 1 << 0 << QStringLiteral("不在开课时间") << true << false << true;
        QTest::newRow("3 common only") << 3 << 1 << 0 << QStringLiteral("不在开课时间") << true << false << false;
        QTest::newRow("4 failed") << 4 << 1 << 0 << QStringLiteral("播放失败，请退出教室重试！") << true << false
                                  << false;
        // The card is hidden in this row, and the separate tip over the video is shown instead;
        // the test checks the tip by the number 6.
        QTest::newRow("6 poor network") << 6 << 1 << 0 << QStringLiteral("不在开课时间") << false << false << false;
        QTest::newRow("7 loading") << 7 << 1 << 0 << QStringLiteral("不在开课时间") << false << true << false;
        // Switches the card to its second page, where the test expects the animation in
        // label_moiveF to run for this status and no other.
        QTest::newRow("8 refreshing") << 8 << 1 << 1 << QStringLiteral("不在开课时间") << true << false << false;
        // A number without a meaning must not disturb the player: compared with row 2, only the
        // full screen box goes away.
        QTest::newRow("42 unknown") << 42 << 1 << 0 << QStringLiteral("不在开课时间") << true << false << false;
    }

    void lessonPages()
    {
        QFETCH(int, status);
        QFETCH(int, playPage);
        QFETCH(int, hintPage);
        QFETCH(QString, hintText);
        QFETCH(bool, cardShown);
        QFETCH(bool, loadingShown);
        QFETCH(bool, fullScreenBox);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Two known steps before the tested one: the first puts a known sentence into the hint
        // label, the second brings up the player page. What the third status leaves alone can then
        // be recognised.
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_NOT_IN_CLASS_TIME);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::CLASSROOMHINTCOURSE(status));

        QCOMPARE(child<QStackedWidget>(left(), "stackedWidget_playContent")->currentIndex(), playPage);
        QCOMPARE(child<QStackedWidget>(left(), "stackedWidget_hintContent")->currentIndex(), hintPage);
        QCOMPARE(child<QLabel>(left(), "label_hintText")->text(), hintText);
        // isHidden() tells what was set on the widget itself. isVisible() would also be false when
        // an enclosing page is not the current one, and would mix the two up.
        QCOMPARE(!child<QWidget>(left(), "widget_3")->isHidden(), cardShown);
        QCOMPARE(!child<QLabel>(left(), "label_2gif")->isHidden(), loadingShown);
        // The animation runs just while its label is shown; left running behind the page it would
        // go on using processor time.
        QCOMPARE(child<QLabel>(left(), "label_2gif")->movie()->state() == QMovie::Running, loadingShown);
        QCOMPARE(child<QLabel>(left(), "label_moiveF")->movie()->state() == QMovie::Running, status == 8);
        QCOMPARE(!child<QCheckBox>(left(), "checkBox_fullScreen")->isHidden(), fullScreenBox);
        // The tip is created on demand, so before the first poor-network status the pointer can be
        // null, which counts as not shown.
        QCOMPARE(left()->videoTips() != nullptr && !left()->videoTips()->isHidden(), status == 6);
        m_window->hide();
    }

    void poorNetworkTipIsReusedAndRefreshes()
    {
        QSignalSpy refresh(m_interface.get(), &ClassInterface::signal_ClassRoom_RefreshTXPlayer);
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_POOR_NETWORK);
        VideoTips *tip = left()->videoTips();
        QVERIFY(tip != nullptr);
        // The tip is centred over the whole left side, with integer division for odd differences.
        QCOMPARE(tip->pos(), QPoint((left()->width() - tip->width()) / 2, (left()->height() - tip->height()) / 2));
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_POOR_NETWORK);
        // Asking again for the same status must bring back the same tip; a second one would lie on
        // top of the first.
        QCOMPARE(left()->videoTips(), tip);
        // One click does three things: it asks the interface once for a refresh, switches the card
        // to the page that status 8 uses, and takes the tip away.
        child<QPushButton>(tip, "pushButtonflash")->click();
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(child<QStackedWidget>(left(), "stackedWidget_hintContent")->currentIndex(), 1);
        // The window is not shown in this test, so isVisible() would be false in any case.
        // isVisibleTo() asks whether the tip would appear if the left side were shown.
        QVERIFY(!tip->isVisibleTo(left()));
    }

    void fullScreenToggles()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The full screen box is offered while a lesson plays, as the rows of lessonPages() show,
        // so this status has to come before the click.
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_PLAYING);
        QWidget *player = left()->playerWidget();
        auto *box = child<QCheckBox>(left(), "checkBox_fullScreen");

        // Escape outside full screen does nothing.
        QTest::keyClick(player, Qt::Key_Escape);
        QVERIFY(!left()->isFullScreen());

        box->click();
        QVERIFY(left()->isFullScreen());
        // The classroom window shows the player alone over the whole screen;
        // the player stays inside it.
        QVERIFY(!player->isWindow());
        QVERIFY(m_window->isVideoFullScreen());
        // The player is a child widget with a position relative to its parent; its corner is
        // mapped to the screen to compare it with the screen's full area, including any panel.
        QCOMPARE(QRect(player->mapToGlobal(QPoint()), player->size()), m_window->screen()->geometry());
        QVERIFY(!m_window->rightUI()->isVisible());
        QVERIFY(box->isChecked());
        // A lesson status does not leave full screen; Escape does.
        m_window->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_LOADING);
        QVERIFY(left()->isFullScreen());
        QTest::keyClick(player, Qt::Key_Escape);
        QVERIFY(!left()->isFullScreen());
        QVERIFY(!player->isWindow());
        QVERIFY(!m_window->isVideoFullScreen());
        // Leaving must undo all that entering changed: the right side comes back and the box loses
        // its mark, though Escape did not go through the box.
        QVERIFY(m_window->rightUI()->isVisible());
        QVERIFY(!box->isChecked());

        // A double click toggles both ways.
        QTest::mouseDClick(player, Qt::LeftButton);
        QVERIFY(left()->isFullScreen());
        QTest::mouseDClick(player, Qt::LeftButton);
        QVERIFY(!left()->isFullScreen());
        QVERIFY(left()->isVisible());
        m_window->hide();
    }

    void playerWindowIdIsNative()
    {
        // The id is handed out as a plain pointer and must be that of the player widget, not of
        // the window around it.
        void *id = m_interface->getClassRoomUIPtr()->getChatRoomPlayerWinID();
        QVERIFY(id != nullptr);
        QCOMPARE(reinterpret_cast<WId>(id), left()->playerWidget()->winId());
        QVERIFY(left()->playerWidget()->testAttribute(Qt::WA_OpaquePaintEvent));
        // With updates off, Qt sends this widget no paint events and so does not draw over what is
        // put into its native window by way of the id.
        QVERIFY(!left()->playerWidget()->updatesEnabled());
    }

    void collapseButton()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QPushButton *hang = left()->hangButton();
        QEvent enter(QEvent::Enter);
        // The enter event is sent by hand, so the result does not depend on where the mouse
        // pointer really is.
        QCoreApplication::sendEvent(left(), &enter);
        QVERIFY(hang->isVisible());
        // The button keeps 17 px from the right edge and is centred for a height of 76: on a 500
        // px high left side it would sit at y = (500 - 76) / 2 = 212.
        QCOMPARE(hang->pos(), QPoint(left()->width() - 17, (left()->height() - 76) / 2));
        hang->click();
        QVERIFY(!m_window->rightUI()->isVisible());
        QVERIFY(!left()->isChatShown());
        // The same button opens the side again, so it has to stay reachable while the right side
        // is hidden.
        hang->click();
        QVERIFY(m_window->rightUI()->isVisible());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(left(), &leave);
        QVERIFY(!hang->isVisible());
        m_window->hide();
    }

    void barSignalsReachTheInterfaceInOrder()
    {
        // All four signals write into one list, which makes the order between different signals
        // part of the check; four separate spies would not show it.
        QStringList events;
        connect(m_interface.get(), &ClassInterface::signal_ClassRoom_SetPlayerVolume,
                [&](int v) { events << QStringLiteral("playerVolume:%1").arg(v); });
        connect(m_interface.get(), &ClassInterface::signal_ClassRoom_SetPlayerVStatus,
                [&](bool s) { events << QStringLiteral("playerMuted:%1").arg(s); });
        connect(m_interface.get(), &ClassInterface::signal_ClassRoom_SetMicVolume,
                [&](int v) { events << QStringLiteral("micVolume:%1").arg(v); });
        connect(m_interface.get(), &ClassInterface::signal_ClassRoom_SetMicVStatus,
                [&](bool s) { events << QStringLiteral("micMuted:%1").arg(s); });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        child<QSlider>(left(), "horizontalSlider_spe")->setValue(40);
        child<QCheckBox>(left(), "checkBox_spe")->click();
        child<QCheckBox>(left(), "checkBox_mic")->click();
        child<QCheckBox>(left(), "checkBox_mic")->click();
        // Muting moves the slider to 0 first, which reports the volume, and then reports the
        // state. The last click on the microphone has no volume to restore, so its slider does not
        // move and only the state is reported.
        QCOMPARE(events, QStringList({"playerVolume:40", "playerVolume:0", "playerMuted:1", "micVolume:0", "micMuted:1",
                                      "micMuted:0"}));
        // (the microphone's remembered volume starts at 0: unmuting by a
        // click before any volume was chosen leaves the slider at 0)
        // The manager's own settings go the other way without a status signal.
        child<QSlider>(left(), "horizontalSlider_mic")->setValue(30);
        events.clear();
        m_window->setClassRoomMicVolumeStatus(true);
        QCOMPARE(events, QStringList({"micVolume:0"}));
        m_window->hide();
    }

    void shareAndMoreCourses()
    {
        // Has to exist before the clicks, so that the addresses are collected in it instead of
        // being opened in a browser.
        lumo_test::BrowserCatcher sink;
        YBClassRoomHelp::MyClassInfo info;
        info.classId = 77;
        info.title = QStringLiteral("初三数学");
        // The share address is built from the class data, so the class must be set before sharing;
        // its id 77 is what the last check looks for.
        m_interface->getClassRoomDataPtr()->setClassInfo(info);
        child<QPushButton>(left(), "pushButton_moreClass")->click();
        left()->slot_shareWithQQ();
        QCOMPARE(sink.opened.size(), 2);
        QCOMPARE(sink.opened.at(0), QUrl("https://www.school.test/course/list"));
        QVERIFY(sink.opened.at(1).toString().contains(QStringLiteral("77")));
    }

    void spectatorHidesTheBarUntilReset()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->setClassSpectre(true);
        // The window is shown at this point, so the bar is invisible because of spectator mode.
        // After Reset() the whole window is hidden, which is why the bar's own hidden state is
        // asked there instead.
        QVERIFY(!left()->expandInfo()->isVisible());
        QVERIFY(m_window->rightUI()->isSpectator());
        m_window->Reset();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!left()->isExpandInfoHidden());
        QVERIFY(!m_window->rightUI()->isSpectator());
        QCOMPARE(child<QLabel>(left(), "label_hintText")->text(), QStringLiteral("不在开课时间"));
    }

    void hintPictureScaling()
    {
        // Noise, so that one and two scaling steps give different pixels.
        QImage noise(1040 + 1, 584 + 1, QImage::Format_RGB32);
        // A fixed start value gives the same noise in each run, so a difference between the
        // scalings can be repeated.
        quint32 seed = 12345;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                // The product overflows on purpose: unsigned arithmetic wraps round at 32 bits,
                // which is part of this generator.
                seed = seed * 1103515245u + 12345u;
                // The low bits of such a generator repeat after short periods; shifting them out
                // leaves 24 bits, just enough for one RGB colour.
                noise.setPixel(x, y, seed >> 8);
            }
        }
        const int w = 260;
        const int h = 146;
        const auto oneStep = [&](const QPixmap &p) {
            return p.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).toImage();
        };
        // The expected result for large pictures: first to four times the target size, then to the
        // target itself.
        const auto twoSteps = [&](const QPixmap &p) {
            return oneStep(p.scaled(4 * w, 4 * h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        };
        // Four times 260 x 146 is 1040 x 584. A picture of exactly this size still takes one step;
        // one pixel more in either direction, 1041 or 585, takes two.
        const QPixmap exact = QPixmap::fromImage(noise.copy(0, 0, 4 * w, 4 * h));
        const QPixmap wider = QPixmap::fromImage(noise.copy(0, 0, 4 * w + 1, 4 * h));
        const QPixmap higher = QPixmap::fromImage(noise.copy(0, 0, 4 * w, 4 * h + 1));
        QCOMPARE(ClassRoomLeftUI::scaledHintImage(exact, w, h).toImage(), oneStep(exact));
        QCOMPARE(ClassRoomLeftUI::scaledHintImage(wider, w, h).toImage(), twoSteps(wider));
        // Guards the test itself: if both ways gave the same pixels, the comparisons around it
        // could not tell which one was used.
        QVERIFY(twoSteps(wider) != oneStep(wider));
        QCOMPARE(ClassRoomLeftUI::scaledHintImage(higher, w, h).toImage(), twoSteps(higher));

        QPixmap picture = exact;
        // The picture is passed by reference and comes back scaled, so the caller's own copy has
        // the label's size afterwards.
        left()->setClassHintImage(picture);
        QCOMPARE(picture.size(), QSize(w, h));
        QPixmap none;
        left()->setClassHintImage(none);
        // An empty picture must not leave the label empty: it still holds one of the full size.
        QCOMPARE(child<QLabel>(left(), "label_hintImg")->pixmap(Qt::ReturnByValue).size(), QSize(w, h));
    }

    void coursePictureFromCacheOrDownload()
    {
        lumo_test::FixtureServer server;
        QVERIFY(server.isListening());
        server.setAnswer("GET", "/covers/a.png", lumo_test::CannedAnswer::text(pictureBytes("PNG", Qt::red)));
        server.setAnswer("GET", "/covers/bad.png", lumo_test::CannedAnswer::text("not a picture"));
        // Shared by all steps below, so each colour check tells whether the step replaced the
        // picture or left the one before it.
        auto *label = child<QLabel>(left(), "label_hintImg");

        // Not cached: downloaded with the test CA trusted, shown, not stored.
        m_window->setClassHintImageUrl(server.baseUrl() + "/covers/a.png");
        // The count goes back to 0 for failed downloads too, so the same wait serves the answer
        // that is no picture.
        LUMO_WAIT_COMPARE(m_window->pendingDownloads(), 0, lumo_test::kWaitMs);
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        // The served picture is just 8 x 6, so this pixel exists only because the picture was
        // scaled up for the label.
        QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::red));
        QVERIFY(!QFileInfo::exists(m_folder->filePath("pic/a.png")));

        // A picture that is no picture leaves the card as it was.
        m_window->setClassHintImageUrl(server.baseUrl() + "/covers/bad.png");
        LUMO_WAIT_COMPARE(m_window->pendingDownloads(), 0, lumo_test::kWaitMs);
        QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::red));

        // Cached in "pic": shown without a request.
        QImage blue(20, 20, QImage::Format_RGB32);
        // Another colour than the one the server still offers under the same name, so the pixel
        // shows which of the two sources was used.
        blue.fill(Qt::blue);
        QVERIFY(QDir().mkpath(m_folder->filePath("pic")));
        QVERIFY(blue.save(m_folder->filePath("pic/a.png")));
        server.clearRequests();
        m_window->setClassHintImageUrl(server.baseUrl() + "/covers/a.png");
        // No wait here: a cached picture is shown within the call, without a download being
        // started.
        QCOMPARE(m_window->pendingDownloads(), 0);
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().pixelColor(10, 10), QColor(Qt::blue));

        // Only web addresses are fetched.
        m_window->setClassHintImageUrl("file:///etc/passwd");
        // Refused within the call. Nothing is pending, so no later answer can change the card.
        QCOMPARE(m_window->pendingDownloads(), 0);
    }

    void chatPictures()
    {
        // Plain HTTP, so that the fast picture's transfer is only a local
        // round trip, which the slow one's delay outlasts also on a busy
        // machine; two TLS handshakes there can differ by more.
        lumo_test::FixtureServer server{lumo_test::FixtureServer::Scheme::Http};
        QVERIFY(server.isListening());
        // The wait of the client must be longer than this delay, or the slow row would not arrive
        // in time.
        server.setAnswer("GET", "/p/slow", lumo_test::CannedAnswer::text(pictureBytes("PNG", Qt::green)).delayed(1000));
        server.setAnswer("GET", "/p/fast", lumo_test::CannedAnswer::text(pictureBytes("JPG", Qt::blue)));
        server.setAnswer("GET", "/p/anim", lumo_test::CannedAnswer::text(kGifBytes));
        server.setAnswer("GET", "/p/ANIM2", lumo_test::CannedAnswer::text(kGifBytes));
        server.setAnswer("GET", "/p/still", lumo_test::CannedAnswer::text(pictureBytes("PNG", Qt::yellow)));
        server.setAnswer("GET", "/p/gone", lumo_test::CannedAnswer::withStatus(404));
        const QString base = server.baseUrl() + "/p/";
        // Pictures are kept below ChatRoomTeaImage in a folder named after the sender's accid,
        // here t1.
        const QString folder = m_folder->filePath("ChatRoomTeaImage/t1/");
        const QString error = QStringLiteral("/loaderror.png");

        // The address without the extension is what gets fetched, while the content with it
        // decides the stored name: "fast" with ".jpg" is requested as /p/fast and stored as
        // fast.jpg.
        const auto send = [&](const QString &accid, const QString &file, const QString &ext) {
            YBClassRoomHelp::ChatRoomMsgStruct row;
            row.accid = accid;
            row.nick = QStringLiteral("王老师");
            row.type = YBClassRoomHelp::MSG_PICTURE;
            const QString url = base + file;
            row.content = url + ext;
            m_window->setChatRoomImage(row, url, 0);
        };

        // The slow one was sent first but arrives last: rows follow arrival.
        send("t1", "slow", ".png");
        send("t1", "fast", ".jpg");
        LUMO_WAIT_COMPARE(chatList(m_window)->count(), 2, lumo_test::kWaitMs);
        QCOMPARE(m_window->pendingDownloads(), 0);
        QVERIFY(QFileInfo::exists(folder + "fast.jpg"));
        QVERIFY(QFileInfo::exists(folder + "slow.png"));
        QVERIFY(QImage(folder + "fast.jpg").pixelColor(2, 2).blue() > 200);
        QVERIFY(rowHtml(m_window, 0).contains("fast.jpg"));
        QVERIFY(rowHtml(m_window, 1).contains("slow.png"));

        // "gif" and "GIF" are stored byte for byte; "Gif" is re-encoded.
        send("t1", "anim", ".gif");
        send("t1", "ANIM2", ".GIF");
        send("t1", "still", ".Gif");
        LUMO_WAIT_COMPARE(chatList(m_window)->count(), 5, lumo_test::kWaitMs);
        // A missing file reads as empty and so compares unequal to the expected bytes, with no
        // separate check that it exists.
        auto bytesOf = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The served bytes only begin like a GIF. Reading them as a picture and writing them again
        // could not give them back, so equality proves a plain copy.
        QCOMPARE(bytesOf(folder + "anim.gif"), kGifBytes);
        // "GIF" is no known picture extension (the check is case-sensitive),
        // so the name ends in ".png"; the bytes are still kept as they came.
        QCOMPARE(bytesOf(folder + "ANIM2.png"), kGifBytes);
        // "Gif" is no known picture extension: the name becomes ".png".
        QVERIFY(QImage(folder + "still.png").pixelColor(1, 1) == QColor(Qt::yellow));

        // Cached: shown at once without a request.
        server.clearRequests();
        send("t1", "fast", ".jpg");
        // Compared without waiting, since the cached picture gets its row within the call.
        QCOMPARE(chatList(m_window)->count(), 6);
        QCOMPARE(server.requestCount(), 0);

        // A failed download still gets its row, with the error picture.
        send("t1", "gone", ".png");
        LUMO_WAIT_COMPARE(chatList(m_window)->count(), 7, lumo_test::kWaitMs);
        // Nothing may be stored under the name after a failure; a file there would be taken for a
        // cached picture the next time.
        QVERIFY(!QFileInfo::exists(folder + "gone.png"));
        QVERIFY(rowHtml(m_window, 6).contains(error));

        // Hostile names never leave the cache folder and are not fetched;
        // the message still shows, as a picture that failed.
        server.clearRequests();
        // The folder's top level before the odd names, to be compared afterwards; any new file or
        // folder there fails the test.
        const QStringList before = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Taken literally, this sender would lead from ChatRoomTeaImage up to the program folder
        // and on to its parent, which is why the last check looks for "evil" beside the program
        // folder.
        send("../../evil", "x", ".png");
        YBClassRoomHelp::ChatRoomMsgStruct row;
        row.accid = "t1";
        row.type = YBClassRoomHelp::MSG_PICTURE;
        // A name that would climb out through backslashes.
        row.content = base + "..\\..\\evil.png";
        m_window->setChatRoomImage(row, base + "..\\..\\evil", 0);
        // Both rows are added within their calls, because nothing has to be waited for when no
        // download starts.
        QCOMPARE(chatList(m_window)->count(), 9);
        QVERIFY(rowHtml(m_window, 7).contains(error));
        QVERIFY(rowHtml(m_window, 8).contains(error));
        QCOMPARE(m_window->pendingDownloads(), 0);
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!QFileInfo::exists(QFileInfo(m_folder->path() + "/../evil").absoluteFilePath()));
    }

    void stalledOrUntrustedChatPicturesFail_data()
    {
        // The scheme travels as a plain int, which a test table takes without further
        // registration; the test turns it back into the enum.
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("stalls");
        // Plain HTTP for the stall: the request reaches the server at once,
        // where a TLS handshake on a busy machine could outlast the short
        // time-out and show no stall at all.
        QTest::newRow("server stalls") << int(lumo_test::FixtureServer::Scheme::Http) << true;
        QTest::newRow("certificate names another host")
            << int(lumo_test::FixtureServer::Scheme::HttpsHostNamesOnly) << false;
    }

    // The row comes with the error picture and no file is kept: neither an
    // endless wait nor a picture from a server that is not the one addressed.
    void stalledOrUntrustedChatPicturesFail()
    {
        QFETCH(int, scheme);
        QFETCH(bool, stalls);
        lumo_test::FixtureServer server{lumo_test::FixtureServer::Scheme(scheme)};
        QVERIFY(server.isListening());
        server.setAnswer("GET", "/p/held",
                         stalls ? lumo_test::CannedAnswer::stall()
                                : lumo_test::CannedAnswer::text(pictureBytes("PNG", Qt::green)));
        // Must stay clearly below kWaitMs, so that the download gives up before the test does.
        m_window->setDownloadTimeout(1000);
        YBClassRoomHelp::ChatRoomMsgStruct row;
        row.accid = "t3";
        row.type = YBClassRoomHelp::MSG_PICTURE;
        row.content = server.baseUrl() + "/p/held.png";
        m_window->setChatRoomImage(row, server.baseUrl() + "/p/held", 0);
        LUMO_WAIT_COMPARE(chatList(m_window)->count(), 1, lumo_test::kWaitMs);
        QVERIFY(rowHtml(m_window, 0).contains(QStringLiteral("/loaderror.png")));
        QCOMPARE(m_window->pendingDownloads(), 0);
        // The server thread may read the stalled request after the time-out.
        if (stalls)
            QVERIFY(server.waitForRequests(1, lumo_test::kWaitMs));
        // The stalled request did reach the server. With the wrong host name the connection ends
        // during the TLS handshake, before a request is sent, so the count is 0.
        QCOMPARE(server.requestCount(), stalls ? 1 : 0);
        // A folder that does not exist lists as empty too, so this holds whether or not the
        // sender's folder was created.
        QCOMPARE(QDir(m_folder->filePath("ChatRoomTeaImage/t3")).entryList(QDir::Files), QStringList());
    }

    void pictureLandsInItsSendersFolder()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/p/board", lumo_test::CannedAnswer::text(pictureBytes("PNG", Qt::red)));
        // Kept in alphabetical order, because entryList() sorts by name and its result is compared
        // with this list as it stands.
        const QStringList senders{QStringLiteral("s8"), QStringLiteral("t7")};
        for (const QString &sender : senders) {
            YBClassRoomHelp::ChatRoomMsgStruct row;
            row.accid = sender;
            row.type = YBClassRoomHelp::MSG_PICTURE;
            row.content = server.baseUrl() + "/p/board.png";
            // Both senders use the same address and start before either download has finished, so
            // sharing one download or one file would show in the checks below.
            m_window->setChatRoomImage(row, server.baseUrl() + "/p/board", 0);
        }
        LUMO_WAIT_COMPARE(chatList(m_window)->count(), 2, lumo_test::kWaitMs);
        // One picture folder, holding one folder per sender; a picture of the
        // same name from another sender is that sender's own.
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(QDir(m_folder->filePath("ChatRoomTeaImage")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 senders);
        for (const QString &sender : senders) {
            QVERIFY(QImage(m_folder->filePath("ChatRoomTeaImage/" + sender + "/board.png")).pixelColor(1, 1) ==
                    QColor(Qt::red));
            // The sender's folder must not also turn up directly in the program folder.
            QVERIFY(!QFileInfo::exists(m_folder->filePath(sender)));
        }
    }

    void unwritablePictureStillShowsItsRow()
    {
        lumo_test::FixtureServer server;
        // A file name the file system refuses (longer than a name may be).
        const QString name = QString(300, QLatin1Char('n'));
        // 300 letters, where common file systems allow 255 in one name. The server answers
        // normally, so storing is the step that fails.
        server.setAnswer("GET", "/p/" + name.toLatin1(), lumo_test::CannedAnswer::text(pictureBytes("PNG", Qt::red)));
        YBClassRoomHelp::ChatRoomMsgStruct row;
        row.accid = "t2";
        row.type = YBClassRoomHelp::MSG_PICTURE;
        const QString url = server.baseUrl() + "/p/" + name;
        row.content = url + ".png";
        m_window->setChatRoomImage(row, url, 0);
        LUMO_WAIT_COMPARE(chatList(m_window)->count(), 1, lumo_test::kWaitMs);
        // One request was made, so the error picture comes from the failed storing and not from a
        // refused download.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(QDir(m_folder->filePath("ChatRoomTeaImage/t2")).entryList(QDir::Files), QStringList());
        QVERIFY(rowHtml(m_window, 0).contains(QStringLiteral("/loaderror.png")));
    }

    void invitation()
    {
        QSignalSpy answers(m_interface.get(), &ClassInterface::signal_ClassRoom_OnWheatInvite);
        YBClassRoomHelp::MySelfInfo me;
        me.accid = "42";
        m_interface->getClassRoomDataPtr()->setMySelfInfo(me);
        // This test does not show the window itself; the invitation does that, as the later check
        // of m_window's visibility requires.
        m_window->setClassRoomInviteOnWheat(15);
        ActiveOnWheat *dialog = m_window->onWheatInvite();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        QCOMPARE(dialog->secondsLeft(), 15);
        m_window->setClassRoomInviteOnWheat(9);
        // A second invitation while the first is open takes over the same dialog and restarts its
        // seconds, instead of opening another one.
        QCOMPARE(m_window->onWheatInvite(), dialog);
        QCOMPARE(dialog->secondsLeft(), 9);
        // Emitted in place of the dialog's button, so the test covers what the window does with
        // the answer and not the button's wiring.
        emit dialog->signal_agreeOnWheatInvite();
        QCOMPARE(answers.count(), 1);
        // The first argument is the student's own accid, taken from the data set above; the second
        // says whether the invitation was accepted.
        QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("42"));
        QCOMPARE(answers.at(0).at(1).toBool(), true);
        QVERIFY(!dialog->isVisible());
        QVERIFY(m_window->isVisible());
        m_window->setClassRoomInviteOnWheat(15);
        // The dialog pointer is still used after the first answer, so answering may hide the
        // dialog but must not delete it.
        emit dialog->signal_refuseOnWheatInvite();
        QCOMPARE(answers.at(1).at(1).toBool(), false);
        m_window->hide();
    }

    void maximiseAndDragRestore()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Smaller than the test screen, so that maximising shows.
        m_window->setMinimumSize(300, 200);
        // Needs the smaller minimum set just before: with the usual 762 x 526, the window would
        // not shrink to 500 x 400 and the later size checks would fail.
        m_window->setGeometry(100, 80, 500, 400);
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        auto *box = child<QCheckBox>(m_window, "checkBox_max");
        box->click();
        QVERIFY(m_window->isMaxStatus());
        QCOMPARE(m_window->geometry(), desk);
        QCOMPARE(box->toolTip(), QStringLiteral("还原"));
        // The size before maximising is remembered here, and dragging or double clicking has to
        // bring it back.
        QCOMPARE(m_window->normalRect().size(), QSize(500, 400));

        // Press at three quarters of the width on the title bar and drag.
        const QPoint press(desk.width() * 3 / 4, 20);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, m_window->mapFromGlobal(press));
        // Built by hand so that it says the left button is held and carries the position both in
        // the window and on the screen; a move of 5 px down is enough to restore.
        QMouseEvent move(QEvent::MouseMove, m_window->mapFromGlobal(press + QPoint(0, 5)), press + QPoint(0, 5),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &move);
        QVERIFY(!m_window->isMaxStatus());
        QVERIFY(!box->isChecked());
        QCOMPARE(m_window->size(), QSize(500, 400));
        // The restored window must lie under the pointer in the same proportion as before: 0.75 *
        // 500 = 375, so its left edge belongs near 600 - 375 = 225. The tolerance of 0.01 is 5 px
        // at this width.
        const double relative = double(press.x() - m_window->x()) / m_window->width();
        QVERIFY2(qAbs(relative - 0.75) < 0.01, qPrintable(QString::number(relative)));
        QTest::mouseRelease(m_window, Qt::LeftButton);

        // A double click on the title bar maximises and restores.
        const QPoint title =
            m_window->mapFromGlobal(child<QWidget>(m_window, "widget_title")->mapToGlobal(QPoint(300, 10)));
        QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, title);
        QVERIFY(m_window->isMaxStatus());
        QVERIFY(box->isChecked());
        // The point is worked out again, because maximising has moved the window and the old
        // coordinates need not hit the same place.
        QTest::mouseDClick(
            m_window, Qt::LeftButton, Qt::NoModifier,
            m_window->mapFromGlobal(child<QWidget>(m_window, "widget_title")->mapToGlobal(QPoint(300, 10))));
        QVERIFY(!m_window->isMaxStatus());
        QCOMPARE(m_window->size(), QSize(500, 400));
        m_window->hide();
    }

    void stayOnTop()
    {
        m_window->show();
        auto *box = child<QCheckBox>(m_window, "checkBox_up");
        box->click();
        QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(box->toolTip(), QStringLiteral("取消置顶"));
        // Qt hides a window when its flags are changed, so this shows that the window was shown
        // again afterwards.
        QVERIFY(m_window->isVisible());
        box->click();
        QVERIFY(!(m_window->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(box->toolTip(), QStringLiteral("置顶"));
        m_window->hide();
    }
};

// The test class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestClassRoomWindow)
#include "tst_class_room_window.moc"
