#include "error_hint.h"

#include "profile_pane/profile_pane.h"
#include "profile_pane_form.h"

#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

ErrorHint::ErrorHint(ProfilePane *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::error_hint>())
{
    ui->setupUi(this);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("error_hint")));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::NoDropShadowWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);
}

ErrorHint::~ErrorHint() = default;

void ErrorHint::setText(QString text)
{
    ui->label_content->setText(text);
    // 180 wide, or wider when the text (at the screen's font size) needs it:
    // the text with a little room after it, and never less than the label's
    // own measure (its padding and the text's overhang, which grow with the
    // font: at 200 % the last character stood on the border), less the pixel
    // that measure rounds up.
    ui->label_content->ensurePolished();
    const int textWidth =
        qMax(ui->label_content->fontMetrics().horizontalAdvance(text) + 12, ui->label_content->sizeHint().width() - 1);
    const int needed = ui->label_hintImage->width() + textWidth + 6;
    setFixedWidth(qMax(180, needed));
    adjustSize();
}

QString ErrorHint::text() const
{
    return ui->label_content->text();
}
