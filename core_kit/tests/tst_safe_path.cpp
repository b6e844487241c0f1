/*
 * Checks how SafePath::childPath joins a folder and a relative name. A refused name comes back as
 * an empty path, an accepted one as the plain join of both. A table-driven test covers how names
 * are spelled, and a second test covers symbolic links on disk.
 */
#include <core_kit/safe_path.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSafePath : public QObject
{
    Q_OBJECT

private slots:
    void refusesNamesThatLeaveTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "LUMO" << true;
        QTest::newRow("subfolder") << "resources/ui/skin/a.qss" << true;
        // Two dots climb only when they make up a whole segment, so v1..2.zip passes.
        QTest::newRow("dots inside a name") << "v1..2.zip" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("climbing") << "a/../../etc/passwd" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\x.dll" << false;
        QTest::newRow("control character") << QStringLiteral("a\nb") << false;
        QTest::newRow("empty segment") << "a//b" << false;
    }

    void refusesNamesThatLeaveTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QTemporaryDir folder;
        const QString path = SafePath::childPath(folder.path(), name);
        QCOMPARE(!path.isEmpty(), accepted);
        if (accepted)
            QCOMPARE(path, QDir(folder.path()).filePath(name));
    }

    void refusesALinkThatLeadsOutside()
    {
        QTemporaryDir folder;
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), folder.filePath(QStringLiteral("escape"))));
        QVERIFY(SafePath::childPath(folder.path(), QStringLiteral("escape")).isEmpty());
        // Neither x nor a/b exists behind the link, yet the path is refused because of its first
        // segment.
        QVERIFY(SafePath::childPath(folder.path(), QStringLiteral("escape/x")).isEmpty());
        QVERIFY(SafePath::childPath(folder.path(), QStringLiteral("escape/a/b")).isEmpty());
        // Nothing called inside exists in the folder: a path need not exist to be accepted.
        QVERIFY(!SafePath::childPath(folder.path(), QStringLiteral("inside/a/b")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSafePath)
#include "tst_safe_path.moc"
