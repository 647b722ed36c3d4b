// The mail source box shows a very long line in pieces: the toolkit lays a
// line out in time that grows with the square of its length (a one-line
// 2 MB document took 24 s). A space every so often inside such a line is
// shown as a paragraph separator (U+2029), which the toolkit treats as a
// line end; it is read back as the space it stands for, so positions and the
// document's text are unchanged.
#pragma once

#include <cstddef>
#include <string>

namespace postrel {

inline constexpr wchar_t kFoldMark = 0x2029;
// Lines longer than this are folded, into pieces of about kFoldPiece.
inline constexpr std::size_t kFoldLongLine = 4000;
inline constexpr std::size_t kFoldPiece = 1000;

// Whether `text` was folded; it is left as it is when it holds a fold mark
// of its own (which folding could not tell from its own marks).
bool FoldLongLines(std::wstring& text);
// The document's text of what the box holds.
void UnfoldText(std::wstring& text);

}  // namespace postrel
