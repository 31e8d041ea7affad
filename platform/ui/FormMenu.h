#pragma once
// A form's main menu shown as a menu bar at the top of the form (the
// layout's menu bar when the form has a layout). The bar's menus are filled
// from the item tree each time they open, so captions, visibility and the
// enabled state are always the items' own. The window menu also lists the
// form's MDI children, the active one ticked; choosing one activates it.
#include <QString>

class QMenu;
class QMenuBar;
class TForm;
class TMainMenu;
class TMenuItem;

// The menu the form shows (null when none).
TMainMenu* FormMenu(const TForm* Form);
// Shows Menu as the form's bar; null takes the bar away.
void SetFormMenu(TForm* Form, TMainMenu* Menu);
TMenuItem* FormWindowMenu(const TForm* Form);
void SetFormWindowMenu(TForm* Form, TMenuItem* Item);
// The form's bar (null until a menu was set); shown only while it has a menu.
QMenuBar* FormMenuBar(const TForm* Form);
// Fills Menu with what Item holds now (the window list for the window menu).
void FillFormMenu(const TForm* Form, QMenu* Menu, TMenuItem* Item);
