/*
 * Collects the separate steps of starting the program: limiting the allocator, putting a
 * downloaded updater in place, starting the side program, setting how the application ends, and
 * finding or unpacking a font. The steps share no state, and those that touch files find them
 * through ProgramFolder. The font step does the most: it uses the font file if present and
 * otherwise unpacks the package beside it, entry by entry.
 */
#include <lumo_shell/start_up.h>

#include <lumo_shell/process_launcher.h>
#include <lumo_shell/program_files.h>

#include <core_kit/program_folder.h>
#include <core_kit/safe_path.h>
#include <journal_core/journal_core.h>
#include <zipkit/zip_package.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr qint64 kChunk = 16384;

// Unpacks one entry into `target`, replacing an old file; false on a read
// or write failure.
bool unpackEntry(zipkit::ZipPackage &package, int index, const QString &target)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<char> buffer(kChunk);
    for (;;) {
        qint64 size = 0;
        // A call may deliver bytes together with Done, so the bytes are written before Done is
        // tested; the other order would lose the end of the file.
        const zipkit::UnpackResult result = package.unpack(index, buffer.data(), kChunk, &size);
        if (result == zipkit::UnpackResult::Error)
            return false;
        if (size > 0 && file.write(buffer.data(), size) != size)
            return false;
        if (result == zipkit::UnpackResult::Done)
            return true;
    }
}

} // namespace

namespace start_up {

int deviceChoiceFlag()
{
    return 1;
}

// Fewer arenas keep a program with many threads from holding on to freed memory, at the price of
// more waiting between threads. A MALLOC_ARENA_MAX set in the environment takes precedence.
// Without glibc this does nothing.
void limitMallocArenas()
{
#if defined(__GLIBC__)
    constexpr int kArenas = 2;
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr)
        mallopt(M_ARENA_MAX, kArenas);
#endif
}

void swapUpdaterExecutable()
{
    const QString updater = ProgramFolder::filePath(program_files::updater());
    const QString downloaded = ProgramFolder::filePath(program_files::downloadedUpdater());
    if (!QFile::exists(updater) || !QFile::exists(downloaded))
        return;
    // QFile::rename() does not overwrite, so the old updater has to go first. The check above
    // ensures that it is removed only when a replacement is there.
    QFile::remove(updater);
    QFile::rename(downloaded, updater);
}

void startSideProgram(ProcessLauncher &launcher)
{
    const QString program = ProgramFolder::filePath(program_files::sideProgram());
    // isFile() also turns away a folder of that name; without the program the step is silently
    // skipped.
    if (QFileInfo(program).isFile())
        launcher.startDetached(program, QStringList(), QDir::currentPath());
}

void setAppState(QApplication &app)
{
    JLOG_TRACE("Main::WINDOWS OS VERSION: OTHER XP ABOVE VERSION");
    // Closing the last window no longer ends the program, so it has to be quit explicitly.
    app.setQuitOnLastWindowClosed(false);
}

// Gives the font's path at once when the file exists, so the package is unpacked only while the
// font is missing.
QString isXPExistYahei()
{
    const QString fontPath = ProgramFolder::filePath(program_files::fontFile());
    if (QFile::exists(fontPath))
        return fontPath;
    QString packagePath = fontPath;
    // The package lies beside the font under the same name: "font.ttf" leads to "font.zip", and
    // its entries are unpacked into that folder.
    packagePath.replace(QLatin1String("ttf"), QLatin1String("zip"));
    const QString folder = QFileInfo(packagePath).absolutePath();

    zipkit::ZipPackage package;
    package.open(packagePath); // a missing package has no entries
    for (int index = 0; index < package.itemCount(); ++index) {
        const zipkit::ItemInfo item = package.item(index);
        if (item.isFolder)
            continue; // made with the files inside it
        // An entry name is outside input: it must stay inside the folder.
        const QString target = SafePath::childPath(folder, item.name);
        // A refused name costs only that entry; the rest of the package is still unpacked.
        if (target.isEmpty()) {
            JLOG_ERROR("main::isXPExistYahei refused entry {}", item.name.toStdString());
            continue;
        }
        const QString targetFolder = QFileInfo(target).absolutePath();
        // A folder that cannot be made ends the whole step, and this is the only case that returns
        // an empty path.
        if (!QDir().mkpath(targetFolder)) {
            JLOG_ERROR("main::isXPExistYahei error mkpath {} file failed!", targetFolder.toStdString());
            package.close();
            return QString();
        }
        unpackEntry(package, index, target);
    }
    package.close();
    return fontPath;
}

} // namespace start_up
