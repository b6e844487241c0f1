// The dialling-code cache: its file layout, and what the launch tick does with
// a good, a broken and a missing cache.

#include "dialling_code_cache.h"
#include "shell_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace shell_test;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class DiallingCodesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { MainApapter::setLaunchDelayForTesting(0); }

    void fileLayoutAndRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("interCode.json"));
        dialling_code_cache::write(path, {{QStringLiteral("中国"), QStringLiteral("86")}});
        // The styled writer escapes what is not ASCII.
        QCOMPARE(readAll(path), QByteArray("[\n   {\n      \"\\u4e2d\\u56fd\" : 86\n   }\n]\n"));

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
        QTest::newRow("numbers") << QByteArray(R"([{"B":44},{"A":1}])") << "A=1 B=44";
        QTest::newRow("text code") << QByteArray(R"([{"A":"86"}])") << "A=86";
        QTest::newRow("later duplicate wins") << QByteArray(R"([{"A":1},{"A":2}])") << "A=2";
        QTest::newRow("zero byte ends the text") << QByteArray("[{\"A\":1}]\0garbage", 17) << "A=1";
        QTest::newRow("null and empty elements") << QByteArray(R"([null,{},{"A":1}])") << "A=1";
        QTest::newRow("not an array") << QByteArray(R"({"A":1})") << "";
        QTest::newRow("not json") << QByteArray("[{") << "";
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
};

QTEST_MAIN(DiallingCodesTest)
#include "tst_dialling_codes.moc"
