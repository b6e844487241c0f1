// Message bubbles: the row follows the text's height, the own bubble's send
// states and retries, pictures downloaded into the sender's folder (loaded,
// undecodable, failed, refused) and the names they are stored under.
#include "chat_bubbles.h"
#include "picture_store.h"
#include "talk_test_folder.h"

#include <test_support/fixture_server.h>
#include <test_support/screen_scale_override.h>
#include <test_support/wait_for.h>
#include <widget_kit/my_text_browser.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using ChatInterfaceHelp::ChatRoomMsgStruct;

namespace {

using ResendSix = void (BaseChatWidgetRight::*)(QString, QString, QString, QString, QString, QString);

QByteArray pngBytes()
{
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor("#F5A623"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

lumo_test::CannedAnswer picture(const QByteArray &bytes)
{
    lumo_test::CannedAnswer answer = lumo_test::CannedAnswer::text(bytes);
    answer.contentType = "image/png";
    return answer;
}

ChatRoomMsgStruct message(int type, const QString &content, const QString &ext = QString())
{
    ChatRoomMsgStruct m;
    m.senderID = QStringLiteral("partner");
    m.chatID = QStringLiteral("partner");
    m.senderNick = QStringLiteral("小明");
    m.content = content;
    m.ext = ext;
    m.type = type;
    m.uuid = QStringLiteral("u-1");
    return m;
}

struct Row
{
    QListWidget list;
    Row()
    {
        list.resize(400, 600);
        list.show();
    }
    template<typename Bubble>
    Bubble *add(const QString &account)
    {
        auto *item = new QListWidgetItem(&list);
        auto *bubble = new Bubble(item, account, &list);
        bubble->resize(list.viewport()->width(), bubble->height());
        list.setItemWidget(item, bubble);
        return bubble;
    }
    // A text bubble of the own side (right) or the partner's (left).
    ChatBubbleBase *addText(bool own, const ChatInterfaceHelp::ChatRoomMsgStruct &text)
    {
        if (own) {
            auto *right = add<BaseChatWidgetRight>(QStringLiteral("me"));
            right->setTextMsg(text, true);
            return right;
        }
        auto *left = add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        left->setTextMsg(text);
        return left;
    }
};

} // namespace

class TestChatBubbles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TalkTestFolder>();
        QVERIFY(m_folder->isValid());
        m_server = std::make_unique<lumo_test::FixtureServer>();
        QVERIFY(m_server->isListening());
    }

    void init()
    {
        BaseChatWidgetRight::setSendTimeoutForTesting(4600);
        ChatBubbleBase::setDownloadTimeoutForTesting(picture_store::kTransferTimeoutMs);
    }

    void rowIs32PixelsTallerThanText()
    {
        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        bubble->setTextMsg(message(0, QStringLiteral("老师好")));
        const int text = bubble->textView()->height();
        QVERIFY(text >= 32);
        QCOMPARE(bubble->height(), text + 32);
        QCOMPARE(row.list.item(0)->sizeHint(), QSize(10, text + 32));

        auto *longer = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        longer->setTextMsg(message(0, QString(200, QChar(0x6587))));
        QVERIFY(longer->textView()->height() > text);
        QCOMPARE(longer->height(), longer->textView()->height() + 32);
        QVERIFY(longer->textView()->width() < row.list.viewport()->width());
    }

    // A short message is one line on either side and at either scale; at
    // 150 % an own "？" used to fall onto a second line with room to spare.
    void shortTextStaysOnOneLine_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("text");
        for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
            for (const bool own : {true, false}) {
                const QByteArray tag = QByteArray::number(scale) + (own ? " own " : " received ");
                QTest::newRow(tag + "question") << scale << own << QStringLiteral("明天的课几点开始？");
                QTest::newRow(tag + "thanks") << scale << own << QStringLiteral("好的，谢谢老师！");
                QTest::newRow(tag + "latin") << scale << own << QStringLiteral("see you tomorrow?");
            }
        }
    }

    void shortTextStaysOnOneLine()
    {
        QFETCH(float, scale);
        QFETCH(bool, own);
        QFETCH(QString, text);
        const lumo_test::ScreenScaleOverride screen(scale);
        Row row;
        row.list.resize(int(400 * scale), 600);
        ChatBubbleBase *bubble = row.addText(own, message(0, text));
        bubble->resize(row.list.viewport()->width(), bubble->height());
        QVERIFY(QTest::qWaitForWindowExposed(&row.list));
        QApplication::processEvents();
        QTextDocument *document = bubble->textView()->document();
        int lines = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            lines += block.layout()->lineCount();
        QCOMPARE(lines, 1);
    }

    // A wrapped message ends in a line of its own words, not in a lone "？":
    // at 150 % the own bubble's question mark fell onto a line of its own
    // while the row had room to spare.
    void wrappedTextLeavesNoLoneCharacter_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<bool>("own");
        for (const float scale : {1.0f, 1.5f}) {
            QTest::newRow(QByteArray::number(scale) + " own") << scale << true;
            QTest::newRow(QByteArray::number(scale) + " received") << scale << false;
        }
    }

    void wrappedTextLeavesNoLoneCharacter()
    {
        QFETCH(float, scale);
        QFETCH(bool, own);
        const lumo_test::ScreenScaleOverride screen(scale);
        const QString words = QStringLiteral("做完了，有一道题不太懂，下课后可以问您吗今天的作业在课件最后一页");
        for (int length = 8; length <= words.size(); ++length) {
            const QString text = words.left(length) + QStringLiteral("？");
            Row row;
            row.list.resize(int(416 * scale), 600);
            ChatBubbleBase *bubble = row.addText(own, message(0, text));
            QApplication::processEvents();
            // The text keeps clear of the bubble's edge as the text grows.
            QCOMPARE(bubble->textView()->document()->documentMargin(), qreal(int(6 * scale)));
            const QTextLayout *layout = bubble->textView()->document()->begin().layout();
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            // Nor does a line start with a closing mark.
            for (int i = 1; i < layout->lineCount(); ++i) {
                const QChar first = text.at(layout->lineAt(i).textStart());
                QVERIFY2(first != QChar(0xFF0C) && first != QChar(0xFF1F), qPrintable(text));
            }
            QVERIFY2(layout->lineCount() == 1 || last.textLength() > 1,
                     qPrintable(QStringLiteral("%1: %2 lines, the last holds %3")
                                    .arg(text)
                                    .arg(layout->lineCount())
                                    .arg(last.textLength())));
        }
    }

    // The avatar, the tail, the text view and the status area stand side by
    // side, nothing between them, whatever the status shows and at every
    // scale. The status area used to ask its row for more room: beside a
    // message shorter than half the row (at 125 % a picture or a short text)
    // the bubble then took half the row and spread its parts apart, leaving
    // the view 7 or 8 px loose from its tail.
    void partsStandTogether_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("status"); // own: -1 sent, 1 sending, 2 failed; received: load status
        for (const float scale : {1.0f, 1.25f, 1.5f}) {
            const QByteArray tag = QByteArray::number(scale);
            QTest::newRow(tag + " own sent") << scale << true << -1;
            QTest::newRow(tag + " own sending") << scale << true << 1;
            QTest::newRow(tag + " own failed") << scale << true << 2;
            QTest::newRow(tag + " received") << scale << false << 0;
            QTest::newRow(tag + " received failed") << scale << false << 1;
            QTest::newRow(tag + " received loading") << scale << false << 2;
        }
    }

    void partsStandTogether()
    {
        QFETCH(float, scale);
        QFETCH(bool, own);
        QFETCH(int, status);
        const lumo_test::ScreenScaleOverride screen(scale);
        Row row;
        row.list.resize(int(416 * scale), 600);
        ChatBubbleBase *bubble = nullptr;
        if (own) {
            auto *right = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
            right->setTextMsg(message(0, QStringLiteral("好的")), status != 1);
            if (status == 2)
                right->setSendStatus(1);
            bubble = right;
        } else {
            auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
            left->setTextMsg(message(0, QStringLiteral("好的")));
            left->setLoadStatus(status);
            bubble = left;
        }
        QCOMPARE(bubble->statusShown(), status > 0);
        bubble->resize(row.list.viewport()->width(), bubble->height());
        QVERIFY(QTest::qWaitForWindowExposed(&row.list));
        QApplication::processEvents();

        // From the avatar outwards.
        QList<const QWidget *> parts{bubble->findChild<QWidget *>(QStringLiteral("label_icon")),
                                     bubble->findChild<QWidget *>(QStringLiteral("label")), bubble->textView()};
        if (bubble->statusShown())
            parts << bubble->findChild<QWidget *>(QStringLiteral("msgStatus"));
        QStringList apart;
        for (int i = 1; i < parts.size(); ++i) {
            const QRect inner(parts.at(i - 1)->mapTo(bubble, QPoint()), parts.at(i - 1)->size());
            const QRect outer(parts.at(i)->mapTo(bubble, QPoint()), parts.at(i)->size());
            const int gap = own ? inner.left() - outer.right() - 1 : outer.left() - inner.right() - 1;
            if (gap != 0)
                apart << QStringLiteral("%1 x %2-%3, %4 x %5-%6")
                             .arg(parts.at(i - 1)->objectName())
                             .arg(inner.left())
                             .arg(inner.right())
                             .arg(parts.at(i)->objectName())
                             .arg(outer.left())
                             .arg(outer.right());
        }
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(QStringLiteral("; "))));
    }

    void sendStates()
    {
        Row row;
        // Sending: the animation runs and a time-out is pending.
        auto *waiting = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        waiting->setTextMsg(message(0, QStringLiteral("在吗")), false);
        QVERIFY(waiting->statusShown());
        QCOMPARE(waiting->statusPage(), 1);
        QVERIFY(waiting->isWaitingForResult());
        // Statuses 2 and 3 stop the time-out and leave the animation.
        waiting->setSendStatus(2);
        QVERIFY(!waiting->isWaitingForResult());
        QCOMPARE(waiting->statusPage(), 1);
        QVERIFY(!waiting->isFailed());

        // No result in time: failed and reported once; a late 0 clears it.
        BaseChatWidgetRight::setSendTimeoutForTesting(10);
        auto *late = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        QSignalSpy reported(late, &BaseChatWidgetRight::signal_reportMainHisChatFailed);
        late->setTextMsg(message(0, QStringLiteral("在吗")), false);
        LUMO_WAIT_VERIFY(late->isFailed(), lumo_test::kWaitMs, QString());
        QCOMPARE(late->statusPage(), 0);
        QCOMPARE(late->failureKind(), int(BaseChatWidgetRight::SendFailed));
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().at(0).toString(), QStringLiteral("partner"));
        late->setSendStatus(0);
        QVERIFY(!late->isFailed());
        QVERIFY(!late->statusShown());

        // History: failed as recorded, no sending state.
        auto *old = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        ChatRoomMsgStruct failedOne = message(0, QStringLiteral("旧的"));
        failedOne.sendFailed = true;
        old->setTextMsg(failedOne, true);
        QVERIFY(old->isFailed());
        QVERIFY(!old->isWaitingForResult());
    }

    void retryKinds()
    {
        Row row;
        QImage file(20, 20, QImage::Format_RGB32);
        file.fill(Qt::blue);
        const QString local = m_folder->filePath(QStringLiteral("sent.png"));
        QVERIFY(file.save(local));

        auto *text = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        text->setTextMsg(message(0, QStringLiteral("再发一次")), false);
        text->setSendStatus(1);
        QSignalSpy textAgain(text, static_cast<ResendSix>(&BaseChatWidgetRight::signal_sendFailedTextMsgAgain));
        text->slot_reSendMsg();
        QCOMPARE(textAgain.count(), 1);
        QCOMPARE(textAgain.first().at(3).toString(), QStringLiteral("再发一次"));
        QCOMPARE(textAgain.first().at(5).toString(), QString());
        QVERIFY(text->isWaitingForResult());

        auto *sent = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        sent->setImageMsg(message(1, local), false);
        sent->setSendStatus(1);
        QSignalSpy imageAgain(sent, static_cast<ResendSix>(&BaseChatWidgetRight::signal_sendFailedIMGMsgAgain));
        sent->slot_reSendMsg();
        QCOMPARE(imageAgain.count(), 1);
        QCOMPARE(imageAgain.first().at(3).toString(), local);

        // A picture that did not decode is downloaded again, not resent.
        m_server->setAnswer("GET", "/pics/broken", picture("not a picture"));
        m_server->clearRequests();
        auto *broken = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        QSignalSpy brokenAgain(broken, static_cast<ResendSix>(&BaseChatWidgetRight::signal_sendFailedIMGMsgAgain));
        broken->setImageMsg(message(1, m_server->baseUrl() + "/pics/broken", ".png"), true);
        LUMO_WAIT_COMPARE(broken->failureKind(), int(BaseChatWidgetRight::LoadFailed), lumo_test::kWaitMs);
        QCOMPARE(m_server->requestCount(), 1);
        broken->slot_reSendMsg();
        LUMO_WAIT_COMPARE(m_server->requestCount(), 2, lumo_test::kWaitMs);
        QCOMPARE(brokenAgain.count(), 0);
    }

    void receivedPictures_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("reported");
        QTest::newRow("loaded") << QByteArray("/pics/a1") << 200 << ".jpg"
                                << "a1.jpg" << false << false;
        QTest::newRow("gif kept still as png") << QByteArray("/pics/anim.gif") << 200 << ".gif"
                                               << "anim.gif.png" << false << false;
        QTest::newRow("undecodable") << QByteArray("/pics/bad") << 200 << ".png"
                                     << "" << true << true;
        QTest::newRow("not found") << QByteArray("/pics/gone") << 404 << ".png"
                                   << "" << true << false;
    }

    void receivedPictures()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QString, ext);
        QFETCH(QString, stored);
        QFETCH(bool, failed);
        QFETCH(bool, reported);
        const QByteArray body = path == "/pics/bad" ? QByteArray("garbage") : pngBytes();
        lumo_test::CannedAnswer answer = picture(body);
        answer.status = status;
        m_server->setAnswer("GET", path, answer);

        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        QSignalSpy report(bubble, &BaseChatWidgetLeft::signal_reportMainHisChatFailed);
        bubble->setImageMsg(message(1, m_server->baseUrl() + QString::fromLatin1(path), ext));
        QVERIFY(bubble->statusShown());
        QCOMPARE(bubble->statusPage(), 1);
        // Never an endless spinner: loaded (status hidden) or the reload button.
        LUMO_WAIT_VERIFY(!bubble->statusShown() || bubble->statusPage() == 0, lumo_test::kWaitMs, QString());
        QCOMPARE(bubble->statusShown(), failed);
        QCOMPARE(report.count(), reported ? 1 : 0);
        const QDir folder(m_folder->filePath(QStringLiteral("pic/partner")));
        if (!stored.isEmpty())
            QVERIFY2(!QImage(folder.filePath(stored)).isNull(), qPrintable(folder.entryList().join(',')));
        else
            QCOMPARE(folder.entryList({QString::fromLatin1(path.mid(path.lastIndexOf('/') + 1)) + '*'}, QDir::Files),
                     QStringList());
        // One picture folder for every partner, none beside it.
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("partner"))));
    }

    void stalledOrUntrustedDownloadsFail_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("stalls");
        // Plain HTTP for the stall: the requests reach the server at once,
        // where a TLS handshake on a busy machine could outlast the short
        // time-out and show no stall at all.
        QTest::newRow("server stalls") << int(lumo_test::FixtureServer::Scheme::Http) << true;
        QTest::newRow("certificate names another host")
            << int(lumo_test::FixtureServer::Scheme::HttpsHostNamesOnly) << false;
    }

    // Both bubbles end in their failed state with no file, never an endless
    // spinner or a picture from a server that is not the one addressed.
    void stalledOrUntrustedDownloadsFail()
    {
        QFETCH(int, scheme);
        QFETCH(bool, stalls);
        lumo_test::FixtureServer server{lumo_test::FixtureServer::Scheme(scheme)};
        QVERIFY(server.isListening());
        server.setAnswer("GET", "/pics/held", stalls ? lumo_test::CannedAnswer::stall() : picture(pngBytes()));
        ChatBubbleBase::setDownloadTimeoutForTesting(1000);
        const QString url = server.baseUrl() + "/pics/held";
        Row row;
        auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("stranger"));
        left->setImageMsg(message(1, url, ".png"));
        auto *right = row.add<BaseChatWidgetRight>(QStringLiteral("stranger"));
        right->setImageMsg(message(1, url, ".png"), true);
        LUMO_WAIT_VERIFY(left->statusShown() && left->statusPage() == 0, lumo_test::kWaitMs, QString());
        LUMO_WAIT_COMPARE(right->failureKind(), int(BaseChatWidgetRight::LoadFailed), lumo_test::kWaitMs);
        QVERIFY(right->statusShown() && right->statusPage() == 0);
        LUMO_WAIT_COMPARE(server.requestCount(), stalls ? 2 : 0, lumo_test::kWaitMs);
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("pic/stranger"))).entryList(QDir::Files), QStringList());
    }

    void picturesStoredTheEarlierWayAreStillShown()
    {
        // Before, each partner had a folder of its own beside the programs.
        const QString earlier = m_folder->filePath(QStringLiteral("old_friend/pic"));
        QVERIFY(QDir().mkpath(earlier));
        QImage kept(20, 20, QImage::Format_RGB32);
        kept.fill(Qt::green);
        QVERIFY(kept.save(earlier + QStringLiteral("/kept.png"), "PNG"));
        m_server->clearRequests();
        Row row;
        auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("old_friend"));
        left->setImageMsg(message(1, m_server->baseUrl() + "/pics/kept.png", ".png"));
        auto *right = row.add<BaseChatWidgetRight>(QStringLiteral("old_friend"));
        right->setImageMsg(message(1, m_server->baseUrl() + "/pics/kept.png", ".png"), true);
        QVERIFY(!left->statusShown());
        QVERIFY(!right->statusShown());
        QVERIFY(left->textView()->toHtml().contains(QStringLiteral("old_friend/pic/kept.png")));
        QVERIFY(right->textView()->toHtml().contains(QStringLiteral("old_friend/pic/kept.png")));
        QCOMPARE(m_server->requestCount(), 0);
    }

    void reloadAfterFailure()
    {
        m_server->queueAnswer("GET", "/pics/flaky", lumo_test::CannedAnswer::withStatus(500));
        m_server->setAnswer("GET", "/pics/flaky", picture(pngBytes()));
        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        bubble->setImageMsg(message(1, m_server->baseUrl() + "/pics/flaky", ".png"));
        LUMO_WAIT_COMPARE(bubble->statusPage(), 0, lumo_test::kWaitMs);
        bubble->findChild<QPushButton *>(QStringLiteral("pushButton_msgStatus"))->click();
        LUMO_WAIT_VERIFY(!bubble->statusShown(), lumo_test::kWaitMs, QString());
        QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("pic/partner/flaky.png"))));
    }

    void refusedAddressesFailAtOnce_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("url");
        QTest::newRow("ftp") << "partner"
                             << "ftp://127.0.0.1/pics/a.png";
        QTest::newRow("file") << "partner"
                              << "file:///etc/passwd";
        QTest::newRow("no file name") << "partner"
                                      << "https://127.0.0.1/pics/";
        QTest::newRow("account leaves the folder") << "../elsewhere"
                                                   << "https://127.0.0.1/pics/a.png";
    }

    void refusedAddressesFailAtOnce()
    {
        QFETCH(QString, account);
        QFETCH(QString, url);
        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(account);
        bubble->setImageMsg(message(1, url, ".png"));
        QVERIFY(bubble->statusShown());
        QCOMPARE(bubble->statusPage(), 0);
    }

    void storedNamesStayInside_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name"); // empty: refused
        QTest::newRow("plain") << "https://h/p/abc"
                               << ".jpg"
                               << "abc.jpg";
        QTest::newRow("upper case kept") << "https://h/p/abc"
                                         << ".JPG"
                                         << "abc.JPG";
        QTest::newRow("gif") << "https://h/p/abc"
                             << ".GIF"
                             << "abc.png";
        QTest::newRow("no dot") << "https://h/p/abc"
                                << "png"
                                << "abc.png";
        QTest::newRow("just a dot") << "https://h/p/abc"
                                    << "."
                                    << "abc.png";
        QTest::newRow("too long") << "https://h/p/abc"
                                  << ".jpegxx"
                                  << "abc.png";
        QTest::newRow("not a picture") << "https://h/p/abc"
                                       << ".exe"
                                       << "abc.png";
        QTest::newRow("climbing extension") << "https://h/p/abc"
                                            << "/../../x"
                                            << "abc.png";
        QTest::newRow("separator in extension") << "https://h/p/abc"
                                                << ".png/.."
                                                << "abc.png";
        QTest::newRow("dot-dot segment") << "https://h/p/.."
                                         << ".png"
                                         << "...png";
        QTest::newRow("empty segment") << "https://h/p/"
                                       << ".png"
                                       << "";
        QTest::newRow("control character") << "https://h/p/a\nb"
                                           << ".png"
                                           << "";
        QTest::newRow("backslash") << "https://h/p/..\\..\\x"
                                   << ".png"
                                   << "";
    }

    void storedNamesStayInside()
    {
        QFETCH(QString, url);
        QFETCH(QString, ext);
        QFETCH(QString, name);
        const QString folder = picture_store::folderOf(QStringLiteral("partner"));
        QVERIFY(!folder.isEmpty());
        const QString target = picture_store::targetPath(folder, url, ext);
        if (name.isEmpty()) {
            QVERIFY2(target.isEmpty(), qPrintable(target));
            return;
        }
        QCOMPARE(QFileInfo(target).fileName(), name);
        QCOMPARE(QFileInfo(target).absolutePath(), QDir(folder).absolutePath());
    }

private:
    std::unique_ptr<TalkTestFolder> m_folder;
    std::unique_ptr<lumo_test::FixtureServer> m_server;
};

QTEST_MAIN(TestChatBubbles)
#include "tst_chat_bubbles.moc"
