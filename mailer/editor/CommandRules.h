// When each command of the main window's menus, tool bars and pop-ups can act:
// a command that cannot act on what is open is greyed, never silently inert.
#pragma once

#include <string_view>

namespace postrel {

enum class CommandNeed {
  Always,         // acts with no mail open
  Mail,           // acts on the active mail window
  HtmlMail,       // acts on an active mail in HTML mode
  FieldSelected,  // acts on the field selected in the active mail's field list
  Mailing,        // acts on the active mail, and writes its tracking into its list
  TaskArea,       // needs the desktop's notification area
  NotBuilt,       // its window is not part of the program yet
};

// What the windows hold when a command's state is asked.
struct CommandState {
  bool hasMail = false;
  bool isHtml = false;
  bool fieldSelected = false;
  // The mailing would note its tracking in the active mail's list, which
  // this user cannot write.
  bool trackingUnwritable = false;
  bool taskArea = false;
};

// The need of a menu item or tool bar button by its form name ("mnuBold",
// "cmdBold"); an unknown name is NotBuilt.
CommandNeed NeedOf(std::string_view name);
bool IsCommandEnabled(std::string_view name, const CommandState& state);

}  // namespace postrel
