#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <memory>

class QButtonGroup;
class YBBoardTextEdit;
class DrawBoardFormUi;

// One annotation of the drawing board.
struct WIDGET_KIT_EXPORT BoardShape
{
    int type = 0;     // the draw mode that made it: 1, 2, 4, 5, 6 or 7
    QSize canvasSize; // the surface's size when the shape was started
    QColor selectColor = QColor(QStringLiteral("#3affc5"));
    QVector<QPoint> points; // surface coordinates at canvasSize
    QColor lineColor = QColor(QStringLiteral("#000000"));
    unsigned int lineSize = 0;
    QRect textRect;
    QString text;
    QColor textColor = QColor(QStringLiteral("#000000"));
    unsigned int textSize = 0;
    QPointer<YBBoardTextEdit> textEdit;
};

// The annotation board of the screen capture: a small floating tool window
// (tools, colours, line widths, text sizes) that draws the user's shapes on
// its parent, the drawing surface. It watches the surface's mouse and paint
// events, keeps the shapes in drawing order (the last on top), rescales them
// with the surface, and places movable text boxes on it.
class WIDGET_KIT_EXPORT SSDrawBoardForm : public QWidget
{
    Q_OBJECT
public:
    enum DrawMode : unsigned int {
        DRAW_NONE = 0,
        DRAW_PEN = 1,
        DRAW_TEXT = 2,
        DRAW_RUBBER = 3,
        DRAW_LINE = 4,
        DRAW_ARROW = 5,
        DRAW_RECT = 6,
        DRAW_CIRCLE = 7,
    };

    explicit SSDrawBoardForm(QWidget *parent = nullptr);
    ~SSDrawBoardForm() override;

    // True once any tool, clear, undo or colour button was used.
    bool isClickedFunction();
    // Places the tool window beside `anchor` (global coordinates).
    void setBoardPos(QPoint &anchor, QRect &area, bool first, bool second);
    void resetBoard();
    void setDefaultBoard();
    unsigned int getDrawMode();
    void setSelectIdInvalid();
    // Makes an existing text box the one being edited.
    void setTextEdit(YBBoardTextEdit *textEdit);
    // Removes the text box and its shape; the box is destroyed from the event
    // loop, so it may call this from its own event handler.
    void deleteTextEdit(YBBoardTextEdit *textEdit);
    // Reads "<program folder><relativePath>" as the board's style sheet.
    bool loadingStyleSheet(QString relativePath);

    // The annotations, bottom first (for tests and callers that inspect them).
    const QVector<BoardShape> &shapes() const { return m_shapes; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void on_radioButton_Fine_clicked();
    void on_radioButton_Mid_clicked();
    void on_radioButton_Thick_clicked();
    void on_radioButton_straightLine_clicked();
    void on_radioButton_arrow_clicked();
    void on_radioButton_rect_clicked();
    void on_radioButton_circle_clicked();
    void on_radioButton_pen_clicked();
    void on_radioButton_text_clicked();
    void on_radioButton_rubber_clicked();
    void on_radioButton_clear_clicked();
    void on_toolButton_revoke_clicked();
    void slot_TextColor(int id);
    void slot_select_size(QString size);

private:
    void setDrawMode(unsigned int mode);
    void setTextSize(unsigned int size);
    void setTextColor(const QColor &color);
    void showColorRow(bool textColors, bool brushPoints, bool fontSize);
    void clearAll();
    void undo();
    void openTextEdit(const QPoint &position);
    void saveTextEdit();
    void fillTextShape(YBBoardTextEdit *textEdit);
    int shapeIndexOf(const YBBoardTextEdit *textEdit) const;
    void discardTextEdit(YBBoardTextEdit *textEdit);
    void removeShape(int index);
    void paintShapes();
    int hitTest(const QPoint &point);
    void surfacePressed(QMouseEvent *event);
    void surfaceMoved(QMouseEvent *event);
    void surfaceReleased(QMouseEvent *event);
    void surfaceResized();

    QString m_strLineColor = QStringLiteral("#ff0000");
    QString m_strTextColor = QStringLiteral("#ff0000");
    QStringList m_colorList;
    QButtonGroup *m_pColorGroup = nullptr;
    bool m_bClicked = false;
    QWidget *m_pDrawWidget = nullptr;
    BoardShape m_curShape;
    QVector<BoardShape> m_shapes;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    QRect m_textRect;
    int m_selectId = -1;
    QPointer<YBBoardTextEdit> m_pTextEdit;
    bool m_bPressed = false;
    bool m_bNewText = true;
    unsigned int m_drawMode = DRAW_NONE;
    QColor m_lineColor = Qt::red;
    unsigned int m_lineSize = 2;
    QColor m_textColor = Qt::red;
    unsigned int m_textSize = 20;
    std::unique_ptr<DrawBoardFormUi> ui;
};
