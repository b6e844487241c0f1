// Replays what the chat-room reader fuzzer starts from and what it found: every
// kept message of the tests and every kept fuzzer input, through its reader,
// with the same checks the fuzzer makes. Built with the sanitizers like every
// test, so a fault that an input once caused fails here.

#include "room_reader_feed.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

void addInputs(const QString &root)
{
    for (const RoomReader &reader : roomReaders()) {
        const QDir folder(root + QLatin1Char('/') + QLatin1String(reader.name));
        for (const QFileInfo &input : folder.entryInfoList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", reader.name, qPrintable(input.fileName()))
                << QString::fromLatin1(reader.name) << input.filePath();
    }
}

} // namespace

class TestRoomReaderReplay : public QObject
{
    Q_OBJECT

private slots:
    void everyReaderHasSeeds()
    {
        for (const RoomReader &reader : roomReaders()) {
            const QDir folder(qEnvironmentVariable("ROOM_READER_SEEDS") + QLatin1Char('/') +
                              QLatin1String(reader.name));
            QVERIFY2(!folder.entryList(QDir::Files).isEmpty(), reader.name);
        }
    }

    void inputs_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("path");
        addInputs(qEnvironmentVariable("ROOM_READER_SEEDS"));
        addInputs(qEnvironmentVariable("ROOM_READER_REGRESSIONS"));
    }
    void inputs()
    {
        QFETCH(QString, reader);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string fault = roomReader(reader.toStdString())->feed(file.readAll().toStdString());
        QVERIFY2(fault.empty(), fault.c_str());
    }
};

QTEST_GUILESS_MAIN(TestRoomReaderReplay)
#include "tst_room_reader_replay.moc"
