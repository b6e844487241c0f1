// The member menu: ids of its buttons, its height after hiding some, and its
// size on a scaled screen.
#include "UI/personnel_operat_form/personnel_operat_form.h"
#include "skin_folder.h"

#include <widget_kit/auto_resize.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each test builds its own menu and never shows it, so the hidden buttons of one test can't affect
// another.
class TestMemberMenu : public QObject
{
    Q_OBJECT

private slots:
    // If this fails, Qt Test skips the remaining tests, which need the skin's style sheet.
    void initTestCase() { QVERIFY(useBuildSkin()); }
    // The scale sits in one shared AutoResize instance, so the 1.25 set below would otherwise
    // carry over into menus built later.
    void cleanup() { AutoResize::GetInstance()->setScale(nullptr, 1.0f); }

    void buttonsStandInOrderAndCarryTheirIds()
    {
        PersonnelOperatForm menu;
        QVERIFY(menu.isWindow());
        QVERIFY(menu.windowFlags() & Qt::Popup);
        QVERIFY(!menu.styleSheet().isEmpty()); // the skin's sheet
        QCOMPARE(menu.width(), 92);

        // Object name and expected id. The ids don't follow the column, so a lookup by position
        // would return the wrong button.
        const QList<QPair<QString, int>> column = {{"pushButton_At", 1},          {"pushButton_Link", 6},
                                                   {"pushButton_Detail", 2},      {"pushButton_Addfriend", 0},
                                                   {"pushButton_PrivateChat", 4}, {"pushButton_Mute", 3},
                                                   {"pushButton_Specify", 5}};
        QSignalSpy clicked(&menu, &PersonnelOperatForm::signal_buttonClicked);
        menu.setSpecifyText(QStringLiteral("移除麦序"));
        for (const auto &entry : column) {
            auto *button = menu.findChild<QPushButton *>(entry.first);
            QVERIFY2(button != nullptr, qPrintable(entry.first));
            QCOMPARE(menu.button(PersonnelOperatForm::MenuButtonId(entry.second)), button);
            button->click();
            // Taking the signal out empties the spy, so each pass reads the id sent by its own
            // click.
            QCOMPARE(clicked.takeFirst().at(0).toInt(), entry.second);
        }
        QCOMPARE(menu.button(PersonnelOperatForm::SPECIFY)->text(), QStringLiteral("移除麦序"));
    }

    void heightIsTheVisibleButtonsPlusTen()
    {
        PersonnelOperatForm menu;
        menu.hideAddFriend();
        menu.hideDetail();
        menu.hideMute();
        menu.hidePrivateChat();
        menu.hideSpecify();
        menu.hideLink();
        // In a menu that was never shown, isVisible() is false for every button, so the height has
        // to come from which ones were hidden explicitly.
        menu.adjustHeight();
        QPushButton *at = menu.button(PersonnelOperatForm::AT);
        QCOMPARE(menu.height(), at->height() + 10);

        PersonnelOperatForm three;
        three.hideMute();
        three.hideLink();
        three.hideSpecify();
        three.hideAt();
        three.adjustHeight();
        int sum = 0;
        // Hiding 3, 6, 5 and 1 leaves ids 0, 2 and 4.
        for (int id : {0, 2, 4})
            sum += three.button(PersonnelOperatForm::MenuButtonId(id))->height();
        QCOMPARE(three.height(), sum + 10);
        // Equal limits mean the height is fixed, not just the current size.
        QCOMPARE(three.minimumHeight(), three.maximumHeight());
    }

    void aScaledScreenEnlargesTheMenu()
    {
        // Set before the menu is built, as its size is checked with no call in between.
        AutoResize::GetInstance()->setScale(nullptr, 1.25f);
        PersonnelOperatForm menu;
        QCOMPARE(menu.size(), QSize(213, 375));
    }
};

QTEST_MAIN(TestMemberMenu)
#include "tst_member_menu.moc"
