// The response block's grid, entry codes, clicks, clearing, focus moves and
// typed codes, on panes as the block's window holds them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SurveyFixture.h"
#include "authoring/screens/controls/ResponseBlockRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "authoring/screens/controls/ScreenAnswers.h"

using duvodi::SBlockPane;

namespace {

// The pane always has a control, which the focus moves require; position says which question it
// belongs to, and code which response.
SBlockPane BlockPane(int row, int column, std::int16_t kind, int position = 0, std::int32_t code = 0) {
  SBlockPane p;
  p.m_row = row;
  p.m_column = column;
  p.m_kind = kind;
  p.m_position = position;
  p.m_code = code;
  p.m_hasControl = true;
  return p;
}

TEST(ResponseBlockRules, RowsGrowToTheirTallestTextAndColumnsKeepTheirWidths) {
  // 2 x 2: one pane needs 40 pixels in a 20-pixel row; a 500-pixel text
  // width does not widen its column.
  std::vector<SBlockPane> panes = {BlockPane(0, 0, 1), BlockPane(0, 1, 2), BlockPane(1, 0, 1), BlockPane(1, 1, 2)};
  std::vector<int> rows = {0, 20, 40}, columns = {0, 100, 130};
  std::vector<CRectPixels> rects;
  // The needed heights run in the order of the panes. Row 0 takes max(20, 10, 40) = 40; row 1
  // needs at most 5 and keeps its 20. The boundaries are rewritten in place, from 0, 20, 40 to 0,
  // 40, 60.
  duvodi::LayOutBlockGrid(panes, {10, 40, 5, 0}, rows, columns, rects);
  EXPECT_EQ(rows, (std::vector<int>{0, 40, 60}));
  EXPECT_EQ(columns, (std::vector<int>{0, 100, 130}));
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[0], (CRectPixels{0, 0, 100, 40}));
  EXPECT_EQ(rects[1], (CRectPixels{100, 0, 130, 40}));
  // The last pane did not grow itself, but starts at 40 because the row above it did.
  EXPECT_EQ(rects[3], (CRectPixels{100, 40, 130, 60}));
  // No panes: nothing laid out; boundaries kept.
  std::vector<SBlockPane> none;
  std::vector<int> r2 = {0, 20};
  // The vector still holds the four rectangles of the first call, so this also shows that old
  // results are dropped.
  duvodi::LayOutBlockGrid(none, {}, r2, columns, rects);
  EXPECT_TRUE(rects.empty());
  EXPECT_EQ(r2, (std::vector<int>{0, 20}));
}

TEST(ResponseBlockRules, EntryCodesRestartForEachQuestion) {
  std::vector<SBlockPane> panes;
  panes.push_back(BlockPane(0, 0, 1));
  // Kinds 2 and 3 alternate and share one series. With 12 responses the codes take two digits,
  // hence 01 for the first.
  for (int i = 0; i < 12; ++i) panes.push_back(BlockPane(i + 1, 0, i % 2 ? 3 : 2, 0, i + 1));
  panes.push_back(BlockPane(13, 0, 20, 0, 99));  // no-answer button: no code
  // Position 1 starts a new series; three responses need one digit only, so pane 14 gets 1.
  for (int i = 0; i < 3; ++i) panes.push_back(BlockPane(i + 1, 1, 3, 1, i + 1));
  // Ten is the smallest count that needs two digits: pane 17 gets 01 and pane 26 gets 10.
  for (int i = 0; i < 10; ++i) panes.push_back(BlockPane(i + 1, 2, 2, 2, i + 1));
  duvodi::NumberBlockResponses(panes);
  EXPECT_EQ(panes[0].m_entryCode, "");
  EXPECT_EQ(panes[1].m_entryCode, "01");
  EXPECT_EQ(panes[12].m_entryCode, "12");
  EXPECT_EQ(panes[13].m_entryCode, "");
  EXPECT_EQ(panes[14].m_entryCode, "1");
  EXPECT_EQ(panes[16].m_entryCode, "3");
  EXPECT_EQ(panes[17].m_entryCode, "01");
  EXPECT_EQ(panes[26].m_entryCode, "10");
}

TEST(ResponseBlockRules, ClicksFollowTheExclusiveAndNonExclusiveRules) {
  // Position 4: exclusive 1 and 2, non-exclusive 3 and 4; position 5: exclusive 1.
  std::vector<SBlockPane> panes = {BlockPane(0, 0, 2, 4, 1), BlockPane(0, 1, 2, 4, 2), BlockPane(0, 2, 3, 4, 3),
                                   BlockPane(0, 3, 3, 4, 4), BlockPane(1, 0, 2, 5, 1)};
  duvodi::CScreenAnswers answers;
  // One character per pane, in order, so a single comparison also catches a tick changed on a pane
  // that was not clicked.
  auto ticks = [&] {
    std::string t;
    for (const auto& p : panes) t += p.m_ticked ? 'x' : '.';
    return t;
  };
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 0, answers));
  EXPECT_EQ(ticks(), "x....");
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(answers.IsChanged(4));
  // The mark left by the first click has to go, or the next check could not tell whether the
  // repeated click set it again.
  answers.ResetChanged();
  EXPECT_FALSE(duvodi::ClickBlockResponse(panes, 0, answers)) << "ticked already: nothing";
  EXPECT_FALSE(answers.IsChanged(4));
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 1, answers));
  EXPECT_EQ(ticks(), ".x...");
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{2}));
  // A non-exclusive one unticks the exclusive ones first.
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 2, answers));
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 3, answers));
  EXPECT_EQ(ticks(), "..xx.");
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{3, 4}));
  // A second click on a ticked non-exclusive response takes it back, where an exclusive one stays
  // ticked.
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 2, answers));
  EXPECT_EQ(ticks(), "...x.");
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 4, answers));
  EXPECT_EQ(ticks(), "...xx") << "another question keeps its own";
  // An exclusive one replaces everything of its question.
  EXPECT_TRUE(duvodi::ClickBlockResponse(panes, 0, answers));
  EXPECT_EQ(ticks(), "x...x");
  EXPECT_EQ(answers.Get(4), (std::vector<std::int32_t>{1}));
  // Clearing empties the question, never stores -1; entries and combos: nothing.
  EXPECT_TRUE(duvodi::ClearBlockAnswer(panes, 0, answers));
  EXPECT_EQ(ticks(), "....x");
  EXPECT_TRUE(answers.Get(4).empty());
  panes.push_back(BlockPane(2, 0, 4, 6));
  panes.push_back(BlockPane(2, 1, 7, 7));
  // A stored answer is needed here, so that the check after the refused clearing shows it was left
  // alone.
  answers.SetAnswer(7, 3);
  EXPECT_FALSE(duvodi::ClearBlockAnswer(panes, 5, answers));
  EXPECT_FALSE(duvodi::ClearBlockAnswer(panes, 6, answers));
  EXPECT_EQ(answers.Get(7), (std::vector<std::int32_t>{3}));
  // There are seven panes, so index 99 is out of range and is refused.
  EXPECT_FALSE(duvodi::ClickBlockResponse(panes, 99, answers));
}

TEST(ResponseBlockRules, FocusMovesPassOverLabelsReadOnlyAndEmptyPanes) {
  // Row 0: label, label; rows 1-2: position 1 at column 0, position 2 at column 1.
  std::vector<SBlockPane> panes = {BlockPane(0, 0, 1), BlockPane(0, 1, 1),       BlockPane(1, 0, 2, 1, 1),
                                   BlockPane(1, 1, 2, 2, 1), BlockPane(2, 0, 2, 1, 2), BlockPane(2, 1, 2, 2, 2),
                                   BlockPane(3, 0, 2, 1, 3), BlockPane(3, 1, 2, 2, 3)};
  // With pane 6 read-only, pane 7 without a control and panes 0 and 1 labels, only panes 2 to 5
  // can take the focus. Next from 5 thus skips 6, 7, 0 and 1 and lands on 2.
  panes[6].m_readOnly = true;
  panes[7].m_hasControl = false;
  // The moves share one signature, so a table can hold them. A result of -1 means no target; as a
  // start, -1 makes NextBlockQuestion look from the first pane.
  const struct {
    const char* what;
    int (*move)(const std::vector<SBlockPane>&, int);
    int from, to;
  } cases[] = {
      {"next", duvodi::NextBlockChild, 2, 3},
      {"next wraps past labels", duvodi::NextBlockChild, 5, 2},
      {"previous wraps", duvodi::PreviousBlockChild, 2, 5},
      {"below", duvodi::BlockChildBelow, 2, 4},
      {"below, not the read-only one", duvodi::BlockChildBelow, 4, -1},
      {"below from column 1 stays at or right of it", duvodi::BlockChildBelow, 3, 5},
      {"above", duvodi::BlockChildAbove, 4, 2},
      {"above a label is nothing", duvodi::BlockChildAbove, 2, -1},
      {"right", duvodi::BlockChildRight, 2, 3},
      {"left", duvodi::BlockChildLeft, 5, 4},
      {"left of column 0", duvodi::BlockChildLeft, 4, -1},
      {"next question", duvodi::NextBlockQuestion, 2, 3},
      {"next question from the last: none", duvodi::NextBlockQuestion, 5, -1},
      {"first focusable", duvodi::NextBlockQuestion, -1, 2},
      {"out of range", duvodi::NextBlockChild, 42, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.move(panes, c.from), c.to) << c.what;
}

TEST(ResponseBlockRules, TypedCodesWaitForTheirLengthAndClearWhenNothingMatches) {
  std::vector<SBlockPane> panes;
  // Responses 1 to 12 are exclusive and the 13th is not. Codes run from 01 to 13, so a code's pane
  // is its number less one.
  for (int i = 0; i < 13; ++i) panes.push_back(BlockPane(i, 0, i < 12 ? 2 : 3, 0, i + 1));
  panes.push_back(BlockPane(0, 1, 2, 1, 1));
  // Numbering has to come before typing: until then the panes carry no entry codes to match.
  duvodi::NumberBlockResponses(panes);
  duvodi::CBlockTypedCode typed;
  // The second argument is a pane index that selects the question; the last check passes 13 to
  // reach position 1.
  EXPECT_EQ(typed.Type(panes, 0, '1').m_pane, -1);
  EXPECT_EQ(typed.Typed(), "1") << "waits for the second character";
  const auto match = typed.Type(panes, 0, '3');
  EXPECT_EQ(match.m_pane, 12);
  EXPECT_FALSE(match.m_exclusive);
  EXPECT_EQ(typed.Typed(), "");
  // The first digit only fills the buffer, so its result is dropped; 07 then gives pane 6, of kind
  // 2 and so exclusive.
  const auto exclusive = [&] {
    typed.Type(panes, 0, '0');
    return typed.Type(panes, 0, '7');
  }();
  EXPECT_EQ(exclusive.m_pane, 6);
  EXPECT_TRUE(exclusive.m_exclusive);
  typed.Type(panes, 0, '9');
  EXPECT_EQ(typed.Type(panes, 0, '9').m_pane, -1);
  EXPECT_EQ(typed.Typed(), "") << "no response coded 99: cleared silently";
  // One digit is enough here because this question has a single response. It also relies on the
  // failed 99 having emptied the buffer.
  EXPECT_EQ(typed.Type(panes, 13, '1').m_pane, 13) << "the other question's one-digit code";
}

TEST(ResponseBlockRules, RanksAreCheckedByTheEngineUnlessNoAnswerIsTicked) {
  // The survey is declared before the engine that receives a raw pointer to it, so it is destroyed
  // after it.
  auto q = nuvtest::MakeSurvey();
  q->PreparerSaisie();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  const int slot = m.TrouverCodeQuestion(nuvtest::SurveyIds::kMulti, 2, -1);
  // Stops the test before a negative slot is used as an index.
  ASSERT_GE(slot, 0);
  const CQuestion& multi = q->GetQuestion(m.GetReponse(slot).GetQuestionIndex());
  std::vector<std::int32_t> responseCodes;
  multi.DonnerCodeModalites(responseCodes);
  ASSERT_GE(responseCodes.size(), 3u);
  // Rank entries for the first three responses, then a no-answer button.
  std::vector<SBlockPane> panes;
  // Each pane carries the code of the response it ranks. The texts of a case follow the same
  // order, with a fourth one for the no-answer button.
  for (int i = 0; i < 3; ++i) panes.push_back(BlockPane(i, 0, 9, slot, responseCodes[static_cast<std::size_t>(i)]));
  panes.push_back(BlockPane(3, 0, 20, slot, 99));
  const struct {
    const char* what;
    std::vector<std::string> texts;
    bool noAnswer;
    int typicalType;
    bool withEngine, ok;
    std::vector<std::int32_t> codes;
  } cases[] = {
      {"ranks in order", {"2", "1", "", ""}, false, 9, true, true, {responseCodes[1], responseCodes[0]}},
      {"a gap is refused", {"1", "3", "", ""}, false, 9, true, false, {}},
      {"twice the same is refused", {"1", "1", "", ""}, false, 9, true, false, {}},
      {"no-answer ticked: no engine asked", {"1", "1", "", ""}, true, 9, true, true, {99}},
      {"no engine: passes", {"1", "1", "", ""}, false, 9, false, true, {}},
      {"responses pass", {"x", "", "", ""}, false, 2, true, true, {}},
      {"combos pass", {"x", "", "", ""}, false, 7, true, true, {}},
      {"other types fail", {"1", "", "", ""}, false, 4, true, false, {}},
  };
  for (const auto& c : cases) {
    // The panes are shared by the cases, so the tick is set again each time; codes and error are
    // new, so nothing is left from the case before.
    panes[3].m_ticked = c.noAnswer;
    std::vector<std::int32_t> codes;
    CMasqueSaisie::ErrorPtr error;
    // Codes come back in order of rank, not of pane: texts 2 and 1 put the second response first.
    // A ticked no-answer gives its own code, 99, even though the texts repeat a rank.
    const bool ok = duvodi::CheckBlockRanks(panes, c.texts, slot, &multi, c.typicalType, c.withEngine ? &m : nullptr,
                                            codes, error);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok) {
      EXPECT_EQ(codes, c.codes) << c.what;
    } else if (c.typicalType == 9) {
      // Only rank entries reach the engine, so a message is expected for type 9 and not for the
      // refused type 4.
      EXPECT_TRUE(error && !error->m_message.empty()) << c.what << ": the engine's message";
    }
  }
  std::vector<std::int32_t> codes;
  CMasqueSaisie::ErrorPtr error;
  // Without a question the check fails even though the engine is given and no text was typed.
  EXPECT_FALSE(duvodi::CheckBlockRanks(panes, {}, slot, nullptr, 9, &m, codes, error)) << "no question";
}

}  // namespace
