#include "widget_kit/base_hint.h"

#include "skin_registry.h"
#include "widget_kit/auto_resize.h"
#include "widget_kit/window_translucency.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kCharactersPerRow = 17;

} // namespace

BaseHint::BaseHint(QWidget *parent)
    : QWidget(parent)
{
    skin_registry::installFontSubstitutes();
    WindowTranslucency::setTranslucentBackground(*this);
    resize(128, 45);

    // One close per show. A repeating timer would close the toast again every
    // period for as long as it exists; each close passes the application's
    // event filters, and an open tool tip hides on any of them.
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &QWidget::close);

    m_pGridLayout = new QGridLayout(this);
    m_pTotalWidget = new QWidget(this);
    m_pTotalWidget->setObjectName(QStringLiteral("m_pTotalWidget"));
    m_pGridLayout->addWidget(m_pTotalWidget);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);

    m_pTotalLayout = new QGridLayout(m_pTotalWidget);
    m_pHintLabel = new QLabel(m_pTotalWidget);
    m_pHintLabel->setObjectName(QStringLiteral("m_pHintLabel"));
    m_pTotalLayout->addWidget(m_pHintLabel);
    m_pTotalLayout->setContentsMargins(10, 10, 10, 10);

    m_pTotalWidget->setStyleSheet(
        QStringLiteral("QWidget{background-color: rgba(52, 52, 58, 123);font-family:'微软雅黑';"
                       "font-size:12px;border-radius:4px;}"));
    m_pHintLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:#FFFFFF;}"));
    m_pHintLabel->setAlignment(Qt::AlignCenter);

    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    if (scale > 1.0f)
        AutoResize::GetInstance()->setAutoResizeFlag(this, AutoResize::INCLUDE_LABEL);

    // A child is shown with its owner unless hidden on purpose: an unused
    // toast would appear as an empty box at the owner's top-left corner.
    hide();
}

BaseHint::~BaseHint() = default;

void BaseHint::setHint(const QString &text)
{
    const int length = text.size();
    const bool wraps = length > kCharactersPerRow;
    const int rows = wraps ? (length + kCharactersPerRow - 1) / kCharactersPerRow : 1;
    m_pHintLabel->setWordWrap(wraps);
    setFixedHeight(20 * (rows + 1));

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSize(9);
    const QFontMetrics metrics(font);
    // A row of the widest kind of text stands for every row of a long hint.
    // The room a label lays a line out in is the line's advance: the ink's
    // bounding rectangle leaves out the blank beside the first and last
    // characters (most of a full stop), and a label that narrow cuts the line.
    const QString measured = wraps ? QStringLiteral("这是要获取宽度和高度的字符串，，，") : text;
    setFixedWidth(metrics.horizontalAdvance(measured) + 20);
    m_pHintLabel->setText(text);
}

void BaseHint::startTimer(int milliseconds)
{
    if (m_pTimer->isActive())
        m_pTimer->stop();
    const QWidget *owner = parentWidget();
    if (owner != nullptr)
        move((owner->width() - width()) / 2, owner->height() / 2);
    show();
    m_pTimer->start(milliseconds);
}
