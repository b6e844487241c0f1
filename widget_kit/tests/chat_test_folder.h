#pragma once

// What the chat field tests share: a temporary current directory holding a
// few emoji pictures (the chat views find them relative to it), pictures and
// GIF files of chosen sizes, and the check of width adaptation.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace chat_test {

class EmojiFolder
{
public:
    EmojiFolder()
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        QDir().mkpath(QStringLiteral("resources/ui/skin/Emoji/Emoji"));
        QImage picture(24, 24, QImage::Format_ARGB32);
        picture.fill(Qt::yellow);
        for (const char *name : {"emoji_00.png", "emoji_36.png"})
            picture.save(QStringLiteral("resources/ui/skin/Emoji/Emoji/") + QLatin1String(name));
    }
    ~EmojiFolder() { QDir::setCurrent(m_previous); }

    EmojiFolder(const EmojiFolder &) = delete;
    EmojiFolder &operator=(const EmojiFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // A PNG picture of the given size.
    QString picture(const QString &name, const QSize &size) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(filePath(name));
        return filePath(name);
    }

    // A GIF whose logical screen has the given size (one 1 x 1 frame).
    QString gif(const QString &name, const QSize &size) const
    {
        QByteArray data("GIF89a");
        auto le16 = [&data](int value) {
            data.append(char(value & 0xff));
            data.append(char((value >> 8) & 0xff));
        };
        le16(size.width());
        le16(size.height());
        data.append("\x80\x00\x00", 3);             // two-colour global table
        data.append("\x00\x00\x00\xff\xff\xff", 6); // black, white
        data.append('\x2c');
        le16(0);
        le16(0);
        le16(1);
        le16(1);
        data.append('\x00');
        data.append("\x02\x02\x44\x01\x00", 5); // one pixel of LZW data
        data.append('\x3b');
        QFile file(filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(data);
        return filePath(name);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Both chat windows switch width adaptation on: with it, a resize re-flows
// the shown text of `field` and reports the height it now needs through
// `heightSignal`; without it, a resize reports nothing. The field is shown,
// 400 pixels wide, holding text of several lines' worth.
template<class Field, class HeightSignal>
void checkWidthAdaptiveResize(Field &field, HeightSignal heightSignal)
{
    QSignalSpy heights(&field, heightSignal);
    field.resize(120, field.height());
    QVERIFY(!heights.isEmpty());
    const int narrow = heights.last().first().toInt();
    QCOMPARE(field.height(), narrow);
    QCOMPARE(narrow, int(field.document()->size().height()));

    heights.clear();
    field.resize(400, field.height());
    QVERIFY(!heights.isEmpty());
    const int wide = heights.last().first().toInt();
    QVERIFY2(wide < narrow, qPrintable(QStringLiteral("%1 !< %2").arg(wide).arg(narrow)));
    QCOMPARE(field.height(), wide);

    field.SetOpenWidthAdaptive(false);
    heights.clear();
    field.resize(120, field.height());
    QCOMPARE(heights.count(), 0);
}

} // namespace chat_test
