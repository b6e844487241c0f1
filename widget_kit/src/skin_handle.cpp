/*
 * Keeps a map from style sheet name to file path for the current skin and hands out a sheet's text
 * on request. The constructor fills the map from the default folder. Switching skins scans the new
 * folder into the same map, so sheets of the same name are replaced while names the new skin lacks
 * keep their earlier path.
 */
#include "widget_kit/skin_handle.h"

#include "skin_registry.h"

#include <core_kit/program_folder.h>
#include <core_kit/safe_path.h>

#include <QDir>
#include <QFile>

SkinHandle::SkinHandle()
{
    m_qssFiles.clear();
    m_skinPath = ProgramFolder::path() + QStringLiteral("//resources//ui");
    getFileList(m_skinPath);
}

SkinHandle::SkinHandle(const SkinHandle &other) = default;
SkinHandle &SkinHandle::operator=(const SkinHandle &other) = default;
SkinHandle::~SkinHandle() = default;

SkinHandle *SkinHandle::getInstance()
{
    // A function-local static is initialised exactly once, even when several
    // threads ask at the same moment.
    static SkinHandle *const instance = new SkinHandle;
    return instance;
}

QString SkinHandle::LoadingStyleSheet(QString name)
{
    // The working directory belongs to the whole process; setting it lets relative paths, such as
    // the one GetIconPath returns, resolve against the program folder.
    QDir::setCurrent(ProgramFolder::path());
    skin_registry::installFontSubstitutes();
    QString text;
    // An unknown name and a file that cannot be opened both give an empty string.
    const auto it = m_qssFiles.constFind(name);
    if (it == m_qssFiles.constEnd())
        return text;
    QFile file(it.value());
    if (file.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(file.readAll());
    return text;
}

QString SkinHandle::GetIconPath()
{
    return QStringLiteral("./resources/ui/skin/logo.ico");
}

void SkinHandle::SetSkinPath(QString skinName)
{
    // The name may come with a downloaded skin; it must stay a folder below
    // resources/.
    if (!SafePath::isSafeName(skinName))
        return;
    m_skinPath = ProgramFolder::path() + QStringLiteral("//resources//") + skinName;
    initQssFile();
}

QString SkinHandle::SkinPaht()
{
    return m_skinPath;
}

QList<QFileInfo> SkinHandle::getFileList(QString folder)
{
    return skin_registry::scan(folder, m_qssFiles);
}

void SkinHandle::initQssFile()
{
    getFileList(m_skinPath);
}
