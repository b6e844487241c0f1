// The member row: its height and where its parts go at two screen scales, and
// what it paints.
#include "member_delegate.h"
#include "member_list_item_model.h"
#include "skin_folder.h"

#include <widget_kit/auto_resize.h>

#include <QPainter>
#include <QtTest>

class TestMemberDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(useBuildSkin()); }
    void cleanup() { AutoResize::GetInstance()->setScale(nullptr, 1.0f); }

    void sizeHintFollowsTheScale_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("height");
        QTest::newRow("1") << 1.0f << 40;
        QTest::newRow("1.25") << 1.25f << 50;
        QTest::newRow("below 1 counts as 1") << 0.5f << 40;
    }

    void sizeHintFollowsTheScale()
    {
        QFETCH(float, scale);
        QFETCH(int, height);
        AutoResize::GetInstance()->setScale(nullptr, scale);
        MemberDelegate delegate(true, nullptr);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 80, 233, 40);
        QCOMPARE(delegate.sizeHint(option, QModelIndex()), QSize(233, height));
    }

    void layoutAtScaleOne()
    {
        const QRect row(0, 40, 300, 40);
        // A teacher teaching now, own entry, muted; the loaded icon is 37 wide.
        const MemberRowLayout l = MemberDelegate::layoutRow(row, 1.0f, 4, 37, 50, true, true);
        QCOMPARE(l.icon, QRect(10, 53, 37, 18));
        QCOMPARE(l.nickLeft, 10 + 37 + 15);
        QCOMPARE(l.nickWidth, 200);
        QCOMPARE(l.live, QRect(62 + 50 + 10, 54, 16, 13));
        const int afterLive = 122 + 16;
        QCOMPARE(l.own, QRect(afterLive + 10, 54, 10, 13));
        QCOMPARE(l.mute, QRect(afterLive + 10 + 10 + 10, 54, 13, 13));
    }

    void layoutAtScaleOneAndAQuarter()
    {
        const QRect row(0, 0, 300, 50);
        const float s = 1.25f;
        const MemberRowLayout l = MemberDelegate::layoutRow(row, s, 1, 57, 40, false, false);
        QCOMPARE(l.icon, QRect(12, 16, 71, 22)); // a supervisor's wider icon
        QCOMPARE(l.nickLeft, int(12 + 57 + 15 * s));
        QCOMPARE(l.nickWidth, 175);
        // Neither live nor own: the mute mark follows the nickname.
        QCOMPARE(l.mute.left(), int(l.nickLeft + 40 + 10 * s));
        QCOMPARE(l.mute.size(), QSize(16, 16));
        QCOMPARE(l.mute.top(), 14);
    }

    void aWideScaleLeavesAWiderGap()
    {
        const MemberRowLayout l = MemberDelegate::layoutRow(QRect(0, 0, 300, 60), 1.5f, 0, 37, 0, false, false);
        QCOMPARE(l.nickLeft, int(15 + 37 + 35 * 1.5f));
        // No icon (role 5): the nickname starts after the gap alone.
        const MemberRowLayout none = MemberDelegate::layoutRow(QRect(0, 0, 300, 40), 1.0f, 5, 0, 0, false, false);
        QCOMPARE(none.nickLeft, 25);
        QVERIFY(MemberDelegate::roleIconPath(5).isEmpty());
        QVERIFY(MemberDelegate::roleIconPath(-2).isEmpty());
        QVERIFY(MemberDelegate::roleIconPath(-1).endsWith("students.png"));
        QVERIFY(MemberDelegate::roleIconPath(4).endsWith("teacher.png"));
    }

    void nicknameColours()
    {
        QCOMPARE(MemberDelegate::nickColour(0), QColor(31, 35, 40));
        QCOMPARE(MemberDelegate::nickColour(1), QColor("#e24752"));
        QCOMPARE(MemberDelegate::nickColour(7), QColor("#d152d9"));
        QCOMPARE(MemberDelegate::nickColour(8), QColor(31, 35, 40));
    }

    void paintsIconTextAndSeparator()
    {
        MemberListItemModel model;
        YBClassRoomHelp::ClassRoomMember m;
        m.accid = "1";
        m.nick = QStringLiteral("<b>张三</b>");
        m.nickColour = 1;
        model.addMember(m);
        MemberDelegate delegate(true, nullptr);
        QImage image(300, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_MouseOver | QStyle::State_HasFocus;
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // A focused row under the mouse shows the hover colour.
        QCOMPARE(QColor(image.pixel(295, 2)), QColor("#f2f2f2"));
        // The separator along the bottom edge, grey over the fill.
        const QColor line(image.pixel(150, 39));
        QVERIFY2(line.lightness() < QColor("#f2f2f2").lightness() && line.saturation() < 20, qPrintable(line.name()));
        // The student badge is drawn at (10, 13).
        QVERIFY(QColor(image.pixel(28, 22)) != QColor("#f2f2f2"));
        // Some nickname pixels in its colour's hue, starting past the icon.
        bool red = false;
        for (int x = 62; x < 200 && !red; ++x) {
            for (int y = 10; y < 30 && !red; ++y) {
                const QColor c(image.pixel(x, y));
                red = c.red() > 200 && c.green() < 140;
            }
        }
        QVERIFY(red);
    }
};

QTEST_MAIN(TestMemberDelegate)
#include "tst_member_delegate.moc"
