// The image viewer with a picture and its tool bar on a virtual X screen,
// saved as a PNG for a person to look at.
#include "photo_lens/photo_lens.h"
#include "show_tool.h"

#include <core_kit/program_folder.h>
#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/widget_shots.h>

#include <QCursor>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class ScreenshotPhotoLens : public QObject
{
    Q_OBJECT

private slots:
    void viewerWithAPicture()
    {
        ProgramFolder::overrideForTesting(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
        QCursor::setPos(0, 0);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A picture as a student might send: a sunset over hills.
        QImage image(900, 560, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            QLinearGradient sky(0, 0, 0, 560);
            sky.setColorAt(0, QColor("#FF7E5F"));
            sky.setColorAt(1, QColor("#FEB47B"));
            painter.fillRect(image.rect(), sky);
            painter.setBrush(QColor("#FFF3B0"));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPoint(620, 300), 70, 70);
            painter.setBrush(QColor("#5B3A6E"));
            painter.drawEllipse(QRect(-200, 330, 800, 500));
            painter.setBrush(QColor("#3D2352"));
            painter.drawEllipse(QRect(300, 380, 900, 500));
        }
        const QString path = dir.filePath("sunset.png");
        QVERIFY(image.save(path));

        PhotoLens *lens = PhotoLens::GetInstance();
        QVERIFY(lens->setPhotoLensUrl(path));
        lens->photoLens();
        QVERIFY(QTest::qWaitForWindowExposed(lens));
        lens->findChild<ShowTool *>()->show(); // as when the pointer is over the window
        lens->transferPhoto(EPHOTOTRANSFER_SCALE);
        QTest::qWait(100);

        const QImage shot = lens->grab().toImage();
        QCOMPARE(shot.size(), QSize(900, 560));
        QVERIFY(lumo_test::saveScreenshot(shot));
        // Nothing the viewer or its tool bar shows is cut or hidden.
        const QStringList faults = lumo_test::layoutFaults(lens);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotPhotoLens)
#include "screenshot_photo_lens.moc"
