#pragma once

// The skin downloader: keeps the program's skin files in step with the skin
// index. Empty until the skin issue fills it; the sign-in check already
// creates it as a child of the adapter.

#include <QObject>

class QNetworkReply;

class Cupdateskin : public QObject
{
    Q_OBJECT

public:
    explicit Cupdateskin(QObject *parent = nullptr);

public slots:
    void slot_downloadFinishReply(QNetworkReply *reply);
    void slot_readyRead();
};
