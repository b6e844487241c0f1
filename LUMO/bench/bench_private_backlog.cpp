// Figures, not a test: how long a backlog of private messages takes to reach
// the student's client, the whole road at once. The real adapter and its
// windows in this process against the local demo school (its web API and
// Prosody, as the e2e test starts them); a classmate on a plain XMPP client
// writes N messages (default 2000) to the student:
//   --signed-out (the default): while he is signed out (a sign-out starts a
//       new process, as this one is); then he signs in through the login
//       window;
//   --outage: while his link alone is down (a relay between him and the
//       server cut and refusing); then the relay lets him back.
// It prints the split of the time from the sign-in (or from the moment his
// connection passes again):
//   server:   writing and archiving the backlog (before the clock starts);
//   backend:  until the IM layer has handed the last message to the bridge
//             (its session change for the classmate names the last one);
//   bridge:   how many receive and session-change signals reached the
//             main thread, and the time spent in the shell's handling of them;
//   session list: until the classmate's row in the home window's session
//             list shows the last message (after an outage, with all of the
//             backlog unread);
// and how late the main thread's 10 ms timer came at worst meanwhile (the
// window's answer). Run it through LUMO/bench/bench_private_backlog.sh,
// which gives it a virtual X screen and private home, runtime and session bus
// folders, on a build without sanitizers (build-rel).
//   bench_private_backlog [count] [--signed-out | --outage]

#include "demo_school.h"
#include "link_relay.h"

#include "../home_pages.h"
#include "../shell_fixture.h"

#include <home_frame/home_frame.h>
#include <lumo_shell/start_up.h>
#include <msg_bridge/msg_bridge.h>
#include <test_support/wait_for.h>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPingIq.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSslCertificate>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kWaitMs = lumo_test::kWaitMs;
constexpr int kBacklogWaitMs = 180000;
constexpr int kAccidRole = 256;
constexpr int kLastTextRole = 261;
constexpr int kUnreadRole = 262;

bool fail(const QString &why)
{
    std::fprintf(stderr, "bench_private_backlog: %s\n", qPrintable(why));
    return false;
}

// Waits in an event loop of its own, as the client's main thread runs: a
// test's wait (QTest::qWaitFor) sleeps between its rounds, and every call
// the IM layer makes to the main thread would wait for that sleep.
template<class Predicate>
bool waitInLoop(Predicate predicate, int timeoutMs)
{
    if (predicate())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (predicate())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return predicate();
}

void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    waitInLoop([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

QString lastText(int count)
{
    return QStringLiteral("backlog %1").arg(count - 1);
}

class PrivateBacklog
{
public:
    PrivateBacklog(int count, bool outage)
        : m_count(count)
        , m_outage(outage)
    {}

    ~PrivateBacklog()
    {
        MainApapter::resetForTesting();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!m_previousFolder.isEmpty())
            QDir::setCurrent(m_previousFolder);
        m_folder.reset();
        m_relay.reset();
        if (m_school)
            m_school->stop();
    }

    bool run()
    {
        if (!startSchool() || !startClient())
            return false;
        if (!m_outage)
            return writeBacklog() && watch([this] { return signIn(); });
        if (!signIn())
            return false;
        spinFor(2000); // his first connection's lists have come
        connectBridge();
        m_relay->refuse(true);
        m_relay->cut();
        spinFor(500);
        const int passedBefore = m_relay->passed();
        if (!writeBacklog())
            return false;
        m_relay->refuse(false);
        // The clock starts as his next attempt passes (the backend tries
        // again after a delay that grows while the link stays down).
        return watch([this, passedBefore] {
            const bool back = waitInLoop([&] { return m_relay->passed() > passedBefore; }, 60000);
            m_clock.start();
            return back || fail(QStringLiteral("he did not come back"));
        });
    }

private:
    bool startSchool()
    {
        m_school =
            std::make_unique<e2e::DemoSchool>(QStringLiteral(LUMO_DEMO_SCHOOL), QStringLiteral(LUMO_MEDIA_SERVER));
        QString why;
        if (!m_school->start(&why))
            return fail(why);
        const QJsonObject xmpp = m_school->json().value(QStringLiteral("xmpp")).toObject();
        m_xmppPort = xmpp.value(QStringLiteral("port")).toInt();
        m_domain = xmpp.value(QStringLiteral("domain")).toString();
        return true;
    }

    bool startClient()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        if (!m_folder->isValid())
            return fail(QStringLiteral("no program folder"));
        QMap<QString, QString> config = m_school->clientConfig();
        if (m_outage) {
            m_relay = std::make_unique<xmpp_test::LinkRelay>(m_xmppPort);
            config.insert(QStringLiteral("im/xmppPort"), QString::number(m_relay->port()));
        }
        m_folder->writeConfig(config);
        if (!QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                         m_folder->filePath(QStringLiteral("resources"))))
            return fail(QStringLiteral("no skin folder (LUMO_SKIN_FOLDER)"));
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_folder->path());
        m_adapter = shell_test::adapterWithSeams(m_tips, m_starts);
        m_adapter->LoginFormShow();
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
        m_clock.start();
        QTest::mouseClick(login->findChild<QAbstractButton *>(QStringLiteral("btnAccountLogin")), Qt::LeftButton);
        if (!waitInLoop([] { return home_pages::current() == QLatin1String(home_pages::kLesson); }, kWaitMs))
            return fail(QStringLiteral("no lesson page after signing in"));
        m_lessonPageMs = m_clock.elapsed();
        connectBridge();
        return true;
    }

    // The bridge's signals, counted on the main thread after the shell's
    // own slots (connected earlier) have run.
    void connectBridge()
    {
        MsgBridge *im = MainApapterTestAccess::im(*m_adapter);
        if (im == nullptr || m_bridgeConnected)
            return;
        m_bridgeConnected = true;
        const QString classmate = m_school->account(QStringLiteral("classmate1")).imAccount;
        QObject::connect(im, &MsgBridge::signal_ReceiveMsgAck, [this](const IM_help::IMMsg &) {
            ++m_received;
            m_lastReceivedMs = m_clock.elapsed();
        });
        QObject::connect(im, &MsgBridge::signal_SessionChange,
                         [this, classmate](nim::NIMResCode, const nim::SessionData &session) {
                             ++m_sessionChanges;
                             if (QString::fromStdString(session.id_) == classmate)
                                 m_classmateChangesMs << m_clock.elapsed();
                             if (QString::fromStdString(session.id_) == classmate &&
                                 QString::fromStdString(session.msg_content_) == lastText(m_count))
                                 m_backendLastMs = m_backendLastMs < 0 ? m_clock.elapsed() : m_backendLastMs;
                         });
    }

    // The classmate, on a plain XMPP client on this thread: the backlog in
    // one go, then a ping whose answer says the server has archived it all.
    bool writeBacklog()
    {
        const e2e::SchoolAccount mate = m_school->account(QStringLiteral("classmate1"));
        const QString imPassword = m_school->json()
                                       .value(QStringLiteral("accounts"))
                                       .toObject()
                                       .value(QStringLiteral("classmate1"))
                                       .toObject()
                                       .value(QStringLiteral("imPassword"))
                                       .toString();
        const QString to = m_school->account(QStringLiteral("student")).imAccount + QLatin1Char('@') + m_domain;
        QXmppClient client;
        QXmppConfiguration config;
        config.setUser(mate.imAccount);
        config.setDomain(m_domain);
        config.setHost(QStringLiteral("127.0.0.1"));
        config.setPort(m_xmppPort);
        config.setPassword(imPassword);
        config.setResource(QStringLiteral("backlog-writer"));
        config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
        config.setCaCertificates(
            QSslCertificate::fromPath(m_school->json().value(QStringLiteral("ca")).toString(), QSsl::Pem));
        config.setAutoReconnectionEnabled(false);
        bool online = false;
        QObject::connect(&client, &QXmppClient::connected, [&] { online = true; });
        client.connectToServer(config);
        if (!lumo_test::waitFor([&] { return online; }, kWaitMs))
            return fail(QStringLiteral("the classmate could not sign in to the IM server"));
        QElapsedTimer writing;
        writing.start();
        for (int i = 0; i < m_count; ++i) {
            QXmppMessage message(QString(), to, QStringLiteral("backlog %1").arg(i));
            message.setType(QXmppMessage::Chat);
            if (!client.sendPacket(message))
                return fail(QStringLiteral("the backlog could not be sent"));
        }
        QXmppPingIq ping;
        ping.setTo(m_domain);
        bool answered = false;
        QObject::connect(&client, &QXmppClient::iqReceived,
                         [&](const QXmppIq &iq) { answered |= iq.id() == ping.id(); });
        client.sendPacket(ping);
        if (!lumo_test::waitFor([&] { return answered; }, kBacklogWaitMs))
            return fail(QStringLiteral("the server did not take the backlog"));
        std::printf("server: %d messages written and archived in %lld ms\n", m_count, writing.elapsed());
        std::fflush(stdout);
        client.disconnectFromServer();
        return true;
    }

    QModelIndex sessionRow() const
    {
        HomeFrame *home = MainApapterTestAccess::home(*m_adapter);
        if (home == nullptr)
            return QModelIndex();
        const QString classmate = m_school->account(QStringLiteral("classmate1")).imAccount;
        for (QAbstractItemModel *model : home->findChildren<QAbstractItemModel *>()) {
            if (qstrcmp(model->metaObject()->className(), "SessionListMode") != 0)
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data(kAccidRole).toString() == classmate)
                    return index;
            }
        }
        return QModelIndex();
    }

    // Starts the road (`start`), then measures it until the session list
    // shows the last message, or nothing more comes.
    template<class Start>
    bool watch(Start start)
    {
        QElapsedTimer sinceTick;
        qint64 worstGap = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] { worstGap = std::max(worstGap, sinceTick.restart()); });
        sinceTick.start();
        tick.start();
        m_received = m_sessionChanges = 0;
        m_backendLastMs = m_lastReceivedMs = -1;
        m_classmateChangesMs.clear();
        if (!start())
            return false;
        qint64 listMs = -1;
        int unread = -1;
        const bool shown = waitInLoop(
            [&] {
                const QModelIndex row = sessionRow();
                // After an outage every message of the backlog counts.
                if (row.isValid() && row.data(kLastTextRole).toString() == lastText(m_count) &&
                    (!m_outage || row.data(kUnreadRole).toInt() >= m_count)) {
                    listMs = m_clock.elapsed();
                    unread = row.data(kUnreadRole).toInt();
                    return true;
                }
                return false;
            },
            kBacklogWaitMs);
        // Whatever else is still on its way to the shell.
        int before = -1;
        while (before != m_received + m_sessionChanges) {
            before = m_received + m_sessionChanges;
            spinFor(1000);
        }
        tick.stop();
        std::printf("%d messages written %s\n", m_count,
                    m_outage ? "while his link alone was down (times from his connection passing again)"
                             : "while he was signed out (times from the sign-in)");
        if (!m_outage)
            std::printf("  sign-in to the lesson page: %lld ms\n", m_lessonPageMs);
        std::printf("  backend: the last message handed to the bridge after %lld ms\n", m_backendLastMs);
        // A catch-up tells the classmate's row once a page: the pages'
        // pace is the server's and the backend's share.
        QStringList changes;
        for (int i = 0; i < m_classmateChangesMs.size(); ++i)
            changes << QString::number(m_classmateChangesMs[i] - (i > 0 ? m_classmateChangesMs[i - 1] : 0));
        std::printf("  backend: the classmate's row changed %d times, after (ms since the one before) %s\n",
                    int(m_classmateChangesMs.size()), qPrintable(changes.join(QLatin1Char(' '))));
        std::printf("  bridge: %d received messages (the last after %lld ms) and %d session changes reached the "
                    "main thread\n",
                    m_received, m_lastReceivedMs, m_sessionChanges);
        std::printf("  session list: the classmate's row shows \"%s\" %s after %lld ms, %d unread\n",
                    qPrintable(lastText(m_count)), shown ? "(shown)" : "(NOT shown)", listMs, unread);
        std::printf("  the main thread's 10 ms timer came at most %lld ms late meanwhile\n",
                    std::max<qint64>(0, worstGap - 10));
        std::fflush(stdout);
        return shown;
    }

    const int m_count;
    const bool m_outage;
    std::unique_ptr<xmpp_test::LinkRelay> m_relay;
    bool m_bridgeConnected = false;
    std::unique_ptr<e2e::DemoSchool> m_school;
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::shared_ptr<shell_test::ScriptedTips::State> m_tips = std::make_shared<shell_test::ScriptedTips::State>();
    std::shared_ptr<QVector<shell_test::RecordingLauncher::Start>> m_starts =
        std::make_shared<QVector<shell_test::RecordingLauncher::Start>>();
    MainApapter *m_adapter = nullptr;
    QString m_previousFolder;
    QString m_domain;
    int m_xmppPort = 0;
    QElapsedTimer m_clock;
    qint64 m_lessonPageMs = -1;
    qint64 m_backendLastMs = -1;
    qint64 m_lastReceivedMs = -1;
    int m_received = 0;
    int m_sessionChanges = 0;
    QVector<qint64> m_classmateChangesMs;
};

} // namespace

int main(int argc, char *argv[])
{
    // As the client's own main does, before any thread starts.
    start_up::limitMallocArenas();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool outage = arguments.removeAll(QStringLiteral("--outage")) > 0;
    arguments.removeAll(QStringLiteral("--signed-out"));
    const int count = arguments.isEmpty() ? 2000 : arguments.first().toInt();
    if (count < 1 || arguments.size() > 1) {
        std::fprintf(stderr, "usage: bench_private_backlog [count >= 1] [--signed-out | --outage]\n");
        return 2;
    }
    PrivateBacklog bench(count, outage);
    return bench.run() ? 0 : 1;
}
