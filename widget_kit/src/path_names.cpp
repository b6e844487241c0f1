/*
 * Takes path texts apart by searching for the last slash and the last dot, without touching the
 * file system, and shrinks a window laid out for a 1920 pixel wide screen. Only "/" separates
 * segments; a backslash counts as an ordinary character.
 */
#include "path_names.h"

#include <QFont>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace path_names {

namespace {

int lastSlash(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/'));
}

// Index of the dot that starts the file name's extension, or -1.
int extensionDot(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: "C:/app.d/readme" gives -1.
    return dot > lastSlash(path) ? dot : -1;
}

} // namespace

QString foldParentStep(const QString &path)
{
    static const QString step = QStringLiteral("/../");
    const int at = path.indexOf(step);
    if (at < 0)
        return path;
    QString head = path.left(at);
    // The tail keeps the step's closing slash. For "C:/app/bin/../main" the head is "C:/app/bin",
    // cut back to "C:/app", and the tail is "/main". Further steps stay, so "a/b/../../c" becomes
    // "a/../c" and needs another call.
    const QString tail = path.mid(at + step.size() - 1);
    head.truncate(qMax(0, head.lastIndexOf(QLatin1Char('/'))));
    return head + tail;
}

QString extension(const QString &path)
{
    const int dot = extensionDot(path);
    return dot < 0 ? path : path.mid(dot + 1);
}

QString fileNameAndExt(const QString &path)
{
    return path.mid(lastSlash(path) + 1);
}

QString fileName(const QString &path)
{
    const QString name = fileNameAndExt(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot cuts: "a.tar.gz" gives "a.tar".
    return dot < 0 ? name : name.left(dot);
}

QString withPngExtension(const QString &path)
{
    const int dot = extensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + QStringLiteral(".png");
}

bool isPictureExtension(const QString &extension)
{
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("png"),  QStringLiteral("bmp"),
                                      QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("ppm"),
                                      QStringLiteral("xbm"), QStringLiteral("xpm")};
    const QString bare = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    // One leading dot is accepted, but case counts: ".png" is a picture extension, "PNG" is not.
    return pictures.contains(bare, Qt::CaseSensitive);
}

void resetUiForWidth(QWidget *window, int availableWidth)
{
    if (window == nullptr || availableWidth >= 1920)
        return;
    const double factor = availableWidth / 1920.0;
    // Fractions are dropped: at a width of 960 the factor is 0.5 and 101 becomes 50. The factor
    // applies to the present sizes, so a second call shrinks everything again.
    const auto scaled = [factor](int value) { return static_cast<int>(value * factor); };

    const QList<QWidget *> children = window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        child->move(scaled(child->x()), scaled(child->y()));
        child->resize(scaled(child->width()), scaled(child->height()));

        const QVariant font = child->property("font");
        if (font.canConvert<QFont>()) {
            QFont smaller = font.value<QFont>();
            smaller.setPointSizeF(smaller.pointSizeF() * factor);
            child->setProperty("font", smaller);
        }
        const QVariant pixmap = child->property("pixmap");
        // A child without a pixmap property yields an invalid variant, which fails the conversion
        // test and is skipped.
        if (pixmap.canConvert<QPixmap>() && !pixmap.value<QPixmap>().isNull()) {
            const QPixmap picture = pixmap.value<QPixmap>();
            child->setProperty("pixmap", picture.scaled(scaled(picture.width()), scaled(picture.height()),
                                                        Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    window->resize(scaled(window->width()), scaled(window->height()));
}

} // namespace path_names
