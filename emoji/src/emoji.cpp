/*
 * Builds the popup grid of emoji buttons and turns a click into a picture path. The constructor
 * makes the widgets first, then the connections, then the list of paths and last the buttons,
 * because the later steps use what the earlier ones made. A click travels from the button through
 * the group, whose button id is the index into the list, and leaves as a signal. The visible
 * scroll bar and the hidden one exchange values, while the range flows only from the hidden one.
 */
#include "emoji.h"

#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>

namespace {

// Ten buttons of 34 pixels make 340, the fixed width of scrollArea in setupForm(), so these values
// have to change together.
constexpr int kColumns = 10;
constexpr int kButtonSide = 34;
constexpr int kIconSide = 24;

} // namespace

Emoji::Emoji(QWidget *parent)
    : QWidget(parent)
{
    // Must run first: the connections below take verticalScrollBar and scrollArea, which are null
    // until setupForm() has made them.
    setupForm();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("emoji")));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::NoDropShadowWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);

    m_pButtonGroup = new QButtonGroup(this);
    connect(m_pButtonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &Emoji::slot_Emoji_buttonClicked);
    // The two bars set each other without an endless loop, because a QScrollBar emits valueChanged
    // only when the value really changes.
    connect(verticalScrollBar, &QScrollBar::valueChanged, this, &Emoji::slot_Emoji_setVerScrollValue);
    QScrollBar *own = scrollArea->verticalScrollBar();
    connect(own, &QScrollBar::valueChanged, this, &Emoji::slot_Emoji_setInfoVerScorollValue);
    connect(own, &QScrollBar::rangeChanged, this, &Emoji::slot_Emoji_setInfoVerScorollRange);
    // The scroll area took its range when the content was set, before these
    // connections existed.
    slot_Emoji_setInfoVerScorollRange(own->minimum(), own->maximum());

    m_pictures = picturePaths();
    buildGrid();
}

Emoji::~Emoji() = default;

QStringList Emoji::picturePaths()
{
    QVector<int> numbers;
    // Up to 115 the index equals the picture number; then the numbers jump, so index 116 is
    // picture 145 and index 124 is picture 167.
    for (int number = 0; number <= 115; ++number)
        numbers << number;
    numbers << 145 << 153 << 154 << 155 << 156 << 157 << 158 << 159 << 167;

    QStringList paths;
    for (int number : numbers) {
        // Numbers below 100 are padded to two digits: 7 gives emoji_07.png, 100 gives
        // emoji_100.png.
        paths << tr("./resources/ui/skin/Emoji/Emoji/emoji_%1.png")
                     .arg(number, number < 100 ? 2 : 3, 10, QLatin1Char('0'));
    }
    return paths;
}

void Emoji::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Emoji"));
    setWindowTitle(tr("Form"));
    setFixedSize(380, 288);

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    widget_total = new QWidget(this);
    widget_total->setObjectName(QStringLiteral("widget_total"));
    widget_total->setFixedSize(380, 288);
    gridLayout->addWidget(widget_total, 0, 0);

    gridLayout_2 = new QGridLayout(widget_total);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    const int right = style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    const int bottom = style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
    gridLayout_2->setContentsMargins(15, 15, right, bottom);

    widget_face = new QWidget(widget_total);
    widget_face->setObjectName(QStringLiteral("widget_face"));
    // 340 for the scroll area and 8 for the separate bar, as the layout inside has no margins or
    // spacing.
    widget_face->setFixedWidth(348);
    widget_face->setMinimumHeight(240);
    gridLayout_2->addWidget(widget_face, 0, 0);
    gridLayout_2->addItem(new QSpacerItem(2, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 4, 2, 1);
    gridLayout_2->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1, 1, 2);

    horizontalLayout = new QHBoxLayout(widget_face);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    scrollArea = new QScrollArea(widget_face);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFixedSize(340, 240);
    scrollArea->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    // A bar hidden by policy still keeps its range and value, which the separate bar needs.
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);

    scrollAreaWidgetContents_face = new QWidget();
    scrollAreaWidgetContents_face->setObjectName(QStringLiteral("scrollAreaWidgetContents_face"));
    scrollAreaWidgetContents_face->setGeometry(0, 0, 338, 448);
    // 125 pictures fill 13 rows of 34 pixels, 442 in all, which fits in 448; this is taller than
    // the 240 of the scroll area, so the contents scroll.
    scrollAreaWidgetContents_face->setMinimumHeight(448);
    // setWidget() takes ownership, so the contents are created without a parent.
    scrollArea->setWidget(scrollAreaWidgetContents_face);
    horizontalLayout->addWidget(scrollArea);

    verticalScrollBar = new QScrollBar(Qt::Vertical, widget_face);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    verticalScrollBar->setMaximumHeight(240);
    horizontalLayout->addWidget(verticalScrollBar);
}

void Emoji::buildGrid()
{
    auto *grid = new QGridLayout(scrollAreaWidgetContents_face);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_pictures.size(); ++i) {
        auto *button = new QPushButton(scrollAreaWidgetContents_face);
        button->setFixedSize(kButtonSide, kButtonSide);
        button->setStyleSheet(QStringLiteral("QPushButton{border:none} QPushButton:hover{background:#d3d3d3;}"));
        button->setIcon(QIcon(m_pictures.at(i)));
        button->setIconSize(QSize(kIconSide, kIconSide));
        // Index 115 lands in row 11, column 5.
        grid->addWidget(button, i / kColumns, i % kColumns);
        m_pButtonGroup->addButton(button, i);
    }
}

void Emoji::slot_Emoji_buttonClicked(QAbstractButton *button)
{
    // id() is -1 for a button outside the group, and at() needs an index within the list.
    const int index = m_pButtonGroup->id(button);
    if (index < 0 || index >= m_pictures.size())
        return;
    emit signal_Emoji_imagePath(m_pictures.at(index));
}

void Emoji::slot_Emoji_setVerScrollValue(int value)
{
    scrollArea->verticalScrollBar()->setValue(value);
}

void Emoji::slot_Emoji_setInfoVerScorollValue(int value)
{
    verticalScrollBar->setValue(value);
}

void Emoji::slot_Emoji_setInfoVerScorollRange(int minimum, int maximum)
{
    verticalScrollBar->setRange(minimum, maximum);
}

void Emoji::mouseMoveEvent(QMouseEvent *)
{
    // Moves over the popup stop here.
}

void Emoji::closeEvent(QCloseEvent *event)
{
    // Goes out while the form is still visible, since QWidget::close() hides it only after this
    // handler returns. hide() sends no close event and so no signal.
    emit signal_Emoji_faceFormClose();
    QWidget::closeEvent(event);
}
