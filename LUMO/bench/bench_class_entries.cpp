// Figures, not a test: what a student's client keeps from one class entry to
// the next. The real adapter and its windows in this process sign in to the
// local demo school (its web API, Prosody and media server, as the e2e test
// starts them), open the live course and then enter the class, wait for the
// teacher's video, and leave it again, N times (default 10). After each leave
// the client is given time to end what it started (its thread count back to
// what it was before the first entry, posted deletions done) and the program
// prints one line of figures. It runs in one of two ways, each a process of
// its own, because a trim changes what every later figure of its process
// finds:
//   as kept (the default): nothing in the process ever calls malloc_trim, as
//                in the client, so the resident figure (VmRSS of
//                /proc/self/status, which also counts libraries, the X and GL
//                buffers and the memory malloc keeps in reserve) is what a
//                student's machine gives the client after each leave;
//   trimmed (--trim): before each reading glibc is asked to return free
//                memory (malloc_trim), so the resident figure leaves out the
//                free pages malloc can give back, from this and every earlier
//                leave.
// Either way it also prints
//   heap in use: mallinfo2's uordblks (bytes in chunks handed out by malloc,
//                every arena) plus hblkhd (bytes in chunks malloc mapped on
//                their own), i.e. what the process has allocated and not
//                freed; the figure to watch for leaks (a trim does not change
//                it);
//   resident by kind of mapping (anonymous, shared);
//   free but kept by malloc: mallinfo2's fordblks (free chunks, whether or
//                not a trim gave their pages back), and the number of malloc
//                arenas (malloc_info) that keep it.
// In a build with AddressSanitizer, whose allocator malloc_trim and mallinfo2
// do not see, the heap in use is the sanitizer's own count of bytes handed
// out and not freed (__sanitizer_get_current_allocated_bytes), nothing is
// trimmed (--trim is refused), and the resident figure includes the
// sanitizer's shadow and quarantine. Run it through
// LUMO/bench/bench_class_entries.sh, which gives it a virtual X screen and
// private home, runtime and session bus folders, and runs it both ways.
// With LUMO_BENCH_PROFILE set, a sanitizer build also prints its live heap by
// allocating stack (stderr) after the 2nd and after the last leave.
//   bench_class_entries [entries] [--trim]

#include "demo_school.h"
#include "student_day_view.h"

#include "../home_pages.h"
#include "../shell_fixture.h"

#include <lecture_hall/class_room_manager.h>
#include <lumo_shell/start_up.h>
#include <test_support/private_sound_server.h>
#include <test_support/wait_for.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// Defined by the sanitizer runtime when it is linked in.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
extern "C" void __sanitizer_print_memory_profile(size_t topPercent, size_t maxContexts) __attribute__((weak));

namespace {

constexpr int kWaitMs = lumo_test::kWaitMs;

struct Figures
{
    qint64 heapBytes = 0;
    qint64 freeHeldBytes = -1; // glibc only
    int arenas = -1;           // glibc only
    bool trimmed = false;      // read after malloc_trim (a trimmed run)
    qint64 residentKb = 0;     // as kept, or after the trim in a trimmed run
    qint64 anonymousKb = 0;    // private memory not backed by a file (heap, stacks)
    qint64 sharedKb = 0;       // shared memory segments (X, sound server)
};

qint64 statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int threadCount()
{
    return int(statusField("Threads:"));
}

double megabytes(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// The arenas glibc's malloc has made: one per thread that allocated while
// the others were busy, up to eight per core, each keeping its own free
// memory.
int mallocArenas()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    if (stream == nullptr)
        return -1;
    malloc_info(0, stream);
    std::fclose(stream);
    const int arenas = QByteArray(text, int(size)).count("<heap nr=");
    std::free(text);
    return arenas;
}

// Resident memory by kind of mapping, from /proc/self/smaps.
void residentByKind(Figures &figures)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    bool anonymous = false;
    bool shared = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-') && !line.startsWith("VmFlags")) {
            const QByteArray name = fields.value(5);
            shared = fields.at(1).endsWith('s') || name.startsWith("/dev/shm") || name.startsWith("/SYSV") ||
                     name.startsWith("/memfd:");
            anonymous = !shared && (name.isEmpty() || name.startsWith('['));
        } else if (fields.value(0) == "Rss:") {
            const qint64 kb = fields.value(1).toLongLong();
            figures.anonymousKb += anonymous ? kb : 0;
            figures.sharedKb += shared ? kb : 0;
        }
    }
}

// Whether glibc's allocator runs (not the sanitizer's, which malloc_trim and
// mallinfo2 do not see).
bool glibcAllocator()
{
    return __sanitizer_get_current_allocated_bytes == nullptr;
}

// How a run reads resident memory: as the client keeps it, or trimmed
// before every reading.
const char *residentLabel(bool trim)
{
    return trim ? "after malloc_trim" : "as kept";
}

Figures measure(bool trim)
{
    Figures figures;
    figures.trimmed = trim;
    if (glibcAllocator()) {
        if (trim)
            malloc_trim(0);
        const struct mallinfo2 info = mallinfo2();
        figures.heapBytes = qint64(info.uordblks + info.hblkhd);
        figures.freeHeldBytes = qint64(info.fordblks);
        figures.arenas = mallocArenas();
    } else {
        figures.heapBytes = qint64(__sanitizer_get_current_allocated_bytes());
    }
    figures.residentKb = statusField("VmRSS:");
    residentByKind(figures);
    return figures;
}

void print(const char *when, const Figures &figures)
{
    std::printf("%s: heap in use %.1f MB, resident %.1f MB %s (anonymous %.1f, shared %.1f), %d threads", when,
                megabytes(figures.heapBytes), double(figures.residentKb) / 1024.0, residentLabel(figures.trimmed),
                double(figures.anonymousKb) / 1024.0, double(figures.sharedKb) / 1024.0, threadCount());
    if (figures.arenas >= 0)
        std::printf(", free but kept by malloc %.1f MB in %d arenas", megabytes(figures.freeHeldBytes), figures.arenas);
    std::printf("\n");
    std::fflush(stdout);
}

bool fail(const QString &why)
{
    std::fprintf(stderr, "bench_class_entries: %s\n", qPrintable(why));
    return false;
}

QAbstractItemView *studentCourses()
{
    return e2e::shownWidget<QAbstractItemView>("listView_sCourse");
}

class ClassEntries
{
public:
    ClassEntries(int entries, bool trim)
        : m_entries(entries)
        , m_trim(trim)
    {}

    ~ClassEntries()
    {
        MainApapter::resetForTesting();
        ClassRoomManager::Destory();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_previousFolder.isEmpty())
            QDir::setCurrent(m_previousFolder);
        m_folder.reset();
        if (m_school)
            m_school->stop();
    }

    bool run() { return startSchool() && startClient() && signIn() && openLiveCourse() && enterAndLeave(); }

private:
    bool startSchool()
    {
        if (!m_sound.start())
            return fail(QStringLiteral("no private sound server"));
        m_school =
            std::make_unique<e2e::DemoSchool>(QStringLiteral(LUMO_DEMO_SCHOOL), QStringLiteral(LUMO_MEDIA_SERVER));
        QString why;
        if (!m_school->start(&why))
            return fail(why);
        return true;
    }

    bool startClient()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        if (!m_folder->isValid())
            return fail(QStringLiteral("no program folder"));
        m_folder->writeConfig(m_school->clientConfig());
        if (!QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                         m_folder->filePath(QStringLiteral("resources"))))
            return fail(QStringLiteral("no skin folder (LUMO_SKIN_FOLDER)"));
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_folder->path());
        shell_test::adapterWithSeams(m_tips, m_starts)->LoginFormShow();
        return true;
    }

    bool signIn()
    {
        if (!lumo_test::waitFor([] { return home_pages::current() == QLatin1String(home_pages::kLogin); }, kWaitMs))
            return fail(QStringLiteral("no login window"));
        QWidget *login = home_pages::page(home_pages::kLogin);
        if (auto *accountTab = login->findChild<QAbstractButton *>(QStringLiteral("btnAccount")))
            QTest::mouseClick(accountTab, Qt::LeftButton);
        const e2e::SchoolAccount student = m_school->account(QStringLiteral("student"));
        auto *account = login->findChild<QLineEdit *>(QStringLiteral("leAccount"));
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("lePassword"));
        if (account == nullptr || password == nullptr)
            return fail(QStringLiteral("the login window has no account fields"));
        account->clear();
        QTest::keyClicks(account, student.login);
        QTest::keyClicks(password, student.password);
        QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnAccountLogin")), Qt::LeftButton);
        if (!lumo_test::waitFor([] { return home_pages::current() == QLatin1String(home_pages::kLesson); }, kWaitMs))
            return fail(QStringLiteral("no lesson page after signing in"));
        return true;
    }

    bool openLiveCourse()
    {
        const int liveCourse = int(m_school->classroomId("courseId"));
        if (!lumo_test::waitFor(
                [liveCourse] {
                    return studentCourses() != nullptr &&
                           e2e::rowWith(studentCourses()->model(), 256 /* course id */, liveCourse).isValid();
                },
                kWaitMs))
            return fail(QStringLiteral("the lesson page does not list the live course"));
        e2e::clickRow(studentCourses(), e2e::rowWith(studentCourses()->model(), 256, liveCourse));
        const auto enterEnabled = [] {
            auto *enter = e2e::shownWidget<QPushButton>("DetailEnterClass");
            auto *chapters = e2e::shownWidget<QTreeView>("treeView");
            return enter != nullptr && enter->isEnabled() && chapters != nullptr && chapters->model() != nullptr &&
                   chapters->model()->rowCount() > 0;
        };
        if (!lumo_test::waitFor(enterEnabled, kWaitMs))
            return fail(QStringLiteral("the course detail offers no entry"));
        return true;
    }

    bool enterAndLeave()
    {
        settle();
        m_threadsBefore = threadCount();
        print("before the first entry", measure(m_trim));
        Figures third;
        Figures last;
        for (int entry = 1; entry <= m_entries; ++entry) {
            if (!enterClass(entry) || !leaveClass(entry))
                return false;
            last = measure(m_trim);
            if (entry == 3)
                third = last;
            if ((entry == 2 || entry == m_entries) && qEnvironmentVariableIsSet("LUMO_BENCH_PROFILE") &&
                __sanitizer_print_memory_profile != nullptr) {
                std::fprintf(stderr, "live heap after leave %d:\n", entry);
                __sanitizer_print_memory_profile(100, 200);
            }
            print(qPrintable(QStringLiteral("after leave %1").arg(entry, 2)), last);
        }
        if (m_entries > 3) {
            std::printf("from leave 3 to leave %d: heap in use %+.1f MB, resident %+.1f MB %s\n", m_entries,
                        megabytes(last.heapBytes - third.heapBytes),
                        double(last.residentKb - third.residentKb) / 1024.0, residentLabel(m_trim));
        }
        return true;
    }

    bool enterClass(int entry)
    {
        QTest::mouseClick(e2e::shownWidget<QPushButton>("DetailEnterClass"), Qt::LeftButton);
        if (!lumo_test::waitFor([] { return e2e::classroomWindow() != nullptr; }, kWaitMs))
            return fail(QStringLiteral("entry %1: no classroom window").arg(entry));
        if (!lumo_test::waitFor([] { return e2e::playPage() == 1 && e2e::videoFillsPlayer(); }, kWaitMs))
            return fail(QStringLiteral("entry %1: the teacher's video never showed").arg(entry));
        return true;
    }

    // As the close box's OK does: the classroom asks the shell to leave.
    bool leaveClass(int entry)
    {
        emit ClassRoomManager::GetInstance()->signal_ClassRoom_Exit();
        if (!lumo_test::waitFor([] { return e2e::classroomWindow() == nullptr; }, kWaitMs))
            return fail(QStringLiteral("leave %1: the classroom window stays").arg(entry));
        if (!lumo_test::waitFor([this] { return threadCount() <= m_threadsBefore; }, kWaitMs))
            std::printf("leave %d: %d threads still run (%d before the first entry)\n", entry, threadCount(),
                        m_threadsBefore);
        settle();
        return true;
    }

    // Lets queued work and posted deletions run out.
    static void settle()
    {
        QTest::qWait(1000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const int m_entries;
    const bool m_trim;
    int m_threadsBefore = 0;
    lumo_test::PrivateSoundServer m_sound;
    std::unique_ptr<e2e::DemoSchool> m_school;
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::shared_ptr<shell_test::ScriptedTips::State> m_tips = std::make_shared<shell_test::ScriptedTips::State>();
    std::shared_ptr<QVector<shell_test::RecordingLauncher::Start>> m_starts =
        std::make_shared<QVector<shell_test::RecordingLauncher::Start>>();
    QString m_previousFolder;
};

} // namespace

int main(int argc, char *argv[])
{
    // As the client's own main does, before any thread starts.
    start_up::limitMallocArenas();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const bool trim = arguments.contains(QStringLiteral("--trim"));
    const QStringList counts = arguments.filter(QRegularExpression(QStringLiteral("^[^-]")));
    const int entries = counts.isEmpty() ? 10 : counts.first().toInt();
    if (entries < 1 || counts.size() > 1 || arguments.size() > counts.size() + (trim ? 1 : 0)) {
        std::fprintf(stderr, "usage: bench_class_entries [entries >= 1] [--trim]\n");
        return 2;
    }
    if (trim && !glibcAllocator()) {
        std::fprintf(stderr, "bench_class_entries: --trim needs glibc's allocator; this build has the sanitizer's\n");
        return 2;
    }
    std::printf("bench_class_entries: %d entries, resident memory %s%s\n", entries, residentLabel(trim),
                trim ? " (malloc_trim before every reading)" : " (nothing in this process calls malloc_trim)");
    std::fflush(stdout);
    ClassEntries bench(entries, trim);
    return bench.run() ? 0 : 1;
}
