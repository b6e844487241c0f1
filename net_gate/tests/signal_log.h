#pragma once

// Records, in order, which signals of an object fired and on which thread,
// whatever their parameters, so a test can assert that a request yielded one
// signal and nothing else.

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace net_test {

class SignalLog : public QObject
{
    Q_OBJECT

public:
    explicit SignalLog(QObject *source)
    {
        const QMetaObject *meta = source->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(source, meta->method(i), this, slot, Qt::DirectConnection);
        }
    }

    QStringList names;
    QList<QThread *> threads;

private slots:
    void hit()
    {
        names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name());
        threads << QThread::currentThread();
    }
};

} // namespace net_test
