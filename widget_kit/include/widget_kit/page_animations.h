#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QEasingCurve>
#include <QPixmap>
#include <QPoint>
#include <QPropertyAnimation>
#include <QStackedWidget>

// Pages that slide sideways when the page changes: going forward the new page
// enters from the left and pushes the old one out to the right; going back
// to page 0 the old page leaves to the left.
class WIDGET_KIT_EXPORT TranStackedWidget : public QStackedWidget
{
    Q_OBJECT
    Q_PROPERTY(float widthVal READ widthVal WRITE setWidthVal)
public:
    explicit TranStackedWidget(QWidget *parent);
    ~TranStackedWidget() override;

    // Slides to the page; ignored for the current page or while sliding.
    void rotate(int index);
    void setDuration(int milliseconds);

    float widthVal() const { return m_widthVal; }
    void setWidthVal(float value) { m_widthVal = value; }

signals:
    // A change that ended on page 1.
    void signal_RotateStackedWidget_Finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void valChanged(const QVariant &value);
    void slot_animDone();

private:
    QPropertyAnimation *m_pAnimation = nullptr;
    int m_nDuration = 350;
    bool m_bRunning = false;
    float m_widthVal = 0.0f;
    int m_nNextIndex = 0;
    QRect m_rect;
    QPixmap m_nextPixmap;
    QPixmap m_currentPixmap;
};

// Pages that flip about the vertical centre line when the page changes.
class WIDGET_KIT_EXPORT RotateStackedWidget : public QStackedWidget
{
    Q_OBJECT
    Q_PROPERTY(float rotateVal READ rotateVal WRITE setRotateVal)
public:
    explicit RotateStackedWidget(QWidget *parent);
    ~RotateStackedWidget() override;

    // Flips to the page (500 ms); ignored while flipping or for an index out
    // of range.
    void rotate(int index);

    float rotateVal() const { return m_rotateVal; }
    void setRotateVal(float degrees) { m_rotateVal = degrees; }

signals:
    void signal_RotateStackedWidget_Finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void valChanged(const QVariant &value);
    void slot_animDone();

private:
    float m_rotateVal = 0.0f;
    bool m_bRunning = false;
    int m_nNextIndex = 0;
    QPixmap m_currentPixmap;
    QPixmap m_nextPixmap;
};

// The change AnimatWidget makes to its window.
enum SHOW_WIDGET_STAT {
    WIDGET_HIDE = 0,          // fade out, then hide
    WIDGET_MINIMIZED = 1,     // fade out, then minimise
    WIDGET_SHOW = 2,          // show, then fade in
    WIDGET_SHOW_NORMAL = 3,   // show normal, then fade in
    WIDGET_SHOW_MAXIMIZED = 4 // show maximised, then fade in
};

// Fades a window in or out while it is shown, hidden or minimised.
class WIDGET_KIT_EXPORT AnimatWidget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float OpacityValue READ getOpacityValue WRITE setOpacityValue)
public:
    explicit AnimatWidget(QObject *parent);
    ~AnimatWidget() override;

    void setWidget(QWidget *window);
    void setStart(SHOW_WIDGET_STAT change, int duration);

public slots:
    float getOpacityValue() const { return m_opacity; }
    void setOpacityValue(float value);

private slots:
    void slot_animDone();

private:
    float m_opacity = 1.0f;
    QPropertyAnimation *m_pAnimation = nullptr;
    QWidget *m_pWidget = nullptr;
    SHOW_WIDGET_STAT m_eStat = WIDGET_SHOW;
};

// Moves a point-valued property (a widget's "pos", say) from one point to
// another, once at a time; deletes itself when done.
class WIDGET_KIT_EXPORT LineAnimation : public QPropertyAnimation
{
    Q_OBJECT
public:
    LineAnimation(QObject *target, QByteArray propertyName);
    ~LineAnimation() override;

    // Ignored while a run is going on.
    void startLineAnimation(QPoint from, QPoint to, int duration, int loopCount, QEasingCurve curve);

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;

private:
    bool m_bRunning = false;
};
