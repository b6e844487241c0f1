/*
 * Builds one chat row around a text view and keeps the row's size in step with that view. Content
 * goes from a show function to the view, and the height the view then signals comes back through
 * slot_HeightChanged(), which sets the row's height and the list item's size hint. Width runs the
 * other way: a resize of the row is passed on to the view, which wraps its text anew. The list
 * item classes at the end stand apart from this: one orders items by status, the other paints the
 * fill behind a row.
 */
#include "base_chat_widget.h"

#include "picture_viewer.h"

#include <widget_kit/my_text_browser.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// The same colour as #fbf9f9 in the style sheets of setupUi(); change them together, or the row
// shows two shades.
const QColor kRowBackground(0xfb, 0xf9, 0xf9);
}

// setupUi() has to come first because it creates textEdit. The signals are connected before a show
// function can run, so the first height is not missed. The item is a bare pointer that the row
// does not delete; it must stay alive as long as the view can report heights.
BaseChatWidget::BaseChatWidget(QListWidgetItem *item, QWidget *parent)
    : QWidget(parent)
    , item(item)
{
    setupUi();
    textEdit->SetOpenHeightAdaptive(true);
    textEdit->SetOpenWidthAdaptive(true);
    textEdit->setReadOnly(true);
    connect(textEdit, &MyTextBrowser::signal_MyTextBrowserHeight, this, &BaseChatWidget::slot_HeightChanged);
    connect(textEdit, &MyTextBrowser::signal_PhotoLensPath, this, &BaseChatWidget::slot_PhotoLensPath);
}

BaseChatWidget::~BaseChatWidget() = default;

void BaseChatWidget::setupUi()
{
    setObjectName(QStringLiteral("BaseChatWidget"));
    setWindowTitle(QStringLiteral("BaseChatWidget"));
    resize(450, 87);
    setStyleSheet(QStringLiteral("QWidget{background-color: #fbf9f9;}"));

    // Three columns: a fixed 21 px gap, the content, and a fixed 20 px gap. A row 450 px wide
    // leaves 450 - 21 - 20 = 409 px for the text.
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addItem(new QSpacerItem(21, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color: #fbf9f9;}"));
    horizontalLayout_3 = new QHBoxLayout(widget);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout_main = new QVBoxLayout();
    verticalLayout_main->setObjectName(QStringLiteral("verticalLayout_main"));
    verticalLayout_main->setSpacing(0);
    horizontalLayout_3->addLayout(verticalLayout_main);

    textwidget = new QWidget(widget);
    textwidget->setObjectName(QStringLiteral("textwidget"));
    // The sheet is set on the parent, but its selector names the child, so it works only while the
    // view keeps the object name textEdit.
    textwidget->setStyleSheet(QStringLiteral("QWidget#textEdit{border-radius: 5px;}"));
    horizontalLayout_2 = new QHBoxLayout(textwidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->addItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    textEdit = new MyTextBrowser(textwidget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setUnderline(false);
    textEdit->setFont(font);
    textEdit->setFocusPolicy(Qt::ClickFocus);
    // The row grows with its text, so nothing needs scrolling; a vertical bar would also take
    // width from the text and change where it wraps.
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    textEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    horizontalLayout_2->addWidget(textEdit);
    // Takes up the width left over when the view is narrower than the row, which keeps the view at
    // the left edge.
    horizontalLayout_2->addItem(new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    verticalLayout_main->addWidget(textwidget);
    gridLayout->addWidget(widget, 0, 1);
    gridLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
}

QString BaseChatWidget::rowName(const QString &fallbackName, const QString &nick)
{
    return nick.isEmpty() ? fallbackName : nick;
}

void BaseChatWidget::showTextMsg(QString fallbackName, QString nick, QString content, bool isMine)
{
    textEdit->ShowLeftOrRightConntentString(rowName(fallbackName, nick), content, isMine);
}

void BaseChatWidget::showSpecialMsg(QString fallbackName, QString nick, QString content, QString, bool mentionsMe)
{
    textEdit->ShowSpecialConntentString(rowName(fallbackName, nick), content, mentionsMe);
}

void BaseChatWidget::showPictureMsg(QString, QString nick, QString picture, bool isMine)
{
    textEdit->ShowConntentImage(nick, picture, isMine);
}

void BaseChatWidget::showSysMsg(QString text, QString iconPath, QColor colour)
{
    textEdit->ShowSysMsg(text + QLatin1Char(' '), iconPath, colour);
}

void BaseChatWidget::markRefused(const QString &why)
{
    // append() may read its argument as rich text, so the reason is escaped first and its angle
    // brackets show as typed.
    textEdit->append(QStringLiteral("<span style=\"color:#e53935;\">%1</span>").arg(why.toHtmlEscaped()));
    // The bubble was narrowed to the text it had; the reason may be wider.
    // It opens to the row's width again and narrows to its new widest line
    // (wrapping only where that is wider than the row), its height following.
    // A row not laid out yet gets its width, and the fit, when it is.
    if (textwidget->width() <= 0)
        return;
    textEdit->setFixedWidth(textwidget->width());
    textEdit->updateGeometry();
}

// A text height of 75 gives a row of 87. The list takes a row's height from the item's hint and
// not from the widget in it, so both are set. Fixing the height sends a resize with an unchanged
// width, which resizeEvent() ignores.
void BaseChatWidget::slot_HeightChanged(int height)
{
    setFixedHeight(height + 12);
    if (item != nullptr)
        item->setSizeHint(QSize(10, this->height()));
}

void BaseChatWidget::slot_PhotoLensPath(QString filePath)
{
    openPictureViewer(filePath);
}

bool BaseChatWidget::eventFilter(QObject *, QEvent *)
{
    return false;
}

// A QWidget subclass does not draw its style sheet background by itself, so the row fills it here.
// Without NoPen the rectangle would get an outline.
void BaseChatWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kRowBackground);
    painter.drawRect(rect());
}

void BaseChatWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a new width re-wraps the text. The row's own height follows the
    // text; re-fitting the view on that change too would answer a height with
    // a new height from inside the first one, and the row could end up
    // between the two.
    if (event->size().width() == event->oldSize().width())
        return;
    // Qt lets the row's layout handle a resize before this handler runs, which is why textwidget's
    // width can be read here.
    textEdit->setFixedWidth(textwidget->width());
    textEdit->updateGeometry();
}

// The view inserts the item and deletes it with the list, so the QObject side gets no parent and
// there is one owner.
BaseListWidgetItem::BaseListWidgetItem(QListWidget *view)
    : QObject(nullptr)
    , QListWidgetItem(view, QListWidgetItem::Type)
{}

// The comparison is turned round so that an ascending sort puts high values on top: 3 counts as
// less than 1. An item without a status reads as 0.
bool BaseListWidgetItem::operator<(const QListWidgetItem &other) const
{
    return data(StatusRole).toLongLong() > other.data(StatusRole).toLongLong();
}

ListDelegate::ListDelegate(QObject *parent, bool hoverOnly)
    : QItemDelegate(parent)
    , hoverOnly(hoverOnly)
{}

// The base paint() is not called, so an item's own text, icon and selection do not appear; with
// neither condition met, nothing is drawn.
void ListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, QColor(0xff, 0xff, 0xff));
    if (!hoverOnly && (option.state & QStyle::State_HasFocus))
        painter->fillRect(option.rect, QColor(0xff, 0xff, 0xff));
}
