#include "context_menu_style.h"

namespace context_menu_style {

namespace {

// White items, grey when disabled, the accent colour under the mouse.
const char kItemRules[] = "QMenu::item{padding: 2px 25px 2px 20px;border:none;background:#ffffff;color:#404345;}"
                          "QMenu::item:disabled{padding: 2px 25px 2px 20px;background:#ffffff;border:none;"
                          "color:#a0a0a0;}"
                          "QMenu::item:selected{border-color:none;background:#1a6fe3;color:#ffffff;}";

} // namespace

QString chatMenu()
{
    // The chat fields' menus once carried a background picture; a thin border
    // on white gives them the same frame without one.
    return QLatin1String("QMenu{background:#ffffff;border:1px solid #d9d9d9;border-radius:2px;}") +
           QLatin1String(kItemRules);
}

QString plainMenu()
{
    return QLatin1String("QMenu{border-width:1px;border-radius:2px;}") + QLatin1String(kItemRules);
}

} // namespace context_menu_style
