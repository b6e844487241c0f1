#pragma once

#include <zipkit/zipkit_export.h>

#include <QString>
#include <QVector>

#include <memory>

namespace zipkit {

// One item of a package as its central directory describes it.
struct ItemInfo
{
    QString name; // "/" between folders; a folder's own item ends with "/"
    qint64 uncompressedSize = 0;
    bool isFolder = false;
    bool isEncrypted = false;
};

enum class UnpackResult {
    More,  // the buffer holds a piece; ask again
    Done,  // the item is complete and its checksum matched; the buffer holds the last piece
    Error, // the package is damaged, the item is encrypted, or its data do not match its record
};

// Reads a ZIP package: open it by path, list its items, unpack an item piece
// by piece into a buffer of the caller's, close it. Items written as UTF-8
// keep their names; older ones are read as GBK, as packages made on Chinese
// Windows are.
class ZIPKIT_EXPORT ZipPackage
{
public:
    ZipPackage();
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    // Opens the package (no password) and reads its directory; false when the
    // file is missing or is not a readable package.
    bool open(const QString &path);
    bool isOpen() const;
    void close();

    int itemCount() const;
    // The item's record; an index out of range gives an empty record.
    ItemInfo item(int index) const;

    // Fills up to `capacity` bytes of `buffer` with the next piece of item
    // `index` and sets `*size` to their number. Asking for another item
    // starts that one from its beginning.
    UnpackResult unpack(int index, char *buffer, qint64 capacity, qint64 *size);

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace zipkit
