// The coordinating process: the server, the accounts and the room, the
// teacher, the workers, the optional restart, and the figures at the end.

#include "load_client.h"
#include "load_options.h"
#include "process_usage.h"
#include "xmpp_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace classroom_load {

namespace {

// Nearest-rank percentile; takes a copy because it sorts. Of 10 values, p 0.5 gives index ceil(5)
// - 1 = 4, the fifth smallest, and p 0.99 gives index 9, the largest. p must be above 0; an empty
// list gives NAN, which the figures print as such.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(std::ceil(p * double(values.size())) - 1))];
}

// Keeps the three averages and drops the remaining fields. The "?" for an unreadable file turns
// into 0 where the sampler converts it to a number.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// Waits with the event loop running (the teacher's timer, the workers' output).
bool waitFor(const std::function<bool()> &done, int64_t timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // handling any events. A condition that is never true makes this a plain timed wait, which is
    // how the drain time is spent.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so without this pause the loop
        // would spin and add its own load to the measurement.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Reads the file afresh on each call, because a restarted server runs as another process. Gives 0
// when the file cannot be opened.
qint64 serverPid(const xmpp_test::ProsodyServer &server)
{
    QFile file(server.folder() + QStringLiteral("/server.pid"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

// What the workers wrote, merged.
struct StudentResult
{
    int64_t loginNs = 0;
    std::vector<int64_t> enteredNs;
    bool failed = false;
    int disconnects = 0;
    std::vector<float> teacherDelayMs; // by number, -1 never came
    int teacherDuplicates = 0;
    // (sender, number) -> times received, delay of the first, as in ClientRecord::studentSeen.
    std::map<std::pair<int, int>, std::pair<int, float>> heard;
    // Own message number -> send time and acknowledgement code, 0 while unanswered.
    std::map<int, std::pair<int64_t, int>> said;
};

struct WorkerResult
{
    int count = 0;
    double cpuMs = 0;
    // The base is the resident size before the worker created its clients; the difference between
    // the two is what the clients themselves cost.
    long rssKb = 0, baseRssKb = 0;
};

// Parses the lines written by writeClient and runWorker, so both sides must change together.
// Called once per worker with the same map: the slices do not overlap, so each student is filled
// from one file. False only means that the file could not be opened.
bool readResults(const QString &path, std::map<int, StudentResult> &students, WorkerResult &worker)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(' ');
        if (f.size() < 2)
            continue;
        const QByteArray &kind = f[0];
        if (kind == "worker") {
            // Names and values alternate after the count: in "worker 0 50 cpu_ms 812.5 rss_kb
            // 90000 base_rss_kb 30000" the values sit at 2, 4, 6 and 8.
            worker.count = f[2].toInt();
            worker.cpuMs = f[4].toDouble();
            worker.rssKb = f[6].toLong();
            worker.baseRssKb = f[8].toLong();
            // Leaves before the student lookup below, since the second field here is the first
            // number of a slice and not a student's line.
            continue;
        }
        StudentResult &s = students[f[1].toInt()];
        if (kind == "client") {
            s.loginNs = f[3].toLongLong();
            s.failed = f[5].toInt() != 0;
            // The list of entry times has no length of its own and runs up to the word
            // "disconnects". In "client 3 login 100 failed 0 entered 250 900 disconnects 1" the
            // times are fields 7 and 8, the loop stops at 9, and the count is field 10. A student
            // who never entered has the word at 7 already.
            int i = 7;
            for (; i < f.size() && f[i] != "disconnects"; ++i)
                s.enteredNs.push_back(f[i].toLongLong());
            s.disconnects = i + 1 < f.size() ? f[i + 1].toInt() : 0;
        } else if (kind == "teacher") {
            // The position carries the message number: field 2 is message 0. A student who heard
            // nothing has a line of two fields and keeps an empty list.
            for (int i = 2; i < f.size(); ++i)
                s.teacherDelayMs.push_back(f[i].toFloat());
        } else if (kind == "teacherdup") {
            s.teacherDuplicates = f[2].toInt();
        } else if (kind == "heard") {
            for (int i = 2; i < f.size(); ++i) {
                // "0:12:1:3.50" says that message 12 of student 0 came once, after 3.5 ms.
                const QList<QByteArray> p = f[i].split(':');
                s.heard[{p[0].toInt(), p[1].toInt()}] = {p[2].toInt(), p[3].toFloat()};
            }
        } else if (kind == "said") {
            for (int i = 2; i < f.size(); ++i) {
                // "12:5000:200" says that message 12 was sent at 5000 ns and acknowledged with
                // 200.
                const QList<QByteArray> p = f[i].split(':');
                s.said[p[0].toInt()] = {p[1].toLongLong(), p[2].toInt()};
            }
        }
    }
    return true;
}

// Filled in by the restarting thread and read by the main one, hence the atomics. A time of 0
// means that no restart took place.
struct Restart
{
    std::atomic<int64_t> downNs{0}, upNs{0};
    std::atomic<bool> failed{false};
};

// Works out and prints the figures. It keeps references to the students and the teacher's record,
// so both must outlive it; the restart times are copied once, so the restart has to be over when
// this is built.
class Report
{
public:
    Report(const std::map<int, StudentResult> &students, const ClientRecord &teacher, const Restart &restart)
        : m_students(students)
        , m_teacher(teacher)
        , m_downNs(restart.downNs)
        , m_upNs(restart.upNs)
    {}

    void print() const
    {
        int linkLosses = 0, clientsLosingLink = 0;
        for (const auto &st : m_students) {
            linkLosses += st.second.disconnects;
            clientsLosingLink += st.second.disconnects > 0;
        }
        std::printf("link losses: %d (%d clients)\n", linkLosses, clientsLosingLink);
        entries();
        teacherMessages();
        studentMessages();
        if (m_downNs)
            restartFigures();
    }

private:
    void entries() const
    {
        std::vector<double> ms;
        int failed = 0;
        for (const auto &s : m_students) {
            // Goes by the missing entry and not by the failed flag, so a student who simply ran
            // out of time is counted as well. front() is the first entry; later ones are returns
            // after a lost link.
            if (s.second.enteredNs.empty())
                ++failed;
            else
                ms.push_back(double(s.second.enteredNs.front() - s.second.loginNs) / 1e6);
        }
        std::printf("login -> room entered: p50 %.0f ms, p99 %.0f ms, max %.0f ms (%zu entered, %d did not)\n",
                    percentile(ms, 0.5), percentile(ms, 0.99), percentile(ms, 1.0), ms.size(), failed);
    }

    // Without a restart the up time is 0 and this is false for any message.
    bool afterRestart(int64_t sentNs) const { return m_upNs && sentNs >= m_upNs; }

    // Holds each message the teacher sent against each student. Only those acknowledged with 200
    // can count as lost; refused and unanswered ones are tallied apart and skipped.
    void teacherMessages() const
    {
        int acked = 0, refused = 0, unanswered = 0, refusedAfterRestart = 0;
        std::vector<double> deliveries, toEveryone;
        std::map<int, int> lostBy; // student -> teacher messages lost
        int lostAfterRestart = 0;  // (message, student) pairs
        int messagesLostAfterRestart = 0;
        int duplicates = 0;
        for (const auto &s : m_students)
            duplicates += s.second.teacherDuplicates;
        for (const auto &sent : m_teacher.sent) {
            const int seq = sent.first;
            const int code = sent.second.second;
            if (code != 200) {
                (code == 0 ? unanswered : refused)++;
                refusedAfterRestart += code != 0 && afterRestart(sent.second.first);
                continue;
            }
            ++acked;
            double slowest = 0;
            bool everyone = true, lostHere = false;
            for (const auto &s : m_students) {
                const auto &d = s.second.teacherDelayMs;
                // A student's list ends at the highest number that reached them. With numbers up
                // to 9 received it has 10 entries, so message 10 lies past the end and is read as
                // -1, a loss like a gap in the middle.
                const double delay = size_t(seq) < d.size() ? d[size_t(seq)] : -1;
                if (delay < 0) {
                    everyone = false;
                    ++lostBy[s.first];
                    if (afterRestart(sent.second.first)) {
                        ++lostAfterRestart;
                        lostHere = true;
                    }
                    continue;
                }
                deliveries.push_back(delay);
                slowest = std::max(slowest, delay);
            }
            // Counts the message once however many students missed it: one message missed by three
            // adds 1 here and 3 to lostAfterRestart.
            messagesLostAfterRestart += lostHere;
            // The slowest delivery is the time to reach the whole class, which only has a meaning
            // when nobody missed the message.
            if (everyone)
                toEveryone.push_back(slowest);
        }
        std::printf("teacher messages: %zu sent, %d acknowledged, %d refused, %d unanswered\n", m_teacher.sent.size(),
                    acked, refused, unanswered);
        std::printf("teacher message -> one client: p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu deliveries)\n",
                    percentile(deliveries, 0.5), percentile(deliveries, 0.99), percentile(deliveries, 1.0),
                    deliveries.size());
        std::printf("teacher message -> every client: p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu messages)\n",
                    percentile(toEveryone, 0.5), percentile(toEveryone, 0.99), percentile(toEveryone, 1.0),
                    toEveryone.size());
        int total = 0, worst = 0;
        // lostBy gets an entry only at a student's first loss, so its size is the number of
        // students who lost something.
        for (const auto &l : lostBy) {
            total += l.second;
            worst = std::max(worst, l.second);
        }
        std::printf("teacher messages lost: %d in all, %zu of %zu clients lost some, at most %d for one client\n",
                    total, lostBy.size(), m_students.size(), worst);
        if (!lostBy.empty()) {
            std::printf("  lost per client:");
            for (const auto &l : lostBy)
                std::printf(" %s=%d", qPrintable(studentAccount(l.first)), l.second);
            std::printf("\n");
        }
        std::printf("teacher message duplicates: %d\n", duplicates);
        if (m_upNs) {
            std::printf("after the restart: %d acknowledged messages missed by some client (%d misses in all); "
                        "%d refused to the teacher\n",
                        messagesLostAfterRestart, lostAfterRestart, refusedAfterRestart);
        }
    }

    // Compares what each student said with what each other student heard. In a class of 200, one
    // acknowledged message is checked against 199 listeners.
    void studentMessages() const
    {
        int sent = 0, acked = 0, lost = 0, duplicates = 0, lostAfterRestart = 0;
        std::vector<double> delays;
        for (const auto &speaker : m_students) {
            for (const auto &said : speaker.second.said) {
                ++sent;
                if (said.second.second != 200)
                    continue;
                ++acked;
                for (const auto &listener : m_students) {
                    // Speakers are not expected to hear themselves, so their own message is
                    // neither a delivery nor a miss.
                    if (listener.first == speaker.first)
                        continue;
                    auto it = listener.second.heard.find({speaker.first, said.first});
                    if (it == listener.second.heard.end()) {
                        ++lost;
                        lostAfterRestart += afterRestart(said.second.first);
                        continue;
                    }
                    // An entry exists only after at least one arrival, so anything above 1 is a
                    // repeat.
                    duplicates += it->second.first - 1;
                    delays.push_back(it->second.second);
                }
            }
        }
        std::printf("student messages: %d sent, %d acknowledged, p50 %.1f ms, p99 %.1f ms, %d misses (%d after the "
                    "restart), %d duplicates\n",
                    sent, acked, percentile(delays, 0.5), percentile(delays, 0.99), lost, lostAfterRestart, duplicates);
    }

    void restartFigures() const
    {
        std::vector<double> back;
        int notBack = 0;
        for (const auto &s : m_students) {
            // Looks for the first entry after the stop began, not after the server was up: a
            // client can be back before start() returns, and its figure is then below zero.
            auto it = std::find_if(s.second.enteredNs.begin(), s.second.enteredNs.end(),
                                   [this](int64_t t) { return t > m_downNs; });
            if (it == s.second.enteredNs.end())
                ++notBack;
            else
                back.push_back(double(*it - m_upNs) / 1e6);
        }
        std::printf("server down for %.1f s (stop and start of the same data folder)\n",
                    double(m_upNs - m_downNs) / 1e9);
        std::printf("back in the room after the server was up: p50 %.0f ms, p99 %.0f ms, max %.0f ms; "
                    "%d clients not back\n",
                    percentile(back, 0.5), percentile(back, 0.99), percentile(back, 1.0), notBack);
    }

    const std::map<int, StudentResult> &m_students;
    const ClientRecord &m_teacher;
    int64_t m_downNs, m_upNs;
};

} // namespace

// Runs the whole test and returns when the figures are printed. The result 1 means that the run
// could not be set up or a worker's results are missing; lost messages and slow deliveries still
// give 0, as they are what is being measured.
int runCoordinator(const Options &o)
{
    std::printf("classroom_load: %d students, %.1f teacher messages/s, %d s, %d speaking every %.0f s, restart at "
                "%d s, %d per process\n",
                o.clients, o.rate, o.seconds, o.talkers, o.talkEvery, o.restartAt, o.perWorker);
    std::printf("load average at start: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    xmpp_test::ProsodyServer server;
    QStringList accounts{QStringLiteral("teacher")};
    for (int i = 0; i < o.clients; ++i)
        accounts << studentAccount(i);
    // The order matters and each step needs the one before: a running server, then the accounts,
    // then the room owned by one of them. The first failure skips the rest.
    if (!server.start() || !server.addUsers(accounts, QString::fromLatin1(kPassword)) ||
        !server.makeRoom(kRoomId, QStringLiteral("teacher"))) {
        std::fprintf(stderr, "classroom_load: the server did not start\n");
        return 1;
    }

    // Number -1 makes this member the teacher in the enter data and in the stamps. Declared after
    // the server, so it is destroyed before it on every return.
    LoadClient teacher(-1, clientSettings(server.clientPort()), kRoomId);
    teacher.join("teacher", kPassword);
    if (!waitFor([&] { return teacher.inRoom(); }, 30000)) {
        std::fprintf(stderr, "classroom_load: the teacher could not enter\n");
        return 1;
    }

    // The workers.
    QTemporaryDir results;
    std::vector<std::unique_ptr<QProcess>> workers;
    std::vector<QString> resultFiles;
    // Changed by the output handlers below, which run on this thread while waitFor handles events,
    // so no lock is needed.
    int ready = 0, entered = 0;
    // Rounds up: 120 students at 50 per process give 169 / 50 = 3 workers, and the last one starts
    // at 100 with a count of 20. perWorker must be above 0.
    const int workerCount = (o.clients + o.perWorker - 1) / o.perWorker;
    for (int w = 0; w < workerCount; ++w) {
        const int first = w * o.perWorker;
        const int count = std::min(o.perWorker, o.clients - first);
        resultFiles.push_back(results.filePath(QStringLiteral("worker%1.txt").arg(w)));
        auto process = std::make_unique<QProcess>();
        // Errors go straight to this process's own error output; standard output stays a pipe,
        // since the "ready" line is read from it.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess *p = process.get();
        QObject::connect(p, &QProcess::readyReadStandardOutput, [p, &ready, &entered] {
            // Output may arrive in pieces; an unfinished line stays buffered until a later signal
            // completes it.
            while (p->canReadLine()) {
                const QList<QByteArray> f = p->readLine().trimmed().split(' ');
                if (f[0] == "ready") {
                    ++ready;
                    entered += f.value(1).toInt();
                }
            }
        });
        // Starts this same program in its worker role. The join rate is divided so that the total
        // holds: with the defaults, 20 logins per second over 4 workers is 5 for each.
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--worker"), QStringLiteral("--port"), QString::number(server.clientPort()),
                        QStringLiteral("--first"), QString::number(first), QStringLiteral("--count"),
                        QString::number(count), QStringLiteral("--talkers"), QString::number(o.talkers),
                        QStringLiteral("--talk-every"), QString::number(o.talkEvery), QStringLiteral("--join-rate"),
                        QString::number(o.joinRate / workerCount), QStringLiteral("--result"), resultFiles.back()});
        workers.push_back(std::move(process));
    }
    // Longer than the workers' own deadline, so that one with stuck students can still report the
    // rest. With the defaults a worker stops waiting after 50 / 5 + 120 = 130 s, and this wait
    // ends after 200 / 20 + 180 = 190 s.
    if (!waitFor([&] { return ready == workerCount; }, int64_t((o.clients / o.joinRate + 180) * 1000))) {
        std::fprintf(stderr, "classroom_load: the workers did not get ready\n");
        return 1;
    }
    std::printf("%d of %d students in the room; the class starts\n", entered, o.clients);
    std::fflush(stdout);

    // The class: the teacher speaks at the rate, each message stamped.
    const qint64 pid = serverPid(server);
    const ProcessUsage serverStart = ProcessUsage::of(pid);
    const int64_t startNs = nowNs();
    const int total = int(o.rate * o.seconds);
    int nextSeq = 0;
    QTimer speaker;
    speaker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&speaker, &QTimer::timeout, [&] {
        // Derived from the elapsed time and not from the ticks, so a late tick catches up and the
        // rate holds. At 20 per second, 0.26 s into the class gives int(5.2) + 1 = 6, so numbers 0
        // to 5 have been sent; the + 1 sends the first message at once.
        const int due = std::min(total, int(double(nowNs() - startNs) / 1e9 * o.rate) + 1);
        while (nextSeq < due)
            teacher.send(nextSeq++);
    });
    speaker.start(2);

    Restart restart;
    std::thread restarter;
    // A restart time outside the class is ignored: no thread is started and the times stay 0.
    if (o.restartAt >= 0 && o.restartAt < o.seconds) {
        // Runs on its own thread so that the teacher's timer keeps firing while the server stops
        // and starts.
        restarter = std::thread([&] {
            // startNs comes from CLOCK_MONOTONIC, so this relies on steady_clock counting from the
            // same origin, as it does in the usual Linux standard libraries.
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
                std::chrono::nanoseconds(startNs + int64_t(o.restartAt) * 1000000000)));
            // Taken before the stop, and the other time after the start, so the span covers both.
            // The start is not tried when the stop fails, but the up time is set either way.
            restart.downNs = nowNs();
            const bool ok = server.stop() && server.start();
            restart.upNs = nowNs();
            restart.failed = !ok;
        });
    }
    std::vector<double> loads;
    QTimer loadSampler;
    QObject::connect(&loadSampler, &QTimer::timeout,
                     [&] { loads.push_back(loadAverage().section(QLatin1Char(' '), 0, 0).toDouble()); });
    // Fires only while events are being handled, which from here on happens inside the waitFor
    // calls.
    loadSampler.start(10000);

    waitFor([&] { return nextSeq >= total; }, int64_t(o.seconds + 60) * 1000);
    speaker.stop();
    // Must come before the restart times are used and before the pid is read again; destroying a
    // thread that was not joined would also end the program.
    if (restarter.joinable())
        restarter.join();
    const ProcessUsage serverEnd = ProcessUsage::of(serverPid(server));
    // A server that fell behind still holds messages: wait until the teacher
    // has the room's answer to every one (they queue behind the deliveries),
    // within a limit, then the drain time.
    const int64_t endSendNs = nowNs();
    const bool answered = waitFor(
        [&] {
            // Runs under the teacher's lock, so it only scans. One message that never gets a code
            // keeps the wait going up to the limit.
            bool all = true;
            teacher.read([&](const ClientRecord &r) {
                for (const auto &sent : r.sent)
                    all = all && sent.second.second != 0;
            });
            return all;
        },
        int64_t(o.catchUpSeconds) * 1000);
    std::printf("the server answered the teacher's last message %.1f s after it was due%s\n",
                double(nowNs() - endSendNs) / 1e9, answered ? "" : " (gave up waiting)");
    waitFor([] { return false; }, int64_t(o.drainSeconds) * 1000);
    // Includes the catch-up and drain waits, not only the time in which the teacher spoke.
    const double classSeconds = double(nowNs() - startNs) / 1e9;
    std::printf("load average at the end: %s (1-minute average sampled every 10 s during the class: mean %.1f, max "
                "%.1f, on %d cores)\n",
                qPrintable(loadAverage()),
                loads.empty() ? NAN : std::accumulate(loads.begin(), loads.end(), 0.0) / double(loads.size()),
                loads.empty() ? NAN : *std::max_element(loads.begin(), loads.end()), QThread::idealThreadCount());

    for (auto &w : workers)
        w->write("stop\n");
    std::map<int, StudentResult> students;
    double cpuMs = 0, rssKb = 0, clientRssKb = 0;
    for (size_t w = 0; w < workers.size(); ++w) {
        // The worker writes its file just before it ends, so the file is read only after this
        // wait.
        workers[w]->waitForFinished(120000);
        WorkerResult worker;
        // One missing slice ends the run, since its students would silently drop out of the
        // figures.
        if (!readResults(resultFiles[w], students, worker)) {
            std::fprintf(stderr, "classroom_load: worker %zu wrote no results\n", w);
            return 1;
        }
        cpuMs += worker.cpuMs;
        rssKb += double(worker.rssKb);
        clientRssKb += double(worker.rssKb - worker.baseRssKb);
    }

    ClientRecord teacherRecord;
    // The teacher is still connected and its callbacks can change the record, so the report works
    // on a copy taken under the lock.
    teacher.read([&](const ClientRecord &r) { teacherRecord = r; });
    Report(students, teacherRecord, restart).print();
    if (restart.failed)
        std::printf("the server restart FAILED\n");
    const double n = double(o.clients);
    // Milliseconds per second of class, divided by 10, is a percentage: 3000 ms over 600 s is 5 ms
    // per second, or 0.5 % of a core. The first memory figure leaves out what the process held
    // before it had clients; the second includes it.
    std::printf("per client: %.0f ms CPU from login to the end, %.0f s class (%.2f %% of one core), %.1f MB "
                "resident (%.1f MB with its process's share; %zu processes)\n",
                cpuMs / n, classSeconds, cpuMs / n / classSeconds / 10.0, clientRssKb / n / 1024.0, rssKb / n / 1024.0,
                workers.size());
    // After a restart the two readings belong to different processes, so their difference would
    // mean nothing and the line is left out.
    if (!restart.downNs)
        std::printf("server: %.0f ms CPU during the class (%.0f %% of one core), %.1f MB resident\n",
                    serverEnd.cpuMs - serverStart.cpuMs, (serverEnd.cpuMs - serverStart.cpuMs) / classSeconds / 10.0,
                    double(serverEnd.rssKb) / 1024.0);
    return 0;
}

} // namespace classroom_load
