/*
 * Checks how LessonWidgetData turns incoming course, detail, friend and session lists into model
 * rows, a state number per page and signals. Each test builds its own local object, feeds it
 * through the setters and reads the results back, so no test depends on another's data. The order
 * of calls inside a test matters, because the same empty list can give a different state once rows
 * have been loaded.
 */
#include "lesson/courselist_item_mode.h"
#include "lesson/friend_list_model.h"
#include "lesson/lesson_widget_data.h"
#include "lesson/session_list_mode.h"
#include "lesson/sort_proxy_model.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace LessonWigetHelper;

namespace {

CourseStruct course(int id)
{
    CourseStruct record;
    record.courseId = id;
    return record;
}

FriendStruct person(const QString &id, const QString &nick)
{
    FriendStruct record;
    record.accid = id;
    record.nickname = nick;
    return record;
}

} // namespace

class TestLessonWidgetData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function, so the folder exists before a
    // test constructs its data object and outlives that local object.
    void init() { m_folder = std::make_unique<lumo_test::TempProgramFolder>(); }
    void cleanup() { m_folder.reset(); }

    void everyListStartsLoading()
    {
        LessonWidgetData data;
        QCOMPARE(data.getPageState(LessonWidgetData::CoursePage), 3);
        QCOMPARE(data.getPageState(LessonWidgetData::DetailPage), 1);
        QCOMPARE(data.getPageState(LessonWidgetData::FriendPage), 3);
        QCOMPARE(data.getPageState(LessonWidgetData::SessionPage), 3);
        // For 7 the result equals the argument, not one of the start values checked above.
        QCOMPARE(data.getPageState(7), 7);
        QVERIFY(data.friendProxy->m_bNameOrder);
        QVERIFY(!data.courseProxy->m_bNameOrder);
        QCOMPARE(data.courseProxy->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(data.sessionProxy->sourceModel(), data.sessionModel);
    }

    void courseStates()
    {
        LessonWidgetData data;
        // An empty first load gives 1, and the first filled list moves the state to 0.
        data.setCourseList({});
        QCOMPARE(data.courseState, 1);
        data.setCourseList({course(1)});
        QCOMPARE(data.courseState, 0);
        data.setCourseList({}); // a later empty page changes nothing
        QCOMPARE(data.courseState, 0);
        QCOMPARE(data.courseModel->rowCount(), 1);

        // Public courses report through the same courseState with their own pair of values, 5 for
        // empty and 4 for filled, so this call moves the state from 0 to 5 although course 1 was
        // loaded earlier.
        data.setPublicCourseList({});
        QCOMPARE(data.courseState, 5);
        data.setPublicCourseList({course(2)});
        QCOMPARE(data.courseState, 4);
        // An empty list after a filled one keeps both state 4 and course 2; it takes
        // clearPublicCourseList to drop the entry.
        data.setPublicCourseList({});
        QCOMPARE(data.courseState, 4);
        QVERIFY(data.findPublicCourse(2) != nullptr);
        data.clearPublicCourseList();
        QVERIFY(data.findPublicCourse(2) == nullptr);
        data.deleteCourse(1);
        QVERIFY(data.findCourse(1) == nullptr);
    }

    void detailStates()
    {
        LessonWidgetData data;
        CourseStruct detail = course(3);
        CoursePeriodStruct period;
        period.period = "2";
        detail.periods.append(period);
        QVERIFY(data.setCourseDetail(detail, {ChapterStruct()}));
        QCOMPARE(data.detailState, 0);
        QCOMPARE(data.getDetailChapters().size(), 1);
        QCOMPARE(data.getCourseDetail().course.periods.size(), 1);
        // A second detail replaces the first completely: the chapter stored with course 3 is gone,
        // and a course with neither periods nor chapters gives state 2.
        data.setCourseDetail(course(4), {});
        QCOMPARE(data.detailState, 2);
        QVERIFY(data.getDetailChapters().isEmpty());
        QCOMPARE(data.getCourseDetail().course.courseId, 4);
    }

    void friendStates()
    {
        LessonWidgetData data;
        data.setFriendList({person("a", "甲"), person("b", "乙")});
        QCOMPARE(data.friendState, 0);
        QCOMPARE(data.friendCount(), 2);
        data.setFriendList({}); // empty: marked empty, rows kept
        QCOMPARE(data.friendState, 1);
        QCOMPARE(data.friendCount(), 2);
        // The empty list left the state at 1. Resetting it by hand lets the next check show that
        // deleting one of two friends leaves 0 alone, while deleting the last one sets 1.
        data.friendState = 0;
        data.deleteFriend("a");
        QCOMPARE(data.friendState, 0);
        data.deleteFriend("b");
        QCOMPARE(data.friendState, 1);
    }

    void searchFillsTheSearchList()
    {
        LessonWidgetData data;
        // The spy must be connected before the search, since it records only later emissions and
        // last() needs at least one.
        QSignalSpy results(&data, &LessonWidgetData::signal_LessonWidgetData_SearchResult);
        data.setFriendList({person("a", "abc"), person("b", "xyz")});
        // Matching ignores case: "AB" finds "abc" but not "xyz", leaving one row.
        data.searchFriend("AB");
        QCOMPARE(results.last().first().toInt(), 1);
        QCOMPARE(data.friendSearchModel->friendCount(), 1);
        // A search without hits still emits, with 0, and removes the previous hit from the search
        // model.
        data.searchFriend("nothing");
        QCOMPARE(results.last().first().toInt(), 0);
        QCOMPARE(data.friendSearchModel->friendCount(), 0);
    }

    void remarksReachEveryList()
    {
        LessonWidgetData data;
        data.setFriendList({person("a", "abc")});
        // The search puts friend "a" into the search model, so all three models hold a row for the
        // remark to reach.
        data.searchFriend("a");
        SessionStruct chat;
        chat.accid = "a";
        data.setSessionList({chat});
        QVERIFY(data.updateFriendRemark("a", "备注"));
        QCOMPARE(data.friendModel->index(0).data(FriendRole::Remark).toString(), QStringLiteral("备注"));
        QCOMPARE(data.friendSearchModel->index(0).data(FriendRole::Remark).toString(), QStringLiteral("备注"));
        QCOMPARE(data.sessionModel->index(0).data(SessionRole::Remark).toString(), QStringLiteral("备注"));
    }

    void sessionStatesAndPartners()
    {
        LessonWidgetData data;
        QSignalSpy unread(&data, &LessonWidgetData::signal_LessonWidgetData_UpdateUnReadNum);
        data.setSessionList({});
        QCOMPARE(data.sessionState, 1);
        SessionStruct chat;
        chat.accid = "p";
        chat.nickname = "伙伴";
        chat.unreadCount = 4;
        QVERIFY(data.addSession(chat));
        QCOMPARE(data.sessionState, 0);
        QCOMPARE(unread.last().first().toInt(), 4);
        // A single session also lists its partner as a friend.
        QCOMPARE(data.friendCount(), 1);
        QVERIFY(data.friendModel->index(0).data(FriendRole::IsFriend).toBool());
        // The call returns false even though the unread signal then reports 0, so its result does
        // not tell whether the count was cleared.
        QVERIFY(!data.setSessionHasRead("p"));
        QCOMPARE(unread.last().first().toInt(), 0);
        QVERIFY(data.setSessionMsgState("p", MsgStateSending));
        data.deleteSession("p");
        QCOMPARE(data.sessionState, 1);

        // A whole list touches only the sessions.
        SessionStruct other;
        other.accid = "q";
        data.setSessionList({other});
        QCOMPARE(data.sessionState, 0);
        // The count stays at 1: deleting session "p" did not remove its partner from the friends,
        // and "q" was not added.
        QCOMPARE(data.friendCount(), 1);
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

// Generates main and runs the private slots; the moc include below is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestLessonWidgetData)
#include "tst_lesson_widget_data.moc"
