// Shows the updater's window on a real (virtual) X screen during a download
// and after the download failed, and saves what it looks like. Run under
// xvfb-run; the picture is for people, the checks make sure the window shows
// what it should.
#include "client_folder.h"
#include "update.h"

#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/modal_answerer.h>
#include <test_support/wait_for.h>

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Plain HTTP on 127.0.0.1: the document whole, every other file only in part,
// then nothing more (a download that stalls part way).
class StallingServer : public QTcpServer
{
public:
    StallingServer() { listen(QHostAddress::LocalHost); }
    void setDocument(const QByteArray &document) { m_document = document; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QByteArray request = socket->readAll();
            // A connection may carry the next request after the last answer.
            if (!request.startsWith("GET "))
                return;
            if (request.startsWith("GET /update.json ")) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_document.size()) +
                              "\r\nConnection: close\r\n\r\n" + m_document);
                socket->disconnectFromHost();
                return;
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
            socket->write(QByteArray(200000, 'x'));
            // The network layer reports progress at most every 100 ms: a
            // second piece a little later makes it tell the window.
            QTimer::singleShot(400, socket, [socket] { socket->write(QByteArray(170000, 'x')); });
        });
    }

private:
    QByteArray m_document;
};

} // namespace

class ScreenshotUpdate : public QObject
{
    Q_OBJECT

public slots:
    void openPage(const QUrl &) {}

private slots:
    void downloadAndFailure()
    {
        QDesktopServices::setUrlHandler("https", this, "openPage");
        selfpatch_test::ClientFolder folder;
        {
            QSettings config(folder.filePath("clientConfig.ini"), QSettings::IniFormat);
            config.setValue("update/allowPlainHttp", "true");
        }
        StallingServer stalling;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(stalling.serverPort());
        const QJsonObject file{{"filename", QStringLiteral("resources/课件/第一课讲义.pdf")},
                               {"url", base + "/files/lesson.pdf"},
                               {"md5", "00"}};
        const QJsonObject version{{"version", "4.2.0"}, {"updatefile", QJsonArray{file}}};
        stalling.setDocument(QJsonDocument(QJsonObject{{"info", QJsonArray{version}}}).toJson());

        UpdateSettings settings;
        settings.programFolder = folder.path();
        settings.arguments = QStringList{"SelfPatch", "4.1.7.4300", base + "/update.json", "https://www.lumo.test/d"};
        settings.watchdogIntervalMs = 3000;
        settings.closeDelayMs = 60000; // keep it on screen for the picture
        settings.exitProgram = [](int) {};
        Update update(settings);
        update.move(80, 80);
        update.show();
        QVERIFY(QTest::qWaitForWindowExposed(&update));
        // Answers the failure's question box, keeping a picture of it.
        QImage box;
        QStringList faults;
        lumo_test::ModalAnswerer answerer;
        answerer.answerNext([&box, &faults](QWidget *modal) {
            box = modal->grab().toImage();
            faults << lumo_test::layoutFaults(modal);
            static_cast<QMessageBox *>(modal)->reject();
        });
        update.start();

        auto *bar = update.findChild<QProgressBar *>("m_progress_bar");
        auto *tip = update.findChild<QLabel *>("m_plabel_file_name");
        // The document is in; the lesson file is part way. The network layer
        // reports progress at most every 100 ms, so on a loaded machine the
        // last report may name only part of the second piece.
        QTRY_VERIFY2_WITH_TIMEOUT(bar->maximum() == 1000000 && bar->value() >= 200000 && bar->value() <= 370000,
                                  qPrintable(QString("%1 of %2").arg(bar->value()).arg(bar->maximum())),
                                  lumo_test::kWaitMs);
        QCOMPARE(tip->text(), QStringLiteral("resources/课件/第一课讲义.pdf.tmp"));
        QCOMPARE(update.findChild<QLabel *>("label")->text(), QStringLiteral("4.1.7.4300"));
        QTest::qWait(100);
        const QImage during = update.grab().toImage();
        faults << lumo_test::layoutFaults(&update);

        LUMO_WAIT_COMPARE(answerer.answeredCount(), 1, lumo_test::kWaitMs);
        QCOMPARE(tip->text(), QStringLiteral("Lumora课堂更新失败！-_-！即将跳转官方下载地址"));
        QTest::qWait(100);
        const QImage after = update.grab().toImage();
        faults << lumo_test::layoutFaults(&update);
        QVERIFY(!during.isNull() && !after.isNull() && !box.isNull());

        const int gap = 32;
        QImage sheet(during.width() + after.width() + box.width() + 4 * gap,
                     qMax(during.height(), box.height()) + 2 * gap, QImage::Format_ARGB32);
        sheet.fill(QColor("#E4E7EC"));
        {
            QPainter painter(&sheet);
            painter.drawImage(gap, gap, during);
            painter.drawImage(2 * gap + during.width(), gap, after);
            painter.drawImage(3 * gap + during.width() + after.width(), gap, box);
        }
        const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(sheet.save(path));
        qInfo("screenshot: %s", qPrintable(path));
        // Every text of the window and of the box is whole, nothing lies
        // over another part.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QDesktopServices::unsetUrlHandler("https");
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotUpdate)
#include "screenshot_update.moc"
