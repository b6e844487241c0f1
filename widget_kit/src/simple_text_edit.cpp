/*
 * A text edit with a length limit, a placeholder and its own context menu. The placeholder is real
 * document text, put in when the edit is empty and removed on focus, so toPlainText() returns it
 * while it is showing. The limit is enforced after each change by cutting the text and setting it
 * again.
 */
#include <widget_kit/simple_text_edit.h>

#include "context_menu_style.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextCursor>

#include <memory>

SimpleTextEdit::SimpleTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_pActionCut(new QAction(tr("剪切"), this))
    , m_pActionCopy(new QAction(tr("复制"), this))
    , m_pActionPaste(new QAction(tr("粘贴"), this))
{
    connect(m_pActionCut, &QAction::triggered, this, &QTextEdit::cut);
    connect(m_pActionCopy, &QAction::triggered, this, &QTextEdit::copy);
    connect(m_pActionPaste, &QAction::triggered, this, &QTextEdit::paste);
    // Cut and copy follow the selection: Qt sends this signal when one appears or disappears.
    connect(this, &QTextEdit::copyAvailable, m_pActionCopy, &QAction::setEnabled);
    connect(this, &QTextEdit::copyAvailable, m_pActionCut, &QAction::setEnabled);
    connect(this, &QTextEdit::textChanged, this, &SimpleTextEdit::slot_textChanged);
}

SimpleTextEdit::~SimpleTextEdit() = default;

void SimpleTextEdit::SetTextMaxLength(int maxLength)
{
    m_nMaxLength = maxLength;
}

void SimpleTextEdit::SetPlaceholderText(const QString &placeholder)
{
    m_strPlaceholder = placeholder;
    if (toPlainText().isEmpty())
        showPlaceholder();
}

void SimpleTextEdit::SetReadOnly(bool readOnly)
{
    setReadOnly(readOnly);
}

void SimpleTextEdit::showPlaceholder()
{
    // Escaped so that markup characters in the placeholder show up as typed.
    setHtml(QStringLiteral("<font>%1</font>").arg(m_strPlaceholder.toHtmlEscaped()));
}

void SimpleTextEdit::slot_textChanged()
{
    QString text = toPlainText();
    const int excess = text.size() - m_nMaxLength;
    // A limit of zero or less means no limit.
    if (m_nMaxLength <= 0 || excess <= 0)
        return;
    // Cut what went over the limit just before the cursor, where it was typed
    // or pasted; what the cursor cannot account for goes from the end.
    const int cursor = qMin(textCursor().position(), text.size());
    const int beforeCursor = qMin(excess, cursor);
    // With a limit of 5, "abXYcde" and the cursor after "Y", the excess is 2, the cut starts at 2
    // and "abcde" remains.
    const int cutAt = cursor - beforeCursor;
    text.remove(cutAt, beforeCursor);
    text.truncate(m_nMaxLength);
    // Setting the text runs this check again, which then finds nothing to cut.
    setPlainText(text);
    QTextCursor moved = textCursor();
    // Setting the text moved the cursor to the start, so it is put back where the cut was made.
    moved.setPosition(qMin(cutAt, text.size()));
    setTextCursor(moved);
    emit signal_MyTextMaxLength();
}

void SimpleTextEdit::focusInEvent(QFocusEvent *event)
{
    if (!m_strPlaceholder.isEmpty()) {
        const QString text = toPlainText();
        // Cleared before the base class handles the focus, so typing starts in an empty document.
        if (text.isEmpty() || text == m_strPlaceholder)
            clear();
    }
    QTextEdit::focusInEvent(event);
}

void SimpleTextEdit::focusOutEvent(QFocusEvent *event)
{
    if (!m_strPlaceholder.isEmpty() && toPlainText().isEmpty())
        showPlaceholder();
    QTextEdit::focusOutEvent(event);
}

void SimpleTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    const auto menu = std::make_unique<QMenu>();
    menu->setStyleSheet(context_menu_style::plainMenu());
    if (isReadOnly()) {
        m_pActionPaste->setEnabled(false);
        m_pActionCut->setEnabled(false);
    }
    menu->addAction(m_pActionCut);
    menu->addAction(m_pActionCopy);
    menu->addAction(m_pActionPaste);
    // exec() returns only once the menu is closed, so the menu can be destroyed at the end of this
    // function. The actions belong to the edit and outlive it.
    menu->exec(event->globalPos());
}
