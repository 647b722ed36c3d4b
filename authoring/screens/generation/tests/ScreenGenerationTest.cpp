// The generator's builders, measured with the HTML drawer on the fixed-metric
// measurer, so rectangles in twips are the same on every machine.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "authoring/screens/generation/ScreenGeneration.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/GenerationSettings.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/draw/HTMLDrawer.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/TextMeasurer.h"

using duvodi::CScreenGeneration;

namespace {

// Overrides only the height, so FindWordWidth keeps the base class's answer. WordHeights below
// overrides both, for the tests where long words matter.
class FixedHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }

 private:
  platform::ui::CFixedTextMeasurer m_measurer;
};

// gen is declared last and so destroyed first, while the questionnaire and the height source it
// was built on still exist.
struct GenerationTest : ::testing::Test {
  CQuestionnaire q;
  CGenerationSettings settings;
  FixedHeights heights;
  std::unique_ptr<CScreenGeneration> gen;
  void SetUp() override {
    q.AddLanguage(std::make_unique<CLanguage>(1036, true));
    q.SetCurrentLanguage(1036);
    gen = std::make_unique<CScreenGeneration>(&q, heights);
    // The settings go in by address and the tests change them afterwards, so the generator has to
    // read them at each call and not from a copy taken here.
    gen->SetSettings(&settings);
  }
  CQuestion* Closed(int id, int responses, bool semiOpen, bool dk) {
    CQuestion* question = nuvtest::AddElement(q, id, nuv::kElementQuestion, nuv::kTypeClosed, 1,
                                              "Q" + std::to_string(id), responses);
    question->m_semiOpen = semiOpen;
    question->m_allowDK = dk;
    return question;
  }
};

}  // namespace

// Positions count from 0 and codes from 1, padded with zeros to the width of the count: position 4
// of 12 gives "05", position 5 of 100 gives "006".
TEST(ScreenGenerationRules, EntryCodesHaveTheDigitsOfTheCount) {
  struct Case {
    int position, count;
    const char* code;
  } cases[] = {{0, 9, "1"}, {8, 9, "9"}, {0, 10, "01"}, {9, 10, "10"}, {4, 12, "05"}, {10, 11, "11"}, {5, 100, "006"}};
  for (const Case& c : cases) EXPECT_EQ(CScreenGeneration::EntryCode(c.position, c.count), c.code) << c.count;
}

// A perColumn of 0 means one column without limit. With 3 per column, position 3 goes back up to
// the first row of a second column.
TEST(ScreenGenerationRules, ResponsesFillColumnsAlignedWithTheFirst) {
  struct Case {
    int perColumn, count;
    std::vector<std::pair<int, int>> places;  // (column, row) of each position
  } cases[] = {
      {0, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {3, 7, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}}},
      {1, 3, {{0, 0}, {1, 0}, {2, 0}}},
  };
  const int width = 3000, step = 450;
  for (const Case& c : cases) {
    // PlaceInColumns works on rows, y and x from one call to the next, so the positions have to be
    // placed in order and each case starts with an empty rows.
    std::vector<int> rows;
    int y = 150, x = 300;
    for (int i = 0; i < c.count; ++i) {
      CScreenGeneration::PlaceInColumns(c.perColumn, i, width, rows, y, x);
      // With width 3000 the columns start at 300, 3400 and 6500, and the rows at 150, 600 and
      // 1050. Position 6 of the second case therefore lands at x 6500, y 150.
      EXPECT_EQ(x, 300 + c.places[i].first * (width + 100)) << c.perColumn << " at " << i;
      EXPECT_EQ(y, 150 + c.places[i].second * step) << c.perColumn << " at " << i;
      y += step;  // what a response of the list advances
    }
  }
}

// For styles 0 and 1 the indent is 25 at height 90, 30 at 450, and 40 at both 900 and 2000, so it
// stops growing for tall controls. Style 2 gets 10 at a height where the others get 40.
TEST_F(GenerationTest, ButtonIndentsFollowTheControlHeight) {
  struct Case {
    int height;
    std::int16_t style;
    int indent;
  } cases[] = {{900, 0, 40}, {900, 1, 40}, {90, 0, 25}, {2000, 1, 40}, {450, 0, 30}, {900, 2, 10}};
  for (const Case& c : cases) {
    settings.SetGenerationControlHeight(GenerationResponse, c.height);
    EXPECT_EQ(gen->ButtonIndent(c.style), c.indent) << c.height << " style " << c.style;
  }
}

TEST_F(GenerationTest, SingleResponsesWithOtherAndNoAnswer) {
  CQuestion* question = Closed(1, 9, true, true);
  // Zero puts no limit on a column, which the check of the tops below relies on.
  settings.SetGenerationMaxResponses(0);
  int index = -1;
  CEcran* screen = gen->NewScreen("Q1", 0, index);
  ASSERT_GE(index, 0);
  std::vector<CElement*> out;
  gen->AddSingleResponses(out, *question, 150, *screen);
  ASSERT_EQ(out.size(), 12u);  // 9 responses, the other-specify response and its combo, no answer
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(out[i]->GetType(), kElemSingle);
    // The count is 11, the 9 responses plus other-specify and no answer. The combo takes no entry
    // code, and the two-digit count makes the first code "01" and not "1".
    EXPECT_EQ(out[i]->m_codeSaisie, CScreenGeneration::EntryCode(i, 11));
    EXPECT_EQ(out[i]->m_responseStyle, 0);
    EXPECT_EQ(out[i]->GetCodeModalite(), question->GetModalite(i).GetCode());
  }
  // The two added responses are recognised by negative codes, -3 for other-specify and -1 for no
  // answer.
  EXPECT_EQ(out[9]->GetCodeModalite(), -3);
  EXPECT_EQ(out[9]->m_codeSaisie, "10");
  EXPECT_EQ(out[10]->GetType(), kElemOtherCombo);
  // The combo shares the row of its response, 100 twips to the right, instead of taking a row of
  // its own.
  EXPECT_EQ(out[10]->m_rect.GetLeft(), out[9]->m_rect.GetRight() + 100);
  EXPECT_EQ(out[10]->m_rect.GetTop(), out[9]->m_rect.GetTop());
  EXPECT_EQ(out[11]->GetCodeModalite(), -1);
  EXPECT_EQ(out[11]->m_codeSaisie, "11");
  // One column: each response below the previous, 150 twips apart.
  for (int i = 1; i < 9; ++i)
    EXPECT_EQ(out[i]->m_rect.GetTop(), static_cast<int>(out[i - 1]->m_rect.GetBottom()) + 150) << i;
  // The builder also puts the elements on the screen; out only lists what was added by this call.
  EXPECT_EQ(screen->GetNbreElement(), 12);
}

TEST_F(GenerationTest, OneResponsePerColumnRunsInARow) {
  CQuestion* question = Closed(2, 2, true, true);
  // One response per column makes each response open a new column, so the list runs to the right
  // and the tops all stay at 150.
  settings.SetGenerationMaxResponses(1);
  int index = -1;
  CEcran* screen = gen->NewScreen("Q2", 0, index);
  std::vector<CElement*> out;
  gen->AddMultipleResponses(out, *question, 150, *screen);
  ASSERT_EQ(out.size(), 5u);
  const int w = settings.GetGenerationControlWidth(GenerationResponse);
  // A fitted response went through pixels: its left edge lies on a multiple of 15 twips.
  auto snapped = [](int twips) { return twips / 15 * 15; };
  EXPECT_EQ(out[0]->m_rect.GetLeft(), 300);
  // Rounding down to whole pixels moves an edge left by at most 14 twips: 3100 would become 3090.
  // The first response needs no such allowance, as 300 is already a multiple of 15.
  EXPECT_EQ(out[1]->m_rect.GetLeft(), snapped(300 + (w + 100)));
  EXPECT_EQ(out[2]->m_rect.GetLeft(), snapped(300 + 2 * (w + 100)));
  // Taken from the real right edge of the response, which fitting may have moved, and not snapped,
  // because the combo is placed exactly.
  const int comboX = static_cast<int>(out[2]->m_rect.GetRight()) + 100;
  EXPECT_EQ(out[3]->m_rect.GetLeft(), comboX);  // the combo beside its response
  // The no-answer column is counted from the combo's left edge and not from its response, so the
  // combo pushes it along. The step is the response width w, not the combo's own.
  EXPECT_EQ(out[4]->m_rect.GetLeft(), snapped(comboX + w + 100));
  for (CElement* e : out) EXPECT_EQ(e->m_rect.GetTop(), 150);
  EXPECT_EQ(out[0]->GetType(), kElemMultiple);
  EXPECT_EQ(out[0]->m_responseStyle, 1);
}

// Measured as the designer's generation measures, longest words included.
class WordHeights : public duvodi::CTextHeightSource {
 public:
  int FindHeight(std::string_view text, const CPolice& font, const CRectPixels& rect) const override {
    return CHTMLDrawer::FindHeight(m_measurer, text, font, rect);
  }
  // Laying the text out in a rectangle one pixel wide forces a break between words, so the width
  // that comes back is that of the longest word. The height of 65536 leaves room for all the
  // lines.
  int FindWordWidth(std::string_view text, const CPolice& font) const override {
    return CHTMLDrawer::Layout(m_measurer, text, font, 0, CRectPixels{0, 0, 1, 1 << 16}).m_width;
  }

 private:
  platform::ui::CFixedTextMeasurer m_measurer;
};

// Responses grown to long single words, in two and three columns: every
// column starts clear of the widest element of the one before, by the gap,
// and no two elements of the screen meet.
TEST_F(GenerationTest, AWidenedResponsePushesTheNextColumn) {
  // With 10 per column, the added responses count too: 9 with other-specify and no answer make 11
  // and need a second column, while 25 with both make 27 and still fit three.
  struct Case {
    int responses;
    bool semiOpen, dk;
    int columns;
  } cases[] = {{14, false, false, 2}, {14, true, false, 2}, {25, false, false, 3}, {25, true, true, 3}, {9, true, true, 2}};
  const char* words[] = {"Intergouvernementalisation", "Oui", "Anticonstitutionnellement", "Non",
                         "Photosynth\xC3\xA9tiquement"};
  WordHeights measured;
  // The fixture's generator does not measure words, so this test builds its own on the same
  // questionnaire and settings.
  CScreenGeneration wide(&q, measured);
  wide.SetSettings(&settings);
  settings.SetGenerationMaxResponses(10);
  settings.SetGenerationDK(true);
  int id = 100;
  for (const Case& c : cases) {
    CQuestion* question = Closed(++id, c.responses, c.semiOpen, c.dk);
    // The five words repeat, and every one but "Oui" gets its position appended, so wide and
    // narrow captions alternate within a column.
    for (int i = 0; i < c.responses; ++i)
      question->GetAdrModalite(i)->SetShortCaption(std::string(words[i % 5]) + (i % 5 == 1 ? "" : " " + std::to_string(i)));
    int index = -1;
    CEcran* screen = wide.NewScreen("Q", 0, index);
    std::vector<CElement*> out;
    wide.AddSingleResponses(out, *question, 150, *screen);
    const std::string name = std::to_string(c.responses) + (c.semiOpen ? " semi-open" : "") + (c.dk ? " dk" : "");
    std::map<int, int> rightOfColumn;  // left edge -> the right edge of its widest element
    for (const CElement* e : out) {
      // A combo's left edge is not the start of a column and would be counted as an extra one
      // here.
      if (e->GetType() == kElemOtherCombo) continue;
      int& right = rightOfColumn[static_cast<int>(e->m_rect.GetLeft())];
      right = std::max(right, static_cast<int>(e->m_rect.GetRight()));
    }
    for (const CElement* e : out)
      if (e->GetType() == kElemOtherCombo) {
        // The column a combo belongs to is the last one starting at or before the combo's left
        // edge. This needs the complete map, hence the second pass.
        auto column = std::prev(rightOfColumn.upper_bound(static_cast<int>(e->m_rect.GetLeft())));
        column->second = std::max(column->second, static_cast<int>(e->m_rect.GetRight()));
      }
    EXPECT_EQ(static_cast<int>(rightOfColumn.size()), c.columns) << name;
    for (auto it = rightOfColumn.begin(); std::next(it) != rightOfColumn.end(); ++it) {
      const int next = std::next(it)->first;
      // The gap of 100 twips, less what a fitted left edge loses to whole pixels.
      EXPECT_GE(next, it->second + 100 - 14) << name << ": the column at " << next;
      // The upper bound shows that a column is pushed no further than needed. If the widest
      // element ends at 3415, the next column may start from 3501 to 3515, and snapping 3515 gives
      // 3510.
      EXPECT_LE(next, it->second + 100) << name << ": the column at " << next;
    }
    for (std::size_t a = 0; a < out.size(); ++a)
      for (std::size_t b = a + 1; b < out.size(); ++b) {
        const CRectPixels ra = out[a]->m_rect.ToRect(), rb = out[b]->m_rect.ToRect();
        // The comparisons are strict, so rectangles that only share an edge do not count as
        // meeting.
        const bool meet = ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom;
        EXPECT_FALSE(meet) << name << ": \"" << out[a]->GetLibelle() << "\" meets \"" << out[b]->GetLibelle() << "\"";
      }
  }
}

TEST_F(GenerationTest, ACaptionTallerThanTheControlGrows) {
  settings.SetGenerationControlHeight(GenerationResponse, 300);
  settings.SetGenerationControlWidth(GenerationResponse, 1500);
  int index = -1;
  CEcran* screen = gen->NewScreen("S", 0, index);
  int y = 150;
  CElement* shortOne = gen->AddResponse(*screen, "Oui", 1, 1, kElemSingle, 0, 0, 2, false, y, 300);
  EXPECT_EQ(shortOne->m_rect.m_height, 300);
  // The next element starts at 600: the start, the unchanged height and the gap of 150.
  EXPECT_EQ(y, 150 + 300 + 150);
  std::string long_(400, 'x');
  // A space at every sixth character leaves words of five letters, so the caption can wrap inside
  // the 1500 twips instead of being one unbreakable word.
  for (std::size_t i = 5; i < long_.size(); i += 6) long_[i] = ' ';
  CElement* tall = gen->AddResponse(*screen, long_, 1, 2, kElemSingle, 0, 1, 2, false, y, 300);
  EXPECT_GT(tall->m_rect.m_height, 300);
  // A grown height comes from a measurement in pixels, hence a multiple of 15 twips.
  EXPECT_EQ(static_cast<int>(tall->m_rect.m_height) % 15, 0);
}

TEST_F(GenerationTest, EntryBuildersTable) {
  int index = -1;
  CEcran* screen = gen->NewScreen("S", 0, index);
  struct Case {
    // The builders share one signature, so a member pointer lets a single loop check them all.
    CElement* (CScreenGeneration::*build)(CEcran&, std::int32_t, int&, int);
    std::int16_t kind;
    int width, height;
  };
  // The sizes are set before the table is built, because some of its rows read the settings at
  // that moment.
  settings.SetGenerationControlWidth(GenerationNumerical, 1200);
  settings.SetGenerationControlHeight(GenerationNumerical, 330);
  // The combo row below expects 900, three times this setting.
  settings.SetGenerationControlHeight(GenerationCombo, 300);
  settings.SetGenerationControlHeight(VorcallButton, 360);
  const Case cases[] = {
      {&CScreenGeneration::AddNumericEntry, kElemNumeric, 1200, 330},
      {&CScreenGeneration::AddOpenEntry, kElemOpen, settings.GetGenerationControlWidth(GenerationOpen),
       settings.GetGenerationControlHeight(GenerationOpen)},
      {&CScreenGeneration::AddRecording, kElemRecording, settings.GetGenerationControlWidth(GenerationOpen),
       settings.GetGenerationControlHeight(GenerationOpen)},
      {&CScreenGeneration::AddDateEntry, kElemDate, 2100, 375},
      {&CScreenGeneration::AddTimeEntry, kElemTime, 2100, 375},
      {&CScreenGeneration::AddVorcallButton, kElemGeoButton, 800, 360},
      {&CScreenGeneration::AddOtherCombo, kElemOtherCombo, settings.GetGenerationControlWidth(GenerationCombo), 900},
  };
  int y = 150;
  for (const Case& c : cases) {
    int before = y;
    // The same y runs through all the builders, each starting where the previous one left off: the
    // numeric entry at 150 leaves y at 150 + 330 + 150 = 630.
    CElement* e = ((*gen).*(c.build))(*screen, 7, y, 300);
    EXPECT_EQ(e->GetType(), c.kind);
    EXPECT_EQ(e->GetCodeQuestion(), 7);
    EXPECT_EQ(e->m_rect, CRectDouble(300, before, c.width, c.height)) << c.kind;
    EXPECT_EQ(y, before + c.height + 150) << c.kind;
  }
}
