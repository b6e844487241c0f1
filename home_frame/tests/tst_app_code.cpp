/*
 * Tests a picture popup, a label that reports the mouse and a toast, using real widgets and a
 * local fixture server. The popup tests first write the picture's address into the config of a
 * temporary program folder and then construct AppCode, which has already chosen between the saved
 * picture and a download when its constructor returns. After a download they poll isDownloading()
 * and then look at the label, the icon folder or both. The last two tests need neither server nor
 * config.
 */
#include "lesson/app_code.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// init() and cleanup() run around every test and every data row, so a picture saved by one row is
// gone before the next and can't be mistaken for an earlier download.
class TestAppCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }
    void init() { m_folder = std::make_unique<lumo_test::TempProgramFolder>(); }
    void cleanup() { m_folder.reset(); }

    void aSavedPictureIsShownWithoutARequest()
    {
        lumo_test::FixtureServer server;
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()},
                               {"home/appQrCode", server.baseUrl("localhost") + "/lmlive4.0/22222.png"}});
        QDir().mkpath(m_folder->filePath("icon"));
        QImage saved(114, 114, QImage::Format_RGB32);
        saved.fill(Qt::blue);
        QVERIFY(saved.save(m_folder->filePath("icon/22222.png")));
        AppCode popup;
        QCOMPARE(popup.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(114, 114));
        QVERIFY(!popup.isDownloading());
        // Runs the event loop for a moment, so that a request started by mistake would reach the
        // server before the count is read.
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(popup.size(), QSize(144, 144));
    }

    void aDownloadedPictureIsScaledAndSaved_data()
    {
        QTest::addColumn<QSize>("served");
        QTest::newRow("large: in two steps") << QSize(2000, 2000);
        QTest::newRow("small: directly") << QSize(300, 300);
    }

    void aDownloadedPictureIsScaledAndSaved()
    {
        QFETCH(QSize, served);
        lumo_test::FixtureServer server;
        // The answer must be in place before the popup exists, because its constructor starts the
        // download.
        server.setAnswer("GET", "/lmlive4.0/22222.png", lesson_test::picture(Qt::darkGreen, served));
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()},
                               {"home/appQrCode", server.baseUrl("localhost") + "/lmlive4.0/22222.png"}});
        AppCode popup;
        QVERIFY(popup.isDownloading());
        LUMO_WAIT_VERIFY(!popup.isDownloading(), lumo_test::kWaitMs, QString());
        const QPixmap shown = popup.pictureLabel()->pixmap(Qt::ReturnByValue);
        QCOMPARE(shown.size(), QSize(114, 114));
        QCOMPARE(lesson_test::centreOf(shown), QColor(Qt::darkGreen));
        // The file holds the scaled picture, not the served one: 2000 x 2000 comes in and 114 x
        // 114 is saved.
        QCOMPARE(QImage(m_folder->filePath("icon/22222.png")).size(), QSize(114, 114));
    }

    void aFailedDownloadShowsTheFallback()
    {
        lumo_test::FixtureServer server; // answers 404
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()},
                               {"home/appQrCode", server.baseUrl("localhost") + "/lmlive4.0/22222.png"}});
        AppCode popup;
        LUMO_WAIT_VERIFY(!popup.isDownloading(), lumo_test::kWaitMs, QString());
        QCOMPARE(popup.pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(114, 114));
        // The fallback is 114 x 114 like a real picture, so size can't tell them apart; the
        // missing file shows that a failure leaves nothing to be reused.
        QVERIFY(!QFileInfo::exists(m_folder->filePath("icon/22222.png")));
    }

    void anUntrustedServerGivesTheFallback()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/lmlive4.0/22222.png", lesson_test::picture(Qt::red));
        // Without tls/caBundle the server's certificate isn't accepted, so the connection ends
        // before a request is counted, even though a good picture is waiting.
        m_folder->writeConfig({{"home/appQrCode", server.baseUrl("localhost") + "/lmlive4.0/22222.png"}});
        AppCode popup;
        LUMO_WAIT_VERIFY(!popup.isDownloading(), lumo_test::kWaitMs, QString());
        QVERIFY(!QFileInfo::exists(m_folder->filePath("icon/22222.png")));
        QCOMPARE(server.requestCount(), 0);
    }

    void theAppLabelReportsEnterAndLeave()
    {
        AppLabel label;
        QSignalSpy shown(&label, &AppLabel::signal_showApp);
        QSignalSpy hidden(&label, &AppLabel::signal_hideApp);
        // The three points are local, window and screen positions; the signal must carry the
        // screen one, 103 and 204.
        QEnterEvent enter(QPointF(3, 4), QPointF(3, 4), QPointF(103, 204));
        QCoreApplication::sendEvent(&label, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&label, &leave);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first(), (QList<QVariant>{103, 204}));
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(label.focusPolicy(), Qt::NoFocus);
    }

    void theToastCarriesItsText()
    {
        QWidget page;
        JoinClassRoomErrorPrompt toast(&page);
        toast.setErrorText(QStringLiteral("进入教室失败"));
        QCOMPARE(toast.errorText(), QStringLiteral("进入教室失败"));
        QCOMPARE(toast.objectName(), QStringLiteral("JoinClassRoomErrorPrompt"));
        QCOMPARE(toast.maximumHeight(), 35);
        QCOMPARE(toast.windowFlags() & Qt::WindowType_Mask, Qt::Widget);
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

QTEST_MAIN(TestAppCode)
#include "tst_app_code.moc"
