/*
 * Gives a line edit its own cut, copy and paste menu and keeps the selection while that menu is
 * open. contextMenuEvent raises a flag around the blocking exec, and focusOutEvent reads it.
 */
#include "widget_kit/base_line_edit.h"

#include "context_menu_style.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <memory>

BaseLineEdit::BaseLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    m_pActionCut = new QAction(tr("剪切"), this);
    m_pActionCopy = new QAction(tr("复制"), this);
    m_pActionPaste = new QAction(tr("粘贴"), this);
    connect(m_pActionCut, &QAction::triggered, this, &QLineEdit::cut);
    connect(m_pActionCopy, &QAction::triggered, this, &QLineEdit::copy);
    connect(m_pActionPaste, &QAction::triggered, this, &QLineEdit::paste);
}

BaseLineEdit::~BaseLineEdit() = default;

void BaseLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The menu takes the focus from the field. Deselecting now would leave cut and copy nothing to
    // work on.
    if (m_bMenuShowing)
        return;
    deselect();
    QLineEdit::focusOutEvent(event);
}

void BaseLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    m_bMenuShowing = true;
    const auto menu = std::make_unique<QMenu>();
    menu->setStyleSheet(context_menu_style::plainMenu());
    if (isReadOnly()) {
        m_pActionPaste->setEnabled(false);
        m_pActionCut->setEnabled(false);
    }
    // The actions are children of the field, so they outlive this menu and serve the next one.
    menu->addAction(m_pActionCut);
    menu->addAction(m_pActionCopy);
    menu->addAction(m_pActionPaste);
    menu->exec(event->globalPos());
    m_bMenuShowing = false;
}
