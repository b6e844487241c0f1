#include "skin/cupdateskin.h"

Cupdateskin::Cupdateskin(QObject *parent)
    : QObject(parent)
{
    // Empty until the skin issue fills it.
}

void Cupdateskin::slot_downloadFinishReply(QNetworkReply *)
{
    // Empty until the skin issue fills it.
}

void Cupdateskin::slot_readyRead()
{
    // Empty until the skin issue fills it.
}
