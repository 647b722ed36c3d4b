// The clipboard with private formats registered by name, as the programs
// exchange questions, responses, routings and screen elements: within one
// program and between programs of the suite running at the same time (the
// X11 clipboard; a format's name is its identity across programs). The
// bytes put are the bytes read, exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

// The system's Unicode text format; its bytes here are UTF-8.
inline constexpr unsigned CF_UNICODETEXT = 13;

// The same name gives the same id for the life of the program; 0 for an
// empty name. Ids of registered formats start at 0xC000, as the system's.
unsigned RegisterClipboardFormat(const std::string& name);
// The name of a registered format; empty for an unknown id.
std::string ClipboardFormatName(unsigned format);

struct CClipboardItem {
  unsigned format = 0;
  std::vector<std::uint8_t> bytes;
};

// Empties the clipboard and puts all the items at once. False, with the
// reason in `error`, when the clipboard cannot be opened or takes nothing.
bool SetClipboardData(const std::vector<CClipboardItem>& items, std::string* error = nullptr);
bool IsClipboardFormatAvailable(unsigned format);
// The bytes of one format; false when the clipboard lacks it or is busy.
bool GetClipboardData(unsigned format, std::vector<std::uint8_t>& bytes);
// Empties the clipboard (only what this program put).
void EmptyClipboard();

}  // namespace platform::ui
