#pragma once

// The home window's pages as a test sees them, found by their object names
// (the page classes stay private to the home window's library).

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace home_pages {

constexpr const char *kLogin = "LoginWidgetUi";
constexpr const char *kBind = "BindAccountUI";
constexpr const char *kLesson = "LessonWidgetUi";

inline QWidget *page(const char *name)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->window() != widget)
            return widget;
    }
    return nullptr;
}

// The one page the host window shows (a page switch hides the others).
inline QString current()
{
    for (const char *name : {kLogin, kBind, kLesson, "ThirdLoginUi"}) {
        QWidget *candidate = page(name);
        if (candidate != nullptr && !candidate->isHidden())
            return QString::fromLatin1(name);
    }
    return QString();
}

inline QString windowTitle()
{
    QWidget *login = page(kLogin);
    return login != nullptr ? login->window()->windowTitle() : QString();
}

// Whether the login page's error line (phone or account tab) says `text`.
inline bool loginPageShows(const QString &text)
{
    QWidget *login = page(kLogin);
    if (login == nullptr)
        return false;
    for (const char *name : {"lbError", "lbError_2"}) {
        auto *label = login->findChild<QLabel *>(QString::fromLatin1(name));
        if (label != nullptr && label->text() == text)
            return true;
    }
    return false;
}

} // namespace home_pages
