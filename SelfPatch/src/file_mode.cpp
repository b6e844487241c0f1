/*
 * Carries a file's mode over to its replacement. ofFile() has to be asked while the old file is
 * still at its path; its answer goes to give() once the new file is there, and an empty answer
 * makes give() work the mode out from the new file and its folder.
 */
#include "file_mode.h"

#include <QFile>
#include <QFileInfo>

namespace file_mode {
namespace {

// Leaves out the "current user" flags, which only repeat one of the classes.
constexpr QFileDevice::Permissions kClassRights =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
    QFileDevice::ExeOther;

constexpr QFileDevice::Permissions kReadWriteRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ReadOther | QFileDevice::WriteOther;

QFileDevice::Permissions newFileMode(const QFileInfo &file)
{
    const QFileInfo folder(file.absolutePath());
    // A new file with 0644 in a folder with 0700 ends as 0600. Execute rights are dropped even
    // when both have them.
    return file.permissions() & folder.permissions() & kReadWriteRights;
}

} // namespace

std::optional<QFileDevice::Permissions> ofFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.permissions() & kClassRights;
}

bool give(const QString &file, const std::optional<QFileDevice::Permissions> &replaced)
{
    const QFileInfo info(file);
    // isFile() follows links, so a link needs its own test: setting permissions through it would
    // change the file it points to.
    if (!info.isFile() || info.isSymLink())
        return false;
    return QFile::setPermissions(file, replaced ? *replaced : newFileMode(info));
}

} // namespace file_mode
