// Figures of the XMPP backend against a private Prosody on this machine
// (not a test): login to room entered, the round trip of a room message
// between two clients, and how many messages per second one room carries to
// 20 listening clients without loss.
//   bench_xmpp [round trips, default 1000] [messages to 20 listeners, default 500]

#include "xmpp_peer.h"

#include <nim/nim_json.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace xmpp_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr qint64 kRoom = 2001;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Waits without the event loop (the backends have their own threads).
bool waitCount(const Peer &peer, const char *registration, size_t count, int timeoutMs = 30000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (peer.count(registration) < count) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

void send(Peer &peer, int i)
{
    nim_chatroom::ChatRoomMessage m;
    m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
    m.client_msg_id_ = "bench-" + std::to_string(i);
    m.msg_attach_ = "message " + std::to_string(i);
    peer.call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
        "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kRoom, nim_json::chatRoomMessageToJson(m)});
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int roundTrips = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int burst = argc > 2 ? std::max(1, atoi(argv[2])) : 500;
    constexpr int kListeners = 20;

    ProsodyServer server;
    if (!server.start() || !server.makeRoom(kRoom, QStringLiteral("sender"))) {
        std::fprintf(stderr, "bench_xmpp: the server did not start\n");
        return 1;
    }
    server.addUser(QStringLiteral("sender"), QStringLiteral("pw"));
    for (int i = 0; i < kListeners; ++i)
        server.addUser(QStringLiteral("listener%1").arg(i), QStringLiteral("pw"));

    // Login to room entered, per client.
    Peer sender(server.settings());
    std::vector<std::unique_ptr<Peer>> listeners;
    std::vector<double> entries;
    auto t0 = Clock::now();
    if (!sender.login("sender", "pw") || !sender.enter(kRoom)) {
        std::fprintf(stderr, "bench_xmpp: the sender could not enter\n");
        return 1;
    }
    entries.push_back(ms(Clock::now() - t0));
    for (int i = 0; i < kListeners; ++i) {
        listeners.push_back(std::make_unique<Peer>(server.settings()));
        t0 = Clock::now();
        if (!listeners.back()->login("listener" + std::to_string(i), "pw") || !listeners.back()->enter(kRoom)) {
            std::fprintf(stderr, "bench_xmpp: listener %d could not enter\n", i);
            return 1;
        }
        entries.push_back(ms(Clock::now() - t0));
    }
    std::printf("login to room entered: median %.1f ms, max %.1f ms (%zu clients)\n", percentile(entries, 0.5),
                percentile(entries, 1.0), entries.size());

    // Round trips: one message at a time from the sender to the first listener.
    Peer &receiver = *listeners.front();
    const char *received = "nim_chatroom_reg_receive_msg_cb";
    std::vector<double> trips;
    for (int i = 0; i < roundTrips; ++i) {
        const size_t before = receiver.count(received);
        t0 = Clock::now();
        send(sender, i);
        if (!waitCount(receiver, received, before + 1)) {
            std::fprintf(stderr, "bench_xmpp: message %d lost\n", i);
            return 1;
        }
        trips.push_back(ms(Clock::now() - t0));
    }
    std::printf("room message sender -> receiver: median %.2f ms, 99th percentile %.2f ms (%d messages)\n",
                percentile(trips, 0.5), percentile(trips, 0.99), roundTrips);

    // A burst to 20 listeners: all sent at once, time until every listener
    // has every message.
    std::vector<size_t> start;
    for (const auto &l : listeners)
        start.push_back(l->count(received));
    t0 = Clock::now();
    for (int i = 0; i < burst; ++i)
        send(sender, roundTrips + i);
    size_t lost = 0;
    for (size_t i = 0; i < listeners.size(); ++i) {
        if (!waitCount(*listeners[i], received, start[i] + burst, 120000))
            lost += start[i] + burst - listeners[i]->count(received);
    }
    const double seconds = ms(Clock::now() - t0) / 1000.0;
    std::printf("burst of %d messages to %d listeners: %.1f s, %.0f messages/s per room (%.0f deliveries/s), "
                "%zu lost\n",
                burst, kListeners, seconds, burst / seconds, burst * kListeners / seconds, lost);
    return lost == 0 ? 0 : 2;
}
