// The bar under the video: quality, volumes and their switches, full screen,
// hotline, share pop-up; and the poor-network tip.
#include "UI/Bottom/class_expand_info.h"
#include "skin_folder.h"

#include <core_kit/client_config.h>
#include <test_support/client_dpi_main.h>
#include <test_support/widget_shots.h>
#include <widget_kit/base_slider.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Signals of the bar in the order they came, as "name:value".
struct Recorder
{
    // One list takes all four signals, because the tests compare the order across signals, which a
    // separate spy for each could not show.
    QStringList events;
    // The connections name no receiver object, so they last as long as the bar. The lambdas hold
    // this recorder's address: it must not be copied or moved, and the bar must send none of these
    // signals once the recorder is gone.
    explicit Recorder(ClassExpandInfo &bar)
    {
        QObject::connect(&bar, &ClassExpandInfo::signal_sendPlayerValue,
                         [this](int v) { events << QStringLiteral("playerValue:%1").arg(v); });
        // A bool reaches arg() as an integer, so a checked switch is recorded as "playerStatus:1"
        // and an unchecked one as "playerStatus:0".
        QObject::connect(&bar, &ClassExpandInfo::signal_sendPlayerStatus,
                         [this](bool s) { events << QStringLiteral("playerStatus:%1").arg(s); });
        QObject::connect(&bar, &ClassExpandInfo::signal_sendMicValue,
                         [this](int v) { events << QStringLiteral("micValue:%1").arg(v); });
        QObject::connect(&bar, &ClassExpandInfo::signal_sendMicStatus,
                         [this](bool s) { events << QStringLiteral("micStatus:%1").arg(s); });
    }
    // Hands over the events and empties the list, so a comparison covers only what came since the
    // previous take().
    QStringList take()
    {
        QStringList taken = events;
        events.clear();
        return taken;
    }
};

// Searches the whole widget tree by object name. findChild() gives null when the name or the type
// does not match, and most callers use the result unchecked, so renaming a control in the bar
// means renaming it here too.
template<typename T>
T *child(QWidget &bar, const char *name)
{
    return bar.findChild<T *>(QLatin1String(name));
}

} // namespace

// The class keeps no state between tests: each one builds its own widget on the stack, so they can
// run alone or in another order.
class TestClassExpandInfo : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs no test function after a failed initTestCase(), so a missing skin shows up as
    // one failure here and not as many further down.
    void initTestCase() { QVERIFY(useBuildSkin()); }

    // The worse of the two measures decides the grade: 25 fps with a loss of 70.5 is as bad as no
    // frames without loss. The rows sit close to the limits, so moving a limit in the bar turns
    // one of them red.
    void qualityTable_data()
    {
        QTest::addColumn<int>("fps");
        QTest::addColumn<float>("loss");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("text");
        QTest::newRow("no frames") << 0 << 0.0f << "network5.png"
                                   << "网络极差";
        QTest::newRow("loss above 70") << 25 << 70.5f << "network5.png"
                                       << "网络极差";
        QTest::newRow("2 fps") << 2 << 0.0f << "network4.png"
                               << "网络较差";
        QTest::newRow("loss above 50") << 25 << 51.0f << "network4.png"
                                       << "网络较差";
        // The limit itself belongs to the better grade: a loss of 50 gives network3, while 51 in
        // the row above gives network4.
        QTest::newRow("loss 50") << 25 << 50.0f << "network3.png"
                                 << "网络一般";
        // 3 fps no longer lowers the grade, so here the loss alone decides: 30 gives network2, and
        // 10 in the next row gives network1.
        QTest::newRow("3 fps, loss 30") << 3 << 30.0f << "network2.png"
                                        << "网络较好";
        QTest::newRow("loss 10") << 3 << 10.0f << "network1.png"
                                 << "网络极好";
        QTest::newRow("good") << 25 << 0.0f << "network1.png"
                              << "网络极好";
    }

    void qualityTable()
    {
        QFETCH(int, fps);
        QFETCH(float, loss);
        QFETCH(QString, icon);
        QFETCH(QString, text);
        ClassExpandInfo bar;
        bar.setClassRoomPlayQuality(fps, loss);
        QCOMPARE(bar.qualityIcon(), icon);
        QCOMPARE(bar.qualityText(), text);
        // The icon name would match even if the picture could not be loaded; a pixmap that is not
        // null shows that the file was found and set.
        QVERIFY(!child<QLabel>(bar, "label_network")->pixmap(Qt::ReturnByValue).isNull());
    }

    // The bar's texts were sized in pixels and stayed at 100 % on a 150 %
    // screen.
    void textsAreSizedInPoints()
    {
        ClassExpandInfo bar;
        QCOMPARE(lumo_test::pixelSizedTexts(&bar), QStringList());
    }

    // Checks what a bar offers before anyone calls a setter. It is not shown here, so isVisible()
    // would be false for all its controls; isHidden() tells which of them were hidden on purpose.
    void constructionState()
    {
        ClassExpandInfo bar;
        QVERIFY(bar.isHidden());
        QCOMPARE(child<BaseSlider>(bar, "horizontalSlider_spe")->value(), 99);
        QCOMPARE(child<BaseSlider>(bar, "horizontalSlider_mic")->value(), 99);
        QVERIFY(child<QCheckBox>(bar, "checkBox_fullScreen")->isHidden());
        QVERIFY(!child<QPushButton>(bar, "pushButton_classPhone")->isHidden());
        QCOMPARE(bar.qualityText(), QStringLiteral("网络极好"));
        QCOMPARE(bar.height(), 49);
        QVERIFY(!bar.styleSheet().isEmpty());
    }

    // Muting by program moves the slider to 0, and that movement sends the value. The status
    // signal stays out, as it belongs to a click by the user. A second mute finds the slider at 0
    // already, so nothing changes and nothing is sent.
    void programMuteSendsTheValueOnly()
    {
        ClassExpandInfo bar;
        Recorder rec(bar);
        bar.setClassRoomPlayerVolumeStatus(true);
        QCOMPARE(rec.take(), QStringList({"playerValue:0"}));
        QVERIFY(child<QCheckBox>(bar, "checkBox_spe")->isChecked());
        bar.setClassRoomPlayerVolumeStatus(true); // already at 0: nothing moves
        QCOMPARE(rec.take(), QStringList());
        bar.setClassRoomMicVolumeStatus(true);
        QCOMPARE(rec.take(), QStringList({"micValue:0"}));
    }

    // A click sends both signals, the value before the status. Traced: 40 is set and remembered,
    // the first click moves the slider to 0 and sends status 1, the second brings 40 back and
    // sends status 0. The 0 from muting must therefore not replace the remembered 40.
    void clickingTheSwitchSendsValueThenStatus()
    {
        ClassExpandInfo bar;
        bar.show();
        Recorder rec(bar);
        auto *box = child<QCheckBox>(bar, "checkBox_spe");
        auto *slider = child<BaseSlider>(bar, "horizontalSlider_spe");
        slider->setValue(40);
        QCOMPARE(rec.take(), QStringList({"playerValue:40"}));
        box->click(); // mute
        QCOMPARE(rec.take(), QStringList({"playerValue:0", "playerStatus:1"}));
        QCOMPARE(slider->value(), 0);
        box->click(); // unmute: the last volume comes back
        QCOMPARE(rec.take(), QStringList({"playerValue:40", "playerStatus:0"}));

        // No volume remembered yet (the bar starts at 99 without remembering
        // it): unmuting leaves the slider at 0, so only the status goes out.
        auto *mic = child<QCheckBox>(bar, "checkBox_mic");
        mic->click();
        QCOMPARE(rec.take(), QStringList({"micValue:0", "micStatus:1"}));
        mic->click();
        QCOMPARE(rec.take(), QStringList({"micStatus:0"}));
        QCOMPARE(child<BaseSlider>(bar, "horizontalSlider_mic")->value(), 0);
    }

    // The link also works from slider to switch: reaching 0 checks the switch and leaving 0
    // unchecks it. setValue() stands in for the mouse, since both end in the same change of value.
    void draggingToZeroChecksTheSwitch()
    {
        ClassExpandInfo bar;
        auto *box = child<QCheckBox>(bar, "checkBox_mic");
        auto *slider = child<BaseSlider>(bar, "horizontalSlider_mic");
        slider->setValue(0);
        QVERIFY(box->isChecked());
        slider->setValue(12);
        QVERIFY(!box->isChecked());
    }

    void aRememberedZeroStaysZero()
    {
        ClassExpandInfo bar;
        Recorder rec(bar);
        auto *box = child<QCheckBox>(bar, "checkBox_spe");
        auto *slider = child<BaseSlider>(bar, "horizontalSlider_spe");
        // The slider starts at 99, so this call moves it to 0, and the switch follows as it does
        // when the slider is dragged there.
        bar.setClassRoomPlayerVolumeValue(0);
        QCOMPARE(slider->value(), 0);
        QVERIFY(box->isChecked());
        box->click(); // unmute by hand: the remembered volume is 0
        QCOMPARE(slider->value(), 0);
        QVERIFY(!box->isChecked());
        rec.take();
        // While muted, a new value is remembered but the slider stays at 0.
        bar.setClassRoomPlayerVolumeStatus(true);
        bar.setClassRoomPlayerVolumeValue(70);
        QCOMPARE(slider->value(), 0);
        // Unmuting takes the newest remembered value: the slider goes from 0 to the 70 that was
        // set while it was muted.
        box->click();
        QCOMPARE(slider->value(), 70);
    }

    void fullScreenSwitch()
    {
        ClassExpandInfo bar;
        // A child counts as visible only while its window is shown, so without this the
        // isVisible() check below would fail even with the switch enabled.
        bar.show();
        bar.setFullScreenVisible(true);
        QSignalSpy status(&bar, &ClassExpandInfo::signal_sendFullScreenStatus);
        auto *box = child<QCheckBox>(bar, "checkBox_fullScreen");
        QVERIFY(box->isVisible());
        box->click();
        QCOMPARE(status.count(), 1);
        QCOMPARE(status.at(0).at(0).toBool(), true);
        // Setting the switch by program must stay silent: the count remains at the 1 from the
        // click, although the switch changes from checked to unchecked.
        bar.setFullScreenChecked(false);
        QCOMPARE(status.count(), 1);
        QVERIFY(!box->isChecked());
        bar.setFullScreenVisible(false);
        QVERIFY(box->isHidden());
    }

    void hotlineFallsBackToTheConfiguredNumber()
    {
        ClassExpandInfo bar;
        auto *phone = child<QPushButton>(bar, "pushButton_classPhone");
        const QString configured = ClientConfig::instance().value("classroom/supervisionPhone");
        // With an empty setting the next comparison would pass on the bare prefix and prove
        // nothing about the number.
        QVERIFY(!configured.isEmpty());
        QCOMPARE(phone->text(), QStringLiteral("教学监督热线：") + configured);
        bar.setSupervisionPhone("010-12345678");
        QCOMPARE(phone->text(), QStringLiteral("教学监督热线：010-12345678"));
        // The tool tip carries the full text, which hotlineShowsWhole() uses as its measure when
        // the button shows a shortened one.
        QCOMPARE(phone->toolTip(), phone->text());
    }

    // The hotline shows whole in a bar of the classroom's width, at the font
    // size of this screen (the test also runs on a 150 % screen). In the bar
    // of the smallest classroom (a 1280 x 800 laptop scaled by 1.5) it ends
    // in "…" where it has less room than its text, and never reaches over
    // the controls beside it.
    void hotlineShowsWhole_data()
    {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<bool>("whole");
        QTest::newRow("classroom's width") << 760 << true;
        QTest::newRow("smallest classroom's width") << 470 << false;
    }
    void hotlineShowsWhole()
    {
        QFETCH(int, barWidth);
        QFETCH(bool, whole);
        ClassExpandInfo bar;
        // Replaces the window flags the bar was built with. setWindowFlags() hides a widget, so it
        // has to come before show().
        bar.setWindowFlags(Qt::Widget);
        bar.setClassRoomPlayQuality(12, 35.0f);
        // The switch is hidden after construction. Showing it takes room from the hotline, and the
        // loop at the end requires it to be visible.
        bar.setFullScreenVisible(true);
        bar.resize(barWidth, bar.height());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *phone = child<QPushButton>(bar, "pushButton_classPhone");
        QVERIFY(phone->isVisible());
        const QString wholeText = phone->toolTip();
        QVERIFY(wholeText.startsWith(QStringLiteral("教学监督热线：")));
        const QString shown = phone->text();
        const int textWidth = phone->fontMetrics().horizontalAdvance(shown);
        // Put together before the checks, so that a failure reports the shown text with both
        // widths, which depend on the fonts of the machine.
        const QString figures = QStringLiteral("\"%1\": %2 px for %3 px of text")
                                    .arg(shown)
                                    .arg(phone->contentsRect().width())
                                    .arg(textWidth);
        // Measures the text the button really shows, shortened or not: a text wider than this
        // would be cut off without a sign.
        QVERIFY2(phone->contentsRect().width() >= textWidth, qPrintable(figures));
        // In the narrow bar the last character must be the ellipsis, and what remains without it
        // must be the beginning of the full text. For example, "教学监督热线：01…" leaves "教学监督热线：01",
        // which the tool tip starts with.
        if (whole)
            QCOMPARE(shown, wholeText);
        else
            QVERIFY2(shown.endsWith(QChar(0x2026)) && wholeText.startsWith(shown.chopped(1)), qPrintable(figures));
        // Gives a widget's rectangle in the bar's coordinates. Controls may have different
        // parents, and their own positions could not be compared directly.
        const auto place = [&bar](const QWidget *widget) {
            return QRect(widget->mapTo(&bar, QPoint(0, 0)), widget->size());
        };
        QVERIFY(QRect(QPoint(0, 0), bar.size()).contains(place(phone)));
        QVERIFY(place(child<QWidget>(bar, "widget_feed")).contains(place(phone)));
        // Shortening the hotline must not be paid for by its neighbours: these controls have to
        // stay visible, clear of the hotline and inside the bar, also at a width of 470.
        for (const char *name : {"pushButton_share", "checkBox_mic", "horizontalSlider_mic", "checkBox_spe",
                                 "horizontalSlider_spe", "checkBox_fullScreen"}) {
            auto *control = child<QWidget>(bar, name);
            QVERIFY2(control->isVisible() && !place(control).intersects(place(phone)), name);
            QVERIFY2(QRect(QPoint(0, 0), bar.size()).contains(place(control)), name);
        }
    }

    // The text shows beside the picture once the button has room for both,
    // and the button may always grow that wide at this screen's font size
    // (the test also runs on a 150 % screen).
    void shareTextNeedsRoom()
    {
        ClassExpandInfo bar;
        bar.show(); // resize events reach a shown button at once
        auto *share = child<QPushButton>(bar, "pushButton_share");
        const int textWidth = share->fontMetrics().horizontalAdvance(QStringLiteral("分享"));
        // The least width at which the text appears. With a text of 24 px and a picture of 20 px
        // it is 60: the text shows at 60 and is gone at 59.
        const int room = textWidth + share->iconSize().width() + 16;
        // resize() is held to the maximum width, so with a smaller maximum the button would not
        // reach the width tested below.
        QVERIFY2(share->maximumWidth() >= room,
                 qPrintable(QStringLiteral("%1 px at most for %2 px").arg(share->maximumWidth()).arg(room)));
        share->resize(room, 30);
        QCOMPARE(share->text(), QStringLiteral("分享"));
        share->resize(room - 1, 30);
        QCOMPARE(share->text(), QString());
    }

    void sharePopupOpensAboveTheButtonAndRelays()
    {
        ClassExpandInfo bar;
        bar.setWindowFlags(Qt::Widget);
        bar.resize(700, 49);
        bar.show();
        // The pop-up is placed from the button's position on the screen, which is settled only
        // once the window is there.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The pop-up is made by the first click, so until then the pointer is null.
        QVERIFY(bar.sharePopup() == nullptr);
        auto *share = child<QPushButton>(bar, "pushButton_share");
        share->click();
        StudentShare *popup = bar.sharePopup();
        QVERIFY(popup != nullptr && popup->isVisible());
        const QPoint corner = share->mapToGlobal(QPoint(0, 0));
        // The left edges line up and 10 px stay free between pop-up and button. With the button's
        // top at y = 500 and a height of 49, the pop-up starts at 441.
        QCOMPARE(popup->pos(), QPoint(corner.x(), corner.y() - popup->height() - 10));
        QCOMPARE(popup->size(), QSize(173, 49));

        QStringList relayed;
        // The four buttons are clicked in a known order, so the list also shows that none of them
        // is wired to another one's signal.
        connect(&bar, &ClassExpandInfo::signal_shareWithQQ, [&] { relayed << "qq"; });
        connect(&bar, &ClassExpandInfo::signal_shareWithWeChat, [&] { relayed << "wechat"; });
        connect(&bar, &ClassExpandInfo::signal_shareWithSina, [&] { relayed << "sina"; });
        connect(&bar, &ClassExpandInfo::signal_shareWithZoom, [&] { relayed << "zoom"; });
        for (const char *name : {"pushButton_qq", "pushButton_wechat", "pushButton_sina", "pushButton_zoom"})
            popup->findChild<QPushButton *>(QLatin1String(name))->click();
        QCOMPARE(relayed, QStringList({"qq", "wechat", "sina", "zoom"}));
        QCOMPARE(popup->findChild<QPushButton *>("pushButton_sina")->toolTip(), QStringLiteral("新浪微博分享"));

        // Leaving the pop-up hides it; the same pop-up comes back.
        QEvent leave(QEvent::Leave);
        // Sent directly, as no real mouse moves in the test; sendEvent() returns after the pop-up
        // has handled it, so the result can be checked at once.
        QCoreApplication::sendEvent(popup, &leave);
        QVERIFY(!popup->isVisible());
        share->click();
        QCOMPARE(bar.sharePopup(), popup);
        QVERIFY(popup->isVisible());
    }

    void videoTipRefreshes()
    {
        VideoTips tips;
        QSignalSpy flash(&tips, &VideoTips::signal_flashClicked);
        tips.findChild<QPushButton *>("pushButtonflash")->click();
        QCOMPARE(flash.count(), 1);
        // A new QImage has undefined pixels, so the colours read below have to come from the tip's
        // own painting. render() works without showing the widget.
        QImage image(tips.size(), QImage::Format_ARGB32);
        tips.render(&image);
        QCOMPARE(QColor(image.pixel(0, 50)), QColor("#505155"));
        QCOMPARE(QColor(image.pixel(40, 100)), QColor("#000000"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it or the program does not link.
LUMO_TEST_MAIN_AT_CLIENT_DPI(TestClassExpandInfo)
#include "tst_class_expand_info.moc"
