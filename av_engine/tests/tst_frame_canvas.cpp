// The pure drawing steps: canvas shape and offset, turning, the checks that
// keep a malformed frame from being read, and scaling to the window.

#include "frame_canvas.h"

#include <QtTest>

#include <vector>

using av_render::CanvasGeometry;

// Lets the rotation table carry its expected labels through addColumn and QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A 3 × 2 picture whose pixel (r, c) holds the byte 10 * r + c in all three
// channels, so every position is recognisable after turning.
std::vector<std::uint8_t> fixture3x2()
{
    std::vector<std::uint8_t> pixels;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            pixels.insert(pixels.end(), 3, static_cast<std::uint8_t>(10 * r + c));
    return pixels;
}

// Turns pixels back into position labels by taking the first of every three bytes; the other two
// channels are not compared.
std::vector<int> labels(const std::vector<std::uint8_t> &pixels)
{
    std::vector<int> result;
    for (size_t i = 0; i < pixels.size(); i += 3)
        result.push_back(pixels[i]);
    return result;
}

} // namespace

// Each table in a _data slot feeds the test of the same name, one run per row. All calls go
// straight to av_render with buffers made here, so no window or backend is involved.
class TestFrameCanvas : public QObject
{
    Q_OBJECT

private slots:
    void canvasGeometry_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QPoint>("offset");
        // The canvas keeps the frame's height and takes the window's shape: 480 * 800 / 450 =
        // 853.3, rounded up to 856, a multiple of 4. The offset is (856 - 640) / 2 = 108.
        QTest::newRow("4:3 in a wide window: bars left and right")
            << QSize(640, 480) << QSize(800, 450) << QSize(856, 480) << QPoint(108, 0);
        // Here the width is kept and the height grows: a square window gives 1280 × 1280, and
        // (1280 - 720) / 2 = 280 rows of bar above.
        QTest::newRow("16:9 in a square window: bars above and below")
            << QSize(1280, 720) << QSize(400, 400) << QSize(1280, 1280) << QPoint(0, 280);
        QTest::newRow("same aspect: no bars") << QSize(1280, 720) << QSize(640, 360) << QSize(1280, 720) << QPoint();
        // The shapes match, but 322 must be rounded up to 324, which leaves one black column on
        // each side.
        QTest::newRow("width not a multiple of 4: columns to round up")
            << QSize(322, 200) << QSize(644, 400) << QSize(324, 200) << QPoint(1, 0);
        // 640 * 1280 / 720 = 1137.8 goes up to 1140, and (1140 - 480) / 2 = 330.
        QTest::newRow("turned frame in a landscape window")
            << QSize(480, 640) << QSize(1280, 720) << QSize(1140, 640) << QPoint(330, 0);
    }

    void canvasGeometry()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, window);
        QFETCH(QSize, canvas);
        QFETCH(QPoint, offset);
        const CanvasGeometry g =
            av_render::canvasGeometry(frame.width(), frame.height(), window.width(), window.height());
        QCOMPARE(QSize(g.width, g.height), canvas);
        QCOMPARE(QPoint(g.offsetX, g.offsetY), offset);
        QCOMPARE(g.width % 4, 0);
    }

    void emptyWindowGivesNoCanvas()
    {
        // A width of 0 is enough to give an empty canvas, even though the height is valid.
        const CanvasGeometry g = av_render::canvasGeometry(640, 480, 0, 300);
        QCOMPARE(g.width, 0);
        QCOMPARE(g.height, 0);
    }

    void rotations_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("turned");
        QTest::addColumn<std::vector<int>>("expected");
        // Source rows: 0 1 2 / 10 11 12.
        QTest::newRow("none") << 0 << QSize(3, 2) << std::vector<int>{0, 1, 2, 10, 11, 12};
        // The left column read upwards becomes the top row: 10 0, then 11 1, then 12 2.
        QTest::newRow("quarter clockwise") << 1 << QSize(2, 3) << std::vector<int>{10, 0, 11, 1, 12, 2};
        QTest::newRow("half") << 2 << QSize(3, 2) << std::vector<int>{12, 11, 10, 2, 1, 0};
        // The right column read downwards becomes the top row: 2 12, then 1 11, then 0 10.
        QTest::newRow("quarter counter-clockwise") << 3 << QSize(2, 3) << std::vector<int>{2, 12, 1, 11, 0, 10};
    }

    void rotations()
    {
        QFETCH(int, rotation);
        QFETCH(QSize, turned);
        QFETCH(std::vector<int>, expected);
        const std::vector<std::uint8_t> source = fixture3x2();
        // Buffer and size are filled in by the call; they start empty and zero, so a value that
        // was not set shows up in the comparison.
        std::vector<std::uint8_t> target;
        int width = 0;
        int height = 0;
        av_render::rotateFrame(source.data(), 3, 2, rotation, target, width, height);
        QCOMPARE(QSize(width, height), turned);
        QCOMPARE(labels(target), expected);
    }

    void wellFormedFrames_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<qint64>("dataSize");
        QTest::addColumn<bool>("wellFormed");
        // Three bytes per pixel with no padding between rows: 4 * 2 * 3 = 24.
        QTest::newRow("matching") << 4 << 2 << 0 << qint64(24) << true;
        QTest::newRow("rotation 3") << 4 << 2 << 3 << qint64(24) << true;
        QTest::newRow("data one byte short") << 4 << 2 << 0 << qint64(23) << false;
        // The size must match exactly; extra data is refused as well as missing data.
        QTest::newRow("data larger than the picture") << 4 << 2 << 0 << qint64(48) << false;
        QTest::newRow("zero width") << 0 << 2 << 0 << qint64(0) << false;
        // 4 * -2 * 3 is -24, so the size matches the product and only a check of the sign itself
        // can refuse this row. The zero width above works the same way.
        QTest::newRow("negative height") << 4 << -2 << 0 << qint64(-24) << false;
        QTest::newRow("rotation 4") << 4 << 2 << 4 << qint64(24) << false;
        QTest::newRow("negative rotation") << 4 << 2 << -1 << qint64(24) << false;
        // 65536 * 65536 * 3 is a multiple of 2^32 and would wrap to 0 in 32 bits, matching the
        // given size of 0. The product has to be formed in a wider type.
        QTest::newRow("size that overflows 32 bits") << 65536 << 65536 << 0 << qint64(0) << false;
    }

    void wellFormedFrames()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, rotation);
        QFETCH(qint64, dataSize);
        QFETCH(bool, wellFormed);
        // One byte stands in for every picture, so the check has to decide from the numbers alone,
        // without reading the pixels.
        const std::uint8_t byte = 0;
        QCOMPARE(av_render::frameIsWellFormed(width, height, rotation, dataSize, &byte), wellFormed);
    }

    void canvasHoldsTheFrameCentredBetweenBlackBars()
    {
        // A red 640 × 480 frame for an 800 × 450 window.
        std::vector<std::uint8_t> frame;
        for (int i = 0; i < 640 * 480; ++i)
            frame.insert(frame.end(), {0, 0, 255});
        const CanvasGeometry g = av_render::canvasGeometry(640, 480, 800, 450);
        QImage canvas(856, 480, QImage::Format_RGB32);
        canvas.fill(Qt::white); // stale contents are replaced
        av_render::composeCanvas(frame.data(), 640, 480, canvas, g.width, g.height);
        QCOMPARE(canvas.size(), QSize(856, 480));
        // The frame covers columns 108 to 747 (108 + 640 - 1). The four pixels sit on both sides
        // of each edge, in the first and the last row, so a shift by one column would fail.
        QCOMPARE(canvas.pixel(107, 0), qRgb(0, 0, 0));
        QCOMPARE(canvas.pixel(108, 0), qRgb(255, 0, 0));
        QCOMPARE(canvas.pixel(747, 479), qRgb(255, 0, 0));
        QCOMPARE(canvas.pixel(748, 479), qRgb(0, 0, 0));
    }

    void barsAboveAndBelow()
    {
        std::vector<std::uint8_t> frame(4 * 2 * 3, 255);
        // Starts as a null image: composeCanvas() must create it in the requested size, where the
        // test above hands over one that already fits.
        QImage canvas;
        // Two rows centred in six leave (6 - 2) / 2 = 2 black rows above and below, so the frame
        // lies in rows 2 and 3.
        av_render::composeCanvas(frame.data(), 4, 2, canvas, 4, 6);
        QCOMPARE(canvas.pixel(0, 1), qRgb(0, 0, 0));
        QCOMPARE(canvas.pixel(0, 2), qRgb(255, 255, 255));
        QCOMPARE(canvas.pixel(3, 3), qRgb(255, 255, 255));
        QCOMPARE(canvas.pixel(3, 4), qRgb(0, 0, 0));
    }

    void canvasSmallerThanTheFrameStaysBlack()
    {
        const std::vector<std::uint8_t> frame(8 * 8 * 3, 255);
        QImage canvas;
        // The frame is 8 pixels wide and the canvas 4. It is left out altogether, neither cropped
        // nor written past the row's end.
        av_render::composeCanvas(frame.data(), 8, 8, canvas, 4, 8);
        QCOMPARE(canvas.size(), QSize(4, 8));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(canvas.pixel(x, y), qRgb(0, 0, 0));
    }

    void scaledPictureHasTheWindowsSize()
    {
        QImage canvas(8, 4, QImage::Format_RGB32);
        canvas.fill(qRgb(255, 0, 0));
        const QImage picture = av_render::scaleCanvas(canvas, 16, 8);
        QCOMPARE(picture.size(), QSize(16, 8));
        // With a single colour, smoothing between neighbours cannot change a pixel, so an exact
        // comparison works.
        QCOMPARE(picture.pixel(5, 5), qRgb(255, 0, 0));
        // A target without width gives a null image, which callers can test for.
        QVERIFY(av_render::scaleCanvas(canvas, 0, 8).isNull());
    }
};

// QImage works without a GUI application, so these tests run where there is no display.
QTEST_GUILESS_MAIN(TestFrameCanvas)
#include "tst_frame_canvas.moc"
