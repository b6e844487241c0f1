/*
 * Tests ZipPackage against archives that writeZip() creates in a temporary folder. unpackAll()
 * repeats unpack() until Done or Error and joins the pieces, while someBytes() supplies repeatable
 * content to compare with. The cases cover listing, name decoding, reading in pieces, switching
 * between items, damaged data and files that are not archives.
 */
#include <zipkit/zip_package.h>

#include <zip_writer.h>

#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

using zipkit::UnpackResult;
using zipkit::ZipPackage;
using zipkit_test::ZipItem;

namespace {

// Unpacks a whole item through a buffer of `capacity` bytes; false on Error.
bool unpackAll(ZipPackage &package, int index, qint64 capacity, QByteArray *out, int *pieces = nullptr)
{
    QByteArray buffer(int(capacity), '\0');
    out->clear();
    int count = 0;
    for (;;) {
        qint64 size = -1;
        const UnpackResult result = package.unpack(index, buffer.data(), capacity, &size);
        if (result == UnpackResult::Error)
            return false;
        // Done comes with a size of 0, so the last round appends nothing but still counts as a
        // piece.
        out->append(buffer.constData(), int(size));
        ++count;
        if (result == UnpackResult::Done)
            break;
    }
    if (pieces != nullptr)
        *pieces = count;
    return true;
}

// A linear congruential generator with a fixed seed: the same size gives the same bytes on every
// call, so a test can call it again for the expected value. The top byte is used because the low
// bits of such a generator repeat after short periods.
QByteArray someBytes(int size)
{
    QByteArray data(size, '\0');
    quint32 state = 12345;
    for (int i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        data[i] = char(state >> 24);
    }
    return data;
}

} // namespace

class TestZipPackage : public QObject
{
    Q_OBJECT

private:
    // Shared by the test functions, so each gives its archives names of their own.
    QTemporaryDir m_dir;

private slots:
    void listsAndUnpacksEveryItem()
    {
        const QByteArray big = someBytes(40000);
        const QString path = m_dir.filePath("skin.zip");
        // The last item stores GBK bytes with the UTF-8 flag off, which sends decodeName() through
        // its guessing branch.
        QVERIFY(zipkit_test::writeZip(
            path, {{"ui/", {}},
                   {"ui/首页.png", big},
                   {"empty.txt", {}},
                   {QTextCodec::codecForName("GBK")->fromUnicode(QStringLiteral("旧名.txt")), "gbk name", false}}));
        ZipPackage package;
        QVERIFY(package.open(path));
        QCOMPARE(package.itemCount(), 4);
        QCOMPARE(package.item(0).name, QStringLiteral("ui/"));
        QVERIFY(package.item(0).isFolder);
        QCOMPARE(package.item(1).name, QStringLiteral("ui/首页.png"));
        QCOMPARE(package.item(1).uncompressedSize, qint64(big.size()));
        QVERIFY(!package.item(1).isFolder);
        QCOMPARE(package.item(3).name, QStringLiteral("旧名.txt"));
        QCOMPARE(package.item(7).name, QString());

        QByteArray data;
        int pieces = 0;
        // 40000 bytes arrive as 16384, 16384 and 7232; a fourth call returns no data and Done.
        QVERIFY(unpackAll(package, 1, 16384, &data, &pieces));
        QCOMPARE(data, big);
        QCOMPARE(pieces, 4); // three pieces of data, then the end
        QVERIFY(unpackAll(package, 2, 16384, &data));
        QVERIFY(data.isEmpty());
        // A buffer smaller than the item: its 8 bytes come as 3, 3 and 2.
        QVERIFY(unpackAll(package, 3, 3, &data));
        QCOMPARE(data, QByteArray("gbk name"));
    }

    void askingForAnotherItemRestartsIt()
    {
        const QString path = m_dir.filePath("two.zip");
        QVERIFY(zipkit_test::writeZip(path, {{"a", someBytes(1000)}, {"b", "bee"}}));
        ZipPackage package;
        QVERIFY(package.open(path));
        char buffer[100];
        qint64 size = 0;
        // Leaves item 0 after 100 of its 1000 bytes. When it is asked for again after item 1, it
        // must begin at byte 0 and not at byte 100.
        QCOMPARE(package.unpack(0, buffer, sizeof(buffer), &size), UnpackResult::More);
        QByteArray data;
        QVERIFY(unpackAll(package, 1, 100, &data));
        QCOMPARE(data, QByteArray("bee"));
        QVERIFY(unpackAll(package, 0, 100, &data));
        QCOMPARE(data, someBytes(1000));
    }

    void damagedDataIsAnError()
    {
        const QString path = m_dir.filePath("damaged.zip");
        const QByteArray payload = QByteArray(5000, 'x') + someBytes(5000);
        QVERIFY(zipkit_test::writeZip(path, {{"item.bin", payload}}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Inside the compressed data: after the 30-byte local header and name.
        const int at = 30 + 8 + 40;
        // The name "item.bin" takes 8 bytes, so the changed bytes are at 78 and 79. XOR with a
        // non-zero value is certain to change them.
        bytes[at] = char(bytes[at] ^ 0x5a);
        bytes[at + 1] = char(bytes[at + 1] ^ 0x33);
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        file.close();

        ZipPackage package;
        // Opening still succeeds, since the directory behind the data is untouched; the damage
        // shows when the item is unpacked.
        QVERIFY(package.open(path));
        QByteArray data;
        QVERIFY(!unpackAll(package, 0, 4096, &data));
    }

    void refusesWhatIsNotAPackage_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A null array means that no file is written, so open() meets a path that does not exist.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not a package\n");
        QTest::newRow("empty") << QByteArray("");
    }

    void refusesWhatIsNotAPackage()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QString("not-%1.zip").arg(QTest::currentDataTag()));
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ZipPackage package;
        QVERIFY(!package.open(path));
        QVERIFY(!package.isOpen());
        QCOMPARE(package.itemCount(), 0);
        char buffer[8];
        qint64 size = 0;
        QCOMPARE(package.unpack(0, buffer, sizeof(buffer), &size), UnpackResult::Error);
    }
};

QTEST_GUILESS_MAIN(TestZipPackage)
#include "tst_zip_package.moc"
