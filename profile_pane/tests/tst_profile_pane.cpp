// The profile window: what each kind of profile shows, remark editing and its
// checks, and the avatar's download and cache.
#include "error_hint.h"
#include "profile_pane/profile_pane.h"

#include <test_support/fixture_server.h>
#include <test_support/screen_scale_override.h>
#include <test_support/shown_text.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QValidator>
#include <QtTest>

using ProfilePaneHelp::PerWindowInfo;
// Lets a PerWindowInfo travel in a QVariant, which the data column and QFETCH of fieldsPerType()
// rely on. It has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(PerWindowInfo)

namespace {

// Types are 0 for the user's own profile, 1 for a friend and 2 for a stranger. Mail, QQ and avatar
// address are left unset, so tests that need them fill them in afterwards.
PerWindowInfo person(int type, const QString &uid, const QString &nick, const QString &remark = QString())
{
    PerWindowInfo info;
    info.type = type;
    info.account = QStringLiteral("student01");
    info.UID = uid;
    info.nickName = nick;
    info.remark = remark;
    info.phone = QStringLiteral("13800000000");
    return info;
}

// One solid colour in a lossless format: the middle pixel keeps its exact colour when the picture
// is scaled, which is what centre() compares.
QByteArray png(const QColor &color)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

lumo_test::CannedAnswer picture(const QColor &color)
{
    lumo_test::CannedAnswer answer = lumo_test::CannedAnswer::text(png(color));
    answer.contentType = "image/png";
    return answer;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so every case
// starts with a new pane and an empty avatar cache. A slot whose name ends in _data supplies the
// rows for the slot it is named after.
class TestProfilePane : public QObject
{
    Q_OBJECT

private slots:
    // The folder and its config come first, so that they are in place when the pane is built. The
    // config names the certificate authority of the fixture server, which the avatar tests
    // download from.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
        m_pane = std::make_unique<ProfilePane>();
    }

    // The reverse of init(): the pane goes before the folder it caches avatars in.
    void cleanup()
    {
        m_pane.reset();
        m_folder.reset();
    }

    void fieldsPerType_data()
    {
        QTest::addColumn<PerWindowInfo>("info");
        QTest::addColumn<QString>("caption"); // label_AccountOrNick
        QTest::addColumn<QString>("accountOrNick");
        QTest::addColumn<QString>("name"); // the big name, the remark row and the edit
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("remarkRow");
        QTest::addColumn<bool>("modifyButton");
        QTest::newRow("self") << person(0, "1001", "小明") << "账号："
                              << "student01"
                              << "小明"
                              << "1001" << false << true;
        // An empty nickname falls back to the UID, so "1001" stands in both the name and the UID
        // row.
        QTest::newRow("self without a nickname") << person(0, "1001", "") << "账号："
                                                 << "student01"
                                                 << "1001"
                                                 << "1001" << false << true;
        // The remark wins over the nickname as the big name, while the row captioned "昵称：" still
        // shows the nickname. Without a remark the name is the nickname, and without either it is
        // the UID, as the next two rows show.
        QTest::newRow("friend with a remark") << person(1, "1002", "小红", "同桌") << "昵称："
                                              << "小红"
                                              << "同桌"
                                              << "1002" << true << false;
        QTest::newRow("friend without a remark") << person(1, "1002", "小红") << "昵称："
                                                 << "小红"
                                                 << "小红"
                                                 << "1002" << true << false;
        QTest::newRow("friend without either") << person(1, "1002", "") << "昵称："
                                               << "1002"
                                               << "1002"
                                               << "1002" << true << false;
        // Names are typed by people, so tags in them have to appear as plain characters. A label
        // that took them for rich text would show only "同桌" here.
        QTest::newRow("friend with markup-like names") << person(1, "1002", lumo_test::markupLikeName(), "<i>同桌</i>")
                                                       << "昵称：" << lumo_test::markupLikeName() << "<i>同桌</i>"
                                                       << "1002" << true << false;
        QTest::newRow("stranger with a markup-like name") << person(2, "1003", "<u>路人</u>") << "昵称："
                                                          << "<u>路人</u>"
                                                          << "<u>路人</u>"
                                                          << "1003" << false << false;
        QTest::newRow("stranger") << person(2, "1003", "路人") << "昵称："
                                  << "路人"
                                  << "路人"
                                  << "1003" << false << false;
        // A UID of "0" and an empty one both count as having no UID, and the row shows a fixed
        // text in its place.
        QTest::newRow("stranger with uid 0") << person(2, "0", "游客") << "昵称："
                                             << "游客"
                                             << "游客"
                                             << "飞机票游客" << false << false;
        QTest::newRow("stranger without uid") << person(2, "", "游客") << "昵称："
                                              << "游客"
                                              << "游客"
                                              << "飞机票游客" << false << false;
    }

    void fieldsPerType()
    {
        QFETCH(PerWindowInfo, info);
        QFETCH(QString, caption);
        QFETCH(QString, accountOrNick);
        QFETCH(QString, name);
        QFETCH(QString, uid);
        QFETCH(bool, remarkRow);
        QFETCH(bool, modifyButton);
        m_pane->setPersonalInfo(info);
        // isVisible() is true only when the parents are shown too, so the two visibility checks at
        // the end need the pane on screen.
        m_pane->showProfilePaneUi();
        QCOMPARE(text("label_AccountOrNick"), caption);
        QCOMPARE(text("label_DisplayAccountOrNick"), accountOrNick);
        QCOMPARE(text("label_Nick"), name);
        // The tooltip is compared as it reads on screen, so it may hold escaped markup as long as
        // the reader sees the bare name.
        QCOMPARE(lumo_test::shownToolTip(label("label_Nick")->toolTip()), name);
        QCOMPARE(text("label_DisplayNickOrRemark"), name);
        // The edit field is filled with the name in use, so editing starts from the present
        // remark.
        QCOMPARE(edit()->text(), name);
        QCOMPARE(text("label_DisplayUID"), uid);
        QCOMPARE(text("label_DisplayPhone"), QStringLiteral("13800000000"));
        // person() sets neither mail nor QQ, and an empty value is shown as this placeholder.
        QCOMPARE(text("label_DisplayMailbox"), QStringLiteral("未填写"));
        QCOMPARE(text("label_DisplayQQ"), QStringLiteral("未填写"));
        QCOMPARE(stack()->isVisible(), remarkRow);
        QCOMPARE(m_pane->findChild<QPushButton *>("pushButton_Modify")->isVisible(), modifyButton);
    }

    // setPersonalInfo() fills the labels itself, so the texts can be read without showing the
    // pane.
    void contactDetailsAreShownAsTyped()
    {
        PerWindowInfo info = person(2, "1003", "路人");
        info.phone = QStringLiteral("<b>138</b>");
        info.mail = QStringLiteral("<a href=\"x\">a@b</a>");
        info.QQ = QStringLiteral("<i>10001</i>");
        m_pane->setPersonalInfo(info);
        QCOMPARE(text("label_DisplayPhone"), info.phone);
        QCOMPARE(text("label_DisplayMailbox"), info.mail);
        QCOMPARE(text("label_DisplayQQ"), info.QQ);
    }

    // Types other than 0, 1 and 2 are ignored: after the call with type 3 the UID row still reads
    // "1002", not "9999".
    void anUnknownTypeChangesNothing()
    {
        m_pane->setPersonalInfo(person(1, "1002", "小红"));
        m_pane->setPersonalInfo(person(3, "9999", "别人"));
        QCOMPARE(text("label_DisplayUID"), QStringLiteral("1002"));
    }

    void remarkLength_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("15") << 15 << true;
        QTest::newRow("16") << 16 << false;
    }

    // Follows a remark from the edit page to the signal and back. A commit within the limit emits
    // the signal and returns to the display page, but the new name appears only once
    // modifyRemarkSuccess() confirms it; a refused commit emits nothing and stays on the edit
    // page.
    void remarkLength()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        m_pane->setPersonalInfo(person(1, "1002", "小红"));
        m_pane->showProfilePaneUi();
        QList<QStringList> asked; // the signal passes the remark by reference
        connect(m_pane.get(), &ProfilePane::signal_ProfilePane_ModifyRemark, this,
                [&](std::string uid, std::string &text) {
                    // Both strings are copied during the call, because the reference is only
                    // certain to be valid until the slot returns.
                    asked << QStringList{QString::fromStdString(uid), QString::fromStdString(text)};
                });
        // Mixes one-byte and three-byte characters to show that the limit counts characters.
        // Length 15 gives eight "a" and seven "同", which is 29 bytes in UTF-8 and still accepted.
        QString remark;
        for (int i = 0; i < length; ++i)
            remark += i % 2 ? QStringLiteral("同") : QStringLiteral("a");
        m_pane->findChild<QPushButton *>("pushButton_ModifyNickOrRemark")->click();
        QCOMPARE(stack()->currentIndex(), 1);
        edit()->setText(remark);
        // The field must keep all 16 characters. If it cut the text to a maximum length, the
        // commit would see 15 and the refusal could not be tested.
        QCOMPARE(edit()->text(), remark);
        m_pane->findChild<QPushButton *>("pushButton_CommitModify")->click();
        auto *hint = m_pane->findChild<ErrorHint *>();
        // The slot runs inside click(), so the count is final here without waiting.
        QCOMPARE(asked.count(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(asked.at(0), (QStringList{QStringLiteral("1002"), remark}));
            QCOMPARE(stack()->currentIndex(), 0);
            QCOMPARE(text("label_Nick"), QStringLiteral("小红")); // until the change is confirmed
            // A confirmation for another UID must leave this profile alone; only the one for
            // "1002" changes the name.
            m_pane->modifyRemarkSuccess(QStringLiteral("9999"), QStringLiteral("别人"));
            QCOMPARE(text("label_Nick"), QStringLiteral("小红"));
            m_pane->modifyRemarkSuccess(QStringLiteral("1002"), remark);
            QCOMPARE(text("label_Nick"), remark);
            QCOMPARE(text("label_DisplayNickOrRemark"), remark);
        } else {
            QVERIFY(hint->isVisible());
            QCOMPARE(hint->text(), QStringLiteral("备注长度不能超过15字符"));
            // The edit page stays open, so the user can shorten the remark instead of typing it
            // again.
            QCOMPARE(stack()->currentIndex(), 1);
        }
    }

    // A refused remark at 100 % and 150 %, in the skin the client uses: the
    // field shows every character of it (the longest remark taken and the one
    // too many), and the tip saying why stays off the QQ value and the field.
    void refusedRemarkStaysReadable_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("100 %") << 1.0f;
        QTest::newRow("150 %") << 1.5f;
    }

    void refusedRemarkStaysReadable()
    {
        QFETCH(float, scale);
        const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY2(QFile::link(skin + "/resources", m_folder->filePath("resources")), qPrintable(skin));
        // Set before the pane is built and declared before it, so the scale holds for the pane's
        // whole life. The test makes its own pane because m_pane was already built in init(),
        // without this skin and scale.
        lumo_test::ScreenScaleOverride screen(scale);
        ProfilePane pane;
        PerWindowInfo info = person(1, "1002", "小红");
        info.QQ = QStringLiteral("1234567890");
        pane.setPersonalInfo(info);
        pane.showProfilePaneUi();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.findChild<QPushButton *>("pushButton_ModifyNickOrRemark")->click();
        QCoreApplication::processEvents(); // the page switch is laid out
        auto *field = pane.findChild<QLineEdit *>("lineEdit_ModifyNickOrRemark");
        // One character over the limit of 15, all full-width, so the text needs far more room than
        // 16 letters would.
        field->setText(QString(16, QChar(0x6211))); // "我" sixteen times
        pane.findChild<QPushButton *>("pushButton_CommitModify")->click();
        auto *hint = pane.findChild<ErrorHint *>();
        QVERIFY(hint->isVisible());

        field->clearFocus(); // no blinking cursor in the pictures
        // Text wider than the field would show its beginning with the cursor at 0 and its end with
        // the cursor after the last character. Equal pictures mean that nothing had to scroll.
        // Focus is dropped first because a cursor drawn at two places would make them differ
        // anyway.
        field->setCursorPosition(0);
        const QImage fromTheStart = field->grab().toImage();
        field->setCursorPosition(field->text().size());
        QVERIFY2(field->grab().toImage() == fromTheStart, "the remark scrolls inside its field");
        auto *commit = pane.findChild<QPushButton *>("pushButton_CommitModify");
        // geometry() is relative to the parent, so this comparison holds only while the field and
        // the button share one.
        QVERIFY2(!field->geometry().intersects(commit->geometry()), "the button lies over the field");

        // The tip is a window of its own with a position in screen coordinates, so the widgets it
        // is compared with are mapped to the screen too.
        const auto onScreen = [](QWidget *widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
        auto *qq = pane.findChild<QLabel *>("label_DisplayQQ");
        // Only as wide as the digits themselves: the tip may lie over the blank rest of the label.
        const QRect qqText(qq->mapToGlobal(QPoint(0, 0)),
                           QSize(qq->fontMetrics().horizontalAdvance(qq->text()), qq->height()));
        const QRect tip(hint->pos(), hint->size());
        QVERIFY2(!tip.intersects(qqText), "the tip covers the QQ value");
        QVERIFY2(!tip.intersects(onScreen(field)), "the tip covers the field");
        QVERIFY2(onScreen(&pane).contains(tip), "the tip leaves the window");
    }

    // Ideographs, ASCII letters, digits and the caret pass; blanks, both kinds of comma, accented
    // letters and kana do not.
    void validator_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ideographs") << "同桌小红" << true;
        QTest::newRow("letters and digits") << "Tom2024" << true;
        QTest::newRow("caret") << "a^b" << true;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("comma") << "a,b" << false;
        QTest::newRow("accented letter") << "é" << false;
        QTest::newRow("full-width comma") << "同，桌" << false;
        QTest::newRow("kana") << "ひ" << false;
    }

    void validator()
    {
        QFETCH(QString, input);
        QFETCH(bool, accepted);
        int position = 0;
        // Intermediate counts as refused just like Invalid. The validator is asked directly
        // because setText() does not consult it, and it is already in place on a pane without a
        // profile.
        QCOMPARE(edit()->validator()->validate(input, position) == QValidator::Acceptable, accepted);
    }

    // Quitting hides the pane and must not delete it, as m_pane still owns it. The page is reset
    // too, so the next profile does not open in the middle of an edit.
    void quitGoesBackToTheDisplayPage()
    {
        m_pane->setPersonalInfo(person(1, "1002", "小红"));
        m_pane->showProfilePaneUi();
        m_pane->findChild<QPushButton *>("pushButton_ModifyNickOrRemark")->click();
        m_pane->findChild<QPushButton *>("pushButton_Quit")->click();
        QVERIFY(m_pane->isHidden());
        QCOMPARE(stack()->currentIndex(), 0);
    }

    void signalsForEditingOwnData()
    {
        QSignalSpy own(m_pane.get(), &ProfilePane::signal_ProfilePane_ModifySelfInfo);
        m_pane->setPersonalInfo(person(0, "1001", "小明"));
        // click() works on a button that is not on screen, so the pane need not be shown.
        m_pane->findChild<QPushButton *>("pushButton_Modify")->click();
        QCOMPARE(own.count(), 1);
    }

    void theAvatarIsDownloadedOnceAndCached()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/avatars/a1.png", picture(Qt::red));
        PerWindowInfo info = person(1, "1002", "小红");
        info.headIcon = server.baseUrl() + "/avatars/a1.png";
        m_pane->setPersonalInfo(info);
        // The file in the cache takes its name from the last part of the address. The waits let
        // the event loop run, which the download needs.
        LUMO_WAIT_VERIFY(QFileInfo::exists(m_folder->filePath("icon/a1.png")), lumo_test::kWaitMs, QString());
        LUMO_WAIT_COMPARE(centre(), QColor(Qt::red), lumo_test::kWaitMs);

        // A profile without an avatar comes in between, so the red picture has to be set again.
        // The check after it does not wait: a cached avatar is shown within setPersonalInfo(), and
        // the request count stays at 1.
        m_pane->setPersonalInfo(person(1, "1003", "别人")); // no avatar
        m_pane->setPersonalInfo(info);                      // from the cache now
        QCOMPARE(centre(), QColor(Qt::red));
        QCOMPARE(server.requestCount(), 1);
    }

    void aStaleDownloadIsNotShown()
    {
        lumo_test::FixtureServer server;
        // The 300 ms delay turns the order of arrival round: the picture asked for first comes
        // last. A pane that showed whatever came in last would end up red.
        server.setAnswer("GET", "/avatars/old.png", picture(Qt::red).delayed(300));
        server.setAnswer("GET", "/avatars/new.png", picture(Qt::blue));
        PerWindowInfo first = person(1, "1002", "小红");
        first.headIcon = server.baseUrl() + "/avatars/old.png";
        PerWindowInfo second = person(1, "1003", "小蓝");
        second.headIcon = server.baseUrl() + "/avatars/new.png";
        m_pane->setPersonalInfo(first);
        m_pane->setPersonalInfo(second);
        // Both arrive and are cached under their own names; only the
        // picture of the profile shown now is shown.
        LUMO_WAIT_VERIFY(QFileInfo::exists(m_folder->filePath("icon/new.png")), lumo_test::kWaitMs, QString());
        // Waiting for the late file makes sure that the old answer has been handled before the
        // colour is checked.
        LUMO_WAIT_VERIFY(QFileInfo::exists(m_folder->filePath("icon/old.png")), lumo_test::kWaitMs, QString());
        QCOMPARE(centre(), QColor(Qt::blue));
    }

    void unsafeOrOddAvatarNamesAreNotCached()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/avatars/", picture(Qt::green));
        PerWindowInfo info = person(1, "1002", "小红");
        // With nothing after the last slash there is no name to cache under. The picture is still
        // shown, but the icon folder gets no file.
        info.headIcon = server.baseUrl() + "/avatars/"; // no file name
        m_pane->setPersonalInfo(info);
        LUMO_WAIT_COMPARE(centre(), QColor(Qt::green), lumo_test::kWaitMs);
        QCOMPARE(QDir(m_folder->filePath("icon")).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);

        info.headIcon = QStringLiteral("file:///etc/passwd"); // only http and https are fetched
        m_pane->setPersonalInfo(info);
        QCOMPARE(server.requestCount(), 1);
    }

    // Only http and https addresses are fetched: a picture behind a file or
    // inline-data address is neither shown nor cached.
    void onlyWebAvatarsAreFetched()
    {
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        // Lies outside the program folder, so an icon/red.png inside it could only come from the
        // pane copying the picture.
        const QString file = outside.filePath(QStringLiteral("red.png"));
        QVERIFY(QImage::fromData(png(Qt::red)).save(file));
        // Both addresses lead to a valid red picture, so red in the avatar would mean that the
        // address was followed.
        const QStringList addresses{QUrl::fromLocalFile(file).toString(),
                                    QStringLiteral("data:image/png;base64,") +
                                        QString::fromLatin1(png(Qt::red).toBase64())};
        for (const QString &address : addresses) {
            PerWindowInfo info = person(1, "1002", "小红");
            info.headIcon = address;
            m_pane->setPersonalInfo(info);
            QTest::qWait(500); // a fetched picture would be shown by now
            // The message is cut to 48 characters because the inline address holds the whole
            // picture.
            QVERIFY2(centre() != QColor(Qt::red), qPrintable(address.left(48)));
            QVERIFY(!QFileInfo::exists(m_folder->filePath("icon/red.png")));
        }
    }

private:
    // The lookup goes by object name, which matches the field name in Ui::profile_pane. An unknown
    // name gives null, so renaming a widget breaks the tests that use it.
    QLabel *label(const char *name) { return m_pane->findChild<QLabel *>(QString::fromLatin1(name)); }
    // What a person reads there.
    QString text(const char *name) { return lumo_test::shownText(label(name)); }
    QLineEdit *edit() { return m_pane->findChild<QLineEdit *>("lineEdit_ModifyNickOrRemark"); }
    QStackedWidget *stack() { return m_pane->findChild<QStackedWidget *>("stackedWidget_Modify"); }
    // Without a picture the result is an invalid colour, which equals no real one. A waiting
    // comparison therefore keeps trying until the avatar arrives, and the checks for "not red"
    // also pass when nothing is shown.
    QColor centre()
    {
        const QPixmap shown = label("label_Head")->pixmap(Qt::ReturnByValue);
        return shown.isNull() ? QColor() : QColor(shown.toImage().pixel(shown.width() / 2, shown.height() / 2));
    }

    // Members are destroyed in reverse order, so the pane would go before its folder even without
    // cleanup().
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<ProfilePane> m_pane;
};

// Creates the QApplication that widgets need and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestProfilePane)
#include "tst_profile_pane.moc"
