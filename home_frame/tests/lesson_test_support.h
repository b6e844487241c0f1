#pragma once

// What the lesson-side tests share: the build's skin as the current folder
// (painters load "./resources/..." pictures), picture answers for the fixture
// server, and reading a painted row back.

#include <core_kit/program_folder.h>
#include <test_support/fixture_server.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/skin_handle.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>

namespace lesson_test {

// Makes the build's program folder the current folder (and installs the
// skin's font substitutes) so that skin pictures load. Call before creating a
// temporary program folder for the caches.
inline bool useBuildSkin()
{
    const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
    ProgramFolder::overrideForTesting(skin);
    SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("base_tip_window"));
    ProgramFolder::overrideForTesting(QString());
    return QFileInfo::exists(QStringLiteral("./resources/ui/skin/MainForm/defaultTx.png"));
}

// Gives a temporary program folder the build's skin: windows that load their
// sheet make the program folder current, and their movies and pictures are
// read from there.
inline bool linkBuildSkin(const QString &programFolder)
{
    return QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                       QDir(programFolder).filePath(QStringLiteral("resources")));
}

// The screen scale the painters read, and a design size scaled by it.
inline float screenScale()
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return scale;
}

inline int scaled(double design)
{
    return static_cast<int>(design * screenScale());
}

inline QByteArray pngOf(const QColor &colour, const QSize &size = QSize(64, 36))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline lumo_test::CannedAnswer picture(const QColor &colour, const QSize &size = QSize(64, 36))
{
    lumo_test::CannedAnswer answer;
    answer.body = pngOf(colour, size);
    answer.contentType = "image/png";
    return answer;
}

inline QColor centreOf(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

// The bounding box of the pixels in `area` of `image` whose colour `matches`.
template<typename Match>
QRect inkWhere(const QImage &image, const QRect &area, Match matches)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (matches(QColor(image.pixel(x, y))))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The bounding box of the light ink (white and yellow pictures on the
// windows' blue) in `area` of `image`; smoothed edges count where they are
// more white than blue.
inline QRect lightInk(const QImage &image, const QRect &area)
{
    return inkWhere(image, area, [](const QColor &c) { return c.red() > 150 && c.green() > 180; });
}

} // namespace lesson_test
