/*
 * Works out the table and fields for the answers of each questionnaire element, either in a fresh
 * layout or around tables that already exist, and writes the table numbers back into the elements.
 * Both planners walk the questionnaire by index and recurse into stored loops, passing the level's
 * current table by reference so the caller learns where the inner level ended. `Planner` builds
 * whole tables; `IncrementalPlanner` works on a copy of the file's tables and records what to add
 * or re-type. `AnswerFields` feeds both, and the questionnaire is unchanged until `ApplyPlacement`
 * is called.
 */
#include "nuvcmn/store/ResponsePlanner.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/QesSchema.h"

namespace nuv::qes {

using platform::jet::FieldDef;
using platform::jet::TableDef;

// At least 1 for a closed question or a loop in the accepted range, even with `m_maxResponses` at
// 0. A loop also weighs its item count: a maximum of 3 with 5 items gives 5.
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

// An empty result makes the planners leave the element's `table` at 0. A closed question 12 with
// three responses gets "12;0" to "12;3", four Long fields; closed is tested before the type, so it
// gets code fields whatever its type. A loop outside the tested types gets none.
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

// A new table 1 has ten fields, `Cle1` and nine interview columns, of which two are not counted.
// It therefore starts at 8 and passes 80 with its 73rd answer field.
int CountedFieldCount(const TableDef& t) {
  int n = static_cast<int>(t.fields.size());
  if (t.name == ResponseTableName(1)) {
    if (t.FindField("LanguageId")) --n;
    if (t.FindField("VersionId")) --n;
  }
  return n;
}

namespace {

// Good for one run, since `Run` moves the plan out.
class Planner {
 public:
  explicit Planner(const CQuestionnaire& q) : m_q(q) {
    // Sized once and not resized later, so `Place` can hold a reference to an entry across its
    // recursion.
    m_plan.elements.resize(static_cast<std::size_t>(q.GetNbreQuestion()));
  }

  CResponsePlan Run() {
    int current = Open(1);
    Place(0, m_q.GetNbreQuestion() - 1, current, 1);
    return std::move(m_plan);
  }

 private:
  int Open(int keyCount) {
    // Numbers run on from 1 across all levels, and `Table` relies on table n being at index n - 1.
    // The `push_back` may move the tables, so no reference from `Table` is kept across a call.
    int n = static_cast<int>(m_plan.tables.size()) + 1;
    m_plan.tables.push_back(ResponseTableDef(n, keyCount));
    m_plan.levels.push_back(keyCount - 1);
    return n;
  }
  TableDef& Table(int n) { return m_plan.tables[static_cast<std::size_t>(n - 1)]; }

  // Places elements `first` to `last`, both included, at one level. `current` comes in as the
  // table to fill and goes out as the level's last table.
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
        // `p.level` has to be set by now, because `LinkedSource` compares it with the source's
        // level.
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
        // Steps over the inner elements just placed: a loop at index 3 with 4 of them resumes at 8
        // after the `++i`.
        i += n;
      }
      // Tested after the inner level: if a loop's own fields overfill table 1, its inner level can
      // take 2 and this level goes on in 3. It also runs after the last element, so a level can
      // end with an empty table.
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
    // `loopTable` is still 0 for a source skipped as unsaved, which has no inner table to share.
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

namespace {

// Tables and fields it proposes also go into its own `m_tables`, so later elements see them when
// it counts and searches.
class IncrementalPlanner {
 public:
  IncrementalPlanner(const std::vector<CFileTable>& file, const CQuestionnaire& q)
      : m_q(q), m_tables(file) {
    // `Run` scans from the back for the highest-numbered table with one key, so the tables must be
    // in number order.
    std::sort(m_tables.begin(), m_tables.end(),
              [](const CFileTable& a, const CFileTable& b) { return a.number < b.number; });
    for (const auto& t : m_tables) {
      // New numbers follow the highest in use and gaps are not filled: with tables 1, 2 and 5 the
      // next is 6.
      m_count = std::max(m_count, t.number);
      for (const auto& f : t.fields) {
        std::int32_t id;
        int k;
        // A table is listed once for each matching field; the repeats do no harm, as `Holder`
        // takes the maximum.
        if (ParseFieldName(f.name, id, k)) m_holders[id].push_back(t.number);
      }
    }
    m_plan.elements.resize(static_cast<std::size_t>(q.GetNbreQuestion()));
  }

  CIncrementalPlan Run() {
    int level0 = 0;
    for (auto it = m_tables.rbegin(); it != m_tables.rend() && level0 == 0; ++it)
      if (it->keyCount == 1) level0 = it->number;
    // Without a one-key table level 0 opens its own. For an empty file list that is table 1, which
    // brings the interview columns.
    if (level0 == 0) level0 = Open(1);
    int first = 0;
    Place(0, m_q.GetNbreQuestion() - 1, level0, first, 1);
    return std::move(m_plan);
  }

 private:
  // The pointer leads into `m_tables`, and the `push_back` in `Open` can invalidate it, so look
  // the table up again after opening one.
  CFileTable* Table(int n) {
    for (auto& t : m_tables)
      if (t.number == n) return &t;
    return nullptr;
  }
  int Open(int keyCount) {
    // The definition goes out with its keys and, for table 1, the interview columns. Answer fields
    // follow as entries of `m_plan.fields`, so the new tables must be created before those are
    // applied.
    platform::jet::TableDef def = ResponseTableDef(++m_count, keyCount);
    // Keeps `OwnInnerTable` from giving this table to a loop whose stored number happens to match.
    m_claimed.insert(m_count);
    m_tables.push_back({m_count, keyCount, def.fields});
    m_plan.newTables.push_back(std::move(def));
    return m_count;
  }
  // The last table of the level holding fields of the element.
  int Holder(const CQuestion& e, int keyCount) {
    // Fields in tables of another depth do not count, so an element moved into or out of a loop
    // gets new fields at its new level.
    auto it = m_holders.find(e.GetCodeQuestion());
    if (it == m_holders.end()) return 0;
    int found = 0;
    for (int n : it->second)
      if (const CFileTable* t = Table(n); t && t->keyCount == keyCount) found = std::max(found, n);
    return found;
  }
  // The last table of the loop's inner level as its numbers name it, when
  // the file holds that table at the inner level with no answer field but
  // those of the loop's inner elements and of loops linked to it, and no
  // other loop took it: an inner level not used yet, or whose last table is
  // still empty. 0 when none.
  int OwnInnerTable(int i, int keyCount) {
    const CQuestion& loop = m_q.GetQuestion(i);
    int n = loop.m_levelTable;
    // The number comes from the questionnaire, not from the file, so it is only a hint until the
    // table's depth and fields confirm it.
    const CFileTable* t = Table(n);
    if (!t || t->keyCount != keyCount || m_claimed.count(n)) return 0;
    std::set<std::int32_t> linked;
    for (int k = i + 1; k <= i + m_q.DonnerNbreSousQuestion(i); ++k)
      linked.insert(m_q.GetQuestion(k).GetCodeQuestion());
    // Later loops linked to this one can share its inner tables, so fields of their elements must
    // not rule the table out.
    for (int j = i + 1 + m_q.DonnerNbreSousQuestion(i); j < m_q.GetNbreQuestion(); ++j) {
      const CQuestion& other = m_q.GetQuestion(j);
      if (!other.EstBoucle() || !other.m_levelLink || other.m_linkSource != loop.GetCodeQuestion() ||
          other.GetLevel() != loop.GetLevel())
        continue;
      for (int k = j + 1; k <= j + m_q.DonnerNbreSousQuestion(j); ++k)
        linked.insert(m_q.GetQuestion(k).GetCodeQuestion());
    }
    for (const auto& f : t->fields) {
      std::int32_t id;
      int k;
      if (ParseFieldName(f.name, id, k) && !linked.count(id)) return 0;
    }
    // Two loops may carry the same number, say 4: once the first has table 4, the second gets 0
    // here.
    m_claimed.insert(n);
    return n;
  }
  // The last table of the inner level where elements of the loop at `i` are.
  int InnerHolder(int i, int keyCount) {
    // Elements of deeper stored loops are looked up too, but `keyCount` keeps their tables out of
    // the result.
    int found = 0;
    int n = m_q.DonnerNbreSousQuestion(i);
    for (int k = i + 1; k <= i + n; ++k) found = std::max(found, Holder(m_q.GetQuestion(k), keyCount));
    return found;
  }

  // `opened`: the level's first table when this call opened it.
  void Place(int from, int last, int& current, int& opened, int keyCount) {
    for (int i = from; i <= last; ++i) {
      const CQuestion& e = m_q.GetQuestion(i);
      CElementPlacement& p = m_plan.elements[static_cast<std::size_t>(i)];
      p.level = keyCount - 1;
      if (!e.m_storageFlag) continue;  // an unsaved loop alone: its elements stay at this level
      p.fields = AnswerFields(e);
      if (!p.fields.empty()) {
        // Fields already in the file win over the current table: when a closed question grows from
        // 2 to 4 responses, the two new fields join the old ones, even in a table past 80.
        int t = Holder(e, keyCount);
        // A loop's inner level gets its table when an element first needs one.
        if (t == 0 && current == 0) opened = current = Open(keyCount);
        if (t == 0) t = current;
        // Looked up after the possible `Open`, which may have moved the tables.
        CFileTable& table = *Table(t);
        for (const auto& f : p.fields) {
          // A missing name becomes an addition and a known name with another type a re-type; a
          // match of both records nothing. Fields the element no longer needs stay.
          auto have = std::find_if(table.fields.begin(), table.fields.end(),
                                   [&](const FieldDef& d) { return SameFieldName(d.name, f.name); });
          if (have == table.fields.end()) {
            table.fields.push_back(f);
            m_plan.fields.push_back({t, i, f, false});
          } else if (have->type != f.type) {
            *have = f;
            m_plan.fields.push_back({t, i, f, true});
          }
        }
        p.table = static_cast<std::int16_t>(t);
      }
      if (e.EstBoucle()) {
        int n = m_q.DonnerNbreSousQuestion(i);
        int inner = InnerHolder(i, keyCount + 1);
        int source = LinkedSource(i);
        if (source >= 0) {
          const CElementPlacement& sp = m_plan.elements[static_cast<std::size_t>(source)];
          // The later table wins, so a linked loop does not go back to one its source has already
          // left.
          if (inner == 0 || inner < sp.loopTable) inner = sp.loopTable;
          p.reference = sp.reference;
        }
        // Needed even when `inner` is known: with elements in table 3 and an empty table 5 left as
        // the loop's last, the level goes on in 5.
        if (source < 0) inner = std::max(inner, OwnInnerTable(i, keyCount + 1));
        int first = 0;
        // With `inner` at 0 and no stored inner element, nothing is opened and `loopTable` stays
        // 0, whereas `Planner` opens the inner table at once.
        Place(i + 1, i + n, inner, first, keyCount + 1);
        if (first != 0) p.reference = static_cast<std::int16_t>(first);
        else if (p.reference == 0) p.reference = static_cast<std::int16_t>(inner);
        p.loopTable = static_cast<std::int16_t>(inner);
        if (source >= 0) m_plan.elements[static_cast<std::size_t>(source)].loopTable = p.loopTable;
        i += n;
      }
      // After the element and its inner level, as the whole placement does.
      if (current != 0 && Counted(*Table(current)) > kMaxFieldsBeforeNewTable) current = Open(keyCount);
    }
  }

  // The conditions match those in `Planner`; change both together, or the two would share inner
  // tables differently.
  int LinkedSource(int i) const {
    const CQuestion& e = m_q.GetQuestion(i);
    if (!e.m_levelLink || e.m_linkSource == 0) return -1;
    int s;
    if (!m_q.FindQuestionById(e.m_linkSource, s) || s >= i) return -1;
    const CElementPlacement& sp = m_plan.elements[static_cast<std::size_t>(s)];
    if (!m_q.GetQuestion(s).EstBoucle() || sp.loopTable == 0 ||
        sp.level != m_plan.elements[static_cast<std::size_t>(i)].level)
      return -1;
    return s;
  }

  // Counts as `CountedFieldCount` does, but knows table 1 by its number. A table 1 without these
  // columns has nothing taken off.
  static int Counted(const CFileTable& t) {
    int n = static_cast<int>(t.fields.size());
    if (t.number == 1)
      n -= static_cast<int>(std::count_if(t.fields.begin(), t.fields.end(), [](const FieldDef& f) {
        return f.name == "LanguageId" || f.name == "VersionId";
      }));
    return n;
  }

  static bool SameFieldName(const std::string& a, const std::string& b) {
    // The casts are needed because `std::tolower` is undefined for negative `char` values.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) ==
                    std::tolower(static_cast<unsigned char>(y));
           });
  }

  const CQuestionnaire& m_q;
  std::vector<CFileTable> m_tables;
  std::map<std::int32_t, std::vector<int>> m_holders;  // question code -> tables with its fields
  std::set<int> m_claimed;  // empty tables given to a loop, and tables opened here
  int m_count = 0;
  CIncrementalPlan m_plan;
};

}  // namespace

// The caller's `file` stays as it is, since the planner sorts and extends its own copy.
CIncrementalPlan PlanIncrementalPlacement(const std::vector<CFileTable>& file,
                                          const CQuestionnaire& q) {
  return IncrementalPlanner(file, q).Run();
}

// Stops at the shorter of the two lists. An element without fields gets 0, which clears an earlier
// number, and `reference` is not written back. The `m_levelTable` set here is what `OwnInnerTable`
// reads in a later plan.
void ApplyPlacement(const CIncrementalPlan& plan, CQuestionnaire& q) {
  for (int i = 0; i < q.GetNbreQuestion() && i < static_cast<int>(plan.elements.size()); ++i) {
    CQuestion* e = q.GetAdrQuestion(i);
    const CElementPlacement& p = plan.elements[static_cast<std::size_t>(i)];
    e->m_responseTable = p.table;
    e->m_levelTable = p.loopTable;
  }
}

// The two plan types have no common base, just the same `elements` list, so this repeats the other
// overload and both must write the same members.
void ApplyPlacement(const CResponsePlan& plan, CQuestionnaire& q) {
  for (int i = 0; i < q.GetNbreQuestion() && i < static_cast<int>(plan.elements.size()); ++i) {
    CQuestion* e = q.GetAdrQuestion(i);
    const CElementPlacement& p = plan.elements[static_cast<std::size_t>(i)];
    e->m_responseTable = p.table;
    e->m_levelTable = p.loopTable;
  }
}

}  // namespace nuv::qes
