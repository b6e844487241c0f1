// Which upload slots the XMPP backend uses, and what it sends with them.

#include "xmpp_upload_slot.h"

#include <QDomDocument>
#include <QtTest>

#include <algorithm>

using nim_backend::sharedPicture;
using nim_backend::uploadRequestFor;

namespace {

QXmppHttpUploadSlotIq slot(const QString &put, const QString &get, const QMap<QString, QString> &headers = {})
{
    QXmppHttpUploadSlotIq slot;
    slot.setPutUrl(QUrl(put));
    slot.setGetUrl(QUrl(get));
    slot.setPutHeaders(headers);
    return slot;
}

} // namespace

class TestUploadSlot : public QObject
{
    Q_OBJECT

private slots:
    void onlyHttpsSlots_data()
    {
        QTest::addColumn<QString>("put");
        QTest::addColumn<QString>("get");
        QTest::addColumn<bool>("used");
        QTest::newRow("both https") << "https://up.test/a"
                                    << "https://up.test/a" << true;
        QTest::newRow("plain put") << "http://up.test/a"
                                   << "https://up.test/a" << false;
        QTest::newRow("plain get") << "https://up.test/a"
                                   << "http://up.test/a" << false;
        QTest::newRow("other scheme") << "ftp://up.test/a"
                                      << "https://up.test/a" << false;
        QTest::newRow("no address") << ""
                                    << "" << false;
    }
    void onlyHttpsSlots()
    {
        QFETCH(QString, put);
        QFETCH(QString, get);
        QFETCH(bool, used);
        QCOMPARE(uploadRequestFor(slot(put, get), QStringLiteral("image/png"), {}).has_value(), used);
    }

    // The slot as the server's answer carries it, with headers a slot may
    // not set among those it may.
    void onlyTheHeadersASlotMaySet()
    {
        const QByteArray answer = "<iq type='result' id='u1' from='upload.test'>"
                                  "<slot xmlns='urn:xmpp:http:upload:0'><put url='https://up.test/a'>"
                                  "<header name='Authorization'>Basic x</header>"
                                  "<header name='Cookie'>c=1</header>"
                                  "<header name='Expires'>tomorrow</header>"
                                  "<header name='Host'>evil.test</header>"
                                  "<header name='X-Forwarded-For'>1.2.3.4</header>"
                                  "<header name='Content-Type'>text/html</header>"
                                  "</put><get url='https://up.test/a'/></slot></iq>";
        QDomDocument document;
        QVERIFY(document.setContent(answer, true));
        QXmppHttpUploadSlotIq slot;
        slot.parse(document.documentElement());
        const auto request = uploadRequestFor(slot, QStringLiteral("image/png"), {});
        QVERIFY(request);
        QList<QByteArray> names;
        for (const QByteArray &name : request->rawHeaderList())
            names << name.toLower();
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QByteArray>{"authorization", "content-type", "cookie", "expires"}));
        QCOMPARE(request->rawHeader("Authorization"), QByteArray("Basic x"));
        QCOMPARE(request->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("image/png"));
        QCOMPARE(request->url(), QUrl(QStringLiteral("https://up.test/a")));
    }

    // What another XMPP client shares (the body and the out-of-band
    // address) is a picture only when both name one http(s) address whose
    // last segment is a safe picture file name; "" for name means no picture.
    void aSharedPictureByItsAddress_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("oob");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        const QString png = QStringLiteral("https://up.test/share/3f2a/cat.png");
        QTest::newRow("a png") << png << png << "cat.png"
                               << "png";
        QTest::newRow("a JPEG over http, upper case") << "http://up.test/s/Photo.JPEG"
                                                      << "http://up.test/s/Photo.JPEG"
                                                      << "Photo.JPEG"
                                                      << "jpeg";
        QTest::newRow("an escaped name") << "https://up.test/s/my%20cat.gif"
                                         << "https://up.test/s/my%20cat.gif"
                                         << "my cat.gif"
                                         << "gif";
        QTest::newRow("a caption beside the link") << "look: " + png << png << ""
                                                   << "";
        QTest::newRow("a body without out-of-band data") << png << ""
                                                         << ""
                                                         << "";
        QTest::newRow("another kind of file") << "https://up.test/s/notes.pdf"
                                              << "https://up.test/s/notes.pdf"
                                              << ""
                                              << "";
        QTest::newRow("no file name") << "https://up.test/s/"
                                      << "https://up.test/s/"
                                      << ""
                                      << "";
        QTest::newRow("a name that is only an extension") << "https://up.test/s/.png"
                                                          << "https://up.test/s/.png"
                                                          << ""
                                                          << "";
        QTest::newRow("a name with a backslash") << "https://up.test/s/a%5C..%5Cb.png"
                                                 << "https://up.test/s/a%5C..%5Cb.png"
                                                 << ""
                                                 << "";
        QTest::newRow("a name with a control character") << "https://up.test/s/a%0Ab.png"
                                                         << "https://up.test/s/a%0Ab.png"
                                                         << ""
                                                         << "";
        QTest::newRow("a file address") << "file:///etc/x.png"
                                        << "file:///etc/x.png"
                                        << ""
                                        << "";
        QTest::newRow("ftp") << "ftp://up.test/x.png"
                             << "ftp://up.test/x.png"
                             << ""
                             << "";
    }
    void aSharedPictureByItsAddress()
    {
        QFETCH(QString, body);
        QFETCH(QString, oob);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        const auto picture = sharedPicture(body, oob);
        QCOMPARE(picture.has_value(), !name.isEmpty());
        if (!picture)
            return;
        QCOMPARE(picture->name, name);
        QCOMPARE(picture->ext, ext);
        QCOMPARE(QUrl(picture->url), QUrl(oob));
    }
};

QTEST_GUILESS_MAIN(TestUploadSlot)
#include "tst_upload_slot.moc"
