// The image viewer: loading, fitting, zoom steps and bounds, rotation, the
// wheel, panning and saving.
#include "img_label.h"
#include "photo_lens/photo_lens.h"
#include "photo_lens_seams.h"
#include "show_tool.h"

#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// A red 2 x 2 GIF.
const QByteArray kGif = QByteArray::fromHex("47494638396102000200f00000ff000000000021f90400000000002c0000000002000200"
                                            "0002028451003b");

// Delivers the event before returning, so results can be checked at once. Angles are in eighths of
// a degree, 120 being one usual notch; with no pixels given the filter falls back to the angle.
void wheel(QWidget *target, const QPoint &angle, const QPoint &pixels = QPoint())
{
    const QPoint centre = target->rect().center();
    QWheelEvent event(centre, target->mapToGlobal(centre), pixels, angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // A move names no button of its own and only reports those held down, as Qt does for real
    // moves.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// All tests share the single viewer and whatever state it is left in, so each loads a picture
// before checking anything that depends on one.
class TestPhotoLens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A fixed screen area makes the expected sizes and positions independent of the machine.
        // It is set before the viewer is created.
        photo_lens_seams::availableArea = [](QWidget *) { return QRect(0, 0, 1920, 1040); };
        m_lens = PhotoLens::GetInstance();
        QCOMPARE(PhotoLens::GetInstance(), m_lens);
        m_canvas = m_lens->findChild<ImgLabel *>();
        m_tool = m_lens->findChild<ShowTool *>();
        QVERIFY(m_canvas && m_tool);
        picture(QSize(800, 600), "still.png");
        // Wider than the 1920 pixel area, so this one has to be scaled down, while the other fits
        // as it is.
        picture(QSize(3000, 400), "wide.png");
    }

    void refusesWhatIsNotAPicture()
    {
        QVERIFY(!m_lens->setPhotoLensUrl(QString()));
        // This file is never created: the refusal rests on the name alone.
        QVERIFY(!m_lens->setPhotoLensUrl(path("notes.txt")));
        // A picture name that does not decode is accepted and shows nothing.
        QVERIFY(m_lens->setPhotoLensUrl(path("missing.png")));
        QVERIFY(m_canvas->currentPixmap().isNull());
    }

    void gifPlaysOnlyInSmallLetters()
    {
        // The same bytes go under both names, so only the case of the extension can make the
        // difference. Each file is closed at the end of its turn, before the viewer reads it.
        for (const QString name : {"small.gif", "capital.GIF"}) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kGif);
        }
        QVERIFY(m_lens->setPhotoLensUrl(path("small.gif")));
        QVERIFY(m_canvas->isAnimated());
        QCOMPARE(m_canvas->currentPixmap().size(), QSize(2, 2)); // the movie's first frame
        QVERIFY(m_lens->setPhotoLensUrl(path("capital.GIF")));
        QVERIFY(!m_canvas->isAnimated());
        QCOMPARE(m_canvas->currentPixmap().size(), QSize(2, 2)); // read as a still picture
    }

    void zoomSteps()
    {
        QVERIFY(m_lens->setPhotoLensUrl(path("still.png")));
        QCOMPARE(m_lens->size(), QSize(800, 600));
        QCOMPARE(m_canvas->scale(), 100);
        QList<int> scales;
        for (int i = 0; i < 3; ++i) {
            m_lens->transferPhoto(EPHOTOTRANSFER_EXPAND);
            scales << m_canvas->scale();
        }
        // The increments are 17, 20 and 23; zooming out below takes them off in reverse order.
        QCOMPARE(scales, (QList<int>{117, 137, 160}));
        QCOMPARE(m_tool->shownScale(), 160);
        m_lens->transferPhoto(EPHOTOTRANSFER_SCALE);
        QCOMPARE(m_canvas->scale(), 137);
        m_lens->transferPhoto(EPHOTOTRANSFER_SCALE);
        m_lens->transferPhoto(EPHOTOTRANSFER_SCALE);
        QCOMPARE(m_canvas->scale(), 100);
        // The picture stays centred: 137 % of 800 x 600 around the window's middle.
        m_lens->transferPhoto(EPHOTOTRANSFER_EXPAND);
        m_lens->transferPhoto(EPHOTOTRANSFER_EXPAND);
        QCOMPARE(m_canvas->imageRect().center(), QRect(0, 0, 800, 600).center());
        m_lens->slot_ShowTool_Restore();
        QCOMPARE(m_canvas->scale(), 100);
        // Shows that the step went back along with the scale: after two zooms in it would still be
        // 23.
        QCOMPARE(m_lens->getCurrentTransferNumber(), 17);
    }

    void zoomBounds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("transfer");
        QTest::addColumn<bool>("changes");
        // The limit is tested before the step, so 2399 may pass 2400 once.
        QTest::newRow("in at 2399") << 2399 << int(EPHOTOTRANSFER_EXPAND) << true;
        QTest::newRow("in at 2400") << 2400 << int(EPHOTOTRANSFER_EXPAND) << false;
        QTest::newRow("out at 6") << 6 << int(EPHOTOTRANSFER_SCALE) << true;
        QTest::newRow("out at 5") << 5 << int(EPHOTOTRANSFER_SCALE) << false;
    }

    void zoomBounds()
    {
        QFETCH(int, start);
        QFETCH(int, transfer);
        QFETCH(bool, changes);
        QVERIFY(m_lens->setPhotoLensUrl(path("still.png")));
        // Sets the canvas directly and leaves the viewer's step at 0, so zooming in adds 17 and
        // zooming out takes 14. From 6 that would be -8, which the viewer raises to 1.
        m_canvas->setScale(start);
        m_lens->transferPhoto(EPHOTOTRANSFER(transfer));
        QCOMPARE(m_canvas->scale() != start, changes);
        QVERIFY(m_canvas->scale() > 0);
    }

    void aWidePictureIsFitted()
    {
        QVERIFY(m_lens->setPhotoLensUrl(path("wide.png")));
        // 1920 / 3000 is 0.64.
        QCOMPARE(m_canvas->scale(), 64);
        QCOMPARE(m_tool->shownScale(), 64);
        QCOMPARE(m_lens->width(), 1920);
        // The window keeps the picture's unscaled height, which lies between the minimum of 300
        // and the area's 1040.
        QCOMPARE(m_lens->height(), 400);
        // n = int(log2(0.64) * 4) = -2: the next step is 2^3.5 + 1.
        QCOMPARE(m_lens->getCurrentTransferNumber(), 12);
        m_lens->photoLens();
        // The window fills the width, and (1040 - 400) / 2 leaves 320 above it.
        QCOMPARE(m_lens->pos(), QPoint(0, 320));
        m_lens->slot_Close();
        QVERIFY(m_lens->isHidden());
    }

    void theWheelZooms()
    {
        QVERIFY(m_lens->setPhotoLensUrl(path("still.png")));
        wheel(m_canvas, QPoint(0, 120));
        QCOMPARE(m_canvas->scale(), 117);
        wheel(m_canvas, QPoint(0, -120));
        QCOMPARE(m_canvas->scale(), 100);
        wheel(m_canvas, QPoint(120, 0)); // sideways
        QCOMPARE(m_canvas->scale(), 100);
        // Both deltas are given, and the pixels are the ones used; 30 of them still make just one
        // step.
        wheel(m_canvas, QPoint(0, 120), QPoint(0, 30)); // a touchpad's pixels
        QCOMPARE(m_canvas->scale(), 117);
    }

    void panningNeverOpensAGap()
    {
        QVERIFY(m_lens->setPhotoLensUrl(path("still.png")));
        for (int i = 0; i < 3; ++i)
            m_lens->transferPhoto(EPHOTOTRANSFER_EXPAND); // 160 %: 1280 x 960 in 800 x 600
        const QRect before = m_canvas->imageRect();
        // The picture overhangs by 480 pixels in width, about 240 on each side, so there is room
        // for the 100 pixel pan that follows.
        QVERIFY(before.left() < 0);
        send(m_canvas, QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
        send(m_canvas, QEvent::MouseMove, QPoint(500, 300), Qt::LeftButton);
        QCOMPARE(m_canvas->imageRect().left(), before.left() + 100);
        send(m_canvas, QEvent::MouseMove, QPoint(900, 300), Qt::LeftButton); // would open a gap on the left
        // The further 400 pixels would carry the left edge inside the window. The move is refused
        // as a whole rather than cut short at the edge.
        QCOMPARE(m_canvas->imageRect().left(), before.left() + 100);
        send(m_canvas, QEvent::MouseButtonRelease, QPoint(900, 300), Qt::NoButton);

        m_lens->doRotationAction();
        const QRect turned = m_canvas->imageRect();
        send(m_canvas, QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
        send(m_canvas, QEvent::MouseMove, QPoint(350, 300), Qt::LeftButton);
        QCOMPARE(m_canvas->imageRect(), turned); // a rotated picture does not pan
        send(m_canvas, QEvent::MouseButtonRelease, QPoint(350, 300), Qt::NoButton);
    }

    void rotationAndFullScreen()
    {
        QVERIFY(m_lens->setPhotoLensUrl(path("still.png")));
        QCOMPARE(m_canvas->rotationStep(), 0); // a new picture starts unrotated
        m_lens->transferPhoto(EPHOTOTRANSFER_EXPAND);
        m_lens->doRotationAction();
        QVERIFY(m_canvas->rotationStep() != 0);
        QCOMPARE(m_canvas->scale(), 117); // the scale stays, the bar shows 100
        QCOMPARE(m_tool->shownScale(), 100);

        // Moves the window away from the area's corner, so that its normal place differs from the
        // full-screen one.
        m_lens->move(100, 100);
        const QRect normal = m_lens->frameGeometry();
        m_lens->slot_ShowTool_Screenfull(true);
        QCOMPARE(m_lens->geometry(), QRect(0, 0, 1920, 1040));
        QCOMPARE(m_canvas->imageRect().center(), QRect(0, 0, 1920, 1040).center());
        m_lens->slot_ShowTool_Screenfull(false);
        QCOMPARE(m_lens->geometry().size(), normal.size());
    }

    void saves()
    {
        QVERIFY(m_lens->setPhotoLensUrl(path("still.png")));
        QString answer;
        photo_lens_seams::askSaveName = [&](QWidget *, const QString &, const QString &) { return answer; };
        m_lens->slot_ShowTool_Save(); // cancelled
        answer = path("copy.jpg");
        m_lens->slot_ShowTool_Save();
        // Reading the file back proves it was written and can be decoded. JPEG loses detail, so
        // the pixels are not compared.
        QCOMPARE(QImage(answer).size(), QSize(800, 600));
    }

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void picture(const QSize &size, const QString &name)
    {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage starts with undefined pixels, so it is filled before saving.
        image.fill(QColor("#3A7BD5"));
        QVERIFY(image.save(path(name)));
    }

    // Deletes the folder and the pictures in it when the test object goes.
    QTemporaryDir m_dir;
    PhotoLens *m_lens = nullptr;
    // The canvas and the tool bar belong to the viewer; these pointers only borrow them.
    ImgLabel *m_canvas = nullptr;
    ShowTool *m_tool = nullptr;
};

// Creates the QApplication that the viewer's widgets need before any test runs.
QTEST_MAIN(TestPhotoLens)
#include "tst_photo_lens.moc"
