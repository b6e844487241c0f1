// A test program split into parts, run by tst_test_parts with the
// environment each of its CTest entries gets: its functions only pass, so
// the PASS lines say which rows an entry ran.
#include <test_support/test_parts.h>

class ProgramInParts : public QObject
{
    Q_OBJECT

private slots:
    void single() {}
    void rows_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("a") << 1;
        QTest::newRow("b") << 2;
        QTest::newRow("c") << 3;
    }
    void rows()
    {
        QFETCH(int, number);
        QVERIFY(number > 0);
    }
    void other() {}
};

LUMO_TEST_MAIN_IN_PARTS(ProgramInParts)
#include "program_in_parts.moc"
