// The question tables the Styles commands lay out, measured by a fixed
// measure: every header and row caption holds its longest word whole and
// its wrapped text, and no two of the table's places meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "authoring/screens/controls/ControlBase.h"
#include "authoring/screens/designer/StylesLayout.h"

namespace {

using duvodi::CCaptionMeasure;
using duvodi::STableCaption;
using duvodi::SQuestionTable;

// 7 pixels a letter and 16 a line at 10 points, in proportion to the size;
// words wrap at the box's width, a word wider than it on a line of its own.
// Fonts of 20 points or more ink 4 pixels above their line.
class CFixedMeasure : public CCaptionMeasure {
 public:
  // At 10 points in a box 60 wide, "Oui Non NSP" goes as follows: each word is 21, two with a
  // space make 49, and a third would reach 77, so it wraps. The result is 49 wide and 32 high.
  SSize Layout(const std::string& text, const CPolice& font, std::uint32_t, const CRectPixels& box) const override {
    const double scale = font.GetSize() / 10;
    const int letter = static_cast<int>(7 * scale), line = static_cast<int>(16 * scale);
    std::istringstream words(text);
    std::string word;
    // -1 means that no line is begun, so the first word opens one whatever its width. A text
    // without words measures 0 by 0.
    int lines = 0, width = 0, current = -1;
    while (words >> word) {
      // size() counts bytes, so an accented letter in UTF-8 measures as two letters.
      const int w = letter * static_cast<int>(word.size());
      if (current < 0 || current + letter + w > box.Width()) {
        ++lines;
        current = w;
      } else {
        current += letter + w;
      }
      // The width may exceed the box when a word is too long for it. ExpectHolds depends on this
      // to notice a cut word.
      width = std::max(width, current);
    }
    return {width, lines * line};
  }
  int InkAbove(const CPolice& font) const override { return font.GetSize() >= 20 ? 4 : 0; }
};

// The place of response `i`'s header, put together from the table's fields: the inset shifts it
// inside its column, and width and height are the same for each column.
CRectDouble Header(const SQuestionTable& t, std::size_t i) {
  return CRectDouble(t.Column(i) + t.m_inset, t.m_base, t.m_headerWidth, t.m_headerHeight);
}

// The comparisons are strict, so rectangles that share an edge don't meet: one ending at x 100 and
// one starting there are apart.
bool Meet(const CRectDouble& a, const CRectDouble& b) {
  return a.m_x < b.GetRight() && b.m_x < a.GetRight() && a.m_y < b.GetBottom() && b.m_y < a.GetBottom();
}

// Whether `c` shows whole in a label `rect`: its longest word within the
// caption box's width, its wrapped lines within its height.
void ExpectHolds(const CFixedMeasure& measure, const STableCaption& c, const CRectDouble& rect) {
  // The checks are made in pixels, after the conversion an element goes through, so a loss in
  // rounding would show here.
  const CRectPixels px = duvodi::ElementRectToPixels(rect);
  const CRectPixels box = duvodi::CaptionRect(10, px.Width(), px.Height(), false, measure.InkAbove(c.m_font));
  // Each word is measured alone, because the width of the whole text wouldn't tell which word is
  // cut.
  std::istringstream words(c.m_text);
  std::string word;
  while (words >> word)
    EXPECT_LE(measure.Layout(word, c.m_font, 0, box).m_width, box.Width()) << word << " cut in " << px.Width() << " px";
  // The box's top counts as well, since the text begins there and not at the label's edge.
  EXPECT_LE(box.top + measure.Layout(c.m_text, c.m_font, 0, box).m_height, px.Height())
      << c.m_text << " cut at " << px.Height() << " px";
}

}  // namespace

TEST(StylesLayout, QuestionTablesHoldTheirCaptionsAndNoPlacesMeet) {
  const CPolice small("Arial", 10), large("Arial", 20, true);
  struct Case {
    const char* name;
    bool vertical;
    std::vector<STableCaption> responses;
    std::optional<STableCaption> row;
  };
  const std::vector<Case> cases = {
      {"vertical, short captions", true, {{"Oui", small}, {"Non", small}, {"NSP", small}}, STableCaption{"??Q1??", small}},
      {"vertical, a long word", true,
       {{"Intergouvernementalisation", small}, {"Oui", small}, {"Non", small}, {"Peut-être", small}}, std::nullopt},
      {"vertical, wrapped headers in a large font", true,
       {{"Tout à fait d'accord avec cela", large}, {"Pas du tout d'accord", large}}, STableCaption{"??MARQUE??", large}},
      {"vertical, a long row caption", true, {{"A", small}, {"B", small}},
       STableCaption{"??BOUCLEMARQUEPRINCIPALE??", large}},
      {"vertical, fourteen responses", true, std::vector<STableCaption>(14, STableCaption{"Réponse", small}), std::nullopt},
      {"horizontal, a question label", false, {{"Oui", small}, {"Non", small}},
       STableCaption{"Quelle marque de café achetez-vous le plus souvent ?", large}},
      {"horizontal, a long word", false, {{"Oui", small}}, STableCaption{"Intergouvernementalisation", small}},
      {"horizontal, no label", false, {{"Oui", small}}, std::nullopt},
  };
  const CFixedMeasure measure;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A missing row caption is passed as a null pointer, which stands for a table without a label.
    const SQuestionTable t = duvodi::LayOutQuestionTable(measure, c.vertical, 600, 3000, c.responses, c.row ? &*c.row : nullptr);
    if (c.vertical) {
      EXPECT_GE(t.m_base, 600) << "the headers start below the label";
      // The messages below give places by index: 0 is the row caption, 1 the corner above it, and
      // response i has its header at 2 + 2i and its answer cell at 3 + 2i. "Places 6 and 7" are
      // thus the third response's.
      std::vector<CRectDouble> places;
      const CRectDouble row(0, t.m_rows, t.m_rowWidth, t.m_rowHeight);
      const CRectDouble corner(0, t.m_base, t.m_rowWidth, t.m_headerHeight);
      if (c.row) ExpectHolds(measure, *c.row, row);
      places = {row, corner};
      for (std::size_t i = 0; i < c.responses.size(); ++i) {
        ExpectHolds(measure, c.responses[i], Header(t, i));
        places.push_back(Header(t, i));
        // The answer cell, 600 wide, centred in its column below the headers.
        places.push_back(CRectDouble(t.Column(i) + (t.m_step - 600) * 0.5, t.m_rows, 600, 300));
      }
      // Each pair is compared once. Fourteen responses give 30 places and 435 pairs.
      for (std::size_t a = 0; a < places.size(); ++a)
        for (std::size_t b = a + 1; b < places.size(); ++b)
          EXPECT_FALSE(Meet(places[a], places[b])) << "places " << a << " and " << b << " meet";
    } else {
      EXPECT_GE(t.m_x, 3000) << "the column starts right of the responses";
      EXPECT_GE(t.m_columnWidth, 1080);
      // The question's caption is placed 630 down in a column of its own, to the right of the
      // responses; its height then sets how far they must move down.
      if (c.row) ExpectHolds(measure, *c.row, CRectDouble(t.m_x, 630, t.m_columnWidth, t.m_captionHeight));
      EXPECT_GE(t.m_shift, t.m_captionHeight + 30) << "the responses move below the question's row";
    }
  }
}

TEST(StylesLayout, AVerticalTablesColumnsShareTheWidthUnlessAWordNeedsMore) {
  const CFixedMeasure measure;
  const std::vector<STableCaption> three(3, STableCaption{"Oui", CPolice("Arial", 10)});
  const SQuestionTable shared = duvodi::LayOutQuestionTable(measure, true, 600, 3000, three, nullptr);
  // 6,900 divided by 3 is 2,300, as "Oui" needs far less than its share.
  EXPECT_DOUBLE_EQ(shared.m_step, 2300) << "6,900 twips shared by three columns";
  EXPECT_DOUBLE_EQ(shared.m_first, 2100) << "the row caption's least width and its gap";
  EXPECT_DOUBLE_EQ(shared.m_headerHeight, 300);
  std::vector<STableCaption> wide = three;
  // One word of 26 letters, 182 pixels in this measure, widens the step of the whole table, since
  // its columns share a single step.
  wide[1].m_text = "Intergouvernementalisation";
  const SQuestionTable grown = duvodi::LayOutQuestionTable(measure, true, 600, 3000, wide, nullptr);
  EXPECT_GT(grown.m_step, shared.m_step);
  EXPECT_DOUBLE_EQ(grown.m_inset, 75);
  // With no responses there is no width to share: the step is 0 and the rows still start 500 below
  // the base.
  const SQuestionTable none = duvodi::LayOutQuestionTable(measure, true, 600, 3000, {}, nullptr);
  EXPECT_DOUBLE_EQ(none.m_step, 0);
  EXPECT_DOUBLE_EQ(none.m_rows, none.m_base + 500);
}

TEST(StylesLayout, AnEntryRowKeepsItsFieldsSizesAfterItsWholeCaption) {
  const CFixedMeasure measure;
  // The first field has fractions, to show that sizes are cut and not rounded: 1200.7 gives 1200.
  // It also stands right of the second, so the entries must keep the order given and not that of
  // their places.
  const std::vector<CRectDouble> fields = {CRectDouble(4000, 900, 1200.7, 300.4), CRectDouble(300, 2000, 600, 300),
                                           CRectDouble(300, 2400, 2500, 900)};
  struct Case {
    const char* name;
    std::optional<STableCaption> row;
  };
  const Case cases[] = {
      {"no label", std::nullopt},
      {"a short caption", STableCaption{"??AGE??", CPolice("Arial", 10)}},
      {"a long word in a large font", STableCaption{"??BOUCLEMARQUEPRINCIPALE??", CPolice("Arial", 20, true)}},
      {"a wrapped caption", STableCaption{"Combien de tasses buvez-vous chaque jour ?", CPolice("Arial", 20)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const duvodi::SEntryRow r = duvodi::LayOutEntryRow(measure, 600, fields, c.row ? &*c.row : nullptr);
    // The top is the same in all four cases, so it doesn't depend on the caption.
    EXPECT_DOUBLE_EQ(r.m_top, 675);
    const CRectDouble caption(0, r.m_top + 500, r.m_rowWidth, r.m_rowHeight);
    if (c.row) ExpectHolds(measure, *c.row, caption);
    ASSERT_EQ(r.m_entries.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.m_entries[i].m_width, std::trunc(fields[i].m_width));
      EXPECT_DOUBLE_EQ(r.m_entries[i].m_height, std::trunc(fields[i].m_height));
      EXPECT_DOUBLE_EQ(r.m_entries[i].m_y, caption.m_y) << "on the caption's row";
      EXPECT_FALSE(Meet(caption, r.m_entries[i])) << "field " << i << " over the caption";
      // Each entry starts at least 30 after the previous one ends, in the order of `fields`.
      if (i > 0) EXPECT_GE(r.m_entries[i].m_x, r.m_entries[i - 1].GetRight() + 30) << "field " << i;
    }
  }
}

TEST(StylesLayout, RankingEntriesAndDragDropZonesStandClearOfTheirResponses) {
  const CRectDouble response(300, 1200, 2500, 300);
  const CRectDouble entry = duvodi::RankEntryRect(response);
  EXPECT_FALSE(Meet(response, entry));
  EXPECT_DOUBLE_EQ(entry.m_y, response.m_y) << "on the response's line";
  struct Case {
    int responses;
    int height;
  };
  // The height is 450 for each response but at least 3,000: six would need 2,700 and get 3,000,
  // seven get 3,150 and fourteen 6,300.
  const Case cases[] = {{0, 3000}, {2, 3000}, {6, 3000}, {7, 3150}, {14, 6300}};
  const CRectDouble block(300, 1200, 5000, 2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responses);
    const duvodi::SDragDropRanking r = duvodi::LayOutDragDropRanking(block, c.responses);
    EXPECT_EQ(r.m_height, c.height);
    EXPECT_DOUBLE_EQ(r.m_drag.m_height, c.height);
    // The two zones and the block must be apart pair by pair. The block may be moved, but the last
    // checks hold it to its width and height.
    EXPECT_FALSE(Meet(r.m_drag, r.m_drop));
    EXPECT_FALSE(Meet(r.m_drag, r.m_block));
    EXPECT_FALSE(Meet(r.m_drop, r.m_block));
    EXPECT_LE(r.m_drop.GetRight(), block.GetRight()) << "within the block's width";
    EXPECT_DOUBLE_EQ(r.m_block.m_width, block.m_width);
    EXPECT_DOUBLE_EQ(r.m_block.m_height, block.m_height);
  }
}
