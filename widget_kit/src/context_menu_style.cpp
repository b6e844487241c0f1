#include "context_menu_style.h"

namespace context_menu_style {

namespace {

const char kItemRules[] = "QMenu::item{padding: 2px 25px 2px 20px;border:none;background:#ffffff;color:#404345;}"
                          "\t\t\t\t\t\t"
                          "QMenu::item::disabled{padding: 2px 25px 2px 20px;background:#ffffff;border:none;"
                          "color:#a0a0a0;}";
const char kSelectedRule[] = "QMenu::item:selected{border-color:none;background:#1a6fe3;color:#ffffff;}";

} // namespace

QString chatMenu()
{
    return QLatin1String("border-image:url(:/Login/Backplane);border-width:1px; border-radius:2px;}\t\t\t\t\t\t") +
           QLatin1String(kItemRules) + QLatin1String("\t\t\t\t\t\t\t\t\t\t\t\t ") + QLatin1String(kSelectedRule);
}

QString plainMenu()
{
    return QLatin1String("border-width:1px; border-radius:2px;}\t\t\t\t\t\t") + QLatin1String(kItemRules) +
           QLatin1String("\t\t\t\t\t\t") + QLatin1String(kSelectedRule);
}

} // namespace context_menu_style
