#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Questions about the desktop the windows run on, the program folder and its
// subfolders, and file names taken apart. Paths use "/" throughout.
class WIDGET_KIT_EXPORT DeskTopRelevant : public QObject
{
    Q_OBJECT
public:
    static DeskTopRelevant *GetInstance();
    static void Destory();

    // Available area (without task bars) of the screen showing `widget`; the
    // primary screen for a null widget.
    QRect GetDeskTopSize(QWidget *widget);
    // Width of that area divided by 1920.
    float GetDeskTopScale(QWidget *widget);
    // The whole virtual desktop.
    QRect GetDeskTopTotalSize();

    // Available area of the screen showing `point`; the primary screen's when
    // no screen does (a cursor between two screens of different sizes).
    static QRect GetDeskTopSizeAt(const QPoint &point);
    // `topLeft` moved as little as possible so that a popup of `size` lies
    // inside `available`; unchanged when it fits already or the area is
    // invalid. A popup larger than the area keeps its top-left corner on it,
    // so its beginning stays readable.
    static QPoint KeepInside(const QPoint &topLeft, const QSize &size, const QRect &available);
    // KeepInside on the screen showing `anchor`, the point the popup belongs
    // to (usually the cursor).
    static QPoint KeepOnScreen(const QPoint &topLeft, const QSize &size, const QPoint &anchor);

    QString GetAppCurrentPath();
    // The program folder with one "dir/../" step folded away.
    QString GetApplicationDirPath();
    // "<program folder>/<name>", created if missing. Empty when the name would
    // leave the program folder.
    QString CreateDirPath(QString name);
    // "<program folder>/<outer>", or "<program folder>/<outer>/<inner>/" when
    // inner is given; each level created if missing. Empty when a name would
    // leave its folder.
    QString CreateDirPath(QString inner, QString outer);

    QString GetFileExt(QString &path);
    // "image" for a picture extension ("jpg", ".png", ...; case-sensitive),
    // else empty.
    QString GetFileExtType(QString ext);
    QString GetFilenameAndExt(QString &path);
    // Like GetFilenameAndExt, and replaces `path` with the result.
    QString GetFileNameFormFilePath(QString &path);
    QString GetFilename(QString &path);
    // Gives the file name the extension ".png" (replacing its own).
    void ReplaceFileExt(QString &path);

    // Shrinks the window and its direct children on a screen narrower than
    // 1920 pixels.
    void ResetUI(QWidget *window);

private:
    explicit DeskTopRelevant(QObject *parent = nullptr);
    ~DeskTopRelevant() override;

    static DeskTopRelevant *m_sDeskTopRelevant;
};
