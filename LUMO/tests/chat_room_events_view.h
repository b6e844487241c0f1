#pragma once

// What the chat-room and on-mic tests share: a classroom opened the way the
// classroom entry leaves it, the own user in the adapter's record, and the
// classroom window read the way the student sees it (chat rows, members,
// on-mic entries, the drop-out page, the invitation), found by object names.

#include "shell_fixture.h"

#include <lecture_hall/class_room_manager.h>
#include <widget_kit/my_text_browser.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QStackedWidget>

namespace chat_room_test {

// Beyond 32 bits, as chat-room ids may be.
constexpr qint64 kRoom = (qint64(1) << 32) + 4242;
constexpr qint64 kOtherRoom = kRoom + 1;
constexpr qint64 kCourse = 501;
constexpr int kSchedule = 7;
const std::string kMe = "1001";
const std::string kClassmate = "1002";

inline ClassRoomManager *classroom()
{
    return ClassRoomManager::GetInstance();
}

// The student signed in: the record the sign-in fills.
inline void signIn(MainApapter &adapter)
{
    UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(adapter);
    own->uid = 1001;
    own->uidText = QStringLiteral("1001");
    own->nickname = QStringLiteral("小林");
    own->token = QStringLiteral("tok&en");
}

// The classroom as the entry leaves it: own record, class record, room id.
inline void openClass(bool openClass = false)
{
    YBClassRoomHelp::MySelfInfo self;
    self.accid = QString::fromStdString(kMe);
    self.nickname = QStringLiteral("小林");
    classroom()->setClassRoomMySelfInfo(self);
    YBClassRoomHelp::MyClassInfo lesson;
    lesson.classId = kCourse;
    lesson.title = QStringLiteral("高等数学");
    lesson.scheduleId = kSchedule;
    lesson.isOpenClass = openClass;
    lesson.chatRoomId = kRoom;
    classroom()->setClassRoomClassInfo(lesson);
    classroom()->setClassRoomId(kRoom);
}

// The adapter with both seams replaced, the student signed in and in class;
// the classroom goes with it.
struct AdapterInClass
{
    std::unique_ptr<shell_test::ShellFixture> shell = std::make_unique<shell_test::ShellFixture>();
    std::shared_ptr<shell_test::ScriptedTips::State> tips = std::make_shared<shell_test::ScriptedTips::State>();
    std::shared_ptr<QVector<shell_test::RecordingLauncher::Start>> starts =
        std::make_shared<QVector<shell_test::RecordingLauncher::Start>>();
    MainApapter *adapter = nullptr;

    AdapterInClass()
    {
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000); // no launch tick
        adapter = shell_test::adapterWithSeams(tips, starts);
        signIn(*adapter);
        openClass();
    }
    ~AdapterInClass()
    {
        shell.reset();
        ClassRoomManager::Destory();
    }
};

inline QWidget *window()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("ClassRoomUI"))
            return widget;
    }
    return nullptr;
}

template<class T>
T *part(const char *name)
{
    QWidget *top = window();
    return top ? top->findChild<T *>(QLatin1String(name)) : nullptr;
}

// One line per visible chat row: "name：text", or a notice's whole line.
inline QStringList chatLines()
{
    QStringList lines;
    QListWidget *list = part<QListWidget>("listWidget_chat");
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->isHidden())
            continue;
        QWidget *rowWidget = list->itemWidget(list->item(row));
        if (MyTextBrowser *view = rowWidget ? rowWidget->findChild<MyTextBrowser *>() : nullptr)
            lines << view->toPlainText().trimmed();
    }
    return lines;
}

// The member list: "accid role muted" per row.
inline QStringList memberRows()
{
    QStringList rows;
    QAbstractItemView *view = part<QAbstractItemView>("listView_member");
    QAbstractItemModel *model = view ? view->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows << QStringLiteral("%1 %2 %3")
                    .arg(index.data(Qt::UserRole).toString())
                    .arg(index.data(Qt::UserRole + 3).toInt())
                    .arg(int(index.data(Qt::UserRole + 5).toBool()));
    }
    rows.sort();
    return rows;
}

// The on-mic list: account id -> status of its entry.
inline QMap<QString, int> onMicEntries()
{
    constexpr int kStatusRole = Qt::UserRole + 9;
    QMap<QString, int> entries;
    QListWidget *list = part<QListWidget>("WheatListWidget");
    for (int row = 0; list && row < list->count(); ++row)
        entries.insert(list->item(row)->data(Qt::UserRole).toString(), list->item(row)->data(kStatusRole).toInt());
    return entries;
}

// The chat side's drop-out page with its text, or empty while it is not shown.
inline QString dropOutText()
{
    QStackedWidget *pages = part<QStackedWidget>("stackedWidget_chatRoom");
    if (!pages || !pages->currentWidget() || pages->currentWidget()->objectName() != QLatin1String("page_error"))
        return QString();
    return part<QLabel>("label_chatRoomError")->text();
}

inline bool invitationShown()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("ActiveOnWheat") && widget->isVisible())
            return true;
    }
    return false;
}

} // namespace chat_room_test
