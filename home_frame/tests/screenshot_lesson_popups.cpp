// Shows the lesson page's small windows with the build's skin on a (virtual)
// X screen: the row menus, the remark dialog, the own profile panel, the
// settings panel, the app QR popup and the error toast. The remark dialog and
// the profile panel are the lesson page's own, as the client shows them: the
// page's style sheet reaches them, and they must look as they do alone.
#include "lesson/app_code.h"
#include "lesson/lesson_widget_ui.h"
#include "lesson/modify_remark.h"
#include "lesson/personal_data.h"
#include "lesson/personnel_menu_form.h"
#include "lesson/set_window.h"

#include "lesson_test_support.h"

#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QCursor>
#include <QPainter>
#include <QtTest>

namespace {

// What each popup shows cut off or hidden under another of its parts.
QStringList g_cut;

QString describe(const QWidget *window, const QWidget *part)
{
    const QRect box(part->mapTo(window, QPoint()), part->size());
    return QStringLiteral("%1 (%2,%3 %4x%5)")
        .arg(part->objectName())
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// The child of `holder` that holds `part` (or is it).
const QWidget *branchIn(const QWidget *holder, const QWidget *part)
{
    while (part->parentWidget() != holder)
        part = part->parentWidget();
    return part;
}

// A part that paints on its own: shown, and holding no shown part.
bool isLeaf(const QWidget *part)
{
    for (const QWidget *child : part->findChildren<const QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && child->isVisible())
            return false;
    }
    return true;
}

// The parts of `window` stacked above `part` that lie over it (other than
// the rows that hold it): where they paint, the part is hidden, and they take
// its clicks.
QStringList partsOver(const QWidget *window, const QWidget *part)
{
    QStringList over;
    const QRect partBox(part->mapTo(window, QPoint()), part->size());
    for (const QWidget *other : window->findChildren<const QWidget *>()) {
        if (other->isWindow() || !other->isVisible() || other->isAncestorOf(part) || part->isAncestorOf(other) ||
            other == part)
            continue;
        if (!QRect(other->mapTo(window, QPoint()), other->size()).intersects(partBox))
            continue;
        const QWidget *holder = other->parentWidget();
        while (!holder->isAncestorOf(part))
            holder = holder->parentWidget();
        const QObjectList stack = holder->children();
        if (stack.indexOf(const_cast<QWidget *>(branchIn(holder, other))) >
            stack.indexOf(const_cast<QWidget *>(branchIn(holder, part))))
            over << describe(window, other) + QStringLiteral(" lies over ") + describe(window, part);
    }
    return over;
}

QImage shoot(QWidget &window, const QPoint &at)
{
    window.move(at);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return QImage();
    QTest::qWait(80);
    for (const QString &fault : lumo_test::layoutFaults(&window))
        g_cut << window.objectName() + QStringLiteral(": ") + fault;
    for (const QWidget *part : window.findChildren<const QWidget *>()) {
        if (!part->isWindow() && part->isVisible() && isLeaf(part)) {
            for (const QString &fault : partsOver(&window, part))
                g_cut << window.objectName() + QStringLiteral(": ") + fault;
        }
    }
    return window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Where the picture of a window differs from its picture alone: the number
// of pixels and the box around them; empty when they are the same.
QString difference(const QImage &alone, const QImage &shown)
{
    if (alone.size() != shown.size())
        return QStringLiteral("size %1x%2 instead of %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(alone.width())
            .arg(alone.height());
    int count = 0;
    QRect box;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            if (alone.pixel(x, y) != shown.pixel(x, y)) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 pixels differ in (%2,%3 %4x%5)")
        .arg(count)
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// A window of the lesson page, shot as the page shows it, and compared with
// the same window alone: no rule of the page's style sheet may change it.
QImage shootInPage(QWidget &inPage, QWidget &alone, const QPoint &at)
{
    const QImage reference = shoot(alone, at);
    alone.hide();
    const QImage shot = shoot(inPage, at);
    const QString changed = difference(reference, shot);
    if (!changed.isEmpty())
        g_cut << inPage.objectName() + QStringLiteral(" under the lesson page's style sheet: ") + changed;
    return shot;
}

} // namespace

class ScreenshotLessonPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(lesson_test::useBuildSkin());
        QCursor::setPos(0, 0);
    }

    void paintsThePopupsWithTheSkin()
    {
        lumo_test::TempProgramFolder folder;
        // Windows that load their sheet make the program folder the current
        // one: it gets the build's skin as the installed client has it.
        QVERIFY(QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + "/resources", folder.filePath("resources")));
        lumo_test::FixtureServer server;
        QImage qr(228, 228, QImage::Format_RGB32);
        qr.fill(Qt::white);
        {
            QPainter painter(&qr);
            for (int y = 0; y < 19; ++y)
                for (int x = 0; x < 19; ++x)
                    if (((x * 7 + y * 13) % 5) < 2 || (x < 5 && y < 5) || (x > 13 && y < 5) || (x < 5 && y > 13))
                        painter.fillRect(12 + x * 11, 12 + y * 11, 11, 11, Qt::black);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        qr.save(&buffer, "PNG");
        lumo_test::CannedAnswer answer;
        answer.body = png;
        answer.contentType = "image/png";
        server.setAnswer("GET", "/lmlive4.0/22222.png", answer);
        folder.writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()},
                            {"home/appQrCode", server.baseUrl("localhost") + "/lmlive4.0/22222.png"}});

        QList<QImage> shots;
        PersonnelMenuForm friendMenu;
        shots << shoot(friendMenu, QPoint(20, 20));
        PersonnelMenuForm sessionMenu;
        sessionMenu.hideRemarkEntry();
        sessionMenu.setSessionMode();
        shots << shoot(sessionMenu, QPoint(200, 20));
        friendMenu.hide();
        sessionMenu.hide();

        // The page creates both windows as its children, as in the client.
        LessonWidgetUi lessonPage;
        ModifyRemark &remark = *lessonPage.modifyRemarkDialog();
        ModifyRemark remarkAlone(QString(), nullptr);
        for (ModifyRemark *dialog : {&remark, &remarkAlone})
            dialog->setRemarkInfo("acc", QString(), QStringLiteral("王小明"));
        shots << shootInPage(remark, remarkAlone, QPoint(20, 20));
        remark.hide();

        PersonalData &profile = *lessonPage.personalDataPanel();
        PersonalData profileAlone;
        LessonWigetHelper::PersonalDataStruct data;
        data.account = "student2025";
        data.nickname = QStringLiteral("王小明");
        data.phone = "138****1234";
        data.email = "xiaoming@example.com";
        for (PersonalData *panel : {&profile, &profileAlone})
            panel->setPersonalData(data);
        shots << shootInPage(profile, profileAlone, QPoint(20, 20));
        profile.hide();

        SetWindow settings(nullptr);
        settings.setMicDevices({QStringLiteral("内置麦克风"), QStringLiteral("USB 麦克风")}, QString());
        settings.setSpeakerDevices({}, QString());
        settings.setCurrentVersion("4.1.7.4300");
        settings.setLatestVersion("4.2.0.100");
        settings.resize(settings.width(), 640);
        shots << shoot(settings, QPoint(20, 20));
        settings.hide();

        QWidget page;
        page.resize(320, 220);
        page.setStyleSheet(QStringLiteral("background:#F5F6F7;"));
        AppCode code(&page);
        LUMO_WAIT_VERIFY(!code.isDownloading(), lumo_test::kWaitMs, QString());
        code.move(20, 20);
        code.show();
        JoinClassRoomErrorPrompt toast(&page);
        toast.setErrorText(QStringLiteral("进入教室失败，请稍后重试"));
        toast.setFixedWidth(toast.fontMetrics().horizontalAdvance(toast.errorText()) + 50);
        toast.move(20, 175);
        toast.show();
        // The page stands in for the lesson page, which is wider than the
        // toast on every screen: it holds the toast with its margin.
        page.resize(qMax(page.width(), toast.x() + toast.width() + 20), page.height());
        shots << shoot(page, QPoint(20, 20));

        int width = 16;
        int height = 0;
        for (const QImage &shot : qAsConst(shots)) {
            QVERIFY(!shot.isNull());
            width += shot.width() + 16;
            height = qMax(height, shot.height());
        }
        QImage sheet(width, height + 32, QImage::Format_ARGB32);
        sheet.fill(QColor("#D9DCE1"));
        {
            QPainter painter(&sheet);
            int x = 16;
            for (const QImage &shot : qAsConst(shots)) {
                painter.drawImage(x, 16, shot);
                x += shot.width() + 16;
            }
        }
        const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(sheet.save(path));
        qInfo("screenshot: %s", qPrintable(path));
        QVERIFY2(g_cut.isEmpty(), qPrintable(g_cut.join(QStringLiteral("\n"))));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotLessonPopups)
#include "screenshot_lesson_popups.moc"
