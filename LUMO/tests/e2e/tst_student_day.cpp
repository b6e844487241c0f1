// A whole day of a student against the local demo school, through the real
// adapter and its windows in this process: the school's web API over HTTPS,
// its Prosody over the XMPP IM backend, its media server over the GStreamer
// video backend, and its scripted teacher driven through the control socket.
// Only the two seams are the test's own: boxes are answered by ScriptedTips
// and process starts are recorded.
//
// The steps run in order and each leaves the state the next one starts
// from; each one asserts what the student sees and saves a screenshot
// (build-test/test-artifacts/e2e_<step>_<percent>.png). The 150 % run names
// the steps up to the classroom on its command line. With LUMO_E2E_BENCH set
// it adds the long measurements to the figures it prints.

#include "demo_school.h"
#include "speaker_tone.h"
#include "student_day_view.h"

#include "../home_pages.h"
#include "../shell_fixture.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <test_support/client_dpi_main.h>
#include <test_support/private_sound_server.h>
#include <test_support/wait_for.h>

#include <QAbstractButton>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <algorithm>

using namespace shell_test;

namespace {

constexpr int kPageMs = lumo_test::kWaitMs;   // a page that waits for the school's answers
constexpr int kStreamMs = lumo_test::kWaitMs; // a stream to start on a busy machine
constexpr int kImMs = lumo_test::kWaitMs;     // a message through Prosody and the bots
// Enough for a peak of the test tone played into the speaker whose monitor
// is the microphone; silence stays far below.
constexpr int kToneLevelPeak = 3000;

QAbstractItemView *studentCourses()
{
    return e2e::shownWidget<QAbstractItemView>("listView_sCourse");
}

QWidget *homeWindow()
{
    QWidget *login = home_pages::page(home_pages::kLogin);
    return login != nullptr ? login->window() : nullptr;
}

// The "student audio peak <n>" values in the media server's log.
QList<int> audioPeaks(const QString &mediaLog)
{
    QList<int> peaks;
    static const QRegularExpression line(QStringLiteral("student audio peak (\\d+)"));
    auto it = line.globalMatch(mediaLog);
    while (it.hasNext())
        peaks << it.next().captured(1).toInt();
    return peaks;
}

QWidget *chatInterface()
{
    return e2e::shownTopLevel("ChatInterface");
}

// The texts of the conversation window's bubbles from `sender`.
QStringList privateRowsFrom(const QString &sender)
{
    QStringList texts;
    QWidget *window = chatInterface();
    QWidget *page = window != nullptr ? window->findChild<QWidget *>(QStringLiteral("PrivateChat")) : nullptr;
    auto *list = page != nullptr ? page->findChild<QListWidget *>(QStringLiteral("listWidget")) : nullptr;
    for (int row = 0; list != nullptr && row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole + 1).toString() != sender)
            continue;
        QWidget *bubble = list->itemWidget(list->item(row));
        for (QTextEdit *view : bubble != nullptr ? bubble->findChildren<QTextEdit *>() : QList<QTextEdit *>())
            texts << view->toPlainText().trimmed();
    }
    return texts;
}

// Types `text` into `field` as a keyboard with an input method does: one
// key event carrying the composed characters (QTest's key clicks know only
// the Latin keys).
void typeText(QWidget *field, const QString &text)
{
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text, Qt::NoModifier);
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

} // namespace

class StudentDayTest : public QObject
{
    Q_OBJECT

    lumo_test::PrivateSoundServer soundServer;
    std::unique_ptr<e2e::DemoSchool> school;
    std::unique_ptr<lumo_test::TempProgramFolder> folder;
    std::shared_ptr<ScriptedTips::State> tips = std::make_shared<ScriptedTips::State>();
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts = std::make_shared<QVector<RecordingLauncher::Start>>();
    MainApapter *adapter = nullptr;
    e2e::SpeakerTone tone;
    QString previousFolder;
    e2e::SchoolAccount student;
    e2e::SchoolAccount teacher;
    e2e::SchoolAccount classmate2;
    const bool bench = qEnvironmentVariableIsSet("LUMO_E2E_BENCH");
    QElapsedTimer figureClock;
    QElapsedTimer inClass;

    // The account the classroom lists a person under.
    static QString accid(const e2e::SchoolAccount &account)
    {
        return account.imAccount.isEmpty() ? QString::number(account.uid) : account.imAccount;
    }

    void figure(const char *what, qint64 milliseconds)
    {
        std::printf("e2e figure: %s %lld ms (load %s)\n", what, static_cast<long long>(milliseconds),
                    qPrintable(loadAverage()));
        std::fflush(stdout);
    }

    QString teacherSays(const QString &command)
    {
        const QString answer = school->control(command);
        if (!answer.startsWith(QLatin1String("ok")))
            qWarning("teacher control \"%s\": %s", qPrintable(command), qPrintable(answer));
        return answer;
    }

private slots:
    void initTestCase()
    {
        school = std::make_unique<e2e::DemoSchool>(QStringLiteral(LUMO_DEMO_SCHOOL), QStringLiteral(LUMO_MEDIA_SERVER));
        if (!school->scriptExists())
            QSKIP("the demo school (demo/school.py) is not in this tree");
        // The desktop's sound devices: two null outputs whose monitors are
        // the microphones; set up before any sound client connects.
        QVERIFY(soundServer.start());
        QVERIFY2(tone.start(), "pacat (pulseaudio-utils) plays no tone");
        QString why;
        QVERIFY2(school->start(&why), qPrintable(why));
        student = school->account(QStringLiteral("student"));
        teacher = school->account(QStringLiteral("teacher"));
        classmate2 = school->account(QStringLiteral("classmate2"));
        QVERIFY2(!student.login.isEmpty() && student.uid > 0, "school.json names no student");
        QVERIFY2(!teacher.nick.isEmpty(), "school.json names the teacher without a nickname");

        folder = std::make_unique<lumo_test::TempProgramFolder>();
        QVERIFY(folder->isValid());
        folder->writeConfig(school->clientConfig());
        // The built skin, in the program folder and relative to the working
        // folder, as the client finds it.
        QVERIFY(QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                            folder->filePath(QStringLiteral("resources"))));
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder->path());

        adapter = adapterWithSeams(tips, starts);
        adapter->LoginFormShow();
    }

    void cleanupTestCase()
    {
        tone.stop();
        if (adapter != nullptr)
            MainApapter::resetForTesting();
        ClassRoomManager::Destory();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!previousFolder.isEmpty())
            QDir::setCurrent(previousFolder);
        folder.reset();
        if (school)
            school->stop();
    }

    void signsInWithThePassword()
    {
        LUMO_WAIT_VERIFY(home_pages::current() == QLatin1String(home_pages::kLogin), kPageMs,
                         QStringLiteral("the login window is not shown"));
        QWidget *login = home_pages::page(home_pages::kLogin);
        QVERIFY(QTest::qWaitForWindowExposed(login->window()));
        if (auto *accountTab = login->findChild<QAbstractButton *>(QStringLiteral("btnAccount")))
            QTest::mouseClick(accountTab, Qt::LeftButton);
        auto *account = login->findChild<QLineEdit *>(QStringLiteral("leAccount"));
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("lePassword"));
        QVERIFY(account != nullptr && password != nullptr);
        account->clear();
        QTest::keyClicks(account, student.login);
        QTest::keyClicks(password, student.password);
        QVERIFY(e2e::shoot(login->window(), QStringLiteral("01_login")));

        figureClock.start();
        QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnAccountLogin")), Qt::LeftButton);
        LUMO_WAIT_VERIFY(home_pages::current() == QLatin1String(home_pages::kLesson), kPageMs,
                         QStringLiteral("no lesson page; boxes: %1; school: %2")
                             .arg(tips->shown.isEmpty() ? QString() : tips->shown.last().message, school->output()));
        figure("sign-in click to lesson page", figureClock.elapsed());
    }

    void lessonPageListsTheDemoCoursesWithCovers()
    {
        const int liveCourse = int(school->classroomId("courseId"));
        LUMO_WAIT_VERIFY(studentCourses() != nullptr && studentCourses()->model()->rowCount() > 0, kPageMs,
                         QStringLiteral("the lesson page lists no course"));
        QAbstractItemModel *courses = studentCourses()->model();
        QVERIFY2(e2e::rowWith(courses, 256 /* course id */, liveCourse).isValid(),
                 qPrintable(QStringLiteral("the live course %1 is not listed").arg(liveCourse)));
        const auto everyCoverShown = [courses] {
            for (int row = 0; row < courses->rowCount(); ++row) {
                const QVariant cover = courses->index(row, 0).data(268 /* cover */);
                if (!cover.isValid() || cover.value<QPixmap>().isNull())
                    return false;
            }
            return true;
        };
        LUMO_WAIT_VERIFY(everyCoverShown(), kPageMs, QStringLiteral("a course card has no cover"));
        for (int row = 0; row < courses->rowCount(); ++row)
            QVERIFY(!courses->index(row, 0).data(259 /* title */).toString().isEmpty());
        QVERIFY(e2e::shoot(homeWindow(), QStringLiteral("02_lesson_page")));
    }

    void opensTheLiveCourseAndItsChapters()
    {
        const int liveCourse = int(school->classroomId("courseId"));
        QAbstractItemView *list = studentCourses();
        const QModelIndex course = e2e::rowWith(list->model(), 256, liveCourse);
        QVERIFY(course.isValid());
        const QString title = course.data(259).toString();
        e2e::clickRow(list, course);
        LUMO_WAIT_VERIFY(e2e::shownWidget<QLabel>("DetailCourseName") != nullptr &&
                             e2e::shownWidget<QLabel>("DetailCourseName")->text().contains(title.left(4)),
                         kPageMs, QStringLiteral("the course detail of \"%1\" is not shown").arg(title));
        auto *chapters = e2e::shownWidget<QTreeView>("treeView");
        LUMO_WAIT_VERIFY(chapters != nullptr && chapters->model() != nullptr && chapters->model()->rowCount() > 0,
                         kPageMs, QStringLiteral("the course has no chapters shown"));
        QVERIFY(e2e::shownWidget<QPushButton>("DetailEnterClass")->isEnabled());
        QVERIFY(e2e::shoot(homeWindow(), QStringLiteral("03_course_detail")));
    }

    void entersTheClassAndTheTeachersVideoPlays()
    {
        figureClock.start();
        QTest::mouseClick(e2e::shownWidget<QPushButton>("DetailEnterClass"), Qt::LeftButton);
        LUMO_WAIT_VERIFY(e2e::classroomWindow() != nullptr, kPageMs,
                         QStringLiteral("no classroom window; boxes: %1")
                             .arg(tips->shown.isEmpty() ? QString() : tips->shown.last().message));
        QVERIFY(QTest::qWaitForWindowExposed(e2e::classroomWindow()));
        inClass.start();
        LUMO_WAIT_VERIFY(e2e::playPage() == 1, kStreamMs, QStringLiteral("the player never showed a first frame"));
        figure("enter class to first video frame", figureClock.elapsed());
        // Decoded frames drawn: a picture of many colours that moves.
        LUMO_WAIT_VERIFY(e2e::videoFillsPlayer(), kStreamMs, QStringLiteral("the player area shows no picture"));
        const QImage first = e2e::playerPicture();
        LUMO_WAIT_VERIFY(e2e::playerPicture() != first, lumo_test::kWaitMs,
                         QStringLiteral("the picture does not move"));
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("04_classroom_video")));
    }

    void theAnnouncementShows()
    {
        const QString text = QStringLiteral("今天讲第三章，请准备好笔记");
        QVERIFY(teacherSays(QStringLiteral("announce ") + text).startsWith(QLatin1String("ok")));
        const auto announcementShown = [&text] {
            for (QWidget *widget : e2e::classroomWindow()->findChildren<QWidget *>()) {
                if (!widget->inherits("Annoucement") || !widget->isVisible())
                    continue;
                for (QTextEdit *view : widget->findChildren<QTextEdit *>())
                    if (view->toPlainText().contains(text))
                        return true;
            }
            return false;
        };
        LUMO_WAIT_VERIFY(announcementShown(), kImMs, QStringLiteral("the announcement is not shown"));
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("05_announcement")));
    }

    void theTeachersTextsAndPictureArrive()
    {
        const QString greeting = QStringLiteral("同学们好，我们开始上课");
        QVERIFY(teacherSays(QStringLiteral("say ") + greeting).startsWith(QLatin1String("ok")));
        LUMO_WAIT_VERIFY(e2e::chatHasText(accid(teacher), greeting), kImMs,
                         QStringLiteral("no teacher's row; chat: ") + e2e::chatSummary());
        // The row names the teacher, not his account.
        const QString row = e2e::chatRowWith(accid(teacher), greeting);
        QVERIFY2(row.contains(teacher.nick) && !row.contains(accid(teacher)),
                 qPrintable(QStringLiteral("the teacher's row \"%1\" does not name %2").arg(row, teacher.nick)));
        const int picturesBefore = e2e::chatPictures(accid(teacher));
        QVERIFY(teacherSays(QStringLiteral("picture")).startsWith(QLatin1String("ok")));
        LUMO_WAIT_VERIFY(e2e::chatPictures(accid(teacher)) > picturesBefore, kImMs,
                         QStringLiteral("no teacher's picture; chat: ") + e2e::chatSummary());
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("06_teacher_messages")));

        if (!bench)
            return;
        // Teacher message to row shown, over 100 messages.
        QVector<qint64> delays;
        for (int i = 0; i < 100; ++i) {
            const QString text = QStringLiteral("第%1句").arg(i);
            QElapsedTimer clock;
            clock.start();
            teacherSays(QStringLiteral("say ") + text);
            if (lumo_test::waitFor([&] { return e2e::chatHasText(accid(teacher), text); }, kImMs))
                delays << clock.elapsed();
        }
        std::sort(delays.begin(), delays.end());
        QVERIFY(delays.size() == 100);
        figure("teacher message to row shown p50", delays.at(49));
        figure("teacher message to row shown p99", delays.at(98));
        // Resident memory after ten minutes in the class.
        QTest::qWait(int(std::max<qint64>(0, 10 * 60 * 1000 - inClass.elapsed())));
        std::printf("e2e figure: resident memory after %lld s in the class %lld kB (load %s)\n",
                    static_cast<long long>(inClass.elapsed() / 1000), static_cast<long long>(residentKilobytes()),
                    qPrintable(loadAverage()));
        std::fflush(stdout);
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("06_ten_minutes_in_class")));
        QVERIFY2(e2e::playPage() == 1, qPrintable(QStringLiteral("the video stopped: %1; teacher: %2")
                                                      .arg(e2e::classroomPart<QLabel>("label_hintText")->text(),
                                                           school->control(QStringLiteral("status")))));
    }

    void theStudentSendsATextAndAPicture()
    {
        // The input, not a chat row's text view of the same name.
        auto *inputFrame = e2e::classroomPart("widget_textEdit");
        QVERIFY(inputFrame != nullptr);
        auto *input = inputFrame->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        QVERIFY(input != nullptr);
        const QString text = QStringLiteral("老师好，我准备好了");
        input->setFocus();
        input->clear();
        typeText(input, text);
        QCOMPARE(input->toPlainText(), text);
        auto *send = e2e::classroomPart<QPushButton>("pushButton_send");
        QVERIFY(send->isEnabled());
        QTest::mouseClick(send, Qt::LeftButton);
        LUMO_WAIT_VERIFY(e2e::chatHasText(accid(student), text), kImMs,
                         QStringLiteral("the own text has no row; chat: ") + e2e::chatSummary());

        // The picture button's file dialog, answered as the student would.
        const QString picture = folder->filePath(QStringLiteral("homework.png"));
        QImage drawn(160, 120, QImage::Format_RGB32);
        drawn.fill(QColor(0x43, 0xc0, 0x52));
        QVERIFY(drawn.save(picture));
        // The path is typed into the file name field, as a student would:
        // selectFile() leaves that field alone once it has the focus, and
        // the dialog then accepts nothing. A dialog that still will not take
        // the path after ten seconds is cancelled, so the step fails instead
        // of waiting for the test's time limit.
        QTimer chooser;
        int triesLeft = 100;
        QObject::connect(&chooser, &QTimer::timeout, [&picture, &triesLeft] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(top);
                if (dialog == nullptr || !dialog->isVisible())
                    continue;
                if (--triesLeft < 0) {
                    dialog->reject();
                    continue;
                }
                if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(picture);
                else
                    dialog->selectFile(picture);
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        chooser.start(100);
        const int picturesBefore = e2e::chatPictures(accid(student));
        // The send cool-down of one second after the text.
        QTest::qWait(1100);
        QTest::mouseClick(e2e::classroomPart<QPushButton>("pushButton_img"), Qt::LeftButton);
        chooser.stop();
        QVERIFY2(triesLeft >= 0, "the file dialog did not take the picture's path");
        LUMO_WAIT_VERIFY(e2e::shownTopLevel("QFileDialog") == nullptr, lumo_test::kWaitMs,
                         QStringLiteral("the file dialog stays"));
        QTest::mouseClick(e2e::classroomPart<QPushButton>("pushButton_send"), Qt::LeftButton);
        LUMO_WAIT_VERIFY(e2e::chatPictures(accid(student)) > picturesBefore, kImMs,
                         QStringLiteral("the own picture has no row; chat: ") + e2e::chatSummary());
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("07_student_messages")));
    }

    void raisesTheHandAndTheTeacherAgrees()
    {
        auto *raiseHand = e2e::classroomPart<QPushButton>("pushButton_raiseHand");
        QVERIFY(raiseHand != nullptr);
        LUMO_WAIT_VERIFY(raiseHand->isEnabled(), kImMs, QStringLiteral("raising the hand is not allowed"));
        QTest::mouseClick(raiseHand, Qt::LeftButton);
        // The teacher agrees within about a second, the microphone's push
        // goes in, and the school announces the student's stream: the entry
        // says talking (3).
        LUMO_WAIT_VERIFY(e2e::onMicEntries().value(accid(student), -1) == 3, kStreamMs,
                         QStringLiteral("not talking on the mic; entries: %1; teacher: %2; teacher's log: %3")
                             .arg(e2e::onMicSummary(),
                                  QString::fromUtf8(QJsonDocument(school->status()).toJson(QJsonDocument::Compact)),
                                  school->teacherLog().right(2000)));
        // What the student sees: the card over his entry.
        QVERIFY(e2e::pointAtOnMicEntry(accid(student)));
        LUMO_WAIT_VERIFY(e2e::onMicCardText().startsWith(QStringLiteral("通话中")), lumo_test::kWaitMs,
                         QStringLiteral("the on-mic card reads \"%1\", not 通话中").arg(e2e::onMicCardText()));
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("08_on_the_mic")));
        QVERIFY(e2e::shoot(e2e::shownTopLevel("WheatWidget"), QStringLiteral("08_on_the_mic_card")));
        QTest::mouseMove(raiseHand);
    }

    void theMediaServerHearsTheMicrophone()
    {
        // The microphone is the monitor of the speaker, into which the test
        // plays its tone: what the student "says".
        LUMO_WAIT_VERIFY(!audioPeaks(school->mediaLog()).isEmpty(), kStreamMs,
                         QStringLiteral("the media server heard no publish: ") + school->mediaLog());
        const int peak = audioPeaks(school->mediaLog()).last();
        QVERIFY2(peak >= kToneLevelPeak, qPrintable(QStringLiteral("peak %1 is silence").arg(peak)));
    }

    void aClassmatesForgedAgreementChangesNothing()
    {
        const QMap<QString, int> before = e2e::onMicEntries();
        QVERIFY(!before.contains(accid(classmate2)));
        QVERIFY(teacherSays(QStringLiteral("forge-agree %1").arg(classmate2.uid)).startsWith(QLatin1String("ok")));
        // A real agreement shows within a second; give the forged one as long
        // as a real one takes, three times over.
        QTest::qWait(3000);
        QCOMPARE(e2e::onMicEntries(), before);
    }

    void theTeachersProfileOpensFromTheMemberList()
    {
        // The student's member menu offers "查看资料" for the members above
        // student (a classmate's holds only "@Ta"); the data comes from the
        // school's get-others-info.
        auto *members = e2e::classroomPart<QAbstractItemView>("listView_member");
        QVERIFY(members != nullptr);
        LUMO_WAIT_VERIFY(e2e::rowWith(members->model(), Qt::UserRole, accid(teacher)).isValid(), kImMs,
                         QStringLiteral("the teacher is not in the member list"));
        const QModelIndex row = e2e::rowWith(members->model(), Qt::UserRole, accid(teacher));
        // The list names him and shows him as a teacher (3, or 4 while
        // teaching), not as a supervisor.
        QCOMPARE(row.data(Qt::UserRole + 2 /* nickname */).toString(), teacher.nick);
        const int role = row.data(Qt::UserRole + 3 /* role */).toInt();
        QVERIFY2(role == 3 || role == 4, qPrintable(QStringLiteral("the teacher's role is %1").arg(role)));
        e2e::clickRow(members, row, Qt::RightButton);
        QWidget *menu = nullptr;
        LUMO_WAIT_VERIFY((menu = e2e::shownTopLevel("PersonnelOperatForm")) != nullptr, lumo_test::kWaitMs,
                         QStringLiteral("no member menu"));
        auto *detail = menu->findChild<QPushButton *>(QStringLiteral("pushButton_Detail"));
        QVERIFY2(detail != nullptr && !detail->isHidden(), "the teacher's menu has no 查看资料");
        QTest::mouseClick(detail, Qt::LeftButton);
        const auto shownLabel = [](const char *name) {
            QWidget *pane = e2e::shownTopLevel("ProfilePane");
            auto *label = pane != nullptr ? pane->findChild<QLabel *>(QLatin1String(name)) : nullptr;
            return label != nullptr ? label->text() : QString();
        };
        // A failure shows as a toast ("查看资料失败") that goes away again:
        // the wait notes every toast it sees.
        QStringList hintsSeen;
        const auto profileShown = [&] {
            for (const QString &hint : e2e::classroomHints())
                if (!hintsSeen.contains(hint))
                    hintsSeen << hint;
            return shownLabel("label_Nick") == teacher.nick;
        };
        LUMO_WAIT_VERIFY(profileShown(), kPageMs,
                         QStringLiteral("no profile of %1; it names \"%2\"; classroom hints: %3")
                             .arg(teacher.nick, shownLabel("label_Nick"), hintsSeen.join(QLatin1String(" | "))));
        QCOMPARE(shownLabel("label_DisplayUID"), QString::number(teacher.uid));
        QWidget *pane = e2e::shownTopLevel("ProfilePane");
        QVERIFY(e2e::shoot(pane, QStringLiteral("09_teacher_profile")));
        QTest::mouseClick(pane->findChild<QPushButton *>(QStringLiteral("pushButton_Quit")), Qt::LeftButton);
        LUMO_WAIT_VERIFY(e2e::shownTopLevel("ProfilePane") == nullptr, lumo_test::kWaitMs,
                         QStringLiteral("the profile stays open"));
    }

    void theTeacherEndsTheClass()
    {
        QVERIFY(teacherSays(QStringLiteral("end")).startsWith(QLatin1String("ok")));
        LUMO_WAIT_VERIFY(e2e::playPage() == 0, kImMs, QStringLiteral("the player still shows after class"));
        auto *hint = e2e::classroomPart<QLabel>("label_hintText");
        QVERIFY(hint != nullptr && !hint->text().isEmpty());
        LUMO_WAIT_VERIFY(!e2e::classroomPart<QPushButton>("pushButton_raiseHand")->isEnabled(), kImMs,
                         QStringLiteral("the hand can still be raised after class"));
        QVERIFY(e2e::shoot(e2e::classroomWindow(), QStringLiteral("10_after_class")));
    }

    void aPrivateChatWithTheTeacherBothWays()
    {
        auto *members = e2e::classroomPart<QAbstractItemView>("listView_member");
        QVERIFY(members != nullptr);
        LUMO_WAIT_VERIFY(e2e::rowWith(members->model(), Qt::UserRole, accid(teacher)).isValid(), kImMs,
                         QStringLiteral("the teacher is not in the member list"));
        e2e::clickRow(members, e2e::rowWith(members->model(), Qt::UserRole, accid(teacher)), Qt::RightButton);
        auto *privateChat = e2e::shownWidget<QPushButton>("pushButton_PrivateChat");
        LUMO_WAIT_VERIFY((privateChat = e2e::shownWidget<QPushButton>("pushButton_PrivateChat")) != nullptr,
                         lumo_test::kWaitMs, QStringLiteral("the member menu has no private chat"));
        QTest::mouseClick(privateChat, Qt::LeftButton);
        LUMO_WAIT_VERIFY(chatInterface() != nullptr, kPageMs, QStringLiteral("no conversation window"));

        const QString question = QStringLiteral("老师，第三题怎么做？");
        QWidget *page = chatInterface()->findChild<QWidget *>(QStringLiteral("PrivateChat"));
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("label_nick"))->text(), teacher.nick);
        auto *list = page->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QTextEdit *input = nullptr;
        for (QTextEdit *edit : page->findChildren<QTextEdit *>(QStringLiteral("textEdit")))
            input = list->isAncestorOf(edit) ? input : edit;
        QVERIFY(input != nullptr);
        input->setFocus();
        typeText(input, question);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("pushButton_send")), Qt::LeftButton);
        const auto teacherReceived = [this] {
            return school->status().value(QStringLiteral("lastPrivateMessage")).toObject();
        };
        LUMO_WAIT_VERIFY(teacherReceived().value(QStringLiteral("text")).toString() == question, kImMs,
                         QStringLiteral("the teacher did not receive the question"));
        QCOMPARE(teacherReceived().value(QStringLiteral("from")).toString(), accid(student));
        // The teacher's reply quotes the question.
        LUMO_WAIT_VERIFY(privateRowsFrom(accid(teacher)).join(QLatin1Char('\n')).contains(question), kImMs,
                         QStringLiteral("no reply from the teacher"));
        QVERIFY(e2e::shoot(chatInterface(), QStringLiteral("11_private_chat")));
    }

    void theSessionListNamesTheTeacher()
    {
        // The home window's recent chats: the conversation with the teacher,
        // under the name his vCard gives.
        QWidget *home = homeWindow();
        QVERIFY(home != nullptr);
        auto *sessionsTab = home->findChild<QWidget *>(QStringLiteral("tab_hisChat"));
        auto *sessions = home->findChild<QAbstractItemView *>(QStringLiteral("sessionListView"));
        QVERIFY(sessionsTab != nullptr && sessions != nullptr);
        QTabWidget *tabs = nullptr;
        for (QWidget *up = sessionsTab->parentWidget(); up != nullptr && tabs == nullptr; up = up->parentWidget())
            tabs = qobject_cast<QTabWidget *>(up);
        QVERIFY(tabs != nullptr);
        const auto shownName = [this, sessions] {
            const QModelIndex row = e2e::rowWith(sessions->model(), 256 /* account */, accid(teacher));
            if (!row.isValid())
                return QString();
            // A friend's remark, else the nickname, else the account.
            const QString remark = row.data(259).toString();
            const QString nickname = row.data(258).toString();
            if (row.data(266 /* friend */).toBool() && !remark.isEmpty())
                return remark;
            return nickname.isEmpty() ? accid(teacher) : nickname;
        };
        LUMO_WAIT_VERIFY(
            shownName() == teacher.nick, kImMs,
            QStringLiteral("the session list shows \"%1\" for the teacher, not %2").arg(shownName(), teacher.nick));
        tabs->setCurrentWidget(sessionsTab);
        home->raise();
        home->activateWindow();
        QVERIFY(e2e::shoot(home, QStringLiteral("12_session_list")));
    }

    void logsOutBackToTheLoginWindow()
    {
        if (QWidget *conversation = chatInterface())
            conversation->close();
        if (QWidget *classroom = e2e::classroomWindow())
            classroom->hide();
        auto *icon = e2e::shownWidget("label_personalIcon");
        QVERIFY(icon != nullptr);
        QTest::mouseClick(icon, Qt::LeftButton);
        QPushButton *logOff = nullptr;
        LUMO_WAIT_VERIFY((logOff = e2e::shownWidget<QPushButton>("pushButtonCancellation")) != nullptr,
                         lumo_test::kWaitMs, QStringLiteral("the profile window has no log-out button"));
        QVERIFY(e2e::shoot(logOff->window(), QStringLiteral("13_profile")));
        tips->answer = true;
        const int boxesBefore = tips->shown.size();
        QTest::mouseClick(logOff, Qt::LeftButton);
        LUMO_WAIT_VERIFY(tips->shown.size() > boxesBefore, lumo_test::kWaitMs,
                         QStringLiteral("no question before logging out"));
        QCOMPARE(tips->shown.at(boxesBefore).message, QStringLiteral("您确定要退出登录吗？"));
        // Back to the login window: the client starts itself again.
        LUMO_WAIT_VERIFY(!starts->isEmpty(), kPageMs, QStringLiteral("the client was not started again"));
        QVERIFY2(starts->last().program.endsWith(QLatin1String("/LUMO")), qPrintable(starts->last().program));
        QVERIFY(starts->last().arguments.isEmpty());

        // What that start shows: the login window again.
        MainApapter::resetForTesting();
        adapter = adapterWithSeams(tips, starts);
        adapter->LoginFormShow();
        QWidget *login = nullptr;
        LUMO_WAIT_VERIFY((login = e2e::shownWidget(home_pages::kLogin)) != nullptr, kPageMs,
                         QStringLiteral("the login window is not shown again"));
        QVERIFY(login->findChild<QAbstractButton *>(QStringLiteral("btnAccountLogin")) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(login->window()));
        QVERIFY(e2e::shoot(login->window(), QStringLiteral("14_login_again")));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(StudentDayTest)
#include "tst_student_day.moc"
