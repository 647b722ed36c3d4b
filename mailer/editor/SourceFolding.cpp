#include "mailer/editor/SourceFolding.h"

#include <algorithm>

namespace postrel {

bool FoldLongLines(std::wstring& text) {
  if (text.find(kFoldMark) != std::wstring::npos) return false;
  bool folded = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    if (end - start > kFoldLongLine) {
      for (std::size_t at = start + kFoldPiece; at < end; at += kFoldPiece) {
        const std::size_t space = text.find(L' ', at);
        if (space == std::wstring::npos || space >= end) break;
        text[space] = kFoldMark;
        folded = true;
        at = space;
      }
    }
    start = end + 1;
  }
  return folded;
}

void UnfoldText(std::wstring& text) { std::replace(text.begin(), text.end(), kFoldMark, L' '); }

}  // namespace postrel
