/*
 * Spreads requests over a fixed set of threads and, as one kind of work, downloads pictures into a
 * cache folder. A request enters at slot_OrbThreadEngine_AppendNew, which picks a worker and emits
 * a signal that reaches all workers; the addressed one looks up the task registered for the data
 * source. The task then runs on the thread it lives on, which registration sets to the first pool
 * thread, so the chosen worker decides where the lookup happens, not where the task runs. A source
 * must be registered before its request is handled.
 */
#include "lesson/orb_thread_engine.h"

#include "lesson/picture_download.h"

#include <QImage>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <limits>

OrbThreadObject::OrbThreadObject(QObject *parent)
    : QObject(parent)
{}

void OrbThreadObject::RegisterTask(QObject *data_source, QObject *task)
{
    // The string form is needed because the task arrives as a plain QObject, whose static type
    // lacks this signal.
    connect(task, SIGNAL(signal_OrbThreadTaskItem_ProcessFinished(QObject *)), this,
            SIGNAL(signal_OrbThreadObject_ProcessFinished(QObject *)));
    QMutexLocker lock(&m_tasksLock);
    m_tasks.insert(data_source, task);
}

void OrbThreadObject::UnregisterTask(QObject *data_source)
{
    QMutexLocker lock(&m_tasksLock);
    m_tasks.remove(data_source);
}

void OrbThreadObject::slot_OrbThreadObject_Dotask(QObject *data_source, QByteArray data, QObject *target)
{
    // The engine's signal reaches every worker, so all but the addressed one stop here.
    if (target != this)
        return;
    QObject *task = nullptr;
    {
        // The lock covers the lookup alone; a long run must not block registration on another
        // thread.
        QMutexLocker lock(&m_tasksLock);
        task = m_tasks.value(data_source);
    }
    auto *item = qobject_cast<OrbThreadTaskItem *>(task);
    if (item == nullptr)
        return; // nothing registered for this source: the request is dropped
    // The task's network manager belongs to the thread the task lives on, so
    // the request runs there.
    if (item->thread() == QThread::currentThread())
        item->run(data_source, data);
    else
        QMetaObject::invokeMethod(item, "run", Qt::QueuedConnection, Q_ARG(QObject *, data_source),
                                  Q_ARG(QByteArray, data));
}

OrbThreadEngine::OrbThreadEngine(QObject *parent, int threadCount)
    : QObject(parent)
    , m_threadCount(threadCount)
{
    for (int i = 0; i < threadCount; ++i) {
        auto *thread = new QThread(this);
        // No parent, because Qt refuses to move an object that has one to another thread.
        auto *worker = new OrbThreadObject(nullptr);
        m_threads.append(thread);
        m_workers.append(worker);
        m_pending.insert(worker, 0);
        worker->moveToThread(thread);
        thread->start(QThread::InheritPriority);
        // Queued, so the finish slot changes m_pending on the engine's thread, not on the emitting
        // one.
        connect(worker, &OrbThreadObject::signal_OrbThreadObject_ProcessFinished, this,
                &OrbThreadEngine::slot_OrbThreadEngine_SigProcessFinished, Qt::QueuedConnection);
        connect(this, &OrbThreadEngine::signal_OrbThreadEngine_Dotask, worker,
                &OrbThreadObject::slot_OrbThreadObject_Dotask, Qt::QueuedConnection);
    }
}

OrbThreadEngine::~OrbThreadEngine()
{
    for (OrbThreadObject *worker : qAsConst(m_workers)) {
        disconnect(worker, &OrbThreadObject::signal_OrbThreadObject_ProcessFinished, this,
                   &OrbThreadEngine::slot_OrbThreadEngine_SigProcessFinished);
        // Deletion is left to the worker's own thread. Qt carries out pending deferred deletes as
        // a thread finishes, so the workers are gone once wait() returns.
        worker->deleteLater();
    }
    for (QThread *thread : qAsConst(m_threads)) {
        thread->exit(0);
        // The threads are children of the engine and are destroyed after this body; destroying a
        // running QThread aborts the program.
        thread->wait();
    }
}

OrbThreadEngine *OrbThreadEngine::GetInstance()
{
    static OrbThreadEngine *const instance = new OrbThreadEngine(nullptr, 4);
    return instance;
}

void OrbThreadEngine::RegisterTask(QObject *data_source, QObject *task)
{
    for (OrbThreadObject *worker : qAsConst(m_workers))
        worker->RegisterTask(data_source, task);
    // Children move along with the task, so the network manager of a QPixmapDownTask changes
    // thread too.
    if (!m_threads.isEmpty())
        task->moveToThread(m_threads.first());
}

void OrbThreadEngine::ReleaseTask(QObject *data_source, QObject *task)
{
    // A later source at the same address must not find the old task.
    for (OrbThreadObject *worker : qAsConst(m_workers))
        worker->UnregisterTask(data_source);
    QThread *home = task->thread();
    // A blocking call to the current thread would deadlock, and a stopped thread would never
    // answer it; in both cases the task is deleted directly.
    if (home == QThread::currentThread() || home == nullptr || !home->isRunning())
        delete task;
    else
        QMetaObject::invokeMethod(
            task, [task] { delete task; }, Qt::BlockingQueuedConnection);
}

void OrbThreadEngine::slot_OrbThreadEngine_AppendNew(QObject *data_source, QByteArray data)
{
    OrbThreadObject *chosen = nullptr;
    int fewest = std::numeric_limits<int>::max();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // Strictly less, so a tie keeps the first worker in the map's key order: counts 2, 1, 1
        // select the second.
        if (it.value() < fewest) {
            fewest = it.value();
            chosen = it.key();
        }
    }
    // With a thread count of zero there are no workers, and the request is dropped.
    if (chosen == nullptr)
        return;
    ++m_pending[chosen];
    emit signal_OrbThreadEngine_Dotask(data_source, data, chosen);
}

void OrbThreadEngine::slot_OrbThreadEngine_SigProcessFinished(QObject *)
{
    auto *worker = qobject_cast<OrbThreadObject *>(sender());
    auto it = m_pending.find(worker);
    if (it != m_pending.end())
        --it.value();
}

QPixmapDownTask::QPixmapDownTask(QObject *)
    : OrbThreadTaskItem(nullptr)
    , m_pManager(new QNetworkAccessManager(this))
{
    connect(m_pManager, &QNetworkAccessManager::finished, this, &QPixmapDownTask::slot_replyFinished);
}

void QPixmapDownTask::SetSaveDir(const QString &folderName)
{
    QMutexLocker lock(&m_saveDirLock);
    m_saveDir = folderName;
}

void QPixmapDownTask::run(QObject *data_source, QByteArray data)
{
    m_pLatestSource = data_source;
    const QString url = QString::fromUtf8(data);
    if (!picture_download::isWebAddress(url)) {
        // Nothing to fetch: announce the would-be path like a failed download.
        QString path;
        {
            QMutexLocker lock(&m_saveDirLock);
            path = picture_download::cacheFilePath(m_saveDir, url);
        }
        emit signal_QPixmapDownTask_ProcessFinished(data_source);
        emit signal_QPixmapDownTask_DownloadFinished(url, path);
        return;
    }
    // Returns at once; the result arrives later in slot_replyFinished.
    m_pManager->get(picture_download::requestFor(url));
}

void QPixmapDownTask::slot_replyFinished(QNetworkReply *reply)
{
    // The reply belongs to the receiver. Deferred deletion keeps it readable for the rest of this
    // slot.
    reply->deleteLater();
    const QString url = reply->url().toString();
    QString path;
    {
        // The folder is read when the reply arrives, so a change during the download already
        // applies to it.
        QMutexLocker lock(&m_saveDirLock);
        path = picture_download::cacheFilePath(m_saveDir, url);
    }
    if (reply->error() == QNetworkReply::NoError && !path.isEmpty()) {
        // QImage, not QPixmap: this runs off the GUI thread.
        const QImage picture = QImage::fromData(reply->readAll());
        if (!picture.isNull())
            picture.save(path);
    }
    // Reached after network, decoding and saving failures too, so the announced path does not
    // prove that a file exists.
    emit signal_QPixmapDownTask_ProcessFinished(m_pLatestSource);
    emit signal_QPixmapDownTask_DownloadFinished(url, path);
}
