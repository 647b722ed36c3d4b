// The Dimensions names, level queries and measured sizes by tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Types.h"
#include "tools/dimensions/DimensionsNames.h"

using namespace nuvratools::dimensions;
using nuvratools::CVectorResponse;

namespace {

// Appends an element at `level` (1 = top); loops take a loop type.
int AddElement(CQuestionnaire& q, std::int16_t element, std::int16_t type, const char* shortcut, std::int16_t level) {
  auto e = std::make_unique<CQuestion>(element, type, shortcut);
  e->SetLevel(level);
  e->SetCodeQuestion(q.NewQuestionId());
  return q.AddQuestion(std::move(e));
}

CListe LoopsOf(const CQuestionnaire& q, int i) {
  CListe loops;
  q.IsQuestionInLoop(i, loops);
  return loops;
}

}  // namespace

TEST(DimensionsNames, LevelSelectOfOneLoop) {
  // L holds chapter C, which holds Q.
  CQuestionnaire q;
  int loop = AddElement(q, nuv::kElementLoop, nuv::kLoopIteration, "L", 1);
  AddElement(q, nuv::kElementChapter, 0, "C", 2);
  int question = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q", 3);
  CListe path{loop};
  EXPECT_EQ(BuildLevelSelect("Respondent.Serial", {question}, path, q, 1, 100),
            "SELECT ^.Respondent.Serial,LevelId,[C.Q] FROM [hdata.L] WHERE ((^.Respondent.Serial >= 1) and "
            "(^.Respondent.Serial <= 100))");
  EXPECT_EQ(BuildLevelSelect("Respondent.Serial", {question}, path, q, -1, 100),
            "SELECT ^.Respondent.Serial,LevelId,[C.Q] FROM [hdata.L]");
  EXPECT_EQ(BuildLevelSelect("Respondent.Serial", {question}, path, q, 1, -1),
            "SELECT ^.Respondent.Serial,LevelId,[C.Q] FROM [hdata.L]");
}

TEST(DimensionsNames, PrefixesAndLevelIdQueries) {
  // C > L1 > Q1 ; C > L1 > L2 (counter) > Q2 ; top-level chapter D > N.
  CQuestionnaire q;
  int c = AddElement(q, nuv::kElementChapter, 0, "C", 1);
  int l1 = AddElement(q, nuv::kElementLoop, nuv::kLoopIteration, "L1", 2);
  int q1 = AddElement(q, nuv::kElementQuestion, nuv::kTypeNumeric, "Q1", 3);
  int l2 = AddElement(q, nuv::kElementLoop, nuv::kLoopCounter, "L2", 3);
  int q2 = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q2", 4);
  int d = AddElement(q, nuv::kElementChapter, 0, "D", 1);
  int n = AddElement(q, nuv::kElementQuestion, nuv::kTypeNumeric, "N", 2);
  struct Row {
    int i, stop;
    const char* expected;
  };
  const Row rows[] = {{q1, l1, ""}, {q1, -1, "C."}, {q2, -1, "C."}, {n, -1, "D."}, {c, -1, "C."},
                      {c, c, ""},   {-1, -1, ""},   {n, d, ""}};
  for (const Row& r : rows) EXPECT_EQ(BuildBlockPrefix(q, r.i, r.stop), r.expected) << r.i << " " << r.stop;

  CListe inner{l2, l1};
  EXPECT_EQ(BuildLoopLevelIdSelect("Respondent.Serial", inner, q),
            "SELECT ^.^.Respondent.Serial,^.LevelId,LevelId FROM hdata.L1.L2");
  // An empty id variable leaves bare prefixes, which the provider refuses.
  EXPECT_EQ(BuildLoopLevelIdSelect("", CListe{l1}, q), "SELECT ^.,LevelId FROM hdata.L1");
  EXPECT_EQ(BuildLevelAnswerCountSelect(q, q2, LoopsOf(q, q2)), "SELECT Max([Q2].AnswerCount()) FROM hdata.L1.L2");

  EXPECT_EQ(GetDefaultIdExpression(q), "[C.L1]");
  CQuestionnaire chapters;
  AddElement(chapters, nuv::kElementChapter, 0, "A", 1);
  EXPECT_EQ(GetDefaultIdExpression(chapters), "");

  EXPECT_EQ(FindEnclosingLoop(q2, q), l2);
  EXPECT_EQ(FindEnclosingLoop(l1, q), l1);
  EXPECT_EQ(FindEnclosingLoop(q1, q), l1);
  EXPECT_EQ(FindEnclosingLoop(n, q), -1);
}

TEST(DimensionsNames, FlatOrLevelRead) {
  CQuestionnaire q;
  AddElement(q, nuv::kElementLoop, nuv::kLoopIteration, "L", 1);
  int inIter = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "A", 2);
  AddElement(q, nuv::kElementLoop, nuv::kLoopIteration, "M", 2);
  int nested = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "B", 3);
  AddElement(q, nuv::kElementLoop, nuv::kLoopCounter, "K", 1);
  int inCounter = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "C", 2);
  AddElement(q, nuv::kElementLoop, nuv::kLoopPreliminary, "P", 1);
  int inPre = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "D", 2);
  int top = AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "E", 1);
  struct Row {
    int i;
    bool limit;
    int maxDepth;
    bool flat;
  };
  const Row rows[] = {{inIter, false, 0, true},  {inIter, true, 3, true},    {inIter, true, 99, true},
                      {inIter, true, 2, false},  {inIter, true, 1, false},   {nested, true, 3, false},
                      {nested, true, 4, true},   {nested, false, 0, true},   {inCounter, false, 0, false},
                      {inPre, false, 0, false},  {top, true, 0, true},       {top, true, 2, true}};
  for (const Row& r : rows)
    EXPECT_EQ(IsFlatVariable(r.i, q, r.limit, r.maxDepth), r.flat) << r.i << " " << r.limit << " " << r.maxDepth;
}

TEST(DimensionsNames, CategoryLists) {
  CQuestion question(nuv::kElementQuestion, nuv::kTypeClosed, "Q");
  question.AddModalite(std::make_unique<CModalite>(1, "three"));
  question.AddModalite(std::make_unique<CModalite>(2, "seven"));
  question.AddModalite(std::make_unique<CModalite>(3, "no value"));
  const CDimensionsCategoryTable table = {{1, {"c3", 3}}, {2, {"c7", 7}}};
  struct Row {
    const char* text;
    bool ok;
    std::vector<std::int32_t> codes;
  };
  const Row rows[] = {{"  {3,7} ", true, {1, 2}}, {"{7,3}", true, {2, 1}}, {"3,7", false, {}},
                      {"{9}", true, {}},          {"{}", true, {}},        {"", false, {}},
                      {"{3", false, {}},          {"}", false, {}},        {"{3,9,7}", true, {1, 2}}};
  for (const Row& r : rows) {
    std::vector<std::int32_t> codes{99};
    EXPECT_EQ(ParseCategoryList(r.text, codes, question, table), r.ok) << r.text;
    EXPECT_EQ(codes, r.codes) << r.text;
  }
}

TEST(DimensionsNames, UniqueShortcuts) {
  auto build = [](CQuestionnaire& q) {
    AddElement(q, nuv::kElementLoop, nuv::kLoopIteration, "L", 1);
    AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q1", 2);
    AddElement(q, nuv::kElementLoop, nuv::kLoopIteration, "M", 1);
    AddElement(q, nuv::kElementQuestion, nuv::kTypeClosed, "Q1", 2);
  };
  CQuestionnaire prefixed;
  build(prefixed);
  EXPECT_TRUE(MakeQuestionShortcutsUnique(prefixed, true));
  EXPECT_EQ(prefixed.GetQuestion(1).GetShortcut(), "L_Q1");
  EXPECT_EQ(prefixed.GetQuestion(3).GetShortcut(), "M_Q1");
  EXPECT_EQ(prefixed.GetQuestion(0).GetShortcut(), "L");
  EXPECT_FALSE(MakeQuestionShortcutsUnique(prefixed, false));

  CQuestionnaire plain;
  build(plain);
  EXPECT_TRUE(MakeQuestionShortcutsUnique(plain, false));
  EXPECT_EQ(plain.GetQuestion(1).GetShortcut(), "Q1");
  EXPECT_NE(plain.GetQuestion(3).GetShortcut(), "Q1");
  EXPECT_LE(plain.GetQuestion(3).GetShortcut().size(), 50u);
}

TEST(DimensionsNames, FitResponseWidth) {
  CQuestion question(nuv::kElementQuestion, nuv::kTypeClosed, "M");
  for (int r = 1; r <= 6; ++r) question.AddModalite(std::make_unique<CModalite>(r, "r"));
  question.m_multiple = true;
  question.m_maxResponses = 5;
  CVectorResponse v(5);
  v.Resize(3);
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 5; ++c) v.SetAt(row, c, -5);
  v.SetAt(0, 0, 2);
  v.SetAt(2, 0, 4);
  FitResponseWidth(v, question);
  EXPECT_EQ(question.GetNbMaxReponse(), 1);
  EXPECT_FALSE(question.m_multiple);
  EXPECT_EQ(v.GetWidth(), 1);
  EXPECT_EQ(v.GetAt(0, 0), 2);
  EXPECT_EQ(v.GetAt(1, 0), 7);  // the unanswered row
  EXPECT_EQ(v.GetAt(2, 0), 4);

  // Two answers at most of a width of 1 widens to 2 and stays multiple.
  CQuestion wide(nuv::kElementQuestion, nuv::kTypeClosed, "W");
  wide.m_multiple = true;
  wide.m_maxResponses = 1;
  CVectorResponse w(3);
  w.Resize(1);
  w.SetAt(0, 0, 0);
  w.SetAt(0, 1, 1);
  w.SetAt(0, 2, -5);
  FitResponseWidth(w, wide);
  EXPECT_EQ(wide.GetNbMaxReponse(), 2);
  EXPECT_TRUE(wide.m_multiple);
  EXPECT_EQ(w.GetWidth(), 2);
}

TEST(DimensionsSizes, CounterLoopRuns) {
  using Rows = std::vector<std::vector<std::int32_t>>;
  struct Case {
    Rows rows;
    std::size_t key;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{{7, 1}, {7, 2}, {7, 3}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}}, 1, 5},
      {{}, 1, 1},
      {{{7, 1}, {8, 1}, {7, 2}, {8, 2}}, 1, 1},  // rows of one respondent apart count apart
      {{{1, 1, 1}, {1, 1, 2}, {1, 2, 1}, {1, 2, 2}, {1, 2, 3}}, 2, 3},
      {{{0, 1}, {0, 2}}, 1, 2},  // a key of zeros starts its own run
  };
  for (const Case& c : cases) EXPECT_EQ(LongestKeyRun(c.rows, c.key), c.expected);
}

TEST(DimensionsSizes, BlockSizeFromFreeMemory) {
  struct Row {
    std::uint64_t freeBytes;
    std::uint32_t estimate;
    std::int32_t current, expected;
  };
  const Row rows[] = {{100000000, 10000, 50, 5000}, {50000, 10000, 50, 10},  {10000000, 10000, 50, 700},
                      {UINT64_MAX, 1000000, 50, 1503}, {100000000, 0, 500, 500}};
  for (const Row& r : rows) EXPECT_EQ(NextBlockSize(r.freeBytes, r.estimate, r.current), r.expected) << r.freeBytes;
  EXPECT_GT(GetAvailablePhysicalMemory(), 0u);
}
