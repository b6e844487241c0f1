// The emoji picker with the real skin and pictures on a virtual X screen,
// saved as a PNG for a person to look at.
#include "emoji.h"
#include "emoji/emoji_adapter.h"

#include <core_kit/program_folder.h>
#include <test_support/client_dpi_main.h>
#include <test_support/widget_shots.h>

#include <QCursor>
#include <QtTest>

class ScreenshotEmoji : public QObject
{
    Q_OBJECT

private slots:
    void picker()
    {
        const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        ProgramFolder::overrideForTesting(skinFolder);
        QCursor::setPos(0, 0);
        EmojiAdapter adapter;
        QVERIFY(adapter.show(40, 40));
        Emoji *form = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            form = form ? form : qobject_cast<Emoji *>(widget);
        QVERIFY(form && QTest::qWaitForWindowExposed(form));
        QTest::qWait(100);
        const QImage shot = form->grab().toImage();
        QCOMPARE(shot.size(), QSize(380, 288));
        // A picture is drawn in the first cell: some pixel there is not white.
        bool coloured = false;
        for (int y = 20; y < 44 && !coloured; ++y)
            for (int x = 20; x < 44 && !coloured; ++x)
                coloured = QColor(shot.pixel(x, y)).saturation() > 60;
        QVERIFY(coloured);

        QVERIFY(lumo_test::saveScreenshot(shot));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotEmoji)
#include "screenshot_emoji.moc"
