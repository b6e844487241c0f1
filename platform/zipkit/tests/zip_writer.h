/*
 * Builds a deflated archive from items held in memory, storing names byte for byte so that a test
 * can choose their encoding.
 */
#pragma once

// Writes ZIP packages for tests (the client itself only reads them).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

namespace zipkit_test {

struct ZipItem
{
    QByteArray name; // as stored, bytes
    QByteArray data;
    bool utf8Flag = true;
};

inline bool writeZip(const QString &path, const QList<ZipItem> &items)
{
    const QByteArray encoded = QFile::encodeName(path);
    zipFile zip = zipOpen64(encoded.constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    // Once a step fails, ok stays false and the later steps are skipped, but zipClose() still runs
    // and releases the handle.
    bool ok = true;
    for (const ZipItem &item : items) {
        zip_fileinfo info{};
        const unsigned long flags = item.utf8Flag ? (1u << 11) : 0u;
        // Negative window bits select raw deflate without a zlib header, the form ZIP stores.
        ok = ok && zipOpenNewFileInZip4_64(zip, item.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, 0, flags, 0) == ZIP_OK;
        // An empty item skips the write but still gets its entry.
        ok = ok && (item.data.isEmpty() ||
                    zipWriteInFileInZip(zip, item.data.constData(), unsigned(item.data.size())) == ZIP_OK);
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace zipkit_test
