// The records file that keeps a student's private messages' marks and
// failed sends on this machine: readable by him alone; shared by two
// processes of the client (the one signing out and the one starting), also
// when one of them finds it unusable and sets it aside; and a statement that
// found the file unusable runs again on what replaced it, which holds what
// could still be read.
//
// Run with the argument "--second-process <records>" the program is the
// second process of the shared-file test, told each step on its input.

#include "xmpp_local_records.h"

#include <test_support/file_modes_hold.h>

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <string>

using lumo_test::FileModesHold;
using nim_backend::LocalRecords;

namespace {

const std::string kAccount = "stu@school";

int modeOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// Writes garbage over the file's first page, as a damaged disk or a broken
// copy leaves it, while the processes that use it keep it open.
bool damage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 131 + 7) % 251));
    return file.write(garbage) == garbage.size() && file.flush();
}

QStringList setAside(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("records.db.unusable-*")}, QDir::Files);
}

// The second process: opens the records, then on each line of its input
// does what the line says and answers "ok <line>".
int secondProcess(const QString &path)
{
    LocalRecords records(path);
    records.noteAccount(kAccount); // opened, as a running client has it
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit")
            break;
        // "mark <peer> <id>"
        const QStringList parts = QString::fromStdString(line).split(QLatin1Char(' '));
        if (parts.size() == 3 && parts[0] == QLatin1String("mark"))
            records.setReadMark(kAccount, parts[1].toStdString(), parts[2].toStdString());
        std::cout << "ok " << line << std::endl;
    }
    return 0;
}

} // namespace

class TstLocalRecords : public QObject
{
    Q_OBJECT

    // Tells the second process one line and waits for its answer.
    static bool tell(QProcess &process, const QByteArray &line)
    {
        process.write(line + '\n');
        const QByteArray expected = "ok " + line + '\n';
        QByteArray got;
        while (got.size() < expected.size()) {
            if (!process.waitForReadyRead(10000))
                return false;
            got += process.readAll();
        }
        return got == expected;
    }

private slots:
    void theRecordsAreTheStudentsAlone_data()
    {
        QTest::addColumn<bool>("existedOpen"); // an earlier client left the file readable by all
        QTest::newRow("made new") << false;
        QTest::newRow("left readable by all") << true;
    }

    // The file, its kept pictures and their folders are his alone.
    void theRecordsAreTheStudentsAlone()
    {
        QFETCH(bool, existedOpen);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("records.db"));
        if (existedOpen) {
            LocalRecords(path).noteAccount(kAccount);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }
        const QString picture = folder.filePath(QStringLiteral("photo.png"));
        {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("png") == 3);
        }
        QVERIFY(::chmod(QFile::encodeName(picture).constData(), 0644) == 0);

        LocalRecords records(path);
        records.setReadMark(kAccount, "mate", "a1");
        LocalRecords::FailedSend failed;
        failed.peer = "mate";
        failed.identity = "own-1";
        failed.message.type_ = nim::kNIMMessageTypeImage;
        failed.message.local_res_path_ = picture.toStdString();
        const nim::IMMessage kept = records.keepFailed(kAccount, failed);

        QCOMPARE(QString::number(modeOf(path), 8), QStringLiteral("600"));
        const QString keptFile = QString::fromStdString(kept.local_res_path_);
        QVERIFY2(keptFile.startsWith(records.picturesFolder() + QLatin1Char('/')), qPrintable(keptFile));
        QCOMPARE(QString::number(modeOf(keptFile), 8), QStringLiteral("600"));
        QCOMPARE(QString::number(modeOf(QFileInfo(keptFile).path()), 8), QStringLiteral("700"));
        QCOMPARE(QString::number(modeOf(records.picturesFolder()), 8), QStringLiteral("700"));
    }

    // Two processes use one file; it turns out damaged. The first to find it
    // sets it aside and makes a new one; the other, still holding the file
    // set aside, opens the new one and sets nothing aside: the writes of
    // both are in the one file left.
    void twoProcessesShareTheFileThatIsSetAside()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("records.db"));
        LocalRecords first(path);
        first.noteAccount(kAccount);

        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--second-process"), path});
        QVERIFY(second.waitForStarted());
        QVERIFY(second.waitForReadyRead(10000));
        QCOMPARE(second.readAll(), QByteArray("ready\n"));
        QVERIFY(tell(second, "mark early e1"));

        QVERIFY(damage(path));
        first.setReadMark(kAccount, "first", "f1"); // finds it out: sets it aside
        QCOMPARE(setAside(folder.path()).size(), 1);
        QVERIFY(tell(second, "mark second s1"));
        second.write("quit\n");
        second.closeWriteChannel();
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);

        QCOMPARE(setAside(folder.path()).size(), 1);
        QCOMPARE(first.readMark(kAccount, "first"), std::optional<std::string>("f1"));
        QCOMPARE(first.readMark(kAccount, "second"), std::optional<std::string>("s1"));
        LocalRecords later(path);
        QCOMPARE(later.readMark(kAccount, "first"), std::optional<std::string>("f1"));
        QCOMPARE(later.readMark(kAccount, "second"), std::optional<std::string>("s1"));
    }

    void aWriteThatFindsTheFileUnusableIsKept_data()
    {
        QTest::addColumn<bool>("folderWritable"); // else no new file can be made: memory
        QTest::newRow("a new file beside it") << true;
        QTest::newRow("no new file: kept in memory") << false;
    }

    // The file opens but cannot be written (read-only). The write that finds
    // it out is run again on the new file, or in memory, and what the file
    // held is there too.
    void aWriteThatFindsTheFileUnusableIsKept()
    {
        QFETCH(bool, folderWritable);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("records.db"));
        {
            LocalRecords before(path);
            before.noteAccount(kAccount);
            before.setReadMark(kAccount, "mate", "a1");
            before.setReadMark(kAccount, "earlier", "e0");
        }
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0400) == 0);
        if (!folderWritable)
            QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0500) == 0);
        {
            FileModesHold modes;
            LocalRecords records(path);
            QVERIFY(records.knowsAccount(kAccount)); // reads work
            records.setReadMark(kAccount, "mate", "a2");
            QCOMPARE(records.readMark(kAccount, "mate"), std::optional<std::string>("a2"));
            records.notePartner(kAccount, "other");
            // What the file held is still there.
            QVERIFY(records.knowsAccount(kAccount));
            QCOMPARE(records.readMark(kAccount, "earlier"), std::optional<std::string>("e0"));
            QCOMPARE(records.readMarks(kAccount).size(), size_t(3));
            QCOMPARE(setAside(folder.path()).size(), folderWritable ? 1 : 0);
        }
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0700) == 0);
        if (folderWritable) {
            LocalRecords later(path);
            QCOMPARE(later.readMark(kAccount, "mate"), std::optional<std::string>("a2"));
            QCOMPARE(later.readMark(kAccount, "earlier"), std::optional<std::string>("e0"));
        }
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--second-process") {
        QCoreApplication app(argc, argv);
        return secondProcess(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TstLocalRecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_local_records.moc"
