#include "mailer/editor/FindReplace.h"

#include <cwctype>

namespace postrel {

namespace {
// Letter case folded the same way whatever the process's locale: ASCII,
// Latin-1 and Latin Extended-A, then the C library for the rest.
wchar_t Fold(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // pairs start on an even code below U+0138 and on an odd one from U+0139 to U+0148 and U+0179
    // on
    const bool oddPairs = (c >= 0x139 && c <= 0x148) || c >= 0x179;
    return oddPairs ? ((c & 1) ? c + 1 : c) : (c | 1);
  }
  return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}
bool Same(wchar_t a, wchar_t b, int mode) { return mode == 0 ? a == b : Fold(a) == Fold(b); }
bool MatchAt(const std::wstring& body, size_t at, const std::wstring& word, int mode) {
  if (at + word.size() > body.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (!Same(body[at + i], word[i], mode)) return false;
  return true;
}
}  // namespace

long long DirectionStart(const std::wstring& body, bool up) {
  return up ? static_cast<long long>(body.size()) : 1;
}

long long FindNext(const std::wstring& body, const std::wstring& word, bool up, SFindState& state) {
  const long long len = static_cast<long long>(word.size());
  const long long size = static_cast<long long>(body.size());
  if (len == 0) return 0;
  long long pos = 0;
  if (!up) {
    const long long from = state.searchStart < 1 ? 1 : state.searchStart;
    for (long long at = from - 1; at + len <= size; ++at)
      if (MatchAt(body, static_cast<size_t>(at), word, state.compareMode)) {
        pos = at + 1;
        break;
      }
    state.searchStart = pos + len;
    return pos;
  }
  long long within = state.searchStart;
  if (within == 0 || within < -1) return 0;  // an invalid start finds nothing, and stays
  if (within == -1 || within > size) within = size;
  for (long long at = within - len; at >= 0; --at)
    if (MatchAt(body, static_cast<size_t>(at), word, state.compareMode)) {
      pos = at + 1;
      break;
    }
  state.searchStart = pos - len;
  return pos;
}

std::wstring ReplaceAll(const std::wstring& body, const std::wstring& word,
                        const std::wstring& replacement, int compareMode) {
  if (word.empty()) return body;
  std::wstring out;
  out.reserve(body.size());
  size_t i = 0;
  while (i < body.size()) {
    if (MatchAt(body, i, word, compareMode)) {
      out += replacement;
      i += word.size();
    } else {
      out += body[i++];
    }
  }
  return out;
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

}  // namespace postrel
