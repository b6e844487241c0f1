/*
 * Checks percent-coding of byte strings and the two hex digit helpers under it. urlencode and
 * urldecode change the string they are given, so each table row is encoded, compared, then decoded
 * from that same string back to the start.
 */
#include <core_kit/url_coding.h>

#include <QtTest>

class TestUrlCoding : public QObject
{
    Q_OBJECT

private slots:
    void escapeAndUnescape_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("unreserved") << QByteArray("aZ09-._~") << QByteArray("aZ09-._~");
        // A blank becomes %20 and not a plus sign; a real plus becomes %2B.
        QTest::newRow("separators") << QByteArray("a&b=c d+e/f?") << QByteArray("a%26b%3Dc%20d%2Be%2Ff%3F");
        QTest::newRow("chinese") << QString::fromUtf8("直播课").toUtf8() << QByteArray("%E7%9B%B4%E6%92%AD%E8%AF%BE");
        // The explicit length 3 keeps the bytes after the zero, where a plain literal would stop
        // at "a".
        QTest::newRow("zero byte") << QByteArray("a\0b", 3) << QByteArray("a%00b");
    }

    void escapeAndUnescape()
    {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, escaped);
        std::string text = plain.toStdString();
        urlencode(text);
        QCOMPARE(QByteArray::fromStdString(text), escaped);
        urldecode(text);
        QCOMPARE(QByteArray::fromStdString(text), plain);
    }

    void unescapesBlanks()
    {
        std::string text = "a%20b%20";
        urldecode(text);
        QCOMPARE(text, std::string("a b "));
    }

    void hexDigits()
    {
        const char expected[] = "0123456789ABCDEF";
        for (short value = 0; value < 16; ++value) {
            QCOMPARE(dec2hex(value), expected[value]);
            QCOMPARE(hex2dec(expected[value]), int(value));
        }
        // Values outside 0 to 15 give the byte 0xFF; the cast keeps the comparison right where
        // char is signed.
        QCOMPARE(dec2hex(16), char(0xFF));
        QCOMPARE(dec2hex(-1), char(0xFF));
        // Lower-case digits are read too, though dec2hex writes upper case.
        QCOMPARE(hex2dec('f'), 15);
        QCOMPARE(hex2dec('g'), -1);
        QCOMPARE(hex2dec('\0'), -1);
    }
};

QTEST_GUILESS_MAIN(TestUrlCoding)
#include "tst_url_coding.moc"
