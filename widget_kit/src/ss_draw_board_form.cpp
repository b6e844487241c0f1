/*
 * Runs a drawing toolbar and keeps the shapes drawn with it on the parent widget. The parent's
 * events arrive through an event filter: a press starts a stroke or a text box, moves add points,
 * a release ends the stroke and a paint draws the stored list in order. Text is typed into a child
 * box held in m_pTextEdit, which becomes a shape when the tool changes, another box is chosen or
 * the surface is pressed again. Stroke points are stored as drawn, with the surface size of that
 * moment, and scaled for painting and hit testing.
 */
#include "widget_kit/ss_draw_board_form.h"

#include "board_geometry.h"
#include "draw_board_form_ui.h"
#include "widget_kit/skin_handle.h"
#include "widget_kit/window_translucency.h"
#include "widget_kit/yb_board_text_edit.h"

#include <core_kit/program_folder.h>

#include <QButtonGroup>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

using namespace board_geometry;

namespace {

// The tools whose presses and moves draw a stroke.
bool drawsStrokes(unsigned int mode)
{
    switch (mode) {
    case SSDrawBoardForm::DRAW_PEN:
    case SSDrawBoardForm::DRAW_LINE:
    case SSDrawBoardForm::DRAW_ARROW:
    case SSDrawBoardForm::DRAW_RECT:
    case SSDrawBoardForm::DRAW_CIRCLE:
        return true;
    default:
        return false;
    }
}

} // namespace

SSDrawBoardForm::SSDrawBoardForm(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<DrawBoardFormUi>())
{
    m_colorList << QStringLiteral("#ff0000") << QStringLiteral("#00cbff") << QStringLiteral("#00ff00")
                << QStringLiteral("#000000");
    ui->setupUi(this);
    // Connects slots named on_<object>_<signal> to the children of that name, so it has to follow
    // setupUi. Renaming a button or a slot breaks the link without a compile error.
    QMetaObject::connectSlotsByName(this);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("draw_board_form")));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    WindowTranslucency::setTranslucentBackground(*this);

    if (parent) {
        m_pDrawWidget = parent;
        m_pDrawWidget->installEventFilter(this);
        // Without tracking, moves would arrive only while a button is held, and the rubber could
        // not highlight the shape under a hovering pointer.
        m_pDrawWidget->setMouseTracking(true);
        m_pDrawWidget->show();

        m_pColorGroup = new QButtonGroup(this);
        // The button ids are indexes into m_colorList. slot_TextColor and setTextEdit rely on both
        // being in the same order.
        m_pColorGroup->addButton(ui->radioButton_textRed, 0);
        m_pColorGroup->addButton(ui->radioButton_textBlue, 1);
        m_pColorGroup->addButton(ui->radioButton_textGreen, 2);
        m_pColorGroup->addButton(ui->radioButton_textBlack, 3);
        connect(m_pColorGroup, &QButtonGroup::idClicked, this, &SSDrawBoardForm::slot_TextColor);
        for (int size = 16; size <= 30; ++size)
            ui->comboBox_size->addItem(QString::number(size));
        // The preselection comes before the connect, so it does not call slot_select_size.
        ui->comboBox_size->setCurrentText(QStringLiteral("20"));
        connect(ui->comboBox_size, &QComboBox::currentTextChanged, this, &SSDrawBoardForm::slot_select_size);
    }

    m_drawMode = DRAW_NONE;
    m_lineSize = 2;
    m_lineColor = QColor(m_strLineColor);
    setTextSize(20);
    setTextColor(QColor(m_strTextColor));
    showColorRow(true, true, false);
}

SSDrawBoardForm::~SSDrawBoardForm()
{
    // openTextEdit makes the box a child of the surface, so destroying this form would not take it
    // along.
    delete m_pTextEdit.data();
}

bool SSDrawBoardForm::isClickedFunction()
{
    return m_bClicked;
}

// Places the form next to anchor; neither anchor nor area is changed. With first set the form goes
// to the left, and otherwise to the right, with second adding a small shift. Where the width does
// not suffice it goes below the area instead: a form 300 wide with its anchor at x 250 has too
// little room on the left, so it moves to x 248 and down by the area's height.
void SSDrawBoardForm::setBoardPos(QPoint &anchor, QRect &area, bool first, bool second)
{
    const int width = frameGeometry().width();
    QPoint topLeft;
    if (first) {
        if (anchor.x() < width)
            topLeft = QPoint(anchor.x() - 2, anchor.y() + area.height());
        else if (second)
            topLeft = QPoint(anchor.x() - width - 5, anchor.y() - 5);
        else
            topLeft = QPoint(anchor.x() - width, anchor.y() - 5);
    } else {
        const QScreen *primary = QGuiApplication::primaryScreen();
        const int available = primary ? primary->availableGeometry().width() : 0;
        // With 1920 pixels available and a form 300 wide, an anchor beyond x 1620 sends the form
        // below the area.
        if (anchor.x() > available - width)
            topLeft = QPoint(anchor.x() - area.width(), anchor.y() + area.height());
        else if (second)
            topLeft = QPoint(anchor.x() - 5, anchor.y() - 5);
        else
            topLeft = QPoint(anchor.x(), anchor.y() - 5);
    }
    move(topLeft);
}

void SSDrawBoardForm::resetBoard()
{
    clearAll();
    m_drawMode = DRAW_NONE;
    // setChecked does not emit clicked, so the pen slot does not run: the button shows as chosen
    // while the mode stays DRAW_NONE.
    ui->radioButton_pen->setChecked(true);
}

void SSDrawBoardForm::setDefaultBoard()
{
    showColorRow(true, true, false);
    m_lineSize = 2;
    m_strLineColor = QStringLiteral("#ff0000");
    m_lineColor = QColor(m_strLineColor);
    setDrawMode(DRAW_PEN);
    ui->widget_drawBoard->show();
}

unsigned int SSDrawBoardForm::getDrawMode()
{
    return m_drawMode;
}

void SSDrawBoardForm::setSelectIdInvalid()
{
    // An index of -1 stands for no highlighted shape.
    m_selectId = -1;
    if (m_pDrawWidget)
        m_pDrawWidget->update();
}

// Reopens a saved text box for editing. The box open until now is saved first, then the size and
// colour stored in the chosen box's shape go back to the toolbar and the box.
void SSDrawBoardForm::setTextEdit(YBBoardTextEdit *textEdit)
{
    if (textEdit == m_pTextEdit)
        return;
    saveTextEdit();
    m_pTextEdit = textEdit;
    // Looked up after saveTextEdit, which may remove the shape of an emptied box and so shift the
    // indexes behind it.
    const int index = shapeIndexOf(textEdit);
    if (index < 0)
        return;
    const BoardShape &shape = m_shapes.at(index);
    const unsigned int size = shape.textSize;
    const QColor color = shape.textColor;
    setTextSize(size);
    ui->comboBox_size->setCurrentText(QString::number(size));
    // name() gives lower-case "#rrggbb", the form used in m_colorList, so a plain text search
    // works. A colour outside the list gives -1 and leaves the current colours as they are.
    const int colorId = m_colorList.indexOf(color.name());
    if (colorId >= 0) {
        m_strTextColor = m_strLineColor = m_colorList.at(colorId);
        m_lineColor = color;
        setTextColor(color);
        if (m_pColorGroup && m_pColorGroup->button(colorId))
            m_pColorGroup->button(colorId)->setChecked(true);
    }
    textEdit->setFocus();
    textEdit->show();
    // With this flag cleared, the next press on the surface saves the box instead of opening
    // another.
    m_bNewText = false;
}

// Removes a saved box together with its shape. A box that has no shape yet, such as one just
// opened, is left alone.
void SSDrawBoardForm::deleteTextEdit(YBBoardTextEdit *textEdit)
{
    const int index = shapeIndexOf(textEdit);
    if (index < 0)
        return;
    m_shapes.remove(index);
    // The shapes behind the removed one move down by one, so an index kept from before could
    // highlight a different shape.
    m_selectId = -1;
    discardTextEdit(textEdit);
    if (m_pDrawWidget)
        m_pDrawWidget->update();
}

// The path is appended without a separator, so the caller supplies it. If the file cannot be
// opened, the current style sheet stays and the result is false.
bool SSDrawBoardForm::loadingStyleSheet(QString relativePath)
{
    QFile file(ProgramFolder::path() + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

// Tool slots ----------------------------------------------------------------

void SSDrawBoardForm::on_radioButton_Fine_clicked()
{
    m_lineSize = 2;
}

void SSDrawBoardForm::on_radioButton_Mid_clicked()
{
    m_lineSize = 4;
}

void SSDrawBoardForm::on_radioButton_Thick_clicked()
{
    m_lineSize = 6;
}

void SSDrawBoardForm::on_radioButton_straightLine_clicked()
{
    chooseShapeTool(DRAW_LINE);
}

void SSDrawBoardForm::on_radioButton_arrow_clicked()
{
    chooseShapeTool(DRAW_ARROW);
}

void SSDrawBoardForm::on_radioButton_rect_clicked()
{
    chooseShapeTool(DRAW_RECT);
}

void SSDrawBoardForm::on_radioButton_circle_clicked()
{
    chooseShapeTool(DRAW_CIRCLE);
}

void SSDrawBoardForm::on_radioButton_pen_clicked()
{
    m_bClicked = true;
    ui->widget_color->show();
    ui->widget_brushPoint->show();
    ui->widget_fontSize->hide();
    setDrawMode(DRAW_PEN);
}

void SSDrawBoardForm::on_radioButton_text_clicked()
{
    m_bClicked = true;
    showColorRow(true, false, true);
    setDrawMode(DRAW_TEXT);
    // setDrawMode has closed the open box by now, so this sets the size the next box starts with.
    setTextSize(ui->comboBox_size->currentText().toUInt());
}

void SSDrawBoardForm::on_radioButton_rubber_clicked()
{
    m_bClicked = true;
    ui->widget_color->hide();
    // The change of mode saves an open text box first, so text just typed is already in the list
    // and can be rubbed out as well.
    setDrawMode(DRAW_RUBBER);
}

void SSDrawBoardForm::on_radioButton_clear_clicked()
{
    m_bClicked = true;
    clearAll();
}

void SSDrawBoardForm::on_toolButton_revoke_clicked()
{
    m_bClicked = true;
    undo();
}

void SSDrawBoardForm::slot_TextColor(int id)
{
    m_bClicked = true;
    if (id < 0 || id >= m_colorList.size())
        return;
    // Strokes and text share one colour: the choice applies to the open text box at once and to
    // strokes started from now on.
    m_strTextColor = m_strLineColor = m_colorList.at(id);
    m_lineColor = QColor(m_strLineColor);
    setTextColor(QColor(m_strTextColor));
}

// The new size goes to the box being edited; saved boxes keep theirs.
void SSDrawBoardForm::slot_select_size(QString size)
{
    setTextSize(size.toUInt());
    if (m_pTextEdit && !m_pTextEdit->document()->isEmpty())
        m_pTextEdit->textAreaChanged();
}

// Modes, colours and sizes ---------------------------------------------------

void SSDrawBoardForm::chooseShapeTool(unsigned int mode)
{
    m_bClicked = true;
    showColorRow(true, true, false);
    setDrawMode(mode);
}

// The tool slots change mode through here so that no text box stays open and no highlight remains
// from the previous tool.
void SSDrawBoardForm::setDrawMode(unsigned int mode)
{
    m_selectId = -1;
    m_bNewText = true;
    // Has to come before the loop: the box just typed in is then among the shapes and gets its
    // read-only state too.
    saveTextEdit();
    for (const BoardShape &shape : qAsConst(m_shapes)) {
        // Outside text mode a saved box can still be seen but no longer typed into.
        if (shape.textEdit)
            shape.textEdit->setReadOnly(mode != DRAW_TEXT);
    }
    m_drawMode = mode;
}

// Keeps the size for the next box and for fillTextShape, which stores it in the shape, and applies
// it to the box that is open, if there is one.
void SSDrawBoardForm::setTextSize(unsigned int size)
{
    m_textSize = size;
    if (m_pTextEdit) {
        QFont font(QStringLiteral("微软雅黑"));
        font.setPointSize(int(size));
        m_pTextEdit->setFont(font);
    }
}

void SSDrawBoardForm::setTextColor(const QColor &color)
{
    m_textColor = color;
    if (m_pTextEdit) {
        QPalette palette = m_pTextEdit->palette();
        // The palette carries the colour with the box; fillTextShape reads it back from there when
        // the text is saved.
        palette.setBrush(QPalette::All, QPalette::Text, QBrush(color, Qt::SolidPattern));
        m_pTextEdit->setPalette(palette);
    }
}

void SSDrawBoardForm::showColorRow(bool textColors, bool brushPoints, bool fontSize)
{
    // Shown again on each call because the rubber tool hides it.
    ui->widget_color->show();
    ui->widget_textColor->setVisible(textColors);
    ui->widget_brushPoint->setVisible(brushPoints);
    ui->widget_fontSize->setVisible(fontSize);
}

// Shapes and text boxes ------------------------------------------------------

void SSDrawBoardForm::clearAll()
{
    m_bNewText = true;
    // A reopened box is in m_shapes too and is then discarded twice, which hide() and
    // deleteLater() both allow.
    discardTextEdit(m_pTextEdit);
    m_pTextEdit = nullptr;
    for (const BoardShape &shape : qAsConst(m_shapes))
        discardTextEdit(shape.textEdit);
    m_shapes.clear();
    m_selectId = -1;
    if (m_pDrawWidget)
        m_pDrawWidget->update();
}

void SSDrawBoardForm::undo()
{
    m_bNewText = true;
    if (m_pTextEdit) {
        // Undo while typing discards that text box only.
        const int index = shapeIndexOf(m_pTextEdit);
        // A reopened box takes its saved shape with it. A new box has no shape yet, gives -1 here
        // and leaves the list unchanged.
        if (index >= 0)
            m_shapes.remove(index);
        discardTextEdit(m_pTextEdit);
        m_pTextEdit = nullptr;
        m_selectId = -1;
        return;
    }
    if (m_shapes.isEmpty())
        return;
    // The box goes first, since removeLast destroys the shape that holds the pointer to it.
    discardTextEdit(m_shapes.last().textEdit);
    m_shapes.removeLast();
    m_selectId = -1;
    if (m_pDrawWidget)
        m_pDrawWidget->update();
}

// Opens an empty text box just beside the pressed point, with the current size and colour. It
// becomes a shape later, when saveTextEdit finds text in it.
void SSDrawBoardForm::openTextEdit(const QPoint &position)
{
    auto *textEdit = new YBBoardTextEdit(m_pDrawWidget);
    textEdit->setBoradForm(this);
    // Set before setTextSize and setTextColor, because both style the box that m_pTextEdit points
    // to.
    m_pTextEdit = textEdit;
    setTextSize(m_textSize);
    const int colorId = m_colorList.indexOf(m_textColor.name());
    if (colorId >= 0) {
        m_strTextColor = m_strLineColor = m_colorList.at(colorId);
        m_lineColor = QColor(m_strLineColor);
    }
    setTextColor(m_textColor);
    textEdit->move(position.x() + 2, position.y() + 2);
    // Lets the box grow as far as the right and bottom edges of the surface. On a surface of 800
    // by 600, a press at (100, 50) puts the box at (102, 52) with a maximum of 698 by 548.
    textEdit->setMaximumSize(m_pDrawWidget->width() - textEdit->x(), m_pDrawWidget->height() - textEdit->y());
    textEdit->setFocus();
    textEdit->show();
    textEdit->clear();
    m_bNewText = false;
}

int SSDrawBoardForm::shapeIndexOf(const YBBoardTextEdit *textEdit) const
{
    // Shapes without a box would match a null pointer, so null is turned away before the search.
    if (!textEdit)
        return -1;
    for (int i = 0; i < m_shapes.size(); ++i) {
        if (m_shapes.at(i).textEdit == textEdit)
            return i;
    }
    return -1;
}

void SSDrawBoardForm::fillTextShape(YBBoardTextEdit *textEdit)
{
    m_curShape.type = DRAW_TEXT;
    // The rectangle covers the laid-out text rather than the full width of the box, so the rubber
    // reacts to the text. A box at (102, 52), 30 high, with an ideal width of 80.6 gives a
    // rectangle at (106, 56) of 80 by 30.
    m_curShape.textRect =
        QRect(textEdit->x() + 4, textEdit->y() + 4, int(textEdit->document()->idealWidth()), textEdit->height());
    m_curShape.text = textEdit->toPlainText();
    m_curShape.textColor = textEdit->palette().color(QPalette::Text);
    m_curShape.textSize = m_textSize;
    m_curShape.textEdit = textEdit;
}

// Ends editing. A box with text becomes a new shape or updates the one it came from; an empty box
// is dropped along with its shape. Either way no box is open afterwards, and the next press in
// text mode opens a new one.
void SSDrawBoardForm::saveTextEdit()
{
    YBBoardTextEdit *textEdit = m_pTextEdit;
    if (!textEdit)
        return;
    const int index = shapeIndexOf(textEdit);
    const bool empty = textEdit->document()->isEmpty();
    if (empty) {
        if (index >= 0)
            m_shapes.remove(index);
        discardTextEdit(textEdit);
    } else {
        fillTextShape(textEdit);
        // Writing to the same index keeps the shape's place in the order that undo and hitTest
        // follow.
        if (index >= 0)
            m_shapes[index] = m_curShape;
        else
            m_shapes.append(m_curShape);
    }
    m_pTextEdit = nullptr;
    m_bNewText = true;
    if (m_pDrawWidget)
        m_pDrawWidget->setFocus();
}

void SSDrawBoardForm::discardTextEdit(YBBoardTextEdit *textEdit)
{
    if (!textEdit)
        return;
    // The box may be inside its own event handler (a rubber press): it goes
    // from the event loop, hidden until then.
    textEdit->hide();
    textEdit->deleteLater();
}

void SSDrawBoardForm::removeShape(int index)
{
    // hitTest returns -1 when nothing lies under the pointer; that value ends here without effect.
    if (index < 0 || index >= m_shapes.size())
        return;
    discardTextEdit(m_shapes.at(index).textEdit);
    m_shapes.remove(index);
}

// The surface ------------------------------------------------------------------

bool SSDrawBoardForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_pDrawWidget || watched != m_pDrawWidget)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        surfaceResized();
        break;
    case QEvent::MouseButtonPress:
        surfacePressed(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        surfaceMoved(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        surfaceReleased(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::Paint:
        // Qt sends the paint event with the surface ready to be painted, so a QPainter may be
        // opened inside the filter. The surface's own paintEvent follows and draws on top of the
        // shapes.
        paintShapes();
        break;
    default:
        break;
    }
    // The surface still handles the event itself.
    return false;
}

void SSDrawBoardForm::surfaceResized()
{
    if (!m_pTextEdit || m_drawMode != DRAW_TEXT)
        return;
    // The maximum set in openTextEdit was computed from the old surface size and would let the box
    // pass a moved edge or stop short of it.
    m_pTextEdit->setMaximumSize(m_pDrawWidget->width() - m_pTextEdit->x(), m_pDrawWidget->height() - m_pTextEdit->y());
    m_pTextEdit->textAreaChanged();
}

void SSDrawBoardForm::surfacePressed(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A fresh shape, so that no points or text of the previous one carry over.
    m_curShape = BoardShape();
    m_curShape.type = int(m_drawMode);
    // The size the points refer to; paintShapes and hitTest derive their scale from it.
    m_curShape.canvasSize = m_pDrawWidget->size();
    m_bPressed = true;
    if (drawsStrokes(m_drawMode)) {
        m_curShape.lineColor = m_lineColor;
        m_curShape.lineSize = m_lineSize;
        // The stroke enters the list without points. The press position is not stored;
        // surfaceMoved supplies the points and surfaceReleased takes the stroke out again if fewer
        // than two arrived.
        m_shapes.append(m_curShape);
    } else if (m_drawMode == DRAW_TEXT) {
        // With a box open, a press elsewhere just saves it; opening another takes a second press.
        if (m_bNewText)
            openTextEdit(event->pos());
        else
            saveTextEdit();
    }
}

void SSDrawBoardForm::surfaceMoved(QMouseEvent *event)
{
    // With an empty list there is nothing to extend or highlight, and last() needs an element.
    if (m_shapes.isEmpty())
        return;
    if (m_bPressed) {
        if (drawsStrokes(m_drawMode)) {
            // While the button is down, the last shape is the stroke that the press appended.
            m_shapes.last().points.append(event->pos());
            m_pDrawWidget->update();
        }
    } else if (m_drawMode == DRAW_RUBBER) {
        // The shape found while hovering is the one a click will remove.
        m_selectId = hitTest(event->pos());
        m_pDrawWidget->update();
    }
}

void SSDrawBoardForm::surfaceReleased(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_bPressed) {
        m_bPressed = false;
        if (!m_shapes.isEmpty() && drawsStrokes(m_drawMode)) {
            // A click without a move leaves no shape.
            if (m_shapes.last().points.size() < 2)
                m_shapes.removeLast();
        } else if (!m_shapes.isEmpty() && m_drawMode == DRAW_RUBBER) {
            // A text shape goes together with its box.
            removeShape(m_selectId);
            // The removal has shifted the indexes, so the highlight is looked up again and may
            // pass to a shape that lay beneath.
            m_selectId = hitTest(event->pos());
        }
    }
    m_pDrawWidget->update();
}

// Draws in list order, so a later stroke covers an earlier one.
void SSDrawBoardForm::paintShapes()
{
    if (m_shapes.isEmpty())
        return;
    QPainter painter(m_pDrawWidget);
    painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    for (int i = 0; i < m_shapes.size(); ++i) {
        const BoardShape &shape = m_shapes.at(i);
        // Text is shown by its own box, a child widget of the surface, so painting it here would
        // show it twice. An empty canvas size would make the scale divide by zero.
        if (shape.canvasSize.isEmpty() || shape.type == DRAW_TEXT)
            continue;
        // A shape drawn on a surface 800 wide and shown at 1200 gets the factor 1.5. The
        // conversion to double keeps the fraction that an integer division would lose. The line
        // width is not scaled.
        m_scaleX = double(m_pDrawWidget->width()) / shape.canvasSize.width();
        m_scaleY = double(m_pDrawWidget->height()) / shape.canvasSize.height();
        // Under the rubber, the shape about to be removed stands out in its own selectColor.
        const QColor color = (m_drawMode == DRAW_RUBBER && i == m_selectId) ? shape.selectColor : shape.lineColor;
        painter.setPen(QPen(color, shape.lineSize, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Reset for each shape, because an arrow leaves a solid brush behind that would fill the
        // next rectangle or circle.
        painter.setBrush(Qt::NoBrush);
        QVector<QPoint> points;
        points.reserve(shape.points.size());
        for (const QPoint &point : shape.points)
            points << scaled(point, m_scaleX, m_scaleY);
        // A pen stroke joins successive points. The other tools use the first and last point
        // alone, so the moves in between merely stretch the shape.
        if (shape.type == DRAW_PEN) {
            for (int k = 1; k < points.size(); ++k)
                painter.drawLine(points.at(k - 1), points.at(k));
            continue;
        }
        if (points.size() < 2)
            continue;
        const QPoint first = points.first(), last = points.last();
        switch (shape.type) {
        case DRAW_LINE:
            painter.drawLine(first, last);
            break;
        case DRAW_ARROW: {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setBrush(QBrush(color, Qt::SolidPattern));
            const ArrowTriangles arrow = arrowTriangles(first, last);
            painter.drawPolygon(arrow.head, 3);
            painter.drawPolygon(arrow.shaft, 3);
            break;
        }
        case DRAW_RECT:
            painter.drawRect(spannedRect(first, last));
            break;
        case DRAW_CIRCLE:
            painter.drawEllipse(spannedRect(first, last));
            break;
        default:
            break;
        }
    }
}

// Returns the index of the shape under the point, or -1. The search runs from the end of the list,
// so where shapes overlap the one added last is found first.
int SSDrawBoardForm::hitTest(const QPoint &point)
{
    const QPointF p(point);
    for (int i = m_shapes.size() - 1; i >= 0; --i) {
        const BoardShape &shape = m_shapes.at(i);
        if (shape.type == DRAW_TEXT) {
            // Text rectangles come from the box's position on the surface and are compared without
            // scaling, unlike stroke points.
            m_textRect = shape.textRect;
            if (m_textRect.contains(point))
                return i;
            continue;
        }
        if (shape.canvasSize.isEmpty() || shape.points.isEmpty())
            continue;
        // The same factors as in paintShapes, so the test works on the shape as it appears after a
        // resize.
        m_scaleX = double(m_pDrawWidget->width()) / shape.canvasSize.width();
        m_scaleY = double(m_pDrawWidget->height()) / shape.canvasSize.height();
        QVector<QPoint> points;
        for (const QPoint &stored : shape.points)
            points << scaled(stored, m_scaleX, m_scaleY);
        // Half the line width plus one pixel of slack: widths 2, 4 and 6 give 2, 3 and 4.
        const int threshold = int(shape.lineSize / 2 + 1);
        auto near = [&](const QPoint &a, const QPoint &b) {
            // The fraction is cut off before the comparison, so with a threshold of 2 a distance
            // of 2.9 still counts and 3.0 does not.
            const int distance = int(segmentDistance(p, a, b));
            return distance >= 0 && distance <= threshold;
        };
        const QPoint first = points.first(), last = points.last();
        switch (shape.type) {
        case DRAW_PEN:
            for (int k = 1; k < points.size(); ++k) {
                if (near(points.at(k - 1), points.at(k)))
                    return i;
            }
            break;
        case DRAW_LINE:
            if (points.size() >= 2 && near(first, last))
                return i;
            break;
        case DRAW_ARROW: {
            if (points.size() < 2)
                break;
            // Built by the same function as in paintShapes, so the tested triangles are the ones
            // on screen.
            const ArrowTriangles arrow = arrowTriangles(first, last);
            if (pointInTriangle(arrow.head[0], arrow.head[1], arrow.head[2], p) ||
                pointInTriangle(arrow.shaft[0], arrow.shaft[1], arrow.shaft[2], p))
                return i;
            break;
        }
        case DRAW_RECT:
        case DRAW_CIRCLE: {
            if (first.x() == last.x() || first.y() == last.y())
                break;
            const QRect area = spannedRect(first, last);
            if (shape.type == DRAW_RECT) {
                // The inside counts as well, although just the outline is drawn: a click in the
                // middle selects the rectangle.
                if (area.contains(point))
                    return i;
            } else {
                // Inside the inscribed ellipse: ((x - cx) / rx)^2 + ((y - cy) / ry)^2 <= 1.
                const double rx = area.width() / 2.0, ry = area.height() / 2.0;
                // With an area 100 wide starting at x 50, rx is 50 and the centre lies at 100, so
                // x 125 gives dx 0.5. With dy 0.5 the sum is 0.5, a hit; at 0.8 and 0.8 it is
                // 1.28, a miss, although the point is still inside the rectangle.
                const double dx = (p.x() - (area.left() + rx)) / rx;
                const double dy = (p.y() - (area.top() + ry)) / ry;
                if (dx * dx + dy * dy <= 1.0)
                    return i;
            }
            break;
        }
        default:
            break;
        }
    }
    return -1;
}
