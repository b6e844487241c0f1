// Which upload slots the XMPP backend uses, and what it sends with them.

#include "xmpp_upload_slot.h"

#include <QDomDocument>
#include <QtTest>

#include <algorithm>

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
};

QTEST_GUILESS_MAIN(TestUploadSlot)
#include "tst_upload_slot.moc"
