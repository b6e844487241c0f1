#include "widget_kit/base_tip_window.h"

#include "widget_kit/auto_resize.h"
#include "widget_kit/screen_sized.h"
#include "widget_kit/skin_handle.h"
#include "widget_kit/window_fit.h"
#include "widget_kit/window_translucency.h"

#include <core_kit/program_folder.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kShadowBorder = 20;

QFont boxFont()
{
    QFont font;
    font.setFamily(BaseTipWindow::tr("微软雅黑"));
    font.setPointSize(9);
    return font;
}

QPushButton *pageButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setFont(boxFont());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Widens a button to its text plus the skin's padding and border (as the
// style sheet's size hint counts them) wherever its size limits would clip
// the text; a wider text also lifts the maximum.
void fitButtonToText(QPushButton *button)
{
    button->ensurePolished();
    const int needed = button->sizeHint().width();
    if (button->minimumWidth() < needed)
        button->setMinimumWidth(needed);
    if (button->maximumWidth() < needed)
        button->setMaximumWidth(needed);
}

} // namespace

BaseTipWindow::BaseTipWindow(QDialog *parent)
    : QDialog(parent)
{
    setWidgetLayout();
    setWidgetLayoutButtom();
}

BaseTipWindow::~BaseTipWindow() = default;

void BaseTipWindow::setWidgetLayout()
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    AutoResize::GetInstance()->setAutoResizeFlag(this, AutoResize::INCLUDE_LABEL | AutoResize::INCLUDE_BUTTON |
                                                           AutoResize::INCLUDE_EDITOR);
    // The message and the buttons are sized in points: on a laptop whose
    // desktop sets 120 DPI they grow by 1.25 while the interface scale follows
    // the resolution (0.8 on 1366x768), so the box grows with its texts there.
    // At 96 DPI and where the DPI sets the scale, this is the scale itself.
    scale = factorForPointText(scale);

    const QSize size(static_cast<int>(348 * scale), static_cast<int>(200 * scale));
    window_fit::fit(this, size);
    setObjectName(QStringLiteral("BaseTipWindow"));

    m_pMainLayout = new QVBoxLayout(this);
    m_pWidgetMain = new QWidget(this);
    m_pMainLayout->addWidget(m_pWidgetMain);
    m_pVerticalLayout = new QVBoxLayout(m_pWidgetMain);
    m_pVerticalLayout->setObjectName(QStringLiteral("m_pVerticalLayout"));
    m_pVerticalLayout->setSpacing(0);
    m_pVerticalLayout->setContentsMargins(0, 0, 0, 0);

    buildTitleBar();
    buildCentre(scale);
}

void BaseTipWindow::buildTitleBar()
{
    m_pWidgetTop = new QWidget(m_pWidgetMain);
    m_pWidgetTop->setObjectName(QStringLiteral("m_pWidgetTop"));
    m_pWidgetTop->setFixedHeight(34);
    m_pHorizontalLayoutTop = new QHBoxLayout(m_pWidgetTop);
    m_pHorizontalLayoutTop->setObjectName(QStringLiteral("m_pHorizontalLayoutTop"));
    m_pHorizontalLayoutTop->setSpacing(0);
    m_pHorizontalLayoutTop->setContentsMargins(0, 0, 0, 0);

    m_pSpacerTitleLeft = new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_pLabelTitle = new QLabel(m_pWidgetTop);
    m_pLabelTitle->setObjectName(QStringLiteral("m_pLabelTitle"));
    m_pSpacerTitleRight = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pPushButtonClose = new QPushButton(m_pWidgetTop);
    m_pPushButtonClose->setObjectName(QStringLiteral("m_pPushButtonClose"));
    m_pPushButtonClose->setBaseSize(35, 34);
    m_pPushButtonClose->setMinimumSize(35, 34);
    m_pPushButtonClose->setMaximumSize(70, 70);
    m_pPushButtonClose->setCursor(Qt::PointingHandCursor);

    m_pHorizontalLayoutTop->addItem(m_pSpacerTitleLeft);
    m_pHorizontalLayoutTop->addWidget(m_pLabelTitle);
    m_pHorizontalLayoutTop->addItem(m_pSpacerTitleRight);
    m_pHorizontalLayoutTop->addWidget(m_pPushButtonClose);
    m_pVerticalLayout->addWidget(m_pWidgetTop);
}

void BaseTipWindow::buildCentre(float scale)
{
    m_pHBoxLayoutCenter = new QHBoxLayout();
    m_pHBoxLayoutCenter->setObjectName(QStringLiteral("m_pHBoxLayoutCenter"));
    m_pHBoxLayoutCenter->setSpacing(0);

    m_pVBoxLayoutLeft = new QVBoxLayout();
    m_pVBoxLayoutLeft->setObjectName(QStringLiteral("m_pVBoxLayoutLeft"));
    m_pVBoxLayoutLeft->setSpacing(0);
    int left = 0;
    int right = 0;
    int bottom = 0;
    m_pVBoxLayoutLeft->getContentsMargins(&left, nullptr, &right, &bottom);
    m_pVBoxLayoutLeft->setContentsMargins(left, 3, right, bottom);
    m_pLabelIcon = new QLabel(m_pWidgetMain);
    m_pLabelIcon->setObjectName(QStringLiteral("m_pLabelIcon"));
    m_pLabelIcon->setFixedSize(24, 24);
    m_pSpacerIcon = new QSpacerItem(20, 35, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pVBoxLayoutLeft->addWidget(m_pLabelIcon);
    m_pVBoxLayoutLeft->addItem(m_pSpacerIcon);

    m_pVBoxLayoutRight = new QVBoxLayout();
    m_pVBoxLayoutRight->setObjectName(QStringLiteral("m_pVBoxLayoutRight"));
    m_pVBoxLayoutRight->setSpacing(0);
    m_pVBoxLayoutRight->setContentsMargins(0, 0, 0, 10);
    m_pTextEditMsg = new QTextEdit(m_pWidgetMain);
    m_pTextEditMsg->setObjectName(QStringLiteral("m_pTextEditMsg"));
    m_pTextEditMsg->setMinimumSize(200, 55);
    m_pTextEditMsg->setFont(boxFont());
    m_pTextEditMsg->setStyleSheet(QString());
    // A message is read whole, never scrolled: the box grows to show it (see
    // fitToContents), and the layout check holds it to that.
    m_pTextEditMsg->setProperty("showsWholeText", true);
    m_pVBoxLayoutRight->addWidget(m_pTextEditMsg);

    m_pHBoxLayoutCenter->addLayout(m_pVBoxLayoutLeft);
    m_pHBoxLayoutCenter->addLayout(m_pVBoxLayoutRight);
    m_pHBoxLayoutCenter->setContentsMargins(15, static_cast<int>(30 * scale), 15, 15);
    m_pVerticalLayout->addLayout(m_pHBoxLayoutCenter);
}

void BaseTipWindow::setWidgetLayoutButtom()
{
    m_pWidgetButtom = new QWidget(m_pWidgetMain);
    m_pWidgetButtom->setObjectName(QStringLiteral("m_pWidgetButtom"));
    m_pWidgetButtom->setMaximumHeight(50);
    m_pGridLayoutCenter = new QGridLayout(m_pWidgetButtom);
    m_pGridLayoutCenter->setObjectName(QStringLiteral("m_pGridLayoutCenter"));
    m_pGridLayoutCenter->setSpacing(0);
    m_pGridLayoutCenter->setContentsMargins(0, 0, 0, 0);
    m_pStatckedWidget = new QStackedWidget(m_pWidgetButtom);
    m_pStatckedWidget->setObjectName(QStringLiteral("m_pStatckedWidget"));
    m_pStatckedWidget->setMinimumSize(0, 36);
    m_pStatckedWidget->setMaximumSize(16777215, 50);
    m_pGridLayoutCenter->addWidget(m_pStatckedWidget, 0, 0, 1, 1);

    // Page 0: OK left of Cancel.
    m_pStatckedWidgetOne = new QWidget();
    m_pStatckedWidgetOne->setObjectName(QStringLiteral("m_pStatckedWidgetOne"));
    m_pStatckedWidgetOne->setMaximumHeight(50);
    m_pHBoxLayoutStaWidOne = new QHBoxLayout(m_pStatckedWidgetOne);
    m_pHBoxLayoutStaWidOne->setObjectName(QStringLiteral("m_pHBoxLayoutStaWidOne"));
    m_pHBoxLayoutStaWidOne->setSpacing(5);
    m_pHBoxLayoutStaWidOne->setContentsMargins(0, 7, 10, 6);
    m_pSpacerOne = new QSpacerItem(199, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pPushButtonOk = pageButton(QStringLiteral("m_pPushButtonOk"), tr("确定"), m_pStatckedWidgetOne);
    m_pPushButtonCancle = pageButton(QStringLiteral("m_pPushButtonCancle"), tr("返回"), m_pStatckedWidgetOne);
    for (QPushButton *button : {m_pPushButtonOk, m_pPushButtonCancle}) {
        button->setBaseSize(65, 25);
        button->setMinimumSize(65, 25);
        button->setMaximumSize(130, 50);
    }
    m_pHBoxLayoutStaWidOne->addItem(m_pSpacerOne);
    m_pHBoxLayoutStaWidOne->addWidget(m_pPushButtonOk);
    m_pHBoxLayoutStaWidOne->addWidget(m_pPushButtonCancle);
    m_pHBoxLayoutStaWidOne->setStretch(0, 190);
    m_pHBoxLayoutStaWidOne->setStretch(1, 66);
    m_pHBoxLayoutStaWidOne->setStretch(2, 66);
    m_pStatckedWidget->addWidget(m_pStatckedWidgetOne);

    // Page 1: a single OK.
    m_pStatckedWidgetTwo = new QWidget();
    m_pStatckedWidgetTwo->setObjectName(QStringLiteral("m_pStatckedWidgetTwo"));
    m_pStatckedWidgetTwo->setMaximumHeight(50);
    m_pHBoxLayoutStaWidTwo = new QHBoxLayout(m_pStatckedWidgetTwo);
    m_pHBoxLayoutStaWidTwo->setObjectName(QStringLiteral("m_pHBoxLayoutStaWidTwo"));
    m_pHBoxLayoutStaWidTwo->setSpacing(0);
    m_pHBoxLayoutStaWidTwo->setContentsMargins(0, 7, 10, 6);
    m_pSpacerTwo = new QSpacerItem(270, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pPushButtonOk2 = pageButton(QStringLiteral("m_pPushButtonOk2"), tr("确定"), m_pStatckedWidgetTwo);
    m_pPushButtonOk2->setFixedSize(65, 25);
    m_pHBoxLayoutStaWidTwo->addItem(m_pSpacerTwo);
    m_pHBoxLayoutStaWidTwo->addWidget(m_pPushButtonOk2);
    m_pHBoxLayoutStaWidTwo->setStretch(0, 256);
    m_pHBoxLayoutStaWidTwo->setStretch(1, 66);
    m_pStatckedWidget->addWidget(m_pStatckedWidgetTwo);

    m_pVerticalLayout->addWidget(m_pWidgetButtom);

    m_pWidgetTop->raise();
    m_pWidgetButtom->raise();
    m_pStatckedWidget->setCurrentIndex(0);
    m_pTextEditMsg->setReadOnly(true);
    m_pPushButtonOk->setDefault(true);
    m_pVerticalLayout->setStretch(0, 34);
    m_pVerticalLayout->setStretch(1, 130);
    m_pVerticalLayout->setStretch(2, 36);

    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("base_tip_window")));
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("提示"));

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without translucency the shadow margin would show black: the box is
    // then drawn opaque, with a thin border instead of the margin.
    m_bTranslucent = WindowTranslucency::setTranslucentBackground(*this);
    const int margin = m_bTranslucent ? 10 : 1;
    m_pMainLayout->setContentsMargins(margin, margin, margin, margin);
    m_bOkPress = false;

    fitButtons();

    connect(m_pPushButtonClose, &QPushButton::clicked, this, &BaseTipWindow::slot_close);
    connect(m_pPushButtonCancle, &QPushButton::clicked, this, &BaseTipWindow::slot_close);
    connect(m_pPushButtonOk, &QPushButton::clicked, this, &BaseTipWindow::slot_PushButton_OkClicked);
    connect(m_pPushButtonOk2, &QPushButton::clicked, this, &BaseTipWindow::slot_PushButton_Ok2Clicked);
}

void BaseTipWindow::setTitle(QString title)
{
    m_pLabelTitle->setText(title);
}

void BaseTipWindow::setMsg(QString message)
{
    m_pTextEditMsg->setPlainText(message);
    QTextBlockFormat spacing;
    spacing.setTopMargin(2);
    spacing.setBottomMargin(2);
    QTextCursor cursor = m_pTextEditMsg->textCursor();
    cursor.mergeBlockFormat(spacing);
    // The message keeps no scroll bar unless the screen cannot hold it: a
    // box already shown fits the new one at once.
    if (isVisible())
        fitToContents();
}

void BaseTipWindow::setOKText(QString text)
{
    m_pPushButtonOk->setText(text);
    fitButtonToText(m_pPushButtonOk);
    m_pPushButtonOk->show();
}

void BaseTipWindow::setCancelText(QString text)
{
    m_pPushButtonCancle->setText(text);
    fitButtonToText(m_pPushButtonCancle);
    m_pPushButtonCancle->show();
}

void BaseTipWindow::setPage(int page)
{
    m_pStatckedWidget->setCurrentIndex(page);
}

void BaseTipWindow::setCloseHide()
{
    m_pPushButtonClose->hide();
}

void BaseTipWindow::setTitleHide()
{
    m_pPushButtonClose->hide();
}

bool BaseTipWindow::GetOkPress()
{
    return m_bOkPress;
}

void BaseTipWindow::setPostion()
{
    m_pPushButtonOk->move(260, 200);
}

void BaseTipWindow::computewidgetpos(QPoint point)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect frame = frameGeometry();
    if (available.height() - point.y() < frame.height())
        move(point.x(), point.y() - frame.height());
    else if (available.width() - point.x() < frame.width())
        move(point.x() - frame.width(), point.y());
    else
        move(point);
}

void BaseTipWindow::fitButtons()
{
    for (QPushButton *button : {m_pPushButtonOk, m_pPushButtonCancle, m_pPushButtonOk2})
        fitButtonToText(button);
}

QRect BaseTipWindow::availableArea() const
{
    const QScreen *shown = QGuiApplication::screenAt(geometry().center());
    if (shown == nullptr)
        shown = screen();
    return shown != nullptr ? shown->availableGeometry() : QRect();
}

void BaseTipWindow::fitToContents()
{
    const auto layOut = [this] {
        m_pMainLayout->invalidate();
        m_pMainLayout->activate();
    };
    layOut();
    // Where the caller (centred on its owner) or the dialog (centred on the
    // screen) placed the box by its first size.
    const QPoint centre = geometry().center();
    const QRect available = availableArea();
    const int highest = available.isValid() ? available.height() : QWIDGETSIZE_MAX;
    // Taller by what the message lacks to show whole without a scroll bar,
    // or by what the button bar would lie over the message where the
    // shadow's margin leaves the message less than its least height (80 %
    // with a compositing manager); as high as the screen allows. The view is
    // measured with its scroll bar off: one it showed at the first size
    // would stay once the box is tall enough for the text at its whole
    // width, and keep the text wrapped at the narrower one, a line or more
    // taller than the view. Part of each added row may go to the button bar,
    // so measure again after each.
    m_pTextEditMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layOut();
    const auto hiddenText = [this] {
        return qCeil(m_pTextEditMsg->document()->size().height()) - m_pTextEditMsg->viewport()->height();
    };
    for (int round = 0; round < 16; ++round) {
        const int overlap = m_pTextEditMsg->mapTo(this, QPoint(0, m_pTextEditMsg->height())).y() -
                            m_pWidgetButtom->mapTo(this, QPoint()).y();
        const int missing = qMax(hiddenText(), overlap);
        if (missing <= 0 || height() >= highest)
            break;
        const int taller = qMin(height() + missing, highest);
        setMinimumHeight(taller);
        resize(width(), taller);
        layOut();
    }
    // Only a message taller than the screen allows is read by scrolling; any
    // other keeps its scroll bar off for good. The window system may still
    // hand the box a size it had before (a configure event that arrives after
    // the box grew, as the X server sends them one by one): a bar that
    // showed for that moment would stay once the fitted height is back, as
    // the text wrapped beside it is taller than the view.
    if (hiddenText() > 0)
        m_pTextEditMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (!available.isValid())
        return;
    // A grown box stays centred where it was placed, and moves only as far
    // as it takes to keep it, and its buttons, inside the screen.
    QRect place(QPoint(), size());
    place.moveCenter(centre);
    place.moveLeft(qMax(available.left(), qMin(place.left(), available.right() + 1 - place.width())));
    place.moveTop(qMax(available.top(), qMin(place.top(), available.bottom() + 1 - place.height())));
    if (place.topLeft() != pos())
        move(place.topLeft());
}

void BaseTipWindow::showEvent(QShowEvent *event)
{
    // The screen scale may have changed the buttons' fonts since their texts
    // were set.
    fitButtons();
    QDialog::showEvent(event);
    fitToContents();
}

void BaseTipWindow::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    const QPixmap shadow(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/shadow.png")));
    WindowTranslucency::paintShadow(painter, *this, shadow, kShadowBorder);
}

void BaseTipWindow::slot_PushButton_OkClicked()
{
    m_bOkPress = true;
    close();
    emit signal_okClicked();
}

void BaseTipWindow::slot_PushButton_Ok2Clicked()
{
    close();
    emit signal_ok_2_Clicked();
}

void BaseTipWindow::slot_close()
{
    close();
    emit signal_cancelClicked();
}
