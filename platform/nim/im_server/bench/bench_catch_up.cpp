// Figures of the read-back of private messages after a lost link, against a
// private Prosody on this machine (not a test): a partner writes a backlog
// while the student's link alone is down; once he is back, how long until
// the whole backlog is handed to his client, in how many pages, and how late
// the calling (GUI) thread's timer ran meanwhile.
//   bench_catch_up [backlog, default 2000]

#include "backlog_writer.h"
#include "link_relay.h"
#include "xmpp_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

using namespace xmpp_test;

namespace {

const QString kPassword = QStringLiteral("pw");

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int backlog = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;

    ProsodyServer server;
    if (!server.start() || !server.addUsers({"student", "mate"}, kPassword)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    LinkRelay relay(server.clientPort());
    nim_backend::XmppSettings through = server.settings();
    through.port = relay.port();
    through.reconnectDelayMs = 10 * 60 * 1000;
    Peer student(through);
    std::atomic<int> handed{0};
    std::atomic<int> batches{0};
    // Read on the backend's thread, as the handing out goes on there.
    std::atomic<int64_t> reloginCalledNs{0};
    std::atomic<qint64> lastHandedMs{0}; // since the relogin call
    auto noteHanded = [&](int count) {
        handed += count;
        if (const int64_t since = reloginCalledNs.load())
            lastHandedMs = (nowNs() - since) / 1000000;
    };
    student.callThen<nim_api::NoArgs, nim_api::IMMessageListResult>("nim_talk_reg_receive_msgs_cb", nim_api::NoArgs(),
                                                                    [&](const nim_api::IMMessageListResult &batch) {
                                                                        noteHanded(int(batch.messages.size()));
                                                                        ++batches;
                                                                    });
    student.callThen<nim_api::NoArgs, nim::IMMessage>("nim_talk_reg_receive_cb", nim_api::NoArgs(),
                                                      [&](const nim::IMMessage &) { noteHanded(1); });
    if (!student.login("student", kPassword.toStdString())) {
        std::fprintf(stderr, "the student did not sign in\n");
        return 1;
    }
    nim_api::SessionListResult sessions; // his first connection's archive is known once they came
    student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions);

    const size_t losses = student.count("nim_client_reg_disconnect_cb");
    relay.cut();
    if (!student.waitEvent<nim_api::NoResult>("nim_client_reg_disconnect_cb", losses,
                                              [](const nim_api::NoResult &) { return true; })) {
        std::fprintf(stderr, "the link was not found lost\n");
        return 1;
    }
    QElapsedTimer writing;
    writing.start();
    if (!writeBacklog(server.settings(), QStringLiteral("mate"), kPassword, backlog)) {
        std::fprintf(stderr, "the backlog was not written\n");
        return 1;
    }
    std::printf("backlog of %d written and archived in %lld ms\n", backlog, writing.elapsed());

    // The calling thread's timer every 10 ms: how late its ticks come while
    // the backend reads on its own thread.
    QElapsedTimer sinceTick;
    qint64 worstGap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { worstGap = std::max(worstGap, sinceTick.restart()); });

    const size_t relogins = student.count("nim_client_reg_auto_relogin_cb");
    QElapsedTimer catchingUp;
    catchingUp.start();
    reloginCalledNs = nowNs();
    sinceTick.start();
    tick.start();
    student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
    const bool back =
        student.waitEvent<nim::LoginRes>("nim_client_reg_auto_relogin_cb", relogins,
                                         [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; });
    const qint64 relogin = catchingUp.elapsed();
    // The read ends by itself; what it did not hand out by then never comes.
    const bool whole = QTest::qWaitFor([&] { return handed.load() >= backlog; }, 120000);
    const qint64 total = lastHandedMs.load();
    tick.stop();
    if (!back) {
        std::fprintf(stderr, "the student did not come back\n");
        return 1;
    }
    std::printf("back online after %lld ms; %d of %d messages handed %s in %lld ms, in %d batches "
                "(%.1f ms a batch after the relogin)\n",
                relogin, handed.load(), backlog, whole ? "(whole)" : "(NOT whole)", total, batches.load(),
                batches.load() > 0 ? double(total - relogin) / batches.load() : 0.0);
    std::printf("the calling thread's 10 ms timer came at most %lld ms late meanwhile\n",
                std::max<qint64>(0, worstGap - 10));
    server.stop();
    return whole ? 0 : 2;
}
