/*
 * Checks the update code against fixed tables, without a server or a window: comparing version
 * numbers, sorting an answer into object, other JSON or no JSON, merging it into an earlier offer,
 * and reading the local version from a file. Qt Test runs each _data slot first and then calls the
 * slot of the same name without the suffix once per row. Values reach the test by column name, so
 * the names in addColumn, QFETCH and QTEST must agree, and the values of a row must follow the
 * column order.
 */
#include "update_document.h"

#include <QtTest>

// Makes the enum storable in a QVariant, which the "kind" column and its QFETCH in answerKinds
// need.
Q_DECLARE_METATYPE(AnswerKind)

class TestUpdateDocument : public QObject
{
    Q_OBJECT

private slots:
    void versionComparison_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("equal") << "4.0.2.11"
                               << "4.0.2.11" << false;
        QTest::newRow("missing section counts as 0") << "4.0.2"
                                                     << "4.0.2.1" << true;
        QTest::newRow("missing section, equal") << "4.0.2"
                                                << "4.0.2.0" << false;
        QTest::newRow("stops at the first difference") << "4.1"
                                                       << "4.0.9" << false;
        // As text, "10" sorts before "9" and the update would be missed.
        QTest::newRow("numeric, not text") << "4.0.9"
                                           << "4.0.10" << true;
        QTest::newRow("older") << "4.0.2.11"
                               << "4.0.2.9" << false;
        QTest::newRow("fifth section") << "1.2.3.4.5"
                                       << "1.2.3.4.6" << true;
        QTest::newRow("sixth section ignored") << "1.2.3.4.5.1"
                                               << "1.2.3.4.5.9" << false;
        // If a space made a section count as 0, the latest version would read 4.0.0 and lose
        // against 4.0.2; true shows that "3 " is read as 3.
        QTest::newRow("spaces trimmed") << "4. 0 .2"
                                        << "4.0.3 " << true;
        QTest::newRow("non-numeric counts as 0") << "4.x.2"
                                                 << "4.0.3" << true;
        QTest::newRow("empty current") << ""
                                       << "0.0.1" << true;
        QTest::newRow("empty latest") << "1"
                                      << "" << false;
    }

    void versionComparison()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        QCOMPARE(isNewerVersion(current, latest), newer);
    }

    void documentKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("allowPlainHttp");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("updateFileUrl");
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<QString>("updateInfo");

        // Every row starts from an earlier offer: version "1.0", forced, with
        // both addresses and a text.
        const QString oldInfo = "https://a.lumo.test/old-info.json";
        const QString oldPage = "https://a.lumo.test/old-page";
        QTest::newRow("all keys") << QByteArray(
                                         "{\"version\":\"4.0.3\",\"isforce\":0, "
                                         "\"updatefileurl\":\"https://u.lumo.test/i.json\",\"downloadurl\":\"https://"
                                         "w.lumo.test/d\", \"updateinfo\":\"fixes\"}")
                                  << false << "4.0.3" << false << "https://u.lumo.test/i.json"
                                  << "https://w.lumo.test/d"
                                  << "fixes";
        QTest::newRow("empty document keeps everything")
            << QByteArray("{}") << false << "1.0" << true << oldInfo << oldPage << "old";
        // Keys are merged one by one: the version and the download address are replaced, while the
        // flag, the info address and the text stay from the earlier offer.
        QTest::newRow("missing address keeps the earlier one")
            << QByteArray("{\"version\":\"4.0.3\",\"downloadurl\":\"https://w.lumo.test/new\"}") << false << "4.0.3"
            << true << oldInfo << "https://w.lumo.test/new"
            << "old";
        QTest::newRow("isforce 1") << QByteArray("{\"isforce\":1}") << false << "1.0" << true << oldInfo << oldPage
                                   << "old";
        QTest::newRow("isforce 0") << QByteArray("{\"isforce\":0}") << false << "1.0" << false << oldInfo << oldPage
                                   << "old";
        // The number 2 leaves the flag as it was, whereas the string and the boolean in the next
        // rows clear it just as 0 does.
        QTest::newRow("isforce 2 keeps the flag")
            << QByteArray("{\"isforce\":2}") << false << "1.0" << true << oldInfo << oldPage << "old";
        QTest::newRow("isforce string 1 counts as 0")
            << QByteArray("{\"isforce\":\"1\"}") << false << "1.0" << false << oldInfo << oldPage << "old";
        QTest::newRow("isforce true counts as 0")
            << QByteArray("{\"isforce\":true}") << false << "1.0" << false << oldInfo << oldPage << "old";
        QTest::newRow("wrong types keep the fields")
            << QByteArray("{\"version\":4,\"updatefileurl\":[],\"downloadurl\":{},\"updateinfo\":null}") << false
            << "1.0" << true << oldInfo << oldPage << "old";
        // A refused address is emptied, unlike a missing or wrongly typed one, which keeps the
        // earlier address.
        QTest::newRow("plain http addresses refused")
            << QByteArray("{\"updatefileurl\":\"http://u.lumo.test/i.json\",\"downloadurl\":\"http://w.lumo.test/d\"}")
            << false << "1.0" << true << QString() << QString() << "old";
        QTest::newRow("plain http addresses allowed by the switch")
            << QByteArray("{\"updatefileurl\":\"http://u.lumo.test/i.json\",\"downloadurl\":\"http://w.lumo.test/d\"}")
            << true << "1.0" << true << "http://u.lumo.test/i.json"
            << "http://w.lumo.test/d"
            << "old";
        QTest::newRow("other schemes refused even with the switch")
            << QByteArray("{\"updatefileurl\":\"file:///etc/passwd\",\"downloadurl\":\"javascript:alert(1)\"}") << true
            << "1.0" << true << QString() << QString() << "old";
    }

    void documentKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, allowPlainHttp);
        QJsonObject document;
        // QCOMPARE leaves the slot on a mismatch, so the merge below runs only on a document that
        // parsed as an object.
        QCOMPARE(parseUpdateAnswer(json, &document), AnswerKind::Object);

        UpdateOffer offer{"1.0", true, "https://a.lumo.test/old-info.json", "https://a.lumo.test/old-page", "old"};
        applyUpdateDocument(document, allowPlainHttp, offer);
        QTEST(offer.latestVersion, "version");
        QTEST(offer.force, "force");
        QTEST(offer.updateFileUrl, "updateFileUrl");
        QTEST(offer.downloadUrl, "downloadUrl");
        QTEST(offer.updateInfo, "updateInfo");
    }

    void answerKinds_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<AnswerKind>("kind");
        QTest::addColumn<QString>("version");
        QTest::newRow("object") << QByteArray("{\"version\":\"4.0.3\"}") << AnswerKind::Object << "4.0.3";
        // The length is passed because the literal holds a zero byte: 19 characters of JSON, the
        // zero and 8 of "trailing" make 28. Without it QByteArray would end at the zero and the
        // row would equal the one above.
        QTest::newRow("stops at a zero byte")
            << QByteArray("{\"version\":\"4.0.3\"}\0trailing", 28) << AnswerKind::Object << "4.0.3";
        QTest::newRow("array") << QByteArray("[1,2]") << AnswerKind::NotAnObject << QString();
        QTest::newRow("html") << QByteArray("<html>busy</html>") << AnswerKind::NotJson << QString();
        QTest::newRow("empty") << QByteArray() << AnswerKind::NotJson << QString();
    }

    void answerKinds()
    {
        QFETCH(QByteArray, body);
        QFETCH(AnswerKind, kind);
        QFETCH(QString, version);
        QJsonObject document;
        QCOMPARE(parseUpdateAnswer(body, &document), kind);
        // For the kinds without an object the document must stay empty: value() is then undefined
        // and its toString() gives an empty string, which equals the row's QString().
        QCOMPARE(document.value("version").toString(), version);
    }

    void versionFile_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-": no file
        QTest::addColumn<QString>("version");
        QTest::newRow("version line") << QByteArray("version=4.0.2.11\n") << "4.0.2.11";
        // The closing "version=" has no value and is passed over, so 4.0.2 from the line before it
        // wins over the earlier 4.0.1.
        QTest::newRow("last non-empty line wins")
            << QByteArray("version=4.0.1\nname=x\nversion=4.0.2\nversion=\n") << "4.0.2";
        QTest::newRow("text between the first two =") << QByteArray("version=4.0.2=old") << "4.0.2";
        QTest::newRow("line without =") << QByteArray("version 4.0.9\n") << "local";
        QTest::newRow("empty value keeps the local version") << QByteArray("version=") << "local";
        QTest::newRow("no file: created, local version") << QByteArray("-") << "local";
    }

    void versionFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, version);
        QTemporaryDir folder;
        const QString path = folder.filePath("pc.bin");
        // "-" is a marker, not content: no file is written, so readVersionFile meets a missing
        // path. In the other rows the end of the block closes the file, which writes it out before
        // it is read.
        if (content != "-") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QCOMPARE(readVersionFile(path, "local"), version);
        // Each row must leave a file that can be opened. Where there was none, it must hold just
        // "version=" without a line break, although the call returned the local version.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (content == "-")
            QCOMPARE(file.readAll(), QByteArray("version="));
    }
};

// No test needs a window, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestUpdateDocument)
#include "tst_update_document.moc"
