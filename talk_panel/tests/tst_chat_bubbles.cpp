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
#include <QCryptographicHash>
#include <QDataStream>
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

// A 48 x 32 picture in a single colour. Png loses nothing, so
// aFileOfTheSameNameIsNotTakenForThePicture() can compare a pixel of the stored file with this
// exact colour.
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

// Unlike declaredPng(), this encodes real pixels for the size it states, so the result is a
// complete picture that a decoder could read.
QByteArray pngOfSize(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 a png chunk ends with.
quint32 pngCrc(const QByteArray &bytes)
{
    // The register starts with all bits set and is inverted at the end, as the png checksum
    // requires. A wrong sum would let a decoder reject the chunk before looking at the declared
    // size.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Without the cast a byte above 127 would be sign-extended where char is signed, and would
        // disturb the upper 24 bits.
        crc ^= quint8(c);
        // The mask `0u - (crc & 1u)` is 0 when the lowest bit is clear and 0xFFFFFFFF when it is
        // set, so the polynomial is applied just in the second case, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A few dozen bytes of png whose header declares `width` x `height` pixels,
// with a sliver of image data: what a decoder makes of it is the size it
// allocates.
QByteArray declaredPng(quint32 width, quint32 height)
{
    // Builds length, type, data and checksum. The length counts the data alone, while the checksum
    // covers type and data; QDataStream writes numbers big-endian by default, as png wants them.
    const auto chunk = [](const QByteArray &type, const QByteArray &data) {
        QByteArray out;
        QDataStream stream(&out, QIODevice::WriteOnly);
        stream << quint32(data.size());
        // Raw writing is needed because streaming a QByteArray with `<<` would put its own length
        // in front of the bytes.
        stream.writeRawData((type + data).constData(), type.size() + data.size());
        stream << pngCrc(type + data);
        return out;
    };
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    // The 13 header bytes: width, height, 8 bits per channel, colour type 2 (RGB), then the
    // standard compression and filter methods and no interlacing.
    stream << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    // qCompress puts the length before the zlib stream a png holds.
    const QByteArray rows = qCompress(QByteArray(64, '\0')).mid(4);
    // The image data unpacks to 64 bytes, whereas 30000 x 30000 pixels of three bytes each would
    // take about 2.7 GB. The file is well formed up to that point, so a refusal has to come from
    // the size.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", rows) +
           chunk("IEND", QByteArray());
}

// Every body is announced as image/png, be it garbage, a JPEG or an HTML page. A bubble that
// relied on the content type would therefore accept them.
lumo_test::CannedAnswer picture(const QByteArray &bytes)
{
    lumo_test::CannedAnswer answer = lumo_test::CannedAnswer::text(bytes);
    answer.contentType = "image/png";
    return answer;
}

// Type 0 is a text and 1 a picture, whose address or local path is then the content and whose
// extension is `ext`. All messages share one id, so tests must not tell them apart by it.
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

// A shown list with room for several bubbles. The list owns its items and their widgets, so bubble
// pointers are valid only as long as the Row is in scope.
struct Row
{
    QListWidget list;
    Row()
    {
        list.resize(400, 600);
        list.show();
    }
    // Inserts an item, builds the bubble for it and gives it the width of the viewport before any
    // message is set, since the width decides where text wraps. The message is set by the caller
    // afterwards.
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
        // The second argument of the own side says that the message is not being sent now, so no
        // animation and no time-out start. The partner's side has no such state.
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

// One folder and one server serve the whole class, and answers set on the server stay. Tests
// therefore use paths of their own and clear the recorded requests before counting them.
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
        // Both time-outs are static and outlive the test that changes them. Setting them back
        // before each test and data row keeps, for example, the 10 ms of sendStates() from failing
        // later bubbles.
        BaseChatWidgetRight::setSendTimeoutForTesting(4600);
        ChatBubbleBase::setDownloadTimeoutForTesting(picture_store::kTransferTimeoutMs);
    }

    void rowIs32PixelsTallerThanText()
    {
        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        bubble->setTextMsg(message(0, QStringLiteral("老师好")));
        const int text = bubble->textView()->height();
        // A single line already gives a view at least 32 px high, so the row is at least 64 px.
        QVERIFY(text >= 32);
        QCOMPARE(bubble->height(), text + 32);
        // The item's size hint must follow the bubble's height, because the list reserves space by
        // the hint and a smaller one would cut the bubble off. The hint's width is a constant 10.
        QCOMPARE(row.list.item(0)->sizeHint(), QSize(10, text + 32));

        auto *longer = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        // Two hundred full-width characters cannot fit into one line of a 400 px list, so the view
        // has to wrap and grow, and the row with it.
        longer->setTextMsg(message(0, QString(200, QChar(0x6587))));
        QVERIFY(longer->textView()->height() > text);
        QCOMPARE(longer->height(), longer->textView()->height() + 32);
        // However long the text, the view stays narrower than the row, which also has to hold the
        // avatar and the tail.
        QVERIFY(longer->textView()->width() < row.list.viewport()->width());
    }

    // A short message is one line on either side and at either scale; at
    // 150 % an own "？" used to fall onto a second line with room to spare.
    void shortTextStaysOnOneLine_data()
    {
        // Four scales, two sides and three texts make 24 rows. The Latin text is there beside the
        // Chinese ones because it breaks at spaces and has letters of varying width.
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
        // Has to exist before the Row, so the bubbles are built and measured at this scale.
        // Declared first, it is also undone last, after the bubbles are gone.
        const lumo_test::ScreenScaleOverride screen(scale);
        Row row;
        // The list grows with the scale, to 600 px at 1.5 for instance, so the text has the same
        // room in proportion at every scale.
        row.list.resize(int(400 * scale), 600);
        ChatBubbleBase *bubble = row.addText(own, message(0, text));
        bubble->resize(row.list.viewport()->width(), bubble->height());
        // Line counts are read only after the window is exposed and pending events are handled;
        // before that the layout may not have its final width.
        QVERIFY(QTest::qWaitForWindowExposed(&row.list));
        QApplication::processEvents();
        QTextDocument *document = bubble->textView()->document();
        // Lines are summed over all text blocks, so a message split into two paragraphs would fail
        // as well as a wrapped one.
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
        // The text has 32 characters. Taking from 8 to 32 of them gives 25 messages, so the place
        // where the line breaks moves through the text and the question mark meets the end of a
        // line at some lengths.
        const QString words = QStringLiteral("做完了，有一道题不太懂，下课后可以问您吗今天的作业在课件最后一页");
        for (int length = 8; length <= words.size(); ++length) {
            // Length 8, for example, gives "做完了，有一道题？", and length 12 ends in a comma followed by
            // the question mark, two closing marks in a row.
            const QString text = words.left(length) + QStringLiteral("？");
            Row row;
            row.list.resize(int(416 * scale), 600);
            ChatBubbleBase *bubble = row.addText(own, message(0, text));
            QApplication::processEvents();
            // The text keeps clear of the bubble's edge as the text grows.
            QCOMPARE(bubble->textView()->document()->documentMargin(), qreal(int(6 * scale)));
            // The first block is enough, as the message holds no line break and so makes a single
            // paragraph.
            const QTextLayout *layout = bubble->textView()->document()->begin().layout();
            const QTextLine last = layout->lineAt(layout->lineCount() - 1);
            // Nor does a line start with a closing mark.
            for (int i = 1; i < layout->lineCount(); ++i) {
                const QChar first = text.at(layout->lineAt(i).textStart());
                QVERIFY2(first != QChar(0xFF0C) && first != QChar(0xFF1F), qPrintable(text));
            }
            // A message that fits on one line passes whatever its length. In a wrapped one the
            // last line must hold at least two characters, so the mark has a word's character
            // beside it.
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
        // Three scales with three states for each side, 18 rows in all.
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
            // The table's numbers are not those of setSendStatus(). Status 1 passes false and
            // leaves the bubble sending; -1 and 2 pass true, and 2 is then failed through
            // setSendStatus(1).
            right->setTextMsg(message(0, QStringLiteral("好的")), status != 1);
            if (status == 2)
                right->setSendStatus(1);
            bubble = right;
        } else {
            auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
            left->setTextMsg(message(0, QStringLiteral("好的")));
            // For a received bubble the number goes straight in: 0 hides the status area, 1 shows
            // a failed load and 2 a running one.
            left->setLoadStatus(status);
            bubble = left;
        }
        // Holds for both meanings of the column: -1 and 0 hide the area, 1 and 2 show it.
        QCOMPARE(bubble->statusShown(), status > 0);
        bubble->resize(row.list.viewport()->width(), bubble->height());
        QVERIFY(QTest::qWaitForWindowExposed(&row.list));
        QApplication::processEvents();

        // From the avatar outwards.
        QList<const QWidget *> parts{bubble->findChild<QWidget *>(QStringLiteral("label_icon")),
                                     bubble->findChild<QWidget *>(QStringLiteral("label")), bubble->textView()};
        // A hidden status area takes no part in the layout and its position means nothing, so it
        // is measured only when shown.
        if (bubble->statusShown())
            parts << bubble->findChild<QWidget *>(QStringLiteral("msgStatus"));
        // Gaps are collected rather than checked one at a time, so a failure names every pair that
        // stands apart, with the pixels of both.
        QStringList apart;
        for (int i = 1; i < parts.size(); ++i) {
            // The parts may sit in different parents, so their positions are brought into the
            // bubble's coordinates before they are compared.
            const QRect inner(parts.at(i - 1)->mapTo(bubble, QPoint()), parts.at(i - 1)->size());
            const QRect outer(parts.at(i)->mapTo(bubble, QPoint()), parts.at(i)->size());
            // QRect::right() is the last pixel inside, hence the extra 1: a part ending at 79 and
            // the next starting at 80 give 80 - 79 - 1 = 0. Own bubbles run from right to left, so
            // the sides swap. An overlap gives a negative gap and fails too.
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
        // False marks the message as being sent now, which starts both the animation and the wait
        // for a result.
        waiting->setTextMsg(message(0, QStringLiteral("在吗")), false);
        QVERIFY(waiting->statusShown());
        // Page 1 of the status area is the animation and page 0 the button for trying again.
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
        // Attached before the message is set, because setting it starts the short time-out whose
        // single report is to be counted.
        QSignalSpy reported(late, &BaseChatWidgetRight::signal_reportMainHisChatFailed);
        late->setTextMsg(message(0, QStringLiteral("在吗")), false);
        LUMO_WAIT_VERIFY(late->isFailed(), lumo_test::kWaitMs, QString());
        QCOMPARE(late->statusPage(), 0);
        QCOMPARE(late->failureKind(), int(BaseChatWidgetRight::SendFailed));
        QCOMPARE(reported.count(), 1);
        // The report names the chat partner, not the account "me" that the bubble was made for.
        QCOMPARE(reported.first().at(0).toString(), QStringLiteral("partner"));
        // A result of 0 means success and is still accepted after the time-out: it takes back the
        // failed state and hides the button.
        late->setSendStatus(0);
        QVERIFY(!late->isFailed());
        QVERIFY(!late->statusShown());

        // History: failed as recorded, no sending state.
        auto *old = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        // A recorded failure shows at once. Passing true starts no waiting, so a message from
        // history cannot time out and be reported again.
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
        // A real picture file on disk, since the bubble of a picture being sent shows it from its
        // local path.
        const QString local = m_folder->filePath(QStringLiteral("sent.png"));
        QVERIFY(file.save(local));

        auto *text = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        text->setTextMsg(message(0, QStringLiteral("再发一次")), false);
        text->setSendStatus(1);
        // The signal is overloaded, so the cast selects the version with six strings: argument 3
        // is the content and argument 5 the extension, which is empty for a text.
        QSignalSpy textAgain(text, static_cast<ResendSix>(&BaseChatWidgetRight::signal_sendFailedTextMsgAgain));
        text->slot_reSendMsg();
        QCOMPARE(textAgain.count(), 1);
        QCOMPARE(textAgain.first().at(3).toString(), QStringLiteral("再发一次"));
        QCOMPARE(textAgain.first().at(5).toString(), QString());
        // A retry puts the bubble back into the waiting state, so a second attempt without a
        // result can fail again.
        QVERIFY(text->isWaitingForResult());

        auto *sent = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        sent->setImageMsg(message(1, local), false);
        sent->setSendStatus(1);
        QSignalSpy imageAgain(sent, static_cast<ResendSix>(&BaseChatWidgetRight::signal_sendFailedIMGMsgAgain));
        sent->slot_reSendMsg();
        QCOMPARE(imageAgain.count(), 1);
        // What is sent again is the local path of the picture, so the file must still be there for
        // the retry.
        QCOMPARE(imageAgain.first().at(3).toString(), local);

        // A picture that did not decode is downloaded again, not resent.
        m_server->setAnswer("GET", "/pics/broken", picture("not a picture"));
        // The server is shared with the other tests, so its record is emptied for the counts of 1
        // and 2 below.
        m_server->clearRequests();
        auto *broken = row.add<BaseChatWidgetRight>(QStringLiteral("me"));
        QSignalSpy brokenAgain(broken, static_cast<ResendSix>(&BaseChatWidgetRight::signal_sendFailedIMGMsgAgain));
        // True makes this a picture from history: it is not being sent, just downloaded, so its
        // failure is LoadFailed and not SendFailed.
        broken->setImageMsg(message(1, m_server->baseUrl() + "/pics/broken", ".png"), true);
        LUMO_WAIT_COMPARE(broken->failureKind(), int(BaseChatWidgetRight::LoadFailed), lumo_test::kWaitMs);
        QCOMPARE(m_server->requestCount(), 1);
        broken->slot_reSendMsg();
        LUMO_WAIT_COMPARE(m_server->requestCount(), 2, lumo_test::kWaitMs);
        // The same slot serves both kinds of failure. After a failed load it asks the server once
        // more and must not emit the signal for sending, or the partner would get the picture
        // twice.
        QCOMPARE(brokenAgain.count(), 0);
    }

    void receivedPictures_data()
    {
        // A failed load is not always reported: bytes that do not decode are, an HTTP error such
        // as 404 is not, though both end with the reload button.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("stored"); // the stored file's suffix; empty: nothing stored
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("reported");
        QTest::newRow("loaded") << QByteArray("/pics/a1") << 200 << ".jpg"
                                << ".jpg" << false << false;
        // The message says .gif but the file is expected as .png, so its name agrees with the
        // still picture kept in it.
        QTest::newRow("gif kept still as png") << QByteArray("/pics/anim.gif") << 200 << ".gif"
                                               << ".png" << false << false;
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
        // The body is chosen by the path: garbage for the undecodable row, a good png for the
        // others. The 404 row thus carries a valid picture, and only the HTTP status makes it
        // fail.
        const QByteArray body = path == "/pics/bad" ? QByteArray("garbage") : pngBytes();
        lumo_test::CannedAnswer answer = picture(body);
        answer.status = status;
        m_server->setAnswer("GET", path, answer);

        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        QSignalSpy report(bubble, &BaseChatWidgetLeft::signal_reportMainHisChatFailed);
        const QString url = m_server->baseUrl() + QString::fromLatin1(path);
        bubble->setImageMsg(message(1, url, ext));
        // Checked right after the call: the download runs in the background, so the bubble must
        // already show the animation.
        QVERIFY(bubble->statusShown());
        QCOMPARE(bubble->statusPage(), 1);
        // Never an endless spinner: loaded (status hidden) or the reload button.
        LUMO_WAIT_VERIFY(!bubble->statusShown() || bubble->statusPage() == 0, lumo_test::kWaitMs, QString());
        QCOMPARE(bubble->statusShown(), failed);
        QCOMPARE(report.count(), reported ? 1 : 0);
        // The path comes from the function the bubbles use for storing, so the test need not
        // repeat the naming rule, which storedNamesStayInside() covers.
        const QString kept = picture_store::targetPath(m_folder->filePath(QStringLiteral("pic/partner")), url, ext);
        // For a failed load this demands that no file is left, as a leftover would be taken for
        // the picture the next time the chat opens.
        QCOMPARE(QFileInfo::exists(kept), !stored.isEmpty());
        if (!stored.isEmpty()) {
            QVERIFY(kept.endsWith(stored));
            // Decodes the stored file again, so an empty or cut-off file would not pass as kept.
            QVERIFY(!QImage(kept).isNull());
        }
        // One picture folder for every partner, none beside it.
        QVERIFY(!QFileInfo::exists(m_folder->filePath(QStringLiteral("partner"))));
    }

    void stalledOrUntrustedDownloadsFail_data()
    {
        // Carried as an int and cast back in the test, which spares registering the enum as a
        // meta-type.
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("stalls");
        // Pictures come over https only; the time-out below leaves a TLS
        // handshake on a busy machine the time to reach the server.
        QTest::newRow("server stalls") << int(lumo_test::FixtureServer::Scheme::Https) << true;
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
        // Long enough for the handshake and short enough to end the stalled answer within the
        // test's own waiting time. It is set before setImageMsg(), which starts the transfers.
        ChatBubbleBase::setDownloadTimeoutForTesting(3000);
        const QString url = server.baseUrl() + "/pics/held";
        Row row;
        auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("stranger"));
        left->setImageMsg(message(1, url, ".png"));
        // Both bubbles use the same account, so the check of one folder at the end covers both.
        auto *right = row.add<BaseChatWidgetRight>(QStringLiteral("stranger"));
        right->setImageMsg(message(1, url, ".png"), true);
        LUMO_WAIT_VERIFY(left->statusShown() && left->statusPage() == 0, lumo_test::kWaitMs, QString());
        LUMO_WAIT_COMPARE(right->failureKind(), int(BaseChatWidgetRight::LoadFailed), lumo_test::kWaitMs);
        QVERIFY(right->statusShown() && right->statusPage() == 0);
        // A stalling server has received one request from each bubble, 2 together. With the wrong
        // certificate the connection ends before an HTTP request is sent, so it has seen none.
        LUMO_WAIT_COMPARE(server.requestCount(), stalls ? 2 : 0, lumo_test::kWaitMs);
        // Also covers partly written files. A folder that was not created lists as empty and
        // passes as well.
        QCOMPARE(QDir(m_folder->filePath(QStringLiteral("pic/stranger"))).entryList(QDir::Files), QStringList());
    }

    // A file kept under a picture's last name (as pictures once were, in a
    // folder of the partner's own beside the programs, or in the picture
    // folder) may be another picture of that name: the address's own picture
    // is fetched and shown.
    void aFileOfTheSameNameIsNotTakenForThePicture()
    {
        // Green differs from the orange of pngBytes(), so the colour of the file shown tells which
        // picture was taken.
        QImage other(20, 20, QImage::Format_RGB32);
        other.fill(Qt::green);
        const QString earlier = m_folder->filePath(QStringLiteral("old_friend/pic"));
        const QString current = picture_store::folderOf(QStringLiteral("old_friend"));
        // Only the earlier folder is made here; saving into `current` relies on folderOf() having
        // given a folder that exists.
        QVERIFY(QDir().mkpath(earlier));
        QVERIFY(other.save(earlier + QStringLiteral("/kept.png"), "PNG"));
        QVERIFY(other.save(current + QStringLiteral("/kept.png"), "PNG"));
        m_server->setAnswer("GET", "/pics/kept.png", picture(pngBytes()));
        m_server->clearRequests();
        const QString url = m_server->baseUrl() + "/pics/kept.png";
        Row row;
        auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("old_friend"));
        left->setImageMsg(message(1, url, ".png"));
        LUMO_WAIT_VERIFY(!left->statusShown(), lumo_test::kWaitMs, QString());
        // The stored name is a digest of the address, so it cannot collide with the kept.png
        // written above, although the address ends in that very name.
        const QString kept = picture_store::targetPath(current, url, ".png");
        QVERIFY(left->textView()->toHtml().contains(kept));
        QCOMPARE(QImage(kept).pixelColor(0, 0), QColor("#F5A623"));
        // One request proves that the picture came from the server and not from either of the two
        // files.
        QCOMPARE(m_server->requestCount(), 1);
    }

    void reloadAfterFailure()
    {
        // The queued answer serves the first request, and the lasting one set next serves those
        // after it. The first load therefore gets a 500 and the reload a good picture.
        m_server->queueAnswer("GET", "/pics/flaky", lumo_test::CannedAnswer::withStatus(500));
        m_server->setAnswer("GET", "/pics/flaky", picture(pngBytes()));
        Row row;
        auto *bubble = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        bubble->setImageMsg(message(1, m_server->baseUrl() + "/pics/flaky", ".png"));
        LUMO_WAIT_COMPARE(bubble->statusPage(), 0, lumo_test::kWaitMs);
        // Presses the real button instead of calling a slot, so its connection to the reload is
        // tested too.
        bubble->findChild<QPushButton *>(QStringLiteral("pushButton_msgStatus"))->click();
        LUMO_WAIT_VERIFY(!bubble->statusShown(), lumo_test::kWaitMs, QString());
        QVERIFY(QFileInfo::exists(picture_store::targetPath(m_folder->filePath(QStringLiteral("pic/partner")),
                                                            m_server->baseUrl() + "/pics/flaky", ".png")));
    }

    void refusedAddressesFailAtOnce_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("url");
        QTest::newRow("ftp") << "partner"
                             << "ftp://127.0.0.1/pics/a.png";
        QTest::newRow("file") << "partner"
                              << "file:///etc/passwd";
        // An address ending in a slash names no file, and is refused although its host is the
        // configured one.
        QTest::newRow("no file name") << "partner"
                                      << "https://127.0.0.1/pics/";
        // Here the address is acceptable and the account is at fault: used as a folder name,
        // "../elsewhere" would lead out of the picture folder.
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
        // There is no waiting before these checks, so the refusal has to come within setImageMsg()
        // itself, with the button shown and no animation first.
        QVERIFY(bubble->statusShown());
        QCOMPARE(bubble->statusPage(), 0);
    }

    // Fetched, they would tell a stranger's server the student's address as
    // soon as the chat opens: nothing is asked of any server, and either
    // side shows the address as a link he may open himself.
    void untrustedAddressesStayLinks_data()
    {
        // Both addresses name a host other than the configured 127.0.0.1. The https row shows that
        // a secure scheme alone does not make a host acceptable.
        QTest::addColumn<QString>("address");
        // Names that never resolve: nothing may leave the machine, even
        // from a bubble that wrongly fetches.
        QTest::newRow("a stranger's plain http address") << "http://pics.stranger.test/share/a.png";
        QTest::newRow("a foreign https host") << "https://pics.stranger.test/share/a.png";
    }

    void untrustedAddressesStayLinks()
    {
        QFETCH(QString, address);
        Row row;
        auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        left->setImageMsg(message(1, address, ".png"));
        auto *right = row.add<BaseChatWidgetRight>(QStringLiteral("partner"));
        right->setImageMsg(message(1, address, ".png"), true);
        // The casts give both pointers one type, without which the braced list could not be looped
        // over.
        for (ChatBubbleBase *bubble : {static_cast<ChatBubbleBase *>(left), static_cast<ChatBubbleBase *>(right)}) {
            // Neither animation nor button: an address that is not fetched counts as shown and not
            // as failed, so there is nothing to retry.
            QVERIFY(!bubble->statusShown());
            const QString html = bubble->textView()->toHtml();
            QVERIFY2(html.contains(QStringLiteral("href=\"%1\"").arg(address)), qPrintable(html));
            // No image tag may appear, not even for the load-failed picture; the link is the whole
            // content.
            QVERIFY2(!html.contains(QStringLiteral("<img")), qPrintable(html));
        }
        QVERIFY(!right->isFailed());
    }

    // A picture is kept under a digest of its whole address with the
    // message's extension (as accepted): whatever the address or extension
    // holds, the file stays inside the folder.
    void storedNamesStayInside_data()
    {
        // `suffix` is the ending expected on disk. An extension is kept as written only if it is
        // an accepted one, and the others end as .png.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain") << "https://h/p/abc"
                               << ".jpg"
                               << ".jpg";
        QTest::newRow("upper case kept") << "https://h/p/abc"
                                         << ".JPG"
                                         << ".JPG";
        // Recognised regardless of case, and stored as .png like the lower-case form in
        // receivedPictures_data().
        QTest::newRow("gif") << "https://h/p/abc"
                             << ".GIF"
                             << ".png";
        QTest::newRow("no dot") << "https://h/p/abc"
                                << "png"
                                << ".png";
        QTest::newRow("just a dot") << "https://h/p/abc"
                                    << "."
                                    << ".png";
        // Seven characters with the dot. The beginning looks like a picture's extension, but it is
        // not shortened to one.
        QTest::newRow("too long") << "https://h/p/abc"
                                  << ".jpegxx"
                                  << ".png";
        QTest::newRow("not a picture") << "https://h/p/abc"
                                       << ".exe"
                                       << ".png";
        QTest::newRow("climbing extension") << "https://h/p/abc"
                                            << "/../../x"
                                            << ".png";
        QTest::newRow("separator in extension") << "https://h/p/abc"
                                                << ".png/.."
                                                << ".png";
        // From here on the address is the odd part. It enters the name only through the digest, so
        // dots, backslashes and control characters in it cannot reach the file system.
        QTest::newRow("dot-dot segment") << "https://h/p/.."
                                         << ".png"
                                         << ".png";
        QTest::newRow("control character") << "https://h/p/a\nb"
                                           << ".png"
                                           << ".png";
        QTest::newRow("backslash") << "https://h/p/..\\..\\x"
                                   << ".png"
                                   << ".png";
    }

    void storedNamesStayInside()
    {
        QFETCH(QString, url);
        QFETCH(QString, ext);
        QFETCH(QString, suffix);
        const QString folder = picture_store::folderOf(QStringLiteral("partner"));
        // An empty path would stand for the current directory in the last comparison, which could
        // then pass for the wrong reason.
        QVERIFY(!folder.isEmpty());
        const QString target = picture_store::targetPath(folder, url, ext);
        // SHA-256 over the UTF-8 address gives 64 hexadecimal digits. The digest is worked out
        // here independently, so a change of the naming rule, which would orphan the pictures
        // already stored, fails the test.
        const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(QFileInfo(target).fileName(), QString::fromLatin1(digest) + suffix);
        // Catches a separator that slipped into the name: the file's folder would then no longer
        // be the partner's folder.
        QCOMPARE(QFileInfo(target).absolutePath(), QDir(folder).absolutePath());
    }

    // Two pictures of one file name (two phones' IMG_0001.JPG, from one
    // partner or from two) each show as themselves, and are found again
    // when the chat is opened again, without a second download.
    void picturesOfOneNameStayApart_data()
    {
        // With one partner both pictures land in the same folder, so only their names can keep
        // them apart. With two partners the folders could differ as well.
        QTest::addColumn<QString>("firstSender");
        QTest::addColumn<QString>("secondSender");
        QTest::newRow("one partner") << "mate"
                                     << "mate";
        QTest::newRow("two partners") << "mate"
                                      << "other_mate";
    }

    void picturesOfOneNameStayApart()
    {
        QFETCH(QString, firstSender);
        QFETCH(QString, secondSender);
        // The row's name becomes part of the address, as in /share/one_partner-0/IMG_0001.JPG.
        // Without it the second row would find the first row's files of "mate" on disk and ask the
        // server too seldom.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QList<QColor> colours{QColor(Qt::red), QColor(Qt::blue)};
        QStringList urls;
        for (int i = 0; i < 2; ++i) {
            QImage taken(16, 16, QImage::Format_RGB32);
            taken.fill(colours.at(i));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // JPEG changes colours slightly even at quality 100, so the colours are compared with
            // near() and not for equality.
            taken.save(&buffer, "JPEG", 100);
            const QByteArray path = QStringLiteral("/share/%1-%2/IMG_0001.JPG").arg(tag).arg(i).toUtf8();
            m_server->setAnswer("GET", path, picture(bytes));
            urls << m_server->baseUrl() + QString::fromUtf8(path);
        }
        const QStringList senders{firstSender, secondSender};
        // What a bubble shows: the colour of the picture file in its view.
        const auto shown = [](BaseChatWidgetLeft *bubble) {
            const QString html = bubble->textView()->toHtml();
            // The 5 is the length of `src="`, so `at` points to the first character of the path,
            // which runs to the next quotation mark.
            const int at = html.indexOf(QStringLiteral("src=\"")) + 5;
            QString path = html.mid(at, html.indexOf(QLatin1Char('"'), at) - at);
            // The view may name the file as a URL or as a plain path; QImage needs the plain path.
            if (path.startsWith(QLatin1String("file://")))
                path = QUrl(path).toLocalFile();
            // A pixel from the middle of the 16 x 16 picture, away from the edges.
            return QImage(path).pixelColor(8, 8);
        };
        // Less than 40 of difference in each channel absorbs the JPEG loss, while red and blue lie
        // 255 apart in two channels and cannot be confused.
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
        };
        m_server->clearRequests();
        // The first round downloads; the second builds a new Row, as if the chat were opened
        // again, and must find both files on disk.
        for (int round = 0; round < 2; ++round) {
            Row row;
            for (int i = 0; i < 2; ++i) {
                auto *bubble = row.add<BaseChatWidgetLeft>(senders.at(i));
                ChatRoomMsgStruct m = message(1, urls.at(i), ".JPG");
                m.senderID = senders.at(i);
                bubble->setImageMsg(m);
                LUMO_WAIT_VERIFY(!bubble->statusShown(), lumo_test::kWaitMs, QString());
                QVERIFY2(
                    near(shown(bubble), colours.at(i)),
                    qPrintable(
                        QStringLiteral("round %1, picture %2 shows %3").arg(round).arg(i).arg(shown(bubble).name())));
            }
        }
        // Two pictures shown twice with two requests in total: one download for each address, and
        // none in the second round.
        QCOMPARE(m_server->requestCount(), 2);
    }

    // An answer too large, a picture too large to decode, or no picture at
    // all shows the load-failed picture ("图片加载失败"), is not kept, and is
    // not read whole.
    void oversizedOrFakePicturesShowLoadFailed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("declared"); // -1: the body's size
        QTest::addColumn<qint64>("sent");     // -1: all of it
        // Built once and shared by three rows, since QByteArray copies share their data until one
        // is changed.
        const QByteArray fifty(50 * 1024 * 1024, 'x');
        QTest::newRow("a whole 50 MB file") << fifty << qint64(-1) << qint64(-1);
        // The announced length alone must end the transfer. One megabyte arrives and nothing
        // follows, so a bubble that waits for the rest gets no further.
        QTest::newRow("50 MB declared, the rest held back") << fifty << qint64(-1) << qint64(1024 * 1024);
        // With no length announced, only counting the received bytes can end this one, and it has
        // to happen within the 11 MB that arrive.
        QTest::newRow("no length told, 11 MB sent, the rest held back")
            << fifty << lumo_test::CannedAnswer::kNoLength << qint64(11 * 1024 * 1024);
        // Small to transfer and huge to decode, so the size has to be read from the header before
        // memory is set aside for the pixels.
        QTest::newRow("a small png declaring 30000 x 30000") << declaredPng(30000, 30000) << qint64(-1) << qint64(-1);
        // Only 72000 pixels in all, so a limit on the area alone would let it through: the width
        // has to be limited as well.
        QTest::newRow("a png 9000 px wide") << pngOfSize(9000, 8) << qint64(-1) << qint64(-1);
        QTest::newRow("an HTML page named .png")
            << QByteArray("<!DOCTYPE html><html><body><img src=x></body></html>") << qint64(-1) << qint64(-1);
        // A valid drawing that Qt can render where its SVG plugin is present, so it must be
        // refused by its format and not by a failure to decode.
        QTest::newRow("a drawing named .png")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                          "<rect width=\"40\" height=\"40\" fill=\"red\"/></svg>")
            << qint64(-1) << qint64(-1);
    }

    void oversizedOrFakePicturesShowLoadFailed()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, declared);
        QFETCH(qint64, sent);
        // Row names contain spaces and commas, so they are percent-encoded: the first becomes
        // /pics/a%20whole%2050%20MB%20file.png. Each row thus has an address, and a stored name,
        // of its own.
        const QByteArray path = "/pics/" + QByteArray(QTest::currentDataTag()).toPercentEncoding() + ".png";
        m_server->setAnswer("GET", path, picture(body).heldBack(declared, sent));
        // An answer waited for to its end fails only by this time-out, which
        // comes after the test has given up.
        ChatBubbleBase::setDownloadTimeoutForTesting(2 * lumo_test::kWaitMs);
        const QString url = m_server->baseUrl() + QString::fromLatin1(path);
        Row row;
        auto *left = row.add<BaseChatWidgetLeft>(QStringLiteral("partner"));
        left->setImageMsg(message(1, url, ".png"));
        auto *right = row.add<BaseChatWidgetRight>(QStringLiteral("partner"));
        right->setImageMsg(message(1, url, ".png"), true);
        // Page 0 is the reload button. Reaching it within the waiting time proves an early end, as
        // the download time-out is twice as long.
        LUMO_WAIT_VERIFY(left->statusShown() && left->statusPage() == 0, lumo_test::kWaitMs, QString());
        LUMO_WAIT_COMPARE(right->failureKind(), int(BaseChatWidgetRight::LoadFailed), lumo_test::kWaitMs);
        // The status area alone would not show what the message displays, so the view's content is
        // checked on both sides for the load-failed picture.
        for (ChatBubbleBase *bubble : {static_cast<ChatBubbleBase *>(left), static_cast<ChatBubbleBase *>(right)})
            QVERIFY2(bubble->textView()->toHtml().contains(QStringLiteral("loadFailed.png")),
                     qPrintable(bubble->textView()->toHtml()));
        // Both bubbles used the same account and address, so this one path is where either of them
        // would have stored the file.
        QVERIFY(!QFileInfo::exists(
            picture_store::targetPath(m_folder->filePath(QStringLiteral("pic/partner")), url, ".png")));
    }

private:
    std::unique_ptr<TalkTestFolder> m_folder;
    // Declared after the folder and so destroyed before it: the server stops while the folder
    // still exists.
    std::unique_ptr<lumo_test::FixtureServer> m_server;
};

QTEST_MAIN(TestChatBubbles)
#include "tst_chat_bubbles.moc"
