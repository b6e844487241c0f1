/*
 * Checks the parts of the updater that decide without a network what is to be installed and where:
 * comparing versions, reading the update document, rewriting the version file and turning a name
 * from the document into a path. Most of it is table driven, with a _data function that fills the
 * rows for the test of the same name. The tests share no state; those that need files make
 * temporary folders of their own.
 */
#include "safe_path.h"
#include "update_document.h"
#include "version_file.h"

#include <QTemporaryDir>
#include <QtTest>

class TestUpdateDocument : public QObject
{
    Q_OBJECT

private slots:
    // The column newer holds the expected answer to "is a newer than b". Parts are compared from
    // the left as numbers, and the first difference decides.
    void comparesVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::newRow("greater last part") << "4.1.8"
                                           << "4.1.7" << true;
        QTest::newRow("smaller last part") << "4.1.7"
                                           << "4.1.8" << false;
        QTest::newRow("equal") << "4.1.7.4300"
                               << "4.1.7.4300" << false;
        // As text, "1.10" sorts before "1.9"; as numbers, 10 is greater than 9.
        QTest::newRow("numbers, not text") << "1.10"
                                           << "1.9" << true;
        // Parts that one side lacks are not compared: 1.2.3 and 1.2 agree in 1 and 2, so neither
        // is newer than the other. The next row is the same pair turned round.
        QTest::newRow("longer is not newer") << "1.2.3"
                                             << "1.2" << false;
        QTest::newRow("shorter is not newer") << "1.2"
                                              << "1.2.3" << false;
        // 2 against 1 settles it, and the larger later parts of 1.99.99 no longer matter.
        QTest::newRow("first part decides") << "2.0"
                                            << "1.99.99" << true;
        // A part that is no number is taken as 0, so 1.a equals 1.0 here, is older than 1.1 in the
        // next row and loses to it again in the one after.
        QTest::newRow("letters count 0") << "1.a"
                                         << "1.0" << false;
        QTest::newRow("letters against 1") << "1.a"
                                           << "1.1" << false;
        QTest::newRow("1 against letters") << "1.1"
                                           << "1.a" << true;
        QTest::newRow("empty") << ""
                               << "1.0" << false;
    }

    void comparesVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(a, b), newer);
    }

    void theNewestVersionOfEveryFileWins()
    {
        // 2.0.3 comes first and 2.0.1 later; 2.0.3 wins either way. 1.9 and
        // 2.0.0 are not newer than the installed 2.0.0.
        const QByteArray text =
            "{\n"
            "            // comments are allowed\n"
            "            \"info\": [\n"
            "              {\"version\": \"2.0.3\", \"updatefile\": [\n"
            "                  {\"filename\": \"LUMO\", \"url\": \"https://h/3/LUMO\", \"md5\": \"aa\"},\n"
            "                  {\"filename\": \"res/a.png\", \"url\": \"https://h/3/a.png\", \"md5\": \"bb\"}]},\n"
            "              {\"version\": \"2.0.1\", \"updatefile\": [\n"
            "                  {\"filename\": \"LUMO\", \"url\": \"https://h/1/LUMO\", \"md5\": \"cc\"},\n"
            "                  {\"filename\": \"only-in-1.dat\", \"url\": \"https://h/1/o.dat\", \"md5\": \"dd\"}]},\n"
            "              {\"version\": \"2.0.3\", \"updatefile\": [\n"
            "                  {\"filename\": \"res/a.png\", \"url\": \"https://h/3b/a.png\", \"md5\": \"ee\"}]},\n"
            "              {\"version\": \"1.9\", \"updatefile\": [{\"filename\": \"old.dat\", \"url\": "
            "\"https://h/o\", \"md5\": \"\"}]},\n"
            "              {\"version\": \"2.0.0\", \"updatefile\": [{\"filename\": \"same.dat\", \"url\": "
            "\"https://h/s\", \"md5\": \"\"}]}\n"
            "            ]}";
        // LUMO is named by 2.0.3 and 2.0.1, and the older entry must not replace the newer one.
        // only-in-1.dat has no newer entry and is taken from 2.0.1, so an installation several
        // versions behind catches up in one run.
        const UpdateDocument document = readUpdateDocument(text, QStringLiteral("2.0.0"));
        QVERIFY2(document.problem.isEmpty(), qPrintable(document.problem));
        QCOMPARE(document.newVersion, QStringLiteral("2.0.3"));
        // The names are expected in sorted order, not in that of the document. old.dat and
        // same.dat are missing because their versions are not newer than the installed one.
        QCOMPARE(document.files.keys(), (QStringList{"LUMO", "only-in-1.dat", "res/a.png"}));
        QCOMPARE(document.files.value("LUMO").url, QStringLiteral("https://h/3/LUMO"));
        QCOMPARE(document.files.value("LUMO").version, QStringLiteral("2.0.3"));
        QCOMPARE(document.files.value("only-in-1.dat").version, QStringLiteral("2.0.1"));
        QCOMPARE(document.files.value("res/a.png").md5, QStringLiteral("bb")); // equal versions: the first read
    }

    void nothingNewerKeepsTheInstalledVersion()
    {
        // 4.1.7 and 4.1.7.4300 agree in the three parts they share, so the document offers nothing
        // newer. That is no problem, and the installed version comes back whole, not cut to 4.1.7.
        const UpdateDocument document =
            readUpdateDocument("{\"info\":[{\"version\":\"4.1.7\",\"updatefile\":[{\"filename\":\"a\",\"url\":\"https:/"
                               "/h/a\",\"md5\":\"\"}]}]}",
                               "4.1.7.4300");
        QVERIFY(document.problem.isEmpty());
        QVERIFY(document.files.isEmpty());
        QCOMPARE(document.newVersion, QStringLiteral("4.1.7.4300"));
    }

    void refusesDocumentsOfAnotherShape_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>");
        QTest::newRow("empty") << QByteArray("");
        // Valid JSON, but the outermost value has to be an object.
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("no info") << QByteArray("{\"version\":\"9\"}");
        QTest::newRow("info not an array") << QByteArray("{\"info\":{\"version\":\"9\"}}");
        QTest::newRow("element not an object") << QByteArray("{\"info\":[\"9\"]}");
        // Types are not converted: the number 9 is refused where the string "9" is expected.
        QTest::newRow("version a number") << QByteArray("{\"info\":[{\"version\":9,\"updatefile\":[]}]}");
        QTest::newRow("no updatefile") << QByteArray("{\"info\":[{\"version\":\"9\"}]}");
        QTest::newRow("md5 a number") << QByteArray(
            "{\"info\":[{\"version\":\"9\",\"updatefile\":[{\"filename\":\"a\",\"url\":\"https://h/a\",\"md5\":5}]}]}");
        // An empty md5 is accepted in other tests here, so it is the missing url that makes this
        // document fail.
        QTest::newRow("no url") << QByteArray(
            "{\"info\":[{\"version\":\"9\",\"updatefile\":[{\"filename\":\"a\",\"md5\":\"\"}]}]}");
        // Deeper than the JSON reader's stack limit, which it reports by throwing.
        QTest::newRow("nested too deep") << QByteArray("{\"info\":") + QByteArray(5000, '[');
    }

    void refusesDocumentsOfAnotherShape()
    {
        QFETCH(QByteArray, text);
        const UpdateDocument document = readUpdateDocument(text, QStringLiteral("1.0"));
        QVERIFY(!document.problem.isEmpty());
        QVERIFY(document.files.isEmpty());
        // Several rows name version 9, which is newer than 1.0. A refused document must not pass
        // on anything it held, so the installed version stays.
        QCOMPARE(document.newVersion, QStringLiteral("1.0"));
    }

    void rebuildsTheVersionLines()
    {
        // The version line is found wherever it stands, and the order of the lines is kept.
        QCOMPARE(version_file::withVersion({"channel=3", "version=4.1.7.4300"}, "4.1.8.100"),
                 (QStringList{"channel=3", "version=4.1.8.100"}));
        // The text after the first '=' is replaced, so "xversion=a=b" becomes "xversion=2"; the
        // line need not begin with "version". Without a '=' the whole line becomes the new
        // version, and an empty line stays empty.
        QCOMPARE(version_file::withVersion({"version", "xversion=a=b", ""}, "2"), (QStringList{"2", "xversion=2", ""}));
    }

    void rewritesTheVersionFileWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("pc.bin");
        {
            // The block closes the file, and so flushes it, before rewrite() reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("channel=3\r\nversion=4.1.7.4300\r\n");
        }
        QVERIFY(version_file::rewrite(path, "4.2"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Line ends are unified: the file went in with CR LF and comes out with LF.
        QCOMPARE(file.readAll(), QByteArray("channel=3\nversion=4.2\n"));
        // No helper file may be left beside the rewritten one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"pc.bin"});
    }

    void keepsNamesInsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "LUMO" << true;
        QTest::newRow("subfolder") << "resources/ui/a.png" << true;
        // Two dots are refused as a whole segment between slashes, not as part of a longer name.
        QTest::newRow("dots inside a name") << "a..b.txt" << true;
        QTest::newRow("parent") << "../LUMO" << false;
        // One step down into res and two up end one folder above the start.
        QTest::newRow("parent inside") << "res/../../LUMO" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "res\\a.png" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("empty segment") << "res//a" << false;
        QTest::newRow("control character") << QString("a\nb") << false;
        // Nothing in the text of this name is wrong; it is refused because "out" is a link to a
        // folder elsewhere, which the test creates for each row.
        QTest::newRow("through a link out") << "out/x" << false;
    }

    void keepsNamesInsideTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QTemporaryDir outside;
        QTemporaryDir dir;
        QVERIFY(QFile::link(outside.path(), dir.filePath("out")));
        // A refused name gives an empty path, so callers can tell it from an accepted one without
        // a second result.
        const QString path = safe_path::childPath(dir.path(), name);
        QCOMPARE(!path.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(path, QDir::cleanPath(dir.filePath(name)));
    }
};

QTEST_GUILESS_MAIN(TestUpdateDocument)
#include "tst_update_document.moc"
