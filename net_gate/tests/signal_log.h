#pragma once

// Records, in order, which signals of an object fired and on which thread,
// whatever their parameters, so a test can assert that a request yielded one
// signal and nothing else. Works like QSignalSpy: every signal is connected to
// a method index past QObject's own, which qt_metacall receives.

#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace net_test {

class SignalLog : public QObject
{
public:
    explicit SignalLog(QObject *source)
    {
        const QMetaObject *meta = source->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // A signal's shorter form (a trailing argument left at its
            // default) fires as the signal itself: it is logged once.
            if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned))
                continue;
            QMetaObject::connect(source, i, this, QObject::staticMetaObject.methodCount() + m_signalNames.size(),
                                 Qt::DirectConnection);
            m_signalNames << QString::fromLatin1(method.name());
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        names << m_signalNames.value(id);
        threads << QThread::currentThread();
        return -1;
    }

    QStringList names;
    QList<QThread *> threads;

private:
    QStringList m_signalNames;
};

} // namespace net_test
