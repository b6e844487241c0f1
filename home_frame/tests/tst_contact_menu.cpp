#include "lesson/modify_remark.h"
#include "lesson/personnel_menu_form.h"

#include "lesson_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

class TestContactMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    void entriesReportTheirIds_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("id");
        QTest::newRow("delete") << "toolButton_friend"
                                << "删除好友" << 0;
        QTest::newRow("chat") << "toolButton_chat"
                              << "发起私聊" << 1;
        QTest::newRow("profile") << "toolButton_check"
                                 << "查看资料" << 2;
        QTest::newRow("remark") << "toolButton_remark"
                                << "修改备注" << 3;
    }

    void entriesReportTheirIds()
    {
        QFETCH(QString, button);
        PersonnelMenuForm menu;
        QSignalSpy chosen(&menu, &PersonnelMenuForm::signal_buttonClicked);
        auto *entry = menu.findChild<QToolButton *>(button);
        QVERIFY(entry != nullptr);
        QTEST(entry->text(), "text");
        entry->click();
        QCOMPARE(chosen.count(), 1);
        QTEST(chosen.first().first().toInt(), "id");
        QVERIFY(menu.windowFlags() & Qt::Popup);
        QVERIFY(menu.parent() == nullptr);
        QVERIFY(!menu.styleSheet().isEmpty());
    }

    void aSessionMenuHasThreeEntries()
    {
        PersonnelMenuForm menu;
        QSignalSpy chosen(&menu, &PersonnelMenuForm::signal_buttonClicked);
        menu.hideRemarkEntry();
        menu.setSessionMode();
        menu.show();
        QVERIFY(menu.toolButton_remark->isHidden());
        QCOMPARE(menu.toolButton_friend->text(), QStringLiteral("删除会话"));
        QCOMPARE(menu.height(), 87);
        QCOMPARE(menu.widget->height(), 77);
        menu.toolButton_friend->click();
        QCOMPARE(chosen.first().first().toInt(), 0);
    }

    void theRemarkFieldStartsWithTheShownName_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("shown");
        QTest::newRow("remark") << "老同学"
                                << "老同学";
        QTest::newRow("nickname") << ""
                                  << "小明";
    }

    void theRemarkFieldStartsWithTheShownName()
    {
        QFETCH(QString, remark);
        ModifyRemark dialog(QString(), nullptr);
        QSignalSpy sent(&dialog, &ModifyRemark::signal_sendRemark);
        dialog.setRemarkInfo("acc1", remark, "小明");
        QTEST(dialog.lineEdit->text(), "shown");
        dialog.show();
        dialog.pb_ok->click();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(0).toString(), QStringLiteral("acc1"));
        QTEST(sent.first().at(1).toString(), "shown");
        QVERIFY(!dialog.isVisible());
    }

    void theRemarkHoldsFifteenCharacters()
    {
        ModifyRemark dialog(QString(), nullptr);
        dialog.setRemarkInfo("acc", "", "");
        QTest::keyClicks(dialog.lineEdit, "abcdefghijklmnopq");
        QCOMPARE(dialog.lineEdit->text(), QStringLiteral("abcdefghijklmno"));
        dialog.lineEdit->clear();
        dialog.lineEdit->insert(QStringLiteral("一二三四五六七八九十甲乙丙丁戊己")); // as a paste does
        QCOMPARE(dialog.lineEdit->text().size(), 15);
    }

    void keysAndButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape") << int(Qt::Key_Escape) << "" << false << false;
        QTest::newRow("return") << int(Qt::Key_Return) << "" << true << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << "" << true << true;
        QTest::newRow("cancel") << 0 << "pb_cancel" << false << true;
        QTest::newRow("close") << 0 << "pb_close" << false << true;
    }

    void keysAndButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(bool, sends);
        QFETCH(bool, closes);
        ModifyRemark dialog(QString(), nullptr);
        QSignalSpy sent(&dialog, &ModifyRemark::signal_sendRemark);
        dialog.setRemarkInfo("acc", "r", "");
        dialog.show();
        if (key != 0)
            QTest::keyClick(&dialog, Qt::Key(key));
        else
            dialog.findChild<QPushButton *>(button)->click();
        QCOMPARE(sent.count() == 1, sends);
        QCOMPARE(!dialog.isVisible(), closes);
    }

    // Last of all: it sets the process-wide scale, and a screen scale below 1
    // cannot be set back exactly (the setter makes it 0.9).
    void theSessionMenuGrowsWithItsFontsAt150()
    {
        float screen = 1.0f;
        AutoResize::GetInstance()->getScreenScale(screen);
        AutoResize::GetInstance()->setScale(nullptr, 1.5f);
        PersonnelMenuForm menu;
        menu.hideRemarkEntry();
        menu.setSessionMode();
        AutoResize::GetInstance()->setScale(nullptr, screen);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.height(), int(87 * 1.5));
        for (QToolButton *entry : {menu.toolButton_check, menu.toolButton_chat, menu.toolButton_friend}) {
            const QFontMetrics metrics(entry->font());
            QVERIFY2(entry->height() >= metrics.height() + 4, qPrintable(entry->text()));
            QVERIFY2(entry->width() >= metrics.horizontalAdvance(entry->text()), qPrintable(entry->text()));
        }
    }
};

QTEST_MAIN(TestContactMenu)
#include "tst_contact_menu.moc"
