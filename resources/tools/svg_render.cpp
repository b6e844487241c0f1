// Renders the skin's SVG drawings into the pictures the windows load.
//   lumo_svg_render <input.svg> <output.png|output.ico>
// The picture gets the drawing's own width and height; the output's suffix
// chooses the format.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // A build step: no window system needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: lumo_svg_render <input.svg> <output>\n";
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        err << "lumo_svg_render: cannot read " << args.at(1) << "\n";
        return 1;
    }
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter);
    }
    const QString format = QFileInfo(args.at(2)).suffix().toLower();
    if (!image.save(args.at(2), format.toLatin1().constData())) {
        err << "lumo_svg_render: cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
