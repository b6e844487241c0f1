#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

// The registry of the skin's style sheets. Every "*.qss" file found one level
// or more below the skin folder is registered under its base name (the file
// name up to its first dot); a window asks for its sheet by that name.
class WIDGET_KIT_EXPORT SkinHandle
{
public:
    SkinHandle(const SkinHandle &other);
    SkinHandle &operator=(const SkinHandle &other);
    ~SkinHandle();

    // Created on first use, from any thread; never destroyed.
    static SkinHandle *getInstance();

    // The text of the style sheet registered under `name`, or empty text.
    // Makes the program folder the current directory, so that the relative
    // picture paths ("./resources/...") of the sheets resolve.
    QString LoadingStyleSheet(QString name);
    QString GetIconPath();
    // Scans "resources/<skinName>" as well; its sheets replace those of the
    // same name, the others stay.
    void SetSkinPath(QString skinName);
    QString SkinPaht();

private:
    SkinHandle();
    QList<QFileInfo> getFileList(QString folder);
    void initQssFile();

    QMap<QString, QString> m_qssFiles;
    QString m_skinPath;
};
