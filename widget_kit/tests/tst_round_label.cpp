/*
 * Checks the scaling helper, the circular painting and the label that loads its picture from a
 * URL. Each test runs in a fresh program folder whose configuration names the certificate
 * authority of the local test server. A URL set on a label leads to a download, a picture on the
 * label and a copy under icon/, which later labels use instead of the network. Downloads finish
 * through the event loop, so those tests poll, and a QNetworkAccessManager child of the label
 * serves as the sign that a download is running.
 */
#include "round_picture.h"
#include "widget_kit/base_round_label.h"

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QByteArray pngOf(const QColor &colour, const QSize &size = QSize(8, 8))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

lumo_test::CannedAnswer picture(const QColor &colour)
{
    lumo_test::CannedAnswer answer;
    answer.body = pngOf(colour);
    answer.contentType = "image/png";
    return answer;
}

// Gives an invalid colour while the label has no picture, so a polling comparison simply keeps
// waiting until one arrives.
QColor centreOf(const QLabel &label)
{
    const QImage image = label.pixmap(Qt::ReturnByValue).toImage();
    return image.isNull() ? QColor() : QColor(image.pixel(image.width() / 2, image.height() / 2));
}

} // namespace

class TestRoundLabel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no stored picture from an earlier
    // test can stand in for a download.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
    }

    // Ends the old folder before init builds the next. The assignment in init alone would
    // construct the new one first and destroy the old one afterwards.
    void cleanup() { m_folder.reset(); }

    void savePathLosesOneTrailingSeparator_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("slash") << "icon/"
                               << "icon";
        QTest::newRow("none") << "icon"
                              << "icon";
        QTest::newRow("backslash") << "icon\\"
                                   << "icon";
        QTest::newRow("only one") << "icon//"
                                  << "icon/";
        QTest::newRow("root") << "/"
                              << "";
    }

    void savePathLosesOneTrailingSeparator()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        BaseRoundLabel label;
        // The call trims its argument in place, which is why the test reads the result from the
        // variable it passed in. Only one separator goes: "icon//" keeps one, and "/" becomes
        // empty.
        label.setUrlSavePath(given);
        QCOMPARE(given, kept);
    }

    void scalesLargePicturesInTwoSteps_data()
    {
        // The rows lie on both sides of four times the 100 by 100 target, where the way of scaling
        // changes. The result has the target size in each case, so 50 by 30 is stretched without
        // keeping its proportions.
        QTest::addColumn<QSize>("picture");
        QTest::newRow("four times as large") << QSize(400, 400);
        QTest::newRow("just under") << QSize(399, 400);
        QTest::newRow("smaller") << QSize(50, 30);
    }

    void scalesLargePicturesInTwoSteps()
    {
        QFETCH(QSize, picture);
        QPixmap source(picture);
        source.fill(Qt::green);
        const QPixmap scaled = round_picture::scaledForLabel(source, QSize(100, 100));
        QCOMPARE(scaled.size(), QSize(100, 100));
        QCOMPARE(QColor(scaled.toImage().pixel(50, 50)), QColor(Qt::green));
        // A null picture stays null instead of becoming a blank one of the target size.
        QVERIFY(round_picture::scaledForLabel(QPixmap(), QSize(100, 100)).isNull());
    }

    void paintsInsideTheCircleOfTheShorterSide()
    {
        BaseCRoundLabel label(nullptr);
        // The shorter side of 80 gives a circle of radius 40 around (40, 40), at the left edge and
        // not in the middle. The point (100, 40) is 60 away from that centre and (2, 2) about 54,
        // so both lie outside.
        label.resize(120, 80);
        QPixmap red(120, 80);
        red.fill(Qt::red);
        label.setPixmap(red);
        QImage shot(label.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        // The flags leave out the window background, so pixels the label does not paint keep the
        // transparent fill and show up with alpha 0.
        label.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(QColor(shot.pixel(40, 40)), QColor(Qt::red)); // centre of the circle
        QCOMPARE(qAlpha(shot.pixel(100, 40)), 0);              // right of it
        QCOMPARE(qAlpha(shot.pixel(2, 2)), 0);                 // outside the corner
    }

    void downloadsOverVerifiedTlsAndKeepsACopy()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/head/u1.png", picture(Qt::blue));
        BaseRoundLabel label;
        label.resize(40, 40);
        QString url = server.baseUrl("localhost") + "/head/u1.png";
        label.setUrl(url);
        LUMO_WAIT_COMPARE(centreOf(label), QColor(Qt::blue), lumo_test::kWaitMs);
        // Waited for separately, since a picture on the label does not prove that the file has
        // been written.
        LUMO_WAIT_VERIFY(QFileInfo::exists(m_folder->filePath("icon/u1.png")), lumo_test::kWaitMs, QString());

        // The copy is used next time, without a download.
        BaseRoundLabel again;
        again.resize(40, 40);
        again.setUrl(url);
        // Compared without waiting: the stored copy has to be loaded within setUrl itself.
        QCOMPARE(centreOf(again), QColor(Qt::blue));
        QCOMPARE(server.requestCount(), 1);
    }

    void refusesAServerItCannotVerify()
    {
        // Replaces the configuration written by init, so the certificate of the test server can no
        // longer be verified.
        m_folder->writeConfig({}); // no test CA
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/head/u2.png", picture(Qt::blue));
        BaseRoundLabel label;
        label.resize(40, 40);
        QString url = server.baseUrl("localhost") + "/head/u2.png";
        label.setUrl(url);
        // Checking for a missing picture makes sense only after the attempt has ended, as it would
        // also be missing during a running download.
        LUMO_WAIT_VERIFY(label.findChild<QNetworkAccessManager *>() == nullptr, lumo_test::kWaitMs,
                         QString()); // the attempt is over
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!QFileInfo::exists(m_folder->filePath("icon/u2.png")));
    }

    void aLaterUrlOutdatesARunningDownload()
    {
        lumo_test::FixtureServer server;
        // The delay of 200 ms lets the second download overtake the first. If the late red answer
        // were still accepted, it would replace the green picture during the wait below.
        server.setAnswer("GET", "/slow.png", picture(Qt::red).delayed(200));
        server.setAnswer("GET", "/fast.png", picture(Qt::green));
        BaseRoundLabel label;
        label.resize(40, 40);
        QString slow = server.baseUrl("localhost") + "/slow.png";
        QString fast = server.baseUrl("localhost") + "/fast.png";
        label.setUrl(slow);
        label.setUrl(fast);
        LUMO_WAIT_COMPARE(centreOf(label), QColor(Qt::green), lumo_test::kWaitMs);
        QTest::qWait(400); // the slow answer would have come by now
        QCOMPARE(centreOf(label), QColor(Qt::green));
        QVERIFY(!QFileInfo::exists(m_folder->filePath("icon/slow.png")));
    }

    void namesThatLeaveThePictureFolderShowNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("ends with a slash") << "https://localhost:1/head/";
        QTest::newRow("dot dot") << "https://localhost:1/head/..";
        QTest::newRow("not http") << "file:///etc/passwd";
    }

    void namesThatLeaveThePictureFolderShowNothing()
    {
        QFETCH(QString, url);
        BaseRoundLabel label;
        label.setUrl(url);
        // Checked right after setUrl, without a wait: such a URL is refused before any download
        // starts.
        QVERIFY(label.findChild<QNetworkAccessManager *>() == nullptr);
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    }

    void aFolderInThePlaceOfACopyKeepsThePicture()
    {
        // A folder with the name of the copy exists but cannot be read as a picture. The label
        // then keeps what it already shows and does not fall back to a download.
        QVERIFY(QDir().mkpath(m_folder->filePath("icon/u3.png")));
        BaseRoundLabel label;
        label.resize(40, 40);
        QPixmap green(40, 40);
        green.fill(Qt::green);
        label.setRecPic(green, QPixmap(), false);
        QString url = "https://localhost:1/head/u3.png";
        label.setUrl(url);
        QCOMPARE(centreOf(label), QColor(Qt::green));
        QVERIFY(label.findChild<QNetworkAccessManager *>() == nullptr);
    }

    void reportsLeftClicksOnly()
    {
        BaseRoundLabel label;
        QSignalSpy clicked(&label, &BaseRoundLabel::clicked);
        // A press without a release is enough, as the signal comes on the press. The right button
        // must add nothing, which leaves a count of 1.
        QTest::mousePress(&label, Qt::RightButton);
        QTest::mousePress(&label, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

private:
    // Belongs to the running test only: init fills it and cleanup empties it.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

QTEST_MAIN(TestRoundLabel)
#include "tst_round_label.moc"
