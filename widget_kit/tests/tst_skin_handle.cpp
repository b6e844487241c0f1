/*
 * Checks how style sheets are found, named and loaded: skin_registry::scan fills a map from sheet
 * name to path, and SkinHandle serves sheet texts by name. The scan tests use a fresh temporary
 * folder and map each. The SkinHandle tests share one instance over the program folder that
 * initTestCase fills, and so depend on the order of the slots: the one that switches the skin must
 * stay last.
 */
#include "skin_registry.h"
#include "widget_kit/skin_handle.h"

#include <test_support/temp_program_folder.h>

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the missing folders first, since opening a QFile for writing creates the file but no
// directories. The file closes on return, so its content is there for the next step.
void writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestSkinHandle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The registry is filled at first use, so the program folder must hold
        // its skin before anything asks for the instance.
        QVERIFY(m_folder.isValid());
        writeFile(m_folder.filePath("resources/ui/skin/base_tip_window.qss"), "QDialog { color: red; } /* 提示 */");
        writeFile(m_folder.filePath("resources/ui/skin/shared.qss"), "ui");
        // Lies above the skin folder, so loading "top" must give empty text although the file
        // exists.
        writeFile(m_folder.filePath("resources/ui/top.qss"), "top");
        // The dark skin has no shared.qss, which lets the last test see that a sheet it lacks is
        // kept from the first skin.
        writeFile(m_folder.filePath("resources/dark/skin/base_tip_window.qss"), "dark");
    }

    void registersOnlyLowerCaseSheetsBelowTheSkinFolder_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QString>("registeredAs"); // empty: not registered
        QTest::newRow("one level down") << "skin/BaseTipWindow.qss"
                                        << "BaseTipWindow";
        QTest::newRow("deeper") << "skin/Chat/deep/chat_view.qss"
                                << "chat_view";
        // The key ends at the first dot, so main.dark.qss and a main.light.qss would compete for
        // the one name "main".
        QTest::newRow("base name cut at the first dot") << "skin/main.dark.qss"
                                                        << "main";
        QTest::newRow("top level") << "top_level.qss"
                                   << "";
        QTest::newRow("upper-case suffix") << "skin/Foo.QSS"
                                           << "";
        QTest::newRow("other suffix") << "skin/notes.txt"
                                      << "";
    }

    void registersOnlyLowerCaseSheetsBelowTheSkinFolder()
    {
        QFETCH(QString, relativePath);
        QFETCH(QString, registeredAs);
        QTemporaryDir skin;
        writeFile(skin.filePath(relativePath), "x");
        QMap<QString, QString> registry;
        skin_registry::scan(skin.path(), registry);
        if (registeredAs.isEmpty()) {
            QVERIFY2(registry.isEmpty(), qPrintable(registry.keys().join(',')));
        } else {
            // The whole key list is compared, so an additional entry fails the test as well.
            QCOMPARE(registry.keys(), QStringList{registeredAs});
            QCOMPARE(registry.value(registeredAs), QFileInfo(skin.filePath(relativePath)).absoluteFilePath());
        }
    }

    // Both files have the key "x", and the map holds one path per key, so depth decides which is
    // kept.
    void theShallowerSheetWins()
    {
        QTemporaryDir skin;
        writeFile(skin.filePath("a/x.qss"), "shallow");
        writeFile(skin.filePath("a/c/x.qss"), "deep");
        QMap<QString, QString> registry;
        skin_registry::scan(skin.path(), registry);
        QCOMPARE(registry.value("x"), QFileInfo(skin.filePath("a/x.qss")).absoluteFilePath());
    }

    void loadsASheetByName()
    {
        QCOMPARE(SkinHandle::getInstance()->LoadingStyleSheet("base_tip_window"),
                 QStringLiteral("QDialog { color: red; } /* 提示 */"));
        QCOMPARE(SkinHandle::getInstance()->LoadingStyleSheet("top"), QString());
        QVERIFY(SkinHandle::getInstance()->SkinPaht().endsWith("//resources//ui"));
    }

    void anUnknownNameGivesEmptyTextAndStillSetsTheCurrentDirectory()
    {
        // Moves away from the program folder first, or the change made by LoadingStyleSheet would
        // not show. Qt resolves relative url() paths in a sheet against the current directory, so
        // pictures depend on it.
        QDir::setCurrent(QDir::tempPath());
        QCOMPARE(SkinHandle::getInstance()->LoadingStyleSheet("no_such_sheet"), QString());
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_folder.path()).canonicalFilePath());
    }

    void theSkinFontResolvesToTheInstalledOne()
    {
        SkinHandle::getInstance()->LoadingStyleSheet("base_tip_window");
        // QFont would just repeat the requested name; QFontInfo tells which font was matched. The
        // test therefore needs that font on the machine.
        for (const QString &family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")})
            QCOMPARE(QFontInfo(QFont(family)).family(), QStringLiteral("WenQuanYi Micro Hei"));
    }

    // Last: it changes the registry for good.
    void anotherSkinReplacesSheetsOfTheSameNameOnly()
    {
        // A path that leads out of the resources folder is refused, and the skin in use stays as
        // it was.
        SkinHandle::getInstance()->SetSkinPath("../outside");
        QVERIFY(SkinHandle::getInstance()->SkinPaht().endsWith("//resources//ui"));

        SkinHandle::getInstance()->SetSkinPath("dark");
        QVERIFY(SkinHandle::getInstance()->SkinPaht().endsWith("//resources//dark"));
        QCOMPARE(SkinHandle::getInstance()->LoadingStyleSheet("base_tip_window"), QStringLiteral("dark"));
        QCOMPARE(SkinHandle::getInstance()->LoadingStyleSheet("shared"), QStringLiteral("ui"));
    }

private:
    lumo_test::TempProgramFolder m_folder;
};

QTEST_MAIN(TestSkinHandle)
#include "tst_skin_handle.moc"
