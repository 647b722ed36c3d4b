// The field database's quota rows turned into a quota: the root's targets,
// nested cells, a question met again, orphans skipped, numeric ranges,
// groups, allocations taken in step with the cells, and hostile rows.
#include <gtest/gtest.h>

#include "tools/edits/QuotaTables.h"

using namespace nuvratools;

namespace {

// Feeds hand-built row vectors to LoadQuotaRows and checks the CQuota it fills, with no database
// behind it. Root gives the row that must come first, and Cell gives the rows below it, placed by
// parent token, where 0 is the root. Allocation rows and a bounds callback go in beside the cells
// where a test needs them. ByToken then finds a loaded cell again, because CQuota looks responses
// up by its own ids and not by row token.
SQuotaRow Root(std::int32_t maxType = 1) {
  SQuotaRow r;
  // The token keeps its default and the parent must be -1; RefusedStarts changes one, then the
  // other, and the load fails each time.
  r.parentToken = -1;
  r.minimumCount = 50;
  r.maximumType = maxType;
  // Count and percentage are both filled so that RootTargets can see the type alone choose between
  // them.
  r.maximumCount = 400;
  r.maximumPercentage = 80;
  r.counts.m_completed = 7;
  r.counts.m_available = 900;
  return r;
}

// Sets no minimum and no question type, so a plain cell loads with a minimum of kind kNone. Tests
// that need more change the row afterwards.
SQuotaRow Cell(std::int32_t token, std::int32_t parent, std::int32_t question,
               std::int32_t response, std::int32_t maximum = 100) {
  SQuotaRow r;
  r.token = token;
  r.parentToken = parent;
  r.questionId = question;
  r.questionShortcut = "Q" + std::to_string(question);
  r.responseId = response;
  r.responseText = "R" + std::to_string(response);
  r.maximumType = 1;
  r.maximumCount = maximum;
  return r;
}

const CQuotaResponse* ByToken(const CQuota& quota, std::int32_t token) {
  // An id without a response gives null and is passed over, so gaps in the numbering do not end
  // the scan. Ids from 10000 up are not looked at, which suits small quotas.
  for (int id = 1; id < 10000; ++id)
    if (const CQuotaResponse* r = quota.GetResponse(id); r && r->GetToken() == token) return r;
  return nullptr;
}

}  // namespace

TEST(QuotaTables, RefusedStarts) {
  CQuota quota;
  EXPECT_FALSE(LoadQuotaRows({}, {}, {}, quota));
  SQuotaRow notRoot = Root();
  notRoot.token = 3;
  EXPECT_FALSE(LoadQuotaRows({notRoot}, {}, {}, quota));
  // Rebuilt from Root so that the parent is the one wrong field; with token 3 still in place the
  // refusal would prove nothing about the parent.
  notRoot = Root();
  notRoot.parentToken = 0;
  EXPECT_FALSE(LoadQuotaRows({notRoot}, {}, {}, quota));
  EXPECT_FALSE(quota.IsActive());
}

// Type 1 keeps the count and sets the percentage to -1, type 2 does the reverse, and 0 or an
// unknown type such as 7 puts 2147483647 in both.
TEST(QuotaTables, RootTargets) {
  const struct {
    std::int32_t type;
    std::int32_t count;
    double percentage;
    std::int16_t kind;
  } cases[] = {
      {1, 400, -1.0, CQuotaTarget::kCount},
      {2, -1, 80.0, CQuotaTarget::kPercentage},
      {0, 2147483647, 2147483647.0, CQuotaTarget::kNone},
      {7, 2147483647, 2147483647.0, CQuotaTarget::kNone},
  };
  for (const auto& c : cases) {
    CQuota quota;
    ASSERT_TRUE(LoadQuotaRows({Root(c.type)}, {}, {}, quota)) << c.type;
    EXPECT_TRUE(quota.IsActive());
    // Root sets no minimum type, yet its minimum count comes through as 50 whatever the maximum
    // type is.
    EXPECT_EQ(quota.m_minimum.m_count, 50);
    EXPECT_EQ(quota.m_maximum.m_count, c.count) << c.type;
    EXPECT_DOUBLE_EQ(quota.m_maximum.m_percentage, c.percentage) << c.type;
    EXPECT_EQ(quota.m_maximum.m_kind, c.kind) << c.type;
    EXPECT_EQ(quota.m_counts.m_completed, 7);
    EXPECT_EQ(quota.m_counts.m_available, 900);
  }
}

TEST(QuotaTables, TreeOrphansNumericAndGroups) {
  std::vector<SQuotaRow> rows = {Root(),
                                 Cell(1, 0, 10, 1),     // SEXE=1
                                 Cell(2, 0, 10, 2),     // SEXE=2: same question, next row
                                 Cell(3, 1, 20, 1, 5),  // AGE under SEXE=1
                                 Cell(4, 1, 20, 2, 6),
                                 Cell(5, 0, 30, 1),   // REGION
                                 Cell(6, 0, 10, 3),   // SEXE met again after REGION
                                 Cell(7, 99, 40, 1),  // parent not loaded: skipped
                                 Cell(8, 7, 40, 2),   // under the skipped one: skipped
                                 Cell(9, 0, 50, 1),   // numeric range with bounds
                                 Cell(10, 0, 50, 2),  // numeric range without
                                 Cell(11, 0, 60, kQuotaGroupResponse),
                                 Cell(12, 11, 60, 4)};  // member of the group
  // Root sits at index 0, so a cell's index equals its token here. Inserting a row in the middle
  // would make these edits hit the wrong cells.
  rows[9].questionType = rows[10].questionType = 3;
  rows[11].responseText = "Jeunes";
  rows[3].minimumType = 2;
  // 12.5 is exact in binary, so going through a float does not upset the comparison as doubles
  // below.
  rows[3].minimumPercentage = 12.5f;
  rows[4].allowOverQuota = 1;
  rows[4].priority = 3;
  // Called with the cell's token first. The pair for token 10 is expected back unchanged as its
  // bounds.
  auto bounds = [](std::int32_t token, std::int32_t) {
    return token == 9 ? std::pair{18.0, 34.0} : std::pair{-999999.99, -999999.99};
  };
  CQuota quota;
  ASSERT_TRUE(LoadQuotaRows(rows, {}, bounds, quota));
  const CQuotaQuestionSet& top = quota.GetQuestions();
  // Question 20 is not counted because it hangs under token 1, and 40 is gone with its skipped
  // rows.
  ASSERT_EQ(top.GetQuestionCount(), 4);  // 10, 30, 50, 60
  EXPECT_EQ(top.GetQuestion(0)->GetQuestionId(), 10);
  // Tokens 1, 2 and 6 share question 10. The last one comes after question 30 and still joins the
  // first entry instead of opening a second.
  EXPECT_EQ(top.GetQuestion(0)->GetResponseCount(), 3);
  EXPECT_EQ(top.GetQuestion(0)->GetQuestionShortcut(), "Q10");
  EXPECT_EQ(top.GetQuestion(1)->GetQuestionId(), 30);
  const CQuotaResponse* male = ByToken(quota, 1);
  ASSERT_NE(male, nullptr);
  ASSERT_EQ(male->GetSubQuestions().GetQuestionCount(), 1);
  EXPECT_EQ(male->GetSubQuestions().GetQuestion(0)->GetResponseCount(), 2);
  const CQuotaResponse* young = ByToken(quota, 3);
  ASSERT_NE(young, nullptr);
  EXPECT_EQ(young->m_minimum.m_kind, CQuotaTarget::kPercentage);
  // The side of a target that its type does not use reads -1: the count here, the percentage for
  // the maximum below.
  EXPECT_EQ(young->m_minimum.m_count, -1);
  EXPECT_DOUBLE_EQ(young->m_minimum.m_percentage, 12.5);
  EXPECT_EQ(young->m_maximum.m_count, 5);
  EXPECT_DOUBLE_EQ(young->m_maximum.m_percentage, -1.0);
  EXPECT_TRUE(ByToken(quota, 4)->m_allowOverQuota);
  EXPECT_EQ(ByToken(quota, 4)->m_priority, 3);
  EXPECT_EQ(ByToken(quota, 1)->m_minimum.m_kind, CQuotaTarget::kNone);
  EXPECT_EQ(ByToken(quota, 7), nullptr);
  // Parent 7 was itself dropped, so skipping passes down to the rows below a skipped one.
  EXPECT_EQ(ByToken(quota, 8), nullptr);
  // A null here means either no such cell or a cell of another class; the two asserts below catch
  // both.
  const auto* ranged = dynamic_cast<const CQuotaResponseNumeric*>(ByToken(quota, 9));
  const auto* open = dynamic_cast<const CQuotaResponseNumeric*>(ByToken(quota, 10));
  ASSERT_NE(ranged, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_DOUBLE_EQ(ranged->m_low, 18.0);
  EXPECT_DOUBLE_EQ(ranged->m_high, 34.0);
  EXPECT_DOUBLE_EQ(open->m_low, -999999.99);
  const auto* group = dynamic_cast<const CQuotaResponseGroup*>(ByToken(quota, 11));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetName(), "Jeunes");
  // Cell 12 names the group's token as its parent and becomes a member of the group, with its
  // response id 4.
  ASSERT_EQ(group->m_members.size(), 1u);
  EXPECT_EQ(group->m_members.front()->GetResponseId(), 4);
}

// Allocations are read forward once, beside the cells. The root takes the first three and cell 1
// the next; 77 matches no cell and holds up the row behind it, so cell 3 gets nothing.
TEST(QuotaTables, AllocationsGoInStepWithTheCells) {
  auto allocation = [](std::int32_t token, std::int32_t agent, std::int32_t mode) {
    SAllocationRow a;
    a.token = token;
    a.agentId = agent;
    a.mode = mode;
    // Minimum by count and maximum by percentage, so one row exercises both readings: 3 as a
    // count, 40 as a percentage with the count at -1.
    a.minimumType = 1;
    a.minimumCount = 3;
    a.maximumType = 2;
    a.maximumPercentage = 40;
    a.completed = 2;
    return a;
  };
  const std::vector<SQuotaRow> rows = {Root(), Cell(1, 0, 10, 1), Cell(2, 0, 10, 2),
                                       Cell(3, 0, 10, 3)};
  const std::vector<SAllocationRow> allocations = {
      allocation(0, 11, 4), allocation(0, 12, 2),
      allocation(0, 13, 9),                         // root: face, web, ignored
      allocation(1, 11, 4), allocation(77, 11, 4),  // 77: no such cell
      allocation(3, 11, 4)};                        // never reached
  CQuota quota;
  ASSERT_TRUE(LoadQuotaRows(rows, allocations, {}, quota));
  ASSERT_EQ(quota.m_faceAllocations.size(), 1u);
  ASSERT_EQ(quota.m_webAllocations.size(), 1u);
  const CQuotaAllocation& a = quota.m_faceAllocations.at(11);
  EXPECT_EQ(a.m_minimumCount, 3);
  EXPECT_FALSE(a.m_minimumIsPercentage);
  EXPECT_EQ(a.m_maximumCount, -1);
  EXPECT_TRUE(a.m_maximumIsPercentage);
  EXPECT_DOUBLE_EQ(a.m_maximumPercentage, 40.0);
  EXPECT_EQ(a.m_completed, 2);
  EXPECT_EQ(ByToken(quota, 1)->m_faceAllocations.size(), 1u);
  EXPECT_TRUE(ByToken(quota, 3)->m_faceAllocations.empty());
}

TEST(QuotaTables, HostileRows) {
  {
    // A chain nested a million deep is refused with a clear error.
    std::vector<SQuotaRow> rows = {Root()};
    // Each row's parent is the row before it, so the depth grows by one with every row.
    for (std::int32_t t = 1; t <= 1000000; ++t) rows.push_back(Cell(t, t - 1, t, 1));
    CQuota quota;
    std::string error;
    EXPECT_FALSE(LoadQuotaRows(rows, {}, {}, quota, &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos);
  }
  {
    // Wide flat cells, a self-parented row rows and huge texts load.
    std::vector<SQuotaRow> rows = {Root()};
    // One question id for all rows makes a single question with 200,000 responses: wide, but one
    // level deep.
    for (std::int32_t t = 1; t <= 200000; ++t) rows.push_back(Cell(t, 0, 10, t));
    rows.push_back(Cell(300000, 300000, 5, 1));  // its own parent: skipped
    rows.push_back(Cell(300001, 0, 6, 1));
    rows.back().responseText.assign(1 << 20, 'x');
    CQuota quota;
    ASSERT_TRUE(LoadQuotaRows(rows, {}, {}, quota));
    EXPECT_EQ(quota.GetQuestions().GetQuestion(0)->GetResponseCount(), 200000);
    // Questions 10 and 6; question 5 appeared in the skipped row alone.
    EXPECT_EQ(quota.GetQuestions().GetQuestionCount(), 2);
  }
}
