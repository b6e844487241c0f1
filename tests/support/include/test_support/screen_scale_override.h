#pragma once

// Sets the interface scale the windows read (1.5 for a 150 % screen) for the
// life of this object and puts the previous one back after it. Header-only:
// a test that uses it links widget_kit.

#include <widget_kit/auto_resize.h>

namespace lumo_test {

class ScreenScaleOverride
{
public:
    explicit ScreenScaleOverride(float scale)
    {
        AutoResize::GetInstance()->getScreenScale(m_saved);
        AutoResize::GetInstance()->setScale(nullptr, scale);
    }
    ~ScreenScaleOverride() { AutoResize::GetInstance()->setScale(nullptr, m_saved); }
    ScreenScaleOverride(const ScreenScaleOverride &) = delete;
    ScreenScaleOverride &operator=(const ScreenScaleOverride &) = delete;

private:
    float m_saved = 1.0f;
};

} // namespace lumo_test
