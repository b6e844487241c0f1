/*
 * Checks a personal-data panel by giving it a record, clicking its buttons and reading back its
 * labels and signals. Each test builds its own panel and leaves it unshown, so the checks use
 * isHidden(), which tells a label's own state, where isVisible() would be false under an unshown
 * parent. The skin is set up once, before the first test.
 */
#include "lesson/personal_data.h"

#include "lesson_test_support.h"

#include <test_support/shown_text.h>
#include <test_support/temp_program_folder.h>
#include <widget_kit/base_round_label.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using LessonWigetHelper::PersonalDataStruct;

class TestPersonalData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    void fillsTheLabels_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("shownAccount");
        QTest::addColumn<QString>("shownNick");
        QTest::addColumn<QString>("shownOthers");
        QTest::newRow("filled") << "stu01"
                                << "小明"
                                << "stu01"
                                << "小明"
                                << "x";
        QTest::newRow("markup-like") << lumo_test::markupLikeName() << lumo_test::markupLikeName()
                                     << lumo_test::markupLikeName() << lumo_test::markupLikeName() << "<u>x</u>";
        // Empty input gives placeholders: the account has one of its own, while the nickname
        // shares 未填写 with the other fields.
        QTest::newRow("empty") << ""
                               << ""
                               << "未知"
                               << "未填写"
                               << "未填写";
    }

    void fillsTheLabels()
    {
        QFETCH(QString, account);
        QFETCH(QString, nickname);
        QFETCH(QString, shownOthers);
        lumo_test::TempProgramFolder folder;
        PersonalData panel;
        PersonalDataStruct data;
        data.account = account;
        data.nickname = nickname;
        // The expected text doubles as the input for phone, email and qq. The placeholder means no
        // input, so those three keep their default values; "x" is written to all three and must
        // come back as "x".
        if (shownOthers != QStringLiteral("未填写")) {
            data.phone = shownOthers;
            data.email = shownOthers;
            data.qq = shownOthers;
        }
        panel.setPersonalData(data);
        QTEST(lumo_test::shownText(panel.labelAccount), "shownAccount");
        QTEST(lumo_test::shownText(panel.labelNick), "shownNick");
        QCOMPARE(lumo_test::shownText(panel.labelPhone), shownOthers);
        QCOMPARE(lumo_test::shownText(panel.labelMailbox), shownOthers);
        QCOMPARE(lumo_test::shownText(panel.labelQQ), shownOthers);
        // The panel hands back the raw account: in the empty row the label reads 未知 while the
        // stored account is still empty.
        QCOMPARE(panel.personalData().account, account);
    }

    void buttonsOnlyEmit()
    {
        PersonalData panel;
        QSignalSpy refresh(&panel, &PersonalData::signal_PersonalData_RefreshNick);
        QSignalSpy logOff(&panel, &PersonalData::signal_PersonalData_Cancellation);
        QSignalSpy edit(&panel, &PersonalData::signal_PersonalData_ChangedPerson);
        panel.labelError->show();
        panel.pushButtonModify->click();
        QCOMPARE(refresh.count(), 1);
        QVERIFY(panel.labelError->isHidden());
        panel.pushButtonEdit->click();
        panel.pushButtonCancellation->click();
        QCOMPARE(edit.count(), 1);
        QCOMPARE(logOff.count(), 1);
        // Still 1, so neither of the other two buttons asks for a refresh.
        QCOMPARE(refresh.count(), 1);
    }

    void onlyALeftPressHidesTheError()
    {
        PersonalData panel;
        panel.labelError->show();
        // The right press has to come first, while the error is still up; after a left press it
        // would already be hidden and the right button would prove nothing.
        QTest::mousePress(&panel, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
        QVERIFY(!panel.labelError->isHidden());
        QTest::mousePress(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QVERIFY(panel.labelError->isHidden());
    }

    void sizeFollowsTheScreenScale()
    {
        PersonalData panel;
        QCOMPARE(panel.labelHead->size(), QSize(lesson_test::scaled(50), lesson_test::scaled(50)));
        QCOMPARE(panel.windowTitle(), QStringLiteral("个人信息"));
        QVERIFY(panel.windowFlags() & Qt::Popup);
        QVERIFY(!panel.styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestPersonalData)
#include "tst_personal_data.moc"
