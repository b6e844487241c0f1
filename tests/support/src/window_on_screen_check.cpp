// Fails a screenshot program whose windows do not lie inside their screen.
// A window taller or wider than the screen the student has loses its edge
// (an input, a button bar) even though every picture of the window alone
// looks whole, so every window is checked each time it is shown, moved or
// resized on the screen. Linked into the program itself, like the DPI guard,
// so that it runs whatever main the program has; the program ends with a
// failure once it has seen such a window.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

bool g_windowLeftItsScreen = false;

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

class WindowOnScreenCheck : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize) {
            if (auto *window = qobject_cast<QWindow *>(watched))
                check(window);
        }
        return false;
    }

private:
    void check(const QWindow *window)
    {
        // Native child windows (a video player's) lie where their top-level
        // window puts them.
        if (!window->isTopLevel() || !window->isExposed() || window->screen() == nullptr)
            return;
        const QRect screen = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        if (screen.contains(frame) || m_reported.value(window) == frame)
            return;
        m_reported.insert(window, frame);
        g_windowLeftItsScreen = true;
        const QString name = window->title().isEmpty() ? window->objectName() : window->title();
        std::fprintf(stderr, "FAIL: the window \"%s\" (%s) does not lie inside its screen (%s)\n", qPrintable(name),
                     qPrintable(describe(frame)), qPrintable(describe(screen)));
        std::fflush(stderr);
    }

    // The place last reported for each window, so that a window is named once
    // for each place it takes past the screen's edge.
    QHash<const QWindow *, QRect> m_reported;
};

// Runs as the application is destroyed, after the program's tests.
void failIfAWindowLeftItsScreen()
{
    if (!g_windowLeftItsScreen)
        return;
    std::fputs("FAIL: a window of this program did not lie inside its screen (see above).\n", stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}

void checkWindowsOnScreen()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr)
        return;
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new WindowOnScreenCheck(application));
    qAddPostRoutine(failIfAWindowLeftItsScreen);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(checkWindowsOnScreen)
