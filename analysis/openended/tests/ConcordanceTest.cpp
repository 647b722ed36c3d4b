// Concordance lines, their contexts and sorts.
#include <gtest/gtest.h>

#include "analysis/openended/Concordance.h"
#include "analysis/openended/tests/Helpers.h"

using namespace zizuzoz;
using namespace zizuzoz::ouvtest;

TEST(OuvConcordance, ContextsStayInTheirAnswer) {
  Folder f;
  COuvCorpus c(Source(f, {"tres tres bon", "bon prix bon", "a b c d e f g h i j k l bon"}));
  ASSERT_TRUE(c.Open());
  int bon = -1;
  ASSERT_TRUE(c.FindFormByText("bon", bon));
  auto k = ExtractConcordance(c, true, c.GetForm(bon)->identifier);
  EXPECT_EQ(k.key, "bon");
  // "bon" occurs once in the first answer, twice in the second and once in the third.
  ASSERT_EQ(k.lines.size(), 4u);
  struct Want {
    int interview;
    const char* left;
    const char* right;
  } want[] = {{1, "tres tres ", ""}, {2, "", "prix bon "}, {2, "bon prix ", ""},
              {3, "c d e f g h i j k l ", ""}};
  // Contexts end at the answer's edges and hold ten words at most here: twelve words precede "bon"
  // in the third answer, so a and b are dropped.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(k.lines[i].interview, want[i].interview);
    EXPECT_EQ(k.lines[i].left, want[i].left);
    EXPECT_EQ(k.lines[i].right, want[i].right);
  }
  // Mode 1 reads the left context from the word nearest the key: l sorts before prix, so that line
  // comes first although bon sorts before c.
  SortConcordance(k, 1);
  EXPECT_EQ(k.lines[0].left, "");
  EXPECT_EQ(k.lines[1].left, "c d e f g h i j k l ");
  EXPECT_EQ(k.lines[2].left, "bon prix ");
  // Only one line has text on its right, and mode 3 puts it after the empty ones.
  SortConcordance(k, 3);
  EXPECT_EQ(k.lines.back().right, "prix bon ");
  SortConcordance(k, 0);
  EXPECT_EQ(k.lines.front().interview, 1);
}

TEST(OuvConcordance, LemmasSegmentsAndEmptyCorpora) {
  Folder f;
  COuvCorpus c(Source(f, {"bon prix", "bons prix", "bon prix"}));
  ASSERT_TRUE(c.Open());
  // Positions 0 and 1 are "bon" and "bons"; the lemma takes the first one's text and gathers the
  // lines of both.
  int lemma = c.Associate({0, 1});
  auto k = ExtractConcordance(c, true, c.GetForm(lemma)->identifier);
  EXPECT_EQ(k.key, "bon");
  EXPECT_EQ(k.lines.size(), 3u);
  // An identifier no entry holds falls back to the first entry.
  EXPECT_EQ(ExtractConcordance(c, true, 999).key, c.GetForm(0)->text);
  ASSERT_TRUE(c.OpenSegments());
  ASSERT_EQ(c.GetSegmentCount(), 1);
  auto s = ExtractConcordance(c, false, 0);
  EXPECT_EQ(s.key, "bon prix");
  ASSERT_EQ(s.lines.size(), 2u);
  // Interviews are numbered from 1, so the third answer gives 3.
  EXPECT_EQ(s.lines[1].interview, 3);
  // Unlike an unknown form identifier, a segment number out of range has no fallback and gives no
  // lines.
  EXPECT_TRUE(ExtractConcordance(c, false, 5).lines.empty());
  // No answer holds a word: no entries, an empty concordance.
  Folder g;
  COuvCorpus empty(Source(g, {"", "..."}));
  ASSERT_TRUE(empty.Open());
  ASSERT_EQ(empty.GetFormCount(), 0);
  auto e = ExtractConcordance(empty, true, 0);
  EXPECT_TRUE(e.key.empty());
  EXPECT_TRUE(e.lines.empty());
}
