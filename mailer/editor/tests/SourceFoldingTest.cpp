/*
 * Checks that FoldLongLines breaks long lines for display and that UnfoldText brings the exact
 * text back. Each case folds a copy in place, measures the longest stretch between line ends and
 * fold marks, and unfolds only if a fold was reported; otherwise the copy must already equal the
 * original.
 */
#include <gtest/gtest.h>

#include <string>

#include "mailer/editor/SourceFolding.h"

namespace postrel {
namespace {

// Adds whole pieces, so the result may overshoot length; an empty piece would loop forever.
std::wstring Repeat(const std::wstring& piece, std::size_t length) {
  std::wstring s;
  while (s.size() < length) s += piece;
  return s;
}

// Each case: the text, whether it folds, the longest shown line at most.
TEST(SourceFolding, LongLinesFoldAtSpacesAndReadBackAsTheDocument) {
  const std::wstring oneLine = Repeat(L"<p>Bonjour <b>[NOM]</b>, voilà l'été.</p> ", 200000);
  const std::wstring lines = Repeat(L"<p>Bonjour [NOM]</p>\r\n", 200000);
  const std::wstring noSpace = Repeat(L"QUJDRA==", 9000);
  const std::wstring ownMark = oneLine + std::wstring(1, kFoldMark);
  const std::wstring mixed = L"<html>\n" + oneLine + L"\n" + noSpace + L" tail\r\n" + oneLine;
  const struct {
    const char* name;
    std::wstring text;
    bool folds;
    // For the mixed text, 9000 unbroken characters plus the five of " tail" allow 9005.
    std::size_t longest;
  } cases[] = {
      {"one long line", oneLine, true, kFoldPiece + 60},
      {"short lines", lines, false, 40},
      {"a long line without spaces", noSpace, false, noSpace.size()},
      {"a fold mark of its own", ownMark, false, ownMark.size()},
      {"lines of every kind", mixed, true, noSpace.size() + 5},
      {"empty", L"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring shown = c.text;
    EXPECT_EQ(FoldLongLines(shown), c.folds);
    ASSERT_EQ(shown.size(), c.text.size()) << "positions must not move";
    std::size_t longest = 0, start = 0;
    // Runs one step past the end so that a last line without a terminator is measured too.
    for (std::size_t i = 0; i <= shown.size(); ++i)
      if (i == shown.size() || shown[i] == L'\n' || shown[i] == L'\r' || shown[i] == kFoldMark) {
        longest = std::max(longest, i - start);
        start = i + 1;
      }
    EXPECT_LE(longest, c.longest);
    if (c.folds) UnfoldText(shown);
    EXPECT_TRUE(shown == c.text) << "the document's text comes back";
  }
}

}  // namespace
}  // namespace postrel
