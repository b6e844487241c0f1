// The invitation to go on the microphone with its countdown, and the queue
// entries with their hover card.
#include "UI/wheat_tip/active_onWheat.h"
#include "classroom_test_data.h"
#include "skin_folder.h"

#include <test_support/screen_scale_override.h>
#include <test_support/widget_shots.h>

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every entry carries the accid 42, which the right-button test expects to get back.
YBClassRoomHelp::WheatListStruct entry(const QString &nick, int status)
{
    return classroom_test::wheat(QStringLiteral("42"), nick, status);
}

QString timerText(ActiveOnWheat &dialog)
{
    return dialog.findChild<QLabel *>("label_timer")->text();
}

} // namespace

// The countdown tests mostly call the tick slot themselves, with the timer set too slow to
// interfere; only one lets the timer run. The queue tests set a status on a label or card and
// compare the resulting text and style sheet, then send mouse events to the label.
class TestOnWheat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(useBuildSkin()); }

    // The invitation and the queue card kept their pixel sizes and pixel
    // fonts at 150 %, beside a grown classroom.
    void invitationAndCardGrowWithTheScreen_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("100 %") << 1.0f;
        QTest::newRow("150 %") << 1.5f;
    }

    void invitationAndCardGrowWithTheScreen()
    {
        QFETCH(float, scale);
        // A named local, so the override lasts while both widgets are built and measured.
        const lumo_test::ScreenScaleOverride screen(scale);
        ActiveOnWheat dialog;
        // The products are cut to whole pixels: at 1.5 the width is 535.5, so 535 is expected, and
        // the height is 300.
        QCOMPARE(dialog.minimumSize(), QSize(int(357 * scale), int(200 * scale)));
        QCOMPARE(lumo_test::pixelSizedTexts(&dialog), QStringList());
        WheatWidget card;
        QCOMPARE(card.minimumSize(), QSize(int(231 * scale), int(50 * scale)));
        QCOMPARE(lumo_test::pixelSizedTexts(&card), QStringList());
    }

    void countsDownToZeroThenRefuses()
    {
        ActiveOnWheat dialog;
        QSignalSpy agreed(&dialog, &ActiveOnWheat::signal_agreeOnWheatInvite);
        QSignalSpy refused(&dialog, &ActiveOnWheat::signal_refuseOnWheatInvite);
        // At one tick an hour the real timer can't fire during the test and add to the ticks made
        // by hand.
        dialog.setTickInterval(60 * 60 * 1000); // ticks below are driven by hand
        dialog.startCountDown(15);
        QCOMPARE(timerText(dialog), QStringLiteral("15"));
        QVERIFY(dialog.isCounting());
        // Fifteen ticks take the display from 15 to 0. Reaching 0 is not yet a refusal; that takes
        // one tick more.
        for (int shown = 14; shown >= 0; --shown) {
            dialog.slot_timeOut();
            QCOMPARE(timerText(dialog), QString::number(shown));
            QCOMPARE(refused.count(), 0);
        }
        dialog.slot_timeOut(); // -1: the invitation counts as refused
        QCOMPARE(refused.count(), 1);
        // The count has gone below zero, but the label must keep showing 0 and not -1.
        QCOMPARE(timerText(dialog), QStringLiteral("0"));
        QVERIFY(!dialog.isCounting());
        QCOMPARE(agreed.count(), 0);
    }

    void theTimerDrivesTheCount()
    {
        ActiveOnWheat dialog;
        QSignalSpy agreed(&dialog, &ActiveOnWheat::signal_agreeOnWheatInvite);
        QSignalSpy refused(&dialog, &ActiveOnWheat::signal_refuseOnWheatInvite);
        dialog.setTickInterval(1);
        dialog.startCountDown(3);
        // The wait runs the event loop, which the timer needs to fire. From 3 the refusal comes on
        // the fourth tick: 2, 1, 0, -1.
        QVERIFY(refused.wait());
        QCOMPARE(dialog.secondsLeft(), -1);
        QVERIFY(!dialog.isCounting());
        // At 1 ms a tick, a timer still running would fire several times in this span and move the
        // count past -1.
        QTest::qWait(20); // no tick and no answer after the refusal
        QCOMPARE(refused.count(), 1);
        QCOMPARE(agreed.count(), 0);
        QCOMPARE(dialog.secondsLeft(), -1);

        // A new invitation counts again from the start.
        dialog.setTickInterval(60 * 60 * 1000);
        // The same dialog is used again after its refusal. The long interval is set first, so that
        // no tick can change the 15 before it is read.
        dialog.startCountDown(15);
        QCOMPARE(timerText(dialog), QStringLiteral("15"));
        QVERIFY(dialog.isCounting());
    }

    void buttonsAnswerAndStopTheCount_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("agrees");
        QTest::newRow("ok") << "pushButton_ok" << true;
        QTest::newRow("cancel") << "pushButton_cancel" << false;
        // Closing the dialog counts as a refusal, the same as cancelling.
        QTest::newRow("close") << "pushButton_close" << false;
    }

    void buttonsAnswerAndStopTheCount()
    {
        QFETCH(QString, button);
        QFETCH(bool, agrees);
        ActiveOnWheat dialog;
        QSignalSpy agreed(&dialog, &ActiveOnWheat::signal_agreeOnWheatInvite);
        QSignalSpy refused(&dialog, &ActiveOnWheat::signal_refuseOnWheatInvite);
        dialog.setTickInterval(60 * 60 * 1000);
        dialog.startCountDown(15);
        // Fourteen ticks take 15 down to 1, so the click comes while the count is still running
        // and before it could refuse by itself.
        for (int i = 0; i < 14; ++i)
            dialog.slot_timeOut();
        QCOMPARE(timerText(dialog), QStringLiteral("1"));
        dialog.findChild<QPushButton *>(button)->click();
        QVERIFY(!dialog.isCounting());
        // Exactly one answer is expected, and the opposite signal must stay silent.
        QCOMPARE(agreed.count(), agrees ? 1 : 0);
        QCOMPARE(refused.count(), agrees ? 0 : 1);
    }

    void circleStyleFollowsTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("picture");
        QTest::newRow("waiting") << 0 << "raiseHand/Etc_y.png";
        QTest::newRow("connecting") << 1 << "raiseHand/agreed_y.png";
        QTest::newRow("failed") << 2 << "raiseHand/failure__y.png";
        QTest::newRow("talking") << 3 << "raiseHand/call_y.png";
    }

    void circleStyleFollowsTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, picture);
        WheatLabel label;
        label.setWheatData(entry(QStringLiteral("张三"), status));
        // The whole sheet is compared as text, so a change to its font, colour or spacing fails
        // here too, not only a wrong picture.
        QCOMPARE(label.styleSheet(),
                 QStringLiteral("border-image:url(./resources/ui/skin/ClassRoom/ClassRoomNew/%1);font:18px "
                                "\"MicrosoftYaHei\";color: rgb(255, 255, 255);")
                     .arg(picture));
        // Comparing the sheet can't show that its picture exists, so the file is looked up on
        // disk.
        QVERIFY(QFileInfo::exists(skinPicture(picture)));
        // The circle shows only the first character of the nickname.
        QCOMPARE(label.text(), QStringLiteral("张"));

        // Ended or unknown keeps the previous look, but stores the entry.
        label.setWheatData(entry(QStringLiteral("李四"), 4));
        QVERIFY(label.styleSheet().contains(picture));
        QCOMPARE(label.text(), QStringLiteral("李"));
        QCOMPARE(label.entry().status, 4);
    }

    void cardFollowsTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bubble");
        QTest::addColumn<QString>("colour");
        // Waiting and failed share a colour, so only the text and the bubble tell these two rows
        // apart.
        QTest::newRow("waiting") << 0 << "等待中..."
                                 << "Etc_bubbles.png"
                                 << "#55595C";
        QTest::newRow("connecting") << 1 << "连接中..."
                                    << "agreed_bubbles.png"
                                    << "#20C52C";
        QTest::newRow("failed") << 2 << "连接失败..."
                                << "failure_bubbles.png"
                                << "#55595C";
        QTest::newRow("talking") << 3 << "通话中..."
                                 << "call_bubbles.png"
                                 << "#6F35F4";
    }

    void cardFollowsTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, bubble);
        QFETCH(QString, colour);
        WheatWidget card;
        // Six characters are too many for the card: the first four stay and three dots follow. The
        // empty second argument leaves only the name and status to matter.
        card.setWheatInfo(QStringLiteral("六个中文字符"), QString(), status);
        QCOMPARE(card.findChild<QLabel *>("label_nick")->text(), QStringLiteral("六个中文..."));
        QCOMPARE(card.findChild<QLabel *>("label_text")->text(), text);
        QVERIFY(!card.findChild<QLabel *>("label_status")->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(card.styleSheet(),
                 QStringLiteral("QWidget#widget{border-image:url(./resources/ui/skin/ClassRoom/ClassRoomNew/"
                                "raiseHand/%1);}QWidget{color:%2}")
                     .arg(bubble, colour));
        // Status 5 has no row in the table. The status text must stay as it was while the nickname
        // still changes, and two characters are shown uncut.
        card.setWheatInfo(QStringLiteral("张三"), QString(), 5);
        QCOMPARE(card.findChild<QLabel *>("label_text")->text(), text);
        QCOMPARE(card.findChild<QLabel *>("label_nick")->text(), QStringLiteral("张三"));
    }

    void namesHoldingMarkupShowAsText()
    {
        WheatLabel label;
        label.setWheatData(entry(QStringLiteral("<b>x</b>"), 0));
        // A QLabel guesses by default whether its text is markup. text() returns the raw string
        // either way, so the format has to be checked as well.
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QStringLiteral("<"));
        WheatWidget card;
        // Four characters, so the name is not shortened and the tag stays whole.
        card.setWheatInfo(QStringLiteral("<i>y"), QString(), 0);
        QCOMPARE(card.findChild<QLabel *>("label_nick")->textFormat(), Qt::PlainText);
        QCOMPARE(card.findChild<QLabel *>("label_nick")->text(), QStringLiteral("<i>y"));
    }

    void hoverShowsTheCardCentredAbove()
    {
        QWidget host;
        host.resize(200, 200);
        WheatLabel label(&host);
        label.setGeometry(50, 120, 35, 35);
        label.setWheatData(entry(QStringLiteral("王五"), 3));
        host.show();
        // The card is placed in global coordinates, so the host must be on the screen before
        // positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The event is built and sent directly, so the result doesn't depend on where the real
        // pointer is. sendEvent returns after the label has handled it.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&label, &enter);
        WheatWidget *card = label.card();
        QVERIFY(card->isVisible());
        const QPoint p = label.mapToGlobal(QPoint(0, 0));
        // The label is 35 wide and 35 / 2 gives 17 in whole numbers, so the card's middle is 17
        // right of the label's left edge. Its bottom meets the label's top.
        QCOMPARE(card->pos(), QPoint(p.x() + 35 / 2 - card->width() / 2, p.y() - card->height()));
        QCOMPARE(card->findChild<QLabel *>("label_text")->text(), QStringLiteral("通话中..."));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&label, &leave);
        QVERIFY(!card->isVisible());
    }

    void rightReleaseAsksForTheMenu()
    {
        WheatLabel label;
        label.setWheatData(entry(QStringLiteral("赵六"), 1));
        QList<YBClassRoomHelp::WheatListStruct> asked;
        // The signal passes a reference, so the handler keeps a copy to check after the release.
        connect(&label, &WheatLabel::signal_OnRightbutton,
                [&asked](YBClassRoomHelp::WheatListStruct &data) { asked << data; });
        // A left release must ask for nothing, which shows that the button matters and not just
        // the release.
        QTest::mouseRelease(&label, Qt::LeftButton);
        QVERIFY(asked.isEmpty());
        QTest::mouseRelease(&label, Qt::RightButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().accid, QStringLiteral("42"));
        QCOMPARE(asked.first().nickname, QStringLiteral("赵六"));
    }

private:
    static QString skinPicture(const QString &relative)
    {
        // The variable is read at each call, so it must be set before the first lookup. The sheets
        // name the same pictures relative to the working directory.
        return qEnvironmentVariable("LUMO_SKIN_FOLDER") + "/resources/ui/skin/ClassRoom/ClassRoomNew/" + relative;
    }
};

QTEST_MAIN(TestOnWheat)
#include "tst_on_wheat.moc"
