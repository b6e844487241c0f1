#include "mini_dumper.h"
#include "update.h"
#include "update_log.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // First, so that the logger and its file are named after "Update".
    initLog("Update");
    ULOG_INFO("******************update.exe*start*******************************");
    QApplication app(argc, argv);
    MiniDumper dumper(true);
    Update window;
    window.show();
    window.start();
    const int result = app.exec();
    ULOG_INFO("******************update.exe*end*******************************");
    return result;
}
