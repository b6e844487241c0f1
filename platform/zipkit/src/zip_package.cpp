/*
 * Reads ZIP archives through minizip. Opening a package walks its directory once and copies names,
 * sizes, flags and positions into a table, so listing items needs no further file access.
 * Unpacking is a pull loop: the caller repeats the call with the same index, gets More with each
 * piece of data, then Done or Error. There is one file cursor and one open item per package, so
 * asking for another item abandons the one in progress.
 */
#include "zipkit/zip_package.h"

#include <QFile>
#include <QTextCodec>

#include <unzip.h>

#include <climits>

namespace zipkit {
namespace {

constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned long kEncryptedFlag = 1u << 0;

QString decodeName(const QByteArray &raw, unsigned long flags)
{
    if ((flags & kUtf8NameFlag) != 0)
        return QString::fromUtf8(raw);
    // Without the flag the encoding is unknown: bytes the converter reads as UTF-8 with no invalid
    // characters are taken as UTF-8, the others as GBK, or Latin-1 if Qt has no GBK codec.
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(raw.constData(), raw.size(), &state);
    if (state.invalidChars == 0)
        return utf8;
    if (QTextCodec *gbk = QTextCodec::codecForName("GBK"))
        return gbk->toUnicode(raw);
    return QString::fromLatin1(raw);
}

} // namespace

class ZipPackage::Private
{
public:
    struct Entry
    {
        ItemInfo info;
        unz64_file_pos position{};
    };

    unzFile file = nullptr;
    QVector<Entry> entries;
    int openItem = -1; // the item whose data are being read, -1 when none
    qint64 openItemRead = 0;

    void closeItem()
    {
        if (openItem >= 0)
            unzCloseCurrentFile(file);
        openItem = -1;
        openItemRead = 0;
    }

    bool readDirectory()
    {
        for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
            unz_file_info64 record{};
            char name[4096];
            if (unzGetCurrentFileInfo64(file, &record, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
                return false;
            if (record.size_filename >= sizeof(name))
                return false; // a name this long is damage, not a file
            Entry entry;
            entry.info.name = decodeName(QByteArray(name, int(record.size_filename)), record.flag);
            entry.info.uncompressedSize = qint64(record.uncompressed_size);
            entry.info.isFolder = entry.info.name.endsWith(QLatin1Char('/'));
            entry.info.isEncrypted = (record.flag & kEncryptedFlag) != 0;
            // The record's size is unsigned, so one beyond the range of qint64 shows up here as
            // negative.
            if (entry.info.uncompressedSize < 0 || unzGetFilePos64(file, &entry.position) != UNZ_OK)
                return false;
            entries.append(entry);
        }
        return true;
    }
};

ZipPackage::ZipPackage()
    : d(std::make_unique<Private>())
{}

ZipPackage::~ZipPackage()
{
    close();
}

bool ZipPackage::open(const QString &path)
{
    close();
    const QByteArray encoded = QFile::encodeName(path);
    d->file = unzOpen64(encoded.constData());
    if (d->file == nullptr)
        return false;
    // A directory that fails halfway has already filled some entries; close() drops them too.
    if (!d->readDirectory()) {
        close();
        return false;
    }
    return true;
}

bool ZipPackage::isOpen() const
{
    return d->file != nullptr;
}

void ZipPackage::close()
{
    if (d->file == nullptr)
        return;
    d->closeItem();
    unzClose(d->file);
    d->file = nullptr;
    d->entries.clear();
}

int ZipPackage::itemCount() const
{
    return d->entries.size();
}

ItemInfo ZipPackage::item(int index) const
{
    if (index < 0 || index >= d->entries.size())
        return ItemInfo();
    return d->entries.at(index).info;
}

UnpackResult ZipPackage::unpack(int index, char *buffer, qint64 capacity, qint64 *size)
{
    *size = 0;
    if (d->file == nullptr || index < 0 || index >= d->entries.size() || capacity <= 0)
        return UnpackResult::Error;
    Private::Entry &entry = d->entries[index];
    if (entry.info.isEncrypted)
        return UnpackResult::Error;
    if (d->openItem != index) {
        d->closeItem();
        // openItem is set after both calls succeed, so a failure leaves it at -1 and the next call
        // starts the item afresh.
        if (unzGoToFilePos64(d->file, &entry.position) != UNZ_OK || unzOpenCurrentFile(d->file) != UNZ_OK)
            return UnpackResult::Error;
        d->openItem = index;
    }
    // minizip returns the count as an int, so a larger buffer is filled over several calls.
    const unsigned chunk = unsigned(qMin<qint64>(capacity, INT_MAX));
    const int read = unzReadCurrentFile(d->file, buffer, chunk);
    if (read < 0) {
        d->closeItem();
        return UnpackResult::Error;
    }
    d->openItemRead += read;
    *size = read;
    // Stops an item that yields more than its record declares: with 10 declared, reads of 8 and 4
    // make 12 and end in Error.
    if (d->openItemRead > entry.info.uncompressedSize) {
        d->closeItem();
        return UnpackResult::Error;
    }
    if (read > 0)
        return UnpackResult::More;
    // The end of the item: its checksum and its length must match the record.
    const bool complete = d->openItemRead == entry.info.uncompressedSize;
    // Closed here and not through closeItem(), because minizip reports a checksum mismatch as the
    // result of this call.
    const int closed = unzCloseCurrentFile(d->file);
    d->openItem = -1;
    d->openItemRead = 0;
    return closed == UNZ_OK && complete ? UnpackResult::Done : UnpackResult::Error;
}

} // namespace zipkit
