// A program's menus, toolbars and accelerator tables by number, in French
// and English, as its resources had them, and what they say about each
// command: text, status prompt, tooltip, key and kind. No toolkit here;
// platform/ui builds the menus, toolbars and keys from it.
//
// Resource text, one entry a line ('#' starts a comment line):
//   menu <n>                 a menu; its popups follow
//   popup <text>             a popup (nested popups allowed), closed by
//   end
//   <id> <text>              an item; <id>:check or <id>:radio for its kind
//   -                        a separator
//   accelerators <n>         a table; its keys follow, "<key> <id>" a line,
//                            keys written "Ctrl+Shift+V", "Alt+Back", "F4"
//   toolbar <n>              a toolbar; its buttons follow on one line,
//                            ids and "-" for a separator
// Texts may hold \t (before the shortcut shown), \n and \\.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::strings {

enum class CommandKind { Normal, Check, Radio };

struct CMenuEntry {
  enum class Type { Item, Separator, Popup };
  Type type = Type::Item;
  unsigned id = 0;
  std::string text;
  CommandKind kind = CommandKind::Normal;
  std::vector<CMenuEntry> entries;  // a popup's
};

struct CAcceleratorEntry {
  std::string key;  // "Ctrl+B"
  unsigned id = 0;
};

// What the resources say about one command.
struct CCommandInfo {
  unsigned id = 0;
  std::string text;     // menu text, shortcut after the tab
  std::string prompt;   // status-bar prompt (string table, before the line feed)
  std::string tooltip;  // string table, after the line feed
  std::string key;      // first key of the first accelerator table with it, else the menu text's
  CommandKind kind = CommandKind::Normal;
  bool known = false;   // some menu, toolbar or table names it
};

class CCommandTable {
 public:
  // Adds the entries of `text`; false with the line and reason in `error`.
  bool Parse(std::string_view text, std::string* error = nullptr);

  // A menu's top-level popups; null when the resources have no such menu.
  const std::vector<CMenuEntry>* Menu(unsigned id) const;
  // Popup `index` of menu `id` (the context menus use their first).
  const CMenuEntry* Popup(unsigned id, std::size_t index) const;
  const std::vector<CAcceleratorEntry>* Accelerators(unsigned id) const;
  // Buttons left to right, 0 for a separator.
  const std::vector<unsigned>* Toolbar(unsigned id) const;

  // Menus whose texts win, first first (the others follow in number order).
  void SetTextOrder(std::vector<unsigned> menus) { m_textOrder = std::move(menus); }
  CCommandInfo Info(unsigned id) const;

  bool Empty() const { return m_menus.empty() && m_accelerators.empty() && m_toolbars.empty(); }

 private:
  std::map<unsigned, std::vector<CMenuEntry>> m_menus;
  std::map<unsigned, std::vector<CAcceleratorEntry>> m_accelerators;
  std::map<unsigned, std::vector<unsigned>> m_toolbars;
  std::vector<unsigned> m_textOrder;
};

// The program's tables per language (kLangFrench, kLangEnglish).
bool RegisterCommandTable(int language, std::string_view text, std::string* error = nullptr);
void ClearCommandTables();
// The table of the string tables' current language, French when it has none.
CCommandTable& CommandTable();
// The table of `language`, made empty on first use.
CCommandTable& CommandTable(int language);

}  // namespace platform::strings
