// The profile window of a friend, with the error tooltip after a refused
// remark, on a virtual X screen, saved as a PNG for a person to look at.
#include "error_hint.h"
#include "profile_pane/profile_pane.h"

#include <core_kit/program_folder.h>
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
        ProgramFolder::overrideForTesting(folder.path());
        QCursor::setPos(0, 0);

        // An avatar already in the cache.
        QVERIFY(QDir(folder.path()).mkpath("icon"));
        QImage avatar(160, 160, QImage::Format_RGB32);
        avatar.fill(QColor("#7FB3F5"));
        {
            QPainter painter(&avatar);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(QColor("#FFFFFF"));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(80, 62), 30, 30);
            painter.drawEllipse(QRect(35, 100, 90, 50));
        }
        QVERIFY(avatar.save(folder.filePath("icon/friend.png")));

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
        pane.findChild<QLineEdit *>("lineEdit_ModifyNickOrRemark")
            ->setText(QStringLiteral("数学课同桌也是最好的朋友啊啊啊"));
        pane.findChild<QLineEdit *>("lineEdit_ModifyNickOrRemark")->insert(QStringLiteral("啊"));
        pane.findChild<QPushButton *>("pushButton_CommitModify")->click();
        auto *hint = pane.findChild<ErrorHint *>();
        QVERIFY(hint->isVisible());
        QTest::qWait(150);

        QImage sheet(pane.width() + 64, pane.height() + 64, QImage::Format_ARGB32);
        sheet.fill(QColor("#E4E7EC"));
        {
            QPainter painter(&sheet);
            painter.drawImage(32, 32, pane.grab().toImage());
            painter.drawImage(hint->pos() - pane.pos() + QPoint(32, 32), hint->grab().toImage());
        }
        const QString out = qEnvironmentVariable("LUMO_SCREENSHOT");
        QVERIFY(QDir().mkpath(QFileInfo(out).path()));
        QVERIFY(sheet.save(out));
    }
};

QTEST_MAIN(ScreenshotProfilePane)
#include "screenshot_profile_pane.moc"
