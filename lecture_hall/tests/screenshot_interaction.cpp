// Shows the classroom window's interaction side with the skin of the build's
// program folder on a real (virtual) X screen and saves what it looks like,
// for a person to look at: the chat with every kind of row and the input, the
// member tab, the on-mic panel, the muted input and the reconnect pages. Run
// under xvfb-run.
#include "UI/classroom_ui/class_room_ui.h"
#include "UI/interaction/class_room_right_ui.h"
#include "class_room_data.h"
#include "classroom_test_data.h"
#include "lecture_hall/class_interface.h"
#include "screenshot_checks.h"

#include <core_kit/program_folder.h>
#include <widget_kit/my_text_edit.h>

#include <QCursor>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>

#include <memory>

namespace {

using classroom_test::chatRow;
using classroom_test::member;
using classroom_test::wheat;

// A null image fails here before onGreySheet sees it. The longer prefix keeps these pictures apart
// from those of screenshot_lecture_hall, which start with "lecture_hall_".
bool save(const QImage &image, const QString &name)
{
    return !image.isNull() && saveScreenshot(onGreySheet(image), QStringLiteral("lecture_hall_interaction_"), name);
}

} // namespace

// The slots share one window, built in initTestCase, and Qt Test runs them in the order they are
// declared. The chat filled by chatWithEveryKindOfRow is therefore still there in the later
// pictures, and each later slot that switches a tab, the mute or a page switches it back before it
// ends.
class ScreenshotInteraction : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ClassInterface> iface;
    // Not owned: found inside the window that iface holds, so it must not be used once
    // cleanupTestCase has reset iface.
    ClassRoomRightUI *side = nullptr;
    // A member, so that board.png stays on disk after the slot that writes it, while later slots
    // still shoot the same chat.
    QTemporaryDir pictures;

    QImage shoot()
    {
        // Runs the event loop for a moment, so that pending layout and paint events are done
        // before the grab.
        QTest::qWait(150);
        return side->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // A failed check returns from this helper only, not from the slot that called it, so the
    // caller still goes on to its remaining pictures and puts the window back as it was.
    void shootAndSave(const QString &name)
    {
        const QImage image = shoot();
        QVERIFY(hasContent(image));
        QVERIFY(save(image, name));
        // Checked after saving, so a picture with cut-off texts is still on disk to look at when
        // this fails.
        const QStringList cut = lumo_test::layoutFaults(side);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

private slots:
    void initTestCase()
    {
        const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        // An unset variable gives an empty folder and a path starting at "/resources", so the run
        // stops here instead of shooting unstyled widgets: Qt Test runs no test slot after a
        // failed initTestCase.
        QVERIFY2(QFileInfo::exists(skinFolder + "/resources/ui/skin/ClassRoom/ClassRoom_widget_interaction.qss"),
                 qPrintable(skinFolder));
        // The folder and the working directory have to be set before the interface below builds
        // its widgets, which load the skin through them.
        ProgramFolder::overrideForTesting(skinFolder);
        QDir::setCurrent(skinFolder);
        // Parks the pointer in the screen's corner, to keep hover effects out of the pictures.
        QCursor::setPos(0, 0);

        iface.reset(new ClassInterface(nullptr));
        side = iface->getClassRoomUIPtr()->findChild<ClassRoomRightUI *>();
        QVERIFY(side != nullptr);
        YBClassRoomHelp::MySelfInfo me;
        // The same accid returns in the member list and in the chat row sent as "me", which ties
        // the three together.
        me.accid = "me";
        me.nickname = QStringLiteral("小明");
        iface->getClassRoomDataPtr()->setMySelfInfo(me);
        iface->getClassRoomDataPtr()->addChatRoomManager("t", YBClassRoomHelp::ROLE_TEACHER);
        iface->getClassRoomDataPtr()->addChatRoomManager("a", YBClassRoomHelp::ROLE_ASSISTANT);
        iface->getClassRoomDataPtr()->setMemberList(
            {member("t", QStringLiteral("王老师")), member("a", QStringLiteral("助教小林")),
             member("me", QStringLiteral("小明")), member("1", QStringLiteral("张三")),
             member("2", QStringLiteral("李四")), member("3", "Lucy"), member("4", QStringLiteral("阿强"), -1),
             member("5", QStringLiteral("赵六"))});
        iface->getClassRoomDataPtr()->setTeacherLive("t");

        ClassRoomUI *window = iface->getClassRoomUIPtr().get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void chatWithEveryKindOfRow()
    {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor("#4D8FF7"));
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&picture);
            painter.setBrush(QColor("#FFD15C"));
            painter.drawEllipse(QPoint(90, 80), 40, 40);
            painter.setBrush(QColor("#35B874"));
            painter.drawPolygon(QPolygon({QPoint(0, 200), QPoint(140, 90), QPoint(320, 200)}));
        }
        const QString picturePath = pictures.filePath("board.png");
        QVERIFY(picture.save(picturePath));

        side->setRaiseHandEnable(true);
        iface->setAllowRaiseHand(true);
        // The four entries carry the statuses 3, 1, 0 and 2, out of order, so the panel shows each
        // of them. Their accids are those of members set in initTestCase.
        side->updateWheatEntry(wheat("1", QStringLiteral("张三"), 3));
        side->updateWheatEntry(wheat("2", QStringLiteral("李四"), 1));
        side->updateWheatEntry(wheat("3", "Lucy", 0));
        side->updateWheatEntry(wheat("5", QStringLiteral("赵六"), 2));

        using namespace YBClassRoomHelp;
        side->addChatMsg(chatRow(MSG_NOTICE, QStringLiteral("老师开始上课")), false);
        side->addChatMsg(chatRow(MSG_TEXT, QStringLiteral("同学们好，今天我们讲二次函数的图像和性质。"),
                                 QStringLiteral("王老师"), "t"),
                         false);
        // The user's own row: its accid is "me" and the last argument is true. The text ends in an
        // emoji code, which a chat row turns into a picture.
        side->addChatMsg(chatRow(MSG_TEXT, QStringLiteral("老师好[大笑]"), QStringLiteral("小明"), "me"), true);
        // For a picture row the text is the path of the image file, so the file has to be written
        // first.
        side->addChatMsg(chatRow(MSG_PICTURE, picturePath, QStringLiteral("助教小林"), "a"), false);
        side->addChatMsg(chatRow(MSG_FLOWER, QStringLiteral("张三 送给老师")), false);
        // The id "row-1" is given again to showAtaPrompt below, so that the prompt and this row
        // belong together.
        side->addAtaChatMsg(chatRow(MSG_MENTION, QStringLiteral("@小明  请回答第二题"), QStringLiteral("王老师"), "t"),
                            {}, QStringLiteral("row-1"), true);
        // Tags typed by a member should appear as characters; the text itself says that it is not
        // bold.
        side->addChatMsg(chatRow(MSG_TEXT, QStringLiteral("<b>这不是粗体</b> 链接 https://example.com"),
                                 QStringLiteral("李四"), "2"),
                         false);
        side->showAtaPrompt(QStringLiteral("王老师"), QStringLiteral("@小明  请回答第二题"), QStringLiteral("row-1"),
                            false);
        // Only inserted, not sent, so the picture shows the input with a text in it.
        side->findChild<MyTextEdit *>("textEdit")->insertPlainText(QStringLiteral("我觉得答案是 x = 2"));
        shootAndSave("chat");
    }

    void memberTab()
    {
        side->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(1);
        shootAndSave("members");
        // Back to the chat tab, which the following slots shoot.
        side->findChild<QTabWidget *>("tabWidget")->setCurrentIndex(0);
    }

    void mutedInput()
    {
        iface->setAllMute(true);
        side->slot_swithOnWheatList(true);
        shootAndSave("muted");
        // Both switches are turned back, so that the reconnect pages are shot without the mute.
        side->slot_swithOnWheatList(false);
        iface->setAllMute(false);
    }

    void reconnectPages()
    {
        side->setChatRoomDisconnectHint(QStringLiteral("您已掉出聊天室,请重新进入!!！"));
        shootAndSave("dropped");
        side->setChatRoomPage(2);
        shootAndSave("reconnecting");
        side->setChatRoomPage(0);
    }

    // Lets go of the interface while the application object still exists, since widgets must not
    // outlive it.
    void cleanupTestCase() { iface.reset(); }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotInteraction)
#include "screenshot_interaction.moc"
