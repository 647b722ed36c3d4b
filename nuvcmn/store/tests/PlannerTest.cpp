#include <gtest/gtest.h>

#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/tests/StoreFixture.h"

using namespace nuv;
using namespace nuv::qes;
using nuvtest::AddElement;

namespace {

std::vector<std::string> Names(const platform::jet::TableDef& t) {
  std::vector<std::string> n;
  for (const auto& f : t.fields) n.push_back(f.name);
  return n;
}

}  // namespace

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
                                "CallId", "IPAddress", "Completed", "LanguageId", "10;0", "10;1",
                                "10;2", "10;3", "20;0", "20;1", "20;2", "40;0", "40;1"}));
  EXPECT_EQ(Names(plan.tables[1]),
            (std::vector<std::string>{"Cle1", "Cle2", "Ordre", "30;0", "30;1"}));
  EXPECT_EQ(plan.tables[1].FindField("30;1")->type, platform::jet::FieldType::Double);
  EXPECT_EQ(plan.tables[0].FindField("40;1")->type, platform::jet::FieldType::Memo);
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

TEST(ResponsePlanner, FieldsByElementKind) {
  struct Case {
    std::int16_t kind, type;
    int maxResponses, items;
    bool saved;
    std::vector<platform::jet::FieldType> fields;
  };
  using T = platform::jet::FieldType;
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
    for (const auto& f : AnswerFields(*e)) got.push_back(f.type);
    EXPECT_EQ(got, c.fields) << c.kind << "/" << c.type;
  }
}

TEST(ResponsePlanner, TableClosesAfterTheElementThatPassesEightyFields) {
  // Table 1: 9 interview columns; each closed question of 9 answers adds 10.
  CQuestionnaire q;
  for (int i = 1; i <= 10; ++i) {
    CQuestion* e = AddElement(q, i, kElementQuestion, kTypeClosed, 1, "Q" + std::to_string(i), 9);
    e->m_multiple = true;
    e->m_maxResponses = 9;
  }
  CResponsePlan plan = PlanResponseTables(q);
  ASSERT_EQ(plan.tables.size(), 2u);
  EXPECT_EQ(plan.tables[0].fields.size(), 9u + 8 * 10);  // 79 after 7, 89 after 8: closed
  EXPECT_EQ(plan.elements[7].table, 1);
  EXPECT_EQ(plan.elements[8].table, 2);
  EXPECT_EQ(plan.tables[1].fields.front().name, "Cle1");
  EXPECT_EQ(plan.tables[1].fields.size(), 1u + 2 * 10);
  EXPECT_EQ(plan.levels[1], 0);
}

TEST(ResponsePlanner, NestedAndLinkedLoops) {
  auto q = nuvtest::MakeSurvey();
  using I = nuvtest::SurveyIds;
  CResponsePlan plan = PlanResponseTables(*q);
  auto at = [&](int id) {
    int i;
    q->FindQuestionById(id, i);
    return plan.elements[static_cast<std::size_t>(i)];
  };
  EXPECT_EQ(at(I::kLoop).table, 1);
  int inner = at(I::kLoop).reference;
  EXPECT_EQ(at(I::kInLoop).table, inner);
  EXPECT_EQ(at(I::kCounter).table, inner);
  int innermost = at(I::kCounter).reference;
  EXPECT_EQ(at(I::kInCounter).table, innermost);
  EXPECT_EQ(plan.levels[static_cast<std::size_t>(innermost - 1)], 2);
  EXPECT_EQ(plan.tables[static_cast<std::size_t>(innermost - 1)].fields[2].name, "Cle3");
  // The linked loop shares the source loop's inner table.
  EXPECT_EQ(at(I::kLinked).reference, inner);
  EXPECT_EQ(at(I::kInLinked).table, inner);
  EXPECT_EQ(at(I::kAfter).table, 1);
  EXPECT_EQ(plan.tables.size(), 3u);
  // Unlinked, it opens a table of its own.
  q->GetAdrQuestion(q->FindQuestionByShortcut("LL"))->m_levelLink = false;
  plan = PlanResponseTables(*q);
  EXPECT_EQ(plan.tables.size(), 4u);
  EXPECT_NE(at(I::kInLinked).table, inner);
}
