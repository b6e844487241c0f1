#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QString>
#include <QTextEdit>

class QAction;

// A multi-line plain text field with a placeholder, a maximum number of
// characters (text beyond it is cut off where it was typed or pasted) and its
// own cut, copy and paste menu.
class WIDGET_KIT_EXPORT SimpleTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit SimpleTextEdit(QWidget *parent = nullptr);
    ~SimpleTextEdit() override;

    // 0 or less switches the limit off.
    void SetTextMaxLength(int maxLength);
    // Shown as the content while the field is empty and has no focus.
    void SetPlaceholderText(const QString &placeholder);
    void SetReadOnly(bool readOnly);

signals:
    // Text went over the maximum and was cut.
    void signal_MyTextMaxLength();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void slot_textChanged();

private:
    void showPlaceholder();

    QAction *m_pActionCut = nullptr;
    QAction *m_pActionCopy = nullptr;
    QAction *m_pActionPaste = nullptr;
    int m_nMaxLength = 100;
    QString m_strPlaceholder;
};
