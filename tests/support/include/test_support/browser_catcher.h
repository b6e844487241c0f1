#pragma once

// Stands in for the desktop's browser while it lives: every http and https
// address the code under test hands to QDesktopServices::openUrl is kept in
// `opened` instead of being opened.

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace lumo_test {

class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    BrowserCatcher()
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~BrowserCatcher() override
    {
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace lumo_test
