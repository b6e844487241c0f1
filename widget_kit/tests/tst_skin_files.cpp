// Checks the skin the build put into the program folder: every style sheet
// parses, and every picture a sheet names is there.
#include "context_menu_style.h"

#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Qt's message handler is a plain function that can carry no state of its own, so the messages are
// gathered here.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
}

// The parse warnings Qt gives for a sheet, applied to a small widget tree.
QStringList parseWarnings(const QString &sheet)
{
    // Each call starts from an empty list, so a sheet is not blamed for the warnings of the one
    // before.
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    {
        // The inner block destroys the widgets while the collecting handler is still installed, so
        // warnings from their destruction count too.
        QWidget widget;
        auto *child = new QPushButton(&widget);
        widget.setStyleSheet(sheet);
        // Polishing applies the sheet without showing the widgets.
        widget.ensurePolished();
        child->ensurePolished();
    }
    qInstallMessageHandler(previous);
    return g_warnings;
}

} // namespace

class TestSkinFiles : public QObject
{
    Q_OBJECT

private slots:
    void menuSheetsParse()
    {
        QVERIFY(parseWarnings(context_menu_style::chatMenu()).isEmpty());
        QVERIFY(parseWarnings(context_menu_style::plainMenu()).isEmpty());
    }

    // QtTest runs this slot before the other tests wherever it is declared, so m_programFolder is
    // set when they need it.
    void initTestCase()
    {
        // The tests' folder sits beside the build's program folder.
        m_programFolder = QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath();
        QVERIFY2(QFileInfo(m_programFolder + "/resources/ui/skin").isDir(), qPrintable(m_programFolder));
    }

    // The counter-check for the other tests: an unclosed brace must give a warning, or an empty
    // list would prove nothing.
    void aBrokenSheetIsNoticed()
    {
        QVERIFY(!parseWarnings("QPushButton { color: red; ").isEmpty());
        QVERIFY(parseWarnings("QPushButton { color: red; }").isEmpty());
    }

    void everySheetParsesAndFindsItsPictures()
    {
        QDirIterator sheets(m_programFolder + "/resources/ui", {"*.qss"}, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        // Captures the path without its quotes: url("a/b.png") gives a/b.png.
        static const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?([^\"')]+)[\"']?\\s*\\)"));
        while (sheets.hasNext()) {
            const QString path = sheets.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const QStringList warnings = parseWarnings(text);
            QVERIFY2(warnings.isEmpty(), qPrintable(path + ": " + warnings.join("; ")));
            auto match = url.globalMatch(text);
            while (match.hasNext()) {
                const QString picture = match.next().captured(1);
                // Picture paths are taken relative to the program folder, not to the folder of the
                // sheet.
                QVERIFY2(QFileInfo::exists(QDir(m_programFolder).filePath(picture)),
                         qPrintable(path + " names " + picture));
            }
            ++count;
        }
        // With no sheets found the loop would check nothing and still pass.
        QVERIFY(count > 0);
    }

private:
    QString m_programFolder;
};

QTEST_MAIN(TestSkinFiles)
#include "tst_skin_files.moc"
