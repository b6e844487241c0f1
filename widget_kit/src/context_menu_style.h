#pragma once

#include <QString>

// Style sheets of the cut, copy and paste menus of the text fields.
namespace context_menu_style {

// The chat view and chat input.
QString chatMenu();
// The plain text editor and the line edit.
QString plainMenu();

} // namespace context_menu_style
