/*
 * Moves answers between the response tables and row-numbered arrays in memory. A read starts from
 * a key map, normally built by BuildKeyMap: it fetches the key columns and the answer columns
 * together through Read, and CRowFinder turns each record's key into the row to fill. Read copies
 * the columns from a preloaded set when one holds everything asked, and otherwise goes to the
 * table. Answer writes share WriteRows, which finds or adds the record of each key and lets a
 * callable fill its fields, so those fields must have been created first. Most database exceptions
 * end in Fail, which keeps the reason in m_error and gives false.
 */
#include "analysis/data/TablesReponses.h"
#include "analysis/data/DataErrors.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/jet/Columns.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

using platform::jet::Recordset;

namespace {

using platform::jet::ColumnRequest;
using platform::jet::ColumnSet;
using platform::jet::ColumnType;

// The index set here gives the walk its key order, and it is also the one SeekKeys searches in
// WriteRows.
Recordset OpenByKey(platform::jet::Database& db, int table) {
  Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(table));
  rs.SetIndex("PrimaryKey");
  return rs;
}

// The key fields 1 .. depth + 1 (a missing or Null key value reads 0), then `more`.
std::vector<ColumnRequest> KeysAnd(int depth, std::vector<ColumnRequest> more) {
  // The keys come first, so the caller's own fields start at column depth + 1: with depth 1 the
  // columns are Cle1, Cle2, then `more`. The read methods and the preloaded sets count on this
  // layout.
  std::vector<ColumnRequest> fields;
  for (int i = 1; i <= depth + 1; ++i)
    fields.push_back({CTablesReponses::KeyFieldName(i), ColumnType::Long, 0, 0});
  fields.insert(fields.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  return fields;
}

// Read as KeysAnd asked; a table without one of the key fields fails as a
// Recordset asked for the field would.
// Every field of `fields` of a table-type Recordset walk, a Value per cell.
ColumnSet WalkByKey(platform::jet::Database& db, int table,
                    const std::vector<ColumnRequest>& fields) {
  Recordset rs = OpenByKey(db, table);
  ColumnSet read;
  // Field positions are looked up once, before the walk. A field the table lacks still gets a
  // column, marked not present, so that column i keeps answering fields[i].
  std::vector<int> at;
  for (const ColumnRequest& r : fields) {
    at.push_back(rs.FieldIndex(r.field));
    read.columns.push_back({r.type, at.back() >= 0, {}, {}, {}, {}});
  }
  for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext(), ++read.rows)
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // An absent field's column stays empty whatever the number of rows, so readers must test
      // `present` before they index its values.
      if (at[i] < 0) continue;
      const platform::jet::Value& v = rs.GetField(at[i]);
      platform::jet::Column& c = read.columns[i];
      // The null flag is stored beside the value because the default alone can't tell a null from
      // a stored value equal to it. Both vectors get one entry per record and so share the record
      // index.
      c.null.push_back(v.IsNull() ? 1 : 0);
      if (c.type == ColumnType::Long) c.longs.push_back(v.ToLong(fields[i].longDefault));
      if (c.type == ColumnType::Double) c.doubles.push_back(v.ToDouble(fields[i].doubleDefault));
      if (c.type == ColumnType::Text) c.texts.push_back(v.ToText());
    }
  return read;
}

ColumnSet ReadByKey(platform::jet::Database& db, int table, int depth,
                    const std::vector<ColumnRequest>& fields) {
  ColumnSet read = CTablesReponses::s_walkRecordsets
                       ? WalkByKey(db, table, fields)
                       : platform::jet::ReadColumns(db, CTablesReponses::ResponseTableName(table),
                                                    "PrimaryKey", fields);
  // Only the key columns are required. Any other missing field is left for the caller to see
  // through `present`, which the read methods take as "no answers" and not as a failure.
  for (int i = 0; i <= depth; ++i)
    if (!read.columns[static_cast<std::size_t>(i)].present)
      platform::jet::Throw(platform::jet::err::ItemNotFound);
  return read;
}

// The row each record of a read lands in (-1 when the record is not the
// question's: another iteration than its key values, or not in the level).
// Records come in key order, so the entry after the last one found is tried
// before a search.
class CRowFinder {
 public:
  // `readDepth` (at least `depth`) is the depth of the keys read.
  CRowFinder(const ColumnSet& read, int depth, const KeyMap& keys, const CQuestionAna* question,
             int readDepth = -1)
      : m_read(read), m_depth(depth), m_readKeys(static_cast<std::size_t>(std::max(depth, readDepth)) + 1),
        m_keys(keys), m_question(question), m_next(keys.begin()) {}

  // Gives the row for one record of the read. When the question lies deeper than the map, its
  // iteration values filter the records first: with depth 0 and a question value of 3, record (17,
  // 3) goes to the row of key 17 and record (17, 4) gives -1. Key 0 is the interview, hence the
  // shift by one between question values and keys.
  std::int32_t RowOf(std::size_t record) {
    const auto keyCount = static_cast<std::size_t>(m_depth) + 1;
    if (m_question)
      for (int i = 0; i < m_question->GetValueCount() && static_cast<std::size_t>(i) + 1 < m_readKeys;
           ++i)
        if (KeyValue(static_cast<std::size_t>(i) + 1, record) != m_question->GetValueAt(i))
          return -1;
    // Equal as the map compares keys: over the shorter one.
    if (m_next != m_keys.end()) {
      const CCleReponse& next = m_next->first;
      const std::size_t n = std::min(static_cast<std::size_t>(next.GetSize()), keyCount);
      bool same = true;
      for (std::size_t i = 0; i < n && same; ++i) same = next.GetAt(static_cast<int>(i)) == KeyValue(i, record);
      if (same) return (m_next++)->second;
    }
    CCleReponse key;
    for (std::size_t i = 0; i < keyCount; ++i) key.Add(KeyValue(i, record));
    auto it = m_keys.find(key);
    if (it == m_keys.end()) return -1;
    // Moving the guess past the entry found lets the following records match without a search
    // again. Several records may share one row, and each repeat then comes through this search.
    m_next = std::next(it);
    return it->second;
  }

 private:
  std::int32_t KeyValue(std::size_t i, std::size_t record) const {
    return m_read.columns[i].longs[record];
  }
  // The read and the key map are held by reference, and m_next points into the map, so both must
  // outlive the finder and the map must not lose entries meanwhile.
  const ColumnSet& m_read;
  int m_depth;
  std::size_t m_readKeys;
  const KeyMap& m_keys;
  const CQuestionAna* m_question;
  KeyMap::const_iterator m_next;
};

// A loop question developed into one copy per iteration above its loop (the
// brands' satisfaction at the interview) keeps its records in the loop's
// table: its keys are read down to its iteration values, so each copy takes
// only the records of its own iteration.
int ReadDepth(const CQuestionAna& q, int depth) { return std::max(depth, q.GetValueCount()); }

// A null cell reads as -2, the same code the writers store for "no answer", so ReadClosed can skip
// both in the same way.
ColumnRequest ClosedField(const CQuestionAna& q, int position) {
  return {CTablesReponses::FieldName(q.GetCodeQuestion(), position), ColumnType::Long, -2, 0};
}
ColumnRequest NumericField(const CQuestionAna& q, int position) {
  return {CTablesReponses::FieldName(q.GetCodeQuestion(), position), ColumnType::Double, 0,
          kMissingValue};
}
ColumnRequest OpenField(const CQuestionAna& q) {
  return {CTablesReponses::FieldName(q.GetCodeQuestion(), 1), ColumnType::Text, 0, 0};
}

// A closed question's positions grouped by the table that holds them (one
// table unless the question says otherwise).
std::map<int, std::vector<int>> ClosedTables(const CQuestionAna& question) {
  // With width 3 and tables {4, 5, 4} per position, the result is table 4 with positions 1 and 3,
  // and table 5 with position 2. A position past the end of the list falls back to the question's
  // own table, and a width of 0 still gives position 1.
  std::vector<std::int32_t> tables;
  bool perPosition = false;
  question.GetTablePerResponse(tables, perPosition);
  std::map<int, std::vector<int>> byTable;
  const int width = std::max<int>(1, question.GetNbMaxReponse());
  for (int p = 1; p <= width; ++p) {
    const int t = perPosition && static_cast<int>(tables.size()) >= p
                      ? tables[static_cast<std::size_t>(p - 1)]
                      : question.m_responseTable;
    byTable[t].push_back(p);
  }
  return byTable;
}

}  // namespace

// `where` is more than a label: its text chooses the message number, so renaming one at a call
// site can change what the user is told. The result is always false so that callers can return it
// directly.
bool CTablesReponses::Fail(const std::exception& e, const char* where) {
  // Reads, open texts or writes, as the message names them.
  const std::string_view name(where);
  const unsigned what = name.find("ReadOpenTexts") != std::string_view::npos ? 64449
                        : name.find("Create") != std::string_view::npos || name.find("Add") != std::string_view::npos ||
                                name.find("Write") != std::string_view::npos
                            ? 64450
                            : 64448;
  m_error = StepFailure(e, m_db.Path(), what);
  return false;
}

int CTablesReponses::CountResponseTables() const {
  // Counting stops at the first gap: with tables 1, 2 and 4 the result is 2.
  int n = 0;
  while (m_db.TableExists(ResponseTableName(n + 1))) ++n;
  return n;
}

// Any failure here means "no mark": `mark` keeps its former value and m_error is not touched, so
// GetError says nothing about this call.
bool CTablesReponses::ReadAnswersMark(double& mark) const {
  if (!m_db.TableExists("Propriete")) return false;
  try {
    Recordset rs = m_db.OpenRecordset("SELECT DateModifSaisie FROM Propriete WHERE Cle = 1",
                                      platform::jet::dbOpenSnapshot);
    if (rs.IsEOF() || rs.GetField(0).IsNull()) return false;
    mark = rs.GetField(0).ToDouble(0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool CTablesReponses::BuildKeyMap(int table, int depth, bool completedOnly, KeyMap& keys) {
  // A survey without interviews has no response table yet: no keys.
  keys.clear();
  if (!m_db.TableExists(ResponseTableName(1))) return true;
  try {
    const bool interviews = completedOnly && table == 1;
    // The default of 1 for "Completed" makes a null count as completed; only a stored 0 leaves an
    // interview out. A table without that field keeps all its records.
    const ColumnSet read =
        Read(table, depth,
             KeysAnd(depth, interviews
                                ? std::vector<ColumnRequest>{{"Completed", ColumnType::Long, 1, 0}}
                                : std::vector<ColumnRequest>{}));
    const auto keyCount = static_cast<std::size_t>(depth) + 1;
    const bool skipIncomplete = interviews && read.columns[keyCount].present;
    // Rows number only the records kept, without holes: if interviews 10, 11 and 12 exist and 11
    // is not completed, 10 gets row 0 and 12 gets row 1. The read methods size their results by
    // the map's size and rely on this.
    std::int32_t row = 0;
    for (std::size_t r = 0; r < read.rows; ++r) {
      if (skipIncomplete && read.columns[keyCount].longs[r] == 0) continue;
      CCleReponse key;
      for (std::size_t i = 0; i < keyCount; ++i) key.Add(read.columns[i].longs[r]);
      // Records come in key order: each goes at the end.
      keys.emplace_hint(keys.end(), std::move(key), row++);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::BuildKeyMap");
  }
}

bool CTablesReponses::CountKeys(int table, bool completedOnly, std::int32_t& count) {
  count = 0;
  if (!m_db.TableExists(ResponseTableName(1))) return true;
  try {
    const bool interviews = completedOnly && table == 1;
    // At depth 0 there is a single key column, so "Completed", when asked for, is column 1. This
    // goes straight to the table and does not look at the preloaded sets.
    const ColumnSet read = ReadByKey(
        m_db, table, 0,
        KeysAnd(0, interviews ? std::vector<ColumnRequest>{{"Completed", ColumnType::Long, 1, 0}}
                              : std::vector<ColumnRequest>{}));
    if (!interviews || !read.columns[1].present) {
      count = static_cast<std::int32_t>(read.rows);
      return true;
    }
    for (std::int32_t completed : read.columns[1].longs) count += completed != 0;
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::CountKeys");
  }
}

bool CTablesReponses::Preload(int table, int depth,
                              const std::vector<const CQuestionAna*>& questions) {
  try {
    // `fields` and `owners` are filled in step, one owner per field. The requests must come from
    // the same helpers the read methods use, as Read only recognises a field whose request matches
    // exactly.
    Preloaded p;
    p.table = table;
    p.depth = depth;
    for (const CQuestionAna* q : questions) {
      if (q->IsClosed()) {
        for (const auto& [t, positions] : ClosedTables(*q))
          if (t == table)
            for (int position : positions) {
              p.fields.push_back(ClosedField(*q, position));
              p.owners.push_back(q);
            }
      } else if (q->m_responseTable == table) {
        p.fields.push_back(q->m_typeQuestion == nuv::kTypeOpen ? OpenField(*q)
                                                               : NumericField(*q, 1));
        p.owners.push_back(q);
      }
    }
    p.read = ReadByKey(m_db, table, depth, KeysAnd(depth, p.fields));
    // The set is added only once its read has succeeded, so a failure leaves the earlier sets as
    // they were. From here on, matching reads get the values as they were at this moment, until
    // the set is dropped or the question released.
    m_preloaded.push_back(std::move(p));
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::Preload");
  }
}

void CTablesReponses::ReadThroughCache() { m_db.ReadThroughCache(); }

void CTablesReponses::ReleasePreloaded(const CQuestionAna& question) {
  for (Preloaded& p : m_preloaded) {
    const auto keys = static_cast<std::size_t>(p.depth) + 1;
    // Going backwards keeps the indexes still to visit valid after an erase. Fields, owners and
    // columns must shrink together, the column index being shifted by the keys. The key columns
    // stay, so a set left without fields can still serve a read of keys alone. Owners are compared
    // by address, so the question must be the same object that was preloaded.
    for (std::size_t k = p.fields.size(); k-- > 0;) {
      if (p.owners[k] != &question) continue;
      p.fields.erase(p.fields.begin() + static_cast<std::ptrdiff_t>(k));
      p.owners.erase(p.owners.begin() + static_cast<std::ptrdiff_t>(k));
      p.read.columns.erase(p.read.columns.begin() + static_cast<std::ptrdiff_t>(keys + k));
    }
  }
}

ColumnSet CTablesReponses::Read(int table, int depth, std::vector<ColumnRequest> fields) {
  const auto keys = static_cast<std::size_t>(depth) + 1;
  // One set must supply every field asked: columns are not gathered from two sets, nor partly from
  // the table. The depth must match too, and it is the depth of the keys read, which ReadDepth can
  // make greater than the question's level.
  for (const Preloaded& p : m_preloaded) {
    if (p.table != table || p.depth != depth) continue;
    ColumnSet out;
    out.rows = p.read.rows;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i < keys) {
        out.columns.push_back(p.read.columns[i]);
        continue;
      }
      const ColumnRequest& want = fields[i];
      for (std::size_t k = 0; k < p.fields.size(); ++k) {
        const ColumnRequest& have = p.fields[k];
        // Defaults are part of the match because they are already written into the preloaded
        // values in place of nulls.
        if (have.field == want.field && have.type == want.type &&
            have.longDefault == want.longDefault && have.doubleDefault == want.doubleDefault) {
          // The column is copied, so a caller may move values out of its result, as ReadOpen does,
          // without emptying the preloaded set.
          out.columns.push_back(p.read.columns[keys + k]);
          break;
        }
      }
      // Field i was not found in this set. Stopping leaves `out` too short, the test below fails
      // and the next set is tried.
      if (out.columns.size() != i + 1) break;
    }
    if (out.columns.size() == fields.size()) return out;
  }
  return ReadByKey(m_db, table, depth, fields);
}

bool CTablesReponses::ReadClosed(const CQuestionAna& question, int depth, const KeyMap& keys,
                                 CMatriceReponses& answers) {
  std::unordered_map<std::int32_t, std::int16_t> positions;
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    const CModaliteAna& r = question.ResponseAt(i);
    // emplace keeps the first entry, so a code carried by two responses goes to the earlier one.
    // The semi-open codes of a response all lead to that response's position.
    positions.emplace(r.GetCode(), static_cast<std::int16_t>(i));
    for (std::int32_t code : r.m_semiOpenCodes)
      positions.emplace(code, static_cast<std::int16_t>(i));
  }
  const int notAsked = question.FindNotAskedResponse();
  const int width = std::max<int>(1, question.GetNbMaxReponse());
  answers.Reset(static_cast<std::int16_t>(width));
  answers.SetRowCount(static_cast<std::int32_t>(keys.size()));
  // Every row starts as "not asked" in its first column. The first answer stored for a row goes to
  // column 0 and replaces it, so only rows without any answer keep it.
  if (notAsked >= 0) answers.FillFirstColumn(static_cast<std::int16_t>(notAsked));

  const std::map<int, std::vector<int>> byTable = ClosedTables(question);
  // Counts the answers placed in each row, across fields, records and tables. Answers are
  // therefore packed to the left: fields holding -2, 7, 9 fill columns 0 and 1 with the positions
  // of codes 7 and 9.
  std::vector<std::int32_t> stored(keys.size(), 0);
  if (keys.empty()) return true;  // no interview yet: nothing to read
  std::vector<std::int32_t> unknown;
  try {
    for (const auto& [table, list] : byTable) {
      std::vector<ColumnRequest> fields;
      for (int p : list) fields.push_back(ClosedField(question, p));
      const int readDepth = ReadDepth(question, depth);
      const ColumnSet read = Read(table, readDepth, KeysAnd(readDepth, std::move(fields)));
      CRowFinder rows(read, depth, keys, &question, readDepth);
      const auto first = static_cast<std::size_t>(readDepth) + 1;
      for (std::size_t r = 0; r < read.rows; ++r) {
        const std::int32_t row = rows.RowOf(r);
        if (row < 0) continue;
        for (std::size_t f = first; f < read.columns.size(); ++f) {
          const platform::jet::Column& column = read.columns[f];
          if (!column.present || column.null[r]) continue;
          const std::int32_t code = column.longs[r];
          if (code == -2) continue;
          auto it = positions.find(code);
          if (it == positions.end()) {
            // The search for duplicates runs over at most kReportedCodes entries; once that many
            // distinct codes are noted, further ones are dropped silently.
            if (unknown.size() < kReportedCodes &&
                std::find(unknown.begin(), unknown.end(), code) == unknown.end())
              unknown.push_back(code);
            continue;
          }
          std::int32_t& n = stored[static_cast<std::size_t>(row)];
          // Several records can land in one row, so the fields of a single record do not bound the
          // count; answers past the question's width are left out.
          if (n >= width) continue;
          answers.SetAt(row, n++, it->second);
        }
      }
    }
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadClosedFromTables");
  }
  answers.FreeExtra();
  // The callback is optional and runs only after all tables were read, so a failed read reports
  // its error and no codes.
  if (!unknown.empty() && m_onUnknownCodes) m_onUnknownCodes(question, unknown);
  return true;
}

bool CTablesReponses::ReadNumeric(const CQuestionAna& question, int depth, const KeyMap& keys,
                                  CVecteur& answers) {
  answers.SetSize(static_cast<std::int32_t>(keys.size()));
  answers.Fill(kMissingValue);
  if (keys.empty()) return true;  // no interview yet: nothing to read
  try {
    const int readDepth = ReadDepth(question, depth);
    const ColumnSet read =
        Read(question.m_responseTable, readDepth, KeysAnd(readDepth, {NumericField(question, 1)}));
    // The value was the only field asked after the keys, so it is the last column whatever the
    // read depth.
    const platform::jet::Column& values = read.columns.back();
    // A field that does not exist yet is not an error: the answers all stay missing and the call
    // succeeds.
    if (!values.present) return true;
    CRowFinder rows(read, depth, keys, &question, readDepth);
    for (std::size_t r = 0; r < read.rows; ++r) {
      const std::int32_t row = rows.RowOf(r);
      if (row < 0 || values.null[r]) continue;
      answers.SetAt(row, values.doubles[r]);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadNumericFromTables");
  }
}

bool CTablesReponses::ReadOpen(const CQuestionAna& question, int depth, const KeyMap& keys,
                               std::vector<std::string>& answers) {
  answers.assign(keys.size(), std::string());
  if (keys.empty()) return true;  // no interview yet: nothing to read
  try {
    const int readDepth = ReadDepth(question, depth);
    ColumnSet read = Read(question.m_responseTable, readDepth, KeysAnd(readDepth, {OpenField(question)}));
    platform::jet::Column& texts = read.columns.back();
    if (!texts.present) return true;
    CRowFinder rows(read, depth, keys, &question, readDepth);
    for (std::size_t r = 0; r < read.rows; ++r) {
      const std::int32_t row = rows.RowOf(r);
      if (row < 0 || texts.null[r]) continue;
      // The texts are moved, not copied, which is possible because `read` belongs to this call
      // even when it came from a preloaded set.
      answers[static_cast<std::size_t>(row)] = std::move(texts.texts[r]);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadOpenTexts");
  }
}

bool CTablesReponses::ReadSystemField(int selector, const KeyMap& interviews,
                                      std::vector<platform::jet::Value>& values) {
  static const std::map<int, const char*> kFields = {{0, "CodeEnqueteur"}, {1, "DebutInterview"},
                                                     {2, "FinInterview"},  {4, "Cle1"},
                                                     {6, "LanguageId"},    {7, "Completed"}};
  values.assign(interviews.size(), platform::jet::Value());
  if (interviews.empty()) return true;  // no interview yet: nothing to read
  try {
    Recordset rs = OpenByKey(m_db, 1);
    auto named = kFields.find(selector);
    // Two cases give -1 and must be kept apart: a selector without a name, such as 3, asks for the
    // record's place, while a named field the table lacks is reported as an error just below.
    const int f = named == kFields.end() ? -1 : rs.FieldIndex(named->second);
    if (named != kFields.end() && f < 0) {
      m_error = {64354, {named->second}, {}};
      return false;
    }
    // The place is advanced before the map is consulted: if interviews 10, 11 and 12 exist and 11
    // is not in the map, 12 still gets place 3.
    std::int32_t place = 0;  // left-out interviews still count
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      ++place;
      CCleReponse key;
      key.Add(rs.GetField(KeyFieldName(1)).ToLong(0));
      auto it = interviews.find(key);
      if (it == interviews.end()) continue;
      values[static_cast<std::size_t>(it->second)] =
          f >= 0 ? rs.GetField(f) : platform::jet::Value::Long(place);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadSystemField");
  }
}

bool CTablesReponses::AddFieldZeroValues(const CQuestionAna& question, const KeyMap& interviews,
                                         CVecteur& values) {
  values.SetSize(static_cast<std::int32_t>(interviews.size()));
  values.Fill(0);
  if (interviews.empty()) return true;  // no interview yet: nothing to read
  try {
    const ColumnSet read =
        Read(question.m_responseTable, 0,
             KeysAnd(0, {{FieldName(question.GetCodeQuestion(), 0), ColumnType::Long, 0, 0}}));
    const platform::jet::Column& field = read.columns.back();
    if (!field.present) return true;
    // Only the first key is read, so the finder has no iteration key to compare and lets every
    // record of the interview through.
    CRowFinder rows(read, 0, interviews, &question);
    for (std::size_t r = 0; r < read.rows; ++r) {
      const std::int32_t row = rows.RowOf(r);
      if (row < 0 || field.null[r]) continue;
      // Records of the same interview add up: values 2, null and 3 give 5. Interviews without a
      // record keep 0.
      values.SetAt(row, values.GetAt(row) + field.longs[r]);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::AddFieldZeroValues");
  }
}

// ---- Writing --------------------------------------------------------------

template <class Set>
bool CTablesReponses::WriteRows(const CQuestionAna& question, const KeyMap& keys, const char* where,
                                Set&& set) {
  if (question.m_responseTable <= 0) {
    m_error = {64355, {question.GetShortcut()}, {}};
    return false;
  }
  // The transaction is opened here only when none is running. Inside a caller's transaction
  // nothing is committed or rolled back here: a failure gives false, and undoing the records
  // already written is up to the caller.
  const bool outer = m_db.TransactionLevel() == 0;
  try {
    Recordset rs = OpenByKey(m_db, question.m_responseTable);
    if (outer) m_db.BeginTrans();
    try {
      for (const auto& [key, row] : keys) {
        if (key.GetSize() < 1) continue;
        const std::int32_t id = key.GetAt(0);
        // Only the first key value is searched and, for a new record, stored. This suits interview
        // tables, where it is the whole key.
        if (rs.SeekKeys("=", id)) {
          rs.Edit();
        } else {
          rs.AddNew();
          rs.SetField(KeyFieldName(1), id);
        }
        set(rs, row);
        rs.Update();
      }
      if (outer) m_db.CommitTrans();
    } catch (...) {
      // The rollback comes before the exception is passed on to the outer handler, which turns it
      // into an error message and false.
      if (outer) m_db.Rollback();
      throw;
    }
  } catch (const std::exception& e) {
    return Fail(e, where);
  }
  return true;
}

bool CTablesReponses::WriteClosedMatrix(const CQuestionAna& question,
                                        const CMatriceReponses& answers, const KeyMap& keys,
                                        int dontKnow, int noAnswer) {
  const std::int32_t code = question.GetCodeQuestion();
  return WriteRows(question, keys, "WriteClosedMatrix", [&](Recordset& rs, std::int32_t row) {
    for (int c = 0; c < answers.GetColumnCount(); ++c) {
      // A row the matrix does not have is written as empty, which clears any earlier answer of
      // that record. The number of fields written follows the matrix's columns, not the question's
      // maximum, so a field must exist for each column.
      const std::int16_t cell = row < answers.GetRowCount() ? answers.GetAt(row, c) : kEmptyCell;
      std::int32_t stored;
      // The order of the tests matters: negative cells go first, so a `noAnswer` or `dontKnow` of
      // -1 matches nothing, and `noAnswer` wins if both name the same position. With dontKnow 3
      // and noAnswer 4, cell 3 stores -1, cell 4 stores -2 and cell 0 stores the code of response
      // 0.
      if (cell == -2 || cell == kEmptyCell || cell < 0 || cell == noAnswer)
        stored = -2;
      else if (cell == dontKnow)
        stored = -1;
      else
        stored = question.GetResponseCode(cell);
      rs.SetField(FieldName(code, c + 1), stored);
    }
  });
}

bool CTablesReponses::WriteClosedBlock(const CQuestionAna& question,
                                       std::span<const std::int16_t> block, const KeyMap& keys) {
  const std::size_t width = static_cast<std::size_t>(std::max<int>(1, question.GetNbMaxReponse()));
  // Dividing counts the complete rows without the overflow a product could have, and the width is
  // at least 1. With width 3, 8 cells make 2 rows, so 3 keys are refused. The test covers the
  // indexing below only as long as the map's rows run from 0 to keys.size() - 1.
  if (block.size() / width < keys.size()) {
    m_error = {64356, {question.GetShortcut()}, {}};
    return false;
  }
  const std::int32_t code = question.GetCodeQuestion();
  const int count = question.GetNbreModalite();
  return WriteRows(question, keys, "WriteClosedResponses", [&](Recordset& rs, std::int32_t row) {
    for (std::size_t c = 0; c < width; ++c) {
      const std::int16_t cell = block[static_cast<std::size_t>(row) * width + c];
      std::int32_t stored = -2;
      // The position just past the last response means "don't know". Anything else outside the
      // responses, negative or too large, keeps -2.
      if (cell == count)
        stored = -1;
      else if (cell >= 0 && cell < count)
        stored = question.GetResponseCode(cell);
      rs.SetField(FieldName(code, static_cast<int>(c) + 1), stored);
    }
  });
}

bool CTablesReponses::WriteNumericBlock(const CQuestionAna& question, std::span<const double> block,
                                        const KeyMap& keys) {
  if (block.size() < keys.size()) {
    m_error = {64357, {question.GetShortcut()}, {}};
    return false;
  }
  const std::string field = FieldName(question.GetCodeQuestion(), 1);
  return WriteRows(question, keys, "WriteNumericResponses", [&](Recordset& rs, std::int32_t row) {
    const double x = block[static_cast<std::size_t>(row)];
    // The comparison is exact: only the missing-value marker itself becomes null, which
    // ReadNumeric turns back into the marker.
    if (x == kMissingValue)
      rs.SetField(field, platform::jet::Value());
    else
      rs.SetField(field, x);
  });
}

bool CTablesReponses::WriteNumericVector(const CQuestionAna& question, const CVecteur& answers,
                                         const KeyMap& keys) {
  const std::string field = FieldName(question.GetCodeQuestion(), 1);
  return WriteRows(question, keys, "WriteNumericVector", [&](Recordset& rs, std::int32_t row) {
    // Unlike a block, a vector that is too short is accepted, and the rows it lacks are written as
    // null.
    const double x = row < answers.GetSize() ? answers.GetAt(row) : kMissingValue;
    if (x == kMissingValue)
      rs.SetField(field, platform::jet::Value());
    else
      rs.SetField(field, x);
  });
}

bool CTablesReponses::WriteOpenTexts(const CQuestionAna& question,
                                     const std::vector<std::string>& answers, const KeyMap& keys) {
  const std::string field = FieldName(question.GetCodeQuestion(), 1);
  return WriteRows(question, keys, "WriteOpenTexts", [&](Recordset& rs, std::int32_t row) {
    const std::size_t r = static_cast<std::size_t>(row);
    // An empty text and a null are the same to ReadOpen, which leaves an empty string for a null,
    // so the round trip loses nothing.
    if (r >= answers.size() || answers[r].empty())
      rs.SetField(field, platform::jet::Value());
    else
      rs.SetField(field, answers[r]);
  });
}

int CTablesReponses::KeyDepth(int table) const {
  try {
    const platform::jet::TableDef def = m_db.GetTableDef(ResponseTableName(table));
    // Counts consecutive key fields from Cle1: a table with Cle1 and Cle2 gives depth 1. A table
    // that opens but has no Cle1 gives -1, like one that can't be read.
    int keys = 0;
    while (def.FindField(KeyFieldName(keys + 1))) ++keys;
    return keys - 1;
  } catch (const std::exception&) {
    return -1;
  }
}

bool CTablesReponses::CreateResponseTable(int n, int keyCount) {
  try {
    platform::jet::TableDef def;
    def.name = ResponseTableName(n);
    std::vector<platform::jet::IndexField> keys;
    for (int i = 1; i <= keyCount; ++i) {
      def.AddField(KeyFieldName(i), platform::jet::FieldType::Long, 4);
      keys.push_back({KeyFieldName(i)});
    }
    if (keyCount > 1) def.AddField("Ordre", platform::jet::FieldType::Integer, 2);
    // The index covers all the key fields in order, and its name must stay the one OpenByKey and
    // ReadByKey ask for.
    def.indexes.emplace_back("PrimaryKey", std::move(keys), /*primary*/ true);
    m_db.CreateTable(def);
  } catch (const std::exception& e) {
    return Fail(e, "CreateResponseTable");
  }
  return true;
}

bool CTablesReponses::CreateResponseFields(std::int32_t question, int count, int kind, int& table) {
  // Fields past this many go to a new table.
  constexpr std::size_t kFieldLimit = 81;
  // Only tables of depth 0 are accepted because WriteRows addresses a record by its first key
  // alone.
  if (table != 0 && KeyDepth(table) != 0) table = 0;  // missing, or a loop table
  if (table == 0) {
    const int n = CountResponseTables();
    // Searches backwards for the last interview table, passing over loop tables. A new table is
    // still numbered after the last of all: with interview table 2 full and loop table 3, it
    // becomes table 4.
    int t = n;
    while (t >= 1 && KeyDepth(t) != 0) --t;
    if (t == 0) {
      m_error = {64358, {}, {}};
      return false;
    }
    std::size_t fields = 0;
    try {
      fields = m_db.GetTableDef(ResponseTableName(t)).fields.size();
    } catch (const std::exception& e) {
      return Fail(e, "CreateResponseFields");
    }
    // The limit is tested once, before adding, and counts every field of the table, keys included.
    // A question's fields are never split: a table with 80 fields takes all `count` new ones.
    if (fields < kFieldLimit) {
      table = t;
    } else {
      if (!CreateResponseTable(n + 1, 1)) return false;
      table = n + 1;
    }
  }
  const platform::jet::FieldType type =
      kind == 5 ? platform::jet::FieldType::Double : platform::jet::FieldType::Long;
  try {
    const platform::jet::TableDef def = m_db.GetTableDef(ResponseTableName(table));
    for (int i = 1; i <= count; ++i) {
      const std::string name = FieldName(question, i);
      const platform::jet::FieldDef* existing = def.FindField(name);
      // A field of the right type is kept with its values, so calling this again for the same
      // question is harmless. One of another type has to be deleted first, since the new field
      // takes the same name.
      if (existing && existing->type == type) continue;
      if (existing) m_db.DeleteField(ResponseTableName(table), name);
      m_db.AddField(ResponseTableName(table),
                    platform::jet::FieldDef(name, type, kind == 5 ? 8 : 4));
    }
  } catch (const std::exception& e) {
    return Fail(e, "CreateResponseFields");
  }
  return true;
}

}  // namespace zizuzoz
