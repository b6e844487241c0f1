/*
 * Checks the links that CCourseLinkShare builds for a course page and for five share targets, byte
 * for byte. A configuration with test hosts is written once before the first test and serves all
 * rows, so the expected links depend on those hosts and on the fixed ids 12 and 34. Each data row
 * names the inputs and the complete link, and the test functions pass them through the shared
 * instance.
 */
#include <core_kit/course_link_share.h>
#include <test_support/temp_program_folder.h>

#include <QtTest>

namespace {

// "Lumora课堂-C++ & Qt 直播" and the summary around that course title,
// percent-escaped as UTF-8.
const QByteArray kTitle = "Lumora%E8%AF%BE%E5%A0%82-C%2B%2B%20%26%20Qt%20%E7%9B%B4%E6%92%AD";
// Space, plus and ampersand appear as %20, %2B and %26, while the tilde stays as it is, being an
// unreserved character in URLs.
const QByteArray kSummary =
    "%E6%88%91%E5%9C%A8Lumora%E8%AF%BE%E5%A0%82%E5%AD%A6%E4%B9%A0%E3%80%8AC%2B%2B%20%26%20Qt%20%E7%9B%B4%E6%92%AD"
    "%E3%80%8B%E8%AF%BE%E7%A8%8B%E5%93%9F%EF%BC%8C%E5%B9%B2%E8%B4%A7%E5%8D%81%E8%B6%B3%EF%BC%8C%E6%94%B6%E8%8E%B7"
    "%E6%BB%A1%E6%BB%A1%EF%BC%8C%E4%BD%A0%E4%B9%9F%E6%9D%A5%E7%9C%8B%E7%9C%8B%E5%90%A7~%E3%80%82%E6%AF%8F%E5%A4%A9"
    "%E5%AD%A6%E4%B8%80%E7%82%B9%EF%BC%8C%E5%B7%A5%E4%BD%9C%E7%94%9F%E6%B4%BB%E6%9B%B4%E7%BE%8E%E5%A5%BD~";
// The expected links carry this address unescaped, unlike title and summary.
const QByteArray kPicture = "http://res.lumo.test/c/7.png?size=2&v=1";

} // namespace

class TestCourseLinkShare : public QObject
{
    Q_OBJECT

    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;

private slots:
    void initTestCase()
    {
        // Held in a member because the folder and its configuration must outlast every data row,
        // not just this function.
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_folder->writeConfig({{"web/main", "www.lumo.test"},
                               {"web/mobile", "m.lumo.test"},
                               {"share/qq", "qq.share.test"},
                               {"share/qrcode", "qr.share.test:8080"},
                               {"share/weibo", "weibo.share.test"},
                               {"share/qzone", "qzone.share.test"},
                               {"share/douban", "douban.share.test"}});
    }

    void cleanupTestCase() { m_folder.reset(); }

    void courseLink_data()
    {
        QTest::addColumn<bool>("singleId");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("single id") << true << QByteArray("https://www.lumo.test/live/12");
        QTest::newRow("two ids") << false << QByteArray("https://www.lumo.test/live/12/34");
    }

    void courseLink()
    {
        QFETCH(bool, singleId);
        QFETCH(QByteArray, expected);
        // The old content shows that the result is replaced, not appended to.
        std::string result = "left over";
        CCourseLinkShare::GetInstance()->GetCourseLink(12, 34, singleId, result);
        QCOMPARE(QByteArray::fromStdString(result), expected);
    }

    void shareLink_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("singleId");
        QTest::addColumn<QByteArray>("expected");

        // The page for two ids; rows with a single id spell out their own link, which ends in /12.
        const QByteArray page = "https://www.lumo.test/live/12/34";
        QTest::newRow("qq") << 0 << false
                            << "http://qq.share.test/widget/shareqq/index.html?url=" + page + "&title=" + kTitle +
                                   "&summary=" + kSummary + "&pics=" + kPicture + "&desc=" + kSummary;
        // The QR code is the one target that points to the mobile host. The service's own port,
        // 8080, must survive in the link.
        QTest::newRow("qr code, single id")
            << 1 << true << QByteArray("http://qr.share.test:8080/api.php?text=https://m.lumo.test/live/12");
        QTest::newRow("qr code, two ids")
            << 1 << false << QByteArray("http://qr.share.test:8080/api.php?text=https://m.lumo.test/live/12/34");
        QTest::newRow("weibo") << 2 << false
                               << "http://weibo.share.test/share/share.php?url=" + page + "&title=" + kTitle +
                                      "&pic=" + kPicture + "&searchPic=false";
        QTest::newRow("qzone") << 3 << true
                               << "https://qzone.share.test/cgi-bin/qzshare/cgi_qzshare_onekey?url="
                                  "https://www.lumo.test/live/12&title=" +
                                      kTitle + "&pics=" + kPicture + "&summary=" + kSummary;
        QTest::newRow("douban") << 4 << false
                                << "https://douban.share.test/share/service?href=" + page + "&name=" + kTitle +
                                       "&text=" + kSummary + "&image=" + kPicture;
        // Valid types run from 0 to 4. The neighbours -1 and 5 must leave an empty result, not the
        // previous text.
        QTest::newRow("below range") << -1 << false << QByteArray();
        QTest::newRow("above range") << 5 << false << QByteArray();
    }

    void shareLink()
    {
        QFETCH(int, type);
        QFETCH(bool, singleId);
        QFETCH(QByteArray, expected);
        std::string result = "left over";
        // Only the bare course title goes in; the prefix before it in kTitle and the sentence
        // around it in kSummary must be added by the code under test.
        CCourseLinkShare::GetInstance()->GetCourseShareLink(type, 12, 34, singleId, kPicture.toStdString(),
                                                            QString::fromUtf8("C++ & Qt 直播").toStdString(), result);
        QCOMPARE(QByteArray::fromStdString(result), expected);
    }
};

QTEST_GUILESS_MAIN(TestCourseLinkShare)
#include "tst_course_link_share.moc"
