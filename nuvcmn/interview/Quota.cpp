/*
 * Keeps a tree of questions and responses, decides which cells an interview's answers fall into,
 * and tells how full those cells are. The tree grows through AddQuestion and AddResponse, which
 * give out node ids and enter each node in two id maps that the lookups use.
 * GetCategoryForInterview walks the tree against the engine's answers and fills a category with
 * cell ids. The counting, fullness and script-name methods then work from that category or from
 * single ids. The maps hold bare pointers into the tree, so they must be rebuilt whenever the tree
 * is replaced.
 */
#include "nuvcmn/interview/Quota.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/script/Numbers.h"

namespace {

constexpr double kOpenBound = -999999.99;
constexpr std::int32_t kUnlimited = 2147483647;

// Compares with a tolerance, so a bound that picked up a rounding error still counts as open.
bool IsOpenBound(double v) { return std::fabs(v - kOpenBound) < 1e-6; }

// Folds ASCII letters only; other bytes, such as those of accented characters, stay as they are
// and must match exactly.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// ---- Question sets and responses --------------------------------------------

CQuotaQuestionSet::CQuotaQuestionSet() = default;
// Defined here because destroying the owned questions needs the complete CQuotaQuestion type,
// which the header only declares ahead of the set.
CQuotaQuestionSet::~CQuotaQuestionSet() = default;
CQuotaQuestionSet::CQuotaQuestionSet(const CQuotaQuestionSet& other) { *this = other; }
CQuotaQuestionSet& CQuotaQuestionSet::operator=(const CQuotaQuestionSet& other) {
  if (this == &other) return *this;
  m_questions.clear();
  for (const auto& q : other.m_questions) m_questions.push_back(std::make_unique<CQuotaQuestion>(*q));
  return *this;
}

bool CQuotaResponse::Matches(const std::vector<std::int32_t>& codes, std::string_view) const {
  return std::find(codes.begin(), codes.end(), m_responseId) != codes.end();
}

// Clone keeps each member's dynamic type; copying through the base class would turn a numeric
// range into a plain code match.
CQuotaResponseGroup::CQuotaResponseGroup(const CQuotaResponseGroup& other) : CQuotaResponse(other) {
  for (const auto& m : other.m_members) m_members.push_back(m->Clone());
}

CQuotaResponseGroup& CQuotaResponseGroup::operator=(const CQuotaResponseGroup& other) {
  if (this == &other) return *this;
  CQuotaResponse::operator=(other);
  m_members.clear();
  for (const auto& m : other.m_members) m_members.push_back(m->Clone());
  return *this;
}

// Collect records the group's own id, so an answer that matches several members still gives one
// cell.
bool CQuotaResponseGroup::Matches(const std::vector<std::int32_t>& codes, std::string_view text) const {
  return std::any_of(m_members.begin(), m_members.end(), [&](const auto& m) { return m->Matches(codes, text); });
}

// Both bounds are inclusive and the codes are ignored. With low 18 and high open, 18 matches and
// 17 does not. Text that yields no number matches nothing, even when both bounds are open.
bool CQuotaResponseNumeric::Matches(const std::vector<std::int32_t>&, std::string_view text) const {
  if (text.empty()) return false;
  std::size_t used = 0;
  double v = nuvnum::Leading(text, &used);
  if (used == 0) return false;
  return (IsOpenBound(m_low) || v >= m_low) && (IsOpenBound(m_high) || v <= m_high);
}

CQuotaQuestion::CQuotaQuestion(const CQuotaQuestion& other) { *this = other; }

// Node ids are copied too, so a category computed on one quota names the same cells in its copy.
CQuotaQuestion& CQuotaQuestion::operator=(const CQuotaQuestion& other) {
  if (this == &other) return *this;
  m_questionType = other.m_questionType;
  m_importType = other.m_importType;
  m_closedImportType = other.m_closedImportType;
  m_questionId = other.m_questionId;
  m_shortcut = other.m_shortcut;
  m_import = other.m_import;
  m_id = other.m_id;
  m_responses.clear();
  for (const auto& r : other.m_responses) m_responses.push_back(r->Clone());
  return *this;
}

// ---- The quota tree -----------------------------------------------------------

CQuota::CQuota(const CQuota& other) { *this = other; }
CQuota::~CQuota() = default;

CQuota& CQuota::operator=(const CQuota& other) {
  if (this == &other) return *this;
  CQuotaCell::operator=(other);
  m_active = other.m_active;
  m_questions = other.m_questions;
  m_nextId = other.m_nextId;
  // The maps cannot be copied from the other quota, since their pointers would lead into its tree.
  Reindex();
  return *this;
}

void CQuota::Index(CQuotaResponse& response) {
  m_responses[response.m_id] = &response;
  if (auto* group = dynamic_cast<CQuotaResponseGroup*>(&response))
    for (auto& m : group->m_members) Index(*m);
  for (auto& q : response.m_subQuestions.m_questions) Index(*q);
}

void CQuota::Index(CQuotaQuestion& question) {
  m_questionNodes[question.m_id] = &question;
  for (auto& r : question.m_responses) Index(*r);
}

void CQuota::Reindex() {
  m_responses.clear();
  m_questionNodes.clear();
  for (auto& q : m_questions.m_questions) Index(*q);
}

// Ids start at 1, which leaves 0 free to mean the root here and failure in the Add methods.
CQuotaQuestionSet* CQuota::GetQuestionSet(int parentId) {
  if (parentId == 0) return &m_questions;
  CQuotaResponse* parent = GetResponse(parentId);
  if (!parent || parent->IsGroup()) return nullptr;
  return &parent->m_subQuestions;
}

int CQuota::AddQuestion(int parentId, std::unique_ptr<CQuotaQuestion> question) {
  CQuotaQuestionSet* set = question ? GetQuestionSet(parentId) : nullptr;
  if (!set) return 0;
  question->m_id = m_nextId++;
  // Responses brought along would have no node id or map entry, so they are dropped and must come
  // through AddResponse.
  question->m_responses.clear();
  CQuotaQuestion* raw = question.get();
  set->m_questions.push_back(std::move(question));
  m_questionNodes[raw->m_id] = raw;
  return raw->m_id;
}

// Targets, counts and the kind of response are kept in the copy, but nested questions and group
// members are not; they have to be added under the new id.
int CQuota::AddResponse(int parentNode, const CQuotaResponse& response) {
  std::unique_ptr<CQuotaResponse> copy = response.Clone();
  copy->m_id = m_nextId++;
  copy->m_subQuestions.m_questions.clear();
  if (auto* group = dynamic_cast<CQuotaResponseGroup*>(copy.get())) group->m_members.clear();
  CQuotaResponse* raw = copy.get();
  if (CQuotaQuestion* q = GetQuestionNode(parentNode)) {
    q->m_responses.push_back(std::move(copy));
  } else if (auto* group = dynamic_cast<CQuotaResponseGroup*>(GetResponse(parentNode))) {
    group->m_members.push_back(std::move(copy));
  } else {
    // Nothing was stored, so the id goes back and numbering stays without gaps.
    --m_nextId;
    return 0;
  }
  m_responses[raw->m_id] = raw;
  return raw->m_id;
}

CQuotaResponse* CQuota::GetResponse(int id) const {
  auto it = m_responses.find(id);
  return it == m_responses.end() ? nullptr : it->second;
}

CQuotaQuestion* CQuota::GetQuestionNode(int id) const {
  auto it = m_questionNodes.find(id);
  return it == m_questionNodes.end() ? nullptr : it->second;
}

bool CQuota::IsQuotaQuestion(std::int32_t questionId) const {
  return std::any_of(m_questionNodes.begin(), m_questionNodes.end(),
                     [&](const auto& e) { return e.second->m_questionId == questionId; });
}

// ---- Counts and targets -------------------------------------------------------

std::int32_t CQuota::Base() const {
  if (m_maximum.m_kind == CQuotaTarget::kCount && m_maximum.m_count > 0) return m_maximum.m_count;
  return std::max(m_minimum.m_count, 0);
}

void CQuota::UpdateCountsAndPercentages() {
  const double total = m_counts.m_completed;
  for (auto& [id, r] : m_responses) r->m_achievedPercentage = total > 0 ? 100.0 * r->m_counts.m_completed / total : 0.0;
}

// A percentage target is rounded up: 25% of a base of 10 is 2.5, so 3 completes are allowed. The
// 1e-9 taken off first keeps a product that lands just above a whole number from gaining an extra
// complete. A percentage without a base sets no limit.
std::int32_t CQuota::Available(int cellId) const {
  const CQuotaResponse* r = GetResponse(cellId);
  if (!r) return 0;
  std::int64_t target = kUnlimited;
  if (r->m_maximum.m_kind == CQuotaTarget::kCount) {
    target = r->m_maximum.m_count;
  } else if (r->m_maximum.m_kind == CQuotaTarget::kPercentage && Base() > 0) {
    // A share of the quota's target: the cell is full once its share is done.
    target = static_cast<std::int64_t>(std::ceil(r->m_maximum.m_percentage * Base() / 100.0 - 1e-9));
  }
  if (target >= kUnlimited) return kUnlimited;
  return static_cast<std::int32_t>(std::max<std::int64_t>(target - r->m_counts.m_completed, 0));
}

// Available gives 0 for an unknown id as well, so the null test is what keeps such an id from
// counting as full.
bool CQuota::IsFull(int cellId) const {
  const CQuotaResponse* r = GetResponse(cellId);
  return r && !r->m_allowOverQuota && Available(cellId) == 0;
}

bool CQuota::IsReached() const {
  return m_maximum.m_kind == CQuotaTarget::kCount && m_counts.m_completed >= m_maximum.m_count;
}

std::int32_t CQuota::ToDo() const {
  std::int32_t target = m_maximum.m_kind == CQuotaTarget::kCount ? m_maximum.m_count : m_minimum.m_count;
  return std::max(target - m_counts.m_completed, 0);
}

// ---- Interviews -----------------------------------------------------------------

void CQuota::Collect(const CMasqueSaisie& engine, const CQuotaQuestionSet& set, CQuotaCategory& category,
                     bool& complete) const {
  const CQuestionnaire* qn = engine.GetQuestionnaire();
  for (const auto& q : set.m_questions) {
    int slot = engine.TrouverCodeQuestion(q->m_questionId, 2, -1);
    if (slot < 0 && qn && !q->m_shortcut.empty()) {
      int index = qn->FindQuestionByShortcut(q->m_shortcut);
      if (index >= 0) slot = engine.TrouverCodeQuestion(qn->GetQuestion(index).GetCodeQuestion(), 2, -1);
    }
    const CReponse* r = slot >= 0 ? &engine.GetReponse(slot) : nullptr;
    if (!r || !r->EstTypeReponseLisible()) {
      // The walk goes on after an unanswered question, so a partial category still gets the cells
      // of its siblings.
      complete = false;
      continue;
    }
    for (const auto& cell : q->m_responses) {
      if (!cell->Matches(r->GetCodes(), r->GetReponse())) continue;
      category.m_cells.push_back(cell->m_id);
      // Nested questions are visited only under matching cells, so an unanswered one in another
      // branch leaves the interview complete.
      Collect(engine, cell->m_subQuestions, category, complete);
    }
  }
}

bool CQuota::GetCategoryForInterview(const CMasqueSaisie& engine, CQuotaCategory& category, bool partial) const {
  category = {};
  bool complete = true;
  Collect(engine, m_questions, category, complete);
  category.m_complete = complete;
  return !category.IsEmpty() && (partial || complete);
}

void CQuota::AddCompleteInterview(const CQuotaCategory& category) {
  // The total must rise before the percentages are refreshed, because it is their divisor: 20
  // completes in a cell out of 80 give 25.
  ++m_counts.m_completed;
  for (int id : category.m_cells)
    if (CQuotaResponse* r = GetResponse(id)) ++r->m_counts.m_completed;
  UpdateCountsAndPercentages();
}

void CQuota::AddIncompleteInterview(const CQuotaCategory& category) {
  ++m_counts.m_incompleted;
  for (int id : category.m_cells)
    if (CQuotaResponse* r = GetResponse(id)) ++r->m_counts.m_incompleted;
}

// Parents precede their nested cells in the category, so a full outer cell is reported before a
// full inner one.
std::int32_t CQuota::FullCellOf(const CQuotaCategory& category) const {
  for (int id : category.m_cells)
    if (IsFull(id)) {
      std::int32_t token = GetResponse(id)->m_token;
      return token > 0 ? token : id;
    }
  return -1;
}

int CQuota::FindCell(std::string_view name, const CQuotaCategory& category) const {
  if (name.empty()) return category.m_cells.empty() ? 0 : category.m_cells.back();
  std::string_view shortcut = name, wanted;
  bool named = false;
  if (auto eq = name.find('='); eq != std::string_view::npos) {
    shortcut = name.substr(0, eq);
    wanted = name.substr(eq + 1);
    named = true;
  }
  const std::string key = Lower(shortcut), value = Lower(wanted);
  for (const auto& [qid, q] : m_questionNodes) {
    if (Lower(q->m_shortcut) != key) continue;
    for (const auto& cell : q->m_responses) {
      if (!named) {
        // The same shortcut may occur under several parents; testing against the category picks
        // the cell on this interview's own path.
        if (std::find(category.m_cells.begin(), category.m_cells.end(), cell->m_id) != category.m_cells.end())
          return cell->m_id;
        continue;
      }
      if (Lower(cell->m_shortCaption) == value || std::to_string(cell->m_responseId) == value) return cell->m_id;
    }
  }
  return 0;
}
