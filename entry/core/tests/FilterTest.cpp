// The interview filters: each condition against its definition, and the
// pass over stored interviews against the answers the interviews were
// written with.
#include <gtest/gtest.h>

#include <algorithm>

#include "EntryFixture.h"
#include "SurveyFixture.h"
#include "entry/core/InterviewFilter.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/interview/Reponse.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using nuvraentry::CFilterCondition;
using I = nuvtest::SurveyIds;

// Checks interview filters at two levels: single conditions against hand-written tables of
// results, then RunFilter over a real survey file. Closed and Text wrap plain values as answers so
// that a condition can be tried without a questionnaire. The stored test keeps each interview in
// memory beside the number it was written under, works out the expected matches from memory with
// the same condition, and compares them with what RunFilter reads from the store. The tables thus
// vouch for the conditions, and the last test for finding the right answer in the right interview
// and loop pass.
CReponse Closed(std::vector<std::int32_t> codes) {
  CReponse r;
  r.SetReponseAModalite(codes);
  return r;
}
// Also feeds the numeric tests, since a number is held as text and the condition has to parse it.
CReponse Text(const std::string& text) {
  CReponse r;
  r.SetReponse(text);
  return r;
}

// The five flags are indexed by mode. With 1 and 2 held and 1, 2, 3 chosen, mode 0 is true, mode 2
// is false because 3 is missing, mode 3 is true because nothing outside the choice is held, and
// mode 4 fails with mode 2. With nothing chosen, mode 2 holds trivially, yet mode 4 does not, as
// the held 1 is outside the choice.
TEST(Filter, ClosedModes) {
  struct Case {
    std::vector<std::int32_t> held, chosen;
    bool m[5];  // at least one, none, all, at least one and no other, all and no other
  } cases[] = {
      {{1, 2}, {2}, {true, false, true, false, false}},
      {{1, 2}, {1, 2, 3}, {true, false, false, true, false}},
      {{1, 2}, {2, 1}, {true, false, true, true, true}},
      {{1}, {}, {false, true, true, false, false}},  // nothing chosen
      {{}, {5}, {false, true, false, false, false}},  // unanswered: the single code -2
      {{}, {-2}, {true, false, true, true, true}},
      {{3}, {-1}, {false, true, false, false, false}},
  };
  for (const Case& c : cases)
    for (int mode = 0; mode < 5; ++mode)
      EXPECT_EQ(CFilterCondition::Closed(mode, c.chosen).Matches(Closed(c.held)), c.m[mode])
          << "mode " << mode << " held " << c.held.size();
}

// The operators are tried with the operands 5 and 9; 2 to 7 compare with 5 alone, while 8 and 9
// use both. The range includes its ends, so 5 is in it and 2 is out. An answer that counts as no
// response or not asked fails each comparison, even "<>" and "out": -999999.99 is below 5 as a
// number, but "<" is false for it. Text that is no number, or empty, counts as not asked.
TEST(Filter, NumericOperators) {
  struct Case {
    std::string text;
    bool ops[10];
  } cases[] = {
      //              noresp notasked =    <>     <     <=    >     >=   a..b  out
      {"5", {false, false, true, false, false, true, false, true, true, false}},
      {"2", {false, false, false, true, true, true, false, false, false, true}},
      {"8.5", {false, false, false, true, false, false, true, true, true, false}},
      {"abc", {false, true, false, false, false, false, false, false, false, false}},
      {"", {false, true, false, false, false, false, false, false, false, false}},
      {"-999999.99", {true, false, false, false, false, false, false, false, false, false}},
      {"-888888.88", {false, true, false, false, false, false, false, false, false, false}},
  };
  for (const Case& c : cases)
    for (int op = 0; op < 10; ++op)
      EXPECT_EQ(CFilterCondition::Numeric(op, 5, 9).Matches(Text(c.text)), c.ops[op]) << "'" << c.text << "' op " << op;
}

// Without the whole flag the filter may stand anywhere in the text, so "tea" is found in "Green
// TEA" once case is ignored; with it, "Tea pot" fails because of the extra word. An empty filter
// matches any text in the part-of-text mode.
TEST(Filter, OpenTexts) {
  struct Case {
    std::string filter, text;
    bool whole, caseSensitive, match;
  } cases[] = {{"tea", "Green TEA", false, false, true},    {"tea", "Green TEA", false, true, false},
               {"tea", "Tea", true, false, true},           {"tea", "Tea pot", true, false, false},
               {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9 chaud", false, false, true},  // ÉTÉ in été
               {"", "anything", false, false, true},        {"x", "", false, false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CFilterCondition::Open(c.filter, c.whole, c.caseSensitive).Matches(Text(c.text)), c.match)
        << c.filter << " / " << c.text;
}

// Malformed UTF-8, such as a lead byte with nothing after it, must come back byte for byte while
// the ASCII letter beside it is still lowered. Some literals are split before an "A" because a hex
// escape would otherwise take that letter as one more digit.
TEST(Filter, LowerCaseOfLatinGreekAndCyrillicKeepsEverythingElse) {
  struct Case {
    std::string text, lower;
  } cases[] = {{"ABC xyz 09", "abc xyz 09"},
               {"\xC3\x89T\xC3\x89 \xC3\x97", "\xC3\xA9t\xC3\xA9 \xC3\x97"},  // ÉTÉ ×
               {"\xC5\x81\xC5\xBD\xC5\xB8", "\xC5\x82\xC5\xBE\xC3\xBF"},       // ŁŽŸ
               {"\xC4\xB0", "\xC4\xB0"},                                           // İ kept
               {"\xCE\xA9\xCE\xAB", "\xCF\x89\xCF\x8B"},                       // ΩΫ
               {"\xD0\x81\xD0\xAF", "\xD1\x91\xD1\x8F"},                       // ЁЯ
               {"\xE4\xB8\xAD" "A\xF0\x9F\x98\x80", "\xE4\xB8\xAD" "a\xF0\x9F\x98\x80"},
               {"A\xC3", "a\xC3"},
               {"\xC1\x81\xE0\x81\x81\xED\xA0\x80\xFFZ", "\xC1\x81\xE0\x81\x81\xED\xA0\x80\xFFz"}};
  for (const Case& c : cases) EXPECT_EQ(nuvraentry::ToLowerUtf8(c.text), c.lower) << c.text;
}

TEST(Filter, StoredInterviewsMatchWhatTheyWereWrittenWith) {
  nuvtest::CTempFolder dir;
  auto q = entrytest::MakeQuestionnaire();
  const std::string path = dir.File("f.qes");
  entrytest::MakeFile(path, *q);
  std::vector<std::int32_t> ids;
  std::vector<std::unique_ptr<CMasqueSaisie>> written;
  const CQuestion* multi = nullptr;
  // The choices of this question are needed inside the writing loop; the other questions are
  // looked up after it.
  q->FindQuestionById(I::kMulti, multi);
  for (unsigned seed = 1; seed <= 24; ++seed) {
    written.push_back(entrytest::AnsweredInterview(*q, seed));
    // Every third interview gives the multiple question two answers.
    if (seed % 3 == 1) {
      CMasqueSaisie::ErrorPtr e;
      // The empty list means outside any loop, the same convention as the empty loop in the cases
      // below.
      const int slot = written.back()->FindResponse(I::kMulti, {});
      ASSERT_GE(slot, 0);
      // The seed leaves remainder 1 here, so the second index is 1 + 1 = 2: the answers are
      // choices 0 and 2, the pair that the cases for modes 2, 3 and 4 ask for.
      ASSERT_TRUE(written.back()->StockerReponseModalite(
          slot, true, {multi->GetModalite(0).GetCode(), multi->GetModalite(static_cast<int>(1 + seed % 3)).GetCode()},
          e));
    }
    // Keeps ids in step with written: ids[i] is the number of written[i], which the expected lists
    // rely on.
    ids.push_back(entrytest::WriteInterview(path, *q, *written.back(), 1, seed % 3 != 0));
  }
  ids.push_back(987654);  // not in the store: never matches
  const CQuestion* s = nullptr;
  const CQuestion* lq = nullptr;
  const CQuestion* l = nullptr;
  q->FindQuestionById(I::kSingle, s);
  q->FindQuestionById(I::kInLoop, lq);
  q->FindQuestionById(I::kLoop, l);
  struct Case {
    std::int32_t question;
    std::vector<std::int32_t> loop;
    CFilterCondition condition;
  } cases[] = {
      {I::kSingle, {}, CFilterCondition::Closed(0, {s->GetModalite(1).GetCode()})},
      {I::kSingle, {}, CFilterCondition::Closed(1, {s->GetModalite(0).GetCode(), s->GetModalite(2).GetCode()})},
      {I::kMulti, {}, CFilterCondition::Closed(0, {multi->GetModalite(0).GetCode()})},
      {I::kMulti, {}, CFilterCondition::Closed(2, {multi->GetModalite(0).GetCode(), multi->GetModalite(2).GetCode()})},
      {I::kMulti, {}, CFilterCondition::Closed(3, {multi->GetModalite(0).GetCode(), multi->GetModalite(2).GetCode()})},
      {I::kMulti, {}, CFilterCondition::Closed(4, {multi->GetModalite(0).GetCode(), multi->GetModalite(2).GetCode()})},
      {I::kNumber, {}, CFilterCondition::Numeric(6, 40, 0)},
      {I::kNumber, {}, CFilterCondition::Numeric(8, 10, 30)},
      {I::kOpen, {}, CFilterCondition::Open("TEA", false, false)},
      {I::kOpen, {}, CFilterCondition::Open("coffee 1", true, true)},
      {I::kInLoop, {l->GetModalite(1).GetCode()}, CFilterCondition::Closed(0, {lq->GetModalite(0).GetCode()})},
      {I::kInLoop, {l->GetModalite(0).GetCode()}, CFilterCondition::Closed(0, {lq->GetModalite(0).GetCode()})},
  };
  CDBStructure store(path);
  ASSERT_TRUE(store.Open(true));
  // Counts the cases that match some interviews but not all of them, as an empty or full result
  // would prove little.
  int nonTrivial = 0;
  for (const Case& c : cases) {
    std::vector<std::int32_t> expected;
    for (std::size_t i = 0; i < written.size(); ++i) {
      const CMasqueSaisie& m = *written[i];
      // A question inside a loop has one slot per pass, so the search goes on until the question
      // and its loop codes both fit.
      for (int slot = 0; slot < m.GetNbreReponse(); ++slot) {
        const CReponse& r = m.GetReponse(slot);
        // Slots that mark a loop pass, and slots without a question, hold no answer to test; the
        // index is checked before it is used to fetch the question.
        if (r.IsIteration() || r.GetQuestionIndex() < 0 || q->GetQuestion(r.GetQuestionIndex()).GetCodeQuestion() != c.question)
          continue;
        if (nuvraentry::LoopCodesOf(m, slot) == c.loop && c.condition.Matches(r)) {
          expected.push_back(ids[i]);
          // One fitting slot is enough, and leaving here keeps an interview from being listed
          // twice.
          break;
        }
      }
    }
    std::vector<std::int32_t> got;
    std::string error;
    std::size_t seen = 0;
    ASSERT_TRUE(nuvraentry::RunFilter(store, *q, c.question, c.loop, c.condition, ids, got, error,
                                      [&](std::size_t) { return ++seen, true; }))
        << error;
    EXPECT_EQ(got, expected) << "question " << c.question;
    // The callback is called for the number missing from the store too: 24 interviews written and
    // one absent make 25.
    EXPECT_EQ(seen, ids.size());
    if (!expected.empty() && expected.size() < written.size()) ++nonTrivial;
  }
  EXPECT_GE(nonTrivial, 5);
  std::vector<std::int32_t> got;
  std::string error;
  // A list out of store order, naming an interview twice: the matches keep the list's order.
  ASSERT_TRUE(nuvraentry::RunFilter(store, *q, cases[0].question, {}, cases[0].condition, ids, got, error));
  const std::vector<std::int32_t> inOrder = got;
  // Reversing the list and adding ids[2] at position 5 puts that number in twice, the second time
  // near the end.
  std::vector<std::int32_t> shuffled(ids.rbegin(), ids.rend());
  shuffled.insert(shuffled.begin() + 5, ids[2]);
  std::vector<std::int32_t> expected;
  for (std::int32_t id : shuffled)
    if (std::find(inOrder.begin(), inOrder.end(), id) != inOrder.end()) expected.push_back(id);
  // got still holds the matches of the run before, so equality also shows that RunFilter replaces
  // the list and does not add to it.
  ASSERT_TRUE(nuvraentry::RunFilter(store, *q, cases[0].question, {}, cases[0].condition, shuffled, got, error));
  EXPECT_EQ(got, expected);
  // Makes sure the order was really put to the test: equal lists would mean that the shuffle
  // changed nothing among the matches.
  EXPECT_NE(inOrder, expected);
  // No question has the number 4242, so the run fails with a text instead of returning an empty
  // match list.
  EXPECT_FALSE(nuvraentry::RunFilter(store, *q, 4242, {}, CFilterCondition::Closed(0, {}), ids, got, error));
  EXPECT_FALSE(error.empty());
  // The result follows the order of the first list, 9 before 1, and the 7 found only in the second
  // is ignored.
  EXPECT_EQ(nuvraentry::KeepMatching({5, 3, 9, 1}, {1, 9, 7}), (std::vector<std::int32_t>{9, 1}));
}

}  // namespace
