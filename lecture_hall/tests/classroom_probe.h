#pragma once

// Reads the classroom window the way the student sees it: the chat rows as
// text, the floating hint, the lesson page, the title. Only object names and
// shared widget classes are used, so the tests do not depend on how the
// window's panels are built inside.

#include "UI/chat/annoucement.h"
#include "UI/classroom_ui/class_room_ui.h"
#include "UI/interaction/class_room_right_ui.h"

#include <widget_kit/base_hint.h>
#include <widget_kit/my_text_browser.h>
#include <widget_kit/my_text_edit.h>

#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QStringList>
#include <QWidget>

class ClassroomProbe
{
public:
    explicit ClassroomProbe(ClassRoomUI *window)
        : m_window(window)
    {}

    template<class T>
    T *part(const char *name) const
    {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("the classroom window has no %s", name);
        return found;
    }

    // One line per visible chat row: the name, "：" and the text, or the whole
    // line of a notice ("\uFFFC" stands for a picture).
    QStringList chatLines() const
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

    // The markup of the last chat row (its colours tell a mention of the
    // student from others).
    QString lastRowHtml() const
    {
        QListWidget *list = part<QListWidget>("listWidget_chat");
        QWidget *rowWidget = list && list->count() ? list->itemWidget(list->item(list->count() - 1)) : nullptr;
        MyTextBrowser *view = rowWidget ? rowWidget->findChild<MyTextBrowser *>() : nullptr;
        return view ? view->toHtml() : QString();
    }

    bool mentionPromptShown() const
    {
        const AtaPrompt *prompt = m_window->rightUI()->mentionPrompt();
        return prompt && prompt->isVisibleTo(m_window);
    }

    // The text of the floating hint that is showing, or empty.
    QString hintText() const
    {
        BaseHint *hint = m_window->hint();
        return hint && hint->isVisibleTo(m_window) ? m_window->hintText() : QString();
    }

    // The chat input.
    MyTextEdit *input() const { return m_window->findChild<MyTextEdit *>(QStringLiteral("textEdit")); }

    // 0: the hint card, 1: the player.
    int lessonPage() const { return part<QStackedWidget>("stackedWidget_playContent")->currentIndex(); }
    QString cardText() const { return part<QLabel>("label_hintText")->text(); }
    // The loading animation of a class that started.
    bool loading() const { return part<QWidget>("label_2gif")->isVisibleTo(m_window); }
    QString nextLessonText() const { return part<QLabel>("label_nextClassTime")->text(); }
    QString title() const { return part<QLabel>("label_classname")->text(); }

private:
    ClassRoomUI *m_window;
};
