// A worker process: a slice of the students. It logs them in at its share
// of the join rate, says "ready" on its standard output once every one of
// them is in the room (or has failed), lets its speaking students talk, and
// on "stop" from its standard input writes what each student saw to the
// result file and ends.

#include "load_client.h"
#include "load_options.h"
#include "process_usage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace classroom_load {

namespace {

void writeClient(QTextStream &out, int number, const ClientRecord &r)
{
    out << "client " << number << " login " << r.loginNs << " failed " << int(r.enterFailed) << " entered";
    for (int64_t t : r.enteredNs)
        out << ' ' << t;
    out << " disconnects " << r.disconnectNs.size() << '\n';
    // Delay of each teacher message by number, -1 when it never came.
    out << "teacher " << number;
    for (size_t seq = 0; seq < r.teacherDelayMs.size(); ++seq)
        out << ' ' << (r.teacherCount[seq] ? QString::number(r.teacherDelayMs[seq], 'f', 2) : QStringLiteral("-1"));
    out << '\n';
    int duplicates = 0;
    for (uint8_t c : r.teacherCount)
        duplicates += c > 1 ? c - 1 : 0;
    out << "teacherdup " << number << ' ' << duplicates << '\n';
    out << "heard " << number;
    for (const auto &s : r.studentSeen)
        out << ' ' << s.first.first << ':' << s.first.second << ':' << s.second.first << ':'
            << QString::number(s.second.second, 'f', 2);
    out << '\n';
    out << "said " << number;
    for (const auto &s : r.sent)
        out << ' ' << s.first << ':' << s.second.first << ':' << s.second.second;
    out << '\n';
}

} // namespace

int runWorker(const Options &o)
{
    const ProcessUsage base = ProcessUsage::now();
    const nim_backend::XmppSettings settings = clientSettings(o.port);
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < o.count; ++i)
        clients.push_back(std::make_unique<LoadClient>(o.first + i, settings, kRoomId));

    int joined = 0;
    QTimer joinTimer;
    joinTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&joinTimer, &QTimer::timeout, [&] {
        if (joined == o.count)
            return joinTimer.stop();
        clients[size_t(joined)]->join(studentAccount(o.first + joined).toStdString(), kPassword);
        ++joined;
    });
    joinTimer.start(std::max(1, int(1000.0 / o.joinRate)));

    // Speaking students start once the whole slice is in, each at its own
    // moment within the interval.
    std::vector<std::unique_ptr<QTimer>> talkTimers;
    std::mt19937 random(unsigned(o.first));
    auto startTalking = [&] {
        for (int i = 0; i < o.count && o.first + i < o.talkers; ++i) {
            auto timer = std::make_unique<QTimer>();
            LoadClient *client = clients[size_t(i)].get();
            auto seq = std::make_shared<int>(0);
            QObject::connect(timer.get(), &QTimer::timeout, [client, seq] { client->send((*seq)++); });
            const int interval = int(o.talkEvery * 1000);
            QTimer::singleShot(std::uniform_int_distribution<int>(0, interval)(random), timer.get(),
                               [t = timer.get(), interval] { t->start(interval); });
            talkTimers.push_back(std::move(timer));
        }
    };

    QTimer readiness;
    const int64_t readyDeadlineNs = nowNs() + int64_t((o.count / o.joinRate + 120) * 1e9);
    QObject::connect(&readiness, &QTimer::timeout, [&] {
        int entered = 0, failed = 0;
        for (const auto &c : clients) {
            c->read([&](const ClientRecord &r) {
                entered += !r.enteredNs.empty();
                failed += r.enteredNs.empty() && r.enterFailed;
            });
        }
        if (joined < o.count || (entered + failed < o.count && nowNs() < readyDeadlineNs))
            return;
        readiness.stop();
        std::printf("ready %d %d\n", entered, failed);
        std::fflush(stdout);
        startTalking();
    });
    readiness.start(100);

    // "stop" on standard input ends the run.
    std::thread input([] {
        std::string line;
        while (std::getline(std::cin, line) && line != "stop") {
        }
        QMetaObject::invokeMethod(
            qApp, [] { qApp->quit(); }, Qt::QueuedConnection);
    });
    input.detach();

    QCoreApplication::exec();
    talkTimers.clear();

    const ProcessUsage end = ProcessUsage::now();
    QFile file(o.result);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "classroom_load: cannot write %s\n", qPrintable(o.result));
        return 1;
    }
    QTextStream out(&file);
    out << "worker " << o.first << ' ' << o.count << " cpu_ms " << (end.cpuMs - base.cpuMs) << " rss_kb " << end.rssKb
        << " base_rss_kb " << base.rssKb << '\n';
    for (int i = 0; i < o.count; ++i)
        clients[size_t(i)]->read([&](const ClientRecord &r) { writeClient(out, o.first + i, r); });
    out.flush();
    file.close();
    std::printf("done\n");
    std::fflush(stdout);
    // The clients' threads end with their backends; no logout, like a
    // closed laptop lid, which the server sees as a dropped link.
    std::_Exit(0);
}

} // namespace classroom_load
