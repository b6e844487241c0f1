// Replays what the answer fuzzer starts from and what it found: every answer
// file of the tests through every endpoint of its family, and every kept fuzzer
// input the way the fuzzer feeds it. Built with the sanitizers like every test,
// so a fault that an input once caused fails here.

#include "answer_feed.h"
#include "json_read.h"

#include <test_support/temp_program_folder.h>

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QFileInfoList filesIn(const QString &root, const QString &family)
{
    return QDir(root + QLatin1Char('/') + family).entryInfoList(QDir::Files, QDir::Name);
}

QByteArray contents(const QFileInfo &info)
{
    QFile file(info.filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the call frame makes of an answer: a JSON object gives its status
// (0 when it has none); anything else is a local failure, never 0.
struct Reading
{
    bool isObject = false;
    int status = 0;
};

Reading readingOf(const std::string &answer)
{
    Json::Value root;
    Reading reading;
    reading.isObject = json_read::parse(answer, root) && root.isObject();
    if (reading.isObject) {
        const Json::Value &status = root["status"];
        reading.status = status.isInt64() ? int(uint32_t(uint64_t(status.asInt64()))) : 0;
    }
    return reading;
}

void checkOutcome(const AnswerEndpoint &endpoint, int code, const Reading &reading, const QString &what)
{
    if (reading.isObject) {
        if (endpoint.outcomeIsStatus)
            QVERIFY2(code == reading.status, qPrintable(what));
    } else {
        QVERIFY2(code != 0, qPrintable(what + QStringLiteral(": a failure reported as success")));
    }
}

} // namespace

class TestAnswerReplay : public QObject
{
    Q_OBJECT

    lumo_test::TempProgramFolder folder;

private slots:
    void seeds_data()
    {
        QTest::addColumn<QString>("family");
        for (const AnswerFamily &family : answerFamilies())
            QTest::newRow(family.name) << QString::fromLatin1(family.name);
    }
    void seeds()
    {
        QFETCH(QString, family);
        const QFileInfoList seeds = filesIn(qEnvironmentVariable("NET_GATE_ANSWERS"), family);
        QVERIFY2(!seeds.isEmpty(), "every family keeps answer files");
        const auto endpoints = answerFamily(family.toStdString())->endpoints();
        for (const QFileInfo &seed : seeds) {
            const std::string answer = contents(seed).toStdString();
            const Reading reading = readingOf(answer);
            QVERIFY2(reading.isObject, qPrintable(seed.fileName()));
            for (const AnswerEndpoint &endpoint : endpoints) {
                checkOutcome(endpoint, feedAnswer(endpoint, answer), reading,
                             seed.fileName() + QLatin1Char(' ') + endpoint.name);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    void regressions_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("path");
        for (const AnswerFamily &family : answerFamilies()) {
            for (const QFileInfo &input :
                 filesIn(qEnvironmentVariable("NET_GATE_FUZZ_REGRESSIONS"), QString::fromLatin1(family.name)))
                QTest::addRow("%s/%s", family.name, qPrintable(input.fileName()))
                    << QString::fromLatin1(family.name) << input.filePath();
        }
    }
    void regressions()
    {
        QFETCH(QString, family);
        QFETCH(QString, path);
        const QByteArray input = contents(QFileInfo(path));
        QVERIFY(!input.isEmpty());
        const auto endpoints = answerFamily(family.toStdString())->endpoints();
        // Through the endpoint the fuzzer picked, then through all the others.
        feedFuzzInput(endpoints, reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
        const std::string answer = input.mid(1).toStdString();
        const Reading reading = readingOf(answer);
        for (const AnswerEndpoint &endpoint : endpoints) {
            checkOutcome(endpoint, feedAnswer(endpoint, answer), reading, QString::fromLatin1(endpoint.name));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(TestAnswerReplay)
#include "tst_answer_replay.moc"
