// The profile window of a friend, with the error tooltip after a refused
// remark, on a virtual X screen, saved as a PNG for a person to look at.
#include "error_hint.h"
#include "profile_pane/profile_pane.h"

#include <core_kit/program_folder.h>
#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/widget_shots.h>
#include <widget_kit/base_round_label.h>

#include <QCursor>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class ScreenshotProfilePane : public QObject
{
    Q_OBJECT

private slots:
    void friendProfile()
    {
        // A program folder of its own (for the avatar cache), with the
        // build's skin beside it.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY(QFile::link(skin + "/resources", folder.filePath("resources")));
        // Has to come before the pane is built. The folder is also declared before the pane, so it
        // is removed only after the pane is gone.
        ProgramFolder::overrideForTesting(folder.path());
        // The pane is moved to (40, 40) below, so a pointer in the corner causes no hover look in
        // the picture.
        QCursor::setPos(0, 0);

        // An avatar already in the cache.
        QVERIFY(QDir(folder.path()).mkpath("icon"));
        // The file name equals the last part of the headIcon address below. That is how the pane
        // finds the picture in its cache, with no download to wait for.
        QVERIFY(lumo_test::sampleAvatar().save(folder.filePath("icon/friend.png")));

        ProfilePane pane;
        ProfilePaneHelp::PerWindowInfo info;
        info.type = 1;
        info.UID = QStringLiteral("20231024");
        info.nickName = QStringLiteral("林小雨");
        info.remark = QStringLiteral("数学课同桌");
        info.headIcon = QStringLiteral("https://cdn.lumo.test/avatars/friend.png");
        info.mail = QStringLiteral("xiaoyu@lumo.test");
        info.phone = QStringLiteral("13800001234");
        pane.setPersonalInfo(info);
        pane.move(40, 40);
        pane.showProfilePaneUi();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QVERIFY(!pane.findChild<BaseCRoundLabel *>("label_Head")->pixmap(Qt::ReturnByValue).isNull());

        pane.findChild<QPushButton *>("pushButton_ModifyNickOrRemark")->click();
        // The text has 15 characters, the longest remark taken. setText() leaves the cursor at the
        // end, so insert() appends a sixteenth and the commit is refused.
        pane.findChild<QLineEdit *>("lineEdit_ModifyNickOrRemark")
            ->setText(QStringLiteral("数学课同桌也是最好的朋友啊啊啊"));
        pane.findChild<QLineEdit *>("lineEdit_ModifyNickOrRemark")->insert(QStringLiteral("啊"));
        pane.findChild<QPushButton *>("pushButton_CommitModify")->click();
        auto *hint = pane.findChild<ErrorHint *>();
        QVERIFY(hint->isVisible());
        QTest::qWait(150);

        // Grabbing the pane leaves the tooltip out, as it is a window of its own, so it is painted
        // on top. Both positions are in screen coordinates; their difference is the tooltip's
        // place inside the shot.
        QImage shot = pane.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&shot);
            painter.drawImage(hint->pos() - pane.pos(), hint->grab().toImage());
        }
        QVERIFY(lumo_test::saveScreenshot(shot));
        const QStringList cut = lumo_test::layoutFaults(&pane);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotProfilePane)
#include "screenshot_profile_pane.moc"
