#include "analysis/data/TablesReponses.h"

#include <exception>
#include <unordered_map>

#include "analysis/study/MatriceReponses.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/Vecteur.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"

namespace zizuzoz {

using platform::jet::Recordset;

namespace {

Recordset OpenByKey(platform::jet::Database& db, int table) {
  Recordset rs = db.OpenRecordset(CTablesReponses::ResponseTableName(table));
  rs.SetIndex("PrimaryKey");
  return rs;
}

// The row of the current record, or -1 when the record is not the question's
// (another iteration than its key values) or not in the level.
std::int32_t RowOf(const Recordset& rs, const CQuestionAna& question, int depth, const KeyMap& keys) {
  CCleReponse key;
  for (int i = 1; i <= depth + 1; ++i) key.Add(rs.GetField(CTablesReponses::KeyFieldName(i)).ToLong(0));
  for (int i = 0; i < question.GetValueCount() && i + 1 < key.GetSize(); ++i)
    if (key.GetAt(i + 1) != question.GetValueAt(i)) return -1;
  auto it = keys.find(key);
  return it == keys.end() ? -1 : it->second;
}

}  // namespace

bool CTablesReponses::Fail(const std::exception& e, const char* where) {
  m_errorText = std::string("Database error '") + e.what() + "' in " + where;
  return false;
}

int CTablesReponses::CountResponseTables() const {
  int n = 0;
  while (m_db.TableExists(ResponseTableName(n + 1))) ++n;
  return n;
}

bool CTablesReponses::BuildKeyMap(int table, int depth, bool completedOnly, KeyMap& keys) {
  try {
    Recordset rs = OpenByKey(m_db, table);
    const bool skipIncomplete = completedOnly && table == 1 && rs.FieldIndex("Completed") >= 0;
    std::int32_t row = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      if (skipIncomplete && rs.GetField("Completed").ToLong(1) == 0) continue;
      CCleReponse key;
      for (int i = 1; i <= depth + 1; ++i) key.Add(rs.GetField(KeyFieldName(i)).ToLong(0));
      keys.emplace(std::move(key), row++);
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::BuildKeyMap");
  }
}

bool CTablesReponses::ReadClosed(const CQuestionAna& question, int depth, const KeyMap& keys,
                                 CMatriceReponses& answers) {
  std::unordered_map<std::int32_t, std::int16_t> positions;
  for (int i = 0; i < question.GetNbreModalite(); ++i) {
    const CModaliteAna& r = question.ResponseAt(i);
    positions.emplace(r.GetCode(), static_cast<std::int16_t>(i));
    for (std::int32_t code : r.m_semiOpenCodes) positions.emplace(code, static_cast<std::int16_t>(i));
  }
  const int notAsked = question.FindNotAskedResponse();
  const int width = std::max<int>(1, question.GetNbMaxReponse());
  answers.Reset(static_cast<std::int16_t>(width));
  answers.SetRowCount(static_cast<std::int32_t>(keys.size()));
  if (notAsked >= 0) answers.FillFirstColumn(static_cast<std::int16_t>(notAsked));

  // Positions grouped by the table that holds them (one table unless the
  // question says otherwise), read table after table.
  std::vector<std::int32_t> tables;
  bool perPosition = false;
  question.GetTablePerResponse(tables, perPosition);
  std::map<int, std::vector<int>> byTable;
  for (int p = 1; p <= width; ++p) {
    const int t = perPosition && static_cast<int>(tables.size()) >= p ? tables[static_cast<std::size_t>(p - 1)]
                                                                      : question.m_responseTable;
    byTable[t].push_back(p);
  }
  std::vector<std::int32_t> stored(keys.size(), 0);
  try {
    for (const auto& [table, list] : byTable) {
      Recordset rs = OpenByKey(m_db, table);
      std::vector<int> fields;
      for (int p : list) fields.push_back(rs.FieldIndex(FieldName(question.GetCodeQuestion(), p)));
      for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        const std::int32_t row = RowOf(rs, question, depth, keys);
        if (row < 0) continue;
        for (int f : fields) {
          if (f < 0) continue;
          const auto& v = rs.GetField(f);
          if (v.IsNull()) continue;
          const std::int32_t code = v.ToLong(-2);
          if (code == -2) continue;
          auto it = positions.find(code);
          if (it == positions.end()) continue;
          std::int32_t& n = stored[static_cast<std::size_t>(row)];
          if (n >= width) continue;
          answers.SetAt(row, n++, it->second);
        }
      }
    }
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadClosedFromTables");
  }
  answers.FreeExtra();
  return true;
}

bool CTablesReponses::ReadNumeric(const CQuestionAna& question, int depth, const KeyMap& keys, CVecteur& answers) {
  answers.SetSize(static_cast<std::int32_t>(keys.size()));
  answers.Fill(kMissingValue);
  try {
    Recordset rs = OpenByKey(m_db, question.m_responseTable);
    const int f = rs.FieldIndex(FieldName(question.GetCodeQuestion(), 1));
    if (f < 0) return true;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      const std::int32_t row = RowOf(rs, question, depth, keys);
      if (row < 0 || rs.GetField(f).IsNull()) continue;
      answers.SetAt(row, rs.GetField(f).ToDouble(kMissingValue));
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadNumericFromTables");
  }
}

bool CTablesReponses::ReadOpen(const CQuestionAna& question, int depth, const KeyMap& keys,
                               std::vector<std::string>& answers) {
  answers.assign(keys.size(), std::string());
  try {
    Recordset rs = OpenByKey(m_db, question.m_responseTable);
    const int f = rs.FieldIndex(FieldName(question.GetCodeQuestion(), 1));
    if (f < 0) return true;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      const std::int32_t row = RowOf(rs, question, depth, keys);
      if (row < 0 || rs.GetField(f).IsNull()) continue;
      answers[static_cast<std::size_t>(row)] = rs.GetField(f).ToText();
    }
    return true;
  } catch (const std::exception& e) {
    return Fail(e, "CDBReponses::ReadOpenTexts");
  }
}

}  // namespace zizuzoz
