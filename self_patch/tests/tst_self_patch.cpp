/*
 * Runs the update check against a local server in a temporary program folder and compares the
 * signals, opened pages and started processes with what each case expects. init builds the folder
 * and a Recorder and routes web addresses to it instead of a browser; a typical case then writes
 * its configuration, obtains the object through start, queues a request and spins the event loop
 * until an outcome arrives. cleanup destroys the singleton, so no version, offer or thread carries
 * over to the next case.
 */
#include <self_patch/self_patch.h>

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QtTest>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

// Lets the answer travel as a column of a data table, which stores values in QVariant.
Q_DECLARE_METATYPE(CannedAnswer)

namespace {

// How long an answer over TLS may take on a loaded machine under the
// sanitizers (the wait ends as soon as it is there).
constexpr int kAnswerWaitMs = lumo_test::kWaitMs;

// A complete offer with force set, newer than an installed 4.0.2 by its third section (3 against
// 2).
const QByteArray kNewerDocument =
    "{\"version\":\"4.0.3\",\"isforce\":1, \"updatefileurl\":\"https://update.lumo.test/pc/info.json\", "
    "\"downloadurl\":\"https://www.lumo.test/download\",\"updateinfo\":\"fixes\"}";

// Collects the signals on the test's thread, where they arrive queued.
class Recorder : public QObject
{
    Q_OBJECT
public:
    struct Offer
    {
        bool force;
        QStringList texts; // current version, update-info, download page, update text
    };

    QStringList versions;
    QList<int> networkErrors;
    QStringList dataErrors;
    QList<Offer> offers;

    // The recorder is the context of each connection, so the lambdas run on its thread and the
    // lists need no lock, whichever thread emits.
    void watch(SelfPatch *patch)
    {
        connect(patch, &SelfPatch::signal_SelfPatch_getLastVison, this, [this](const QString &v) { versions << v; });
        connect(patch, &SelfPatch::signal_SelfPatch_networkError, this, [this](int code) { networkErrors << code; });
        connect(patch, &SelfPatch::signal_SelfPatch_serverDataError, this,
                [this](const QString &text) { dataErrors << text; });
        connect(
            patch, &SelfPatch::signal_SelfPatch_startUpdate, this,
            [this](bool force, const QString &current, const QString &info, const QString &page, const QString &text) {
                offers.append({force, {current, info, page, text}});
            });
    }

    // Waiting on the sum ends at the first outcome of whatever kind, so a wrong one fails in the
    // comparison that follows instead of running into the time limit.
    int total() const { return versions.size() + networkErrors.size() + dataErrors.size() + offers.size(); }

    // The pages the browser was asked to open, and the threads that asked.
    QList<QUrl> openedPages() const
    {
        // Unlike the signal lists, the page lists can be filled on another thread, hence the lock
        // here and in openPage.
        QMutexLocker lock(&m_pagesMutex);
        return m_openedPages;
    }
    QList<QThread *> pageOpeningThreads() const
    {
        QMutexLocker lock(&m_pagesMutex);
        return m_pageOpeningThreads;
    }

public slots:
    // Called on whichever thread opens the page.
    void openPage(const QUrl &url)
    {
        QMutexLocker lock(&m_pagesMutex);
        m_openedPages << url;
        m_pageOpeningThreads << QThread::currentThread();
    }

private:
    mutable QMutex m_pagesMutex;
    QList<QUrl> m_openedPages;
    QList<QThread *> m_pageOpeningThreads;
};

} // namespace

class TestSelfPatch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<Recorder> m_recorder;

    // The update check as the client runs it: installed version set, on its
    // own thread.
    SelfPatch *start(const QString &installed)
    {
        SelfPatch *patch = SelfPatch::getInstance();
        m_recorder->watch(patch);
        // With an empty version setLocalVsion is not called: the object stays on the test's thread
        // and has no installed version.
        if (!installed.isEmpty())
            patch->setLocalVsion(installed);
        return patch;
    }

    static void request(SelfPatch *patch, const QString &url, bool updateFlag)
    {
        // Looked up by name at run time, so the slot's name and argument types must match exactly.
        // Being queued, it runs on the object's thread, or here once the event loop turns.
        QMetaObject::invokeMethod(patch, "requestLatestVison", Qt::QueuedConnection, Q_ARG(QString, url),
                                  Q_ARG(bool, updateFlag));
    }

    // Call it before the request runs, which is when the check reads these values. Without the
    // test CA the key is left out and the server's certificate has no known issuer.
    void configure(bool trustTestCa, bool allowPlainHttp = false)
    {
        QMap<QString, QString> values{{"update/allowPlainHttp", allowPlainHttp ? "true" : "false"}};
        if (trustTestCa)
            values.insert("tls/caBundle", FixtureServer::caCertificatePath());
        m_folder->writeConfig(values);
    }

    // The script writes one argument per line to a temporary name and then renames it, so a test
    // that sees arguments.txt sees it complete.
    void writeFakeUpdater()
    {
        QFile script(m_folder->filePath("SelfPatch"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.tmp\"\n"
                     "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments.txt\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_recorder = std::make_unique<Recorder>();
        // QDesktopServices calls the handler by slot name, so openPage has to stay a slot of that
        // name taking a QUrl.
        QDesktopServices::setUrlHandler("https", m_recorder.get(), "openPage");
        QDesktopServices::setUrlHandler("http", m_recorder.get(), "openPage");
    }

    void cleanup()
    {
        // The order matters: destroy ends the thread that may still emit, the handlers go before
        // the recorder they point to, and the folder goes last. This runs after each data row,
        // too.
        SelfPatch::destroy();
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        m_recorder.reset();
        m_folder.reset();
    }

    void httpsDocumentNeedsATrustedCertificate_data()
    {
        QTest::addColumn<bool>("trustTestCa");
        QTest::newRow("test CA trusted") << true;
        QTest::newRow("unknown CA") << false;
    }

    void httpsDocumentNeedsATrustedCertificate()
    {
        QFETCH(bool, trustTestCa);
        configure(trustTestCa);
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::json(kNewerDocument));
        SelfPatch *patch = start("4.0.2");

        request(patch, server.baseUrl() + "/pc/update.json", false);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->total(), 1, kAnswerWaitMs);
        // The address is https in both rows; the CA alone decides between a version and a failed
        // handshake.
        if (trustTestCa)
            QCOMPARE(m_recorder->versions, QStringList{"4.0.3"});
        else
            QCOMPARE(m_recorder->networkErrors, QList<int>{QNetworkReply::SslHandshakeFailedError});
    }

    void plainHttpDocument_data()
    {
        QTest::addColumn<bool>("allowPlainHttp");
        QTest::newRow("refused by default") << false;
        QTest::newRow("allowed by the switch") << true;
    }

    void plainHttpDocument()
    {
        QFETCH(bool, allowPlainHttp);
        configure(true, allowPlainHttp);
        FixtureServer server(FixtureServer::Scheme::Http);
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::json("{\"version\":\"4.0.3\"}"));
        SelfPatch *patch = start("4.0.2");

        request(patch, server.baseUrl() + "/pc/update.json", false);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->total(), 1, kAnswerWaitMs);
        if (allowPlainHttp) {
            QCOMPARE(m_recorder->versions, QStringList{"4.0.3"});
        } else {
            QCOMPARE(m_recorder->networkErrors, QList<int>{QNetworkReply::ProtocolUnknownError});
            // Shows that the refusal comes before sending, not from the answer.
            QCOMPARE(server.requestCount(), 0);
        }
    }

    void answerOutcomes_data()
    {
        QTest::addColumn<CannedAnswer>("answer");
        QTest::addColumn<int>("networkError");  // -1: none
        QTest::addColumn<QString>("dataError"); // empty: none
        QTest::newRow("not found") << CannedAnswer::withStatus(404) << int(QNetworkReply::ContentNotFoundError)
                                   << QString();
        QTest::newRow("connection closed")
            << CannedAnswer::closeNow() << int(QNetworkReply::RemoteHostClosedError) << QString();
        QTest::newRow("not JSON") << CannedAnswer::text("<html>busy</html>") << -1 << "<html>busy</html>";
    }

    void answerOutcomes()
    {
        QFETCH(CannedAnswer, answer);
        QFETCH(int, networkError);
        QFETCH(QString, dataError);
        configure(true);
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", answer);
        SelfPatch *patch = start("4.0.2");

        // The update flag is set, yet makes no difference: it is read only after the answer has
        // parsed as an object.
        request(patch, server.baseUrl() + "/pc/update.json", true);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->total(), 1, kAnswerWaitMs);
        if (networkError >= 0)
            QCOMPARE(m_recorder->networkErrors, QList<int>{networkError});
        else
            QCOMPARE(m_recorder->dataErrors, QStringList{dataError});
    }

    void checkOnlyRequestNeverOffersTheUpdate_data()
    {
        QTest::addColumn<bool>("updateFlag");
        QTest::newRow("check only") << false;
        QTest::newRow("update") << true;
    }

    void checkOnlyRequestNeverOffersTheUpdate()
    {
        QFETCH(bool, updateFlag);
        configure(true);
        // A working updater is in place so that a start by the check itself would leave
        // arguments.txt behind for the final test below.
        writeFakeUpdater();
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::json(kNewerDocument));
        SelfPatch *patch = start("4.0.2");

        request(patch, server.baseUrl() + "/pc/update.json", updateFlag);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->total(), 1, kAnswerWaitMs);
        if (updateFlag) {
            QCOMPARE(m_recorder->offers.size(), 1);
            QCOMPARE(m_recorder->offers.first().force, true);
            QCOMPARE(m_recorder->offers.first().texts, (QStringList{"4.0.2", "https://update.lumo.test/pc/info.json",
                                                                    "https://www.lumo.test/download", "fixes"}));
        } else {
            QCOMPARE(m_recorder->versions, QStringList{"4.0.3"});
        }
        // Only the main program starts the updater, never the check itself.
        QVERIFY(!QFile::exists(m_folder->filePath("arguments.txt")));
    }

    void startUpdateResults_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("result");
        const QByteArray addresses =
            "\"updatefileurl\":\"https://u.lumo.test/i.json\",\"downloadurl\":\"https://w.lumo.test/d\"";
        QTest::newRow("newer") << "4.0.2"
                               << "{\"version\":\"4.0.3\"," + addresses + "}" << int(SelfPatch_help::UpdateOffered);
        // Four sections, all equal, and the missing fifth counts as 0 on both sides, so nothing is
        // newer.
        QTest::newRow("same version") << "4.0.2.11"
                                      << "{\"version\":\"4.0.2.11\"," + addresses + "}"
                                      << int(SelfPatch_help::NotNewer);
        // The empty version also keeps the object on the test's thread; its code is returned first
        // although the document is complete.
        QTest::newRow("no installed version")
            << QString() << "{\"version\":\"4.0.3\"," + addresses + "}" << int(SelfPatch_help::NoCurrentVersion);
        QTest::newRow("no published version") << "4.0.2"
                                              << "{" + addresses + "}" << int(SelfPatch_help::NoPublishedVersion);
        QTest::newRow("no update-info address")
            << "4.0.2" << QByteArray("{\"version\":\"4.0.3\",\"downloadurl\":\"https://w.lumo.test/d\"}")
            << int(SelfPatch_help::MissingAddress);
        // The http address is emptied when the document is applied, so the result is the same as
        // for an absent one.
        QTest::newRow("plain http address refused")
            << "4.0.2"
            << QByteArray("{\"version\":\"4.0.3\",\"updatefileurl\":\"http://u.lumo.test/"
                          "i.json\",\"downloadurl\":\"https://w.lumo.test/d\"}")
            << int(SelfPatch_help::MissingAddress);
    }

    void startUpdateResults()
    {
        QFETCH(QString, installed);
        QFETCH(QByteArray, document);
        QFETCH(int, result);
        configure(true);
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::json(document));
        SelfPatch *patch = start(installed);

        // Check only, so the answer fills the stored offer without announcing it; the offer
        // counted below can only come from the direct call.
        request(patch, server.baseUrl() + "/pc/update.json", false);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->versions.size(), 1, kAnswerWaitMs);
        // Runs on the test's thread and reads the stored offer under the object's mutex; the
        // version signal has shown that the document was applied before.
        QCOMPARE(int(patch->startUpdate()), result);
        LUMO_WAIT_COMPARE(m_recorder->offers.size(), result == SelfPatch_help::UpdateOffered ? 1 : 0,
                          lumo_test::kWaitMs);
    }

    void startSelfPatchRunsTheUpdaterWithItsArguments()
    {
        writeFakeUpdater();
        SelfPatch *patch = start("4.0.2");
        // The space and the "&" would split or cut an argument if a shell handled the command
        // line.
        const QStringList arguments{"4.0.2", "https://update.lumo.test/pc/info file.json",
                                    "https://www.lumo.test/download?a=1&b=2"};
        patch->queueStartSelfPatch(arguments.at(0), arguments.at(1), arguments.at(2));

        const QString written = m_folder->filePath("arguments.txt");
        LUMO_WAIT_VERIFY(QFile::exists(written), lumo_test::kWaitMs, QString());
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), arguments.join('\n') + '\n');
        QVERIFY(m_recorder->openedPages().isEmpty());
    }

    // Without an updater, or with one that cannot be started, the download
    // page of the document opens instead, from the GUI thread (this one)
    // wherever the check runs.
    void updaterMissingOrNotStartableOpensTheDownloadPage_data()
    {
        QTest::addColumn<bool>("updaterThere");
        QTest::addColumn<bool>("checkStarted"); // on its own thread
        QTest::newRow("no updater") << false << true;
        QTest::newRow("updater not executable") << true << true;
        QTest::newRow("no updater, check not started") << false << false;
    }

    void updaterMissingOrNotStartableOpensTheDownloadPage()
    {
        QFETCH(bool, updaterThere);
        QFETCH(bool, checkStarted);
        configure(true);
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::json(kNewerDocument));
        SelfPatch *patch = start(checkStarted ? "4.0.2" : QString());
        QCOMPARE(patch->thread() != QThread::currentThread(), checkStarted);
        // The document must be applied first, since the fallback takes its page from the stored
        // offer.
        request(patch, server.baseUrl() + "/pc/update.json", false);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->versions.size(), 1, kAnswerWaitMs);
        if (updaterThere) {
            QFile updater(m_folder->filePath("SelfPatch"));
            QVERIFY(updater.open(QIODevice::WriteOnly));
            updater.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
            updater.close();
            // Readable and writable but not executable: the file test passes and the start fails.
            // If it did run, it would leave "ran" behind.
            QVERIFY(updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        }

        // The page address given here differs from the document's, so the comparison below tells
        // which of the two is opened.
        patch->queueStartSelfPatch("4.0.2", "https://update.lumo.test/pc/info.json", "https://elsewhere.lumo.test/");
        LUMO_WAIT_COMPARE(m_recorder->openedPages().size(), 1, lumo_test::kWaitMs);
        QCOMPARE(m_recorder->openedPages(), QList<QUrl>{QUrl("https://www.lumo.test/download")});
        // value(0) yields a null pointer for an empty list, so this fails instead of crashing.
        QCOMPARE(m_recorder->pageOpeningThreads().value(0), QThread::currentThread());
        QVERIFY(!QFile::exists(m_folder->filePath("ran")));
    }

    void destroyEndsTheUpdateThread()
    {
        SelfPatch *patch = start("4.0.2");
        QThread *thread = patch->thread();
        QVERIFY(thread != QThread::currentThread());
        QPointer<QThread> threadAlive(thread);
        QPointer<SelfPatch> patchAlive(patch);
        bool finished = false;
        // finished is emitted on the ending thread. A queued call would still be waiting when
        // destroy returns; the direct one has run, and the wait in destroy orders the write to the
        // flag before the read.
        connect(
            thread, &QThread::finished, this, [&finished] { finished = true; }, Qt::DirectConnection);

        // cleanup calls destroy once more, which returns at once as there is no instance.
        SelfPatch::destroy();
        // All of it happened before destroy returned.
        QVERIFY(finished);
        QVERIFY(patchAlive.isNull());
        QVERIFY(threadAlive.isNull());
    }

    void aSecondInstalledVersionStartsNoSecondThread()
    {
        SelfPatch *patch = start("4.0.2");
        QThread *first = patch->thread();
        QVERIFY(first != QThread::currentThread());
        QPointer<QThread> firstAlive(first);
        patch->setLocalVsion("4.0.3");
        QCOMPARE(patch->thread(), first);
        QVERIFY(!firstAlive.isNull());
        QVERIFY(first->isRunning());
        // The newer installed version is the one compared.
        configure(true);
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::json(kNewerDocument));
        request(patch, server.baseUrl() + "/pc/update.json", false);
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->versions.size(), 1, kAnswerWaitMs);
        // 4.0.3 against 4.0.3 is not newer; had 4.0.2 been kept, the result would be
        // UpdateOffered.
        QCOMPARE(patch->startUpdate(), SelfPatch_help::NotNewer);
    }

    void destroyWhileARequestIsInFlight()
    {
        configure(true);
        FixtureServer server;
        server.setAnswer("GET", "/pc/update.json", CannedAnswer::stall());
        SelfPatch *patch = start("4.0.2");
        request(patch, server.baseUrl() + "/pc/update.json", true);
        // Makes sure the request has reached the server, so destroy runs after the sending and not
        // before it.
        QVERIFY(server.waitForRequests(1, kAnswerWaitMs));

        SelfPatch::destroy();
        // The new object starts on this thread with no installed version, which shows that nothing
        // of the old one is left.
        SelfPatch *fresh = SelfPatch::getInstance();
        QVERIFY(fresh != nullptr);
        QCOMPARE(fresh->thread(), QThread::currentThread());
        QCOMPARE(fresh->startUpdate(), SelfPatch_help::NoCurrentVersion);
    }
};

// Creates the application object before any case runs; SelfPatch needs it to connect its page
// signal. The moc include is required because Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestSelfPatch)
#include "tst_self_patch.moc"
