// Shows one window, inside the screen ("inside") or taller than it ("taller"),
// and ends normally: the window check linked into screenshot programs must
// fail the second and let the first pass.

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool taller = argc > 1 && std::strcmp(argv[1], "taller") == 0;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("classroom"));
    window.setGeometry(screen.x() + 10, screen.y() + 10, screen.width() / 2,
                       taller ? screen.height() + 40 : screen.height() / 2);
    window.show();
    for (int i = 0; i < 20 && !window.windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    std::puts(window.windowHandle()->isExposed() ? "the window was shown" : "the window was never shown");
    return 0;
}
