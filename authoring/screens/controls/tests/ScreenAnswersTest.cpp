// The screen window's answers and the rules it applies without a window.
#include <gtest/gtest.h>

#include "SurveyFixture.h"
#include "authoring/screens/controls/ScreenAnswers.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/interview/Reponse.h"

using duvodi::CScreenAnswers;
using duvodi::SHierarchicalFilter;
using duvodi::SLevelTable;

namespace {

using Codes = std::vector<std::int32_t>;

// Key 4 goes through the whole life of an entry, each step building on the one before. Key 5 stays
// without an entry.
TEST(ScreenAnswers, TheMapOperations) {
  CScreenAnswers a;
  // Reading a key without an entry gives an empty list.
  EXPECT_TRUE(a.Get(4).empty());
  a.ClearAnswers(4);
  EXPECT_FALSE(a.Has(4)) << "clearing creates no entry";
  a.AppendAnswer(4, 7);
  a.AppendAnswer(4, -12);
  a.AppendAnswer(4, 7);
  // Answers keep the order in which they were added, and duplicates are kept.
  EXPECT_EQ(a.Get(4), (Codes{7, -12, 7}));
  a.RemoveAnswer(4, 7);
  // Only the first 7 goes; the later one stays.
  EXPECT_EQ(a.Get(4), (Codes{-12, 7}));
  a.RemoveAnswer(4, 99);
  a.ReplaceSemiOpenAnswer(4, -3);
  // The semi-open answer is the negative code: -3 takes the place of -12 at the same position, and
  // 7 is untouched. Removing the absent 99 just before changed nothing.
  EXPECT_EQ(a.Get(4), (Codes{-3, 7}));
  a.ReplaceSemiOpenAnswer(5, -20);
  EXPECT_TRUE(a.Get(5).empty()) << "nothing to replace";
  a.SetAnswer(4, 2);
  EXPECT_EQ(a.Get(4), (Codes{2}));
  a.ClearAnswers(4);
  // Unlike clearing a key that has no entry, clearing an existing one keeps the entry and empties
  // it.
  EXPECT_TRUE(a.Has(4));
  EXPECT_TRUE(a.Get(4).empty());
}

// The element kind decides whether Clear acts. For the kinds that do not clear, it returns false
// and the answer stays as it was.
TEST(ScreenAnswers, ClearingEmptiesTheAnswerForEveryKindAndNeverStoresDontKnow) {
  const struct {
    std::int16_t kind;
    bool clears;
  } cases[] = {{kElemSingle, true},          {kElemMultiple, true},    {kElemOtherCombo, true},
               {kElemResponseCombo, true},   {kElemResponseList, true}, {kElemNumeric, false},
               {kElemLabel, false},          {kElemNoAnswerButton, false}, {kElemHierarchicalCombo, false}};
  for (const auto& c : cases) {
    CScreenAnswers a;
    a.AppendAnswer(3, 1);
    a.AppendAnswer(3, -15);
    EXPECT_EQ(a.Clear(3, c.kind), c.clears) << c.kind;
    EXPECT_EQ(a.Get(3).empty(), c.clears) << c.kind;
    // The appends alone do not mark the entry as changed: for a kind that does not clear, the flag
    // is still false here.
    EXPECT_EQ(a.IsChanged(3), c.clears) << c.kind;
    for (std::int32_t v : a.Get(3)) EXPECT_NE(v, -1) << c.kind;
  }
  // Through the engine: a question that allows "don't know" keeps no answer
  // once its cleared combo is stored.
  auto q = nuvtest::MakeSurvey();
  q->PreparerSaisie();
  CMasqueSaisie m(q.get());
  ASSERT_TRUE(m.Creer(1));
  const int s = m.TrouverCodeQuestion(nuvtest::SurveyIds::kSingle, 2, -1);
  // The index serves below both as the key of the answers and as the index of the mask's response,
  // so the test stops if the question was not found.
  ASSERT_GE(s, 0);
  CMasqueSaisie::ErrorPtr error;
  CScreenAnswers a;
  a.SetAnswer(s, q->GetQuestion(m.GetReponse(s).GetQuestionIndex()).GetModalite(0).GetCode());
  ASSERT_TRUE(m.StockerReponseModalite(s, false, a.Get(s), error));
  // Something must be stored first, otherwise the final check for an empty response would pass
  // without proving anything.
  ASSERT_FALSE(m.GetReponse(s).GetCodes().empty());
  ASSERT_TRUE(a.Clear(s, kElemResponseCombo));
  // Get now returns an empty list, and storing that list is what has to empty the engine's
  // response.
  EXPECT_TRUE(m.StockerReponseModalite(s, false, a.Get(s), error));
  EXPECT_TRUE(m.GetReponse(s).GetCodes().empty()) << "cleared, not \"don't know\"";
}

// ClickResponse updates two things together, the stored codes and the tick of each control, and
// returns whether the click was taken. The no-answer button ticks without adding its code 99 to
// the answer.
TEST(ScreenAnswers, ClicksOnTheResponsesOfAQuestion) {
  using duvodi::SResponseControl;
  // Responses 1 and 2 plain, 3 exclusive ("none"), a no-answer button.
  const std::vector<SResponseControl> start = {
      {kElemMultiple, 1, false}, {kElemMultiple, 2, false}, {kElemSingle, 3, false}, {kElemNoAnswerButton, 99, false}};
  const struct {
    const char* what;
    // Indices into the controls, not response codes: click 2 is the exclusive response 3.
    std::vector<int> clicks;
    Codes answer;
    std::vector<bool> ticked;
    bool lastStored;
  } cases[] = {
      {"two plain responses", {0, 1}, {1, 2}, {true, true, false, false}, true},
      {"a plain one again unticks", {0, 1, 0}, {2}, {false, true, false, false}, true},
      {"the exclusive one clears the others", {0, 1, 2}, {3}, {false, false, true, false}, true},
      {"the exclusive one again stores nothing", {2, 2}, {3}, {false, false, true, false}, false},
      {"a plain one removes the exclusive code", {2, 1}, {2}, {false, true, false, false}, true},
      {"the no-answer button leaves the answers", {0, 3}, {1}, {true, false, false, true}, true},
  };
  for (const auto& c : cases) {
    CScreenAnswers a;
    // A copy for each case, because the clicks change the ticks.
    auto controls = start;
    bool stored = false;
    // Only the result of the last click is kept. Clicking the exclusive response twice therefore
    // expects false: the second click leaves it ticked and stores nothing.
    for (int click : c.clicks) stored = duvodi::ClickResponse(a, 5, controls, click);
    EXPECT_EQ(a.Get(5), c.answer) << c.what;
    for (std::size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i].m_ticked, c.ticked[i]) << c.what << " " << i;
    EXPECT_EQ(stored, c.lastStored) << c.what;
  }
  // Two no-answer buttons: ticking one unticks the other; the entries follow.
  std::vector<SResponseControl> buttons = {{kElemNoAnswerButton, 98, true}, {kElemNoAnswerButton, 99, false}};
  CScreenAnswers a;
  // Optional output, left out in the cases above. It tells whether the question's entries are to
  // be disabled.
  bool disabled = false;
  EXPECT_TRUE(duvodi::ClickResponse(a, 5, buttons, 1, &disabled));
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(buttons[0].m_ticked);
  // A second click on the ticked button releases the entries again and still counts as taken.
  EXPECT_TRUE(duvodi::ClickResponse(a, 5, buttons, 1, &disabled));
  EXPECT_FALSE(disabled);
  // An index beyond the two controls is refused.
  EXPECT_FALSE(duvodi::ClickResponse(a, 5, buttons, 7));
}

// Codes count up from 10 in caption order, so in the next test 10 is Paris, 11 Madrid, 12 Lyon, 13
// Tokyo and 14 Seul. The question takes ownership of each response.
std::unique_ptr<CQuestion> Hierarchical(const std::vector<std::string>& captions) {
  auto q = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, "H");
  q->m_levelSeparator = "/";
  int code = 10;
  for (const auto& c : captions) {
    auto r = std::make_unique<CModalite>(code++, c);
    q->AddModalite(std::move(r));
  }
  return q;
}

TEST(ScreenAnswers, TheLevelTableAndTheEuropeFranceParisFilter) {
  auto q = Hierarchical({"Europe/France/Paris", "Europe/Spain/Madrid", "Europe/France/Lyon", "Asie/Japon/Tokyo", "Seul"});
  const SLevelTable table = SLevelTable::Build(*q);
  // The deepest caption sets the number of levels; a shorter one such as "Seul" just has a smaller
  // depth.
  ASSERT_EQ(table.m_levels.size(), 3u);
  const struct {
    int response, depth;
    const char* joined;
  } rows[] = {{0, 3, "Europe France Paris"}, {1, 3, "Europe Spain Madrid"}, {4, 1, "Seul"}};
  for (const auto& r : rows) {
    EXPECT_EQ(table.Depth(r.response), r.depth);
    EXPECT_EQ(table.Joined(r.response), r.joined);
  }
  // Texts come sorted and without duplicates. "Seul" is not offered, as it has no level below the
  // first.
  EXPECT_EQ(table.FilterTexts(0, {}), (std::vector<std::string>{"Asie", "Europe"}));
  // One flag for each response, nonzero to leave it out. Flag 3 hides Tokyo, and "Asie" goes with
  // its only response. The list may be empty or shorter than the responses.
  EXPECT_EQ(table.FilterTexts(0, {0, 0, 0, 1}), (std::vector<std::string>{"Europe"})) << "a linked-out response";
  EXPECT_EQ(table.FilterTexts(1, {}), (std::vector<std::string>{"France", "Japon", "Spain"}));

  const struct {
    const char* what;
    // The level whose choice has just changed, or -1 when only the filter text did. Choices below
    // that level are dropped, so going to "Asie" forgets "France".
    int changed;
    std::vector<std::string> choices;
    const char* text;
    std::vector<std::string> level1;
    std::vector<std::string> choicesAfter;
    Codes remaining;
  } cases[] = {
      {"Europe chosen", 0, {"Europe", ""}, "", {"France", "Spain"}, {"Europe", ""}, {10, 11, 12}},
      {"then France", 1, {"Europe", "France"}, "", {}, {"Europe", "France"}, {10, 12}},
      {"Asie forgets France", 0, {"Asie", "France"}, "", {"Japon"}, {"Asie", ""}, {13}},
      {"filter text only", -1, {"", ""}, "MAD", {"France", "Japon", "Spain"}, {"", ""}, {11}},
      {"text inside a choice", 0, {"Europe", ""}, "ly", {"France", "Spain"}, {"Europe", ""}, {12}},
      {"case counts in levels", 0, {"europe", ""}, "", {}, {"europe", ""}, {}},
  };
  for (const auto& c : cases) {
    SHierarchicalFilter f;
    f.m_choices = c.choices;
    duvodi::ApplyHierarchicalFilter(table, {}, c.changed, c.text, f);
    // The level 1 texts are compared only when level 0 or the filter text changed, since a choice
    // made in level 1 itself is not what refills its list.
    if (c.changed < 1) {
      EXPECT_EQ(f.m_levelTexts[1], c.level1) << c.what;
    }
    EXPECT_EQ(f.m_choices, c.choicesAfter) << c.what;
    // Choices and text must both match. "Europe" with "ly" leaves only Lyon (12). The text ignores
    // case, as "MAD" finds Madrid, but a level choice does not, as "europe" finds nothing.
    EXPECT_EQ(f.m_remaining, c.remaining) << c.what;
  }
}

// The position is a percentage of the range: 33 between 0 and 1 with two decimals gives 0.33.
// Halves round upwards, so 1.5 becomes 2 and -7.5 becomes -7. Trailing zeros are not written: 0
// with one decimal is "0".
TEST(ScreenAnswers, GaugeReadingsAndTypedEntryCodes) {
  const struct {
    int position;
    // When a limit is not set, the position itself is the reading.
    double minimum, maximum;
    int decimals;
    const char* text;
  } gauges[] = {{50, 0, 10, 0, "5"},         {50, nuv::kNotSet, nuv::kNotSet, 0, "50"},
                {50, 0, nuv::kNotSet, 0, "50"}, {33, 0, 1, 2, "0.33"},
                {100, -5, 5, 0, "5"},        {25, -10, 0, 0, "-7"},
                {0, 0, 10, 1, "0"},          {15, 0, 10, 0, "2"}};
  for (const auto& g : gauges)
    EXPECT_EQ(duvodi::GaugeText(g.position, g.minimum, g.maximum, g.decimals), g.text) << g.position;

  std::vector<std::string> codes;
  // Two-digit codes from "01" to "12", so the index is the number less one.
  for (int k = 1; k <= 12; ++k) codes.push_back((k < 10 ? "0" : "") + std::to_string(k));
  const struct {
    const char* typed;
    // The index of the code, -1 while the typed text could still become one ("" or "0"), and -2
    // when no code can match ("13", or "123", which is too long).
    int match;
  } typed[] = {{"0", -1}, {"07", 6}, {"12", 11}, {"13", -2}, {"", -1}, {"123", -2}};
  for (const auto& t : typed) EXPECT_EQ(duvodi::MatchEntryCode(t.typed, 2, codes), t.match) << t.typed;
  EXPECT_EQ(duvodi::MatchEntryCode("3", 1, {"1", "2", "3"}), 2);
}

}  // namespace
