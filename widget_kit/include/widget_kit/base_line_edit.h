#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QLineEdit>

class QAction;

// A line edit with its own cut/copy/paste menu. The selection stays while the
// menu is open (the menu takes the focus) and goes when the focus leaves
// otherwise.
class WIDGET_KIT_EXPORT BaseLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BaseLineEdit(QWidget *parent);
    ~BaseLineEdit() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QAction *m_pActionCut = nullptr;
    QAction *m_pActionCopy = nullptr;
    QAction *m_pActionPaste = nullptr;
    bool m_bMenuShowing = false;
};
