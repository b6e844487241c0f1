#pragma once

#include <nim/xmpp_backend.h>

#include <QString>

namespace classroom_load {

constexpr qint64 kRoomId = 3001;
constexpr const char *kPassword = "load-pw";

struct Options
{
    int clients = 200;        // students
    double rate = 20;         // teacher messages per second
    int seconds = 600;        // length of the class, after everyone entered
    int restartAt = -1;       // seconds into the class; -1: no restart
    int talkers = 5;          // students 0..talkers-1 speak now and then
    double talkEvery = 10;    // seconds between two messages of one talker
    int perWorker = 50;       // students per worker process
    double joinRate = 20;     // logins per second, over all workers
    int drainSeconds = 5;     // wait after the last message before counting
    int catchUpSeconds = 300; // at most this long for a server that fell behind to answer first
    // Worker only.
    bool worker = false;
    int port = 0;
    int first = 0;
    int count = 0;
    QString result;
};

// The program's options; on a bad option prints the usage and exits.
Options parseOptions(const QStringList &arguments);

int runCoordinator(const Options &options);
int runWorker(const Options &options);

QString studentAccount(int number);
// What every client of the run connects with: the private server's port,
// its test CA, the product's reconnect pacing.
nim_backend::XmppSettings clientSettings(int port);

} // namespace classroom_load
