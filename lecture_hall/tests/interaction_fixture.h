#pragma once

// A classroom interface with its window, and the interaction side inside it,
// for the interaction side's tests. The side is driven through its own
// operations and widgets; what it asks of the classroom is seen as the
// interface's signals and the window's hints.
#include "UI/classroom_ui/class_room_ui.h"
#include "UI/interaction/class_room_right_ui.h"
#include "class_room_data.h"
#include "classroom_test_data.h"
#include "lecture_hall/class_interface.h"
#include "skin_folder.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace interaction_test {

struct Classroom
{
    std::unique_ptr<ClassInterface> iface{new ClassInterface(nullptr)};
    ClassRoomRightUI *side = iface->getClassRoomUIPtr()->findChild<ClassRoomRightUI *>();

    Classroom()
    {
        YBClassRoomHelp::MySelfInfo me;
        me.accid = QStringLiteral("1001");
        me.nickname = QStringLiteral("小明");
        iface->getClassRoomDataPtr()->setMySelfInfo(me);
        // Short waits: the tests look at what happens when a timer fires, not
        // at how long it takes.
        ClassRoomRightUI::Intervals fast;
        fast.reconnectWatchdogMs = 60;
        fast.flowerCoolDownMs = 40;
        fast.refreshCoolDownMs = 40;
        fast.sendCoolDownUnitMs = 40;
        side->setIntervals(fast);
    }

    template<typename T = QWidget>
    T *child(const char *name) const
    {
        T *found = side->findChild<T *>(QLatin1String(name));
        if (found == nullptr)
            qWarning("no child %s", name);
        return found;
    }

    QListWidget *chatList() const { return child<QListWidget>("listWidget_chat"); }

    // The text of the hint the window shows now, or "" when none shows.
    QString hint() const
    {
        const QList<QWidget *> hints = side->findChildren<QWidget *>();
        for (QWidget *widget : hints) {
            if (!widget->inherits("BaseHint") || !widget->isVisibleTo(side))
                continue;
            const QList<QLabel *> labels = widget->findChildren<QLabel *>();
            for (QLabel *label : labels)
                if (!label->text().isEmpty())
                    return label->text();
        }
        return QString();
    }
};

inline YBClassRoomHelp::ChatRoomMsgStruct row(int type, const QString &content, const QString &nick = QString(),
                                              const QString &messageId = QString())
{
    YBClassRoomHelp::ChatRoomMsgStruct msg =
        classroom_test::chatRow(type, content, nick, nick.isEmpty() ? QString() : QStringLiteral("acc-") + nick);
    msg.messageId = messageId;
    return msg;
}

} // namespace interaction_test
