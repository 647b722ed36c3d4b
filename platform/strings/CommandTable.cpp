/*
 * Turns the line-based resource text into maps of menus, accelerator tables and toolbars, then
 * answers what these and the string table say about one command. Parse walks the text once, with
 * the current section and a stack of open popups deciding where a line goes; Info later searches
 * the finished trees, keys and buttons. A registry keyed by language holds the program's tables,
 * so RegisterCommandTable fills what CommandTable hands out. Which table that is follows the
 * language set in the string table, with French behind it.
 */
#include "platform/strings/CommandTable.h"

#include <charconv>

#include "platform/strings/StringTable.h"

namespace platform::strings {

namespace {

// Popups nest a few levels at most; a deeper resource is broken.
constexpr std::size_t kMaxDepth = 8;

std::string Unescape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[++i];
      r += n == 'n' ? '\n' : n == 't' ? '\t' : n;
    } else {
      r += s[i];
    }
  }
  return r;
}

// The whole word must be digits that fit an unsigned: "12x" stops from_chars at the x and fails
// the pointer test. `value` may have been written even then, so use it after true only.
bool ParseNumber(std::string_view word, unsigned& value) {
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && ptr == word.data() + word.size() && !word.empty();
}

// The first word of `line` and the rest after one blank.
std::pair<std::string_view, std::string_view> Split(std::string_view line) {
  const auto blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, {}};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

// Goes depth first in reading order, so of two items with the same id the earlier one wins, even
// inside a nested popup. The result points into `entries` and is good as long as they stay
// unchanged.
const CMenuEntry* FindItem(const std::vector<CMenuEntry>& entries, unsigned id) {
  for (const CMenuEntry& entry : entries) {
    if (entry.type == CMenuEntry::Type::Item && entry.id == id) return &entry;
    if (entry.type == CMenuEntry::Type::Popup)
      if (const CMenuEntry* found = FindItem(entry.entries, id)) return found;
  }
  return nullptr;
}

}  // namespace

bool CCommandTable::Parse(std::string_view text, std::string* error) {
  enum class Section { None, Menu, Accelerators, Toolbar };
  Section section = Section::None;
  std::vector<CMenuEntry>* menu = nullptr;
  // Each pointer is to the last entry of its parent's vector. While a popup is open, new entries
  // go into it and not into its parent, so no parent vector grows and the pointers hold.
  std::vector<CMenuEntry*> open;  // popups not yet closed
  std::vector<CAcceleratorEntry>* keys = nullptr;
  std::vector<unsigned>* buttons = nullptr;
  int lineNo = 0;
  // Entries stored before the bad line stay in the table; a failure rolls nothing back.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // text.
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto [word, rest] = Split(line);
    unsigned number = 0;
    if (word == "menu" || word == "accelerators" || word == "toolbar") {
      if (!open.empty()) return fail("popup not closed before " + std::string(word));
      if (!ParseNumber(rest, number)) return fail("no number after " + std::string(word));
      if (word == "menu") {
        section = Section::Menu;
        // Map nodes don't move when others are added, so the pointer lasts. A number met again
        // starts over empty instead of adding to its earlier entries.
        menu = &m_menus[number];
        menu->clear();
      } else if (word == "accelerators") {
        section = Section::Accelerators;
        keys = &m_accelerators[number];
        keys->clear();
      } else {
        section = Section::Toolbar;
        buttons = &m_toolbars[number];
        buttons->clear();
      }
      continue;
    }
    switch (section) {
      case Section::None: return fail("entry outside a menu, toolbar or table");
      case Section::Menu: {
        std::vector<CMenuEntry>& into = open.empty() ? *menu : open.back()->entries;
        if (word == "popup") {
          // With eight popups open the ninth is refused, which also bounds the recursion in
          // FindItem.
          if (open.size() >= kMaxDepth) return fail("popups nested too deep");
          CMenuEntry popup;
          popup.type = CMenuEntry::Type::Popup;
          popup.text = Unescape(rest);
          into.push_back(std::move(popup));
          // Taken after the push, since the push may move the vector's elements. The next lines go
          // into this popup until its end.
          open.push_back(&into.back());
        } else if (word == "end") {
          if (open.empty()) return fail("end without popup");
          open.pop_back();
        } else if (word == "-") {
          if (open.empty()) return fail("separator outside a popup");
          into.push_back(CMenuEntry{CMenuEntry::Type::Separator, 0, {}, CommandKind::Normal, {}});
        } else {
          if (open.empty()) return fail("item outside a popup");
          CMenuEntry item;
          std::string_view idText = word;
          if (const auto colon = word.find(':'); colon != std::string_view::npos) {
            const std::string_view kind = word.substr(colon + 1);
            if (kind == "check")
              item.kind = CommandKind::Check;
            else if (kind == "radio")
              item.kind = CommandKind::Radio;
            else
              return fail("unknown kind " + std::string(kind));
            idText = word.substr(0, colon);
          }
          // 0 is refused because it is the id separators carry. By now "32837:check" has been cut
          // to "32837".
          if (!ParseNumber(idText, item.id) || item.id == 0) return fail("no command id in \"" + std::string(line) + "\"");
          item.text = Unescape(rest);
          into.push_back(std::move(item));
        }
        break;
      }
      case Section::Accelerators: {
        if (!ParseNumber(rest, number) || number == 0 || word.empty()) return fail("no \"<key> <id>\"");
        keys->push_back({std::string(word), number});
        break;
      }
      case Section::Toolbar: {
        std::string_view buttonsText = line;
        // "57600 - 32837" becomes 57600, 0, 32837. Doubled blanks give empty words, which are
        // passed over, and a further line adds to the same toolbar.
        while (!buttonsText.empty()) {
          const auto [button, more] = Split(buttonsText);
          buttonsText = more;
          if (button.empty()) continue;
          if (button == "-") {
            buttons->push_back(0);
          } else if (!ParseNumber(button, number) || number == 0) {
            return fail("no button id \"" + std::string(button) + "\"");
          } else {
            buttons->push_back(number);
          }
        }
        break;
      }
    }
  }
  if (!open.empty()) return fail("popup not closed at the end");
  return true;
}

const std::vector<CMenuEntry>* CCommandTable::Menu(unsigned id) const {
  const auto it = m_menus.find(id);
  return it == m_menus.end() ? nullptr : &it->second;
}

const CMenuEntry* CCommandTable::Popup(unsigned id, std::size_t index) const {
  const std::vector<CMenuEntry>* menu = Menu(id);
  if (!menu) return nullptr;
  // The index counts down over popups alone: with index 1, the first popup takes it to 0 and the
  // second one matches.
  for (const CMenuEntry& entry : *menu)
    if (entry.type == CMenuEntry::Type::Popup && index-- == 0) return &entry;
  return nullptr;
}

const std::vector<CAcceleratorEntry>* CCommandTable::Accelerators(unsigned id) const {
  const auto it = m_accelerators.find(id);
  return it == m_accelerators.end() ? nullptr : &it->second;
}

const std::vector<unsigned>* CCommandTable::Toolbar(unsigned id) const {
  const auto it = m_toolbars.find(id);
  return it == m_toolbars.end() ? nullptr : &it->second;
}

CCommandInfo CCommandTable::Info(unsigned id) const {
  CCommandInfo info;
  info.id = id;
  info.prompt = StatusPrompt(id);
  info.tooltip = Tooltip(id);
  const CMenuEntry* item = nullptr;
  // A number in the order that has no menu is passed over, and once an item is found the later
  // menus are not searched.
  for (unsigned menu : m_textOrder)
    if (const auto* entries = Menu(menu); entries && !item) item = FindItem(*entries, id);
  for (const auto& [number, entries] : m_menus)
    if (!item) item = FindItem(entries, id);
  if (item) {
    info.known = true;
    info.text = item->text;
    info.kind = item->kind;
    if (const auto tab = item->text.find('\t'); tab != std::string::npos) info.key = item->text.substr(tab + 1);
  }
  bool keyed = false;
  // A key from these tables replaces the shortcut taken from the menu text; `keyed` keeps the
  // first match, in table number order.
  for (const auto& [number, entries] : m_accelerators)
    for (const CAcceleratorEntry& key : entries)
      if (key.id == id && !keyed) {
        info.known = keyed = true;
        info.key = key.key;
      }
  // A button makes the command known but gives it no text or key.
  for (const auto& [number, ids] : m_toolbars)
    for (unsigned button : ids)
      if (button == id) info.known = true;
  return info;
}

namespace {

struct Registry {
  std::map<int, CCommandTable> byLanguage;
};

Registry& Tables() {
  static Registry registry;
  return registry;
}

}  // namespace

bool RegisterCommandTable(int language, std::string_view text, std::string* error) {
  return Tables().byLanguage[language].Parse(text, error);
}

// The reference holds while other languages are added, as map nodes stay put, and ends with
// ClearCommandTables.
CCommandTable& CommandTable(int language) { return Tables().byLanguage[language]; }

void ClearCommandTables() { Tables().byLanguage.clear(); }

CCommandTable& CommandTable() {
  auto& tables = Tables().byLanguage;
  // Looks with find, because operator[] would create an empty table that then hides the French
  // one.
  if (const auto it = tables.find(GetLanguage()); it != tables.end()) return it->second;
  return tables[kLangFrench];
}

}  // namespace platform::strings
