// Tool tips in the running shell: the course detail's shortened title shows
// the whole title when hovered, before a class and after one was opened and
// left, and the classroom's shortened title shows its whole title too; each
// stays while the pointer rests, also after the classroom's chat room has
// shown its toasts. Run headless, and on an X screen under the window manager
// named in LUMO_WINDOW_MANAGER, where the hidden classroom stays the active
// window after a class.

#include "chat_room_join.h"
#include "home_pages.h"
#include "tst_private_chat_fixture.h"
#include "window_manager_run.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <net_gate/net_gate.h>

#include <widget_kit/base_hint.h>

#include <test_support/shown_text.h>
#include <test_support/wait_for.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStackedWidget>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

using namespace shell_test;

namespace {

constexpr qint64 kRoom = 4242;
// How long a tool tip must stay while the pointer rests: longer than any
// toast of the classroom is shown.
constexpr int kHoldMs = 2000;
// How long one rest of the pointer waits for its tool tip (Qt shows it
// after 700 ms).
constexpr int kHoverMs = 5000;

// Longer than the course detail's and the classroom's title bar have room for.
const QString kLongTitle = QStringLiteral("初三数学（人教版）函数与方程专题精讲与综合训练，附历年中考压轴题逐题剖析、"
                                          "易错题归纳、考前冲刺模拟卷讲评与答疑，以及寒假预习衔接课程");

QLabel *labelNamed(const char *name, const QWidget *window)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->window() == window)
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

// Moves the pointer onto the middle of `widget`, from a point beside it, the
// way a person hovers it: the move goes to the native window under the
// pointer (the widget's own, or its nearest native ancestor's), as a window
// system delivers it, and so meets Qt's rule that only an active window, or
// one that asks for it, shows tool tips.
void hover(QWidget *widget)
{
    QWidget *native = widget;
    while (native->windowHandle() == nullptr)
        native = native->parentWidget();
    const QPoint target = widget->mapToGlobal(widget->rect().center());
    for (const QPoint &at : {target + QPoint(3, 0), target})
        QTest::mouseMove(native->windowHandle(), native->mapFromGlobal(at));
}

// Hides the tool tip shown, if any.
bool noToolTip()
{
    QToolTip::hideText();
    return lumo_test::waitFor([] { return !QToolTip::isVisible(); }, lumo_test::kWaitMs);
}

// Why hovering `label` does not show `whole` as its tool tip, or why that
// tool tip does not stay for kHoldMs after it showed; empty when it does.
QString hoverFault(QWidget *label, const QString &whole)
{
    if (!noToolTip())
        return QStringLiteral("an earlier tool tip stays");
    const auto shown = [&whole] { return QToolTip::isVisible() && lumo_test::shownToolTip(QToolTip::text()) == whole; };
    // A window manager may move the activation to this window only after the
    // pointer came to rest, and a change of the active window takes a tool
    // tip away; the student's next move of the pointer brings it back, so the
    // pointer moves again until the tool tip shows.
    QElapsedTimer waited;
    waited.start();
    bool appeared = false;
    while (!appeared && waited.elapsed() < lumo_test::kWaitMs) {
        hover(label);
        appeared = lumo_test::waitFor(shown, kHoverMs);
    }
    if (!appeared) {
        const QWidget *active = QApplication::activeWindow();
        return QStringLiteral("no tool tip \"%1\" (shown: \"%2\"; active window: %3)")
            .arg(whole, QToolTip::isVisible() ? lumo_test::shownToolTip(QToolTip::text()) : QString(),
                 active != nullptr
                     ? QString::fromLatin1(active->metaObject()->className()) + QLatin1Char(' ') + active->objectName()
                     : QStringLiteral("none"));
    }
    // The pointer rests: nothing but its leaving may take the tool tip away.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < kHoldMs) {
        if (!shown())
            return QStringLiteral("the tool tip \"%1\" went %2 ms after it showed").arg(whole).arg(held.elapsed());
        QTest::qWait(20);
    }
    return QString();
}

// The texts of the toasts shown, in order, as the application's event
// filters see them show.
class ToastLog : public QObject
{
public:
    ToastLog() { qApp->installEventFilter(this); }
    ~ToastLog() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<BaseHint *>(receiver) != nullptr) {
            const auto *text = receiver->findChild<QLabel *>(QStringLiteral("m_pHintLabel"));
            shown << (text != nullptr ? text->text() : QString());
        }
        return false;
    }
    static bool anyVisible()
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<BaseHint *>(widget) != nullptr && widget->isVisible())
                return true;
        }
        return false;
    }
    QStringList shown;
};

} // namespace

class ToolTipsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowManagerRun> windowManager;
    std::unique_ptr<chat_test::SignedInShell> signedIn;
    MainApapter *adapter = nullptr;

    HomeFrame *home() const { return MainApapterTestAccess::home(*adapter); }

    // The lesson page in the home window, shown and activated as after a
    // sign-in, with the detail of a course whose title is too long for its
    // label.
    QLabel *courseDetailTitle()
    {
        home()->showLessonForm();
        home()->showHomeFrameUi();
        NetGateHelper::Course_Info detail;
        detail.id = 7;
        detail.title = kLongTitle.toStdString();
        detail.roleType = 5706; // a student's course
        emit MainApapterTestAccess::net(*adapter)->signal_http_GetStudentClassDetailSucc(detail, {});
        QWidget *page = home_pages::page(home_pages::kLesson);
        if (page == nullptr) {
            qWarning("no lesson page");
            return nullptr;
        }
        auto *pages = page->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        if (pages == nullptr) {
            qWarning("no page stack");
            return nullptr;
        }
        pages->setCurrentIndex(1);
        QWidget *window = page->window();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window)) {
            qWarning("the home window does not show");
            return nullptr;
        }
        return labelNamed("DetailCourseName", window);
    }

    // Enters course 7's class from the lesson page, as its enter button does,
    // and joins its chat room, whose progress the classroom shows in toasts;
    // returns once the last toast has gone again. Null when the room was not
    // joined or its toasts did not show and go.
    ClassRoomManager *enterClass()
    {
        ToastLog toasts;
        chat_test::backend().scriptRequestEnter(200, "enter-token");
        LessonWigetHelper::DetailCourseStruct course;
        course.course.courseId = 7;
        course.course.classId = 30;
        course.course.title = kLongTitle;
        course.course.period = QStringLiteral("3");
        emit home()->signal_HomeFrame_EnterClass(course, 101);
        auto &im = chat_test::backend();
        if (!lumo_test::waitFor([&im] { return im.callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs)) {
            qWarning("the classroom entered no chat room");
            return nullptr;
        }
        if (!im.enterStep(chat_room_join::entered(kRoom, "1001")) || !chat_test::settle()) {
            qWarning("the chat room did not let the student in");
            return nullptr;
        }
        const QStringList expected{QStringLiteral("聊天室正在连接中..."), QStringLiteral("聊天室连接成功")};
        if (!lumo_test::waitFor([&] { return toasts.shown == expected && !ToastLog::anyVisible(); },
                                lumo_test::kWaitMs)) {
            qWarning("toasts shown: %s; one still shows: %d", qPrintable(toasts.shown.join(QStringLiteral(", "))),
                     int(ToastLog::anyVisible()));
            return nullptr;
        }
        return ClassRoomManager::GetInstance();
    }

private slots:
    void initTestCase()
    {
        windowManager = std::make_unique<WindowManagerRun>();
        QVERIFY2(windowManager->fault().isEmpty(), qPrintable(windowManager->fault()));
    }

    void cleanupTestCase() { windowManager.reset(); }

    void init()
    {
        signedIn = std::make_unique<chat_test::SignedInShell>();
        // The web API lets the student into the class and names its chat room.
        const QString entry = QStringLiteral("{\"status\":0,\"data\":{\"chatroomId\":\"%1\"}}").arg(kRoom);
        signedIn->shell->api.setAnswer("GET", "/api/live/enter", CannedAnswer::json(entry.toUtf8()));
        QVERIFY(signedIn->start());
        adapter = signedIn->adapter;
    }

    void cleanup()
    {
        noToolTip();
        signedIn.reset(); // the adapter's teardown destroys the classroom
    }

    void theCourseDetailsTitleBeforeAndAfterAClass()
    {
        QLabel *title = courseDetailTitle();
        QVERIFY(title != nullptr);
        QVERIFY2(title->text() != kLongTitle, qPrintable(title->text()));
        const QString before = hoverFault(title, kLongTitle);
        QVERIFY2(before.isEmpty(), qPrintable("before: " + before));

        ClassRoomManager *room = enterClass();
        QVERIFY(room != nullptr);
        QCOMPARE(room->getClassRoomClassId(), qint64(7));
        QCOMPARE(room->getClassRoomId(), kRoom);
        // What the video client is handed to draw into.
        QVERIFY(room->getChatRoomPlayerWinID() != nullptr);
        emit room->signal_ClassRoom_Exit();
        QCOMPARE(room->getClassRoomClassId(), qint64(0));

        // Back on the home window; nothing need activate it first.
        const QString fault = hoverFault(title, kLongTitle);
        QVERIFY2(fault.isEmpty(), qPrintable("after: " + fault));
    }

    void theClassroomsTitle()
    {
        QVERIFY(courseDetailTitle() != nullptr);
        ClassRoomManager *room = enterClass();
        QVERIFY(room != nullptr);
        QVERIFY(room->getChatRoomPlayerWinID() != nullptr);
        QWidget *window = QWidget::find(WId(room->getChatRoomPlayerWinID()))->window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QLabel *title = labelNamed("label_classname", window);
        QVERIFY(title != nullptr);
        const QString whole = QStringLiteral("%1[3期]").arg(kLongTitle);
        LUMO_WAIT_VERIFY(title->text().endsWith(QChar(0x2026)), lumo_test::kWaitMs, title->text());
        const QString fault = hoverFault(title, whole);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(ToolTipsTest)
#include "tst_tool_tips.moc"
