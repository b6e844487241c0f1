#pragma once

#include <widget_kit/slider_position.h>
#include <widget_kit/widget_kit_export.h>

#include <QSlider>

class QLabel;

// A slider with a percentage label that follows the handle while the mouse is
// over the slider.
class WIDGET_KIT_EXPORT BaseSlider : public QSlider
{
    Q_OBJECT
public:
    explicit BaseSlider(QWidget *parent);
    ~BaseSlider() override;

    // Shows `value` as a percentage (99 reads 100) and places the label at the
    // slider's current value.
    void setTxtValue(int value);
    void setShowHorizontal(YBClassRoomHelp::SHOWSLIDERPOS position);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void placeLabel(int value);

    QLabel *m_pValueLabel = nullptr;
    YBClassRoomHelp::SHOWSLIDERPOS m_ePos = YBClassRoomHelp::SLIDER_ABOVE;
};
