// Interviews in the response tables: layout, write, read, lists, deletions,
// and the response structure.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/InterviewLayout.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/StoreInternal.h"

using namespace nuv::qes;
using namespace nuv::qes::detail;
using platform::jet::Bracket;
using platform::jet::OleDate;

Recordset& CDBStructure::TableRecordset(int n) {
  auto it = m_tables.find(n);
  if (it == m_tables.end()) {
    Recordset rs = m_db.OpenRecordset(ResponseTableName(n), platform::jet::dbOpenTable);
    rs.SetIndex(kPrimaryKey);
    it = m_tables.emplace(n, std::move(rs)).first;
  }
  return it->second;
}

// ---- Layout ------------------------------------------------------------------------------

namespace {

CSlotPlacement::Kind KindOf(const CQuestion& q) {
  if (q.EstBoucle())
    return q.GetTypeQuestion() == nuv::kLoopCounter ? CSlotPlacement::loopCounter
                                                    : CSlotPlacement::loopItems;
  if (q.EstFermee()) return CSlotPlacement::closed;
  if (q.GetTypeQuestion() == nuv::kTypeNumeric) return CSlotPlacement::number;
  if (q.GetTypeQuestion() == nuv::kTypeDate) return CSlotPlacement::date;
  return CSlotPlacement::text;
}

}  // namespace

const CInterviewLayout& CDBStructure::Layout(CQuestionnaire& q) {
  if (m_layout && m_layoutFor == &q && m_layout->slotCount > 0) return *m_layout;
  auto layout = std::make_unique<CInterviewLayout>();
  CMasqueSaisie m(&q);
  m.Creer(0);
  layout->slotCount = m.GetNbreReponse();
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.m_isIteration || r.m_questionIndex < 0) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    if (question.EstBoucle()) layout->loopSlots.push_back(s);
    int t = question.m_responseTable;
    std::vector<platform::jet::FieldDef> fields = AnswerFields(question);
    if (t <= 0 || fields.empty()) continue;
    auto tit = layout->tables.find(t);
    if (tit == layout->tables.end()) {
      if (!m_db.TableExists(ResponseTableName(t))) continue;
      CTableLayout tl;
      tl.number = t;
      platform::jet::TableDef def = m_db.GetTableDef(ResponseTableName(t));
      tl.keyCount = 0;
      while (def.FindField(KeyName(tl.keyCount + 1))) ++tl.keyCount;
      Recordset& rs = TableRecordset(t);
      for (int i = 0; i < rs.FieldCount(); ++i) {
        tl.columns.push_back(rs.FieldName(i));
        tl.types.push_back(rs.FieldTypeAt(i));
        std::int32_t id;
        int k;
        tl.answerLong.push_back(rs.FieldTypeAt(i) == FieldType::Long &&
                                ParseFieldName(rs.FieldName(i), id, k));
      }
      tit = layout->tables.emplace(t, std::move(tl)).first;
    }
    CTableLayout& tl = tit->second;
    CSlotPlacement p;
    p.slot = s;
    p.question = r.m_questionIndex;
    p.table = t;
    p.kind = KindOf(question);
    std::vector<std::int16_t> orders;
    m.GetLoopKeys(s, p.keys, &orders);
    if (static_cast<int>(p.keys.size()) + 1 != tl.keyCount) continue;  // table of another level
    p.order = orders.empty() ? 0 : orders.back();
    CListe its;
    m.EstReponseDansBoucles(s, its);
    p.iterations.assign(its.begin(), its.end());
    Recordset& rs = TableRecordset(t);
    p.col0 = rs.FieldIndex(FieldName(question.GetCodeQuestion(), 0));
    for (std::size_t k = 1; k < fields.size(); ++k) p.cols.push_back(rs.FieldIndex(fields[k].name));
    std::vector<std::int32_t> key{r.m_questionIndex};
    key.insert(key.end(), p.keys.begin(), p.keys.end());
    layout->byKey[key] = static_cast<int>(layout->slots.size());
    tl.placements.push_back(static_cast<int>(layout->slots.size()));
    layout->slots.push_back(std::move(p));
  }
  m_layout = std::move(layout);
  m_layoutFor = &q;
  return *m_layout;
}

// ---- Writing -------------------------------------------------------------------------------

namespace {

Value TimeValue(const CInterviewTime& t) {
  return t.m_status == CInterviewTime::valid ? Value::Date(OleDate{t.m_date}) : Value();
}

CInterviewTime ReadTime(const Value& v) {
  if (v.IsNull()) return {};
  return CInterviewTime::Valid(v.AsDate().days);
}

bool Answered(const CReponse& r) { return r.EstTypeReponseLisible(); }

// The values of one slot into its row.
void PutSlot(const CSlotPlacement& p, const CReponse& r, std::vector<Value>& row) {
  bool answered = Answered(r);
  if (p.col0 >= 0)
    row[static_cast<std::size_t>(p.col0)] = Value::Long(answered ? r.m_duration : kCodeEmptySlot);
  if (!answered) return;
  auto put = [&](std::size_t k, Value v) {
    if (k < p.cols.size() && p.cols[k] >= 0)
      row[static_cast<std::size_t>(p.cols[k])] = std::move(v);
  };
  switch (p.kind) {
    case CSlotPlacement::closed:
    case CSlotPlacement::loopItems:
      for (std::size_t k = 0; k < r.m_codes.size() && k < p.cols.size(); ++k)
        put(k, Value::Long(r.m_codes[k]));
      break;
    case CSlotPlacement::number: {
      double v = kRealNoValue;
      if (!r.m_text.empty() && !CStaticTools::EstDouble(r.m_text, v, true)) v = kRealNoValue;
      put(0, Value::Double(v));
      break;
    }
    case CSlotPlacement::date: {
      double v = kRealNoValue;
      if (!r.m_text.empty() && !CMasqueSaisie::ParseDate(r.m_text, 0, v)) v = kRealNoValue;
      put(0, Value::Double(v));
      break;
    }
    case CSlotPlacement::text:
      put(0, Value::Text(r.m_text));
      break;
    case CSlotPlacement::loopCounter:
      put(0, Value::Double(static_cast<double>(r.m_codes.size())));
      break;
  }
}

std::vector<Value> EmptyRow(const CTableLayout& tl) {
  std::vector<Value> row(tl.columns.size());
  for (std::size_t i = 0; i < row.size(); ++i)
    if (tl.answerLong[i]) row[i] = Value::Long(kCodeEmptySlot);
  return row;
}

}  // namespace

namespace {

using Rows = std::map<std::vector<std::int32_t>, std::pair<std::vector<Value>, std::int16_t>>;

// The rows of one table for the interview, by iteration keys.
Rows BuildRows(const CInterviewLayout& layout, const CTableLayout& tl, const CMasqueSaisie& m) {
  Rows rows;
  if (tl.keyCount == 1) rows[{}] = {EmptyRow(tl), 0};
  for (int pi : tl.placements) {
    const CSlotPlacement& p = layout.slots[static_cast<std::size_t>(pi)];
    bool inChosenIteration = std::all_of(p.iterations.begin(), p.iterations.end(),
                                         [&](int s) { return Answered(m.GetReponse(s)); });
    if (!inChosenIteration) continue;
    auto it = rows.find(p.keys);
    if (it == rows.end()) it = rows.emplace(p.keys, std::make_pair(EmptyRow(tl), p.order)).first;
    PutSlot(p, m.GetReponse(p.slot), it->second.first);
  }
  return rows;
}

bool Touched(const std::vector<std::int32_t>* touched, int number) {
  return !touched || std::find(touched->begin(), touched->end(), number - 1) != touched->end();
}

}  // namespace

// The answer fields of table 1 go with the interview columns; the other
// tables' rows of the interview are replaced.
void CDBStructure::WriteInterviewRows(const CInterviewLayout& layout, CMasqueSaisie& m,
                                      std::int32_t id, const std::vector<std::int32_t>* touched,
                                      bool fresh) {
  for (const auto& [number, tl] : layout.tables) {
    if (number == 1 || !Touched(touched, number)) continue;
    Rows rows = BuildRows(layout, tl, m);
    if (!fresh)
      m_db.Execute("DELETE FROM " + Bracket(ResponseTableName(number)) + " WHERE [Cle1]=?",
                   platform::jet::dbFailOnError, {Value::Long(id)});
    Recordset& rs = TableRecordset(number);
    const std::size_t firstAnswer =
        static_cast<std::size_t>(tl.keyCount + (tl.keyCount > 1 ? 1 : 0));
    for (auto& [keys, row] : rows) {
      rs.AddNew();
      rs.SetField(0, Value::Long(id));
      for (std::size_t k = 0; k < keys.size(); ++k)
        rs.SetField(static_cast<int>(k + 1), Value::Long(keys[k]));
      if (tl.keyCount > 1) rs.SetField(tl.keyCount, Value::Int16(row.second));
      for (std::size_t i = firstAnswer; i < row.first.size(); ++i)
        if (!row.first[i].IsNull()) rs.SetField(static_cast<int>(i), row.first[i]);
      rs.Update();
    }
  }
}

bool CDBStructure::WriteMasque(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t& id,
                               std::int32_t seed, std::int32_t agent, bool completed, bool,
                               const std::vector<std::int32_t>* touchedTables) {
  if (!RequireOpen(true)) return false;
  if (!m_db.TableExists(ResponseTableName(1)))
    return Fail("La structure des réponses n'existe pas : lancez la vérification de la structure.");
  if (m.GetNbreReponse() != Layout(q).slotCount)
    return Fail("L'interview ne correspond pas au questionnaire.");
  std::int32_t newId = id;
  bool ok = Transaction("WriteMasque", [&] {
    const CInterviewLayout& layout = Layout(q);
    Recordset& t1 = TableRecordset(1);
    bool fresh = !(newId > 0 && t1.SeekKeys("=", newId));
    if (!fresh) {
      t1.Edit();
    } else {
      t1.AddNew();
      if (newId > 0) t1.SetField("Cle1", Value::Long(newId));
      newId = t1.GetLong("Cle1", 0);
    }
    t1.SetField("CodeEnqueteur", Value::Long(agent));
    t1.SetField("DebutInterview", TimeValue(m.GetStartTime()));
    t1.SetField("FinInterview", TimeValue(m.GetEndTime()));
    t1.SetField("Seed", Value::Long(seed));
    t1.SetField("CallId", Value::Long(m.GetCallId()));
    t1.SetField("IPAddress", Value::Text(CStaticTools::Left(m.GetIPAddress(), 15)));
    t1.SetField("Completed", Value::Bool(completed));
    if (t1.FieldIndex("LanguageId") >= 0)
      t1.SetField("LanguageId", Value::Long(static_cast<std::int32_t>(m.GetLanguage())));
    auto t1Layout = layout.tables.find(1);
    if (t1Layout != layout.tables.end()) {
      const CTableLayout& tl = t1Layout->second;
      Rows rows = BuildRows(layout, tl, m);
      const auto& row = rows[{}].first;
      for (std::size_t i = 1; i < row.size(); ++i)
        if (tl.answerLong[i] || tl.columns[i].find(';') != std::string::npos)
          t1.SetField(static_cast<int>(i), row[i]);
    }
    t1.Update();
    WriteInterviewRows(layout, m, newId, touchedTables, fresh);
  });
  if (!ok) return false;
  id = newId;
  m.SetInterviewId(newId);
  m.SetSeed(seed);
  m.SetAgentId(agent);
  m.SetCompleted(completed);
  return true;
}

// ---- Reading --------------------------------------------------------------------------------

namespace {

void TakeSlot(const CSlotPlacement& p, const Recordset& rs, CReponse& r) {
  const Value v0 = p.col0 >= 0 ? rs.GetField(p.col0) : Value();
  auto col = [&](std::size_t k) -> Value {
    return k < p.cols.size() && p.cols[k] >= 0 ? rs.GetField(p.cols[k]) : Value();
  };
  auto empty = [](const Value& v) {
    return v.IsNull() ||
           (v.IsNumeric() && v.ToLong(0) == kCodeEmptySlot && v.ToDouble() == kCodeEmptySlot);
  };
  bool answered = !empty(v0);
  r.m_codes.clear();
  r.m_text.clear();
  switch (p.kind) {
    case CSlotPlacement::closed:
    case CSlotPlacement::loopItems:
      for (std::size_t k = 0; k < p.cols.size(); ++k) {
        Value v = col(k);
        if (empty(v)) continue;
        r.m_codes.push_back(v.ToLong(kCodeEmptySlot));
      }
      answered = answered || !r.m_codes.empty();
      break;
    case CSlotPlacement::number:
    case CSlotPlacement::date: {
      Value v = col(0);
      if (v.Type() == platform::jet::VarType::Text) {
        // Older files keep dates and numbers as text ("-1" = no answer).
        double parsed;
        std::string t = v.ToText();
        bool ok = p.kind == CSlotPlacement::date ? CMasqueSaisie::ParseDate(t, 1036, parsed)
                                                 : CStaticTools::EstDouble(t, parsed, true);
        v = ok ? Value::Double(parsed) : Value::Double(kRealNoValue);
      }
      if (!v.IsNull()) {
        answered = true;
        double d = v.ToDouble(kRealNoValue);
        if (d != kRealNoValue)
          r.m_text = p.kind == CSlotPlacement::date ? CMasqueSaisie::FormatDate(d)
                                                    : CStaticTools::ToString(d);
      }
      break;
    }
    case CSlotPlacement::text: {
      Value v = col(0);
      if (!v.IsNull()) {
        answered = true;
        r.m_text = v.ToText();
      }
      break;
    }
    case CSlotPlacement::loopCounter: {
      Value v = col(0);
      if (!v.IsNull()) {
        answered = true;
        long n = std::lround(v.ToDouble(0));
        for (long k = 1; k <= n; ++k) r.m_codes.push_back(static_cast<std::int32_t>(k));
      }
      break;
    }
  }
  r.m_state = answered ? CReponse::kStored : CReponse::kNotReached;
  r.m_duration = answered && !v0.IsNull() ? std::max(v0.ToLong(0), 0) : 0;
}

}  // namespace

bool CDBStructure::ReadMasque(CMasqueSaisie& m, std::int32_t id, bool) {
  if (!RequireOpen(false)) return false;
  CQuestionnaire* q = m.GetQuestionnaire();
  if (!q) return Fail("no questionnaire");
  // A read-only reader sees the interview's tables in one snapshot (and
  // takes the file's lock once instead of once per table).
  bool snapshot = m_db.IsReadOnly() && !m_db.IsOutsideJet() && m_db.TransactionLevel() == 0;
  if (snapshot) m_db.BeginTrans();
  bool ok = ReadInterview(m, *q, id);
  if (snapshot) {
    try {
      m_db.CommitTrans();
    } catch (...) {
    }
  }
  return ok;
}

bool CDBStructure::ReadInterview(CMasqueSaisie& m, CQuestionnaire& qn, std::int32_t id) {
  CQuestionnaire* q = &qn;
  try {
    if (!m_db.TableExists(ResponseTableName(1)))
      return Fail("L'interview " + std::to_string(id) + " n'existe pas.");
    const CInterviewLayout& layout = Layout(*q);
    Recordset& t1 = TableRecordset(1);
    if (!t1.SeekKeys("=", id)) return Fail("L'interview " + std::to_string(id) + " n'existe pas.");
    m.Creer(t1.GetLong("Seed", 0));
    m.SetInterviewId(id);
    m.SetAgentId(t1.GetLong("CodeEnqueteur", 0));
    m.SetStartTime(ReadTime(t1.GetField("DebutInterview")));
    m.SetEndTime(ReadTime(t1.GetField("FinInterview")));
    m.SetCallId(t1.GetLong("CallId", 0));
    m.SetIPAddress(t1.GetText("IPAddress"));
    m.SetCompleted(t1.GetField("Completed").ToLong(0) != 0);
    if (t1.FieldIndex("LanguageId") >= 0 && !t1.IsNull("LanguageId"))
      m.SetLanguage(static_cast<std::uint32_t>(t1.GetLong("LanguageId", 0)));
    for (const auto& [number, tl] : layout.tables) {
      Recordset& rs = TableRecordset(number);
      if (!rs.SeekKeys(number == 1 ? "=" : ">=", id)) continue;
      for (; !rs.IsEOF() && rs.GetField(0).ToLong(0) == id; rs.MoveNext()) {
        std::vector<std::int32_t> keys;
        for (int k = 1; k < tl.keyCount; ++k) keys.push_back(rs.GetField(k).ToLong(0));
        for (int pi : tl.placements) {
          const CSlotPlacement& p = layout.slots[static_cast<std::size_t>(pi)];
          if (p.keys != keys) continue;
          TakeSlot(p, rs, *m.GetAdrReponse(p.slot));
        }
        if (number == 1) break;
      }
    }
    // The iterations follow their loop's answer.
    for (int s : layout.loopSlots) {
      const CReponse& loop = m.GetReponse(s);
      for (int k = 0;; ++k) {
        int it = m.DonnerPositionIteration(s, k);
        if (it < 0) break;
        CReponse* r = m.GetAdrReponse(it);
        bool chosen = Answered(loop) && std::find(loop.m_codes.begin(), loop.m_codes.end(),
                                                  r->m_iterationCode) != loop.m_codes.end();
        r->m_state = chosen ? CReponse::kStored : CReponse::kNotReached;
        r->m_codes.assign(chosen ? 1 : 0, r->m_iterationCode);
      }
    }
    return true;
  } catch (const std::exception& e) {
    return Report("ReadMasque", e);
  }
}

// ---- Lists and deletions ------------------------------------------------------------------------

bool CDBStructure::GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                                   std::vector<std::int32_t>& agents,
                                   std::vector<std::uint8_t>& completed) {
  std::vector<CInterviewTime> starts, ends;
  return GetInterviewDetails(ids, seeds, agents, completed, starts, ends);
}

bool CDBStructure::GetInterviewDetails(std::vector<std::int32_t>& ids,
                                       std::vector<std::int32_t>& seeds,
                                       std::vector<std::int32_t>& agents,
                                       std::vector<std::uint8_t>& completed,
                                       std::vector<CInterviewTime>& starts,
                                       std::vector<CInterviewTime>& ends) {
  ids.clear();
  seeds.clear();
  agents.clear();
  completed.clear();
  starts.clear();
  ends.clear();
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(ResponseTableName(1))) return true;
    Recordset rs = m_db.OpenRecordset(ResponseTableName(1), platform::jet::dbOpenTable);
    rs.SetIndex(kPrimaryKey);
    int cId = rs.FieldIndex("Cle1"), cSeed = rs.FieldIndex("Seed"),
        cAgent = rs.FieldIndex("CodeEnqueteur"), cDone = rs.FieldIndex("Completed"),
        cStart = rs.FieldIndex("DebutInterview"), cEnd = rs.FieldIndex("FinInterview");
    auto get = [&](int c) { return c >= 0 ? rs.GetField(c) : Value(); };
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      ids.push_back(get(cId).ToLong(0));
      seeds.push_back(get(cSeed).ToLong(0));
      agents.push_back(get(cAgent).ToLong(0));
      completed.push_back(get(cDone).ToLong(0) != 0 ? 1 : 0);
      starts.push_back(ReadTime(get(cStart)));
      ends.push_back(ReadTime(get(cEnd)));
    }
    return true;
  } catch (const std::exception& e) {
    return Report("GetInterviewIds", e);
  }
}

bool CDBStructure::DeleteInterview(std::int32_t id, CQuestionnaire&) {
  if (!RequireOpen(true)) return false;
  int count = GetResponseTableCount();
  long found = 0;
  bool ok = Transaction("DeleteInterview", [&] {
    for (int n = 1; n <= count; ++n) {
      long k = m_db.Execute("DELETE FROM " + Bracket(ResponseTableName(n)) + " WHERE [Cle1]=?",
                            platform::jet::dbFailOnError, {Value::Long(id)});
      if (n == 1) found = k;
    }
    if (found > 0) MarkProperties(true, false, -1);
  });
  DropRecordsets();
  if (!ok) return false;
  if (found == 0) return Fail("L'interview " + std::to_string(id) + " n'existe pas.");
  return true;
}

bool CDBStructure::SetInterviewCompleted(std::int32_t id, bool completed) {
  long n = 0;
  bool ok = Transaction("SetInterviewCompleted", [&] {
    if (!m_db.TableExists(ResponseTableName(1))) return;
    n = m_db.Execute("UPDATE [NUV Reponse1] SET [Completed]=? WHERE [Cle1]=?",
                     platform::jet::dbFailOnError, {Value::Bool(completed), Value::Long(id)});
    if (n > 0) MarkProperties(true, false, -1);
  });
  DropRecordsets();
  if (!ok) return false;
  if (n == 0) return Fail("L'interview " + std::to_string(id) + " n'existe pas.");
  return true;
}

bool CDBStructure::DeleteAllInterviews(CQuestionnaire&) {
  if (!RequireOpen(true)) return false;
  int count = GetResponseTableCount();
  bool ok = Transaction("DeleteAllInterviews", [&] {
    for (int n = 1; n <= count; ++n) ClearTable(m_db, ResponseTableName(n).c_str());
    MarkProperties(true, true, -1);
  });
  DropRecordsets();
  return ok;
}

// ---- Response structure ------------------------------------------------------------------------

namespace {

void RecordTableNumbers(Database& db, const CQuestionnaire& q, const CResponsePlan* plan) {
  if (!db.TableExists(kQuestionnaire)) return;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& e = q.GetQuestion(i);
    Value reference = plan ? Int16(plan->elements[static_cast<std::size_t>(i)].reference) : Value();
    if (plan)
      db.Execute(
          "UPDATE [Questionnaire] SET [NroTableReponse]=?, [NroTableReponseBoucle]=?, "
          "[NroTableReponseReference]=? WHERE [CodeQuestion]=?",
          platform::jet::dbFailOnError,
          {Int16(e.m_responseTable), Int16(e.m_levelTable), reference,
           Value::Long(e.GetCodeQuestion())});
    else
      db.Execute(
          "UPDATE [Questionnaire] SET [NroTableReponse]=?, [NroTableReponseBoucle]=? WHERE "
          "[CodeQuestion]=?",
          platform::jet::dbFailOnError,
          {Int16(e.m_responseTable), Int16(e.m_levelTable), Value::Long(e.GetCodeQuestion())});
  }
}

}  // namespace

void CDBStructure::CreateResponseTables(CQuestionnaire& q) {
  for (int n = 1; m_db.TableExists(ResponseTableName(n)); ++n)
    m_db.DeleteTable(ResponseTableName(n));
  CResponsePlan plan = PlanResponseTables(q);
  for (const auto& t : plan.tables) m_db.CreateTable(t);
  ApplyPlacement(plan, q);
  RecordTableNumbers(m_db, q, &plan);
}

// With interviews in the file: fields are only added, never moved; a new
// element goes to the last table of its level (a new one past 80 fields).
void CDBStructure::CompleteResponseTables(CQuestionnaire& q) {
  int count = GetResponseTableCount();
  auto keysOf = [&](int n) {
    platform::jet::TableDef d = m_db.GetTableDef(ResponseTableName(n));
    int k = 0;
    while (d.FindField(KeyName(k + 1))) ++k;
    return std::make_pair(k, d);
  };
  auto newTable = [&](int keyCount) {
    m_db.CreateTable(ResponseTableDef(++count, keyCount));
    return count;
  };
  // The last table of each loop's inner level, and of level 0.
  std::vector<int> open(static_cast<std::size_t>(q.GetNbreQuestion()), 0);
  int level0 = 0;
  for (int n = count; n >= 1 && level0 == 0; --n)
    if (keysOf(n).first == 1) level0 = n;
  if (level0 == 0) level0 = newTable(1);
  std::function<void(int, int, int&, int)> place = [&](int first, int last, int& current,
                                                       int keyCount) {
    for (int i = first; i <= last; ++i) {
      CQuestion* e = q.GetAdrQuestion(i);
      std::vector<platform::jet::FieldDef> fields = AnswerFields(*e);
      if (!fields.empty()) {
        int t = e->m_responseTable;
        bool usable = t >= 1 && t <= count && keysOf(t).first == keyCount;
        if (!usable) t = current;
        auto [k, def] = keysOf(t);
        for (const auto& f : fields) {
          const platform::jet::FieldDef* have = def.FindField(f.name);
          if (have && have->type != f.type && f.type == FieldType::Double) {
            m_db.DeleteField(def.name, f.name);  // a field of the wrong kind cannot hold the answer
            have = nullptr;
          }
          if (!have) m_db.AddField(def.name, f);
        }
        e->m_responseTable = static_cast<std::int16_t>(t);
        if (t == current &&
            static_cast<int>(m_db.GetTableDef(def.name).fields.size()) > kMaxFieldsBeforeNewTable)
          current = newTable(keyCount);
      }
      if (e->EstBoucle()) {
        int n = q.DonnerNbreSousQuestion(i);
        int inner = e->m_levelTable;
        if (!(inner >= 1 && inner <= count && keysOf(inner).first == keyCount + 1))
          inner = newTable(keyCount + 1);
        place(i + 1, i + n, inner, keyCount + 1);
        e->m_levelTable = static_cast<std::int16_t>(inner);
        i += n;
      }
    }
  };
  int current = level0;
  place(0, q.GetNbreQuestion() - 1, current, 1);
  RecordTableNumbers(m_db, q, nullptr);
}

bool CDBStructure::VerifyResponseStructure(CQuestionnaire& q) {
  if (!RequireOpen(true)) {
    q.SetLastError(QuestionnaireError::StoreUnavailable, GetLastError());
    return false;
  }
  bool hasData = IsDataInFile();
  DropRecordsets();
  m_layout.reset();
  // The table numbers given to the elements are taken back on a failure.
  std::vector<std::pair<std::int16_t, std::int16_t>> placement;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    placement.emplace_back(q.GetQuestion(i).m_responseTable, q.GetQuestion(i).m_levelTable);
  bool ok = Transaction("VerifyResponseStructure", [&] {
    if (hasData)
      CompleteResponseTables(q);
    else
      CreateResponseTables(q);
    EnsureTable(m_db, kEnqueteur);
    MarkProperties(false, false, 1);
  });
  DropRecordsets();
  m_layout.reset();
  if (ok && !m_db.TableExists(kSemiOuverte)) ok = VerifySemiOpenTable(0);
  if (!ok) {
    for (int i = 0; i < q.GetNbreQuestion() && i < static_cast<int>(placement.size()); ++i) {
      q.GetAdrQuestion(i)->m_responseTable = placement[static_cast<std::size_t>(i)].first;
      q.GetAdrQuestion(i)->m_levelTable = placement[static_cast<std::size_t>(i)].second;
    }
    q.SetLastError(QuestionnaireError::StoreUnavailable, GetLastError());
  }
  return ok;
}
