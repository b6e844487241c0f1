#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QPoint>
#include <QTextEdit>

class SSDrawBoardForm;

// A text annotation of the drawing board: a borderless, transparent plain-text
// box on the drawing surface that grows with its text, shows a dashed frame
// while hovered or focused, can be dragged in text mode and is erased by a
// left press in rubber mode. The board creates, saves and deletes the boxes.
class WIDGET_KIT_EXPORT YBBoardTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit YBBoardTextEdit(QWidget *parent);
    ~YBBoardTextEdit() override;

    void setBoradForm(SSDrawBoardForm *board);
    void hasBorder(bool border);
    bool isMargin(QPoint point);
    // Width: the text's ideal width + 90; height: the document's height.
    QSize grownSize() const;

public slots:
    void textAreaChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Moves the box up, not above the surface's top, so that a box of the
    // given height ends at the surface's bottom edge at the latest.
    void riseToFit(int height);

    QPoint m_pressPos;
    SSDrawBoardForm *m_pBoard = nullptr;
};
