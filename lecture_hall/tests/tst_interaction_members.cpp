// The member tab and the on-microphone panel of the interaction side: the
// two context menus and their choices, menu placement at the screen's edges,
// the raise-hand gate, search, refresh and the on-mic entries.
#include "UI/base_chat_item/base_chat_widget.h"
#include "UI/personnel_operat_form/personnel_operat_form.h"
#include "UI/wheat_tip/active_onWheat.h"
#include "classroom_test_data.h"
#include "interaction_fixture.h"
#include "member_list_item_model.h"

#include <test_support/shown_text.h>
#include <test_support/wait_for.h>
#include <widget_kit/my_text_edit.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolTip>
#include <QWindow>

using interaction_test::Classroom;

// Puts the struct into Qt's meta-type system, which QTest needs to store it in a data column and
// QFETCH needs to read it back.
Q_DECLARE_METATYPE(YBClassRoomHelp::ClassRoomMember)

namespace {

using classroom_test::member;

// Builds the local user's own record. The isMySelf flag is what turns the menus into the own-entry
// variants: DETAIL alone in the member menu, SPECIFY alone in the on-mic menu.
YBClassRoomHelp::ClassRoomMember ownMember(const QString &accid, const QString &nick)
{
    YBClassRoomHelp::ClassRoomMember m = member(accid, nick);
    m.isMySelf = true;
    return m;
}

// The isFriend flag is expected to take ADD_FRIEND out of the member menu, while the on-mic menu
// still offers it.
YBClassRoomHelp::ClassRoomMember friendMember(const QString &accid, const QString &nick, int role)
{
    YBClassRoomHelp::ClassRoomMember m = member(accid, nick, role);
    m.isFriend = true;
    return m;
}

// Makes an on-mic record whose nick is 学生 followed by the account id, so account b is called 学生b.
// The tests use three statuses: 0 for an ordinary entry, 3 for one that goes ahead of those, and 4
// for one that has ended and is taken out.
YBClassRoomHelp::WheatListStruct entry(const QString &accid, int status)
{
    return classroom_test::wheat(accid, QStringLiteral("学生") + accid, status);
}

// The ids of the visible buttons of a menu, top to bottom.
QList<int> visibleButtons(PersonnelOperatForm *menu)
{
    // Pairs of y position and id, so that sorting gives the order on the screen and not the order
    // of the enum. Two buttons at the same height would fall back to the lower id.
    QList<QPair<int, int>> byPosition;
    // Walks the ids 0 to 6. A button with an id beyond 6 would go unnoticed here, so the bound has
    // to grow along with MenuButtonId.
    for (int id = 0; id <= 6; ++id) {
        // isHidden() tells whether the button itself was hidden, whatever the state of its menu.
        // isVisible() would be false for the buttons of a menu that is not on the screen.
        QPushButton *button = menu->button(PersonnelOperatForm::MenuButtonId(id));
        if (!button->isHidden())
            byPosition << qMakePair(button->y(), id);
    }
    std::sort(byPosition.begin(), byPosition.end());
    QList<int> ids;
    for (const auto &pair : byPosition)
        ids << pair.second;
    return ids;
}

// Account ids of the on-mic list, in its order.
QStringList wheatOrder(Classroom &room)
{
    // The account id is read from the item's Qt::UserRole, because what the label shows is a short
    // form of the nick and does not tell two students apart.
    QStringList ids;
    auto *list = room.child<QListWidget>("WheatListWidget");
    for (int i = 0; i < list->count(); ++i)
        ids << list->item(i)->data(Qt::UserRole).toString();
    return ids;
}

} // namespace

// Each test builds its own Classroom, so no menu, mention or list entry carries over to the next
// one. Tests act through the side's methods or by clicking real buttons, and read the outcome from
// the child widgets, found by object name, or from the signals of room.iface, which stand for the
// requests made to the classroom.
class TestInteractionMembers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If the skin cannot be set up, the failed check here keeps QTest
    // from running any of them.
    void initTestCase() { QVERIFY(useBuildSkin()); }

    // The expected lists are in top-to-bottom order, so a row checks the layout as well as the
    // choice of buttons. The two menus differ for the same person: DETAIL and PRIVATE_CHAT appear
    // in the member menu and not in the on-mic one.
    void memberMenuOffersWhatFitsTheMember_data()
    {
        QTest::addColumn<YBClassRoomHelp::ClassRoomMember>("who");
        QTest::addColumn<QList<int>>("memberMenu");
        QTest::addColumn<QList<int>>("wheatMenu");
        // An empty text means that the row has no SPECIFY button whose caption could be checked.
        QTest::addColumn<QString>("specifyText");
        using Id = PersonnelOperatForm;
        QTest::newRow("myself") << ownMember("1001", "小明") << QList<int>{Id::DETAIL} << QList<int>{Id::SPECIFY}
                                << QStringLiteral("移除麦序");
        QTest::newRow("student") << member("2", "同学", 0) << QList<int>{Id::AT} << QList<int>{Id::AT} << QString();
        // A role of -1 gives the same menus as role 0, so being muted does not stop others from
        // mentioning that member.
        QTest::newRow("muted student") << member("3", "同学", -1) << QList<int>{Id::AT} << QList<int>{Id::AT}
                                       << QString();
        QTest::newRow("teacher, not a friend")
            << member("4", "老师", 3) << QList<int>{Id::AT, Id::DETAIL, Id::ADD_FRIEND, Id::PRIVATE_CHAT}
            << QList<int>{Id::AT, Id::ADD_FRIEND} << QString();
        // The on-mic list equals that of the teacher who is not a friend: ADD_FRIEND is left out
        // of the member menu alone.
        QTest::newRow("supervisor, a friend")
            << friendMember("5", "督导", 1) << QList<int>{Id::AT, Id::DETAIL, Id::PRIVATE_CHAT}
            << QList<int>{Id::AT, Id::ADD_FRIEND} << QString();
    }

    // Opens both menus for the same member and compares their buttons, then opens the member menu
    // once more to check what happens to the first one.
    void memberMenuOffersWhatFitsTheMember()
    {
        QFETCH(YBClassRoomHelp::ClassRoomMember, who);
        QFETCH(QList<int>, memberMenu);
        QFETCH(QList<int>, wheatMenu);
        QFETCH(QString, specifyText);
        Classroom room;
        room.side->showMemberMenu(who);
        PersonnelOperatForm *menu = room.side->lastMemberMenu();
        QCOMPARE(visibleButtons(menu), memberMenu);

        room.side->showWheatMenu(who);
        QCOMPARE(visibleButtons(room.side->lastWheatMenu()), wheatMenu);
        if (!specifyText.isEmpty())
            QCOMPARE(room.side->lastWheatMenu()->button(PersonnelOperatForm::SPECIFY)->text(), specifyText);

        // A new menu replaces the old one.
        QPointer<PersonnelOperatForm> old = menu;
        // The QPointer turns null when its object is destroyed. No event loop runs between this
        // call and the check, so the old menu has to be gone by the time showMemberMenu returns,
        // and the plain menu pointer must not be used after this.
        room.side->showMemberMenu(who);
        QVERIFY(old.isNull());
    }

    // The rows assume the 100 x 200 menu of the test below. Where there is room the menu goes 8 px
    // right of and below the cursor, so 500, 400 gives 508, 408.
    void memberMenuStaysOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("middle") << QPoint(500, 400) << QPoint(508, 408);
        // 1850 + 8 + 100 = 1958 passes the edge at 1920, so the menu opens to the left of the
        // cursor: 1850 - 100 = 1750. The y position keeps its offset of 8.
        QTest::newRow("right edge") << QPoint(1850, 400) << QPoint(1750, 408);
        // 1000 + 8 + 200 = 1208 passes 1080, so the menu opens above the cursor at 1000 - 200 =
        // 800.
        QTest::newRow("bottom edge") << QPoint(500, 1000) << QPoint(508, 800);
        // When both edges are passed the two axes differ: x is still the cursor less the width,
        // 1750, but y is the screen's bottom less the height, 1080 - 200 = 880, and not the 800 of
        // the row above.
        QTest::newRow("bottom right corner") << QPoint(1850, 1000) << QPoint(1750, 880);
        // 1812 + 8 + 100 = 1920 and 872 + 8 + 200 = 1080: touching the edges still counts as
        // fitting, so the offset is kept.
        QTest::newRow("exactly fits") << QPoint(1812, 872) << QPoint(1820, 880);
        // With the offset the menu would end at 1928 and 1088, without it at exactly 1920 and
        // 1080. It is expected right at the cursor and is not moved to its other side.
        QTest::newRow("fits but for the offset") << QPoint(1820, 880) << QPoint(1820, 880);
        // The edge is now 1920 + 1920 = 3840. 3800 + 8 + 100 passes it, which gives 3700.
        QTest::newRow("second screen, its right edge") << QPoint(3800, 400) << QPoint(3700, 408);
        // An x of 1925 lies beyond the width of one screen but has plenty of room on the second,
        // so x keeps its offset. Comparing with the screen's width alone, without its left edge,
        // would wrongly move the menu.
        QTest::newRow("second screen, its left edge") << QPoint(1925, 1000) << QPoint(1933, 800);
    }

    void memberMenuStaysOnTheScreen()
    {
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, placed);
        // Picks the screen that holds the cursor, two of 1920 x 1080 side by side. Since the
        // screen and the menu size are passed in, the result does not depend on the display the
        // test runs on.
        const QRect screen = cursor.x() < 1920 ? QRect(0, 0, 1920, 1080) : QRect(1920, 0, 1920, 1080);
        QCOMPARE(ClassRoomRightUI::memberMenuPosition(cursor, QSize(100, 200), screen), placed);
    }

    // Follows a choice from the button click to the signal on room.iface, and checks that the
    // signal carries the account the menu was opened for.
    void menuChoicesGoToTheClassroom()
    {
        Classroom room;
        QSignalSpy addFriend(room.iface.get(), &ClassInterface::signal_ClassRoom_AddFriend);
        QSignalSpy viewData(room.iface.get(), &ClassInterface::signal_ClassRoom_ViewPersonData);
        QSignalSpy leaveMic(room.iface.get(), &ClassInterface::signal_ClassRoom_StuDelOnWheat);
        // Collected by a slot of its own, so that the whole member arrives as a struct and its
        // nick can be compared directly.
        QList<YBClassRoomHelp::ClassRoomMember> chats;
        connect(room.iface.get(), &ClassInterface::signal_ClassRoom_StartChat,
                [&chats](const YBClassRoomHelp::ClassRoomMember &m) { chats << m; });

        // Role 3 and not a friend, so that the three buttons clicked below are all on offer. No
        // menu is opened between the clicks: a choice hides the menu but has to leave the object
        // alive and able to take the next click.
        room.side->showMemberMenu(member("4", "王老师", 3));
        room.side->lastMemberMenu()->button(PersonnelOperatForm::ADD_FRIEND)->click();
        room.side->lastMemberMenu()->button(PersonnelOperatForm::DETAIL)->click();
        room.side->lastMemberMenu()->button(PersonnelOperatForm::PRIVATE_CHAT)->click();
        QCOMPARE(addFriend.count(), 1);
        QCOMPARE(addFriend.first().first().toString(), QStringLiteral("4"));
        QCOMPARE(viewData.first().first().toString(), QStringLiteral("4"));
        QCOMPARE(chats.size(), 1);
        QCOMPARE(chats.first().nick, QStringLiteral("王老师"));
        QVERIFY(!room.side->lastMemberMenu()->isVisible());

        // On the user's own entry SPECIFY reads 移除麦序, and choosing it asks for the user's own
        // account to be taken off the list.
        room.side->showWheatMenu(ownMember("1001", "小明"));
        room.side->lastWheatMenu()->button(PersonnelOperatForm::SPECIFY)->click();
        QCOMPARE(leaveMic.count(), 1);
        QCOMPARE(leaveMic.first().first().toString(), QStringLiteral("1001"));
    }

    // The list of mentions and the text in the input are separate: the list holds a person once,
    // the text gets the name as often as it is chosen.
    void mentionTwiceKeepsOneEntryAndInsertsTwice()
    {
        Classroom room;
        auto *edit = room.child<MyTextEdit>("textEdit");
        room.side->showMemberMenu(member("2", "阿明", 0));
        // The slot receives the id of the choice and nothing about the person, so the member has
        // to come from the showMemberMenu call before it.
        room.side->slot_PersonnelOperatForm(PersonnelOperatForm::AT);
        room.side->slot_PersonnelOperatForm(PersonnelOperatForm::AT);
        QCOMPARE(room.side->mentions().size(), 1);
        // Each insertion is the name with an @ in front and two spaces behind it, which is why the
        // text ends in spaces.
        QCOMPARE(edit->toPlainText(), QStringLiteral("@阿明  @阿明  "));

        // From the on-mic menu too, without a mute test.
        room.side->showWheatMenu(member("3", "阿花", 0));
        room.side->slot_RightWheatOperatForm(PersonnelOperatForm::AT);
        QCOMPARE(room.side->mentions().size(), 2);
    }

    // A muted user who chooses AT is taken to the chat tab, where the input shows the mute notice
    // in place of a mention.
    void mentionWhileMutedOnlyShowsTheChat()
    {
        Classroom room;
        auto *tabs = room.child<QTabWidget>("tabWidget");
        // The side starts on tab 0, so the member tab is chosen first. Otherwise the check for tab
        // 0 below would pass without any switch.
        tabs->setCurrentIndex(1);
        room.iface->setMyselfMute(true);
        room.side->showMemberMenu(member("2", "阿明", 0));
        room.side->slot_PersonnelOperatForm(PersonnelOperatForm::AT);
        QVERIFY(room.side->mentions().isEmpty());
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(room.child<MyTextEdit>("textEdit")->toPlainText(), QStringLiteral("您已被管理员禁言"));
    }

    // The same call is refused with a hint or sent on, depending on the permission in room.iface.
    // A refused request is not kept for later: after the permission is given and the slot called
    // again, the count is 1 and not 2.
    void raiseHandWaitsForTheTeacher()
    {
        Classroom room;
        QSignalSpy raised(room.iface.get(), &ClassInterface::signal_ClassRoom_RaiseHand);
        room.side->slot_raiseHand();
        QCOMPARE(raised.count(), 0);
        QCOMPARE(room.hint(), QStringLiteral("老师暂未开启举手功能呦~"));
        room.iface->setAllowRaiseHand(true);
        room.side->slot_raiseHand();
        QCOMPARE(raised.count(), 1);
        QCOMPARE(raised.first().first().toString(), QStringLiteral("1001"));
    }

    // The switch governs the panel, the button and the entries together, and a mute of the whole
    // class has a say in the button alone.
    void onMicPanelFollowsTheRaiseHandSwitch()
    {
        Classroom room;
        auto *panel = room.child("widget_onWheat");
        auto *raise = room.child<QPushButton>("pushButton_raiseHand");
        room.side->setRaiseHandEnable(true);
        QVERIFY(!panel->isHidden());
        QVERIFY(raise->isEnabled());
        for (const char *id : {"a", "b", "c", "d"})
            room.side->updateWheatEntry(entry(QString::fromLatin1(id), 0));
        QCOMPARE(wheatOrder(room).size(), 4);

        // Switching off also drops the four entries, so nothing old is left when the panel is
        // shown again.
        room.side->setRaiseHandEnable(false);
        QVERIFY(panel->isHidden());
        QVERIFY(!raise->isEnabled());
        QVERIFY(wheatOrder(room).isEmpty());

        // With everyone muted the switch still brings the panel back, but the raise-hand button
        // stays disabled.
        room.iface->setAllMute(true);
        room.side->setRaiseHandEnable(true);
        QVERIFY(!panel->isHidden());
        QVERIFY(!raise->isEnabled());

        // Collapsing keeps 16 px of the panel; expanding brings back 100.
        room.side->slot_swithOnWheatList(true);
        QCOMPARE(panel->height(), 16);
        QVERIFY(room.child("WheatListWidget")->isHidden());
        room.side->slot_swithOnWheatList(false);
        QCOMPARE(panel->height(), 100);
    }

    // Walks the list through adding, moving, removing and clearing. updateWheatEntry serves for
    // the first three, and the account and status of the record decide which of them happens.
    void onMicEntriesAreAddedUpdatedAndRemoved()
    {
        Classroom room;
        room.side->setRaiseHandEnable(true);
        room.side->updateWheatEntry(entry("a", 0));
        room.side->updateWheatEntry(entry("b", 0));
        // Added last but expected first: status 3 goes ahead of status 0 regardless of arrival.
        room.side->updateWheatEntry(entry("c", 3));
        QCOMPARE(wheatOrder(room).first(), QStringLiteral("c"));
        QCOMPARE(wheatOrder(room).size(), 3);

        // An update moves the entry by its new status and keeps one per account.
        room.side->updateWheatEntry(entry("b", 3));
        // The same record a second time must neither add a row nor move b behind a.
        room.side->updateWheatEntry(entry("b", 3));
        QCOMPARE(wheatOrder(room).size(), 3);
        QCOMPARE(wheatOrder(room).last(), QStringLiteral("a"));
        auto *list = room.child<QListWidget>("WheatListWidget");
        // The row of b is looked up by account, since the checks above leave open whether b or c
        // comes first among the two with status 3.
        auto *label = qobject_cast<WheatLabel *>(list->itemWidget(list->item(wheatOrder(room).indexOf("b"))));
        QCOMPARE(label->entry().status, 3);
        // The label shows the first character of the nick 学生b.
        QCOMPARE(label->text(), QStringLiteral("学"));

        // Ended: removed; an ended record of an unknown account adds nothing.
        room.side->updateWheatEntry(entry("c", 4));
        room.side->updateWheatEntry(entry("z", 4));
        QCOMPARE(wheatOrder(room).size(), 2);
        QVERIFY(!wheatOrder(room).contains(QStringLiteral("c")));

        room.side->clearWheatList();
        QVERIFY(wheatOrder(room).isEmpty());
    }

    void rightClickOnAnEntryOpensTheOnMicMenu()
    {
        Classroom room;
        // The role is 0 in spite of the name, so the menu expected below is that of a student, AT
        // alone.
        YBClassRoomHelp::ClassRoomMember teacher = member("4", "王老师", 0);
        QList<YBClassRoomHelp::ClassRoomMember> list{teacher};
        // The member is put into the classroom data under account 4 before the entry with the same
        // account is added. The entry itself is a different struct and does not carry the role
        // that the menu depends on.
        room.iface->getClassRoomDataPtr()->setMemberList(list);
        room.side->setRaiseHandEnable(true);
        room.side->updateWheatEntry(entry("4", 0));
        auto *wheat = room.child<QListWidget>("WheatListWidget");
        // A release is sent without a press, so the menu has to open on the release of the right
        // button.
        QTest::mouseRelease(wheat->itemWidget(wheat->item(0)), Qt::RightButton);
        QVERIFY(room.side->lastWheatMenu() != nullptr);
        QCOMPARE(visibleButtons(room.side->lastWheatMenu()), QList<int>{PersonnelOperatForm::AT});
    }

    // Qt draws a tooltip as rich text when its text looks like markup, so a name containing such
    // characters has to be prepared to appear exactly as it was typed.
    void aLeftPressShowsTheMembersNameAsTyped()
    {
        Classroom room;
        room.iface->getClassRoomDataPtr()->setMemberList({member("2", lumo_test::markupLikeName(), 0)});
        QWidget *window = room.iface->getClassRoomUIPtr().get();
        // The window has to be shown first: the press below goes through its QWindow, which does
        // not exist before, and the row needs its final place on the screen.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        room.child<QTabWidget>("tabWidget")->setCurrentIndex(1);
        auto *view = room.child<QListView>("listView_member");
        LUMO_WAIT_VERIFY(view->isVisible(), lumo_test::kWaitMs, QString());
        // visualRect is in the coordinates of the viewport, so the point is taken to the screen
        // and from there into the window.
        const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
        // Through the window, so the application knows which button is down.
        const QPoint inWindow = window->windowHandle()->mapFromGlobal(view->viewport()->mapToGlobal(row));
        QToolTip::hideText();
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, inWindow);
        // Compared before the release, so the tip has to appear while the button is still held
        // down.
        QCOMPARE(lumo_test::shownToolTip(QToolTip::text()), lumo_test::markupLikeName());
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, inWindow);
    }

    // The search works on the model behind the view, so the row count tells how many members
    // match. The clear button and the label over the empty field take turns.
    void searchFiltersAndClears()
    {
        Classroom room;
        QList<YBClassRoomHelp::ClassRoomMember> list{member("2", "Alice", 0), member("3", "Bob", 0),
                                                     member("4", "alan", 0)};
        room.iface->getClassRoomDataPtr()->setMemberList(list);
        auto *view = room.child<QListView>("listView_member");
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(room.child<QTabWidget>("tabWidget")->tabText(1), QStringLiteral("在线(3)"));

        auto *search = room.child<QLineEdit>("lineEdit_search");
        search->setText(QStringLiteral("al"));
        // Alice and alan match and Bob does not, so upper and lower case count as the same.
        QCOMPARE(view->model()->rowCount(), 2);
        QVERIFY(!room.child("pushButton_searchClear")->isHidden());
        QVERIFY(room.child("label_search")->isHidden());

        room.child<QPushButton>("pushButton_searchClear")->click();
        QVERIFY(search->text().isEmpty());
        QCOMPARE(view->model()->rowCount(), 3);
        QVERIFY(room.child("pushButton_searchClear")->isHidden());
    }

    // Nothing answers the refresh signal here, so the list stays as the click left it and its
    // emptiness can be checked.
    void refreshCoolsDownAndEmptiesTheList()
    {
        Classroom room;
        QSignalSpy refresh(room.iface.get(), &ClassInterface::signal_ClassRoom_RefreshMember);
        QList<YBClassRoomHelp::ClassRoomMember> list{member("2", "Alice", 0)};
        room.iface->getClassRoomDataPtr()->setMemberList(list);
        // A search for x hides Alice. The click has to clear this text, so the row count of 0
        // below means an emptied list and not a filtered one.
        room.child<QLineEdit>("lineEdit_search")->setText(QStringLiteral("x"));
        auto *button = room.child<QPushButton>("pushButton_reflash");
        button->click();
        QCOMPARE(refresh.count(), 1);
        QVERIFY(!button->isEnabled());
        QVERIFY(room.child<QLineEdit>("lineEdit_search")->text().isEmpty());
        QCOMPARE(room.child<QListView>("listView_member")->model()->rowCount(), 0);
        // The button comes back by itself after the cool-down, without a reply from the classroom.
        LUMO_WAIT_VERIFY(button->isEnabled(), lumo_test::kWaitMs, QString());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestInteractionMembers)
#include "tst_interaction_members.moc"
