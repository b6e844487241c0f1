#include "widget_kit/yb_board_text_edit.h"

#include "widget_kit/ss_draw_board_form.h"

#include <QMouseEvent>
#include <QTextCursor>

namespace {

const char kPlainSheet[] = "QTextEdit \n{\nborder: none;\nbackground:transparent;\n}\n";
const char kFramedSheet[] = "QTextEdit \n{\nborder: 1px dashed black;\nbackground:transparent;\n}\n";
const char kStartSheet[] = "QTextEdit \n{\nborder: none;\nbackground:transparent;\n}\n"
                           "QTextEdit:hover\n{\nborder: 1px dashed black;\nbackground:transparent;\n}\n"
                           "QTextEdit:focus \n{\nborder: 1px dashed black;\nbackground:transparent;\n}";

} // namespace

YBBoardTextEdit::YBBoardTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAcceptRichText(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setStyleSheet(QString::fromLatin1(kStartSheet));
    hide();
    connect(document(), &QTextDocument::contentsChanged, this, &YBBoardTextEdit::textAreaChanged);
}

YBBoardTextEdit::~YBBoardTextEdit() = default;

void YBBoardTextEdit::setBoradForm(SSDrawBoardForm *board)
{
    m_pBoard = board;
}

void YBBoardTextEdit::hasBorder(bool border)
{
    setEnabled(border);
    setStyleSheet(QString::fromLatin1(border ? kFramedSheet : kPlainSheet));
}

bool YBBoardTextEdit::isMargin(QPoint)
{
    return true;
}

QSize YBBoardTextEdit::grownSize() const
{
    return QSize(int(document()->idealWidth() + 90), int(document()->size().height()));
}

void YBBoardTextEdit::textAreaChanged()
{
    // The text wraps at the box's width, so a wider box gives a wider ideal
    // width: repeat until the box and its text agree (or the box is at its
    // maximum size).
    for (int round = 0; round < 4; ++round) {
        const QSize grown = grownSize();
        if (grown == size())
            break;
        resize(grown);
    }
    // Only the settled width tells how many lines the text takes.
    const QSize grown = grownSize();
    if (grown.height() > height()) {
        riseToFit(grown.height());
        resize(grown);
    }
}

void YBBoardTextEdit::riseToFit(int height)
{
    // A box opened near the surface's bottom has no room to grow downwards:
    // once its text (a wrapped or a new line, or a larger font) needs more,
    // it moves up instead, so its text stays whole on the surface rather
    // than being cut off at the surface's bottom edge.
    const QWidget *surface = parentWidget();
    if (!surface || y() + height <= surface->height())
        return;
    const int top = qMax(0, surface->height() - height);
    if (top >= y())
        return;
    move(x(), top);
    setMaximumHeight(surface->height() - top);
}

void YBBoardTextEdit::mousePressEvent(QMouseEvent *event)
{
    if (!m_pBoard || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    const unsigned int mode = m_pBoard->getDrawMode();
    if (mode == SSDrawBoardForm::DRAW_TEXT) {
        m_pBoard->setTextEdit(this);
        m_pressPos = event->pos();
    } else if (event->button() == Qt::LeftButton && mode == SSDrawBoardForm::DRAW_RUBBER) {
        // The board destroys this box from the event loop, after this returns.
        m_pBoard->deleteTextEdit(this);
    }
}

void YBBoardTextEdit::mouseDoubleClickEvent(QMouseEvent *)
{}

void YBBoardTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pBoard)
        return;
    const unsigned int mode = m_pBoard->getDrawMode();
    if (event->buttons() == Qt::LeftButton && mode == SSDrawBoardForm::DRAW_TEXT) {
        const int dx = event->pos().x() - m_pressPos.x();
        const int dy = event->pos().y() - m_pressPos.y();
        const QWidget *surface = parentWidget();
        if (!surface)
            return;
        const int left = x() + dx, top = y() + dy;
        if (left >= 0 && left + width() <= surface->width() && top >= 0 && top + height() <= surface->height())
            move(left, top);
    } else if (mode == SSDrawBoardForm::DRAW_RUBBER) {
        m_pBoard->setSelectIdInvalid();
    }
}

void YBBoardTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    QTextEdit::focusOutEvent(event);
}
