#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

// A unit of work that a data source registers with the pool. `run` is called
// on the thread the task lives on.
class OrbThreadTaskItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE virtual void run(QObject *data_source, QByteArray data) = 0;

signals:
    void signal_OrbThreadTaskItem_ProcessFinished(QObject *task);
};

// One worker of the pool; lives on its own pool thread.
class OrbThreadObject : public QObject
{
    Q_OBJECT
public:
    explicit OrbThreadObject(QObject *parent = nullptr);

    void RegisterTask(QObject *data_source, QObject *task);
    void UnregisterTask(QObject *data_source);

public slots:
    void slot_OrbThreadObject_Dotask(QObject *data_source, QByteArray data, QObject *target);

signals:
    void signal_OrbThreadObject_ProcessFinished(QObject *task);

private:
    QMutex m_tasksLock; // written on the GUI thread, read on the worker's
    QMap<QObject *, QObject *> m_tasks;
};

// A fixed set of worker threads, each with its own event loop. A request goes
// to the worker with the fewest requests pending.
class OrbThreadEngine : public QObject
{
    Q_OBJECT
public:
    OrbThreadEngine(QObject *parent, int threadCount);
    ~OrbThreadEngine() override;

    // The process-wide pool of 4 threads, created on first use, never stopped.
    static OrbThreadEngine *GetInstance();

    // Registers `task` for `data_source` with every worker and moves the task
    // (which must have no parent) to the first pool thread.
    void RegisterTask(QObject *data_source, QObject *task);
    // Forgets the source's task and deletes it on its own thread, waiting
    // until it is gone; for a source that is being destroyed.
    void ReleaseTask(QObject *data_source, QObject *task);

    // For tests: the workers in creation order, and their pending counts.
    QVector<OrbThreadObject *> workers() const { return m_workers; }
    int pendingCount(OrbThreadObject *worker) const { return m_pending.value(worker, -1); }
    QThread *threadOf(int index) const { return m_threads.value(index); }

public slots:
    void slot_OrbThreadEngine_AppendNew(QObject *data_source, QByteArray data);
    void slot_OrbThreadEngine_SigProcessFinished(QObject *data_source);

signals:
    void signal_OrbThreadEngine_Dotask(QObject *data_source, QByteArray data, QObject *target);

private:
    QVector<QThread *> m_threads;
    QVector<OrbThreadObject *> m_workers;
    int m_threadCount = 0;
    QMap<OrbThreadObject *, int> m_pending;
};

// Downloads a picture from the address in the request data into a folder
// below the program folder and announces where it was saved.
class QPixmapDownTask : public OrbThreadTaskItem
{
    Q_OBJECT
public:
    // The parent is ignored: the task must be movable to a pool thread.
    explicit QPixmapDownTask(QObject *parent = nullptr);

    void SetSaveDir(const QString &folderName);
    void run(QObject *data_source, QByteArray data) override;

public slots:
    void slot_replyFinished(QNetworkReply *reply);

signals:
    void signal_QPixmapDownTask_ProcessFinished(QObject *data_source);
    void signal_QPixmapDownTask_DownloadFinished(QString url, QString path);

private:
    QNetworkAccessManager *m_pManager = nullptr;
    QMutex m_saveDirLock; // set on the GUI thread, read on the task's
    QString m_saveDir;
    QObject *m_pLatestSource = nullptr;
};
