#pragma once

// The tray icon object. Empty until the tray issue fills it; the adapter
// already holds and releases it.

#include <QObject>

class TrayIconAdapter : public QObject
{
    Q_OBJECT

public:
    TrayIconAdapter() = default;
};
