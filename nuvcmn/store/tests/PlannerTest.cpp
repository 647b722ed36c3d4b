/*
 * Checks how the questions and loops of a questionnaire are spread over response tables and which
 * fields they get there. The tests build questionnaires in memory and compare the plan with
 * expected tables, fields and placements; no database is opened. Table numbers in a plan count
 * from 1 while its vectors count from 0, hence the minus one on look-ups, and table 0 means the
 * element has no place. PlanIncrementalPlacement starts from the tables a file already has, and
 * with none it must agree with PlanResponseTables.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/tests/StoreFixture.h"

using namespace nuv;
using namespace nuv::qes;
using nuvtest::AddElement;

namespace {

// Keeps the fields in table order, so a comparison fails on a column that moved as well as on one
// that is missing.
std::vector<std::string> Names(const platform::jet::TableDef& t) {
  std::vector<std::string> n;
  for (const auto& f : t.fields) n.push_back(f.name);
  return n;
}

}  // namespace

// A takes 10;0 plus one field for each of its 3 allowed answers. B is stored in table 1 with 20;0
// and one field per item, while C, one level deeper, goes to table 2. D is back on level 1, so its
// two fields follow B's in table 1.
TEST(ResponsePlanner, WorkedExample) {
  CQuestionnaire q;
  CQuestion* a = AddElement(q, 10, kElementQuestion, kTypeClosed, 1, "A", 3);
  a->m_multiple = true;
  a->m_maxResponses = 3;
  CQuestion* b = AddElement(q, 20, kElementLoop, kLoopTable, 1, "B", 2);
  b->m_maxResponses = 2;
  AddElement(q, 30, kElementQuestion, kTypeNumeric, 2, "C");
  AddElement(q, 40, kElementQuestion, kTypeNoData, 1, "D");
  CResponsePlan plan = PlanResponseTables(q);
  ASSERT_EQ(plan.tables.size(), 2u);
  EXPECT_EQ(
      Names(plan.tables[0]),
      (std::vector<std::string>{"Cle1", "CodeEnqueteur", "DebutInterview", "FinInterview", "Seed",
                                "CallId", "IPAddress", "Completed", "LanguageId", "VersionId", "10;0", "10;1",
                                "10;2", "10;3", "20;0", "20;1", "20;2", "40;0", "40;1"}));
  // An inner table starts with one more key than its parent and the Ordre column, and only then
  // come the answer fields.
  EXPECT_EQ(Names(plan.tables[1]),
            (std::vector<std::string>{"Cle1", "Cle2", "Ordre", "30;0", "30;1"}));
  EXPECT_EQ(plan.tables[1].FindField("30;1")->type, platform::jet::FieldType::Double);
  EXPECT_EQ(plan.tables[0].FindField("40;1")->type, platform::jet::FieldType::Memo);
  // index is the position in the questionnaire, not the question code. Only B has an inner level,
  // so it alone carries a reference and a loopTable, both 2; the other elements hold 0 there.
  struct Expect {
    int index, table, reference, loopTable;
  } expect[] = {{0, 1, 0, 0}, {1, 1, 2, 2}, {2, 2, 0, 0}, {3, 1, 0, 0}};
  for (const auto& e : expect) {
    const auto& p = plan.elements[static_cast<std::size_t>(e.index)];
    EXPECT_EQ(p.table, e.table) << e.index;
    EXPECT_EQ(p.reference, e.reference) << e.index;
    EXPECT_EQ(p.loopTable, e.loopTable) << e.index;
  }
}

// Checks AnswerFields alone, without any table planning. An element that is saved gets a first
// Long field and then its answer fields; a chapter and an unsaved question get none at all.
TEST(ResponsePlanner, FieldsByElementKind) {
  struct Case {
    std::int16_t kind, type;
    int maxResponses, items;
    bool saved;
    std::vector<platform::jet::FieldType> fields;
  };
  using T = platform::jet::FieldType;
  // The number of answer fields comes from different sources. A closed question follows
  // maxResponses: 3 allowed out of 5 items gives 1 + 3 fields. A table loop follows its items: 3
  // items with maxResponses 2 also gives 1 + 3. A counter loop has a single Double, even with
  // maxResponses 4.
  const Case cases[] = {
      {kElementQuestion, kTypeClosed, 1, 3, true, {T::Long, T::Long}},
      {kElementQuestion, kTypeClosed, 3, 5, true, {T::Long, T::Long, T::Long, T::Long}},
      {kElementQuestion, kTypeNumeric, 1, 0, true, {T::Long, T::Double}},
      {kElementQuestion, kTypeDate, 1, 0, true, {T::Long, T::Double}},
      {kElementQuestion, kTypeOpen, 1, 0, true, {T::Long, T::Memo}},
      {kElementLoop, kLoopTable, 2, 3, true, {T::Long, T::Long, T::Long, T::Long}},
      {kElementLoop, kLoopCounter, 4, 0, true, {T::Long, T::Double}},
      {kElementChapter, kTypeUnknown, 1, 0, true, {}},
      {kElementQuestion, kTypeClosed, 1, 3, false, {}},
  };
  for (const auto& c : cases) {
    CQuestionnaire q;
    CQuestion* e = AddElement(q, 5, c.kind, c.type, 1, "E", c.items);
    e->m_maxResponses = static_cast<std::int16_t>(c.maxResponses);
    e->m_storageFlag = c.saved;
    std::vector<T> got;
    // Only the types are compared here; the names are covered by the worked example.
    for (const auto& f : AnswerFields(*e)) got.push_back(f.type);
    EXPECT_EQ(got, c.fields) << c.kind << "/" << c.type;
  }
}

TEST(ResponsePlanner, TableClosesAfterTheElementThatPassesEightyFields) {
  // Table 1: 10 interview columns (9 counted); each closed question of 9 answers adds 10.
  CQuestionnaire q;
  for (int i = 1; i <= 10; ++i) {
    CQuestion* e = AddElement(q, i, kElementQuestion, kTypeClosed, 1, "Q" + std::to_string(i), 9);
    e->m_multiple = true;
    e->m_maxResponses = 9;
  }
  CResponsePlan plan = PlanResponseTables(q);
  ASSERT_EQ(plan.tables.size(), 2u);
  // The size is checked after an element has been placed, so the eighth question goes in whole and
  // table 1 ends with 90 fields. The limit decides when to start a new table and does not cap the
  // size of one.
  EXPECT_EQ(plan.tables[0].fields.size(), 10u + 8 * 10);  // 79 counted after 7, 89 after 8: closed
  EXPECT_EQ(plan.elements[7].table, 1);
  EXPECT_EQ(plan.elements[8].table, 2);
  // The continuation table repeats the key Cle1 but not the other interview columns: 1 + 2 * 10 =
  // 21 fields for the two remaining questions. Its level is 0, since it holds the same depth as
  // table 1 and is no loop table.
  EXPECT_EQ(plan.tables[1].fields.front().name, "Cle1");
  EXPECT_EQ(plan.tables[1].fields.size(), 1u + 2 * 10);
  EXPECT_EQ(plan.levels[1], 0);
}

TEST(ResponsePlanner, NestedAndLinkedLoops) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  CResponsePlan plan = PlanResponseTables(*q);
  // Looks an element up by question code. The lambda captures plan by reference, so after plan is
  // assigned again below, the same calls read the new plan.
  auto at = [&](int id) {
    int i;
    q->FindQuestionById(id, i);
    return plan.elements[static_cast<std::size_t>(i)];
  };
  EXPECT_EQ(at(I::kLoop).table, 1);
  // reference leads from a loop to the table of its inner level. Following it twice, from the
  // outer loop and then from the counter inside it, reaches the innermost table.
  int inner = at(I::kLoop).reference;
  EXPECT_EQ(at(I::kInLoop).table, inner);
  EXPECT_EQ(at(I::kCounter).table, inner);
  int innermost = at(I::kCounter).reference;
  EXPECT_EQ(at(I::kInCounter).table, innermost);
  // Levels count from 0, so the second nesting is level 2, and its table has three keys: Cle1,
  // Cle2 and Cle3.
  EXPECT_EQ(plan.levels[static_cast<std::size_t>(innermost - 1)], 2);
  EXPECT_EQ(plan.tables[static_cast<std::size_t>(innermost - 1)].fields[2].name, "Cle3");
  // The linked loop shares the source loop's inner table.
  EXPECT_EQ(at(I::kLinked).reference, inner);
  EXPECT_EQ(at(I::kInLinked).table, inner);
  // After the loops, a question of the first level returns to table 1 and opens nothing new.
  EXPECT_EQ(at(I::kAfter).table, 1);
  EXPECT_EQ(plan.tables.size(), 3u);
  // Unlinked, it opens a table of its own.
  q->GetAdrQuestion(q->FindQuestionByShortcut("LL"))->m_levelLink = false;
  plan = PlanResponseTables(*q);
  EXPECT_EQ(plan.tables.size(), 4u);
  // inner still holds the number from the first plan, so this compares the new placement with the
  // table that was shared before.
  EXPECT_NE(at(I::kInLinked).table, inner);
}

// The edge cases of the response-table layout as one table; the incremental
// planner over a file without tables gives the same placement.
TEST(ResponsePlanner, EdgeCases) {
  // tables is the expected total. In placed, table 0 stands for an element without storage; in
  // fieldCount the key columns are counted along with the answer fields.
  struct Case {
    const char* name;
    std::function<void(CQuestionnaire&)> build;
    std::size_t tables;
    std::vector<std::pair<int, int>> placed;      // question code -> table
    std::vector<std::pair<int, int>> fieldCount;  // table -> fields (LanguageId and VersionId included)
  };
  // Adds closed questions with one answer, two fields each, on level 1. Codes run on from first,
  // so calls within one case need ranges that do not overlap.
  auto singles = [](CQuestionnaire& q, int first, int count) {
    for (int i = first; i < first + count; ++i)
      AddElement(q, i, kElementQuestion, kTypeClosed, 1, "Q" + std::to_string(i), 2);
  };
  // Even an empty questionnaire gets table 1, with its ten interview columns. In the closing case,
  // 37 questions bring table 1 to 10 + 74 = 84 fields and the 38th sits alone in table 2 with 1 +
  // 2.
  const Case cases[] = {
      {"empty", [](CQuestionnaire&) {}, 1, {}, {{1, 10}}},
      {"nothing saved",
       [&](CQuestionnaire& q) {
         singles(q, 1, 3);
         for (int i = 0; i < 3; ++i) q.GetAdrQuestion(i)->m_storageFlag = false;
       },
       1, {{1, 0}, {2, 0}}, {{1, 10}}},
      {"the 37th single answer closes table 1",
       [&](CQuestionnaire& q) { singles(q, 1, 38); }, 2, {{36, 1}, {37, 1}, {38, 2}},
       {{1, 10 + 2 * 37}, {2, 1 + 2}}},
      {"an unsaved loop is skipped alone",
       [](CQuestionnaire& q) {
         // The unsaved loop opens no inner table, so its saved inner question falls back to table
         // 1 next to A: 10 + 2 + 2 fields.
         AddElement(q, 1, kElementLoop, kLoopTable, 1, "L", 2)->m_storageFlag = false;
         AddElement(q, 2, kElementQuestion, kTypeOpen, 2, "LQ");
         AddElement(q, 3, kElementQuestion, kTypeOpen, 1, "A");
       },
       1, {{1, 0}, {2, 1}, {3, 1}}, {{1, 10 + 4}}},
      {"a large element stays whole in a table of 79",
       [&](CQuestionnaire& q) {
         singles(q, 1, 34);
         CQuestion* two = AddElement(q, 35, kElementQuestion, kTypeClosed, 1, "M2", 2);
         two->m_multiple = true;
         two->m_maxResponses = 2;
         // This question needs 101 fields. Table 1 is still open after M2, so all of them go
         // there, 182 in total, and question 37 starts table 2.
         CQuestion* big = AddElement(q, 36, kElementQuestion, kTypeClosed, 1, "M100", 3);
         big->m_multiple = true;
         big->m_maxResponses = 100;
         singles(q, 37, 1);
       },
       2, {{35, 1}, {36, 1}, {37, 2}}, {{1, 10 + 2 * 34 + 3 + 101}}},
      {"two loops, then one linked",
       [](CQuestionnaire& q) {
         AddElement(q, 1, kElementLoop, kLoopTable, 1, "L1", 2);
         AddElement(q, 2, kElementQuestion, kTypeOpen, 2, "L1Q");
         AddElement(q, 3, kElementLoop, kLoopTable, 1, "L2", 2);
         AddElement(q, 4, kElementQuestion, kTypeOpen, 2, "L2Q");
         // L3 names L1, code 1, as its source although L2 lies between them. Its question
         // therefore joins table 2, which holds 3 key columns and two open questions, 3 + 4
         // fields.
         CQuestion* l3 = AddElement(q, 5, kElementLoop, kLoopTable, 1, "L3", 2);
         l3->m_levelLink = true;
         l3->m_linkSource = 1;
         AddElement(q, 6, kElementQuestion, kTypeOpen, 2, "L3Q");
       },
       3, {{2, 2}, {4, 3}, {6, 2}}, {{2, 3 + 4}, {3, 3 + 2}}},
      {"a loop in a loop",
       [](CQuestionnaire& q) {
         // Table 3 lies two levels down and starts with four columns, one more than table 2,
         // before the two fields of KN.
         AddElement(q, 1, kElementLoop, kLoopTable, 1, "L", 2);
         AddElement(q, 2, kElementLoop, kLoopCounter, 2, "K")->m_maxResponses = 3;
         AddElement(q, 3, kElementQuestion, kTypeNumeric, 3, "KN");
       },
       3, {{1, 1}, {2, 2}, {3, 3}}, {{3, 4 + 2}}},
      {"item loops get a field per item",
       [](CQuestionnaire& q) {
         // Three items but maxResponses 2: the loop takes 1 + 3 fields, so the items decide.
         AddElement(q, 1, kElementLoop, kLoopTable, 1, "L", 3)->m_maxResponses = 2;
         AddElement(q, 2, kElementQuestion, kTypeOpen, 2, "LQ");
       },
       2, {{1, 1}}, {{1, 10 + 1 + 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQuestionnaire q;
    c.build(q);
    CResponsePlan plan = PlanResponseTables(q);
    // An empty table list stands for a file without response tables, so the incremental planner
    // has to create all of them.
    CIncrementalPlan inc = PlanIncrementalPlacement({}, q);
    ASSERT_EQ(plan.tables.size(), c.tables);
    ASSERT_EQ(inc.newTables.size(), c.tables);
    for (const auto& [code, table] : c.placed) {
      int i = -1;
      ASSERT_TRUE(q.FindQuestionById(code, i));
      EXPECT_EQ(plan.elements[static_cast<std::size_t>(i)].table, table) << code;
      EXPECT_EQ(inc.elements[static_cast<std::size_t>(i)].table, table) << code;
    }
    for (std::size_t i = 0; i < plan.elements.size(); ++i) {
      EXPECT_EQ(plan.elements[i].reference, inc.elements[i].reference) << i;
      EXPECT_EQ(plan.elements[i].loopTable, inc.elements[i].loopTable) << i;
    }
    for (const auto& [table, count] : c.fieldCount) {
      const auto& t = plan.tables[static_cast<std::size_t>(table - 1)];
      EXPECT_EQ(t.fields.size(), static_cast<std::size_t>(count)) << table;
      // The incremental plan can report a column inside a new table or as a separate field
      // addition that names the table. The sum of both has to match the full plan.
      std::size_t added = inc.newTables[static_cast<std::size_t>(table - 1)].fields.size();
      for (const auto& f : inc.fields) added += f.table == table ? 1 : 0;
      EXPECT_EQ(added, static_cast<std::size_t>(count)) << table;
    }
  }
}

// Over a file, a loop whose inner elements have no field gets no table until
// one of them needs a field (else each check would add an empty table).
TEST(ResponsePlanner, IncrementallyAnEmptyInnerLevelOpensNoTable) {
  CQuestionnaire q;
  AddElement(q, 1, kElementLoop, kLoopCounter, 1, "K")->m_maxResponses = 3;
  AddElement(q, 2, kElementQuestion, kTypeOpen, 2, "KQ")->m_storageFlag = false;
  AddElement(q, 3, kElementQuestion, kTypeOpen, 1, "A");
  // The full planner does open a table for the inner level, though its one question is unsaved.
  // These two tables then serve as the file's state.
  CResponsePlan whole = PlanResponseTables(q);
  ASSERT_EQ(whole.tables.size(), 2u);
  std::vector<CFileTable> file;
  // CFileTable takes the table number from 1 and a level that is one higher than the value in
  // levels.
  for (std::size_t t = 0; t < whole.tables.size(); ++t)
    file.push_back({static_cast<int>(t + 1), whole.levels[t] + 1, whole.tables[t].fields});
  CIncrementalPlan inc = PlanIncrementalPlacement(file, q);
  EXPECT_TRUE(inc.newTables.empty());
  EXPECT_TRUE(inc.fields.empty());
  EXPECT_EQ(inc.elements[0].table, 1);
  // Saved now: the inner level opens its table.
  q.GetAdrQuestion(1)->m_storageFlag = true;
  inc = PlanIncrementalPlacement(file, q);
  // Numbers 1 and 2 are taken by the file, so the new table is 3, and the loop's reference and
  // loopTable both move to it.
  ASSERT_EQ(inc.newTables.size(), 1u);
  EXPECT_EQ(inc.elements[1].table, 3);
  EXPECT_EQ(inc.elements[0].reference, 3);
  EXPECT_EQ(inc.elements[0].loopTable, 3);
}
