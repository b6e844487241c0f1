/*
 * Drives a settings panel through its setters and child widgets and checks what it shows and which
 * signals it sends. Device lists, version numbers and feedback results come in through setters;
 * the user's choices and requests go out as signals, so the tests play the part of the surrounding
 * program. Most tests leave the panel unshown, but the feedback test shows it because it checks
 * real visibility. A separate mask widget is checked for reporting presses.
 */
#include "lesson/set_window.h"

#include "lesson_test_support.h"

#include <test_support/widget_shots.h>

#include <widget_kit/base_combo_box.h>
#include <widget_kit/base_line_edit.h>
#include <widget_kit/simple_text_edit.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

class TestSetWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // The lesson page already carries its own sheet when it creates the
    // panel; the panel's skin must still reach its buttons there.
    void skinReachesTheButtonsUnderAStyledParent_data()
    {
        QTest::addColumn<QString>("parentSheet");
        QTest::newRow("no parent sheet") << QString();
        QTest::newRow("styled parent") << QStringLiteral("#LessonWidgetUi{background:#FFFFFF;}");
    }

    void skinReachesTheButtonsUnderAStyledParent()
    {
        QFETCH(QString, parentSheet);
        QWidget parent;
        // The object name must match the #LessonWidgetUi selector, or the parent's sheet would
        // style nothing. The sheet is set before the panel is built, the order in which the panel
        // meets an already styled parent.
        parent.setObjectName(QStringLiteral("LessonWidgetUi"));
        parent.setStyleSheet(parentSheet);
        SetWindow panel(&parent);
        const QImage button = panel.pushButton_Download->grab().toImage();
        // Above the text: the skin's blue, not the default grey face.
        QCOMPARE(QColor(button.pixel(button.width() / 2, 3)).name(), QStringLiteral("#2f7bf5"));
    }

    // Its texts were sized in pixels, so at 150 % the panel stayed at 100 %
    // beside a grown window.
    void textsAreSizedInPoints()
    {
        SetWindow panel(nullptr);
        QCOMPARE(lumo_test::pixelSizedTexts(&panel), QStringList());
    }

    void devicesFillAndReportTheChoice()
    {
        SetWindow panel(nullptr);
        QSignalSpy mic(&panel, &SetWindow::signal_SetWindow_Mic);
        QSignalSpy play(&panel, &SetWindow::signal_SetWindow_Play);
        // The second argument names the device in use. It is selected although it is not first in
        // the list, and the choice is reported even though it came from code, not from a user.
        panel.setMicDevices({"内置麦克风", "USB 麦克风"}, "USB 麦克风");
        QCOMPARE(panel.comboBox_Mic->currentText(), QStringLiteral("USB 麦克风"));
        QCOMPARE(mic.last().first().toString(), QStringLiteral("USB 麦克风"));
        // Each entry carries its full name as a tool tip, so a name too long for the box can still
        // be read.
        QCOMPARE(panel.comboBox_Mic->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("内置麦克风"));

        // An empty list leaves a disabled box with a notice as its text. The next call with
        // devices must enable it again.
        panel.setSpeakerDevices({}, "");
        QVERIFY(!panel.comboBox_Play->isEnabled());
        QCOMPARE(panel.comboBox_Play->currentText(), QStringLiteral("当前没有扬声器设备"));
        // The named device is not in the list, so the first entry is taken and reported as the
        // choice.
        panel.setSpeakerDevices({"耳机", "音箱"}, "不存在");
        QVERIFY(panel.comboBox_Play->isEnabled());
        QCOMPARE(panel.comboBox_Play->currentText(), QStringLiteral("耳机"));
        QCOMPARE(play.last().first().toString(), QStringLiteral("耳机"));
        // Filling the speaker list must leave the microphone choice alone.
        QCOMPARE(panel.comboBox_Mic->currentText(), QStringLiteral("USB 麦克风"));
        panel.setMicDevices({}, "");
        QCOMPARE(panel.comboBox_Mic->currentText(), QStringLiteral("当前没有麦克风设备"));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.2 / 1.2.1") << "1.2"
                                     << "1.2.1" << true;
        // Parts are compared as numbers: 10 is above 9, so 3.10 is newer, while a plain text
        // comparison would put "3.10" before "3.9".
        QTest::newRow("3.9 / 3.10") << "3.9"
                                    << "3.10" << true;
        QTest::newRow("3.10 / 3.9") << "3.10"
                                    << "3.9" << false;
        QTest::newRow("equal") << "4.1.7.4300"
                               << "4.1.7.4300" << false;
        // A missing part counts as zero, so 1.2.0 and 1.2 are equal. A longer number is newer only
        // if the extra part is above zero, as in 1.2.1.
        QTest::newRow("1.2.0 / 1.2") << "1.2.0"
                                     << "1.2" << false;
        QTest::newRow("build number") << "4.1.7.4300"
                                      << "4.1.7.4301" << true;
    }

    void versions()
    {
        QFETCH(QString, installed);
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        SetWindow panel(nullptr);
        // The installed version goes in first, because the latest one is judged against it as soon
        // as it is set.
        panel.setCurrentVersion(installed);
        panel.setLatestVersion(latest);
        if (newer) {
            QCOMPARE(panel.label_Version->text(), latest);
            QCOMPARE(panel.label_numbel->text(), QStringLiteral("新版本: "));
            QCOMPARE(panel.stackedWidget_Version->currentIndex(), 1);
            // Told the same again: up to date, and the button stays.
            panel.setLatestVersion(latest);
            // After the repeat, the panel treats the announced version as known: the text changes
            // to up to date, yet page 1 stays in front so that the update can still be started.
            QCOMPARE(panel.label_numbel->text(), QStringLiteral("当前为最新版本"));
            QCOMPARE(panel.stackedWidget_Version->currentIndex(), 1);
        } else {
            // An older or equal latest version is not shown; the label keeps the installed number.
            QCOMPARE(panel.label_Version->text(), installed);
            QCOMPARE(panel.label_numbel->text(), QStringLiteral("当前为最新版本"));
            QCOMPARE(panel.stackedWidget_Version->currentIndex(), 0);
        }
    }

    void buttonsRelay()
    {
        SetWindow panel(nullptr);
        QSignalSpy check(&panel, &SetWindow::signal_SetWindow_requestLatestVer);
        QSignalSpy update(&panel, &SetWindow::signal_SetWindow_requestUpdate);
        QSignalSpy help(&panel, &SetWindow::signal_setwindow_helper);
        QSignalSpy contact(&panel, &SetWindow::signal_setwindow_contactUs);
        panel.pushButton_Inspect->click();
        panel.pushButton_Download->click();
        panel.btnhelper->click();
        panel.btncontactUs->click();
        QCOMPARE(check.count(), 1);
        QCOMPARE(update.count(), 1);
        QCOMPARE(help.count(), 1);
        QCOMPARE(contact.count(), 1);
    }

    void feedbackFlow()
    {
        SetWindow panel(nullptr);
        // A short interval keeps the waits for the result message brief.
        panel.setResultInterval(20);
        // Needed because isVisible() is false for children of a window that is not shown.
        panel.show();
        QSignalSpy sent(&panel, &SetWindow::signal_feedback_ok);
        // Both fields are empty, so the panel explains the refusal and sends nothing.
        panel.pushButton_ok_->click();
        QCOMPARE(sent.count(), 0);
        QVERIFY(panel.label_feedback_->isVisible());
        QCOMPARE(panel.label_feedback_->text(), QStringLiteral("输入内容不能为空"));

        QTest::keyClicks(panel.lineEdit_Title, "Title");
        QVERIFY(!panel.label_feedback_->isVisible()); // typing hides the message
        panel.textEdit_content->setPlainText(QStringLiteral("内容"));
        panel.pushButton_ok_->click();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first(), (QList<QVariant>{QStringLiteral("Title"), QStringLiteral("内容")}));
        // The button stays disabled until a result arrives, which prevents the same feedback from
        // being sent twice.
        QVERIFY(!panel.pushButton_ok_->isEnabled());

        panel.setFeedbackResult(false);
        QCOMPARE(panel.label_feedback_->text(), QStringLiteral("反馈失败"));
        // A failure keeps the typed title so that the user can try again; the success below clears
        // both fields.
        QCOMPARE(panel.lineEdit_Title->text(), QStringLiteral("Title"));
        QTRY_VERIFY(panel.pushButton_ok_->isEnabled());
        // Checked without another wait, so the message must be gone by the time the button is
        // enabled again.
        QVERIFY(!panel.label_feedback_->isVisible());

        panel.setFeedbackResult(true);
        QVERIFY(panel.label_feedback_->isVisible());
        QCOMPARE(panel.label_feedback_->text(), QStringLiteral("反馈成功"));
        QVERIFY(panel.lineEdit_Title->text().isEmpty());
        QVERIFY(panel.textEdit_content->toPlainText().isEmpty());
        QTRY_VERIFY(!panel.label_feedback_->isVisible());
    }

    void inputLimits()
    {
        SetWindow panel(nullptr);
        QCOMPARE(panel.lineEdit_Title->maxLength(), 30);
        // The text is set from code, so the limit has to hold for more than typed input: of 310
        // characters at most 300 may remain.
        panel.textEdit_content->setPlainText(QString(310, QLatin1Char('x')));
        QVERIFY(panel.textEdit_content->toPlainText().size() <= 300);
    }

    void theMaskReportsEveryPress()
    {
        setModalityWindow mask(nullptr);
        QSignalSpy pressed(&mask, &setModalityWindow::signal_SetWindow_Press);
        QTest::mousePress(&mask, Qt::LeftButton);
        QTest::mousePress(&mask, Qt::RightButton);
        // One report for each button, so a right press counts as much as a left one.
        QCOMPARE(pressed.count(), 2);
    }
};

QTEST_MAIN(TestSetWindow)
#include "tst_set_window.moc"
