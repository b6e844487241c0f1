/*
 * Animates page changes in stacked widgets, the opacity of a window, and a property that moves
 * between two points. Both stacked widgets follow one path: rotate() takes a picture of the old
 * and the new page and hides the old one, the animation drives a value through a named property,
 * each change asks for a repaint, and paintEvent() draws from the two pictures alone. The real
 * page switch waits for slot_animDone(), so currentIndex() still names the old page while the
 * animation runs. The window fade likewise puts off hiding or minimizing until its end.
 */
#include "widget_kit/page_animations.h"

#include <QPainter>
#include <QTransform>

namespace {

// A picture of a page as it would look now, with its background and children.
void renderPage(QWidget *page, QPixmap &picture, const QSize &size)
{
    picture = QPixmap(size);
    picture.fill(Qt::transparent);
    // With no page the picture stays fully transparent, so an empty stack can still be animated
    // from.
    if (page != nullptr)
        page->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

} // namespace

TranStackedWidget::TranStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
    , m_pAnimation(new QPropertyAnimation(this, "widthVal", this))
    , m_nextPixmap(size())
    , m_currentPixmap(size())
{
    connect(m_pAnimation, &QPropertyAnimation::valueChanged, this, &TranStackedWidget::valChanged);
    connect(m_pAnimation, &QPropertyAnimation::finished, this, &TranStackedWidget::slot_animDone);
}

TranStackedWidget::~TranStackedWidget() = default;

void TranStackedWidget::rotate(int index)
{
    // A second call during a run is dropped, not queued, because it would replace the pictures and
    // the target index that paintEvent() is using.
    if (index == currentIndex() || m_bRunning || widget(index) == nullptr)
        return;
    m_bRunning = true;
    m_nNextIndex = index;
    const float width = static_cast<float>(geometry().width());
    m_pAnimation->setStartValue(index != 0 ? 0.0f : width);
    m_pAnimation->setEndValue(index != 0 ? width : 0.0f);

    // The size is kept for the whole run, so the drawing matches the pictures taken now even if
    // the widget is resized meanwhile.
    m_rect = geometry();
    QWidget *target = widget(index);
    // A page that has not been shown yet may have another size, so it gets the stack's size before
    // its picture is taken.
    target->resize(size());
    target->update();
    renderPage(target, m_nextPixmap, size());
    renderPage(currentWidget(), m_currentPixmap, size());

    m_pAnimation->setEasingCurve(QEasingCurve::OutQuart);
    m_pAnimation->setDuration(m_nDuration);
    m_pAnimation->start();
    // Hidden only after its picture was taken. As a child widget it would otherwise cover what
    // paintEvent() draws on the stack.
    if (QWidget *current = currentWidget())
        current->hide();
}

void TranStackedWidget::setDuration(int milliseconds)
{
    m_nDuration = milliseconds;
}

void TranStackedWidget::paintEvent(QPaintEvent *event)
{
    if (!m_bRunning) {
        QStackedWidget::paintEvent(event);
        return;
    }
    const int v = static_cast<int>(m_widthVal);
    const int w = m_rect.width();
    const int h = m_rect.height();
    // Going from page 0 to 1, the value grows from 0 to the width and the new page pushes in from
    // the left; going from 1 to 0 it shrinks and the new page enters from the right.
    const bool forward = currentIndex() <= m_nNextIndex;
    const QPixmap &left = forward ? m_nextPixmap : m_currentPixmap;
    const QPixmap &right = forward ? m_currentPixmap : m_nextPixmap;
    QPainter painter(this);
    // The two pictures meet at x = v. With w = 400 and v = 100, the last 100 columns of the left
    // picture fill x 0 to 99 and the first 300 columns of the right one fill the rest.
    painter.drawPixmap(0, 0, left, w - v, 0, v, h);
    painter.drawPixmap(v, 0, right, 0, 0, w - v, h);
}

void TranStackedWidget::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    // The stacked layout sizes only its current page, so the page being switched to is sized here.
    // An index without a page is skipped.
    if (QWidget *page = widget(m_nNextIndex))
        page->setGeometry(0, 0, frameRect().width(), frameRect().height());
}

void TranStackedWidget::valChanged(const QVariant &)
{
    update();
}

void TranStackedWidget::slot_animDone()
{
    // Cleared before the switch so that the repaint it causes goes through the normal painting
    // again.
    m_bRunning = false;
    setCurrentIndex(m_nNextIndex);
    if (currentIndex() == 1)
        emit signal_RotateStackedWidget_Finished();
}

RotateStackedWidget::RotateStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
    , m_currentPixmap(size())
    , m_nextPixmap(size())
{}

RotateStackedWidget::~RotateStackedWidget() = default;

void RotateStackedWidget::rotate(int index)
{
    // Unlike the sliding stack, this one accepts the index already shown and turns the page onto
    // itself.
    if (m_bRunning || index < 0 || index > count() - 1)
        return;
    m_nNextIndex = index;
    widget(index)->resize(frameRect().size());

    auto *animation = new QPropertyAnimation(this, "rotateVal", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(0.0f);
    animation->setEndValue(180.0f);
    connect(animation, &QPropertyAnimation::valueChanged, this, &RotateStackedWidget::valChanged);
    connect(animation, &QPropertyAnimation::finished, this, &RotateStackedWidget::slot_animDone);

    QWidget *current = currentWidget();
    renderPage(current, m_currentPixmap, size());
    renderPage(widget(index), m_nextPixmap, size());
    if (current != nullptr)
        current->hide();
    m_bRunning = true;
    // Each turn has its own animation object, which deletes itself at the end; m_bRunning keeps
    // two from existing side by side.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void RotateStackedWidget::paintEvent(QPaintEvent *event)
{
    if (!m_bRunning) {
        QStackedWidget::paintEvent(event);
        return;
    }
    const int half = width() / 2;
    const bool firstHalf = m_rotateVal <= 91.0f;
    QTransform transform;
    transform.translate(half, 0);
    // The picture turns about the vertical line through the middle. Past the edge-on position the
    // new page takes over with half a turn added, so it is not mirrored: 135 is drawn as 315, and
    // the final 180 as 360, flat and facing front.
    transform.rotate(firstHalf ? m_rotateVal : m_rotateVal + 180.0f, Qt::YAxis);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawPixmap(-half, 0, firstHalf ? m_currentPixmap : m_nextPixmap);
}

void RotateStackedWidget::resizeEvent(QResizeEvent *event)
{
    QStackedWidget::resizeEvent(event);
    if (QWidget *page = widget(m_nNextIndex))
        page->setGeometry(0, 0, frameRect().width(), frameRect().height());
}

void RotateStackedWidget::valChanged(const QVariant &)
{
    update();
}

void RotateStackedWidget::slot_animDone()
{
    m_bRunning = false;
    m_rotateVal = 0.0f;
    QWidget *target = widget(m_nNextIndex);
    // Needed when the target is already the current page: setCurrentWidget() then changes nothing,
    // and the page hidden by rotate() would stay hidden.
    target->show();
    target->raise();
    setCurrentWidget(target);
    update();
    if (currentIndex() == 1)
        emit signal_RotateStackedWidget_Finished();
}

AnimatWidget::AnimatWidget(QObject *parent)
    : QObject(parent)
    , m_pAnimation(new QPropertyAnimation(this, "OpacityValue", this))
{
    connect(m_pAnimation, &QPropertyAnimation::finished, this, &AnimatWidget::slot_animDone);
}

AnimatWidget::~AnimatWidget() = default;

void AnimatWidget::setWidget(QWidget *window)
{
    m_pWidget = window;
}

void AnimatWidget::setStart(SHOW_WIDGET_STAT change, int duration)
{
    m_eStat = change;
    if (change == WIDGET_HIDE || change == WIDGET_MINIMIZED) {
        m_pAnimation->setStartValue(1.0f);
        m_pAnimation->setEndValue(0.0f);
        m_pAnimation->setEasingCurve(QEasingCurve::InQuint);
    } else {
        // The window has to be on screen before a fade-in can be seen, so it is shown first and
        // then set to the opacity the fade starts from.
        if (m_pWidget != nullptr) {
            if (change == WIDGET_SHOW_NORMAL)
                m_pWidget->showNormal();
            else if (change == WIDGET_SHOW_MAXIMIZED)
                m_pWidget->showMaximized();
            else
                m_pWidget->show();
            m_pWidget->setWindowOpacity(0.3);
        }
        m_pAnimation->setStartValue(0.3f);
        m_pAnimation->setEndValue(1.0f);
        m_pAnimation->setEasingCurve(QEasingCurve::OutQuint);
    }
    m_pAnimation->setDuration(duration);
    m_pAnimation->start();
}

void AnimatWidget::setOpacityValue(float value)
{
    m_opacity = value;
    if (m_pWidget != nullptr)
        m_pWidget->setWindowOpacity(value);
}

void AnimatWidget::slot_animDone()
{
    // Only the two fade-outs have work left at the end; a fade-in showed its window at the start.
    if (m_pWidget == nullptr || (m_eStat != WIDGET_HIDE && m_eStat != WIDGET_MINIMIZED))
        return;
    if (m_eStat == WIDGET_HIDE)
        m_pWidget->hide();
    else
        m_pWidget->showMinimized();
    // Out of sight by now, the window gets its full opacity back, so a later show without a fade
    // does not bring up an invisible window.
    m_pWidget->setWindowOpacity(1.0);
}

LineAnimation::LineAnimation(QObject *target, QByteArray propertyName)
    : QPropertyAnimation(target, propertyName)
{}

LineAnimation::~LineAnimation() = default;

void LineAnimation::startLineAnimation(QPoint from, QPoint to, int duration, int loopCount, QEasingCurve curve)
{
    if (m_bRunning)
        return;
    setEasingCurve(curve);
    setStartValue(from);
    setEndValue(to);
    setDuration(duration);
    setLoopCount(loopCount);
    // The object deletes itself once it stops, so an instance serves one run and must not be used
    // after it.
    start(QAbstractAnimation::DeleteWhenStopped);
    m_bRunning = true;
}

void LineAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    // Pausing leaves the flag set, so startLineAnimation() also ignores calls while the animation
    // is paused.
    if (newState == QAbstractAnimation::Stopped)
        m_bRunning = false;
}
