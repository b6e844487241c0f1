// The dialling-code cache: its file layout, and what the launch tick does with
// a good, a broken and a missing cache.

#include "dialling_code_cache.h"
#include "shell_fixture.h"

#include <test_support/wait_for.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

using namespace shell_test;

namespace {

// A file that can't be opened reads as empty, so a missing file and an empty one give the same
// result.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when it fails; the failure is recorded, but the calling test
// goes on. The file is closed on return, so a reader called next sees all the bytes, and opening
// it for writing drops any earlier content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The regions the login window's dialling-code list offers, as "name=code"
// (its model gives the name in role 1 and the code in role 2).
QStringList offeredRegions()
{
    // Hidden windows count too, since topLevelWidgets() lists them. A window whose list has no
    // model yet is skipped, so a caller can poll this while the login window is still being
    // filled.
    QStringList rows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() != QLatin1String("InternationalCode"))
            continue;
        const auto *list = window->findChild<QListView *>(QStringLiteral("listView"));
        if (list == nullptr || list->model() == nullptr)
            continue;
        const QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data(1).toString() + QLatin1Char('=') + model->index(row, 0).data(2).toString();
    }
    return rows;
}

// The web API gives the codes as text inside named objects; the cache holds the same pairs as
// {name: number}.
constexpr const char *kRegionsDocument = R"({"zoneList":[{"name":"中国","code":"86"},{"name":"英国","code":"44"}]})";

} // namespace

class DiallingCodesTest : public QObject
{
    Q_OBJECT

private slots:
    // With no delay the launch tick comes as soon as events are processed. Each test must
    // therefore have its cache file and its answers ready before it creates the adapter.
    void initTestCase() { MainApapter::setLaunchDelayForTesting(0); }

    void fileLayoutAndRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("interCode.json"));
        dialling_code_cache::write(path, {{QStringLiteral("中国"), QStringLiteral("86")}});
        // The styled writer escapes what is not ASCII.
        QCOMPARE(readAll(path), QByteArray("[\n   {\n      \"\\u4e2d\\u56fd\" : 86\n   }\n]\n"));

        // Codes are written as numbers. "+1" therefore comes back as "1", and "x1", which is no
        // number, comes back as "0" instead of being left out.
        const QMap<QString, QString> codes{{QStringLiteral("中国"), QStringLiteral("86")},
                                           {QStringLiteral("美国"), QStringLiteral("+1")},
                                           {QStringLiteral("未知"), QStringLiteral("x1")}};
        dialling_code_cache::write(path, codes);
        const QMap<QString, QString> expected{{QStringLiteral("中国"), QStringLiteral("86")},
                                              {QStringLiteral("美国"), QStringLiteral("1")},
                                              {QStringLiteral("未知"), QStringLiteral("0")}};
        QCOMPARE(dialling_code_cache::read(path), expected);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("codes");
        // The codes come back in a sorted map, so the expected text is in key order even where the
        // file has B first.
        QTest::newRow("numbers") << QByteArray(R"([{"B":44},{"A":1}])") << "A=1 B=44";
        QTest::newRow("text code") << QByteArray(R"([{"A":"86"}])") << "A=86";
        QTest::newRow("later duplicate wins") << QByteArray(R"([{"A":1},{"A":2}])") << "A=2";
        // The length is given because the text contains a zero byte: 9 bytes of JSON, the zero and
        // 7 more make 17. Without it the array would be cut at the zero and the row would test
        // nothing.
        QTest::newRow("zero byte ends the text") << QByteArray("[{\"A\":1}]\0garbage", 17) << "A=1";
        QTest::newRow("null and empty elements") << QByteArray(R"([null,{},{"A":1}])") << "A=1";
        QTest::newRow("not an array") << QByteArray(R"({"A":1})") << "";
        QTest::newRow("not json") << QByteArray("[{") << "";
        // The value of B is a list, which can't be turned into a code. Reading stops there: A,
        // read before it, is kept, and C after it is not reached.
        QTest::newRow("library failure keeps what was read") << QByteArray(R"([{"A":1},{"B":[1]},{"C":3}])") << "A=1";
    }

    void reading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, codes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("interCode.json"));
        writeFile(path, file);
        QStringList pairs;
        const QMap<QString, QString> read = dialling_code_cache::read(path);
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            pairs << it.key() + QLatin1Char('=') + it.value();
        QCOMPARE(pairs.join(QLatin1Char(' ')), codes);
    }

    // A missing or unreadable cache asks the web API once at the launch tick;
    // the answer is kept in the cache and offered on the login window.
    void launchTickWithoutAUsableCache_data()
    {
        QTest::addColumn<QByteArray>("cache");
        // An empty array here means that no file is written at all; the test body checks for it.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("broken") << QByteArray("[{\"中国\":");
        // Valid JSON, but with no codes in it, so it has to lead to a request just as a broken
        // file does.
        QTest::newRow("empty list") << QByteArray("[]");
    }
    void launchTickWithoutAUsableCache()
    {
        QFETCH(QByteArray, cache);
        ShellFixture shell;
        const QString path = shell.folder.filePath(QStringLiteral("interCode.json"));
        if (!cache.isEmpty())
            writeFile(path, cache);
        // Has to be set before the adapter exists, because the request goes out on the first
        // launch tick.
        shell.api.setAnswer("GET", kDiallingCodesPath, CannedAnswer::json(QByteArray(kRegionsDocument)));

        auto tips = std::make_shared<ScriptedTips::State>();
        auto starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        adapterWithSeams(tips, starts);

        const QMap<QString, QString> expected{{QStringLiteral("中国"), QStringLiteral("86")},
                                              {QStringLiteral("英国"), QStringLiteral("44")}};
        // The cache file is polled until it holds both regions. Starting from a missing, broken or
        // empty file, it can only reach this through the web API's answer.
        LUMO_WAIT_COMPARE(dialling_code_cache::read(path), expected, lumo_test::kWaitMs);
        QVERIFY2(offeredRegions().contains(QStringLiteral("英国=44")), qPrintable(offeredRegions().join(QLatin1Char('|'))));
        // Nothing asks a second time.
        QTest::qWait(600);
        // 600 ms after the cache was filled the count must still be 1, so neither the tick nor the
        // answer has set off another request.
        QCOMPARE(shell.requestsTo(kDiallingCodesPath), 1);
        QVERIFY(tips->shown.isEmpty());
    }

    // A good cache is offered as it is and nothing is asked.
    void launchTickWithAGoodCache()
    {
        ShellFixture shell;
        // Written before the adapter is created, so the tick finds it. France is not in the web
        // API's sample document, so seeing it on offer shows that it came from the file.
        dialling_code_cache::write(shell.folder.filePath(QStringLiteral("interCode.json")),
                                   {{QStringLiteral("法国"), QStringLiteral("33")}});
        auto tips = std::make_shared<ScriptedTips::State>();
        auto starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        adapterWithSeams(tips, starts);

        // The update check is asked at the same tick, just before the cache is read.
        LUMO_WAIT_VERIFY(shell.requestsTo(kUpdateDocumentPath) == 1, lumo_test::kWaitMs,
                         QStringLiteral("no update check"));
        LUMO_WAIT_VERIFY(offeredRegions().contains(QStringLiteral("法国=33")), lumo_test::kWaitMs,
                         offeredRegions().join(QLatin1Char('|')));
        QTest::qWait(600);
        // The zero means something only because the update check was seen first: the tick has run
        // by then, and another 600 ms have passed for a late request.
        QCOMPARE(shell.requestsTo(kDiallingCodesPath), 0);
    }
};

// The moc output is included below because the test class with Q_OBJECT lives in this .cpp.
QTEST_MAIN(DiallingCodesTest)
#include "tst_dialling_codes.moc"
