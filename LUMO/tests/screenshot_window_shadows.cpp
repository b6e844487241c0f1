// Every window of the client that draws its own shadow or rounded corners,
// filled with sample data, shown on a real (virtual) X screen and read back
// from the X server, as a person would see it, not as the widget renders
// itself. Without a compositing manager no band along an edge and no corner
// may come out black. With one (LUMO_COMPOSITED=1: xcompmgr) a window keeps its
// translucent shadow or corners: they show the desktop behind them, and so
// change with it. Each window is saved as
// <LUMO_SCREENSHOT_DIR>/shadows_<window>_<LUMO_SCALE_PERCENT>_<opaque|composited>.png
// (the prefix keeps them apart from the pictures a window's own screenshot
// program saves under the window's name).
//
// Widgets that are children of another window (toasts, masks, pages) are shown
// inside an owner window: Qt composes them into it, so nothing of theirs may
// come out black either way.

#include "tray/banned_time_item.h"
#include "tray/tray_menu_widget.h"

#include "UI/wheat_tip/active_onWheat.h"
#include "chat_close_hint.h"
#include "chat_interface.h"
#include "emoji.h"
#include "error_hint.h"
#include "frame/home_frame_ui.h"
#include "lesson/app_code.h"
#include "lesson/modify_remark.h"
#include "lesson/personal_data.h"
#include "lesson/personnel_menu_form.h"
#include "lesson/picture_download.h"
#include "lesson/set_window.h"
#include "login/bind_account_ui.h"

#include <home_frame/home_frame.h>
#include <photo_lens/photo_lens.h>
#include <profile_pane/profile_pane.h>
#include <talk_panel/chat_interface_adapter.h>
#include <test_support/client_dpi_main.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <test_support/widget_shots.h>
#include <widget_kit/base_hint.h>
#include <widget_kit/ss_draw_board_form.h>
#include <widget_kit/window_translucency.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The desktop behind the windows: a mid grey blue for the pictures (a light
// border and a soft shadow both show on it), and dark for a moment to see
// which pixels of a window let it through.
const QColor kPictureDesktop(0xA3, 0xAF, 0xC0);
const QColor kDarkDesktop(0x3A, 0x3F, 0x4B);
const QPoint kWindowAt(64, 64);
constexpr int kPictureMargin = 24;
// An avatar that is in the program folder's picture cache already, so no
// window downloads anything.
const QString kAvatarUrl = QStringLiteral("https://cdn.lumo.test/avatars/avatar.png");

// A full-screen window that stands for the desktop, below every other.
class Desktop : public QWidget
{
public:
    Desktop()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    void setColour(const QColor &colour)
    {
        m_colour = colour;
        update();
    }
    const QColor &colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour = kPictureDesktop;
};

// One window as the test shows it: `window` is the top-level window shown,
// `checked` the widget whose edges and corners are looked at (the window
// itself, or a child of it). `keeper` owns them where the client would.
struct Shown
{
    std::unique_ptr<QObject> keeper;
    QWidget *window = nullptr;
    QWidget *checked = nullptr;
    std::function<void()> cleanUp;
};

using Maker = std::function<Shown()>;

Shown itself(std::unique_ptr<QWidget> window)
{
    Shown shown;
    shown.window = window.get();
    shown.checked = window.get();
    shown.keeper = std::move(window);
    return shown;
}

// A plain white window holding `child` 20 px in, or covered by it where the
// child sizes itself to its owner: the page the child lives on.
Shown inOwner(const QSize &size, const std::function<QWidget *(QWidget *owner)> &makeChild)
{
    auto owner = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    owner->setStyleSheet(QStringLiteral("QWidget#owner { background: #FFFFFF; }"));
    owner->setObjectName(QStringLiteral("owner"));
    owner->setAttribute(Qt::WA_StyledBackground);
    owner->resize(size);
    Shown shown;
    shown.checked = makeChild(owner.get());
    const QRect childArea = shown.checked->geometry();
    if (childArea != owner->rect())
        owner->resize(owner->size().expandedTo(QSize(childArea.right() + 21, childArea.bottom() + 21)));
    shown.window = owner.get();
    shown.keeper = std::move(owner);
    return shown;
}

ChatInterfaceHelp::UserInfo chatUser(const QString &account, const QString &nick)
{
    ChatInterfaceHelp::UserInfo user;
    user.userID = account;
    user.userIMAccount = account;
    user.nickName = nick;
    return user;
}

QImage samplePicture(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor("#7FB3F5"));
    sky.setColorAt(1, QColor("#DDEBFB"));
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#4F9D5D"));
    painter.drawPolygon(QPolygon({QPoint(0, size.height()), QPoint(size.width() / 3, size.height() / 2),
                                  QPoint(size.width() * 2 / 3, size.height())}));
    painter.setBrush(QColor("#F5C542"));
    painter.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 4), size.height() / 8, size.height() / 8);
    return picture;
}

struct Row
{
    const char *name;
    Maker make;
};

QVector<Row> rows(lumo_test::TempProgramFolder &folder)
{
    return {
        {"personal_data",
         [] {
             auto panel = std::make_unique<PersonalData>();
             LessonWigetHelper::PersonalDataStruct data;
             data.account = QStringLiteral("student2025");
             data.nickname = QStringLiteral("王小明");
             data.phone = QStringLiteral("138****1234");
             data.email = QStringLiteral("xiaoming@example.com");
             data.qq = QStringLiteral("12345678");
             data.avatarUrl = kAvatarUrl;
             panel->setPersonalData(data);
             return itself(std::move(panel));
         }},
        {"profile_pane",
         [] {
             auto pane = std::make_unique<ProfilePane>();
             ProfilePaneHelp::PerWindowInfo info;
             info.type = 1;
             info.UID = QStringLiteral("20231024");
             info.nickName = QStringLiteral("林小雨");
             info.remark = QStringLiteral("数学课同桌");
             info.mail = QStringLiteral("xiaoyu@lumo.test");
             info.phone = QStringLiteral("13800001234");
             info.headIcon = kAvatarUrl;
             pane->setPersonalInfo(info);
             return itself(std::move(pane));
         }},
        {"error_hint",
         [] {
             // The profile window's own tooltip, shown as the window shows it.
             auto pane = std::make_unique<ProfilePane>();
             auto *hint = pane->findChild<ErrorHint *>();
             hint->setText(QStringLiteral("备注长度为2-15个字符"));
             Shown shown;
             shown.window = hint;
             shown.checked = hint;
             shown.keeper = std::move(pane);
             return shown;
         }},
        {"chat_interface",
         [] {
             ChatInterfaceAdapter *chat = ChatInterfaceAdapter::GetInstance();
             chat->ChatInterfaceInit();
             chat->ChatInterfaceSetMyUserInfo(chatUser(QStringLiteral("me"), QStringLiteral("小明")));
             chat->ChatInterfaceStartChat(chatUser(QStringLiteral("acc_b"), QStringLiteral("李同学")));
             chat->ChatInterfaceStartChat(chatUser(QStringLiteral("acc_a"), QStringLiteral("王老师")));
             chat->ChatInterfaceRecivceSecretlyText(QDateTime::currentMSecsSinceEpoch(), QStringLiteral("acc_a"),
                                                    QString(), QString(), QStringLiteral("小明，昨天的练习做完了吗？"),
                                                    QString());
             Shown shown;
             for (QWidget *widget : QApplication::topLevelWidgets())
                 if (auto *window = qobject_cast<ChatInterface *>(widget))
                     shown.window = shown.checked = window;
             shown.cleanUp = [] {
                 ChatInterfaceAdapter::GetInstance()->ChatInterfaceDestory();
                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             };
             return shown;
         }},
        {"chat_close_hint", [] { return itself(std::make_unique<ChatCloseHint>(nullptr)); }},
        {"emoji", [] { return itself(std::make_unique<Emoji>(nullptr)); }},
        {"photo_lens",
         [&folder] {
             const QString path = folder.filePath(QStringLiteral("trip.png"));
             samplePicture(QSize(320, 200)).save(path);
             PhotoLens *lens = PhotoLens::GetInstance();
             lens->setPhotoLensUrl(path);
             Shown shown;
             shown.window = shown.checked = lens;
             shown.cleanUp = [lens] { lens->hide(); };
             return shown;
         }},
        {"wheat_widget",
         [] {
             auto card = std::make_unique<WheatWidget>();
             card->setWheatInfo(QStringLiteral("林小雨"), kAvatarUrl, 3);
             return itself(std::move(card));
         }},
        {"draw_board",
         [] {
             // The board draws on its surface, which it shows itself.
             auto surface = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
             surface->setGeometry(QRect(kWindowAt + QPoint(0, 120), QSize(520, 200)));
             auto *board = new SSDrawBoardForm(surface.get());
             Shown shown;
             shown.window = shown.checked = board;
             shown.keeper = std::move(surface);
             return shown;
         }},
        {"tray_menu", [] { return itself(std::make_unique<TrayMenuWidget>()); }},
        {"banned_time_item",
         [] {
             auto popup = std::make_unique<BannedTimeItem>();
             popup->resize(220, 120);
             return itself(std::move(popup));
         }},
        {"personnel_menu", [] { return itself(std::make_unique<PersonnelMenuForm>(nullptr)); }},
        {"modify_remark",
         [] {
             auto remark = std::make_unique<ModifyRemark>(QString(), nullptr);
             remark->setRemarkInfo(QStringLiteral("acc"), QString(), QStringLiteral("王小明"));
             return itself(std::move(remark));
         }},
        {"app_code",
         [&folder] {
             // The QR picture is in the cache already: nothing is downloaded.
             const QString url = QStringLiteral("https://cdn.lumo.test/app/qr.png");
             folder.writeConfig({{QStringLiteral("home/appQrCode"), url}});
             const QString cached = picture_download::cacheFilePath(QStringLiteral("icon"), url);
             QDir().mkpath(QFileInfo(cached).path());
             samplePicture(QSize(114, 114)).save(cached);
             return inOwner(QSize(184, 184), [](QWidget *page) {
                 auto *code = new AppCode(page);
                 code->move(20, 20);
                 return code;
             });
         }},
        {"bind_account",
         [] {
             // The binding page with its toast, in the sign-in window that
             // holds it.
             auto frame = std::make_unique<HomeFrame>();
             frame->showBindAccountForm();
             frame->setBindAccountShow();
             BindAccountUI *page = frame->bindPageForTesting();
             page->lineEditPhones->setText(QStringLiteral("13800138000"));
             page->showErrorMsg(QStringLiteral("手机验证码长度只能为4个字符"));
             Shown shown;
             shown.window = frame->hostWindowForTesting();
             shown.checked = page;
             shown.keeper = std::move(frame);
             return shown;
         }},
        {"base_hint",
         [] {
             return inOwner(QSize(320, 200), [](QWidget *owner) {
                 auto *hint = new BaseHint(owner);
                 hint->setHint(QStringLiteral("老师已将你禁言"));
                 hint->startTimer(600000);
                 return hint;
             });
         }},
        {"modality_mask",
         [] {
             return inOwner(QSize(436, 344), [](QWidget *page) {
                 auto *mask = new setModalityWindow(page);
                 mask->setGeometry(page->rect());
                 return mask;
             });
         }},
    };
}

bool nearBlack(QRgb pixel)
{
    return qRed(pixel) <= 24 && qGreen(pixel) <= 24 && qBlue(pixel) <= 24;
}

// The lines parallel to the edges of `shot`, from `fromDepth` to `toDepth`
// (exclusive) pixels in, for which `lineMatches` holds: "top edge 3 px in".
using LineTest = std::function<bool(int length, const std::function<QRgb(int)> &pixelAt)>;
QStringList edgeLinesWhere(const QImage &shot, int fromDepth, int toDepth, const LineTest &lineMatches)
{
    QStringList places;
    const int w = shot.width();
    const int h = shot.height();
    for (int d = fromDepth; d < toDepth; ++d) {
        if (lineMatches(w, [&](int i) { return shot.pixel(i, d); }))
            places << QStringLiteral("top edge %1 px in").arg(d);
        if (lineMatches(w, [&](int i) { return shot.pixel(i, h - 1 - d); }))
            places << QStringLiteral("bottom edge %1 px in").arg(d);
        if (lineMatches(h, [&](int i) { return shot.pixel(d, i); }))
            places << QStringLiteral("left edge %1 px in").arg(d);
        if (lineMatches(h, [&](int i) { return shot.pixel(w - 1 - d, i); }))
            places << QStringLiteral("right edge %1 px in").arg(d);
    }
    return places;
}

// The places of `shot` where a band along an edge (a line at one depth, of
// which half or more is black) or a corner pixel is black.
QStringList blackPlaces(const QImage &shot)
{
    QStringList places;
    const int w = shot.width();
    const int h = shot.height();
    const auto blackLine = [&](int length, const std::function<QRgb(int)> &pixelAt) {
        int black = 0;
        for (int i = 0; i < length; ++i)
            black += nearBlack(pixelAt(i)) ? 1 : 0;
        return 2 * black >= length;
    };
    places << edgeLinesWhere(shot, 0, qMin(12, qMin(w, h) / 4), blackLine);
    const struct
    {
        const char *name;
        QPoint at;
    } corners[] = {{"top-left corner", {0, 0}},
                   {"top-right corner", {w - 1, 0}},
                   {"bottom-left corner", {0, h - 1}},
                   {"bottom-right corner", {w - 1, h - 1}}};
    for (const auto &corner : corners)
        if (nearBlack(shot.pixel(corner.at)))
            places << QLatin1String(corner.name);
    return places;
}

int channelDistance(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// The places of `shot` where a line a few pixels in from an edge has the
// border colour along most of its length: a second frame inside the one at
// the edge.
QStringList innerFrames(const QImage &shot)
{
    QStringList places;
    const int w = shot.width();
    const int h = shot.height();
    const QRgb border = QColor(QLatin1String(WindowTranslucency::borderColour())).rgb();
    // The middle of the line, away from the corners where a rounded card's
    // edge bends.
    const auto borderLine = [&](int length, const std::function<QRgb(int)> &pixelAt) {
        int coloured = 0;
        const int from = length / 8;
        const int to = length - from;
        for (int i = from; i < to; ++i)
            coloured += channelDistance(pixelAt(i), border) <= 12 ? 1 : 0;
        return 5 * coloured >= 3 * (to - from);
    };
    return edgeLinesWhere(shot, 2, qMin(8, qMin(w, h) / 4), borderLine);
}

// What the X server shows in `area` of the screen.
QImage screenArea(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// What the X server shows in `area` once it has stopped changing (the
// window's pictures, fonts and the compositing manager's repaint).
QImage settledScreenArea(const QRect &area)
{
    QImage last = screenArea(area);
    for (int tries = 0; tries < 40; ++tries) {
        QTest::qWait(100);
        QImage now = screenArea(area);
        if (now == last)
            return now;
        last = now;
    }
    return last;
}

} // namespace

class ScreenshotWindowShadows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // The windows read the skin from the program folder, and some of
        // their sheets and painters from the current folder.
        const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY2(QFile::link(skin + QStringLiteral("/resources"), m_folder.filePath(QStringLiteral("resources"))),
                 qPrintable(skin));
        QVERIFY(QFileInfo::exists(m_folder.filePath(QStringLiteral("resources/ui/skin/shadow.png"))));
        QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("icon")));
        QVERIFY(lumo_test::sampleAvatar().save(m_folder.filePath(QStringLiteral("icon/avatar.png"))));
        QDir::setCurrent(m_folder.path());
        QCursor::setPos(0, 0);

        m_composited = qEnvironmentVariable("LUMO_COMPOSITED") == QLatin1String("1");
        if (m_composited) {
            m_compositor.setProcessChannelMode(QProcess::ForwardedChannels);
            m_compositor.start(QStringLiteral("xcompmgr"), QStringList());
            QVERIFY2(m_compositor.waitForStarted(), qPrintable(m_compositor.errorString()));
            LUMO_WAIT_VERIFY(WindowTranslucency::available(), lumo_test::kWaitMs,
                             QStringLiteral("xcompmgr never took the compositing manager's selection"));
        }
        QCOMPARE(WindowTranslucency::available(), m_composited);

        m_desktop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_desktop));
        m_rows = rows(m_folder);
    }

    void cleanupTestCase()
    {
        m_desktop.hide();
        if (m_compositor.state() != QProcess::NotRunning) {
            m_compositor.terminate();
            m_compositor.waitForFinished();
        }
    }

    void nothingShowsBlack_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < m_rows.size(); ++i)
            QTest::newRow(m_rows.at(i).name) << i;
    }

    void nothingShowsBlack()
    {
        QFETCH(int, row);
        Shown shown = m_rows.at(row).make();
        const auto cleanUp = qScopeGuard([&shown] {
            if (shown.window != nullptr)
                shown.window->hide();
            if (shown.cleanUp)
                shown.cleanUp();
        });
        QVERIFY2(shown.window != nullptr && shown.checked != nullptr, "the window was not made");
        const bool ownWindow = shown.checked == shown.window;

        shown.window->move(kWindowAt);
        shown.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.window));
        const QRect area(shown.checked->mapToGlobal(QPoint(0, 0)), shown.checked->size());
        const QImage shot = settledScreenArea(area);
        savePicture(m_rows.at(row).name, area);

        const QStringList black = blackPlaces(shot);
        QVERIFY2(black.isEmpty(), qPrintable(QStringLiteral("%1 x %2 on the screen, black at: %3")
                                                 .arg(area.width())
                                                 .arg(area.height())
                                                 .arg(black.join(QStringLiteral(", ")))));
        if (ownWindow)
            QCOMPARE(shown.window->testAttribute(Qt::WA_TranslucentBackground), m_composited);
        // An opaque window's frame at its edge is its only one.
        if (!m_composited && ownWindow) {
            const QStringList inner = innerFrames(shot);
            QVERIFY2(
                inner.isEmpty(),
                qPrintable(
                    QStringLiteral("a second frame inside the edge at: %1").arg(inner.join(QStringLiteral(", ")))));
        }

        // A window of its own that the desktop composes lets the desktop
        // through at its corner, where an opaque one shows its border.
        if (m_composited && ownWindow) {
            m_desktop.setColour(kDarkDesktop);
            const QRgb dark = kDarkDesktop.rgb();
            const QRect beside(area.topRight() + QPoint(8, 0), QSize(1, 1));
            LUMO_WAIT_VERIFY(channelDistance(screenArea(beside).pixel(0, 0), dark) <= 2, lumo_test::kWaitMs,
                             QStringLiteral("the desktop did not turn dark"));
            const QImage onDark = settledScreenArea(area);
            m_desktop.setColour(kPictureDesktop);
            const int change = channelDistance(shot.pixel(0, 0), onDark.pixel(0, 0));
            QVERIFY2(change > 12,
                     qPrintable(QStringLiteral("the corner does not show the desktop: %1 on light, "
                                               "%2 on dark")
                                    .arg(QColor(shot.pixel(0, 0)).name(), QColor(onDark.pixel(0, 0)).name())));
        }
    }

private:
    void savePicture(const char *window, const QRect &area) const
    {
        const QString folder = qEnvironmentVariable("LUMO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        const QString name = QStringLiteral("shadows_%1_%2_%3.png")
                                 .arg(QLatin1String(window), qEnvironmentVariable("LUMO_SCALE_PERCENT"),
                                      m_composited ? QStringLiteral("composited") : QStringLiteral("opaque"));
        QDir().mkpath(folder);
        const QRect withMargin = area.adjusted(-kPictureMargin, -kPictureMargin, kPictureMargin, kPictureMargin);
        screenArea(withMargin).save(QDir(folder).filePath(name));
    }

    lumo_test::TempProgramFolder m_folder;
    bool m_composited = false;
    QProcess m_compositor;
    Desktop m_desktop;
    QVector<Row> m_rows;
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotWindowShadows)
#include "screenshot_window_shadows.moc"
