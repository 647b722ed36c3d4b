/*
 * Runs a hierarchical classification in two stages that share the object's state. Run checks the
 * selection, builds the data matrix, drives the engine for the question kind and keeps its merge
 * records. Cut then turns those records into a dendrogram and one description table per class, and
 * can be called again with other counts without running the engine anew. Cut reads both the
 * records and the matrix, so the matrix has to stay as Run left it.
 */
#include "analysis/mvresults/ClassificationRun.h"

#include <cstdio>

#include "analysis/multivariate/DescriptionGroupe.h"
#include "analysis/mvresults/MvStrings.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "platform/strings/StringTable.h"

namespace zizuzoz {

namespace {

std::string Str(unsigned id) { return platform::strings::LoadString(id); }

// Walks the subtree with its own stack, because a tree of successive merges can be a long chain.
// The order of the members does not matter to the caller, which only sets flags from them.
void MembersUnder(const CClassificationGroupe& node, std::vector<std::int32_t>& out) {
  std::vector<const CClassificationGroupe*> pending{&node};
  while (!pending.empty()) {
    const CClassificationGroupe* n = pending.back();
    pending.pop_back();
    out.insert(out.end(), n->m_members.begin(), n->m_members.end());
    if (n->m_left) pending.push_back(n->m_left);
    if (n->m_right) pending.push_back(n->m_right);
  }
}

}  // namespace

// All interviews are active at first; the caller can replace the lists before Run.
CClassificationRun::CClassificationRun(CEtude& study, int kind) : m_kind(kind), m_study(study) {
  for (std::int32_t i = 0; i < study.GetInterviewCount(); ++i) m_activeInterviews.push_back(i);
}

// The tables go before the captions they refer to. The matrix and the caller's settings are left
// alone.
void CClassificationRun::Clear() {
  m_tree.reset();
  m_tables.clear();
  m_captions.Clear();
  m_records = SMergeRecords();
}

std::string CClassificationRun::Message(EClassificationRun status, const std::string& error) const {
  char text[200];
  switch (status) {
    case EClassificationRun::kDone: return {};
    case EClassificationRun::kTooFewInterviews: return Str(63242);
    case EClassificationRun::kTooFewItems:
      // The loaded string is a printf format that receives the minimum of 2 items.
      std::snprintf(text, sizeof text, Str(63243).c_str(), 2);
      return text;
    case EClassificationRun::kTooFewColumns: return Str(kStrTooFewActiveColumns);
    case EClassificationRun::kEmptyMatrix: return Str(63318);
    case EClassificationRun::kFailed: return error;
    case EClassificationRun::kCancelled: return {};
  }
  return error;
}

EClassificationRun CClassificationRun::Run(std::string& error, IRunProgress* progress) {
  const bool closed = m_kind == 2;
  if (m_activeInterviews.size() <= 2) return EClassificationRun::kTooFewInterviews;
  if (closed && m_active.SumItemCounts() < 2) return EClassificationRun::kTooFewItems;
  if (!closed && m_active.GetCount() < 2) return EClassificationRun::kTooFewColumns;
  // Cleared after the checks above, so a selection refused there leaves the previous results in
  // place.
  Clear();
  m_study.LoadInterviewNames();
  const bool built = closed ? BuildDisjunctiveTable(m_study, m_activeInterviews, m_illustrativeInterviews, m_active,
                                                    m_illustrative, m_mode == 1, 0, m_matrix, error)
                            : BuildNumericMatrix(m_study, m_activeInterviews, m_illustrativeInterviews, m_active,
                                                 m_illustrative, m_mode, 0, m_matrix, error);
  if (!built) return EClassificationRun::kFailed;
  // Dropping rows with missing values can leave no active row, even though enough interviews were
  // selected.
  if (!closed && m_matrix.active == 0) return EClassificationRun::kEmptyMatrix;
  // The row count comes from the matrix, as it can be lower than the number of selected
  // interviews. Illustrative rows lie after the first n and are not counted for the engine.
  const std::int32_t n = m_matrix.active, p = m_matrix.activeColumns, q = m_matrix.illustrativeColumns;
  std::unique_ptr<CMoteurClassification> engine;
  if (closed) engine = std::make_unique<CMoteurClassificationKhi2>(n, p, q, m_matrix.table.data());
  else engine = std::make_unique<CMoteurClassificationNumerique>(n, p, q, m_matrix.values.data());
  engine->SetProgress(progress);
  if (!engine->Run(m_useTypology, m_startGroups, m_seed)) {
    // A cancelled run also returns false, so it has to be told apart before the error text is
    // read.
    if (engine->Cancelled()) {
      Clear();
      return EClassificationRun::kCancelled;
    }
    error = engine->GetError();
    return EClassificationRun::kFailed;
  }
  m_records.elements = engine->GetElementCount();
  m_records.merges = engine->GetMerges();
  m_records.shares = engine->GetShares();
  if (m_useTypology) m_records.startGroups = engine->GetStartGroups();
  m_records.startShare = engine->GetStartShare();
  return EClassificationRun::kDone;
}

bool CClassificationRun::Cut(std::int32_t kc, std::int32_t kd, const void* owner) {
  const std::int32_t elements = m_records.elements;
  // The bounds are 2 <= kc < kd <= elements: with 10 elements, kc goes from 2 to 9 and kd from kc
  // + 1 to 10. Cleared records hold too few elements and are refused too. A refused cut keeps the
  // earlier tree and tables.
  if (elements < 2 || kc < 2 || kc > elements - 1 || kd <= kc || kd > elements) return false;
  m_tree = std::make_unique<CDendogramme>(kd, nullptr);
  m_tree->m_title = Str(63244);
  m_tree->m_owner = owner;
  BuildTree(m_records, kc, kd, *m_tree);
  m_tables.clear();
  m_captions.Clear();
  const bool closed = m_kind == 2;
  const std::int32_t n = m_matrix.active, width = m_matrix.activeColumns + m_matrix.illustrativeColumns;
  // The active rows are the population against which each class is described.
  std::vector<std::int32_t> rows;
  for (std::int32_t r = 0; r < n; ++r) rows.push_back(r);
  const std::vector<std::string> described =
      closed ? std::vector<std::string>{Str(63250), Str(63251), Str(63252), Str(63253)}
             : std::vector<std::string>{Str(63162), Str(63319), Str(63320), Str(63237), Str(63321)};
  // There must be one code per heading in `described`, whose size sets how many are copied below.
  const int* codes = closed ? kClosedDescriptionCodes : kNumericDescriptionCodes;
  for (int i = 0; i < m_tree->GetClassCount(); ++i) {
    std::vector<std::int32_t> members;
    MembersUnder(*m_tree->GetClass(i), members);
    // One flag per active row, indexed by the row's place in the matrix; members outside 0 to n -
    // 1 are ignored.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(n), 0);
    for (std::int32_t m : members)
      if (m >= 0 && m < n) in[static_cast<std::size_t>(m)] = 1;
    const std::vector<double> d = closed ? DescribeClosedGroup(m_matrix.table.data(), width, rows, in)
                                         : DescribeNumericGroup(m_matrix.values.data(), width, rows, in);
    const std::int32_t columns = static_cast<std::int32_t>(described.size());
    char title[80];
    std::snprintf(title, sizeof title, Str(kStrGroupN).c_str(), i + 1);
    std::vector<std::string> lines(m_matrix.captions.begin(), m_matrix.captions.end());
    lines.resize(static_cast<std::size_t>(width));
    auto t = MakeCaptionedTable(&m_study, m_captions, title, std::move(lines), described,
                                std::vector<std::int16_t>(codes, codes + columns));
    for (std::int32_t r = 0; r < width; ++r)
      for (std::int32_t c = 0; c < columns; ++c)
        t->SetValue(r, c, d[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + c]);
    t->m_baseTotal = n;
    m_tables.push_back(std::move(t));
  }
  return true;
}

}  // namespace zizuzoz
