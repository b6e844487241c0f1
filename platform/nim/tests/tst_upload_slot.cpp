// Which upload slots the XMPP backend uses, and what it sends with them.

#include "xmpp_upload_slot.h"

#include <nim/xmpp_backend.h>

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
    // address) is a picture only when both name one https address on a
    // trusted host whose last segment is a safe picture file name; anything
    // else stays a link; "" for name means no picture.
    void aSharedPictureByItsAddress_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("oob");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        const QString png = QStringLiteral("https://up.test/share/3f2a/cat.png");
        QTest::newRow("a png") << png << png << "cat.png"
                               << "png";
        QTest::newRow("a JPEG, upper case") << "https://UP.test/s/Photo.JPEG"
                                            << "https://UP.test/s/Photo.JPEG"
                                            << "Photo.JPEG"
                                            << "jpeg";
        QTest::newRow("a stranger's plain http address") << "http://up.test/s/cat.png"
                                                         << "http://up.test/s/cat.png"
                                                         << ""
                                                         << "";
        QTest::newRow("a foreign https host") << "https://pics.stranger.example/cat.png"
                                              << "https://pics.stranger.example/cat.png"
                                              << ""
                                              << "";
        QTest::newRow("a trusted name inside a foreign host") << "https://up.test.stranger.example/cat.png"
                                                              << "https://up.test.stranger.example/cat.png"
                                                              << ""
                                                              << "";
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
        const auto picture = sharedPicture(body, oob, {QStringLiteral("up.test"), QStringLiteral("school.test")});
        QCOMPARE(picture.has_value(), !name.isEmpty());
        if (!picture)
            return;
        QCOMPARE(picture->name, name);
        QCOMPARE(picture->ext, ext);
        QCOMPARE(QUrl(picture->url), QUrl(oob));
    }

    // The chat server's own hosts count with the configured ones, in any
    // case; nothing else does.
    void picturesAreTrustedFromTheChatServerAndTheSchool()
    {
        nim_backend::XmppSettings settings;
        settings.host = QStringLiteral("Chat.Example");
        settings.domain = QStringLiteral("im.example");
        settings.uploadService = QStringLiteral("upload.im.example");
        settings.pictureHosts = QStringList{QStringLiteral("res.school.example")};
        const QStringList hosts = nim_backend::pictureHostsOf(settings);
        for (const char *host : {"chat.example", "im.example", "upload.im.example", "res.school.example"}) {
            const QString url = QStringLiteral("https://%1/f/cat.png").arg(QLatin1String(host));
            QVERIFY2(sharedPicture(url, url, hosts).has_value(), host);
        }
        const QString foreign = QStringLiteral("https://example/f/cat.png");
        QVERIFY(!sharedPicture(foreign, foreign, hosts).has_value());
    }
};

QTEST_GUILESS_MAIN(TestUploadSlot)
#include "tst_upload_slot.moc"
