/*
 * Pins the numbers of the interface scaling: first the pure calculations, which turn a screen's
 * DPI and resolution into a factor and a factor into font pixels, then AutoResize applying a
 * factor to real widgets. The calculation tests are table-driven, a _data slot filling the rows
 * that the slot of the same name fetches. The widget tests hand setScale a fixed factor, so their
 * results do not depend on the machine's screen. setAutoResizeFlag then records the chosen kinds
 * of child and rescales them, so the factor and the options have to be set before it.
 */
#include "screen_scale.h"
#include "widget_kit/auto_resize.h"
#include "widget_kit/screen_sized.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestAutoResize : public QObject
{
    Q_OBJECT

private slots:
    // The resolution is measured against 1920x1080: 1600x900 gives 1600 / 1920 = 0.8333, while
    // 1366x768 gives 0.71 and is raised to 0.8. On a large screen the DPI decides: 4K at 168 DPI
    // expects 168 / 96 = 1.75, not 3840 / 1920 = 2.0. On a small one it does not: 1280x720 at 120
    // DPI stays at 0.8 although 120 / 96 is 1.25.
    void scaleOfAScreen_data()
    {
        QTest::addColumn<QSize>("resolution");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<float>("factor");
        // The band travels as an int because a test-data column needs a type known to Qt's
        // metatype system, which a plain enum is not until declared.
        QTest::addColumn<int>("band");
        QTest::newRow("full HD") << QSize(1920, 1080) << 96.0 << 1.0f << int(DPI_100);
        QTest::newRow("small screen raised to 0.8") << QSize(1366, 768) << 96.0 << 0.8f << int(DPI_100);
        QTest::newRow("1600x900") << QSize(1600, 900) << 96.0 << 0.8333333f << int(DPI_100);
        QTest::newRow("QHD at 150%") << QSize(2560, 1440) << 144.0 << 1.5f << int(DPI_150);
        QTest::newRow("small screen at 125%") << QSize(1280, 720) << 120.0 << 0.8f << int(DPI_125);
        QTest::newRow("4K at 200%") << QSize(3840, 2160) << 192.0 << 2.0f << int(DPI_200);
        QTest::newRow("4K at 175%") << QSize(3840, 2160) << 168.0 << 1.75f << int(DPI_175);
        QTest::newRow("4K at 225%") << QSize(3840, 2160) << 216.0 << 2.25f << int(DPI_225);
        QTest::newRow("4K at 300%") << QSize(3840, 2160) << 288.0 << 3.0f << int(DPI_ABOVE_225);
        QTest::newRow("low DPI keeps the resolution factor") << QSize(3840, 2160) << 72.0 << 2.0f << int(DPI_100);
    }

    void scaleOfAScreen()
    {
        QFETCH(QSize, resolution);
        QFETCH(qreal, dpi);
        QFETCH(float, factor);
        QFETCH(int, band);
        const screen_scale::Scale scale = screen_scale::compute(dpi, resolution);
        // Ratios such as 1600 / 1920 have no exact float form, hence the tolerance. The message
        // prints the factor obtained, which a bare QVERIFY would not show.
        QVERIFY2(qAbs(scale.factor - factor) < 1e-4f, qPrintable(QString::number(scale.factor)));
        QCOMPARE(int(scale.band), band);
    }

    // Points become pixels at 96 DPI, so 12 pt is 12 * 96 / 72 = 16 pixels at factor 1.0. 10 pt at
    // 0.8 would be 10.67 pixels and is raised to 12.
    void fontPixelSize_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("pixels"); // 0: left alone
        QTest::newRow("12 pt at 1.0") << 12 << 1.0f << 16;
        QTest::newRow("10 pt at 0.8 meets the floor") << 10 << 0.8f << 12;
        QTest::newRow("14 pt at 1.5") << 14 << 1.5f << 28;
        QTest::newRow("9 pt at 0.8 left alone") << 9 << 0.8f << 0;
        QTest::newRow("9 pt at 1.0 left alone") << 9 << 1.0f << 0;
        // The exact product 9 * 96 / 72 * 1.25 is 15, yet 14 is expected: fractions are cut on the
        // way, and a formula that rounds once at the end fails this row.
        QTest::newRow("9 pt at 1.25") << 9 << 1.25f << 14;
        // QFont::pointSize() returns -1 for a font that was set in pixels, so this is the value
        // such a font passes in.
        QTest::newRow("pixel font left alone") << -1 << 1.5f << 0;
    }

    void fontPixelSize()
    {
        QFETCH(int, points);
        QFETCH(float, factor);
        QFETCH(int, pixels);
        QCOMPARE(screen_scale::fontPixelSize(points, factor), pixels);
    }

    // A box that holds text sized in points grows by its window's factor, or
    // by how much the screen's DPI enlarges that text where that is more: a
    // laptop at 120 or 144 DPI, whose interface scale stays below 1.0. At
    // 96 DPI (also the 96.1 an X server works out) the factor stays.
    void factorForPointText_data()
    {
        QTest::addColumn<float>("factor");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<float>("expected");
        QTest::newRow("1366x768 at 96 DPI") << 0.8f << 96.0 << 0.8f;
        // 96.11 / 96 is 1.0011, more than 0.8, so simply taking the larger of the two numbers
        // would enlarge the box here. A DPI this close to 96 has to count as 96.
        QTest::newRow("1366x768 at the X server's 96.1 DPI") << 0.8f << 96.11 << 0.8f;
        QTest::newRow("full HD at 96 DPI") << 1.0f << 96.0 << 1.0f;
        QTest::newRow("1366x768 at 120 DPI") << 0.8f << 120.0 << 1.25f;
        QTest::newRow("1600x900 at 120 DPI, kept at least 1.0") << 1.0f << 120.0 << 1.25f;
        QTest::newRow("1366x768 at 144 DPI") << 0.8f << 144.0 << 1.5f;
        QTest::newRow("QHD at 150 %") << 1.5f << 144.0 << 1.5f;
        QTest::newRow("full HD at 120 DPI") << 1.25f << 120.0 << 1.25f;
        QTest::newRow("4K at 200 %") << 2.0f << 192.0 << 2.0f;
        QTest::newRow("low DPI") << 2.0f << 72.0 << 2.0f;
    }

    void factorForPointText()
    {
        QFETCH(float, factor);
        QFETCH(qreal, dpi);
        QFETCH(float, expected);
        // The leading :: is needed: inside the class the plain name finds this test slot, which
        // hides the global function.
        const float result = ::factorForPointText(factor, dpi);
        QVERIFY2(qAbs(result - expected) < 1e-4f, qPrintable(QString::number(result)));
    }

    void rescalesTheRegisteredKindsOnly()
    {
        QWidget window;
        auto *label = new QLabel(&window);
        auto *button = new QPushButton(&window);
        auto *edit = new QLineEdit(&window);
        // An initializer list needs one element type, so the three pointers are cast to their
        // common base.
        for (QWidget *child :
             {static_cast<QWidget *>(label), static_cast<QWidget *>(button), static_cast<QWidget *>(edit)}) {
            QFont font = child->font();
            font.setPointSize(14);
            child->setFont(font);
            child->resize(100, 20);
        }

        // Declared after the window and so destroyed before it: the object does not outlive the
        // widgets it has listed.
        AutoResize resize;
        resize.setScale(nullptr, 1.5f);
        resize.setAutoResizeFlag(&window, AutoResize::INCLUDE_LABEL | AutoResize::INCLUDE_BUTTON);

        // 14 pt is 18.67 pixels at 96 DPI, and 1.5 times that is 28.
        QCOMPARE(label->font().pixelSize(), 28);
        QCOMPARE(button->font().pixelSize(), 28);
        // The line edit's kind is not in the flags. A rescaled font is set in pixels and would
        // report a point size of -1, so reading 14 shows it was not touched.
        QCOMPARE(edit->font().pointSize(), 14);
        // Only fonts by default.
        QCOMPARE(label->size(), QSize(100, 20));

        // The stored font is the base each time: no compounding.
        resize.setAutoResizeFlag(&window, AutoResize::INCLUDE_LABEL);
        // Scaling the 28-pixel result a second time would give 42.
        QCOMPARE(label->font().pixelSize(), 28);
    }

    void rescalesSizesWhenAsked()
    {
        QWidget window;
        auto *label = new QLabel(&window);
        label->setGeometry(10, 20, 100, 30);
        AutoResize resize;
        resize.setScale(nullptr, 1.25f);
        // Despite its name this is a setter: false lets sizes scale along with fonts.
        resize.isOnlyScaleFont(false);
        resize.setAutoResizeFlag(&window, AutoResize::INCLUDE_LABEL);
        // The position stays and the size is multiplied, with fractions cut: 100 * 1.25 = 125, and
        // 30 * 1.25 = 37.5 becomes 37.
        QCOMPARE(label->geometry(), QRect(10, 20, 125, 37));
    }

    void aFactorBelowOneBecomesPointNine()
    {
        AutoResize resize;
        resize.setScale(nullptr, 0.5f);
        // Both start at values that setScale(nullptr, 0.5f) should not leave behind, so a getter
        // that does not write the factor fails the comparison below.
        float factor = 0.0f;
        DPIRatio band = DPI_ABOVE_225;
        resize.getScreenDpi(factor, band);
        QCOMPARE(factor, 0.9f);
    }

    void extraItemsJoinTheListsUntilIgnored()
    {
        QWidget window;
        auto *label = new QLabel(&window);
        auto *extra = new QLineEdit(&window);
        for (QWidget *child : {static_cast<QWidget *>(label), static_cast<QWidget *>(extra)})
            child->setFont(pointFont(12));

        ResizeProbe resize;
        resize.setScale(nullptr, 1.0f);
        resize.setAutoResizeFlag(&window, AutoResize::INCLUDE_LABEL);
        QCOMPARE(label->font().pixelSize(), 16);

        // A listed widget keeps its first record: 12 pt stays the base.
        label->setFont(pointFont(20));
        // Adding a listed label again must not take its present font as the new base. 20 pt would
        // come out at about 27 pixels instead of the 16 that 12 pt gives.
        resize.addOtherItem(label);
        resize.addOtherItem(extra);
        QCOMPARE(extra->font().pointSize(), 12); // not rescaled at once
        resize.rescale();
        QCOMPARE(label->font().pixelSize(), 16);
        QCOMPARE(extra->font().pixelSize(), 16);

        resize.addIgnoreItem(label);
        label->setFont(pointFont(20));
        resize.rescale();
        // An ignored label keeps the font set by hand. Had the rescale still reached it, the font
        // would be in pixels and its point size -1.
        QCOMPARE(label->font().pointSize(), 20);
    }

private:
    // Makes the protected doAutoResize callable, so that a test can trigger a second pass over the
    // lists without going through setAutoResizeFlag again.
    class ResizeProbe : public AutoResize
    {
    public:
        void rescale() { doAutoResize(); }
    };

    static QFont pointFont(int points)
    {
        QFont font;
        font.setPointSize(points);
        return font;
    }
};

// The .moc include below is required because a Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code is missing at link time.
QTEST_MAIN(TestAutoResize)
#include "tst_auto_resize.moc"
