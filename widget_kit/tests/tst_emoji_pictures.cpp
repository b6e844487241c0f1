/*
 * Checks the emoji pictures in the program folder against the code that turns bracketed tokens
 * into images. One test goes through the expected file names and looks at the folder, the token
 * lookup and the pixels of each picture; the other converts a text and compares the resulting
 * markup. Both find the folder relative to the test program, so the pictures must be in place
 * before the tests run.
 */
#include <widget_kit/rich_text_analysis.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QSet>
#include <QtTest>

// The build draws one picture per row of the emoji table into the program
// folder; the chat views and the emoji picker show those files.
class TestEmojiPictures : public QObject
{
    Q_OBJECT
private slots:
    void everyRowHasAColourPicture();
    void programFolderPicturesReplaceTokens();
};

// The folder is bin, next to the one holding the test program. canonicalPath() gives an empty
// string if it does not exist.
static QString programFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).canonicalPath();
}

void TestEmojiPictures::everyRowHasAColourPicture()
{
    const QDir folder(programFolder() + QStringLiteral("/resources/ui/skin/Emoji/Emoji"));
    QVERIFY2(folder.exists(), qPrintable(folder.path()));
    QStringList names;
    // Numbers are padded to two digits only, giving emoji_00, emoji_99 and then emoji_100.
    for (int i = 0; i <= 115; ++i)
        names << QStringLiteral("emoji_%1.png").arg(i, 2, 10, QLatin1Char('0'));
    for (int n : {145, 153, 154, 155, 156, 157, 158, 159, 167})
        names << QStringLiteral("emoji_%1.png").arg(n);
    // 116 consecutive numbers and 9 single ones make 125 names. Equal counts, together with
    // loading each name below, rule out both missing and surplus pictures.
    QCOMPARE(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), names.size());

    for (const QString &name : names) {
        QString token = name;
        QVERIFY2(RichTextAnalysis::GetInstance()->MatchFace(token), qPrintable(name));
        const QImage picture(folder.filePath(name));
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QCOMPARE(picture.size(), QSize(24, 24));
        // Counts nearly opaque pixels out of 24 x 24 = 576, adding 1 for each true comparison.
        // Faint edge pixels are left out of the shades as well, so smoothing alone does not pass
        // for colour.
        int opaque = 0;
        QSet<QRgb> shades;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor colour = picture.pixelColor(x, y);
                opaque += colour.alpha() > 200;
                if (colour.alpha() > 200)
                    shades.insert(colour.rgb());
            }
        }
        // A drawn emoji covers part of its square and is shaded, unlike
        // the one-colour outline a plain font would give.
        QVERIFY2(opaque > 40, qPrintable(name));
        QVERIFY2(shades.size() > 3, qPrintable(name));
    }
}

void TestEmojiPictures::programFolderPicturesReplaceTokens()
{
    const QString previous = QDir::currentPath();
    // The markup uses paths starting with "./", so the conversion runs with the program folder as
    // current directory. The old directory is restored before the checks, because a failing one
    // leaves the function at once.
    QVERIFY(QDir::setCurrent(programFolder()));
    QString text = QStringLiteral("[握手][大笑]");
    const bool converted = RichTextAnalysis::GetInstance()->ParseText2Face(text);
    QDir::setCurrent(previous);
    QVERIFY(converted);
    QCOMPARE(text, QStringLiteral("<img src=\"./resources/ui/skin/Emoji/Emoji/emoji_167.png\"/>"
                                  "<img src=\"./resources/ui/skin/Emoji/Emoji/emoji_00.png\"/>"));
}

// No windows are needed: QImage works without a GUI application, and the core application supplies
// the program's path.
QTEST_GUILESS_MAIN(TestEmojiPictures)
#include "tst_emoji_pictures.moc"
