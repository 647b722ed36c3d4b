#include "nuvcmn/store/ResponsePlanner.h"

#include <algorithm>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/QesSchema.h"

namespace nuv::qes {

using platform::jet::FieldDef;
using platform::jet::TableDef;

int CodeFieldCount(const CQuestion& q) {
  if (q.EstFermee()) return std::max<int>(q.m_maxResponses, 1);
  if (q.EstBoucle() && q.GetTypeQuestion() != nuv::kLoopCounter &&
      q.GetTypeQuestion() >= nuv::kLoopTable && q.GetTypeQuestion() <= nuv::kLoopPreliminary) {
    std::vector<std::int32_t> items;
    q.GetAllModalityCodes(items, true);
    // Every item can be chosen: as many fields as iterations.
    return std::max<int>({static_cast<int>(q.m_maxResponses), static_cast<int>(items.size()), 1});
  }
  return 0;
}

std::vector<FieldDef> AnswerFields(const CQuestion& q) {
  std::vector<FieldDef> f;
  if (!q.m_storageFlag) return f;
  const std::int32_t id = q.GetCodeQuestion();
  auto add = [&](int k, FieldType t) {
    f.emplace_back(FieldName(id, k), t);
    if (t == FieldType::Memo) f.back().allowZeroLength = true;
  };
  if (q.EstQuestion()) {
    add(0, FieldType::Long);
    if (q.EstFermee()) {
      for (int k = 1; k <= CodeFieldCount(q); ++k) add(k, FieldType::Long);
    } else if (q.GetTypeQuestion() == nuv::kTypeNumeric || q.GetTypeQuestion() == nuv::kTypeDate) {
      add(1, FieldType::Double);  // dates as OLE dates
    } else {
      add(1, FieldType::Memo);
    }
  } else if (q.EstBoucle()) {
    std::int16_t t = q.GetTypeQuestion();
    if (t == nuv::kLoopCounter) {
      add(0, FieldType::Long);
      add(1, FieldType::Double);
    } else if (t >= nuv::kLoopTable && t <= nuv::kLoopPreliminary) {
      add(0, FieldType::Long);
      for (int k = 1; k <= CodeFieldCount(q); ++k) add(k, FieldType::Long);
    }
  }
  return f;
}

int CountedFieldCount(const TableDef& t) {
  int n = static_cast<int>(t.fields.size());
  if (t.name == ResponseTableName(1) && t.FindField("LanguageId")) --n;
  return n;
}

namespace {

class Planner {
 public:
  explicit Planner(const CQuestionnaire& q) : m_q(q) {
    m_plan.elements.resize(static_cast<std::size_t>(q.GetNbreQuestion()));
  }

  CResponsePlan Run() {
    int current = Open(1);
    Place(0, m_q.GetNbreQuestion() - 1, current, 1);
    return std::move(m_plan);
  }

 private:
  int Open(int keyCount) {
    int n = static_cast<int>(m_plan.tables.size()) + 1;
    m_plan.tables.push_back(ResponseTableDef(n, keyCount));
    m_plan.levels.push_back(keyCount - 1);
    return n;
  }
  TableDef& Table(int n) { return m_plan.tables[static_cast<std::size_t>(n - 1)]; }

  void Place(int first, int last, int& current, int keyCount) {
    for (int i = first; i <= last; ++i) {
      const CQuestion& e = m_q.GetQuestion(i);
      CElementPlacement& p = m_plan.elements[static_cast<std::size_t>(i)];
      p.level = keyCount - 1;
      // An unsaved loop alone is skipped: its inner elements follow at this level.
      if (!e.m_storageFlag) continue;
      p.fields = AnswerFields(e);
      if (!p.fields.empty()) {
        p.table = static_cast<std::int16_t>(current);
        for (const auto& f : p.fields) Table(current).fields.push_back(f);
      }
      if (e.EstBoucle()) {
        int n = m_q.DonnerNbreSousQuestion(i);
        int inner = 0;
        int source = LinkedSource(i);
        if (source >= 0) {
          const CElementPlacement& s = m_plan.elements[static_cast<std::size_t>(source)];
          inner = s.loopTable;
          p.reference = s.reference;
        } else {
          inner = Open(keyCount + 1);
          p.reference = static_cast<std::int16_t>(inner);
        }
        Place(i + 1, i + n, inner, keyCount + 1);
        p.loopTable = static_cast<std::int16_t>(inner);
        // The loop's source may have gone on in a newer table meanwhile.
        if (source >= 0) m_plan.elements[static_cast<std::size_t>(source)].loopTable = p.loopTable;
        i += n;
      }
      if (CountedFieldCount(Table(current)) > kMaxFieldsBeforeNewTable)
        current = Open(keyCount);
    }
  }

  // An earlier loop of the same level whose inner tables this loop shares, or -1.
  int LinkedSource(int i) const {
    const CQuestion& e = m_q.GetQuestion(i);
    if (!e.m_levelLink || e.m_linkSource == 0) return -1;
    int s;
    if (!m_q.FindQuestionById(e.m_linkSource, s) || s >= i) return -1;
    const CQuestion& src = m_q.GetQuestion(s);
    const CElementPlacement& sp = m_plan.elements[static_cast<std::size_t>(s)];
    if (!src.EstBoucle() || sp.loopTable == 0 ||
        sp.level != m_plan.elements[static_cast<std::size_t>(i)].level)
      return -1;
    return s;
  }

  const CQuestionnaire& m_q;
  CResponsePlan m_plan;
};

}  // namespace

CResponsePlan PlanResponseTables(const CQuestionnaire& q) { return Planner(q).Run(); }

void ApplyPlacement(const CResponsePlan& plan, CQuestionnaire& q) {
  for (int i = 0; i < q.GetNbreQuestion() && i < static_cast<int>(plan.elements.size()); ++i) {
    CQuestion* e = q.GetAdrQuestion(i);
    const CElementPlacement& p = plan.elements[static_cast<std::size_t>(i)];
    e->m_responseTable = p.table;
    e->m_levelTable = p.loopTable;
  }
}

}  // namespace nuv::qes
