// The fixed texts of the nine captioned windows, as data: each window applies
// the entries of its procedure to its controls when it loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace postrel {

enum class CaptionKind { Caption, Menu, Tooltip, ButtonTip, Column, DropDown, Tab };

struct CaptionEntry {
  const char* procedure;  // "SetCaptionsMail", ...
  CaptionKind kind;
  const char* control;    // "(window)" for the window's own caption; "bar.key" for a keyed button
  int index;              // item, button, column or tab index; -1 when none
  unsigned textId;
  bool stripped;          // every "&" removed
};

const std::vector<CaptionEntry>& CaptionList();
std::vector<CaptionEntry> CaptionsOf(std::string_view procedure);
std::string CaptionText(const CaptionEntry& entry);

}  // namespace postrel
