/*
 * Exercises a pool of worker threads that hands requests to registered tasks, and the task that
 * downloads pictures into the program folder. A test registers a task under a source object,
 * appends requests for that source and waits for the results, since the work happens on other
 * threads. The download tests run against a local TLS server whose CA is named in the temporary
 * configuration. Tasks are released while the engine and the source still exist.
 */
#include "lesson/orb_thread_engine.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Records on which thread each request ran.
class RecordingTask : public OrbThreadTaskItem
{
    Q_OBJECT
public:
    // Called on a pool thread while the test thread polls runs(), so the list is touched only
    // under the lock.
    void run(QObject *, QByteArray data) override
    {
        QMutexLocker lock(&m_lock);
        m_runs.append({QThread::currentThread(), data});
    }
    // Returns a copy, so the caller can go through it without holding the lock.
    QList<QPair<QThread *, QByteArray>> runs()
    {
        QMutexLocker lock(&m_lock);
        return m_runs;
    }

private:
    QMutex m_lock;
    QList<QPair<QThread *, QByteArray>> m_runs;
};

} // namespace

class TestImagePool : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new folder for each test keeps saved pictures and settings from leaking into the next
        // one; the CA entry lets downloads from the fixture server pass the certificate check.
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
    }
    void cleanup() { m_folder.reset(); }

    void dispatchGoesToTheLeastLoadedWorkerInAddressOrder()
    {
        OrbThreadEngine engine(nullptr, 3);
        QVector<OrbThreadObject *> byAddress = engine.workers();
        // Ties are broken by address, not by creation order, so the expected counts need the
        // workers sorted.
        std::sort(byAddress.begin(), byAddress.end());
        QObject source;
        // The counts run 0 0 0, 1 0 0, 1 1 0, 1 1 1 and then 2 1 1.
        for (int i = 0; i < 4; ++i)
            engine.slot_OrbThreadEngine_AppendNew(&source, "x");
        // Equal counts go to the lowest address; then every worker in turn.
        QCOMPARE(engine.pendingCount(byAddress[0]), 2);
        QCOMPARE(engine.pendingCount(byAddress[1]), 1);
        QCOMPARE(engine.pendingCount(byAddress[2]), 1);

        // A completion notice from a worker lowers its own count.
        QMetaObject::invokeMethod(byAddress[0], "signal_OrbThreadObject_ProcessFinished", Qt::DirectConnection,
                                  Q_ARG(QObject *, nullptr));
        LUMO_WAIT_COMPARE(engine.pendingCount(byAddress[0]), 1, lumo_test::kWaitMs);
    }

    void anEngineWithoutThreadsDispatchesNothing()
    {
        OrbThreadEngine engine(nullptr, 0);
        QSignalSpy dispatched(&engine, &OrbThreadEngine::signal_OrbThreadEngine_Dotask);
        QObject source;
        engine.slot_OrbThreadEngine_AppendNew(&source, "x");
        // An emission made during the call would already be in the spy, so no wait is needed.
        QCOMPARE(dispatched.count(), 0);
    }

    void everyRequestRunsOnTheTasksOwnThread()
    {
        OrbThreadEngine engine(nullptr, 4);
        auto *task = new RecordingTask;
        QObject source;
        engine.RegisterTask(&source, task);
        // Registering moves the task to a thread of the pool; the first task gets thread 0.
        QCOMPARE(task->thread(), engine.threadOf(0));
        for (int i = 0; i < 8; ++i)
            engine.slot_OrbThreadEngine_AppendNew(&source, QByteArray::number(i));
        LUMO_WAIT_COMPARE(task->runs().size(), 8, lumo_test::kWaitMs);
        QSet<QByteArray> seen;
        for (const auto &run : task->runs()) {
            // Requests are spread over four workers, but the work must still land on the thread
            // the task lives on.
            QCOMPARE(run.first, engine.threadOf(0));
            seen.insert(run.second);
        }
        // The set drops repeats, so eight distinct payloads mean that none was lost or run twice.
        QCOMPARE(seen.size(), 8);
        engine.ReleaseTask(&source, task);
    }

    void downloadSavesTheFileAndAnnouncesIt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("file"); // below the cache folder; empty: no path at all
        QTest::addColumn<bool>("saved");
        QTest::newRow("picture") << "/cover/c1.png" << 200 << "c1.png" << true;
        // The target path is announced even when nothing is written, so file names a path and
        // saved tells whether it exists.
        QTest::newRow("not found") << "/cover/missing.png" << 404 << "missing.png" << false;
        QTest::newRow("no picture suffix") << "/cover/c2" << 200 << "c2" << false;
        // The last path part is "..", so no local path is built; the request itself is still sent.
        QTest::newRow("name that climbs out") << "/cover/.." << 200 << "" << false;
    }

    void downloadSavesTheFileAndAnnouncesIt()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, file);
        QFETCH(bool, saved);
        lumo_test::FixtureServer server;
        auto answer = lesson_test::picture(Qt::red);
        // The body stays a valid picture even for 404, so only the status can stop the saving.
        answer.status = status;
        server.setAnswer("GET", path.toLatin1(), answer);

        OrbThreadEngine engine(nullptr, 2);
        auto *task = new QPixmapDownTask(nullptr);
        QObject source;
        QList<QString> order;
        QString announcedUrl;
        QString announcedPath;
        // The source is the context object, so the lambdas run on the test thread and may change
        // its locals without a lock.
        QObject::connect(task, &QPixmapDownTask::signal_QPixmapDownTask_ProcessFinished, &source,
                         [&](QObject *from) { order.append(from == &source ? "process" : "wrong source"); });
        QObject::connect(task, &QPixmapDownTask::signal_QPixmapDownTask_DownloadFinished, &source,
                         [&](const QString &url, const QString &file) {
                             order.append("download");
                             announcedUrl = url;
                             announcedPath = file;
                         });
        engine.RegisterTask(&source, task);
        task->SetSaveDir("pic");
        const QString url = server.baseUrl("localhost") + path;
        engine.slot_OrbThreadEngine_AppendNew(&source, url.toLatin1());

        LUMO_WAIT_COMPARE(order.size(), 2, lumo_test::kWaitMs);
        QCOMPARE(order, (QList<QString>{"process", "download"}));
        QCOMPARE(announcedUrl, url);
        if (file.isEmpty())
            QCOMPARE(announcedPath, QString());
        else
            QCOMPARE(QFileInfo(announcedPath).absoluteFilePath(),
                     QFileInfo(m_folder->filePath("pic/" + file)).absoluteFilePath());
        QCOMPARE(QFileInfo(announcedPath).isFile(), saved);
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("content-type"), QByteArray("application/jason"));
        engine.ReleaseTask(&source, task);
    }

    void anUntrustedServerIsRefused()
    {
        m_folder->writeConfig({}); // without the test CA
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/cover/c3.png", lesson_test::picture(Qt::red));
        OrbThreadEngine engine(nullptr, 1);
        auto *task = new QPixmapDownTask(nullptr);
        QObject source;
        QSignalSpy finished(task, &QPixmapDownTask::signal_QPixmapDownTask_DownloadFinished);
        engine.RegisterTask(&source, task);
        task->SetSaveDir("pic");
        engine.slot_OrbThreadEngine_AppendNew(&source, (server.baseUrl("localhost") + "/cover/c3.png").toLatin1());
        // A refused download still announces its end, so a waiting caller is released.
        LUMO_WAIT_COMPARE(finished.count(), 1, lumo_test::kWaitMs);
        QVERIFY(!QFileInfo::exists(finished.first().at(1).toString()));
        // The handshake fails first, so no HTTP request reaches the server.
        QCOMPARE(server.requestCount(), 0);
        engine.ReleaseTask(&source, task);
    }

    void addressesThatAreNotWebAddressesAreNotFetched()
    {
        OrbThreadEngine engine(nullptr, 1);
        auto *task = new QPixmapDownTask(nullptr);
        QObject source;
        QSignalSpy finished(task, &QPixmapDownTask::signal_QPixmapDownTask_DownloadFinished);
        engine.RegisterTask(&source, task);
        task->SetSaveDir("pic");
        // A file that often exists on Linux, so following the address would leave pic/hostname
        // behind.
        engine.slot_OrbThreadEngine_AppendNew(&source, "file:///etc/hostname");
        LUMO_WAIT_COMPARE(finished.count(), 1, lumo_test::kWaitMs);
        QVERIFY(!QFileInfo::exists(m_folder->filePath("pic/hostname")));
        engine.ReleaseTask(&source, task);
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

QTEST_GUILESS_MAIN(TestImagePool)
#include "tst_image_pool.moc"
