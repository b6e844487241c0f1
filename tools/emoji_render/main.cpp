// Renders the chat emoji pictures from a colour emoji font at build time.
//   emoji_render <font file> <glyph table> <output folder>
// The glyph table has one row per picture: its file name, the code points of
// the emoji (hexadecimal, separated by spaces) and its chat token, separated
// by tabs; "#" starts a comment line.

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

// Turns each row of the glyph table into a small transparent PNG. The table is read completely
// into memory first, so a malformed row stops the run before any picture is made. Each entry is
// then checked against the font, drawn large, cropped to its painted pixels, shrunk, centred and
// saved. The first failure ends the run with a non-zero status and leaves the pictures already
// written in the output folder.
constexpr int kPictureSize = 24;
// Colour emoji fonts carry bitmaps of about this size; drawing at it and
// scaling down afterwards keeps the pictures sharp.
constexpr int kDrawSize = 109;

struct Glyph
{
    QString fileName;
    QString text;
    int line = 0;
};

// Appends to the list and stops at the first bad row. Columns after the second are ignored.
bool readTable(const QString &path, QVector<Glyph> &glyphs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "emoji_render: cannot read %s\n", qPrintable(path));
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int line = 0;
    while (!in.atEnd()) {
        // Trimming also strips tabs at both ends, so a row with an empty first or last column has
        // fewer columns after the split.
        const QString row = in.readLine().trimmed();
        // Counted before blank and comment rows are skipped, so the number in an error message
        // matches the line in the file.
        ++line;
        if (row.isEmpty() || row.startsWith(QLatin1Char('#')))
            continue;
        const QStringList columns = row.split(QLatin1Char('\t'));
        if (columns.size() < 2) {
            std::fprintf(stderr, "emoji_render: %s:%d: expected file name and code points\n", qPrintable(path), line);
            return false;
        }
        Glyph glyph{columns.at(0), QString(), line};
        for (const QString &code : columns.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const uint value = code.toUInt(&ok, 16);
            if (!ok) {
                std::fprintf(stderr, "emoji_render: %s:%d: bad code point %s\n", qPrintable(path), line,
                             qPrintable(code));
                return false;
            }
            // A code point above FFFF becomes a surrogate pair, and several code points join into
            // one sequence: "1F44D 1F3FD" gives four UTF-16 units.
            glyph.text += QString::fromUcs4(&value, 1);
        }
        glyphs.append(glyph);
    }
    return true;
}

// The smallest rectangle that holds every pixel that is not fully transparent.
QRect paintedArea(const QImage &image)
{
    // Starting beyond the opposite edges lets the first painted pixel set all four bounds; right
    // stays -1 if there is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage render(const QFont &font, const QString &text)
{
    QImage canvas(kDrawSize * 2, kDrawSize * 2, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is read.
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.drawText(canvas.rect(), Qt::AlignCenter, text);
    }
    const QRect area = paintedArea(canvas);
    if (area.isEmpty())
        return QImage();
    // The longer side becomes 24 pixels: an area of 109 x 60 shrinks to 24 x 13, then sits 5
    // pixels from the top.
    const QImage glyph =
        canvas.copy(area).scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage picture(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawImage((kPictureSize - glyph.width()) / 2, (kPictureSize - glyph.height()) / 2, glyph);
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt needs the application object before fonts can be loaded or text drawn.
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: emoji_render <font file> <glyph table> <output folder>\n");
        return 2;
    }
    const QString fontPath = QString::fromLocal8Bit(argv[1]);
    const QString tablePath = QString::fromLocal8Bit(argv[2]);
    const QString outputPath = QString::fromLocal8Bit(argv[3]);

    const int fontId = QFontDatabase::addApplicationFont(fontPath);
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    // A font that fails to load has the id -1, which yields no families, so this one check covers
    // both cases.
    if (families.isEmpty()) {
        std::fprintf(stderr, "emoji_render: cannot load the font %s\n", qPrintable(fontPath));
        return 1;
    }
    QFont font(families.first());
    font.setPixelSize(kDrawSize);
    // Without this, Qt could fill in a missing emoji from another installed font.
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(font);

    QVector<Glyph> glyphs;
    if (!readTable(tablePath, glyphs))
        return 1;
    if (!QDir().mkpath(outputPath)) {
        std::fprintf(stderr, "emoji_render: cannot create %s\n", qPrintable(outputPath));
        return 1;
    }
    for (const Glyph &glyph : glyphs) {
        const QVector<uint> codes = glyph.text.toUcs4();
        // Only the first code point is looked up. An empty code point column also ends here.
        if (codes.isEmpty() || !metrics.inFontUcs4(codes.first())) {
            std::fprintf(stderr, "emoji_render: %s:%d: the font has no such emoji\n", qPrintable(tablePath),
                         glyph.line);
            return 1;
        }
        const QImage picture = render(font, glyph.text);
        const QString target = QDir(outputPath).filePath(glyph.fileName);
        // The picture is null when drawing left no visible pixel.
        if (picture.isNull() || !picture.save(target, "PNG")) {
            std::fprintf(stderr, "emoji_render: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
