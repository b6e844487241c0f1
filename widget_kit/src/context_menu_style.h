#pragma once

#include <QString>

// Style sheets of the cut, copy and paste menus of the chat and plain text
// fields. The chat fields' sheet names a background picture that no skin
// supplies; the menu then keeps its plain background.
namespace context_menu_style {

QString chatMenu();
QString plainMenu();

} // namespace context_menu_style
