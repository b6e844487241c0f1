// The records' display name, the conversation tiles (names cut to three
// characters, tooltips, marks, the delete button), the close hint's check box
// and the order of message items.
#include "chat_close_hint.h"
#include "chat_strip.h"
#include "talk_test_folder.h"

#include <talk_panel/chat_interface_help.h>
#include <test_support/shown_text.h>
#include <test_support/screen_scale_override.h>
#include <test_support/widget_shots.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

using ChatInterfaceHelp::UserInfo;

// Exercises the talk panel's small widgets without a full window: the conversation tile, the close
// hint and the sortable list item, plus the record defaults and the name choice beneath them. The
// cases build their own widgets, find the inner labels and buttons by object name, feed them
// events or data, and then read back texts, geometry or recorded signals. A slot ending in _data
// fills the rows that QtTest passes, one at a time, to the slot of the same name. The cases share
// only the test folder, which initTestCase makes before any of them runs.
class TestChatStrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QtTest skips the remaining cases when initTestCase fails, so an unusable folder stops
        // the run here.
        m_folder = std::make_unique<TalkTestFolder>();
        QVERIFY(m_folder->isValid());
    }

    void recordDefaults()
    {
        // Declared without braces on purpose of the check: the values read below have to come from
        // the type's own initialisers, not from a zero-fill at the point of use.
        const UserInfo info;
        QVERIFY(info.useRemark);
        QCOMPARE(info.sex, 0);
        QCOMPARE(info.userExtraNum1, 0);
        QCOMPARE(info.userExtraNum2, 0);
        const ChatInterfaceHelp::ChatRoomMsgStruct msg;
        QCOMPARE(msg.type, 0);
        QVERIFY(!msg.flag && !msg.sendFailed);
        QCOMPARE(msg.time, 0);
        QVERIFY(!ChatInterfaceHelp::FeedbackInfo().success);
    }

    // The order is remark, nickname, account. An empty remark falls through to the nickname, and a
    // remark that is switched off is passed over even when there is no nickname, so the last row
    // gives acc_77 and not 同桌.
    void displayName_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("useRemark");
        QTest::addColumn<QString>("shown");
        QTest::newRow("remark used") << "小明"
                                     << "同桌" << true << "同桌";
        QTest::newRow("remark not used") << "小明"
                                         << "同桌" << false << "小明";
        QTest::newRow("empty remark") << "小明"
                                      << "" << true << "小明";
        QTest::newRow("nothing but the account") << ""
                                                 << "" << true << "acc_77";
        QTest::newRow("remark off, no nick") << ""
                                             << "同桌" << false << "acc_77";
    }

    void displayName()
    {
        QFETCH(QString, nick);
        QFETCH(QString, remark);
        QFETCH(bool, useRemark);
        QFETCH(QString, shown);
        QCOMPARE(ChatInterfaceHelp::displayName(testUser(QStringLiteral("acc_77"), nick, remark, useRemark)), shown);
    }

    // The label's own tooltip is filled just when the label is cut: 王小明 fits and has none, while
    // 欧阳小明 becomes 欧阳小 and carries the whole name. The avatar's tooltip has the whole name in both
    // cases.
    void tileName_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelTip");
        QTest::addColumn<QString>("avatarTip");
        QTest::newRow("three characters whole") << "王小明"
                                                << ""
                                                << "王小明"
                                                << ""
                                                << "王小明";
        QTest::newRow("four cut to three") << "欧阳小明"
                                           << ""
                                           << "欧阳小"
                                           << "欧阳小明"
                                           << "欧阳小明";
        QTest::newRow("remark wins") << "王小明"
                                     << "数学课代表"
                                     << "数学课"
                                     << "数学课代表"
                                     << "数学课代表";
        QTest::newRow("account cut") << ""
                                     << ""
                                     << "acc"
                                     << "acc_77"
                                     << "acc_77";
        // The cut counts raw characters, so "<b>" uses up all three. Qt tooltips take text that
        // looks like markup as rich text; the tags have to stay readable in both tooltips.
        QTest::newRow("markup-like name") << "<b>小明</b>"
                                          << ""
                                          << "<b>"
                                          << "<b>小明</b>"
                                          << "<b>小明</b>";
    }

    void tileName()
    {
        QFETCH(QString, nick);
        QFETCH(QString, remark);
        QFETCH(QString, label);
        QFETCH(QString, labelTip);
        QFETCH(QString, avatarTip);
        // The strip is declared before the tile so that it outlives the tile holding a pointer to
        // it.
        QListWidget strip;
        ChatTableIcon tile(&strip);
        tile.setUserInfo(testUser(QStringLiteral("acc_77"), nick, remark));
        auto *name = tile.findChild<QLabel *>(QStringLiteral("label_nick"));
        QCOMPARE(lumo_test::shownText(name), label);
        QCOMPARE(lumo_test::shownToolTip(name->toolTip()), labelTip);
        QCOMPARE(lumo_test::shownToolTip(tile.findChild<QLabel *>(QStringLiteral("label_icon"))->toolTip()), avatarTip);
    }

    // setUserInfo cuts a name to three characters, but clearing the remark through setRemark puts
    // the nickname on the label uncut, here all six characters. Sharing one cutting path between
    // the two would change this.
    void clearedRemarkShowsWholeNickname()
    {
        QListWidget strip;
        ChatTableIcon tile(&strip);
        tile.setUserInfo(testUser(QStringLiteral("acc_77"), QStringLiteral("欧阳小明同学"), QStringLiteral("阿明")));
        QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("label_nick"))->text(), QStringLiteral("阿明"));
        tile.setRemark(QString());
        QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("label_nick"))->text(), QStringLiteral("欧阳小明同学"));
        QCOMPARE(lumo_test::shownToolTip(tile.findChild<QLabel *>(QStringLiteral("label_icon"))->toolTip()),
                 QStringLiteral("欧阳小明同学"));
    }

    void hoverShowsDeleteInPlaceOfMark()
    {
        QListWidget strip;
        ChatTableIcon tile(&strip);
        tile.setUserInfo(testUser(QStringLiteral("acc_1"), QStringLiteral("小明"), QString()));
        auto *mark = tile.findChild<QLabel *>(QStringLiteral("label_newMsg"));
        auto *remove = tile.findChild<QPushButton *>(QStringLiteral("pushButton_delete"));
        tile.setNewMsgMark(true);
        // isHidden reads the widget's own hide state. isVisible would be false throughout, as the
        // tile is never shown.
        QVERIFY(!mark->isHidden());
        // Enter and Leave are sent straight to the tile, so the result does not depend on where
        // the real cursor is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&tile, &enter);
        QVERIFY(!remove->isHidden());
        // The button takes exactly the mark's rectangle, so hovering does not shift the tile's
        // layout.
        QCOMPARE(remove->geometry(), mark->geometry());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&tile, &leave);
        QVERIFY(remove->isHidden());
        // The unread mark outlasts the hover: leaving the tile brings it back without another
        // setNewMsgMark.
        QVERIFY(!mark->isHidden());
    }

    void deleteOnAnyButton_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("right") << int(Qt::RightButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }

    void deleteOnAnyButton()
    {
        QFETCH(int, button);
        QListWidget strip;
        ChatTableIcon tile(&strip);
        tile.setUserInfo(testUser(QStringLiteral("acc_9"), QStringLiteral("小明"), QString()));
        QSignalSpy removed(&tile, &ChatTableIcon::signal_DelectCahtObject);
        auto *remove = tile.findChild<QPushButton *>(QStringLiteral("pushButton_delete"));
        // Only a press is sent, with no release. A push button's clicked signal needs a left press
        // and release, so deletion cannot depend on it.
        lumo_test::sendMouse(remove, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MouseButton(button),
                             Qt::MouseButton(button));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), QStringLiteral("acc_9"));
    }

    void avatarClickSelects()
    {
        QListWidget strip;
        ChatTableIcon tile(&strip);
        tile.setUserInfo(testUser(QStringLiteral("acc_9"), QStringLiteral("小明"), QString()));
        QSignalSpy selected(&tile, &ChatTableIcon::signal_selectChatObject);
        auto *avatar = tile.findChild<chatIcon *>(QStringLiteral("label_icon"));
        // The avatar answers to the release, and only to the left button. The right one goes
        // first, so that a wrong emission shows as a count of 1 before the valid click.
        lumo_test::sendMouse(avatar, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton, Qt::NoButton);
        QCOMPARE(selected.count(), 0);
        lumo_test::sendMouse(avatar, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<UserInfo>().userIMAccount, QStringLiteral("acc_9"));
    }

    void closeHintCheckBox()
    {
        ChatCloseHint hint(nullptr);
        QSignalSpy choice(&hint, &ChatCloseHint::signal_isCloseChatinterfaceShow);
        auto *box = hint.findChild<QCheckBox *>(QStringLiteral("checkBox"));
        auto *current = hint.findChild<QPushButton *>(QStringLiteral("pushButton_closeCur"));
        QCOMPARE(box->text(), QStringLiteral("总是关闭所有会话？"));
        QVERIFY(current->isEnabled());
        // Ticking the box disables the button that closes the current conversation, and unticking
        // enables it again. Each change is also signalled with the new state, hence true and then
        // false.
        box->click();
        QVERIFY(!current->isEnabled());
        box->click();
        QVERIFY(current->isEnabled());
        QCOMPARE(choice.count(), 2);
        QCOMPARE(choice.at(0).first().toBool(), true);
        QCOMPARE(choice.at(1).first().toBool(), false);
    }

    // Cut to 32 bits, 2^33 and -2^40 would both become 0 and 2^33 + 1 would become 1, sorting all
    // three below 5. The comparison has to keep the full 64-bit keys.
    void itemOrderBeyond32Bits()
    {
        QListWidget list;
        list.setSortingEnabled(true);
        const QList<qint64> keys = {7, (qint64(1) << 33) + 1, 5, -(qint64(1) << 40), qint64(1) << 33};
        for (qint64 key : keys) {
            auto *item = new chatListItem(nullptr);
            // The key is set before addItem because a sorting list picks the row on insertion.
            // From addItem on, the list owns the item.
            item->setData(chatListItem::OrderRole, key);
            item->setText(QString::number(key));
            list.addItem(item);
        }
        QStringList order;
        for (int row = 0; row < list.count(); ++row)
            order << list.item(row)->text();
        QCOMPARE(order, QStringList({QString::number(-(qint64(1) << 40)), "5", "7", QString::number(qint64(1) << 33),
                                     QString::number((qint64(1) << 33) + 1)}));
    }

    // At 150 % the tiles kept their 100 % size and their names their pixel
    // size, while the rest of the window grew.
    void tileGrowsWithTheScreen_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("100 %") << 1.0f;
        QTest::newRow("150 %") << 1.5f;
        QTest::newRow("200 %") << 2.0f;
    }

    void tileGrowsWithTheScreen()
    {
        QFETCH(float, scale);
        // The override comes before the widgets, so the tile is built under the wanted scale and
        // destroyed before the override ends.
        const lumo_test::ScreenScaleOverride screen(scale);
        QListWidget strip;
        ChatTableIcon tile(&strip);
        tile.setUserInfo(testUser(QStringLiteral("acc_77"), QStringLiteral("小明"), QString()));
        // Products are truncated, not rounded: at 1.5 the height 95 gives 142.5 and so 142, and
        // the name's top 65 gives 97.5 and so 97.
        QCOMPARE(tile.width(), int(72 * scale));
        QCOMPARE(tile.height(), int(95 * scale));
        auto *name = tile.findChild<QLabel *>(QStringLiteral("label_nick"));
        QCOMPARE(name->geometry(), QRect(0, int(65 * scale), int(72 * scale), int(15 * scale)));
        QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("label_icon"))->width(), int(52 * scale));
        QCOMPARE(lumo_test::pixelSizedTexts(&tile), QStringList());
    }

private:
    // Lives until the test object is destroyed, after the last case.
    std::unique_ptr<TalkTestFolder> m_folder;
};

// Supplies main with the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestChatStrip)
#include "tst_chat_strip.moc"
