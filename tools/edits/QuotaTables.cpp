/*
 * Builds the quota tree from rows sorted by token, in a single pass. The root row fills the quota
 * itself; each later row finds its parent through a map from token to node, finds or adds the
 * question between them, and adds a response already filled with its targets, counts and
 * allocations. Allocation rows are walked in step with the cells through one shared position, so
 * both lists must be in the same order.
 */
#include "tools/edits/QuotaTables.h"

#include <map>
#include <memory>

namespace nuvratools {

namespace {

constexpr std::int32_t kNoLimit = 2147483647;

// Only the half of the target that the type names is kept, the other being -1: type 2 with count
// 50 and 12.5 percent gives {-1, 12.5, kPercentage}. With a type other than 1 or 2, a maximum
// becomes no limit and a minimum the default target.
CQuotaTarget Target(std::int32_t type, std::int32_t count, float percentage, bool maximum) {
  if (type == 2) return {-1, percentage, CQuotaTarget::kPercentage};
  if (type == 1) return {count, -1.0, CQuotaTarget::kCount};
  return maximum ? CQuotaTarget{kNoLimit, 2147483647.0, CQuotaTarget::kNone} : CQuotaTarget{};
}

// Takes the allocation rows of `token` at the reader's position.
void TakeAllocations(const std::vector<SAllocationRow>& rows, std::size_t& next, std::int32_t token,
                     CQuotaCell& cell) {
  // `next` keeps its place between calls. With tokens 0, 0, 3 the root takes two rows, cells 1 and
  // 2 take none, and cell 3 takes the last.
  for (; next < rows.size() && rows[next].token == token; ++next) {
    const SAllocationRow& row = rows[next];
    CQuotaAllocation a;
    // A -1 in the column that the type selects leaves the defaults of CQuotaAllocation. Unlike in
    // Target, any type but 2 is read as a count here, 0 included.
    if (row.minimumType == 2 && row.minimumPercentage != -1.0f) {
      a.m_minimumCount = -1;
      a.m_minimumPercentage = row.minimumPercentage;
      a.m_minimumIsPercentage = true;
    } else if (row.minimumType != 2 && row.minimumCount != -1) {
      a.m_minimumCount = row.minimumCount;
      a.m_minimumPercentage = -1.0;
    }
    if (row.maximumType == 2 && row.maximumPercentage != -1.0f) {
      a.m_maximumCount = -1;
      a.m_maximumPercentage = row.maximumPercentage;
      a.m_maximumIsPercentage = true;
    } else if (row.maximumType != 2 && row.maximumCount != -1) {
      a.m_maximumCount = row.maximumCount;
      a.m_maximumPercentage = -1.0;
    }
    a.m_completed = row.completed;
    a.m_incompleted = row.incompleted;
    if (row.mode == 4)
      cell.SetAllocationForFaceAgent(row.agentId, a, true, true);
    else if (row.mode == 2)
      cell.SetAllocationForWebAgent(row.agentId, a, true, true);
  }
}

std::unique_ptr<CQuotaResponse> MakeResponse(const SQuotaRow& row,
                                             const QuotaNumericBounds& bounds) {
  // Tested before the question type, so a group under a numeric question stays a group and no
  // bounds are asked for.
  if (row.responseId == kQuotaGroupResponse) {
    auto group = std::make_unique<CQuotaResponseGroup>();
    group->SetName(row.responseText);
    return group;
  }
  std::unique_ptr<CQuotaResponse> response;
  if (row.questionType == 3) {
    auto numeric = std::make_unique<CQuotaResponseNumeric>();
    const auto [low, high] =
        bounds ? bounds(row.token, row.responseId) : std::pair{-999999.99, -999999.99};
    numeric->SetBounds(low, high);
    response = std::move(numeric);
  } else {
    response = std::make_unique<CQuotaResponse>();
  }
  response->SetResponseId(row.responseId);
  response->SetResponseShortCaption(row.responseText);
  return response;
}

}  // namespace

bool LoadQuotaRows(const std::vector<SQuotaRow>& rows,
                   const std::vector<SAllocationRow>& allocations, const QuotaNumericBounds& bounds,
                   CQuota& quota, std::string* error) {
  if (rows.empty()) return false;
  const SQuotaRow& root = rows.front();
  // Returns with `quota` and `error` untouched, which LoadQuotas passes on as a survey without a
  // quota rather than a failure.
  if (root.token != 0 || root.parentToken != -1) return false;
  quota.m_minimum.m_count = root.minimumCount;
  quota.m_maximum = Target(root.maximumType == 1 || root.maximumType == 2 ? root.maximumType : 0,
                           root.maximumCount, root.maximumPercentage, true);
  quota.m_counts = root.counts;
  quota.SetActive(true);
  std::size_t nextAllocation = 0;
  TakeAllocations(allocations, nextAllocation, 0, quota);

  // Cell token -> the node of its response (0: the root) and its depth.
  struct SCell {
    int node = 0;
    int depth = 0;
  };
  // Token 0 is there from the start, so a cell whose parent is the root attaches to the quota
  // itself.
  std::map<std::int32_t, SCell> nodes{{0, {}}};
  std::int32_t previousParentToken = 0, previousQuestionId = -1;
  int parentNode = 0, parentDepth = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const SQuotaRow& row = rows[i];
    const bool sameQuestion =
        row.parentToken == previousParentToken && row.questionId == previousQuestionId;
    if (!sameQuestion) {
      const auto found = nodes.find(row.parentToken);
      if (found == nodes.end()) continue;
      const int parentId = found->second.node;
      parentDepth = found->second.depth;
      CQuotaResponse* parent = parentId != 0 ? quota.GetResponse(parentId) : nullptr;
      if (parentId != 0 && !parent) continue;
      // Cells under a group hang on the group directly, with no question node between.
      if (parent && parent->IsGroup()) {
        parentNode = parentId;
      } else {
        const CQuotaQuestionSet& set = parent ? parent->GetSubQuestions() : quota.GetQuestions();
        int questionNode = 0;
        // The cells of one question need not follow each other: with tokens 1, 2, 3 under the root
        // for questions 10, 20, 10, the third row finds question 10 again here instead of adding
        // it twice.
        for (int k = 0; k < set.GetQuestionCount() && !questionNode; ++k)
          if (set.GetQuestion(k)->GetQuestionId() == row.questionId)
            questionNode = set.GetQuestion(k)->GetId();
        if (!questionNode) {
          auto question = std::make_unique<CQuotaQuestion>();
          question->SetQuestionId(row.questionId);
          question->m_questionType = row.questionType;
          question->SetQuestionShortcut(row.questionShortcut);
          question->SetQuestionImport(row.questionImport);
          question->m_importType = static_cast<std::int16_t>(row.questionImportType);
          question->m_closedImportType = static_cast<std::int16_t>(row.questionClosedImportType);
          questionNode = quota.AddQuestion(parentId, std::move(question));
          if (!questionNode) continue;
        }
        parentNode = questionNode;
      }
    }
    // Each level is a recursion in the quota's own walks.
    if (parentDepth >= kMaxQuotaDepth) {
      // A cell right under the root has parentDepth 0, so 32 levels load and a cell on the 33rd is
      // refused. The quota keeps the cells added before it.
      if (error)
        *error = "quota cells nested deeper than " + std::to_string(kMaxQuotaDepth) + " levels";
      return false;
    }
    std::unique_ptr<CQuotaResponse> response = MakeResponse(row, bounds);
    response->m_minimum = Target(row.minimumType, row.minimumCount, row.minimumPercentage, false);
    response->m_maximum = Target(row.maximumType, row.maximumCount, row.maximumPercentage, true);
    response->m_priority = static_cast<std::int16_t>(row.priority);
    response->m_allowOverQuota = row.allowOverQuota != 0;
    response->m_counts = row.counts;
    TakeAllocations(allocations, nextAllocation, row.token, *response);
    response->SetToken(row.token);
    const int node = quota.AddResponse(parentNode, *response);
    // A cell that was not added stays out of the map, so rows below it find no parent and are
    // skipped. A group counts as a level.
    if (node) nodes[row.token] = {node, parentDepth + 1};
    previousParentToken = row.parentToken;
    previousQuestionId = row.questionId;
  }
  quota.UpdateCountsAndPercentages();
  return true;
}

}  // namespace nuvratools
