#pragma once

#include <QThread>

// A worker thread that carries the type code of the request it runs.
class CBaseThread : public QThread
{
    Q_OBJECT

public:
    explicit CBaseThread(QObject *parent = nullptr)
        : QThread(parent)
    {}

protected:
    int m_requestType = 0;
};
