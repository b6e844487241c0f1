#include "lesson/modify_remark.h"

#include "lesson/paint_shadow_frame.h"
#include "lesson/text_room.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>
#include <widget_kit/window_translucency.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRemarkLength = 15;

} // namespace

ModifyRemark::ModifyRemark(QString text, QWidget *parent)
    : myDialog(parent)
    , m_lastText(std::move(text))
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("modify_remark")));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    WindowTranslucency::setTranslucentBackground(*this);
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("修改备注"));
    connect(pb_ok, &QPushButton::clicked, this, &ModifyRemark::slot_sendRemark);
    connect(pb_cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(pb_close, &QPushButton::clicked, this, &QWidget::close);
    // Never below the form's minimum: its rows have fixed heights, and a
    // smaller dialog drew the buttons over the line edit.
    window_fit::fit(this, QSize(qMin(488, byTextScale(367)), qMin(210, byTextScale(163))), 0, window_fit::Take::Fixed);
    // The caption's text is sized in points and grows with the screen; its
    // 14-px box cut the text's top above 100 % and above 96 DPI.
    label->setFixedHeight(byTextScale(14));
    fitButtonRow();
    AutoResize::GetInstance()->setAutoResizeFlag(this, 11);
    // "备注" in the caption's font at the screen's scale: on a 200 % screen
    // it is wider than the caption's 36 px, which cut it in half.
    label->setFixedWidth(labelWidthHoldingText(label, 36));
}

void ModifyRemark::fitButtonRow()
{
    // Below 150 % the dialog is lower than its fixed rows and the buttons add
    // up to, and the layout then lets the button row start inside the input
    // row, over the line edit's bottom. The buttons themselves stand in the
    // input row's free part below the line edit; without its top margin the
    // row starts where they do, below the line edit, and they stay in place.
    if (height() >= layout()->minimumSize().height())
        return;
    QLayout *buttons = findChild<QWidget *>(QStringLiteral("widget"), Qt::FindDirectChildrenOnly)->layout();
    QMargins margins = buttons->contentsMargins();
    margins.setTop(0);
    buttons->setContentsMargins(margins);
}

void ModifyRemark::setupUi()
{
    setObjectName(QStringLiteral("ModifyRemark"));
    resize(367, 163);
    setMinimumSize(367, 163);
    setMaximumSize(488, 210);
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(10, 10, 10, 10);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("widget_2"));
    titleBar->setFixedHeight(34);
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setObjectName(QStringLiteral("horizontalLayout"));
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(10, 0, 0, 0);
    label_2 = new QLabel(titleBar);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFont(font);
    pb_close = new QPushButton(titleBar);
    pb_close->setObjectName(QStringLiteral("pb_close"));
    pb_close->setFixedSize(37, 34);
    pb_close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(label_2, 60);
    titleRow->addItem(new QSpacerItem(262, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    titleRow->setStretch(1, 262);
    titleRow->addWidget(pb_close, 37);

    auto *inputRow = new QWidget(this);
    inputRow->setObjectName(QStringLiteral("widget_3"));
    inputRow->setFixedHeight(90);
    inputRow->setFont(font);
    auto *inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    inputLayout->setSpacing(6);
    const QMargins defaults = inputLayout->contentsMargins();
    inputLayout->setContentsMargins(19, defaults.top(), 13, defaults.bottom());
    label = new QLabel(inputRow);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(36, 14);
    lineEdit = new QLineEdit(inputRow);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFixedHeight(46);
    inputLayout->addWidget(label);
    inputLayout->addWidget(lineEdit);

    auto *buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("widget"));
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSpacing(4);
    const QMargins rowDefaults = buttons->contentsMargins();
    buttons->setContentsMargins(rowDefaults.left(), rowDefaults.top(), 13, rowDefaults.bottom());
    buttons->addItem(new QSpacerItem(200, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const auto button = [&](const char *name) {
        auto *result = new QPushButton(buttonRow);
        result->setObjectName(QString::fromLatin1(name));
        result->setMinimumSize(66, 26);
        result->setFont(font);
        result->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(result);
        return result;
    };
    pb_ok = button("pb_ok");
    pb_cancel = button("pb_cancel");
    buttons->setStretch(0, 200);
    buttons->setStretch(1, 66);
    buttons->setStretch(2, 66);

    column->addWidget(titleBar, 34);
    column->addWidget(inputRow, 90);
    column->addWidget(buttonRow, 48);
    retranslateUi();
}

void ModifyRemark::retranslateUi()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("ModifyRemark", text); };
    setWindowTitle(tr("ModifyRemark"));
    label_2->setText(tr("修改备注"));
    label->setText(tr("备注"));
    pb_ok->setText(tr("确定"));
    pb_cancel->setText(tr("取消"));
}

void ModifyRemark::setRemarkInfo(QString account, QString remark, QString nickname)
{
    m_account = std::move(account);
    lineEdit->setText(remark.isEmpty() ? nickname : remark);
    lineEdit->setMaxLength(kRemarkLength);
}

void ModifyRemark::slot_sendRemark()
{
    m_lastText = lineEdit->text();
    emit signal_sendRemark(m_account, m_lastText);
    close();
}

void ModifyRemark::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        slot_sendRemark();
        return;
    default:
        myDialog::keyPressEvent(event);
    }
}

void ModifyRemark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintShadowFrame(painter, *this);
}
