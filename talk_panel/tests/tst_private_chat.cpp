// The conversation page: its message list (row cap, order keys, time lines),
// time texts, sending (limits, pictures, uuids, refusals, keys), the ways a
// picture or emoji gets into the input, the wheel, send results and resends,
// and the history area.
#include "chat_bubbles.h"
#include "private_chat.h"
#include "talk_test_folder.h"

#include <test_support/modal_answerer.h>
#include <test_support/screen_scale_override.h>
#include <widget_kit/base_hint.h>
#include <widget_kit/my_text_browser.h>
#include <widget_kit/my_text_edit.h>
#include <widget_kit/rich_text_analysis.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWheelEvent>
#include <QtTest>

#include <time.h>

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::UserInfo;

namespace {

using SendSix = void (PrivateChat::*)(QString, QString, QString, QString, QString, QString);
constexpr qint64 kNoon = 1600000000000LL; // 2020-09-13 20:26:40 in Shanghai

struct Page
{
    PrivateChat page{nullptr};
    Page()
    {
        page.setChatObjectInfo(testUser(QStringLiteral("partner"), QStringLiteral("李老师")));
        page.setMyUserInfo(testUser(QStringLiteral("me"), QStringLiteral("小明")));
        page.resize(420, 560);
        page.show();
    }
    QListWidget *list() const { return page.messageList(); }
    MyTextEdit *input() const { return page.findChild<MyTextEdit *>(QStringLiteral("textEdit")); }
    QWidget *historyArea() const { return page.findChild<QWidget *>(QStringLiteral("widget_moreHistory")); }
    // The text of row `row`: a bubble's message or a time line's text.
    QString rowText(int row) const
    {
        QWidget *widget = list()->itemWidget(list()->item(row));
        if (auto *bubble = qobject_cast<ChatBubbleBase *>(widget))
            return bubble->textView()->toPlainText();
        if (auto *line = qobject_cast<ChatSyeMsgWidget *>(widget))
            return QStringLiteral("line ") + line->text();
        return QString();
    }
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row)
            texts << rowText(row);
        return texts;
    }
    QString line(qint64 time) const { return QStringLiteral("line ") + PrivateChat::timeLineText(time, true); }
    int areaPage() const { return page.findChild<QStackedWidget *>(QStringLiteral("moreHistory"))->currentIndex(); }
    // Presses send on `text`; the uuid it went with.
    QString send(const QString &text)
    {
        QSignalSpy texts(&page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        input()->setPlainText(text);
        page.slot_sendMsg();
        return texts.isEmpty() ? QString() : texts.last().at(4).toString();
    }
    void receive(const QString &text, qint64 time = kNoon)
    {
        page.receiveSecretlyText(time, QStringLiteral("partner"), QString(), QString(), text, QString());
    }
    QString hintText() const
    {
        const auto hints = page.findChildren<BaseHint *>();
        return hints.isEmpty() ? QString() : hints.last()->findChild<QLabel *>()->text();
    }
};

ChatRoomMsgStruct historyText(const QString &text, qint64 time)
{
    ChatRoomMsgStruct m;
    m.senderID = QStringLiteral("partner");
    m.content = text;
    m.time = time;
    m.uuid = QStringLiteral("h-") + text;
    return m;
}

// A PNG picture file of exactly `bytes` bytes (the picture, then zeros that
// the reader ignores after the picture's end).
bool writePictureOfSize(const QString &path, qint64 bytes)
{
    QImage picture(24, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG") || data.size() > bytes)
        return false;
    data.append(QByteArray(int(bytes - data.size()), '\0'));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == bytes && !QImage(path).isNull();
}

// Answers the next modal with the size warning box: keeps its text and
// closes it.
void answerSizeWarning(lumo_test::ModalAnswerer &answerer, QString &warning)
{
    answerer.answerNext([&warning](QWidget *modal) {
        if (auto *text = modal->findChild<QTextEdit *>(QStringLiteral("m_pTextEditMsg")))
            warning = text->toPlainText();
        lumo_test::ModalAnswerer::reject()(modal);
    });
}

} // namespace

class TestPrivateChat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        m_folder = std::make_unique<TalkTestFolder>();
        QVERIFY(m_folder->isValid());
    }

    void rowCapBothWays()
    {
        Page chat;
        for (int i = 0; i < 60; ++i)
            chat.receive(QStringLiteral("m%1").arg(i));
        // The time line of the first message went first, then m0..m8.
        QCOMPARE(chat.list()->count(), 51);
        QCOMPARE(chat.rowText(0), QStringLiteral("m9"));
        QCOMPARE(chat.rowText(50), QStringLiteral("m59"));

        // History removes the newest row and adds above the rest.
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), {historyText(QStringLiteral("old"), kNoon - 60000)});
        QCOMPARE(chat.list()->count(), 51);
        QCOMPARE(chat.rowText(0), QStringLiteral("old"));
        QCOMPARE(chat.rowText(50), QStringLiteral("m58"));
    }

    void historyAboveLiveAndLinesAboveTheirMessage()
    {
        Page chat;
        chat.receive(QStringLiteral("now"), kNoon);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), {historyText(QStringLiteral("h1"), kNoon - 600000),
                                                                historyText(QStringLiteral("h2"), kNoon - 1200000)});
        chat.receive(QStringLiteral("later"), kNoon + 600000);
        QStringList rows;
        for (int row = 0; row < chat.list()->count(); ++row)
            rows << chat.rowText(row);
        const QString noonLine = QStringLiteral("line ") + PrivateChat::timeLineText(kNoon, true);
        const QString laterLine = QStringLiteral("line ") + PrivateChat::timeLineText(kNoon + 600000, true);
        QCOMPARE(rows, QStringList({"h2", "h1", noonLine, "now", laterLine, "later"}));
    }

    void timeLineGap_data()
    {
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("rows");
        QTest::newRow("exactly five minutes") << qint64(300000) << 3;
        QTest::newRow("one millisecond more") << qint64(300001) << 4;
        QTest::newRow("older than the last line") << qint64(-1000) << 3;
    }

    void timeLineGap()
    {
        QFETCH(qint64, gap);
        QFETCH(int, rows);
        Page chat;
        chat.receive(QStringLiteral("first"), kNoon);
        chat.receive(QStringLiteral("second"), kNoon + gap);
        QCOMPARE(chat.list()->count(), rows);
    }

    void timeLineText_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<bool>("todayOnly");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime newYear(QDate(2021, 1, 1), QTime(0, 1));
        const qint64 lateEve = QDateTime(QDate(2020, 12, 31), QTime(23, 59)).toMSecsSinceEpoch();
        const qint64 morning = QDateTime(QDate(2021, 1, 1), QTime(9, 5)).toMSecsSinceEpoch();
        QTest::newRow("yesterday across the year") << lateEve << true << newYear << "昨天 23:59";
        QTest::newRow("today, time only") << morning << true << newYear << "9:05";
        QTest::newRow("today, with day") << morning << false << newYear << "今天 9:05";
        QTest::newRow("seconds as milliseconds") << morning / 1000 << true << newYear << "9:05";
        QTest::newRow("older day") << QDateTime(QDate(2017, 3, 5), QTime(14, 30)).toMSecsSinceEpoch() << true << newYear
                                   << "2017-3-5 14:30";
        QTest::newRow("nothing") << qint64(0) << true << newYear << "";
    }

    void timeLineText()
    {
        QFETCH(qint64, time);
        QFETCH(bool, todayOnly);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(PrivateChat::timeLineText(time, todayOnly, now), text);
    }

    void textWithTwoPicturesIsThreeMessages()
    {
        Page chat;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString first = m_folder->filePath(QStringLiteral("one.png"));
        const QString second = m_folder->filePath(QStringLiteral("two.png"));
        QVERIFY(picture.save(first) && picture.save(second));
        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        QSignalSpy pictures(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendIMG));

        chat.input()->insertPlainText(QStringLiteral("看这两张"));
        chat.page.insertPictureFile(first);
        chat.page.insertPictureFile(second);
        chat.page.slot_sendMsg();

        QCOMPARE(texts.count(), 1);
        QCOMPARE(pictures.count(), 2);
        QCOMPARE(texts.first().at(0).toString(), QStringLiteral("partner"));
        QCOMPARE(texts.first().at(3).toString(), QStringLiteral("看这两张"));
        QCOMPARE(pictures.at(0).at(3).toString(), first);
        QCOMPARE(pictures.at(1).at(3).toString(), second);
        const QSet<QString> uuids = {texts.first().at(4).toString(), pictures.at(0).at(4).toString(),
                                     pictures.at(1).at(4).toString()};
        QCOMPARE(uuids.size(), 3);
        for (const QString &uuid : uuids)
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(uuid).hasMatch(), qPrintable(uuid));
        QCOMPARE(chat.list()->count(), 3);
        QVERIFY(chat.input()->toPlainText().isEmpty());

        // Each result finds its own row.
        chat.page.receiveMsgSendStatus(pictures.at(0).at(4).toString(), 1, kNoon);
        int failedRows = 0;
        for (int row = 0; row < chat.list()->count(); ++row)
            if (auto *bubble = qobject_cast<BaseChatWidgetRight *>(chat.list()->itemWidget(chat.list()->item(row))))
                failedRows += bubble->isFailed() ? 1 : 0;
        QCOMPARE(failedRows, 1);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("sent");
        QTest::newRow("network down") << true << 10 << "网络中断，不能发送消息。" << false;
        QTest::newRow("800 characters") << false << 800 << "" << true;
        QTest::newRow("801 characters") << false << 801 << "发送信息超过限定字数" << false;
        QTest::newRow("empty") << false << 0 << "发送内容不能为空，请重新输入。" << false;
    }

    void refusals()
    {
        QFETCH(bool, broken);
        QFETCH(int, length);
        QFETCH(QString, hint);
        QFETCH(bool, sent);
        Page chat;
        chat.page.setBrokenNetStatus(broken);
        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        chat.input()->setPlainText(QString(length, QLatin1Char('a')));
        const QString before = chat.input()->toPlainText();
        chat.page.slot_sendMsg();
        QCOMPARE(texts.count(), sent ? 1 : 0);
        QCOMPARE(chat.hintText(), hint);
        if (broken)
            QCOMPARE(chat.input()->toPlainText(), before);
    }

    void returnSendsShiftReturnBreaksTheLine()
    {
        Page chat;
        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        chat.input()->setPlainText(QStringLiteral("第一行"));
        chat.input()->moveCursor(QTextCursor::End);
        QTest::keyClick(chat.input(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(chat.input(), Qt::Key_Enter, Qt::ControlModifier);
        QCOMPARE(texts.count(), 0);
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("第一行\n\n"));
        QTest::keyClick(chat.input(), Qt::Key_Return);
        QCOMPARE(texts.count(), 1);
    }

    // A picture reaches the input through the capture (up to 2 MiB) or the
    // file dialog (up to 1 MiB); a larger one is refused with the warning
    // box and leaves the input as it was.
    void pictureSizeLimits_data()
    {
        QTest::addColumn<bool>("fromFileDialog");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("warning");
        QTest::newRow("capture at 2 MiB") << false << qint64(2097152) << "";
        QTest::newRow("capture one byte over") << false << qint64(2097153) << "您发送的图片超过2M，请重新选择图片发送";
        QTest::newRow("file at 1 MiB") << true << qint64(1048576) << "";
        QTest::newRow("file one byte over") << true << qint64(1048577) << "您发送的图片超过1M，请重新选择图片发送";
    }

    void pictureSizeLimits()
    {
        QFETCH(bool, fromFileDialog);
        QFETCH(qint64, bytes);
        QFETCH(QString, warning);
        const QString path = m_folder->filePath(QStringLiteral("picture_%1.png").arg(bytes));
        QVERIFY(writePictureOfSize(path, bytes));
        Page chat;
        lumo_test::ModalAnswerer answerer;
        if (fromFileDialog) {
            answerer.answerNext([path](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                QVERIFY(dialog);
                dialog->selectFile(path);
                // The dialog's own check of the choice runs behind QDialog's accept.
                static_cast<QDialog *>(dialog)->accept();
            });
        }
        // Queued whatever the row expects, so that a wrong refusal fails the
        // test instead of waiting for ever.
        QString shownWarning;
        answerSizeWarning(answerer, shownWarning);

        if (fromFileDialog)
            chat.page.findChild<QPushButton *>(QStringLiteral("pushButton_img"))->click();
        else
            chat.page.slot_SnapToolImagePath(path);
        QCOMPARE(answerer.answeredCount(), (fromFileDialog ? 1 : 0) + (warning.isEmpty() ? 0 : 1));
        QCOMPARE(shownWarning, warning);

        QSignalSpy pictures(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendIMG));
        chat.page.slot_sendMsg();
        if (warning.isEmpty()) {
            QCOMPARE(pictures.count(), 1);
            QCOMPARE(pictures.first().at(3).toString(), path);
            QCOMPARE(chat.list()->count(), 1);
        } else {
            QCOMPARE(pictures.count(), 0);
            QCOMPARE(chat.hintText(), QStringLiteral("发送内容不能为空，请重新输入。"));
        }
    }

    void cancelledFileDialogChangesNothing()
    {
        Page chat;
        lumo_test::ModalAnswerer answerer;
        answerer.answerNext(lumo_test::ModalAnswerer::reject());
        chat.input()->setPlainText(QStringLiteral("留着"));
        chat.page.findChild<QPushButton *>(QStringLiteral("pushButton_img"))->click();
        QCOMPARE(answerer.answeredCount(), 1);
        QCOMPARE(chat.input()->toPlainText(), QStringLiteral("留着"));
    }

    // A chosen emoji replaces the input's placeholder text, goes in as a
    // picture, is sent as its token and unticks the emoji button.
    void emojiGoesOutAsItsToken()
    {
        Page chat;
        QString file = QStringLiteral("[可爱]");
        QVERIFY(RichTextAnalysis::GetInstance()->MatchText(file));
        auto *faceButton = chat.page.findChild<QCheckBox *>(QStringLiteral("checkBox_face"));
        faceButton->setChecked(true);
        chat.input()->setPlainText(QStringLiteral("输入框最多输入800字"));
        chat.page.slot_FaceForm_imagePath(QStringLiteral("./resources/ui/skin/Emoji/Emoji/") + file);
        QVERIFY(!faceButton->isChecked());
        QCOMPARE(chat.input()->toPlainText(), QString(QChar::ObjectReplacementCharacter));

        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        QSignalSpy pictures(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendIMG));
        chat.page.slot_sendMsg();
        QCOMPARE(texts.count(), 1);
        QCOMPARE(texts.first().at(3).toString(), QStringLiteral("[可爱]"));
        QCOMPARE(pictures.count(), 0);
    }

    // The emoji picker opens above the cursor; with the window at the
    // screen's left edge it still opens whole, and where it fits it stays
    // centred on the cursor.
    void emojiPickerOpensWholeOnTheScreen()
    {
        Page chat;
        const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
        chat.page.move(desk.topLeft());
        auto *faceButton = chat.page.findChild<QCheckBox *>(QStringLiteral("checkBox_face"));
        const QPoint cursor = faceButton->mapToGlobal(faceButton->rect().center());
        QVERIFY(cursor.x() - desk.left() < 190); // closer to the edge than half the picker
        QCursor::setPos(cursor);
        QCOMPARE(QCursor::pos(), cursor);
        faceButton->click();
        QWidget *picker = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("Emoji") && window->isVisible())
                picker = window;
        }
        QVERIFY(picker != nullptr);
        QVERIFY2(desk.contains(picker->geometry()),
                 qPrintable(QStringLiteral("picker at %1,%2").arg(picker->x()).arg(picker->y())));
        QCOMPARE(picker->geometry().bottom(), cursor.y() - 1); // still above the cursor
        picker->hide();

        const QPoint middle = desk.center();
        QCursor::setPos(middle);
        faceButton->click();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->pos(), QPoint(middle.x() - picker->width() / 2, middle.y() - picker->height()));
        picker->hide();
    }

    // A vertical turn of the wheel that reaches the page scrolls the message
    // list by an eighth of the angle, while the list has the focus.
    void wheelScrollsTheFocusedList_data()
    {
        QTest::addColumn<bool>("listFocused");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<int>("moved");
        QTest::newRow("up one notch") << true << QPoint(0, 120) << -15;
        QTest::newRow("down two notches") << true << QPoint(0, -240) << 30;
        QTest::newRow("sideways") << true << QPoint(120, 0) << 0;
        QTest::newRow("input focused") << false << QPoint(0, 120) << 0;
    }

    void wheelScrollsTheFocusedList()
    {
        QFETCH(bool, listFocused);
        QFETCH(QPoint, angle);
        QFETCH(int, moved);
        Page chat;
        for (int i = 0; i < 30; ++i)
            chat.receive(QStringLiteral("第%1条").arg(i));
        QVERIFY(QTest::qWaitForWindowActive(&chat.page));
        QScrollBar *bar = chat.list()->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        bar->setValue(bar->maximum() / 2);
        QWidget *focused = listFocused ? static_cast<QWidget *>(chat.list()) : chat.input();
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        const int before = bar->value();

        // A real wheel over the title or the tool row reaches the page once
        // those children have ignored it; Qt passes no synthesised wheel event
        // on to parents, so this one goes to the page itself.
        const QPoint at(chat.page.width() / 2, 10);
        QWheelEvent wheel(at, chat.page.mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&chat.page, &wheel);
        QCOMPARE(bar->value() - before, moved);
    }

    void sendResultAndResend()
    {
        Page chat;
        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        for (const char *text : {"早", "晚"}) {
            chat.input()->setPlainText(QString::fromUtf8(text));
            chat.page.slot_sendMsg();
        }
        const QString early = texts.at(0).at(4).toString();
        const QString late = texts.at(1).at(4).toString();
        texts.clear();

        // A result puts its time line above the message and ends the sending.
        QVERIFY(chat.page.receiveMsgSendStatus(early, 0, kNoon));
        QCOMPARE(chat.list()->count(), 3);
        QVERIFY(chat.rowText(0).startsWith(QStringLiteral("line ")));
        auto *earlyBubble = qobject_cast<BaseChatWidgetRight *>(chat.list()->itemWidget(chat.list()->item(1)));
        QVERIFY(!earlyBubble->statusShown());
        QVERIFY(!earlyBubble->isWaitingForResult());
        QCOMPARE(chat.list()->item(1)->data(PrivateChat::TimeRole).toLongLong(), kNoon);

        // Resending the last row's message carries no mark; an earlier one "1".
        chat.page.receiveMsgSendStatus(early, 1, kNoon);
        chat.page.receiveMsgSendStatus(late, 1, kNoon);
        auto *lateBubble = qobject_cast<BaseChatWidgetRight *>(chat.list()->itemWidget(chat.list()->item(2)));
        earlyBubble->findChild<QPushButton *>(QStringLiteral("pushButton_msgStatus"))->click();
        lateBubble->findChild<QPushButton *>(QStringLiteral("pushButton_msgStatus"))->click();
        QCOMPARE(texts.count(), 2);
        QCOMPARE(texts.at(0).at(4).toString(), early);
        QCOMPARE(texts.at(0).at(5).toString(), QStringLiteral("1"));
        QCOMPARE(texts.at(1).at(4).toString(), late);
        QCOMPARE(texts.at(1).at(5).toString(), QString());

        // A result for no message of the page changes nothing.
        const int rows = chat.list()->count();
        QVERIFY(chat.page.receiveMsgSendStatus(QStringLiteral("unknown"), 0, kNoon + 3600000));
        QCOMPARE(chat.list()->count(), rows);
        QVERIFY(lateBubble->isWaitingForResult());
    }

    void historyReplySize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("areaShown");
        QTest::newRow("opening page of 4") << 4 << false << true;
        QTest::newRow("3") << 3 << false << false;
        QTest::newRow("20") << 20 << false << false;
        QTest::newRow("4 older ones asked for") << 4 << true << true;
        QTest::newRow("2 older ones asked for") << 2 << true << false;
        QTest::newRow("20 older ones asked for") << 20 << true << false;
    }

    // Whatever its size, a reply ends the loading: the area, when it stays,
    // offers the request again, and the animation stands.
    void historyReplySize()
    {
        QFETCH(int, size);
        QFETCH(bool, asked);
        QFETCH(bool, areaShown);
        Page chat;
        chat.receive(QStringLiteral("shown"), kNoon);
        if (asked)
            chat.page.slot_requestMoreHistory();
        QList<ChatRoomMsgStruct> page;
        for (int i = 0; i < size; ++i)
            page << historyText(QStringLiteral("h%1").arg(i), kNoon - (i + 1) * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), page);
        QCOMPARE(!chat.historyArea()->isHidden(), areaShown);
        QVERIFY(chat.list()->count() >= size);
        QCOMPARE(chat.page.findChild<QStackedWidget *>(QStringLiteral("moreHistory"))->currentIndex(), 0);
        const QMovie *loading = chat.page.findChild<QLabel *>(QStringLiteral("label_loading"))->movie();
        QVERIFY(!loading || loading->state() != QMovie::Running);
    }

    void olderHistoryIsAskedFromTheTopRow_data()
    {
        QTest::addColumn<bool>("questions"); // own messages before each answer
        QTest::addColumn<int>("rounds");
        QTest::newRow("answers only") << false << 60;
        QTest::newRow("questions and answers") << true << 30;
        QTest::newRow("answers only, history still on top") << false << 20;
    }

    // Once the row cap has deleted the oldest rows, the older page is asked
    // for from the time of the message on top, whatever its kind: a received
    // row keeps the time it came with.
    void olderHistoryIsAskedFromTheTopRow()
    {
        QFETCH(bool, questions);
        QFETCH(int, rounds);
        Page chat;
        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        QMap<QString, qint64> timeOf;
        QList<ChatRoomMsgStruct> opening;
        for (int i = 0; i < 4; ++i) {
            opening << historyText(QStringLiteral("h%1").arg(i), kNoon - (i + 1) * 1000);
            timeOf[opening.last().content] = opening.last().time;
        }
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), opening);
        for (int i = 0; i < rounds; ++i) {
            // Same-second answers: the times differ by milliseconds.
            const qint64 second = kNoon + i * 1000;
            if (questions) {
                const QString question = QStringLiteral("q%1").arg(i);
                chat.input()->setPlainText(question);
                chat.page.slot_sendMsg();
                QVERIFY(chat.page.receiveMsgSendStatus(texts.last().at(4).toString(), 0, second + 10));
                timeOf[question] = second + 10;
            }
            const QString answer = QStringLiteral("a%1").arg(i);
            chat.receive(answer, second + 20);
            timeOf[answer] = second + 20;
        }
        QVERIFY(chat.list()->count() <= 51);
        QString top;
        for (int row = 0; row < chat.list()->count() && top.isEmpty(); ++row) {
            if (qobject_cast<ChatBubbleBase *>(chat.list()->itemWidget(chat.list()->item(row))))
                top = chat.rowText(row);
        }
        QVERIFY2(timeOf.contains(top), qPrintable(top));

        QSignalSpy asked(&chat.page, &PrivateChat::signal_GetMoreHistoryMsg);
        chat.page.slot_requestMoreHistory();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(2).value<int64_t>(), int64_t(timeOf.value(top)));
    }

    void historyLeavesOutWhatThePageShows_data()
    {
        QTest::addColumn<bool>("ownRow");         // the row shown is own, else received
        QTest::addColumn<bool>("sameMessage");    // the history message is the one shown
        QTest::addColumn<QString>("historyFrom"); // sender of the history message
        QTest::newRow("a received row") << false << true << "partner";
        QTest::newRow("an own row") << true << true << "me";
        QTest::newRow("a received row, another message of its time") << false << false << "me";
        QTest::newRow("an own row, another message") << true << false << "me";
    }

    // A page may hold a message the view took live while the page was on
    // its way (the partner's by the time it came with, an own one by its
    // id): the student sees it once. Another message is added.
    void historyLeavesOutWhatThePageShows()
    {
        QFETCH(bool, ownRow);
        QFETCH(bool, sameMessage);
        QFETCH(QString, historyFrom);
        Page chat;
        QSignalSpy texts(&chat.page, static_cast<SendSix>(&PrivateChat::signal_SendText));
        const QString text = QStringLiteral("刚到的消息");
        ChatRoomMsgStruct history = historyText(text, kNoon + 20);
        history.senderID = historyFrom;
        if (ownRow) {
            chat.input()->setPlainText(text);
            chat.page.slot_sendMsg();
            QCOMPARE(texts.count(), 1);
            history.uuid = sameMessage ? texts.last().at(4).toString() : QStringLiteral("another");
        } else {
            chat.receive(text, kNoon + 20);
        }
        QList<ChatRoomMsgStruct> page{history};
        for (int i = 1; i < 4; ++i)
            page << historyText(QStringLiteral("h%1").arg(i), kNoon - i * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), page);
        int shown = 0;
        for (int row = 0; row < chat.list()->count(); ++row)
            shown += chat.rowText(row) == text;
        QCOMPARE(shown, sameMessage ? 1 : 2);
        // The page was a full opening page: more is offered.
        QVERIFY(!chat.historyArea()->isHidden());
    }

    void historyRequestAndTimeOut()
    {
        Page chat;
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), {historyText(QStringLiteral("h"), kNoon)});
        chat.page.setHistoryTimeoutForTesting(20);
        QSignalSpy asked(&chat.page, &PrivateChat::signal_GetMoreHistoryMsg);
        chat.page.slot_requestMoreHistory();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("partner"));
        QCOMPARE(asked.first().at(1).toInt(), 20);
        QCOMPARE(asked.first().at(2).value<int64_t>(), int64_t(kNoon));
        auto *state = chat.page.findChild<QStackedWidget *>(QStringLiteral("moreHistory"));
        QCOMPARE(state->currentIndex(), 1);

        // No answer: the area goes and is not offered at the top any more...
        chat.historyArea()->show();
        QTRY_VERIFY(chat.historyArea()->isHidden());
        chat.page.slot_scrollBarValueChange(0);
        QVERIFY(chat.historyArea()->isHidden());
        // ...until a message is added.
        chat.receive(QStringLiteral("新消息"));
        chat.page.slot_scrollBarValueChange(0);
        QVERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(state->currentIndex(), 0);
    }

    void liveMessageAfterAPageIntoAFullList_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("a received message") << false;
        QTest::newRow("an own send") << true;
    }

    // A page into a full list let the newest rows go. The next live message
    // is never shown below the rows that stay, with everything newer than
    // them missing: the list returns to the newest messages, the live one
    // under its time line, and offers the older ones.
    void liveMessageAfterAPageIntoAFullList()
    {
        QFETCH(bool, own);
        Page chat;
        for (int i = 0; i < 50; ++i)
            chat.receive(QStringLiteral("m%1").arg(i), kNoon + i * 1000);
        const QString early = chat.send(QStringLiteral("早先"));
        QCOMPARE(chat.list()->count(), 51);
        chat.page.slot_requestMoreHistory();
        QList<ChatRoomMsgStruct> older;
        for (int i = 0; i < 20; ++i)
            older << historyText(QStringLiteral("h%1").arg(i), kNoon - (i + 1) * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
        QCOMPARE(chat.rowText(50), QStringLiteral("m30"));

        const qint64 now = kNoon + 60000;
        if (own) {
            const QString uuid = chat.send(QStringLiteral("新"));
            QCOMPARE(chat.rows(), QStringList{QStringLiteral("新")});
            QVERIFY(chat.page.receiveMsgSendStatus(uuid, 0, now));
        } else {
            chat.receive(QStringLiteral("新"), now);
        }
        const QStringList expected{chat.line(now), QStringLiteral("新")};
        QCOMPARE(chat.rows(), expected);
        QVERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(chat.areaPage(), 0);
        // The result of a send whose row went changes nothing.
        chat.page.receiveMsgSendStatus(early, 0, now + 1000);
        QCOMPARE(chat.rows(), expected);
    }

    void pageAskedFromARowTheCapLetGo_data()
    {
        QTest::addColumn<int>("received"); // before the press
        QTest::addColumn<bool>("own");     // the live message between press and answer
        QTest::addColumn<bool>("added");
        QTest::newRow("full list, a received message") << 51 << false << false;
        QTest::newRow("full list, an own send") << 51 << true << false;
        QTest::newRow("list not full, the anchor stays on top") << 40 << false << true;
    }

    // A live message between the press and the answer: where the cap let the
    // row the page was asked from go, the page is not put above the next row
    // (the message between them would be missing); the area offers the
    // request again, from the row on top now.
    void pageAskedFromARowTheCapLetGo()
    {
        QFETCH(int, received);
        QFETCH(bool, own);
        QFETCH(bool, added);
        Page chat;
        for (int i = 0; i < received; ++i)
            chat.receive(QStringLiteral("m%1").arg(i), kNoon + i * 1000);
        QSignalSpy asked(&chat.page, &PrivateChat::signal_GetMoreHistoryMsg);
        chat.page.slot_requestMoreHistory();
        if (own)
            chat.send(QStringLiteral("新"));
        else
            chat.receive(QStringLiteral("新"), kNoon + 100000);
        const QStringList before = chat.rows();
        QList<ChatRoomMsgStruct> older;
        const qint64 anchor = asked.last().at(2).value<int64_t>();
        for (int i = 0; i < 20; ++i)
            older << historyText(QStringLiteral("h%1").arg(i), anchor - (i + 1) * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
        if (added) {
            QCOMPARE(chat.rowText(0), QStringLiteral("h19"));
            QCOMPARE(chat.rows().mid(20), before.mid(0, chat.list()->count() - 20));
            return;
        }
        QCOMPARE(chat.rows(), before);
        QVERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(chat.areaPage(), 0);
        // Asked again, from the row on top now, the page goes above it.
        chat.page.slot_requestMoreHistory();
        QCOMPARE(asked.last().at(2).value<int64_t>(), kNoon + 1000);
        older.clear();
        older << historyText(QStringLiteral("m0"), kNoon);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
        QCOMPARE(chat.rowText(0), QStringLiteral("m0"));
        QCOMPARE(chat.rowText(1), QStringLiteral("m1"));
    }

    // While a page is on its way, the top of the list shows its loading, not
    // a second request that would be answered after it.
    void areaKeepsLoadingWhileAPageIsOnItsWay()
    {
        Page chat;
        chat.receive(QStringLiteral("m0"));
        chat.page.slot_requestMoreHistory();
        chat.page.slot_scrollBarValueChange(0);
        QVERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(chat.areaPage(), 1);
    }

    // The window asks for one opening page when it opens the conversation,
    // and the page asks for each older one. A further answer awaits nothing
    // here (the answer to a page a closed view of this conversation asked
    // for): what the list shows stays as it is.
    void answerNoRequestAwaitsIsLeftOut()
    {
        Page chat;
        QList<ChatRoomMsgStruct> opening;
        for (int i = 0; i < 4; ++i)
            opening << historyText(QStringLiteral("n%1").arg(i), kNoon - i * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), opening);
        const QStringList shown = chat.rows();
        QCOMPARE(shown, (QStringList{"n3", "n2", "n1", chat.line(kNoon), "n0"}));
        QList<ChatRoomMsgStruct> older;
        for (int i = 0; i < 20; ++i)
            older << historyText(QStringLiteral("h%1").arg(i), kNoon - (i + 100) * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
        QCOMPARE(chat.rows(), shown);
        QVERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(chat.areaPage(), 0);
    }

    void timeLinesCountInTheCap_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("received messages") << false;
        QTest::newRow("own sends and their results") << true;
    }

    // Messages more than five minutes apart each bring a time line: the
    // list never holds more than 51 rows, lines counted, live or paged, and
    // a page that lets the newest rows go leaves no line below the rest.
    void timeLinesCountInTheCap()
    {
        QFETCH(bool, own);
        Page chat;
        int most = 0;
        for (int i = 0; i < 60; ++i) {
            const QString text = QStringLiteral("m%1").arg(i);
            const qint64 time = kNoon + i * 301000;
            if (own)
                QVERIFY(chat.page.receiveMsgSendStatus(chat.send(text), 0, time));
            else
                chat.receive(text, time);
            most = qMax(most, chat.list()->count());
        }
        QCOMPARE(most, 51);
        QCOMPARE(chat.rowText(50), QStringLiteral("m59"));
        QCOMPARE(chat.rowText(49), chat.line(kNoon + 59 * 301000));

        chat.page.slot_requestMoreHistory();
        QList<ChatRoomMsgStruct> older;
        // 19 rows go from the bottom, the last of them m50, above which its
        // line stood.
        for (int i = 0; i < 19; ++i)
            older << historyText(QStringLiteral("h%1").arg(i), kNoon - (i + 1) * 301000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
        QVERIFY(chat.list()->count() <= 51);
        QCOMPARE(chat.rowText(0), QStringLiteral("h18"));
        QVERIFY2(!chat.rowText(chat.list()->count() - 1).startsWith(QStringLiteral("line ")),
                 qPrintable(chat.rows().join(' ')));
    }

    void shortListOffersOlderMessages_data()
    {
        QTest::addColumn<int>("opening"); // the opening page's size; 0: refused
        QTest::addColumn<int>("live");    // messages received after it
        QTest::newRow("opening page refused, a few live messages") << 0 << 3;
        QTest::newRow("a full opening page") << 4 << 0;
        QTest::newRow("a full opening page, then live messages") << 4 << 2;
    }

    // A list whose rows all fit has no scroll bar to take to its top: it is
    // at its top, so older messages are offered as long as there may be
    // any, also after a page of 20 that fits, and each page goes whole above
    // the rows shown. A page short of 20 reaches the conversation's start:
    // nothing more is offered.
    void shortListOffersOlderMessages()
    {
        QFETCH(int, opening);
        QFETCH(int, live);
        Page chat;
        // Tall enough for every row of the conversation below.
        chat.page.resize(420, 4000);
        QStringList expected;
        QList<ChatRoomMsgStruct> openingPage;
        for (int i = 0; i < opening; ++i) {
            openingPage << historyText(QStringLiteral("o%1").arg(i), kNoon - i * 1000);
            expected.prepend(openingPage.last().content);
        }
        if (opening > 0)
            chat.page.receiveHistoryMsg(QStringLiteral("partner"), openingPage);
        for (int i = 0; i < live; ++i) {
            expected << QStringLiteral("m%1").arg(i);
            chat.receive(expected.last(), kNoon + (i + 1) * 1000);
        }
        QTRY_VERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(chat.areaPage(), 0);

        QSignalSpy asked(&chat.page, &PrivateChat::signal_GetMoreHistoryMsg);
        for (const int size : {20, 3}) {
            chat.page.slot_requestMoreHistory();
            QCOMPARE(asked.count(), size == 20 ? 1 : 2);
            const qint64 anchor = asked.last().at(2).value<int64_t>();
            QVERIFY(anchor != 0);
            const qint64 oldest = size == 20 ? kNoon - 100000 : kNoon - 200000;
            QVERIFY(anchor > oldest);
            QList<ChatRoomMsgStruct> older;
            for (int i = 0; i < size; ++i) {
                older << historyText(QStringLiteral("p%1-%2").arg(size).arg(i), oldest + (size - i) * 1000);
                expected.prepend(older.last().content);
            }
            chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
            QStringList messages = chat.rows().filter(QRegularExpression(QStringLiteral("^[^l]")));
            QCOMPARE(messages, expected);
            QVERIFY2(chat.list()->verticalScrollBar()->maximum() == 0, "the rows do not fit the view");
            if (size == 20) {
                // More may come: still offered.
                QTRY_VERIFY(!chat.historyArea()->isHidden());
                QCOMPARE(chat.areaPage(), 0);
            }
        }
        // The conversation's start is shown.
        QTest::qWait(50);
        QVERIFY(chat.historyArea()->isHidden());
    }

    // The rows fit a list below a hidden 查看更多消息 and overflow one below
    // the shown area by less than its height: the list scrolls only because
    // the area is shown, and stands at its top all the same. The offer stays
    // while the student scrolls to the newest message, and the list stays
    // where he took it instead of going back up.
    void listScrollingOnlyForTheAreaKeepsItsOffer()
    {
        Page chat;
        chat.page.resize(420, 4000);
        QList<ChatRoomMsgStruct> opening;
        for (int i = 0; i < 4; ++i)
            opening << historyText(QStringLiteral("o%1").arg(i), kNoon - i * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), opening);
        for (int i = 0; i < 4; ++i)
            chat.receive(QStringLiteral("m%1").arg(i), kNoon + (i + 1) * 1000);
        QWidget *area = chat.historyArea();
        QTRY_VERIFY(!area->isHidden());
        QListWidget *list = chat.list();
        QScrollBar *bar = list->verticalScrollBar();
        QCOMPARE(bar->maximum(), 0);

        // The page's height at which the rows overflow the list by half the
        // area's height (the list takes a share of what the page grows).
        const int rowsHeight =
            list->visualItemRect(list->item(list->count() - 1)).bottom() - list->visualItemRect(list->item(0)).top();
        const int wanted = rowsHeight - area->height() / 2;
        for (int step = 0; step < 20 && list->viewport()->height() != wanted; ++step) {
            chat.page.resize(420, chat.page.height() + wanted - list->viewport()->height());
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY2(bar->maximum() > 0 && bar->maximum() < area->height(),
                     qPrintable(QStringLiteral("the list scrolls %1 px below an area %2 px tall")
                                    .arg(bar->maximum())
                                    .arg(area->height())));

        bar->setValue(bar->maximum());
        QTest::qWait(100);
        QVERIFY(!area->isHidden());
        QCOMPARE(chat.areaPage(), 0);
        QCOMPARE(bar->value(), bar->maximum());
        const QRect newest = list->visualItemRect(list->item(list->count() - 1));
        QVERIFY2(list->viewport()->rect().contains(newest),
                 qPrintable(QStringLiteral("the newest message stands at %1..%2 in a view %3 px tall")
                                .arg(newest.top())
                                .arg(newest.bottom())
                                .arg(list->viewport()->height())));
    }

    // The student scrolled to the top and took a page of 20: the list stands
    // at its top and no longer shows the area until he scrolls again. A
    // taller window then fits every row, so there is nothing to scroll with:
    // the older messages are offered.
    void resizeThatMakesTheListFitOffersOlder()
    {
        Page chat;
        QList<ChatRoomMsgStruct> opening;
        for (int i = 0; i < 4; ++i)
            opening << historyText(QStringLiteral("o%1").arg(i), kNoon - i * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), opening);
        for (int i = 0; i < 10; ++i)
            chat.receive(QStringLiteral("m%1").arg(i), kNoon + (i + 1) * 1000);
        QScrollBar *bar = chat.list()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > chat.historyArea()->height());
        bar->setValue(bar->minimum());
        QTRY_VERIFY(!chat.historyArea()->isHidden());
        chat.page.slot_requestMoreHistory();
        QList<ChatRoomMsgStruct> older;
        for (int i = 0; i < 20; ++i)
            older << historyText(QStringLiteral("p%1").arg(i), kNoon - (i + 100) * 1000);
        chat.page.receiveHistoryMsg(QStringLiteral("partner"), older);
        QTest::qWait(50);
        QVERIFY2(chat.historyArea()->isHidden(), "the page of 20 left the area shown");
        QCOMPARE(bar->value(), bar->minimum());

        chat.page.resize(420, 4000);
        QTRY_COMPARE(bar->maximum(), 0);
        QTRY_VERIFY(!chat.historyArea()->isHidden());
        QCOMPARE(chat.areaPage(), 0);
    }

    // The tool row's icons kept 20 px at 150 % beside a grown input.
    void toolIconsGrowWithTheScreen()
    {
        for (const float scale : {1.0f, 1.5f}) {
            const lumo_test::ScreenScaleOverride screen(scale);
            PrivateChat page(nullptr);
            for (const char *name : {"checkBox_face", "pushButton_cut", "pushButton_img"}) {
                auto *tool = page.findChild<QAbstractButton *>(QLatin1String(name));
                QVERIFY2(tool != nullptr, name);
                QCOMPARE(tool->size(), QSize(int(20 * scale), int(20 * scale)));
            }
        }
    }

private:
    std::unique_ptr<TalkTestFolder> m_folder;
};

QTEST_MAIN(TestPrivateChat)
#include "tst_private_chat.moc"
