// A full classroom under load (figures, not a test): N students, each its own
// XMPP client, in one room of a private Prosody, a teacher sending R messages
// a second and a few students speaking now and then; optionally the server
// is restarted mid-class. See --help.
//
// The SDK libraries hold one client per process, so the students live in
// worker processes (this program with --worker), each holding many clients
// of the XMPP backend class, one connection and one thread per client,
// driven through the same calls the SDK's C functions make. The teacher is
// such a client inside the coordinating process.

#include "load_options.h"
#include "xmpp_peer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace classroom_load {

QString studentAccount(int number)
{
    return QStringLiteral("student%1").arg(number);
}

nim_backend::XmppSettings clientSettings(int port)
{
    return xmpp_test::ProsodyServer::settingsFor(port); // with the product's reconnect pacing
}

Options parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A classroom of many XMPP clients under load, with figures."));
    parser.addHelpOption();
    const QCommandLineOption clients(QStringLiteral("clients"), QStringLiteral("Students (200)."), QStringLiteral("n"));
    const QCommandLineOption rate(QStringLiteral("rate"), QStringLiteral("Teacher messages per second (20)."),
                                  QStringLiteral("r"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of the class (600)."),
                                     QStringLiteral("s"));
    const QCommandLineOption restartAt(QStringLiteral("restart-at"),
                                       QStringLiteral("Restart the server this many seconds into the class."),
                                       QStringLiteral("s"));
    const QCommandLineOption talkers(QStringLiteral("talkers"), QStringLiteral("Students who speak (5)."),
                                     QStringLiteral("n"));
    const QCommandLineOption talkEvery(QStringLiteral("talk-every"),
                                       QStringLiteral("Seconds between two messages of a speaking student (10)."),
                                       QStringLiteral("s"));
    const QCommandLineOption perWorker(QStringLiteral("per-worker"), QStringLiteral("Students per process (50)."),
                                       QStringLiteral("n"));
    const QCommandLineOption joinRate(QStringLiteral("join-rate"), QStringLiteral("Logins per second (20)."),
                                      QStringLiteral("r"));
    const QCommandLineOption drain(QStringLiteral("drain"),
                                   QStringLiteral("Seconds to wait after the last message (5)."), QStringLiteral("s"));
    const QCommandLineOption catchUp(
        QStringLiteral("catch-up"),
        QStringLiteral("At most this many seconds for a server that fell behind to answer the teacher (300)."),
        QStringLiteral("s"));
    const QCommandLineOption worker(QStringLiteral("worker"), QStringLiteral("Internal: run a worker."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Internal."), QStringLiteral("port"));
    const QCommandLineOption first(QStringLiteral("first"), QStringLiteral("Internal."), QStringLiteral("n"));
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("Internal."), QStringLiteral("n"));
    const QCommandLineOption result(QStringLiteral("result"), QStringLiteral("Internal."), QStringLiteral("file"));
    parser.addOptions({clients, rate, seconds, restartAt, talkers, talkEvery, perWorker, joinRate, drain, catchUp,
                       worker, port, first, count, result});
    parser.process(arguments);

    Options o;
    auto number = [&](const QCommandLineOption &option, auto &target, double min) {
        if (!parser.isSet(option))
            return;
        bool ok = false;
        const double value = parser.value(option).toDouble(&ok);
        if (!ok || value < min) {
            std::fprintf(stderr, "classroom_load: bad --%s\n", qPrintable(option.names().first()));
            std::exit(2);
        }
        target = static_cast<std::decay_t<decltype(target)>>(value);
    };
    number(clients, o.clients, 1);
    number(rate, o.rate, 0.01);
    number(seconds, o.seconds, 1);
    number(restartAt, o.restartAt, 0);
    number(talkers, o.talkers, 0);
    number(talkEvery, o.talkEvery, 0.1);
    number(perWorker, o.perWorker, 1);
    number(joinRate, o.joinRate, 0.1);
    number(drain, o.drainSeconds, 0);
    number(catchUp, o.catchUpSeconds, 0);
    o.worker = parser.isSet(worker);
    number(port, o.port, 1);
    number(first, o.first, 0);
    number(count, o.count, 1);
    o.result = parser.value(result);
    return o;
}

} // namespace classroom_load

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const classroom_load::Options options = classroom_load::parseOptions(app.arguments());
    return options.worker ? classroom_load::runWorker(options) : classroom_load::runCoordinator(options);
}
