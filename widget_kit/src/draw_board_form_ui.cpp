/*
 * Builds the drawing board's tool window in code: setupUi creates the widgets, names them and
 * nests them in layouts without margins or spacing. A 32 pixel tool row sits above a 24 pixel row
 * for colours, line widths and text size, and the fixed sizes are chosen to add up to the form's
 * own. The small helper functions keep buttons and layouts uniform. Each widget has a parent below
 * the form, so the form owns them, and the public members are plain pointers for other code to
 * use.
 */
#include "draw_board_form_ui.h"

#include <QCoreApplication>
#include <QSpacerItem>

namespace {

// The context must stay "DrawBoardForm", since translations are looked up by context and source
// text together; where no translation is found, the source text itself comes back.
QString trBoard(const char *text)
{
    return QCoreApplication::translate("DrawBoardForm", text);
}

// Constructing the layout with an owner installs it on that widget, and a widget takes just one
// layout, so call this once per owner. Qt's default margins and spacing depend on the style and
// would upset the fixed pixel sums below.
template<typename Layout>
Layout *tightLayout(QWidget *owner, const char *name)
{
    auto *layout = new Layout(owner);
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Serves both radio and push buttons. Making the button checkable matters for push buttons, which
// are not so by default; a caller that wants a plain push button switches it off again.
template<typename Button>
Button *toolButton(QWidget *row, QHBoxLayout *layout, const char *name, const char *tip)
{
    auto *button = new Button(row);
    button->setObjectName(QString::fromLatin1(name));
    // The form asks for at least 30 x 22 and at most 24 x 19; the minimum wins.
    button->setFixedSize(30, 22);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(trBoard(tip));
    button->setCheckable(true);
    layout->addWidget(button);
    return button;
}

// The parent passed as row also forms the choice group: radio buttons are exclusive among siblings
// of one parent. Colours and line widths therefore need separate parents, or picking a width would
// clear the colour.
QRadioButton *smallButton(QWidget *row, QHBoxLayout *layout, const char *name)
{
    auto *button = new QRadioButton(row);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(20, 20);
    button->setCursor(Qt::PointingHandCursor);
    layout->addWidget(button);
    return button;
}

// Each call must give a new item, because the layout it is added to takes ownership and deletes
// it.
QSpacerItem *expanding()
{
    return new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Meant to run once for a form: a second run would create another set of children and point the
// members at those.
void DrawBoardFormUi::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("DrawBoardForm"));
    // The height is the tool row's 32 plus the colour row's 24; changing either row means changing
    // this sum as well.
    form->setFixedSize(281, 56);
    form->setWindowTitle(trBoard("DrawBoardForm"));

    verticalLayout = tightLayout<QVBoxLayout>(form, "verticalLayout");
    widget = new QWidget(form);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumHeight(56);
    verticalLayout->addWidget(widget);
    verticalLayout_2 = tightLayout<QVBoxLayout>(widget, "verticalLayout_2");

    widget_drawBoard = new QWidget(widget);
    widget_drawBoard->setObjectName(QStringLiteral("widget_drawBoard"));
    widget_drawBoard->setMinimumSize(280, 32);
    widget_drawBoard->setMaximumHeight(32);
    verticalLayout_2->addWidget(widget_drawBoard);
    horizontalLayout_4 = tightLayout<QHBoxLayout>(widget_drawBoard, "horizontalLayout_4");
    // Five pixels of lead and nine buttons of 30 take 275 of the 281 pixels, and the expanding
    // item at the row's end takes the other 6, which keeps the buttons together on the left.
    horizontalLayout_4->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    radioButton_straightLine =
        toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_straightLine", "直线");
    radioButton_arrow = toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_arrow", "箭头");
    radioButton_rect = toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_rect", "矩形");
    radioButton_circle = toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_circle", "圆");
    radioButton_pen = toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_pen", "画笔");
    radioButton_rubber = toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_rubber", "橡皮擦");
    radioButton_text = toolButton<QRadioButton>(widget_drawBoard, horizontalLayout_4, "radioButton_text", "文字");
    radioButton_clear = toolButton<QPushButton>(widget_drawBoard, horizontalLayout_4, "radioButton_clear", "删除全部");
    toolButton_revoke = toolButton<QPushButton>(widget_drawBoard, horizontalLayout_4, "toolButton_revoke", "撤销");
    // These two trigger an action instead of selecting a tool, so they must not stay pressed after
    // a click.
    radioButton_clear->setCheckable(false);
    toolButton_revoke->setCheckable(false);
    radioButton_straightLine->setText(trBoard("箭头"));
    radioButton_arrow->setText(trBoard("箭头"));
    // The undo button ends the row: a divider after it would divide nothing
    // (a one-pixel rule there showed only as a speck).
    horizontalLayout_4->addItem(expanding());
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    widget_color = new QWidget(widget);
    widget_color->setObjectName(QStringLiteral("widget_color"));
    widget_color->setFixedHeight(24);
    verticalLayout_2->addWidget(widget_color);
    horizontalLayout = tightLayout<QHBoxLayout>(widget_color, "horizontalLayout");

    widget_textColor = new QWidget(widget_color);
    widget_textColor->setObjectName(QStringLiteral("widget_textColor"));
    // Four buttons of 20 leave 18 of the 98 pixels, which the spacers on both sides share, so the
    // colours sit centred.
    widget_textColor->setFixedSize(98, 24);
    horizontalLayout->addWidget(widget_textColor);
    horizontalLayout_5 = tightLayout<QHBoxLayout>(widget_textColor, "horizontalLayout_5");
    horizontalLayout_5->addItem(expanding());
    radioButton_textRed = smallButton(widget_textColor, horizontalLayout_5, "radioButton_textRed");
    radioButton_textGreen = smallButton(widget_textColor, horizontalLayout_5, "radioButton_textGreen");
    radioButton_textBlue = smallButton(widget_textColor, horizontalLayout_5, "radioButton_textBlue");
    radioButton_textBlack = smallButton(widget_textColor, horizontalLayout_5, "radioButton_textBlack");
    horizontalLayout_5->addItem(expanding());
    // Colour and line width start with a choice made, while the tool row starts with no tool
    // checked.
    radioButton_textRed->setChecked(true);

    widget_brushPoint = new QWidget(widget_color);
    widget_brushPoint->setObjectName(QStringLiteral("widget_brushPoint"));
    widget_brushPoint->setFixedSize(78, 24);
    horizontalLayout->addWidget(widget_brushPoint);
    horizontalLayout_8 = tightLayout<QHBoxLayout>(widget_brushPoint, "horizontalLayout_8");
    radioButton_Fine = smallButton(widget_brushPoint, horizontalLayout_8, "radioButton_Fine");
    radioButton_Mid = smallButton(widget_brushPoint, horizontalLayout_8, "radioButton_Mid");
    radioButton_Thick = smallButton(widget_brushPoint, horizontalLayout_8, "radioButton_Thick");
    radioButton_Fine->setChecked(true);

    widget_fontSize = new QWidget(widget_color);
    widget_fontSize->setObjectName(QStringLiteral("widget_fontSize"));
    // The three groups take 98 + 78 + 50 = 226 pixels; the expanding item added last fills the
    // remaining 55 and keeps them at the left.
    widget_fontSize->setFixedSize(50, 24);
    horizontalLayout->addWidget(widget_fontSize);
    horizontalLayout_9 = tightLayout<QHBoxLayout>(widget_fontSize, "horizontalLayout_9");
    comboBox_size = new QComboBox(widget_fontSize);
    comboBox_size->setObjectName(QStringLiteral("comboBox_size"));
    comboBox_size->setFixedSize(50, 24);
    comboBox_size->setEditable(false);
    // Choosing a size by mouse then leaves the keyboard focus where it was.
    comboBox_size->setFocusPolicy(Qt::NoFocus);
    horizontalLayout_9->addWidget(comboBox_size);
    horizontalLayout->addItem(expanding());
}
