/*
 * Answers questions about screens and builds the program's folder paths, behind one shared object
 * that GetInstance makes on first use. The screen methods pick a screen by widget or by point,
 * fall back to the primary one, and yield an empty rectangle when there is none. The folder
 * methods join names below the program's folder through SafePath and create the result on disk.
 * The file name methods hand their work to path_names, and some of them write the result back into
 * the caller's string.
 */
#include "widget_kit/desk_top_relevant.h"

#include "path_names.h"

#include <core_kit/program_folder.h>
#include <core_kit/safe_path.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

DeskTopRelevant *DeskTopRelevant::m_sDeskTopRelevant = nullptr;

namespace {

QScreen *screenOf(QWidget *widget)
{
    QScreen *screen = widget != nullptr ? widget->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

} // namespace

DeskTopRelevant::DeskTopRelevant(QObject *parent)
    : QObject(parent)
{}

DeskTopRelevant::~DeskTopRelevant() = default;

// The object gets no parent, so it lives until Destory deletes it.
DeskTopRelevant *DeskTopRelevant::GetInstance()
{
    if (m_sDeskTopRelevant == nullptr)
        m_sDeskTopRelevant = new DeskTopRelevant(nullptr);
    return m_sDeskTopRelevant;
}

// Clearing the pointer lets a later GetInstance build a new object; pointers obtained before this
// call must no longer be used.
void DeskTopRelevant::Destory()
{
    delete m_sDeskTopRelevant;
    m_sDeskTopRelevant = nullptr;
}

QRect DeskTopRelevant::GetDeskTopSize(QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// 1920 pixels of available width count as 1.0, so 2560 gives about 1.33. Without a screen the
// width is 0, and so is the scale.
float DeskTopRelevant::GetDeskTopScale(QWidget *widget)
{
    return static_cast<float>(GetDeskTopSize(widget).width() / 1920.0);
}

QRect DeskTopRelevant::GetDeskTopTotalSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->virtualGeometry() : QRect();
}

// A point in a gap between screens or outside them belongs to no screen, hence the primary one.
QRect DeskTopRelevant::GetDeskTopSizeAt(const QPoint &point)
{
    QScreen *screen = QGuiApplication::screenAt(point);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint DeskTopRelevant::KeepInside(const QPoint &topLeft, const QSize &size, const QRect &available)
{
    if (!available.isValid())
        return topLeft;
    // Right and bottom first: where the popup is larger than the area, the
    // left and top edges win.
    const auto keep = [](int start, int length, int first, int end) { return qMax(first, qMin(start, end - length)); };
    // The ends are left + width and top + height because QRect::right() is one less. With an area
    // from 0 to 1920, a popup 300 wide at 1800 moves to 1620; one 2000 wide would start at -80 and
    // is held at 0.
    return QPoint(keep(topLeft.x(), size.width(), available.left(), available.left() + available.width()),
                  keep(topLeft.y(), size.height(), available.top(), available.top() + available.height()));
}

QPoint DeskTopRelevant::KeepOnScreen(const QPoint &topLeft, const QSize &size, const QPoint &anchor)
{
    return KeepInside(topLeft, size, GetDeskTopSizeAt(anchor));
}

QString DeskTopRelevant::GetAppCurrentPath()
{
    return ProgramFolder::path();
}

QString DeskTopRelevant::GetApplicationDirPath()
{
    return path_names::foldParentStep(GetAppCurrentPath());
}

QString DeskTopRelevant::CreateDirPath(QString name)
{
    const QString path = SafePath::childPath(GetApplicationDirPath(), name);
    if (path.isEmpty())
        return path;
    QDir().mkpath(path);
    return path;
}

// Unlike the overload with one name, this starts from the unfolded program path, and it ends the
// result with a slash only when an inner name was given. The outer folder is created first and
// stays even if the inner name yields no path.
QString DeskTopRelevant::CreateDirPath(QString inner, QString outer)
{
    // The inner name is often a user id from the server: it must stay a
    // folder below the outer one.
    QString path = SafePath::childPath(GetAppCurrentPath(), outer);
    if (path.isEmpty())
        return path;
    QDir().mkpath(path);
    if (inner.isEmpty())
        return path;
    path = SafePath::childPath(path, inner);
    if (path.isEmpty())
        return path;
    QDir().mkpath(path);
    return path + QLatin1Char('/');
}

QString DeskTopRelevant::GetFileExt(QString &path)
{
    return path_names::extension(path);
}

QString DeskTopRelevant::GetFileExtType(QString ext)
{
    return path_names::isPictureExtension(ext) ? QStringLiteral("image") : QString();
}

QString DeskTopRelevant::GetFilenameAndExt(QString &path)
{
    return path_names::fileNameAndExt(path);
}

// The caller's string is overwritten too, whereas GetFilenameAndExt leaves that to its caller.
QString DeskTopRelevant::GetFileNameFormFilePath(QString &path)
{
    path = path_names::fileNameAndExt(path);
    return path;
}

QString DeskTopRelevant::GetFilename(QString &path)
{
    return path_names::fileName(path);
}

void DeskTopRelevant::ReplaceFileExt(QString &path)
{
    path = path_names::withPngExtension(path);
}

void DeskTopRelevant::ResetUI(QWidget *window)
{
    if (window == nullptr)
        return;
    path_names::resetUiForWidth(window, GetDeskTopSize(window).width());
}
