// Interviews in the response tables: layout, write, read, lists, deletions,
// and the response structure.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

#include "nuvcmn/DayNumbers.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/InterviewLayout.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/StoreInternal.h"
#include "nuvcmn/store/WalkedLoops.h"
#include "platform/jet/Columns.h"

using namespace nuv::qes;
using namespace nuv::qes::detail;
using platform::jet::Bracket;
using platform::jet::OleDate;

// Stores interviews in numbered response tables, reads them back, and creates or extends those
// tables. Layout ties the answer slots of a CMasqueSaisie to table columns and keeps the result
// until the questionnaire or the tables differ. A write runs in one transaction: layout, placement
// check, walked loops, the row of table 1, then the rows of iterations. A read goes from
// SelectRows through TakeRow and TakeSlot to SetIterations. The layout also holds scratch rows and
// prepared statements that writes and reads reuse, so code that changes the tables drops the open
// recordsets and the layout.
Recordset& CDBStructure::TableRecordset(int n) {
  auto it = m_tables.find(n);
  if (it == m_tables.end()) {
    // Opened once per table number and kept in m_tables. Callers share the one recordset and its
    // current record, so they seek before they read or edit.
    Recordset rs = m_db.OpenRecordset(ResponseTableName(n), platform::jet::dbOpenTable);
    rs.SetIndex(kPrimaryKey);
    it = m_tables.emplace(n, std::move(rs)).first;
  }
  return it->second;
}

// ---- Layout ------------------------------------------------------------------------------

namespace {

// A number in C form, whatever the locale.
bool ParseNumber(std::string_view t, double& v) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // from_chars takes a minus sign but not a plus, so "+5" is read as "5".
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text must be used, so "12abc" and the empty text fail. from_chars also reads "inf"
  // and "nan", which the last test refuses.
  return ec == std::errc() && end == t.data() + t.size() && std::isfinite(v);
}

// Loops are tested first, so a loop that also answers true to EstFermee is still handled as a
// loop. Whatever is neither loop, closed, numeric nor date is stored as text.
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

namespace {

// What the layout depends on in the questionnaire: every element's code,
// kind, type, fields and tables, in order (compared, never shown).
void QuestionnaireKey(const CQuestionnaire& q, std::string& key) {
  // Computed on every write and read: written in place, without appends.
  const std::size_t perElement = 7 * sizeof(std::int32_t);
  // The fixed part takes 7 integers, 28 bytes, per element: three elements give 84 bytes. Resizing
  // the caller's string lets Layout reuse the same memory on its next call.
  key.resize(static_cast<std::size_t>(q.GetNbreQuestion()) * perElement);
  std::size_t at = 0;
  auto put = [&](std::int32_t v) {
    std::memcpy(key.data() + at, &v, sizeof v);
    at += sizeof v;
  };
  // Kept per thread, so the list of item codes does not need new memory for each loop.
  thread_local std::vector<std::int32_t> items;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& e = q.GetQuestion(i);
    put(e.GetCodeQuestion());
    // Two numbers share one integer, the element type in the high half and the question type in
    // the low 16 bits: 2 and 5 give 131077. The mask stops a negative question type from altering
    // the high half.
    put(e.GetTypeElement() * 65536 + (e.GetTypeQuestion() & 0xffff));
    put(e.m_storageFlag ? 1 : 0);
    put(e.m_multiple ? 1 : 0);
    put(e.m_maxResponses);
    put(e.m_responseTable * 65536 + (e.m_levelTable & 0xffff));
    put(e.GetLevel());  // the levels give every loop's extent
    // The item codes of a loop become iteration keys in BuildLayout, so a changed item must give
    // another key. A loop counter has no such list: its maximum is already in the key.
    if (e.EstBoucle() && e.GetTypeQuestion() != nuv::kLoopCounter) {
      e.GetAllModalityCodes(items, true);
      // The key grows by one count and one integer per item, which keeps room for the elements
      // still to come. Three elements, one of them a loop of four items, end at 84 + 20 = 104
      // bytes.
      key.resize(key.size() + (items.size() + 1) * sizeof(std::int32_t));
      // The count goes before the codes, so that the end of one list cannot be taken for the start
      // of the next element.
      put(static_cast<std::int32_t>(items.size()));
      for (std::int32_t c : items) put(c);
    }
  }
}

std::string QuestionnaireKey(const CQuestionnaire& q) {
  std::string key;
  QuestionnaireKey(q, key);
  return key;
}

}  // namespace

// Spells out the tables as text: a bar for each table, then each field name followed by a letter
// for its type. A field whose type has the value 4 gives its name and 'E'. Numbering is taken to
// have no gap, so the first absent table ends the text.
std::string CDBStructure::StructureKey() {
  std::string key;
  for (int n = 1;; ++n) {
    std::string name = ResponseTableName(n);
    if (!m_db.TableExists(name)) break;
    key += '|';
    for (const auto& f : m_db.GetTableDef(name).fields) {
      key += f.name;
      key += static_cast<char>('A' + static_cast<int>(f.type));
    }
  }
  return key;
}

// A cheaper test than StructureKey, made on each write and read. With no token kept there is
// nothing to compare, so the answer is false and Layout falls back on the whole key.
bool CDBStructure::SameStructureTokens() {
  if (m_structureTokens.empty()) return false;
  // Nothing the connection knows of its tables was dropped since: the same tokens.
  if (m_structureGeneration == platform::jet::Statement::SchemaGeneration(m_db)) return true;
  // Token i belongs to table i + 1.
  for (std::size_t i = 0; i < m_structureTokens.size(); ++i)
    if (platform::jet::Statement::TableToken(m_db, ResponseTableName(static_cast<int>(i) + 1)) !=
        m_structureTokens[i])
      return false;
  // The table just after the last known one must still be absent. With three tokens kept, table 4
  // is looked for, since a table added at the end would leave the first three tokens equal.
  return !platform::jet::Statement::TableToken(
      m_db, ResponseTableName(static_cast<int>(m_structureTokens.size()) + 1));
}

// Notes the state of the tables that SameStructureTokens compares against. Call it once the layout
// is known to fit the tables as they are, as Layout does on its two slower paths.
void CDBStructure::KeepStructureTokens() {
  m_structureTokens.clear();
  m_structureGeneration = platform::jet::Statement::SchemaGeneration(m_db);
  for (int n = 1;; ++n) {
    auto token = platform::jet::Statement::TableToken(m_db, ResponseTableName(n));
    // The first table without a token ends the list. If that is table 1, the list stays empty and
    // the next Layout call compares the whole key.
    if (!token) break;
    m_structureTokens.push_back(std::move(token));
  }
}

// Tries three paths, from cheap to costly: same questionnaire bytes and same tokens, then same
// full key, then a new build. The reference holds until a call that builds again or resets
// m_layout, so callers take it afresh for each operation.
const CInterviewLayout& CDBStructure::Layout(CQuestionnaire& q) {
  // The same questionnaire over the same table definitions: no whole key.
  QuestionnaireKey(q, m_keyScratch);
  if (m_layout && m_keyScratch == m_questionnaireKey && SameStructureTokens()) return *m_layout;
  std::string key = m_keyScratch + '#' + StructureKey();
  if (m_layout && m_layoutKey == key) {
    // The tokens moved but names and types did not, so the layout stays with its prepared
    // statements. Keeping the new tokens lets the next call take the short path.
    m_questionnaireKey = m_keyScratch;
    KeepStructureTokens();
    return *m_layout;
  }
  // Another writer may have changed the tables under the open recordsets.
  DropRecordsets();
  auto layout = BuildLayout(q);
  if (!layout->missing.empty()) {
    // The connection keeps table definitions from before another program's
    // structure check; an empty rolled-back transaction makes it read them again.
    m_db.BeginTrans();
    m_db.Rollback();
    // The first BuildLayout opened recordsets on the older definitions. They go before the second
    // attempt, which takes its column positions from recordsets.
    DropRecordsets();
    layout = BuildLayout(q);
    // The definitions may have been read anew, so the key computed before the first attempt may no
    // longer describe them.
    key = QuestionnaireKey(q) + '#' + StructureKey();
  }
  // A layout with missing elements is kept too: CheckPlaced refuses it only for an answer that
  // would be lost, CanTakeInterviews refuses it outright.
  m_layout = std::move(layout);
  m_layoutKey = std::move(key);
  QuestionnaireKey(q, m_questionnaireKey);
  KeepStructureTokens();
  return *m_layout;
}

// Walks the slots of an empty mask of the questionnaire and finds a table, key values and columns
// for each. Slot numbers are later used on masks created with other seeds, so they must not depend
// on the value given to Creer. Finding no place is not an error here: the slot goes to `missing`.
std::unique_ptr<CInterviewLayout> CDBStructure::BuildLayout(CQuestionnaire& q) {
  auto layout = std::make_unique<CInterviewLayout>();
  CMasqueSaisie m(&q);
  m.Creer(0);
  layout->slotCount = m.GetNbreReponse();
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    // An iteration has no field of its own: it shows as a key value of the slots inside it, and
    // SetIterations restores it from its loop's answer.
    if (r.m_isIteration || r.m_questionIndex < 0) continue;
    const CQuestion& question = q.GetQuestion(r.m_questionIndex);
    // Listed before the test on fields, so that a loop without an answer field still has its
    // iterations set on reading.
    if (question.EstBoucle()) layout->loopSlots.push_back(s);
    std::vector<platform::jet::FieldDef> fields = AnswerFields(question);
    if (fields.empty()) continue;
    CSlotPlacement p;
    p.slot = s;
    p.question = r.m_questionIndex;
    p.kind = KindOf(question);
    // A negative maximum counts as 0, which leaves no answer with a code acceptable for that
    // counter.
    if (p.kind == CSlotPlacement::loopCounter) p.maxCount = std::max<int>(question.m_maxResponses, 0);
    // Enclosing iterations, innermost first; unsaved loops have no key.
    CListe its;
    m.EstReponseDansBoucles(s, its);
    for (auto it = its.rbegin(); it != its.rend(); ++it) {
      const CReponse& ir = m.GetReponse(*it);
      if (!q.GetQuestion(ir.m_questionIndex).m_storageFlag) continue;
      // Keys, order and iteration slots are gathered for saved loops alone. A question in
      // iteration 3 of a saved loop, itself in iteration 7 of another, gets the keys {3, 7}. Order
      // is overwritten at each turn, so the last saved iteration visited gives it.
      p.keys.push_back(ir.m_iterationCode);
      p.order = ir.m_iterationOrder;
      p.iterations.push_back(*it);
    }
    int t = question.m_responseTable;
    auto tit = layout->tables.find(t);
    // A table is described once, when the first element placed in it turns up. A number of 0 or
    // less, or a table that is not in the file, leaves tit at the end and the element unplaced.
    if (tit == layout->tables.end() && t > 0 && m_db.TableExists(ResponseTableName(t))) {
      CTableLayout tl;
      tl.number = t;
      platform::jet::TableDef def = m_db.GetTableDef(ResponseTableName(t));
      // Counts key fields upwards from the first one and stops at the first absent number.
      tl.keyCount = 0;
      while (def.FindField(KeyName(tl.keyCount + 1))) ++tl.keyCount;
      tl.fields = def.fields;
      tl.defaults = platform::jet::Statement::Defaults(m_db, ResponseTableName(t));
      // Column names and types come from the recordset because column indexes everywhere else are
      // recordset positions. The inserts, which pair them with tl.fields by index, first check
      // that both lists have the same length.
      Recordset& rs = TableRecordset(t);
      for (int i = 0; i < rs.FieldCount(); ++i) {
        tl.columns.push_back(rs.FieldName(i));
        tl.types.push_back(rs.FieldTypeAt(i));
        std::int32_t fid;
        int k;
        // Marks the Long columns named as answer fields. In an empty row they hold kCodeEmptySlot
        // where other columns hold Null.
        tl.answerLong.push_back(rs.FieldTypeAt(i) == FieldType::Long &&
                                ParseFieldName(rs.FieldName(i), fid, k));
      }
      tit = layout->tables.emplace(t, std::move(tl)).first;
    }
    // The table needs one key for the interview and one for each saved loop around the element: no
    // loop means 1 key, two saved loops mean 3. Another count would address the wrong rows, so the
    // element is treated as unplaced.
    bool placed = tit != layout->tables.end() &&
                  static_cast<int>(p.keys.size()) + 1 == tit->second.keyCount;
    if (placed) {
      Recordset& rs = TableRecordset(t);
      // Field 0 holds the duration and goes to col0. The answer fields follow, shifted by one:
      // field k is in cols[k - 1].
      p.col0 = rs.FieldIndex(FieldName(question.GetCodeQuestion(), 0));
      for (std::size_t k = 1; k < fields.size(); ++k)
        p.cols.push_back(rs.FieldIndex(fields[k].name));
      // Every field the element should have must be there with its type.
      placed = p.col0 >= 0;
      for (std::size_t k = 1; k < fields.size() && placed; ++k) {
        int c = p.cols[k - 1];
        // A field that exists with another type counts as missing too, because values are written
        // in the form the type calls for. The structure check is what converts such a field.
        placed = c >= 0 && tit->second.types[static_cast<std::size_t>(c)] == fields[k].type;
      }
    }
    // Kept with its slot and question, so that an answer without a place can be refused by name.
    if (!placed) {
      layout->missing.push_back({s, r.m_questionIndex});
      continue;
    }
    p.table = t;
    // The question and its saved keys identify one row and one set of columns. Question 12 in an
    // unsaved loop of three iterations gives three slots with the same key {12}.
    std::vector<std::int32_t> byKey{r.m_questionIndex};
    byKey.insert(byKey.end(), p.keys.begin(), p.keys.end());
    int index = static_cast<int>(layout->slots.size());
    // emplace keeps the index already there, so slots with equal keys end in the group named after
    // the first of them.
    auto [bit, first] = layout->byKey.emplace(byKey, index);
    p.group = bit->second;
    layout->groups[p.group].push_back(index);
    // Only the first member of a group is a placement, which has the shared columns filled once
    // per row. BuildRows looks up the other members through the group.
    if (first) tit->second.placements.push_back(index);
    layout->slots.push_back(std::move(p));
  }
  for (auto& [number, tl] : layout->tables) {
    // Placements of several iterations share their columns. The set removes the repeats and leaves
    // the positions in ascending order.
    std::set<int> own;
    for (int pi : tl.placements) {
      const CSlotPlacement& p = layout->slots[static_cast<std::size_t>(pi)];
      own.insert(p.col0);
      own.insert(p.cols.begin(), p.cols.end());
    }
    own.erase(-1);
    tl.ownColumns.assign(own.begin(), own.end());
  }
  // Single-member groups need no bookkeeping.
  for (auto it = layout->groups.begin(); it != layout->groups.end();)
    it = it->second.size() < 2 ? layout->groups.erase(it) : std::next(it);
  return layout;
}

namespace {

// Duration and state are left out: two iterations agree when their codes and text do.
bool SameAnswer(const CReponse& a, const CReponse& b) {
  return a.m_codes == b.m_codes && a.m_text == b.m_text;
}

std::string QuestionName(const CQuestionnaire& q, int index) {
  const CQuestion& e = q.GetQuestion(index);
  return "« " + e.GetShortcut() + " » (" + std::to_string(e.GetCodeQuestion()) + ")";
}

}  // namespace

// Run before anything is written, it refuses an answer the tables cannot hold in full. An element
// without a place and without an answer passes, so an interview that did not reach it can still be
// stored. The message is left through Fail.
bool CDBStructure::CheckPlaced(const CInterviewLayout& layout, const CQuestionnaire& q,
                               const CMasqueSaisie& m) {
  auto missing = [&](int question) { return Fail(NoAnswerField(QuestionName(q, question))); };
  for (const CMissingSlot& s : layout.missing)
    if (m.GetReponse(s.slot).EstTypeReponseLisible()) return missing(s.question);
  for (const CSlotPlacement& p : layout.slots) {
    const CReponse& r = m.GetReponse(p.slot);
    if (!r.EstTypeReponseLisible()) continue;
    // PutSlot stops at the last field, so without this test four codes for three fields would lose
    // the fourth.
    if ((p.kind == CSlotPlacement::closed || p.kind == CSlotPlacement::loopItems) &&
        r.m_codes.size() > p.cols.size())
      return missing(p.question);
    // TakeSlot refuses a stored count above this maximum, so a larger one must not be written.
    if (p.kind == CSlotPlacement::loopCounter && static_cast<int>(r.m_codes.size()) > p.maxCount)
      return missing(p.question);
  }
  // One field serves every iteration of an unsaved loop: they must agree.
  for (const auto& [first, members] : layout.groups) {
    const CReponse* seen = nullptr;
    for (int pi : members) {
      const CReponse& r = m.GetReponse(layout.slots[static_cast<std::size_t>(pi)].slot);
      if (!r.EstTypeReponseLisible()) continue;
      // Comparing with the last answered member is enough: if each equals the one before it, they
      // are all equal. Unanswered iterations are passed over.
      if (seen && !SameAnswer(*seen, r))
        return Fail("La question " +
                    QuestionName(q, layout.slots[static_cast<std::size_t>(pi)].question) +
                    " a des réponses différentes selon les itérations d'une boucle non "
                    "sauvegardée : une seule peut être enregistrée.");
      seen = &r;
    }
  }
  return true;
}

// ---- Writing -------------------------------------------------------------------------------

namespace {

// A time that is not in the valid state is stored as Null, which ReadTime turns back into a
// default CInterviewTime.
Value TimeValue(const CInterviewTime& t) {
  return t.m_status == CInterviewTime::valid ? Value::Date(OleDate{t.m_date}) : Value();
}

// Null for an interview without version.
Value VersionValue(const CMasqueSaisie& m) {
  const std::int32_t v = m.GetStartVersion();
  return v != 0 ? Value::Long(v) : Value();
}

CInterviewTime ReadTime(const Value& v) {
  if (v.IsNull()) return {};
  return CInterviewTime::Valid(v.AsDate().days);
}

bool Answered(const CReponse& r) { return r.EstTypeReponseLisible(); }

// The values of one slot into its row, written in place (the row's values
// keep their storage from one interview to the next).
void PutSlot(const CSlotPlacement& p, const CReponse& r, std::vector<Value>& row) {
  using platform::jet::VarType;
  // Expects a row just emptied by EmptyRow or ClearRow, since it writes nothing into the fields
  // left over.
  bool answered = Answered(r);
  // Field 0 does two jobs: the duration of an answered slot, or kCodeEmptySlot for one that was
  // not answered. TakeSlot relies on this to tell an empty answer from no answer.
  if (p.col0 >= 0)
    row[static_cast<std::size_t>(p.col0)].SetRawInt(VarType::I4,
                                                    answered ? r.m_duration : kCodeEmptySlot);
  if (!answered) return;
  // Gives no address for a field the element does not have, so the cases below need no test of
  // their own.
  auto at = [&](std::size_t k) -> Value* {
    if (k < p.cols.size() && p.cols[k] >= 0) return &row[static_cast<std::size_t>(p.cols[k])];
    return nullptr;
  };
  auto putReal = [&](double v) {
    if (Value* to = at(0)) to->SetRawReal(VarType::R8, v);
  };
  switch (p.kind) {
    case CSlotPlacement::closed:
    case CSlotPlacement::loopItems:
      // Fields after the last code keep kCodeEmptySlot from the empty row: two codes in three
      // fields leave the third empty.
      for (std::size_t k = 0; k < r.m_codes.size() && k < p.cols.size(); ++k)
        if (Value* to = at(k)) to->SetRawInt(VarType::I4, r.m_codes[k]);
      break;
    case CSlotPlacement::number: {
      double v = kRealNoValue;
      // The C form is tried first, then EstDouble. Empty text, or text that neither reads, is
      // stored as kRealNoValue and not as Null, so it reads back as an answer with empty text.
      if (!r.m_text.empty() && !ParseNumber(r.m_text, v) &&
          !CStaticTools::EstDouble(r.m_text, v, true))
        v = kRealNoValue;
      putReal(v);
      break;
    }
    case CSlotPlacement::date: {
      double v = kRealNoValue;
      // As for numbers, an answered date without a readable value gets kRealNoValue.
      if (!r.m_text.empty() && !ParseStoredDate(r.m_text, v)) v = kRealNoValue;
      putReal(v);
      break;
    }
    case CSlotPlacement::text:
      if (Value* to = at(0)) to->SetRawText(r.m_text.data(), r.m_text.size());
      break;
    case CSlotPlacement::loopCounter:
      // A counter keeps just how many iterations there were. Three codes are stored as 3 and come
      // back as 1, 2 and 3.
      putReal(static_cast<double>(r.m_codes.size()));
      break;
  }
}

// The state of a row before any slot is put in it. Null in the other columns lets the writers
// supply a default or leave the column alone.
std::vector<Value> EmptyRow(const CTableLayout& tl) {
  std::vector<Value> row(tl.columns.size());
  for (std::size_t i = 0; i < row.size(); ++i)
    if (tl.answerLong[i]) row[i] = Value::Long(kCodeEmptySlot);
  return row;
}

}  // namespace

namespace {

using Rows = InterviewRows;

// The rows of one table for the interview, by iteration keys.
// Back to an empty row, keeping its storage.
void ClearRow(const CTableLayout& tl, std::vector<Value>& row) {
  // A scratch row with another number of columns is built anew. Otherwise the values are reset
  // where they are and keep their storage.
  if (row.size() != tl.columns.size()) {
    row = EmptyRow(tl);
    return;
  }
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (tl.answerLong[i]) row[i].SetRawInt(platform::jet::VarType::I4, kCodeEmptySlot);
    else row[i].SetRawNull();
  }
}

// Rows are built in the table's scratch rows, reused from one interview to
// the next (no allocation for a table's usual single row).
const Rows& BuildRows(const CInterviewLayout& layout, const CTableLayout& tl,
                      const CMasqueSaisie& m) {
  // Marks rows left from the previous interview. The mark sits in the place of the iteration
  // order, so -1 is not available as an order.
  constexpr std::int16_t unused = -1;
  // The rows belong to the table's layout. The returned reference describes this interview until
  // the next BuildRows on the same table.
  Rows& rows = tl.scratch;
  for (auto& entry : rows) entry.second.second = unused;
  // Gives the row for these keys, ready to fill. An unknown key gets a new row, a leftover one is
  // cleared on first use, and a row already taken for this interview is returned with what it
  // holds.
  auto take = [&](const std::vector<std::int32_t>& keys, std::int16_t order) {
    auto it = rows.find(keys);
    if (it == rows.end()) return rows.emplace(keys, std::make_pair(EmptyRow(tl), order)).first;
    if (it->second.second == unused) {
      ClearRow(tl, it->second.first);
      it->second.second = order;
    }
    return it;
  };
  // Placements of one row follow each other (a level-0 table has one row):
  // the row found last serves until the keys change.
  auto it = rows.end();
  // A table with a single key gets its row even when nothing was answered. The writers of table 1
  // count on that when they ask for the row with empty keys.
  if (tl.keyCount == 1) it = take({}, 0);
  for (int pi : tl.placements) {
    const CSlotPlacement& p = layout.slots[static_cast<std::size_t>(pi)];
    // Each saved iteration around the slot must be chosen, or walked as NoteWalkedLoops found. One
    // that is neither drops the slot, and a row no slot asks for is not written. Outside loops the
    // list is empty and the test holds.
    bool inChosenIteration = std::all_of(p.iterations.begin(), p.iterations.end(), [&](int s) {
      return Answered(m.GetReponse(s)) ||
             (static_cast<std::size_t>(s) < layout.walked.size() && layout.walked[static_cast<std::size_t>(s)]);
    });
    if (!inChosenIteration) continue;
    if (it == rows.end() || it->first != p.keys) it = take(p.keys, p.order);
    const CReponse* r = &m.GetReponse(p.slot);
    // A group (inside an unsaved loop) writes its first answered member.
    if (auto g = layout.groups.find(pi); g != layout.groups.end())
      for (int member : g->second) {
        const CReponse& mr = m.GetReponse(layout.slots[static_cast<std::size_t>(member)].slot);
        if (Answered(mr)) {
          r = &mr;
          break;
        }
      }
    // A loop walked without a choice is written with the items gone through, in place of the
    // answer in the mask.
    if (p.kind == CSlotPlacement::loopItems)
      if (auto w = layout.walkedLoops.find(p.slot); w != layout.walkedLoops.end()) r = &w->second;
    PutSlot(p, *r, it->second.first);
  }
  // Removes the rows this interview did not use, so that answers of an earlier interview are not
  // written under its number.
  std::erase_if(rows, [](const auto& entry) { return entry.second.second == unused; });
  return rows;
}

// A new interview's rows through one prepared INSERT per table, with the
// values AddNew and Update would store. False when the table needs a
// recordset (a counter to assign).
bool InsertRows(Database& db, const CTableLayout& tl, int number, const Rows& rows,
                std::int32_t id) {
  using platform::jet::Statement;
  // Prepared at the first use and kept with the layout. A refusal comes before any row is
  // inserted, so the caller can take the recordset path from the start.
  if (!tl.insert.IsPrepared()) {
    std::string name = ResponseTableName(number);
    if (Statement::HasCounter(db, name) || tl.fields.size() != tl.columns.size()) return false;
    std::string sql = "INSERT INTO " + Statement::QuotedTable(db, name) + "(";
    std::string marks;
    for (std::size_t i = 0; i < tl.fields.size(); ++i) {
      sql += (i ? "," : "") + Statement::QuotedField(tl.fields[i].name);
      marks += i ? ",?" : "?";
    }
    // Every value goes through BindField, keys are interview and item codes.
    tl.insert = Statement(db, sql + ") VALUES(" + marks + ")", Statement::Rules::checkedByBindField);
  }
  Statement& st = tl.insert;
  const std::size_t keys = static_cast<std::size_t>(tl.keyCount);
  // Keys come first, then the iteration order if there is more than one key, then the answers.
  // With 3 keys they are columns 0 to 2, order is column 3 and answers start at 4; with 1 key they
  // start at 1.
  const std::size_t firstAnswer = keys + (keys > 1 ? 1 : 0);
  for (const auto& [rowKeys, row] : rows) {
    // Resets the statement at the end of each row, also when binding or running it throws, so the
    // next use starts from a clean state.
    struct Resetter {
      Statement& s;
      ~Resetter() { s.Reset(); }
    } reset{st};
    // Parameters count from 1 and columns from 0: column 0, the interview number, is parameter 1,
    // and rowKeys[0] in column 1 is parameter 2.
    st.BindLong(1, id);
    for (std::size_t k = 0; k < rowKeys.size() && k + 1 < keys; ++k)
      st.BindLong(static_cast<int>(k + 2), rowKeys[k]);
    if (keys > 1) st.BindField(static_cast<int>(keys + 1), tl.fields[keys], Value::Int16(row.second));
    for (std::size_t i = firstAnswer; i < tl.fields.size(); ++i) {
      // The INSERT names every column, so the database does not fill in defaults by itself. A Null
      // value is replaced by the column's default here.
      const Value& v = row.first[i].IsNull() ? tl.defaults[i] : row.first[i];
      st.BindField(static_cast<int>(i + 1), tl.fields[i], v);
    }
    st.Step();
  }
  return true;
}


// A new interview's row of table 1 through one prepared INSERT of every
// column, with the values AddNew and Update would store: the counter's next
// number (unless `id` names one), the interview columns, the answers, the
// defaults. False when the table's columns are not the layout's.
bool InsertFirstRow(Database& db, const CTableLayout& tl, const CInterviewLayout& layout,
                    const CMasqueSaisie& m, std::int32_t& id, std::int32_t agent, std::int32_t seed,
                    bool completed) {
  using platform::jet::Statement;
  const std::string name = ResponseTableName(1);
  // Returns false before id or the table has changed, so WriteInterview can go on with the
  // recordset instead.
  if (tl.fields.size() != tl.columns.size() || tl.columns.empty() || tl.columns[0] != "Cle1") return false;
  if (!tl.insert.IsPrepared()) {
    std::string sql = "INSERT INTO " + Statement::QuotedTable(db, name) + "(";
    std::string marks;
    for (std::size_t i = 0; i < tl.fields.size(); ++i) {
      sql += (i ? "," : "") + Statement::QuotedField(tl.fields[i].name);
      marks += i ? ",?" : "?";
    }
    // Every value goes through BindField.
    tl.insert = Statement(db, sql + ") VALUES(" + marks + ")", Statement::Rules::checkedByBindField);
  }
  // Where each column's value comes from, by its name: found once per layout.
  enum Role : std::int8_t { key, agentCode, start, end, seedCode, callId, ip, done, language, version, answer, other };
  std::vector<std::int8_t>& roles = tl.firstRowRoles;
  // An equal length means the roles were already found for this layout. Comparing column names is
  // thereby done once, not for each interview.
  if (roles.size() != tl.fields.size()) {
    roles.resize(tl.fields.size());
    for (std::size_t i = 0; i < roles.size(); ++i) {
      const std::string& c = tl.columns[i];
      // The first column is the key. Names are compared before the answer test, so an interview
      // column is not taken for an answer. A column that matches nothing stays `other` and gets
      // its default.
      Role r = other;
      if (i == 0) r = key;
      else if (c == "CodeEnqueteur") r = agentCode;
      else if (c == "DebutInterview") r = start;
      else if (c == "FinInterview") r = end;
      else if (c == "Seed") r = seedCode;
      else if (c == "CallId") r = callId;
      else if (c == "IPAddress") r = ip;
      else if (c == "Completed") r = done;
      else if (c == "LanguageId") r = language;
      else if (c == "VersionId") r = version;
      else if (tl.answerLong[i] || c.find(';') != std::string::npos) r = answer;
      roles[i] = r;
    }
  }
  // The row is built before a number is taken, so a failure here uses up no number.
  const auto& row = BuildRows(layout, tl, m).at({}).first;
  // A positive id is kept as given, which lets an interview be inserted under a chosen number.
  if (id <= 0) id = Statement::TakeCounter(db, name);
  std::vector<Value>& values = tl.firstRow;
  values.resize(tl.fields.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    switch (roles[i]) {
      case key: values[i] = Value::Long(id); break;
      case agentCode: values[i] = Value::Long(agent); break;
      case start: values[i] = TimeValue(m.GetStartTime()); break;
      case end: values[i] = TimeValue(m.GetEndTime()); break;
      case seedCode: values[i] = Value::Long(seed); break;
      case callId: values[i] = Value::Long(m.GetCallId()); break;
      // Cut to 15 characters, the length of four groups of three digits with three dots. Longer
      // text loses its end.
      case ip: values[i] = Value::Text(CStaticTools::Left(m.GetIPAddress(), 15)); break;
      case done: values[i] = Value::Bool(completed); break;
      case language: values[i] = Value::Long(static_cast<std::int32_t>(m.GetLanguage())); break;
      case version: values[i] = VersionValue(m); break;
      // Answers are copied as they stand: a Null stays Null here, where InsertRows would put the
      // default.
      case answer: values[i] = row[i]; break;
      default: values[i] = tl.defaults[i]; break;
    }
  }
  Statement& st = tl.insert;
  struct Resetter {
    Statement& s;
    ~Resetter() { s.Reset(); }
  } reset{st};
  for (std::size_t i = 0; i < values.size(); ++i) st.BindField(static_cast<int>(i + 1), tl.fields[i], values[i]);
  st.Step();
  Statement::NoteCounter(db, name, id);
  return true;
}

// A loop walked without a choice keeps the iterations that hold an answer:
// its rows, and its fields as the items it went through.
void NoteWalkedLoops(const CInterviewLayout& layout, const CMasqueSaisie& m) {
  // Fills `walked` and `walkedLoops` in the layout, which BuildRows reads. It must therefore run
  // for this mask before any rows are built, and it replaces what the previous interview left.
  nuv::qes::MarkWalkedIterations(m, layout.loopSlots, layout.walked);
  layout.walkedLoops.clear();
  std::vector<std::int32_t> items;
  for (int s : layout.loopSlots) {
    if (!nuv::qes::IsWalkedLoop(m, s)) continue;
    nuv::qes::WalkedLoopItems(m, s, items);
    // A loop walked without leaving an answer in any iteration gives no items, and is then written
    // as the mask has it.
    if (items.empty()) continue;
    CReponse& r = layout.walkedLoops[s];
    // A copy is changed, not the mask: it keeps the loop's other values but gets the items as
    // codes and the state of a stored answer.
    r.AssignFrom(m.GetReponse(s));
    r.m_codes = items;
    r.SetState(CReponse::kStored);
  }
}

// No list means that all tables count as touched. Table 1 is outside this test: WriteInterview
// writes its row whatever the list holds.
bool Touched(const CResponseTableList* touched, int number) {
  return !touched || touched->Contains(number);
}

}  // namespace

// The answer fields of table 1 go with the interview columns. Rows of the
// other tables are updated in place, so the fields of elements the
// questionnaire does not hold (flagged deleted, or outside a sub-questionnaire)
// keep their values; rows of iterations no longer chosen go, unless `keepRows`.
void CDBStructure::WriteInterviewRows(const CInterviewLayout& layout, CMasqueSaisie& m,
                                      std::int32_t id, const CResponseTableList* touched,
                                      bool fresh, bool keepRows) {
  // Table 1 is skipped because the caller has written its row already, with the interview columns.
  for (const auto& [number, tl] : layout.tables) {
    if (number == 1 || !Touched(touched, number)) continue;
    const Rows& rows = BuildRows(layout, tl, m);
    const std::size_t firstAnswer =
        static_cast<std::size_t>(tl.keyCount + (tl.keyCount > 1 ? 1 : 0));
    // One prepared INSERT serves a new interview. When InsertRows declines, or the interview
    // exists, the recordset path below does the work.
    if (fresh && InsertRows(m_db, tl, number, rows, id)) continue;
    Recordset& rs = TableRecordset(number);
    // The iteration keys already stored for this interview. They decide below between an edit, an
    // addition and a deletion.
    std::set<std::vector<std::int32_t>> present;
    // Rows are in primary key order, so those of one interview follow each other: start at the
    // first and stop when the number changes.
    if (!fresh && rs.SeekKeys(">=", id))
      for (; !rs.IsEOF() && rs.GetField(0).ToLong(0) == id; rs.MoveNext()) {
        std::vector<std::int32_t> keys;
        for (int k = 1; k < tl.keyCount; ++k) keys.push_back(rs.GetField(k).ToLong(0));
        present.insert(std::move(keys));
      }
    std::vector<Value> seek;
    for (auto& [keys, row] : rows) {
      // erase both looks the keys up and strikes them off. With {1}, {2}, {3} stored and {2}, {4}
      // built, {2} is edited, {4} is added, and {1} and {3} remain in `present` for deletion.
      if (present.erase(keys)) {
        seek.assign(1, Value::Long(id));
        for (std::int32_t k : keys) seek.push_back(Value::Long(k));
        if (!rs.Seek("=", seek)) platform::jet::Throw(platform::jet::err::NoCurrentRecord);
        rs.Edit();
        if (tl.keyCount > 1) rs.SetField(tl.keyCount, Value::Int16(row.second));
        // Limited to columns the questionnaire places; the other columns of the row are left as
        // they were.
        for (int c : tl.ownColumns)
          rs.SetField(c, row.first[static_cast<std::size_t>(c)]);
        rs.Update();
        continue;
      }
      rs.AddNew();
      rs.SetField(0, Value::Long(id));
      for (std::size_t k = 0; k < keys.size(); ++k)
        rs.SetField(static_cast<int>(k + 1), Value::Long(keys[k]));
      if (tl.keyCount > 1) rs.SetField(tl.keyCount, Value::Int16(row.second));
      // Columns that are Null in the built row are not set, which leaves them to what AddNew
      // gives. Answer columns of elements outside the questionnaire still receive kCodeEmptySlot,
      // since the empty row holds it.
      for (std::size_t i = firstAnswer; i < row.first.size(); ++i)
        if (!row.first[i].IsNull()) rs.SetField(static_cast<int>(i), row.first[i]);
      rs.Update();
    }
    // A sub-questionnaire may not know some iterations, so their absence from the built rows does
    // not mean they were dropped.
    if (keepRows) continue;
    for (const auto& keys : present) {
      std::string sql = "DELETE FROM " + Bracket(ResponseTableName(number)) + " WHERE [Cle1]=?";
      std::vector<Value> params{Value::Long(id)};
      for (std::size_t k = 0; k < keys.size(); ++k) {
        // keys[0] belongs to the second key field, because the first one holds the interview
        // number.
        sql += " AND " + Bracket(KeyName(static_cast<int>(k) + 2)) + "=?";
        params.push_back(Value::Long(keys[k]));
      }
      m_db.Execute(sql, 0, params);
    }
  }
}


// The two unnamed parameters have no effect. Passing false at the end marks this as the whole
// questionnaire, so rows of iterations no longer chosen are deleted.
bool CDBStructure::WriteMasque(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t& id,
                               std::int32_t seed, std::int32_t agent, bool completed, bool,
                               const std::vector<CObjet*>&,
                               const CResponseTableList* touchedTables) {
  return WriteInterview(q, m, id, seed, agent, completed, touchedTables, false);
}

// Stricter than CheckPlaced, as it refuses an element without a field whether or not anything was
// answered. `question` receives the index of the first one found, and -1 when the failure concerns
// no particular element.
bool CDBStructure::CanTakeInterviews(CQuestionnaire& q, int* question) {
  if (question) *question = -1;
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(ResponseTableName(1)))
      return Fail(
          "La structure des réponses n'existe pas : lancez la vérification de la structure.");
    const CInterviewLayout& layout = Layout(q);
    const auto missing = [&](int index) {
      if (question) *question = index;
      return Fail(NoAnswerField(QuestionName(q, index)));
    };
    if (!layout.missing.empty()) return missing(layout.missing.front().question);
    for (const CSlotPlacement& p : layout.slots)
      if (std::find(p.cols.begin(), p.cols.end(), -1) != p.cols.end()) return missing(p.question);
    return true;
  } catch (const std::exception& e) {
    return Report("CanTakeInterviews", e);
  }
}

// Writes part of an interview that must already exist; it does not create one. Seed, agent and
// completion are taken from the mask and written again, so the mask should carry the interview's
// own values.
bool CDBStructure::WriteSubQuestionnaire(CQuestionnaire& sub, CMasqueSaisie& m, std::int32_t id) {
  if (id <= 0) return Fail(NoSuchInterview(std::to_string(id)));
  try {
    if (!m_db.TableExists(ResponseTableName(1)) || !TableRecordset(1).SeekKeys("=", id))
      return Fail(NoSuchInterview(std::to_string(id)));
  } catch (const std::exception& e) {
    return Report("WriteMasque", e);
  }
  // WriteInterview returns the number through a reference. This copy receives it, while the
  // caller's id was passed by value.
  std::int32_t same = id;
  return WriteInterview(sub, m, same, m.GetSeed(), m.GetAgentId(), m.IsCompleted(), nullptr, true);
}

namespace {

// The answers changed: Propriete's DateModifSaisie moves to a later time than
// it held, inside the writer's transaction (a data folder made from other
// answers then differs from it).
void MarkAnswersChanged(platform::jet::Database& db) {
  if (!db.TableExists(kPropriete)) return;
  Recordset p = db.OpenRecordset(kPropriete, platform::jet::dbOpenTable);
  p.SetIndex(kPrimaryKey);
  // Without the table, or without its row of key 1, there is no date to move and the write goes
  // on.
  if (!p.SeekKeys("=", 1)) return;
  const double previous = p.GetField("DateModifSaisie").ToDouble(0);
  double now = platform::jet::Now().days;
  // Two writes within one tick, or a clock set back, would otherwise leave the date unchanged or
  // earlier. A day has 86,400,000 milliseconds, so the step is one of them.
  if (now <= previous) now = previous + 1.0 / 86400000.0;  // a millisecond later
  p.Edit();
  p.SetField("DateModifSaisie", Value::Date(OleDate{now}));
  p.Update();
}

}  // namespace

// Refusals and failures take separate ways out. A refusal inside the transaction happens before
// any row is changed: it fills `refused` and returns, and is reported afterwards. An exception
// makes Transaction fail. In both cases the caller's id and the mask are left without the new
// values.
bool CDBStructure::WriteInterview(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t& id,
                                  std::int32_t seed, std::int32_t agent, bool completed,
                                  const CResponseTableList* touchedTables, bool part) {
  if (!RequireOpen(true)) return false;
  bool structured = false;
  // The comma expression stores whether the table exists but returns true, so that a false result
  // of Guarded stands for an error and not for an absent table.
  if (!Guarded("WriteMasque", [&] { return structured = m_db.TableExists(ResponseTableName(1)), true; }))
    return false;
  if (!structured)
    return Fail(StoreText(
        "La structure des réponses n'existe pas : lancez la vérification de la structure.",
        "The response structure does not exist: run the check of the structure."));
  // A working copy: the caller's id is set at the very end, once the transaction has succeeded.
  std::int32_t newId = id;
  std::string refused;
  bool ok = Transaction("WriteMasque", [&] {
    // Laid out inside the transaction: the tables cannot change under it.
    const CInterviewLayout& layout = Layout(q);
    // The layout addresses slots by number, so a mask with another number of slots would put
    // answers in the wrong fields or be read past its end.
    if (m.GetNbreReponse() != layout.slotCount) {
      refused = "L'interview ne correspond pas au questionnaire.";
      return;
    }
    if (!CheckPlaced(layout, q, m)) {
      refused = GetLastError();
      return;
    }
    // Once per transaction of the caller's: the interviews written under it
    // become visible together, at its commit.
    if (m_db.TransactionLevel() < 2 || m_answersMarkedEpoch != m_db.TransactionEpoch()) {
      MarkAnswersChanged(m_db);
      // With no outer transaction the epoch is forgotten. Under an outer one it is remembered, and
      // further writes with the same epoch skip the mark.
      m_answersMarkedEpoch = m_db.TransactionLevel() < 2 ? 0 : m_db.TransactionEpoch();
    }
    // Comes before both ways of writing table 1, since each of them builds rows from the loops
    // noted here.
    NoteWalkedLoops(layout, m);
    Recordset& t1 = TableRecordset(1);
    // Fresh means no number was given or no row has it. A given number that is not found leads to
    // an insertion under that number.
    bool fresh = !(newId > 0 && t1.SeekKeys("=", newId));
    // The usual way for a new interview, when table 1 has a layout whose columns fit. Otherwise
    // the recordset code below stores the same interview.
    if (auto first = layout.tables.find(1); fresh && first != layout.tables.end() &&
        InsertFirstRow(m_db, first->second, layout, m, newId, agent, seed, completed)) {
      WriteInterviewRows(layout, m, newId, touchedTables, fresh, part);
      return;
    }
    if (!fresh) {
      t1.Edit();
    } else {
      t1.AddNew();
      if (newId > 0) t1.SetField("Cle1", Value::Long(newId));
      // Read back before Update, because AddNew has assigned the counter by then and the rows of
      // the other tables need the number.
      newId = t1.GetLong("Cle1", 0);
    }
    t1.SetField("CodeEnqueteur", Value::Long(agent));
    t1.SetField("DebutInterview", TimeValue(m.GetStartTime()));
    t1.SetField("FinInterview", TimeValue(m.GetEndTime()));
    t1.SetField("Seed", Value::Long(seed));
    t1.SetField("CallId", Value::Long(m.GetCallId()));
    t1.SetField("IPAddress", Value::Text(CStaticTools::Left(m.GetIPAddress(), 15)));
    t1.SetField("Completed", Value::Bool(completed));
    // Tables made before this column existed lack it. Setting it by name is then skipped, and the
    // same goes for the version.
    if (t1.FieldIndex("LanguageId") >= 0)
      t1.SetField("LanguageId", Value::Long(static_cast<std::int32_t>(m.GetLanguage())));
    if (t1.FieldIndex("VersionId") >= 0) t1.SetField("VersionId", VersionValue(m));
    auto t1Layout = layout.tables.find(1);
    if (t1Layout != layout.tables.end()) {
      const CTableLayout& tl = t1Layout->second;
      const Rows& rows = BuildRows(layout, tl, m);
      const auto& row = rows.at({}).first;
      if (fresh) {
        // Starts after the key and takes only answer columns, recognised by type and name or by a
        // semicolon. The interview columns set above are Null in this row and would be wiped by a
        // plain copy.
        for (std::size_t i = 1; i < row.size(); ++i)
          if (tl.answerLong[i] || tl.columns[i].find(';') != std::string::npos)
            t1.SetField(static_cast<int>(i), row[i]);
      } else {
        // Only the questionnaire's own fields: others keep their values.
        for (int c : tl.ownColumns) t1.SetField(c, row[static_cast<std::size_t>(c)]);
      }
    }
    t1.Update();
    WriteInterviewRows(layout, m, newId, touchedTables, fresh, part);
  });
  if (!ok) return false;
  if (!refused.empty()) return Fail(refused);
  // From here on the rows are stored, so the caller and the mask take over the number and the
  // values written.
  id = newId;
  m.SetInterviewId(newId);
  m.SetSeed(seed);
  m.SetAgentId(agent);
  m.SetCompleted(completed);
  return true;
}

// ---- Reading --------------------------------------------------------------------------------

// The text CMasqueSaisie::FormatDate gives ("yyyy-mm-dd hh:mm:ss"), written
// in place: reading dates back is a hot path.
void nuv::qes::detail::FormatStoredDate(double oleDate, std::string& out) {
  nuvdate::SDateTime t;
  // The buffer has room for a year of four digits. Dates outside years 0 to 9999, or that cannot
  // be split, take the general formatter.
  if (!nuvdate::Split(oleDate, t) || t.year < 0 || t.year > 9999) {
    out = CMasqueSaisie::FormatDate(oleDate);
    return;
  }
  // 14 digits and 5 separators make 19 characters. There is no closing zero, which is why the
  // length is given to assign.
  char b[19];
  // Writes exactly two digits, so it needs a value from 0 to 99. The year 2024 goes in as 20 and
  // 24.
  auto two = [&](int at, int v) {
    b[at] = static_cast<char>('0' + v / 10);
    b[at + 1] = static_cast<char>('0' + v % 10);
  };
  two(0, t.year / 100);
  two(2, t.year % 100);
  b[4] = '-';
  two(5, t.month);
  b[7] = '-';
  two(8, t.day);
  b[10] = ' ';
  two(11, t.hour);
  b[13] = ':';
  two(14, t.minute);
  b[16] = ':';
  two(17, t.second);
  out.assign(b, sizeof b);
}

bool nuv::qes::detail::ParseStoredDate(std::string_view text, double& oleDate) {
  // "yyyy-mm-dd hh:mm:ss": every write of a date answer reads one, so its
  // fourteen digits are checked and read in one pass.
  if (text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
      text[16] == ':') {
    // Positions of the fourteen digits; the gaps at 4, 7, 10, 13 and 16 are the separators checked
    // above.
    static constexpr std::uint8_t kAt[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    int digit[14];
    bool digits = true;
    for (int i = 0; i < 14; ++i) {
      digit[i] = static_cast<unsigned char>(text[kAt[i]]) - '0';
      // A character below '0' gives a negative number, which becomes very large once unsigned. One
      // comparison thus refuses characters on both sides of the digits.
      digits &= static_cast<unsigned>(digit[i]) <= 9;
    }
    if (digits) {
      const auto two = [&](int i) { return digit[i] * 10 + digit[i + 1]; };
      const int y = two(0) * 100 + two(2), mo = two(4), d = two(6), h = two(8), mi = two(10),
                s = two(12);
      // A text of the right shape that names no real moment, such as month 13 or hour 24, fails at
      // once and is not offered to the general parser.
      if (!nuvdate::IsValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return false;
      // Whole days plus the share of the day gone by: 12:30:00 is 45,000 seconds, and 45,000 /
      // 86,400 adds about 0.5208.
      oleDate = static_cast<double>(nuvdate::DaysFromCivil(y, mo, d)) +
                (h * 3600 + mi * 60 + s) / 86400.0;
      return true;
    }
  }
  // Texts of another length or with other separators, and texts of this shape with something other
  // than a digit, are left to the general parser.
  return CMasqueSaisie::ParseDate(text, 0, oleDate);
}

namespace {

// False when the stored value cannot be an answer of the slot (a damaged count).
// `field(c)` gives column c of the row.
// `fieldLong(c, v)` gives column c without a Value when it holds a Long.
// `fieldDouble(c, d)` and `fieldText(c, out)` the same for numbers and texts.
template <class Field, class FieldLong, class FieldDouble, class FieldText>
bool TakeSlot(const CSlotPlacement& p, const Field& field, const FieldLong& fieldLong,
              const FieldDouble& fieldDouble, const FieldText& fieldText, CReponse& r) {
  // The fast getter is tried first; a full Value is fetched only when it declines, for instance on
  // Null or a column of another type.
  std::int32_t n0 = 0;
  const bool long0 = p.col0 >= 0 && fieldLong(p.col0, n0);
  const Value v0 = p.col0 >= 0 && !long0 ? field(p.col0) : Value();
  auto col = [&](std::size_t k) -> Value {
    return k < p.cols.size() && p.cols[k] >= 0 ? field(p.cols[k]) : Value();
  };
  // A numeric value is compared both as a Long and as a double, so a fraction that merely converts
  // to the code is not taken for the empty mark.
  auto empty = [](const Value& v) {
    return v.IsNull() ||
           (v.IsNumeric() && v.ToLong(0) == kCodeEmptySlot && v.ToDouble() == kCodeEmptySlot);
  };
  // A first opinion from the duration field. The cases below can still turn it to true when an
  // answer field holds something.
  bool answered = long0 ? n0 != kCodeEmptySlot : !empty(v0);
  r.m_codes.clear();
  r.m_text.clear();
  switch (p.kind) {
    case CSlotPlacement::closed:
    case CSlotPlacement::loopItems:
      // Empty fields are skipped, not kept as gaps: 4, empty, 7 is read as the two codes 4 and 7.
      for (std::size_t k = 0; k < p.cols.size(); ++k) {
        std::int32_t code;
        if (p.cols[k] >= 0 && fieldLong(p.cols[k], code)) {
          if (code != kCodeEmptySlot) r.m_codes.push_back(code);
          continue;
        }
        Value v = col(k);
        if (empty(v)) continue;
        r.m_codes.push_back(v.ToLong(kCodeEmptySlot));
      }
      // A code counts as an answer even where the duration field says there was none.
      answered = answered || !r.m_codes.empty();
      break;
    case CSlotPlacement::number:
    case CSlotPlacement::date: {
      double stored;
      if (!p.cols.empty() && p.cols[0] >= 0 && fieldDouble(p.cols[0], stored)) {
        answered = true;
        // kRealNoValue was written for an answer without a usable value, so the slot stays
        // answered and its text empty.
        if (stored != kRealNoValue) {
          if (p.kind == CSlotPlacement::date)
            FormatStoredDate(stored, r.m_text);
          else
            r.m_text = CStaticTools::ToString(stored);
        }
        break;
      }
      Value v = col(0);
      if (v.Type() == platform::jet::VarType::Text) {
        // Older files keep dates and numbers as text ("-1" = no answer).
        double parsed;
        std::string t = v.ToText();
        bool ok = p.kind == CSlotPlacement::date ? CMasqueSaisie::ParseDate(t, 1036, parsed)
                                                 : CStaticTools::EstDouble(t, parsed, true);
        // Text that cannot be read as a date or number becomes the no-value mark. The slot then
        // counts as answered with empty text, and the read does not fail.
        v = ok ? Value::Double(parsed) : Value::Double(kRealNoValue);
      }
      if (!v.IsNull()) {
        answered = true;
        double d = v.ToDouble(kRealNoValue);
        if (d != kRealNoValue) {
          if (p.kind == CSlotPlacement::date)
            FormatStoredDate(d, r.m_text);
          else
            r.m_text = CStaticTools::ToString(d);
        }
      }
      break;
    }
    case CSlotPlacement::text: {
      if (!p.cols.empty() && p.cols[0] >= 0 && fieldText(p.cols[0], r.m_text)) {
        answered = true;
        break;
      }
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
        // Bounded before the loop: the count comes from the file.
        double d = v.ToDouble(-1);
        // Not finite, negative or above the maximum makes the whole read fail. With a maximum of
        // 5, a stored 3 gives the codes 1, 2, 3 and a stored 6 returns false. A stored 0 is an
        // answer without codes.
        if (!std::isfinite(d) || d < 0 || d > static_cast<double>(p.maxCount)) return false;
        long n = std::lround(d);
        for (long k = 1; k <= n; ++k) r.m_codes.push_back(static_cast<std::int32_t>(k));
      }
      break;
    }
  }
  r.m_state = answered ? CReponse::kStored : CReponse::kNotReached;
  // A negative duration is read as 0, and an unanswered slot has none.
  r.m_duration = !answered ? 0 : long0 ? std::max(n0, 0) : !v0.IsNull() ? std::max(v0.ToLong(0), 0) : 0;
  return true;
}

// Table 1's interview columns, in the order ReadInterview takes them.
constexpr const char* kInterviewColumns[] = {"Seed",   "CodeEnqueteur", "DebutInterview",
                                             "FinInterview", "CallId", "IPAddress",
                                             "Completed", "LanguageId", "VersionId"};

// An interview's rows of the table: its keys, then the questionnaire's columns
// (and table 1's interview columns). With `all`, every interview's rows in
// key order (one pass over the table for a reader of every interview).
platform::jet::Statement& SelectRows(Database& db, const CTableLayout& tl, int number, bool all) {
  using platform::jet::Statement;
  // The two forms are kept apart, each prepared once per layout: `select` for one interview and
  // `scan` for a pass over the table.
  platform::jet::Statement& target = all ? tl.scan : tl.select;
  if (!target.IsPrepared()) {
    // Both statements share these positions, from table column to selected column. That works
    // because columns are added in the same order for both; `all` may change only the WHERE and
    // ORDER BY parts.
    auto& pos = tl.readPos;
    pos.assign(tl.columns.size(), -1);
    std::string list, order;
    int count = 0;
    auto add = [&](int c) {
      // A column already in the list keeps its first position and is not selected twice.
      if (pos[static_cast<std::size_t>(c)] >= 0) return;
      pos[static_cast<std::size_t>(c)] = count++;
      list += (list.empty() ? "" : ",") + Statement::QuotedField(tl.columns[static_cast<std::size_t>(c)]);
    };
    for (int k = 0; k < tl.keyCount; ++k) {
      add(k);
      // For one interview the first key is constant, so sorting starts at the second. A scan needs
      // the first key as well: ReadMasques merges the tables by it.
      if (k > 0 || all)
        order += (order.empty() ? "" : ",") + Statement::QuotedField(tl.columns[static_cast<std::size_t>(k)]);
    }
    for (int c : tl.ownColumns) add(c);
    if (number == 1) {
      // One entry for each name in kInterviewColumns, -1 where the table lacks the column. TakeRow
      // gives Null for those.
      tl.interviewCols.assign(std::size(kInterviewColumns), -1);
      for (std::size_t k = 0; k < std::size(kInterviewColumns); ++k)
        for (std::size_t c = 0; c < tl.columns.size(); ++c)
          if (tl.columns[c] == kInterviewColumns[k]) {
            tl.interviewCols[k] = static_cast<int>(c);
            add(static_cast<int>(c));
            break;
          }
    }
    std::string sql = "SELECT " + list + " FROM " + Statement::QuotedTable(db, ResponseTableName(number));
    if (!all) sql += " WHERE " + Statement::QuotedField(tl.columns[0]) + "=?";
    if (!order.empty()) sql += " ORDER BY " + order;
    target = Statement(db, sql);
  }
  return target;
}

// get(k) supplies the value of the k-th name in kInterviewColumns, so the numbers here and that
// list must change together. Creer comes first and receives the stored seed; the setters then
// complete the mask it prepared.
template <class Get>
void SetInterview(CMasqueSaisie& m, std::int32_t id, const Get& get) {
  m.Creer(get(0).ToLong(0));
  m.SetInterviewId(id);
  m.SetAgentId(get(1).ToLong(0));
  m.SetStartTime(ReadTime(get(2)));
  m.SetEndTime(ReadTime(get(3)));
  m.SetCallId(get(4).ToLong(0));
  m.SetIPAddress(get(5).ToText());
  m.SetCompleted(get(6).ToLong(0) != 0);
  // Null, or an absent column, leaves the language the mask has after Creer.
  Value language = get(7);
  if (!language.IsNull()) m.SetLanguage(static_cast<std::uint32_t>(language.ToLong(0)));
  // No column (an older file) or Null: no version.
  m.SetVersion(get(8).ToLong(0));
}

// The row the statement stands on into the interview (table 1's row sets the
// interview up first). The question whose stored count is damaged, or -1.
int TakeRow(const CInterviewLayout& layout, const CTableLayout& tl, int number,
            const platform::jet::Statement& st, CMasqueSaisie& m, std::int32_t id,
            std::vector<std::int32_t>& keys) {
  // Column numbers of the layout are table positions, while the statement holds only the selected
  // columns; readPos translates. A column that was not selected reads as Null.
  auto field = [&](int c) {
    int at = tl.readPos[static_cast<std::size_t>(c)];
    return at >= 0 ? st.Column(at, tl.types[static_cast<std::size_t>(c)]) : Value();
  };
  // The three typed getters return false for a column of another type or when the statement gives
  // no such value. TakeSlot then falls back on `field`.
  auto fieldLong = [&](int c, std::int32_t& v) {
    int at = tl.readPos[static_cast<std::size_t>(c)];
    return at >= 0 && tl.types[static_cast<std::size_t>(c)] == FieldType::Long && st.ColumnLong(at, v);
  };
  auto fieldDouble = [&](int c, double& v) {
    int at = tl.readPos[static_cast<std::size_t>(c)];
    FieldType t = tl.types[static_cast<std::size_t>(c)];
    return at >= 0 && (t == FieldType::Double || t == FieldType::Date) && st.ColumnDouble(at, v);
  };
  auto fieldText = [&](int c, std::string& out) {
    int at = tl.readPos[static_cast<std::size_t>(c)];
    FieldType t = tl.types[static_cast<std::size_t>(c)];
    return at >= 0 && (t == FieldType::Text || t == FieldType::Memo) && st.ColumnText(at, out);
  };
  if (number == 1) {
    SetInterview(m, id, [&](int k) {
      int c = tl.interviewCols[static_cast<std::size_t>(k)];
      return c >= 0 ? field(c) : Value();
    });
  }
  keys.clear();
  // Starts at the second key, as the first is the interview number the caller already has.
  for (int k = 1; k < tl.keyCount; ++k) {
    std::int32_t v = 0;
    keys.push_back(fieldLong(k, v) ? v : field(k).ToLong(0));
  }
  for (int pi : tl.placements) {
    const CSlotPlacement& p = layout.slots[static_cast<std::size_t>(pi)];
    // Placements of other iterations are passed over. A row whose iteration keys the questionnaire
    // does not have matches none and is ignored.
    if (p.keys != keys) continue;
    if (!TakeSlot(p, field, fieldLong, fieldDouble, fieldText, *m.GetAdrReponse(p.slot))) return p.question;
  }
  return -1;
}

// The iterations follow their loop's answer.
void SetIterations(const CInterviewLayout& layout, CMasqueSaisie& m) {
  // Runs after the rows of all the tables are in, because the answer of an inner loop may come
  // from a later table than its iterations' outer loop.
  for (int s : layout.loopSlots) {
    const CReponse& loop = m.GetReponse(s);
    for (int k = 0;; ++k) {
      int it = m.DonnerPositionIteration(s, k);
      if (it < 0) break;
      CReponse* r = m.GetAdrReponse(it);
      // An iteration is chosen when its loop is answered and holds its code. With the codes {1,
      // 3}, iterations 1 and 3 are marked stored and iteration 2 not reached.
      bool chosen = Answered(loop) && std::find(loop.m_codes.begin(), loop.m_codes.end(),
                                                r->m_iterationCode) != loop.m_codes.end();
      r->m_state = chosen ? CReponse::kStored : CReponse::kNotReached;
      // A chosen iteration holds its own code as its single answer; the others are left without
      // codes.
      r->m_codes.assign(chosen ? 1 : 0, r->m_iterationCode);
    }
  }
}

std::string BadCount(const CQuestionnaire& q, std::int32_t id, int question) {
  return "L'interview " + std::to_string(id) + " a un nombre d'itérations invalide pour la question " +
         QuestionName(q, question) + ".";
}

// Ends the use of a kept statement on every way out of the scope, early returns and exceptions
// included.
struct StatementReset {
  platform::jet::Statement& s;
  ~StatementReset() { s.Reset(); }
};

}  // namespace

bool CDBStructure::ReadMasque(CMasqueSaisie& m, std::int32_t id, bool) {
  if (!RequireOpen(false)) return false;
  CQuestionnaire* q = m.GetQuestionnaire();
  if (!q) return Fail("no questionnaire");
  // A read-only reader sees the interview's tables in one snapshot (and
  // takes the file's lock once instead of once per table).
  bool snapshot = m_db.IsReadOnly() && !m_db.IsOutsideJet() && m_db.TransactionLevel() == 0;
  // Opened just for a read-only file with no transaction under way, so a caller's own transaction
  // is neither nested nor ended here.
  if (snapshot) m_db.BeginTrans();
  bool ok = ReadInterview(m, *q, id);
  if (snapshot) {
    // Nothing was written, so a failed commit does not change the result. ReadInterview reports
    // its exceptions as false, which lets control reach this point after a failed read.
    try {
      m_db.CommitTrans();
    } catch (...) {
    }
  }
  return ok;
}

// Fills the mask from each table in turn. Table 1 must come first, because its row runs Creer and
// sets up the mask that the later tables add to.
bool CDBStructure::ReadInterview(CMasqueSaisie& m, CQuestionnaire& qn, std::int32_t id) {
  CQuestionnaire* q = &qn;
  try {
    if (!m_db.TableExists(ResponseTableName(1))) return Fail(NoSuchInterview(std::to_string(id)));
    const CInterviewLayout& layout = Layout(*q);
    bool found = false;
    if (!layout.tables.count(1)) {
      // No answer field in table 1: its interview columns alone.
      Recordset& t1 = TableRecordset(1);
      if (!t1.SeekKeys("=", id)) return Fail(NoSuchInterview(std::to_string(id)));
      SetInterview(m, id, [&](int k) {
        return t1.FieldIndex(kInterviewColumns[k]) >= 0 ? t1.GetField(kInterviewColumns[k]) : Value();
      });
      found = true;
    }
    std::vector<std::int32_t> keys;
    for (const auto& [number, tl] : layout.tables) {
      platform::jet::Statement& st = SelectRows(m_db, tl, number, false);
      StatementReset reset{st};
      st.BindLong(1, id);
      while (st.Step()) {
        int bad = TakeRow(layout, tl, number, st, m, id, keys);
        if (bad >= 0) return Fail(BadCount(*q, id, bad));
        if (number == 1) {
          found = true;
          // The key of table 1 is the interview number alone, so there is no second row to read.
          break;
        }
      }
      // Tested after each table: when table 1 gave no row, the others are not read.
      if (!found) return Fail(NoSuchInterview(std::to_string(id)));
    }
    if (!found) return Fail(NoSuchInterview(std::to_string(id)));
    SetIterations(layout, m);
    return true;
  } catch (const std::exception& e) {
    return Report("ReadMasque", e);
  }
}

// Uses one mask for all interviews, so `each` must copy what it wants to keep. When it returns
// false the reading stops, and the result is still true. A file without table 1 gives no call and
// true.
bool CDBStructure::ReadMasques(CMasqueSaisie& m, const std::function<bool(CMasqueSaisie&)>& each) {
  if (!RequireOpen(false)) return false;
  CQuestionnaire* q = m.GetQuestionnaire();
  if (!q) return Fail("no questionnaire");
  bool snapshot = m_db.IsReadOnly() && !m_db.IsOutsideJet() && m_db.TransactionLevel() == 0;
  if (snapshot) m_db.BeginTrans();
  // A destructor ends the snapshot on each of the returns below. Being declared before the
  // cursors, it runs after they have been reset.
  struct EndSnapshot {
    Database& db;
    bool on;
    ~EndSnapshot() {
      if (!on) return;
      try {
        db.CommitTrans();
      } catch (...) {
      }
    }
  } end{m_db, snapshot};
  try {
    if (!m_db.TableExists(ResponseTableName(1))) return true;
    const CInterviewLayout& layout = Layout(*q);
    if (!layout.tables.count(1)) {
      // No answer field in table 1: interview by interview.
      std::vector<std::int32_t> ids;
      if (!GetInterviewIds(ids)) return false;
      for (std::int32_t id : ids) {
        if (!ReadInterview(m, *q, id)) return false;
        if (!each(m)) return true;
      }
      return true;
    }
    // One pass over each table in key order, merged by interview: table 1
    // gives the interviews, the others follow (rows of no interview skipped).
    struct Cursor {
      int number;
      const CTableLayout* tl;
      platform::jet::Statement* st;
      bool on;
    };
    std::vector<Cursor> cursors;
    // Declared after the vector it refers to, so it runs while the cursors still exist.
    struct ResetAll {
      std::vector<Cursor>& c;
      ~ResetAll() {
        for (Cursor& x : c) x.st->Reset();
      }
    } resetAll{cursors};
    for (const auto& [number, tl] : layout.tables) {
      platform::jet::Statement& st = SelectRows(m_db, tl, number, true);
      cursors.push_back({number, &tl, &st, false});
      // Each cursor stands on its first row before the merge starts; `on` tells whether there is a
      // row.
      cursors.back().on = st.Step();
    }
    auto idOf = [](const Cursor& c) {
      std::int32_t v = 0;
      return c.st->ColumnLong(c.tl->readPos[0], v)
                 ? v
                 : static_cast<std::int32_t>(c.st->Column(c.tl->readPos[0], FieldType::Long).ToLong(0));
    };
    std::vector<std::int32_t> keys;
    // The loop takes the first cursor to be table 1, which the test above showed to be in the
    // layout. The reference stays good because no cursor is added from here on.
    Cursor& first = cursors.front();
    for (; first.on; first.on = first.st->Step()) {
      const std::int32_t id = idOf(first);
      int bad = TakeRow(layout, *first.tl, 1, *first.st, m, id, keys);
      if (bad >= 0) return Fail(BadCount(*q, id, bad));
      for (std::size_t t = 1; t < cursors.size(); ++t) {
        Cursor& c = cursors[t];
        // Each table moves forward once in all. With interviews 1, 2, 5 and rows for 1, 1, 3, 5:
        // interview 1 takes two rows, 2 stops at the 3 and takes none, and 5 skips the 3 and takes
        // its own. This needs both sides sorted by interview number.
        for (; c.on; c.on = c.st->Step()) {
          std::int32_t at = idOf(c);
          if (at > id) break;
          if (at < id) continue;
          bad = TakeRow(layout, *c.tl, c.number, *c.st, m, id, keys);
          if (bad >= 0) return Fail(BadCount(*q, id, bad));
        }
      }
      SetIterations(layout, m);
      if (!each(m)) return true;
    }
    return true;
  } catch (const std::exception& e) {
    return Report("ReadMasques", e);
  }
}

// ---- Lists and deletions ------------------------------------------------------------------------

bool CDBStructure::GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                                   std::vector<std::int32_t>& agents,
                                   std::vector<std::uint8_t>& completed) {
  // As GetInterviewDetails without the times: 32 bytes an interview less.
  ids.clear();
  // The lists are emptied before the first test, so a failed call does not leave older interviews
  // in them.
  seeds.clear();
  agents.clear();
  completed.clear();
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(ResponseTableName(1))) return true;
    // The four fields alone, not every answer of each row; a field the table
    // lacks reads as 0.
    using platform::jet::ColumnRequest;
    // Read along the primary key. The order of the names is the order of the column numbers used
    // with `at` below.
    const platform::jet::ColumnSet read = platform::jet::ReadColumns(
        m_db, ResponseTableName(1), kPrimaryKey,
        {ColumnRequest{"Cle1"}, ColumnRequest{"Seed"}, ColumnRequest{"CodeEnqueteur"}, ColumnRequest{"Completed"}});
    auto at = [&](int c, std::size_t row) {
      const platform::jet::Column& column = read.columns[static_cast<std::size_t>(c)];
      return column.present ? column.longs[row] : 0;
    };
    ids.reserve(read.rows);
    for (std::size_t row = 0; row < read.rows; ++row) {
      ids.push_back(at(0, row));
      seeds.push_back(at(1, row));
      agents.push_back(at(2, row));
      completed.push_back(at(3, row) != 0 ? 1 : 0);
    }
    return true;
  } catch (const std::exception& e) {
    return Report("GetInterviewIds", e);
  }
}

// Fills parallel lists: the same index in each of the six stands for the same interview.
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
    // Opens a recordset of its own, which leaves the current record of the shared one from
    // TableRecordset where it was.
    Recordset rs = m_db.OpenRecordset(ResponseTableName(1), platform::jet::dbOpenTable);
    rs.SetIndex(kPrimaryKey);
    int cId = rs.FieldIndex("Cle1"), cSeed = rs.FieldIndex("Seed"),
        cAgent = rs.FieldIndex("CodeEnqueteur"), cDone = rs.FieldIndex("Completed"),
        cStart = rs.FieldIndex("DebutInterview"), cEnd = rs.FieldIndex("FinInterview");
    // A column the table lacks reads as Null, which becomes 0 or, for a time, a default
    // CInterviewTime.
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
  long found = 0;
  bool ok = Transaction("DeleteInterview", [&] {
    const int count = GetResponseTableCount();
    for (int n = 1; n <= count; ++n) {
      long k = m_db.Execute("DELETE FROM " + Bracket(ResponseTableName(n)) + " WHERE [Cle1]=?",
                            platform::jet::dbFailOnError, {Value::Long(id)});
      // Table 1 alone tells whether the interview existed. The other tables are still gone
      // through, so rows left there under this number are deleted too.
      if (n == 1) found = k;
    }
    if (found > 0) MarkProperties(true, false, -1);
  });
  // Dropped whether or not the deletion succeeded, so that a later call opens the tables again.
  DropRecordsets();
  if (!ok) return false;
  if (found == 0) return Fail(NoSuchInterview(std::to_string(id)));
  return true;
}

bool CDBStructure::SetInterviewCompleted(std::int32_t id, bool completed) {
  long n = 0;
  bool ok = Transaction("SetInterviewCompleted", [&] {
    // Without table 1 the count stays 0, and the caller is told there is no such interview.
    if (!m_db.TableExists(ResponseTableName(1))) return;
    n = m_db.Execute("UPDATE [NUV Reponse1] SET [Completed]=? WHERE [Cle1]=?",
                     platform::jet::dbFailOnError, {Value::Bool(completed), Value::Long(id)});
    if (n > 0) MarkProperties(true, false, -1);
  });
  DropRecordsets();
  if (!ok) return false;
  if (n == 0) return Fail(NoSuchInterview(std::to_string(id)));
  return true;
}

bool CDBStructure::DeleteAllInterviews(CQuestionnaire&) {
  if (!RequireOpen(true)) return false;
  bool ok = Transaction("DeleteAllInterviews", [&] {
    const int count = GetResponseTableCount();
    for (int n = 1; n <= count; ++n) ClearTable(m_db, ResponseTableName(n).c_str());
    MarkProperties(true, true, -1);
  });
  DropRecordsets();
  return ok;
}

// ---- Response structure ------------------------------------------------------------------------

namespace {

// Copies the placement held by the questionnaire's elements into its table, so ApplyPlacement must
// have run. With a plan the reference number is written as well; without one that column keeps its
// value.
void RecordTableNumbers(Database& db, const CQuestionnaire& q, const CResponsePlan* plan) {
  if (!db.TableExists(kQuestionnaire)) return;
  for (int i = 0; i < q.GetNbreQuestion(); ++i) {
    const CQuestion& e = q.GetQuestion(i);
    // The plan's elements are matched to the questionnaire's by index, so the plan must come from
    // this same questionnaire.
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

// Deletes the existing response tables with whatever they hold and plans new ones.
// CheckResponseStructure calls it only when it counts the file as having nothing to keep.
void CDBStructure::CreateResponseTables(CQuestionnaire& q) {
  for (int n = 1; m_db.TableExists(ResponseTableName(n)); ++n)
    m_db.DeleteTable(ResponseTableName(n));
  CResponsePlan plan = PlanResponseTables(q);
  for (const auto& t : plan.tables) m_db.CreateTable(t);
  // Puts the planned numbers on the elements, from which the next call reads them.
  ApplyPlacement(plan, q);
  RecordTableNumbers(m_db, q, &plan);
}

namespace {

std::string NumberText(double v) {
  char buf[32];
  // to_chars gives the shortest text that reads back as the same double, whatever the locale: 0.1
  // is "0.1" and 3.0 is "3".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

// One stored answer value in a field of another type, without loss: false
// when it has no faithful form there. `date`: the new field holds dates.
bool nuv::qes::detail::ConvertAnswer(const Value& v, FieldType to, bool date, Value& out) {
  // Null to begin with, so a refused value leaves Null in `out`.
  out = Value();
  bool empty = v.IsNull() || (v.IsNumeric() && v.ToDouble(0) == kCodeEmptySlot);
  if (to == FieldType::Long) {
    if (empty) {
      out = Value::Long(kCodeEmptySlot);
      return true;
    }
    double d;
    if (v.Type() == platform::jet::VarType::Text) {
      if (!ParseNumber(v.ToText(), d)) return false;
    } else {
      d = v.ToDouble(0);
    }
    // An answer without a value has no such mark in a Long field, so it becomes the empty code.
    if (d == kRealNoValue) {
      out = Value::Long(kCodeEmptySlot);
      return true;
    }
    // Whole numbers within plus or minus 2147483647 pass: 3.0 gives 3, while 2.5 is refused.
    // Written as a negated test, it refuses NaN too, as comparisons with NaN are false.
    if (!(d == std::floor(d) && d >= -2147483647.0 && d <= 2147483647.0)) return false;
    out = Value::Long(static_cast<std::int32_t>(d));
    return true;
  }
  if (empty) return true;  // Null: not asked
  if (to == FieldType::Double) {
    if (v.Type() != platform::jet::VarType::Text) {
      out = Value::Double(v.ToDouble(0));
      return true;
    }
    std::string t = v.ToText();
    double d = kRealNoValue;
    // Empty text gives kRealNoValue, an answer without a value. For a date field the text is tried
    // as a date first and as a number after that; if neither reads it, the value is refused.
    if (!t.empty() && !(date && CMasqueSaisie::ParseDate(t, 0, d)) && !ParseNumber(t, d))
      return false;
    out = Value::Double(d);
    return true;
  }
  // Text: numbers and codes in C form.
  if (v.Type() == platform::jet::VarType::Text) {
    out = v;
    return true;
  }
  double d = v.ToDouble(0);
  // An answer without a value becomes empty text, which still differs from Null, the sign of a
  // question not asked.
  out = Value::Text(d == kRealNoValue ? std::string() : NumberText(d));
  return true;
}


// A field whose question changed kind gets its new type in the check's
// transaction, each stored value converted; a value without a faithful form
// fails the whole check.
void CDBStructure::RetypeField(const std::string& table, const CQuestion& e,
                               const platform::jet::FieldDef& want) {
  const bool date = e.GetTypeQuestion() == nuv::kTypeDate && !e.EstBoucle();
  // One value for each row, in primary key order. They are written back by position, so the rows
  // and their order must stay the same in between.
  std::vector<Value> converted;
  // A set of interview numbers, so an interview with several refused rows counts once in the
  // message.
  std::set<std::int32_t> refused;
  {
    // The inner scope closes this recordset before the field is deleted.
    Recordset rs = m_db.OpenRecordset(table, platform::jet::dbOpenTable);
    rs.SetIndex(kPrimaryKey);
    const int c = rs.FieldIndex(want.name);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      Value out;
      if (!ConvertAnswer(rs.GetField(c), want.type, date, out))
        refused.insert(rs.GetField(0).ToLong(0));
      // Added for refused values as well, to keep positions in step with the rows.
      converted.push_back(std::move(out));
    }
  }
  if (!refused.empty())
    throw std::runtime_error("La question « " + e.GetShortcut() + " » (" +
                             std::to_string(e.GetCodeQuestion()) + "), champ « " + want.name +
                             " », ne peut pas changer de type : " + std::to_string(refused.size()) +
                             " interview(s) ont une réponse sans équivalent dans le nouveau type.");
  // Nothing has been changed up to here, so a refusal leaves the field as it was. The shared
  // recordsets are dropped before the table is altered.
  DropRecordsets();
  m_db.DeleteField(table, want.name);
  m_db.AddField(table, want);
  Recordset rs = m_db.OpenRecordset(table, platform::jet::dbOpenTable);
  rs.SetIndex(kPrimaryKey);
  std::size_t i = 0;
  for (rs.MoveFirst(); !rs.IsEOF() && i < converted.size(); rs.MoveNext(), ++i) {
    // The new field already has no value in this row, so the edit is spared.
    if (converted[i].IsNull()) continue;
    rs.Edit();
    rs.SetField(want.name, converted[i]);
    rs.Update();
  }
}

// With interviews in the file: fields are only added, never moved; a new
// element goes to the last table of its level (a new one past 80 fields).
void CDBStructure::CompleteResponseTables(CQuestionnaire& q) {
  std::vector<CFileTable> file;
  for (int n = 1; m_db.TableExists(ResponseTableName(n)); ++n) {
    platform::jet::TableDef d = m_db.GetTableDef(ResponseTableName(n));
    CFileTable t;
    t.number = n;
    t.keyCount = 0;
    while (d.FindField(KeyName(t.keyCount + 1))) ++t.keyCount;
    // Moved after the keys were counted, since FindField reads the same list.
    t.fields = std::move(d.fields);
    file.push_back(std::move(t));
  }
  CIncrementalPlan plan = PlanIncrementalPlacement(file, q);
  // A file from before interviews kept their version gets the column; its
  // interviews read as having none.
  if (!file.empty() && file.front().number == 1 &&
      std::none_of(file.front().fields.begin(), file.front().fields.end(),
                   [](const platform::jet::FieldDef& f) { return f.name == "VersionId"; }))
    for (const auto& f : InterviewColumns())
      if (f.name == "VersionId") m_db.AddField(ResponseTableName(1), f);
  for (const auto& t : plan.newTables) m_db.CreateTable(t);
  // The fields one table takes in a row go in together, so that a filled
  // table is rewritten once for them rather than read once for each.
  std::vector<platform::jet::FieldDef> run;
  // The table that the fields waiting in `run` belong to.
  int runTable = 0;
  const auto addRun = [&] {
    if (!run.empty()) m_db.AddFields(ResponseTableName(runTable), run);
    run.clear();
  };
  for (const auto& f : plan.fields) {
    // Waiting fields go in before the table changes and before a retype, which keeps the plan's
    // order. Two fields for table 1, one for table 2, then a retype in table 2 make two AddFields
    // calls followed by RetypeField.
    if (f.retype || f.table != runTable) addRun();
    if (f.retype) {
      RetypeField(ResponseTableName(f.table), q.GetQuestion(f.question), f.def);
    } else {
      runTable = f.table;
      run.push_back(f.def);
    }
  }
  // The last run has no following field to send it in.
  addRun();
  ApplyPlacement(plan, q);
  RecordTableNumbers(m_db, q, nullptr);
}

bool CDBStructure::HasVersionColumn() {
  if (!RequireOpen(false)) return false;
  return Guarded("HasVersionColumn", [&] {
    const std::string first = ResponseTableName(1);
    // A file without table 1 answers true: there is no table that lacks the column, and
    // AddVersionColumn would do nothing there.
    return !m_db.TableExists(first) || m_db.GetTableDef(first).FindField("VersionId") != nullptr;
  });
}

bool CDBStructure::AddVersionColumn() {
  return Transaction("AddVersionColumn", [&] {
    const std::string first = ResponseTableName(1);
    if (!m_db.TableExists(first) || m_db.GetTableDef(first).FindField("VersionId")) return;
    for (const auto& f : InterviewColumns())
      if (f.name == "VersionId") m_db.AddField(first, f);
    // Open recordsets and the layout describe the table without the new column, so both go.
    DropRecordsets();
    m_layout.reset();
  });
}

bool CDBStructure::VerifyResponseStructure(CQuestionnaire& q) { return CheckResponseStructure(q, false); }

bool CDBStructure::CompleteResponseStructure(CQuestionnaire& q) { return CheckResponseStructure(q, true); }

bool CDBStructure::CheckResponseStructure(CQuestionnaire& q, bool onlyAdd) {
  if (!RequireOpen(true)) {
    q.SetLastError(QuestionnaireError::StoreUnavailable, GetLastError());
    return false;
  }
  // When only adding, existing tables are completed even if they are empty. Otherwise it is the
  // presence of data that decides, and tables without any are made anew.
  bool hasData = onlyAdd ? GetResponseTableCount() > 0 : IsDataInFile();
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
  // Work inside the transaction may have opened recordsets, and after a failure they could
  // describe tables that were taken back.
  DropRecordsets();
  m_layout.reset();
  if (ok && !m_db.TableExists(kSemiOuverte)) ok = VerifySemiOpenTable(0);
  if (!ok) {
    for (int i = 0; i < q.GetNbreQuestion() && i < static_cast<int>(placement.size()); ++i) {
      // The elements may have received new numbers before the failure. Left in place, they would
      // point to tables or fields that the file does not have.
      q.GetAdrQuestion(i)->m_responseTable = placement[static_cast<std::size_t>(i)].first;
      q.GetAdrQuestion(i)->m_levelTable = placement[static_cast<std::size_t>(i)].second;
    }
    q.SetLastError(QuestionnaireError::StoreUnavailable, GetLastError());
  }
  return ok;
}
