/*
 * Shows a percentage label on a slider while the mouse is over it. The label is a child of the
 * slider and starts hidden; entering and leaving only switch its visibility, so its text and place
 * are kept up even while it can't be seen. setTxtValue and setShowHorizontal both end in
 * placeLabel, which picks the axis and offset from the stored m_ePos.
 */
#include "widget_kit/base_slider.h"

#include "skin_registry.h"

#include <QLabel>

BaseSlider::BaseSlider(QWidget *parent)
    : QSlider(parent)
{
    skin_registry::installFontSubstitutes();
    m_pValueLabel = new QLabel(this);
    m_pValueLabel->setFixedSize(30, 20);
    // Without this the label would not paint the Window brush set below, and the slider would show
    // through behind the text.
    m_pValueLabel->setAutoFillBackground(true);
    QFont font = m_pValueLabel->font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    m_pValueLabel->setFont(font);
    QPalette palette = m_pValueLabel->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(70, 75, 94), Qt::SolidPattern));
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    m_pValueLabel->setPalette(palette);
    m_pValueLabel->setAlignment(Qt::AlignCenter);
    m_pValueLabel->hide();
    m_pValueLabel->move(width(), -4);
}

BaseSlider::~BaseSlider() = default;

void BaseSlider::setTxtValue(int value)
{
    // 99 reads as "100%", while 98 still reads "98%".
    m_pValueLabel->setText(QStringLiteral("%1%").arg(value == 99 ? 100 : value));
    // The place comes from the slider's own value, not from the argument, so the slider must
    // already hold the new value.
    placeLabel(this->value());
}

void BaseSlider::setShowHorizontal(YBClassRoomHelp::SHOWSLIDERPOS position)
{
    m_ePos = position;
    switch (m_ePos) {
    case YBClassRoomHelp::SLIDER_ABOVE:
        // Placed once as if at full value.
        placeLabel(100);
        break;
    case YBClassRoomHelp::SLIDER_ABOVE_HIGHER:
        placeLabel(value());
        break;
    case YBClassRoomHelp::SLIDER_LEFT:
    case YBClassRoomHelp::SLIDER_RIGHT:
        m_pValueLabel->setFixedSize(20, 20);
        placeLabel(value());
        break;
    }
}

void BaseSlider::placeLabel(int value)
{
    const int span = maximum() - minimum();
    if (span == 0)
        return; // an empty range has no place for the handle
    // Multiplying before dividing keeps the integer result exact enough: 200 free pixels at value
    // 50 of 100 give 100, where 50 / 100 first would give 0.
    const int alongWidth = (width() - m_pValueLabel->width()) * value / span;
    // y grows downward, so the value is counted from the maximum: 100 free pixels at 75 of 0 to
    // 100 put the label at 25.
    const int alongHeight = (height() - m_pValueLabel->height()) * (maximum() - value) / span;
    switch (m_ePos) {
    case YBClassRoomHelp::SLIDER_ABOVE:
        m_pValueLabel->move(alongWidth, -4);
        break;
    case YBClassRoomHelp::SLIDER_ABOVE_HIGHER:
        m_pValueLabel->move(alongWidth, -6);
        break;
    case YBClassRoomHelp::SLIDER_LEFT:
        m_pValueLabel->move(-10, alongHeight);
        break;
    case YBClassRoomHelp::SLIDER_RIGHT:
        m_pValueLabel->move(20, alongHeight);
        break;
    }
}

void BaseSlider::enterEvent(QEvent *)
{
    m_pValueLabel->show();
}

void BaseSlider::leaveEvent(QEvent *)
{
    m_pValueLabel->hide();
}
