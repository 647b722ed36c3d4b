// The find and replace window's search over a mail body, without the window.
// Positions are 1-based character positions of the body, as wide as the
// body is long.
#pragma once

#include <string>

namespace postrel {

struct SFindState {
  // Down: the first position an occurrence may begin at. Up: the number of
  // leading characters an occurrence must lie within (-1: the whole body).
  long long searchStart = 1;
  int compareMode = 1;  // 0 letter case counts, 1 it does not
};

// The start a direction change sets: 1 down, the body's length up.
long long DirectionStart(const std::wstring& body, bool up);

// The next occurrence: its 1-based position, 0 when there is none or the
// start is invalid; the state's start moves past it either way.
long long FindNext(const std::wstring& body, const std::wstring& word, bool up, SFindState& state);

// Every occurrence replaced, scanning from the first character.
std::wstring ReplaceAll(const std::wstring& body, const std::wstring& word,
                        const std::wstring& replacement, int compareMode);

// Whether the selected text is the sought one, letter case ignored.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b);

}  // namespace postrel
