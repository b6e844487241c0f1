// What the classroom does with the student's actions before they leave as
// requests: sending the input (texts, mentions, pictures and their limits),
// flowers only to a present teacher, the "+1" reply, share links opened in the
// browser, and refreshing the member list.
#include "class_room_data.h"
#include "classroom_probe.h"
#include "member_list_item_model.h"
#include "skin_folder.h"

#include <lecture_hall/class_interface.h>

#include <core_kit/course_link_share.h>
#include <test_support/browser_catcher.h>
#include <test_support/temp_program_folder.h>

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace YBClassRoomHelp;

namespace {

// The interface with the actions its panels call made reachable.
class Interface : public ClassInterface
{
public:
    // Gives the student an identity that later checks rely on: "1001" is the id sent with a
    // flower, and "小林" opens the flower line in the chat. The data object already exists here, as
    // the base constructor has run.
    Interface()
        : ClassInterface(nullptr)
    {
        MySelfInfo self;
        self.accid = QStringLiteral("1001");
        self.nickname = QStringLiteral("小林");
        m_pClassRoomData->setMySelfInfo(self);
    }
    using ClassInterface::doReflashMemberList;
    using ClassInterface::doSendFlowerToTeacher;
    using ClassInterface::doSendMsgFormUI;
    using ClassInterface::doSendResponseOne;
    using ClassInterface::doShareWithQQ;
    using ClassInterface::doShareWithSina;
    using ClassInterface::doShareWithWeChat;
    using ClassInterface::doShareWithZoom;
};

} // namespace

class TestClassInterface : public QObject
{
    Q_OBJECT

    lumo_test::TempProgramFolder folder;
    // Filled once in initTestCase() and only read afterwards; the rows of sendingTheInput() take
    // the first few paths from it.
    QStringList picturePaths;

private slots:
    void initTestCase()
    {
        useBuildSkin();
        // Six pictures are one more than the largest number that is sent, which the row with 6
        // pictures needs. The hues run from 0 to 250, so the pictures differ.
        for (int i = 0; i < 6; ++i) {
            QImage picture(24, 16, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv(i * 50, 200, 200));
            picturePaths << folder.filePath(QStringLiteral("picture%1.png").arg(i));
            QVERIFY(picture.save(picturePaths.last()));
        }
    }

    void afterConstructionPicturesAreAllowedAndHandsAreNot()
    {
        Interface classroom;
        QVERIFY(classroom.isAllowSendImage());
        QVERIFY(!classroom.isAllowRaiseHand());
        QVERIFY(!classroom.isAllowSystemMsg());
        // The window exists as soon as the interface does, but it stays hidden; the other tests
        // read its content without showing it.
        QVERIFY(!classroom.getClassRoomUIPtr()->isVisible());
    }

    // The first four columns are the input, the rest is what must come out: the number of signals
    // of each kind and the hint in the window. An empty hint means that none may appear.
    void sendingTheInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("picturesAllowed");
        QTest::addColumn<bool>("mentions");
        QTest::addColumn<int>("texts");
        QTest::addColumn<int>("mentionTexts");
        QTest::addColumn<int>("sentPictures");
        QTest::addColumn<QString>("hint");

        // Three spaces are dropped silently, while empty input in the next row brings a hint.
        QTest::newRow("three spaces") << "   " << 0 << true << false << 0 << 0 << 0 << "";
        QTest::newRow("nothing") << "" << 0 << true << false << 0 << 0 << 0 << "不能发送空消息哦~";
        QTest::newRow("text") << "明白了" << 0 << true << false << 1 << 0 << 0 << "";
        // Mentions choose the signal: the same text goes out once as a special text and not as a
        // plain one as well.
        QTest::newRow("text with mentions") << "@小明 看这里" << 0 << true << true << 0 << 1 << 0 << "";
        QTest::newRow("text and 5 pictures") << "看图" << 5 << true << false << 1 << 0 << 5 << "";
        // Five pictures is the highest number that passes. With six, in the next row, the text
        // still goes out but no picture does: the surplus is not cut down to five.
        QTest::newRow("text and 6 pictures")
            << "看图" << 6 << true << false << 1 << 0 << 0 << "发送的图片过多，请逐条发送";
        // Five pictures are within the limit, so the refusal can come only from the ban. The hint
        // names the ban, not the empty text.
        QTest::newRow("pictures forbidden") << "" << 5 << false << false << 0 << 0 << 0 << "老师已禁止发送图片~";
        QTest::newRow("pictures only") << "" << 2 << true << false << 0 << 0 << 2 << "";
    }

    void sendingTheInput()
    {
        QFETCH(QString, text);
        QFETCH(int, pictures);
        QFETCH(bool, picturesAllowed);
        QFETCH(bool, mentions);
        QFETCH(int, texts);
        QFETCH(int, mentionTexts);
        QFETCH(int, sentPictures);
        QFETCH(QString, hint);

        Interface classroom;
        classroom.setAllowSendImage(picturesAllowed);
        // The probe reads the chat lines and the hint from the window; the plain pointer leaves
        // the ownership with the classroom.
        ClassroomProbe window(classroom.getClassRoomUIPtr().get());
        // The text signals carry references, which a signal spy cannot hold.
        QStringList sentTexts, sentMentionTexts;
        QList<QMap<QString, QString>> sentMentions;
        connect(&classroom, &ClassInterface::signal_ClassRoom_SendText, this,
                [&](QString myuid, QString body, QString &) { sentTexts << myuid + QLatin1Char('|') + body; });
        connect(&classroom, &ClassInterface::signal_ClassRoom_SendSpecialText, this,
                [&](QString myuid, QString body, QMap<QString, QString> &extend, QString &, bool isAta) {
                    // The flag is written as a digit, so a text with mentions is expected as "|@小明
                    // 看这里|1": an empty own id, the body, then 1 for true.
                    sentMentionTexts << QStringLiteral("%1|%2|%3").arg(myuid, body).arg(isAta);
                    sentMentions << extend;
                });
        QSignalSpy pictureSpy(&classroom, &ClassInterface::signal_ClassRoom_SendImage);

        QStringList paths = picturePaths.mid(0, pictures);
        // The key is the member's account id and the value the name shown; the map must arrive
        // unchanged with the signal.
        QMap<QString, QString> mentioned;
        if (mentions)
            mentioned.insert(QStringLiteral("1002"), QStringLiteral("小明"));
        classroom.doSendMsgFormUI(text, paths, mentioned);

        // The own id is the client's to fill.
        QCOMPARE(sentTexts, texts ? QStringList{QLatin1Char('|') + text} : QStringList());
        QCOMPARE(sentMentionTexts,
                 mentionTexts ? QStringList{QLatin1Char('|') + text + QStringLiteral("|1")} : QStringList());
        if (mentionTexts)
            QCOMPARE(sentMentions.first(), mentioned);
        QCOMPARE(pictureSpy.count(), sentPictures);
        // Pictures go out one by one, in input order, each shown at once as the
        // student's own row; texts are shown only when the client echoes them.
        QStringList sentPaths;
        // The second argument of the picture signal is the path, so the spy gives the paths in the
        // order they were sent.
        for (const QList<QVariant> &arguments : pictureSpy)
            sentPaths << arguments.at(1).toString();
        QCOMPARE(sentPaths, picturePaths.mid(0, sentPictures));
        // Counts pictures only. For a text with 5 pictures the chat has 5 lines, and a sixth would
        // mean that the text was shown before its echo.
        QCOMPARE(window.chatLines().size(), sentPictures);
        QCOMPARE(window.hintText(), hint);
    }

    void flowersOnlyForAPresentTeacher()
    {
        Interface classroom;
        ClassroomProbe window(classroom.getClassRoomUIPtr().get());
        QSignalSpy flowers(&classroom, &ClassInterface::signal_ClassRoom_SendFlower);

        // No teacher data has been set yet, which counts as absent: the request is refused with a
        // hint, and the chat stays empty.
        classroom.doSendFlowerToTeacher();
        QCOMPARE(flowers.count(), 0);
        QVERIFY(window.chatLines().isEmpty());
        QCOMPARE(window.hintText(), QStringLiteral("老师不在，晚点再来送花吧~"));

        MyClassTeacherData teacher;
        teacher.teacherPresent = true;
        // Presence is looked up at each call, so the same interface that refused before now sends
        // the flower.
        classroom.getClassRoomDataPtr()->setTeacherData(teacher);
        // The flower line is in the chat before the request leaves.
        QStringList linesWhenSent;
        // The lambda runs inside the emit, on the same thread, so it sees the chat as it is when
        // the request leaves. Reading the lines after the call could not prove the order.
        connect(&classroom, &ClassInterface::signal_ClassRoom_SendFlower, this,
                [&] { linesWhenSent = window.chatLines(); });
        classroom.doSendFlowerToTeacher();
        QCOMPARE(flowers.count(), 1);
        QCOMPARE(flowers.first().at(0).toString(), QStringLiteral("1001"));
        // U+FFFC is the object replacement character, which stands in Qt's text documents for an
        // embedded picture, here the flower at the end of the line.
        QCOMPARE(linesWhenSent, QStringList{QStringLiteral("小林 送给老师 \uFFFC")});
    }

    // The reply skips the input field and its checks. The expected "|1|1" is an empty own id, the
    // body "1" and "1" in the uuid argument. As with typed texts, the chat shows nothing yet.
    void plusOneIsSentNotShown()
    {
        Interface classroom;
        ClassroomProbe window(classroom.getClassRoomUIPtr().get());
        QStringList texts;
        connect(&classroom, &ClassInterface::signal_ClassRoom_SendText, this,
                [&](QString myuid, QString body, QString &uuid) { texts << myuid + '|' + body + '|' + uuid; });
        classroom.doSendResponseOne();
        QCOMPARE(texts, QStringList{QStringLiteral("|1|1")});
        QVERIFY(window.chatLines().isEmpty());
    }

    // The type both selects the share action in the test and goes into the expected link, so the
    // two must keep the same numbering.
    void shareOpensTheLinkInTheBrowser_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("openClass");
        QTest::newRow("QQ") << 0 << false;
        QTest::newRow("WeChat") << 1 << false;
        QTest::newRow("Weibo") << 2 << false;
        QTest::newRow("QZone") << 3 << false;
        QTest::newRow("QQ, open class") << 0 << true;
    }

    void shareOpensTheLinkInTheBrowser()
    {
        QFETCH(int, type);
        QFETCH(bool, openClass);

        Interface classroom;
        MyClassInfo lesson;
        lesson.classId = 501;
        lesson.chapterId = 12;
        lesson.isOpenClass = openClass;
        // The ampersand, the spaces and the Chinese characters are deliberate: unencoded, an
        // ampersand in a link's query would end the title and begin another parameter.
        lesson.title = QStringLiteral("高等数学 & 极限");
        lesson.coverUrl = QStringLiteral("https://res.lumo.test/cover.png");
        classroom.getClassRoomDataPtr()->setClassInfo(lesson);

        // Made by the same helper from the values set above, so a difference means that the
        // interface passed on another type, id, title or cover.
        std::string expected;
        CCourseLinkShare::GetInstance()->GetCourseShareLink(type, 501, 12, openClass, lesson.coverUrl.toStdString(),
                                                            lesson.title.toStdString(), expected);
        lumo_test::BrowserCatcher browser;
        switch (type) {
        case 0:
            classroom.doShareWithQQ();
            break;
        case 1:
            classroom.doShareWithWeChat();
            break;
        case 2:
            classroom.doShareWithSina();
            break;
        default:
            classroom.doShareWithZoom();
            break;
        }
        QCOMPARE(browser.opened.size(), 1);
        // Both sides are compared as parsed URLs, so differences in spelling that parsing evens
        // out do not count.
        QCOMPARE(browser.opened.first(), QUrl(QString::fromStdString(expected), QUrl::TolerantMode));
        // The ids reach the link: the lesson part only outside open classes.
        const QString opened = browser.opened.first().toString();
        QVERIFY(opened.contains(QStringLiteral("/live/501")));
        // Compares two truth values: an ordinary lesson must have "/live/501/12", an open class
        // must not. The shorter "/live/501" is part of both, so the check above cannot tell them
        // apart.
        QCOMPARE(opened.contains(QStringLiteral("/live/501/12")), !openClass);
    }

    void refreshEmptiesTheMembersAndAsksAgain()
    {
        Interface classroom;
        ClassRoomMember teacher;
        teacher.accid = QStringLiteral("9001");
        ClassRoomMember student;
        student.accid = QStringLiteral("1002");
        classroom.getClassRoomDataPtr()->addChatRoomManager(teacher.accid, ROLE_TEACHER);
        classroom.getClassRoomDataPtr()->setMemberList({teacher, student});
        QCOMPARE(classroom.getClassRoomDataPtr()->memberModel()->rowCount(), 2);

        QSignalSpy refresh(&classroom, &ClassInterface::signal_ClassRoom_RefreshMember);
        // -1 cannot be a row count, so a signal that does not come is not mistaken for an emptied
        // list.
        int rowsWhenAsked = -1;
        connect(&classroom, &ClassInterface::signal_ClassRoom_RefreshMember, this,
                [&] { rowsWhenAsked = classroom.getClassRoomDataPtr()->memberModel()->rowCount(); });
        classroom.doReflashMemberList();
        QCOMPARE(refresh.count(), 1);
        // The lambda ran during the emit: the two rows were already gone when the request left, so
        // an answer that comes at once fills an empty list.
        QCOMPARE(rowsWhenAsked, 0);
        // The role is kept apart from the rows. It survives the emptying, so the teacher is still
        // known as a manager when the list is filled again.
        QVERIFY(classroom.getClassRoomDataPtr()->isManager(teacher.accid));
    }
};

// With Qt Widgets in the build this main() creates a QApplication, which the classroom window
// needs.
QTEST_MAIN(TestClassInterface)
#include "tst_class_interface.moc"
