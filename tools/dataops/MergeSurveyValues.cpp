// One question's value for every interview of a store, read as a column
// (no interview is built), and the key comparison the tasks that pair
// interviews by that value share.
#include <cmath>

#include "nuvcmn/Question.h"
#include "nuvcmn/Types.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/DBStructureAdo.h"
#include "nuvcmn/store/DBStructureSingle.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/files/Files.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/DBStructureInverted.h"
#include "tools/datastore/ToolsData.h"
#include "tools/shell/ToolsStrings.h"

namespace nuvratools {
namespace {

using platform::jet::Value;
using platform::jet::VarType;

constexpr const char* kNotBuilt =
    "Cette fonctionnalité n'est pas implementée pour ce type de stockage de données.";

// Keeps the first 255 bytes of an error text, so a 300-byte message loses its last 45 and a
// shorter one passes unchanged.
std::string Cut(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

// Quotes a name as an SQL identifier. A closing bracket inside the name is doubled so that it does
// not end the identifier early: a]b becomes [a]]b].
std::string Bracket(const std::string& name) {
  std::string out = "[";
  for (const char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
  return out + "]";
}

}  // namespace

// What counts as "no answer" depends on the stored type: Null for any type, zero length for texts,
// NaN or one of two marker numbers for reals, the empty-slot code for integers. A value of any
// other type counts as filled.
bool CMergeSurvey::IsEmptyKey(const Value& v) {
  if (v.IsNull()) return true;
  switch (v.Type()) {
    case VarType::Text:
      return v.RawText().empty();
    case VarType::R4:
    case VarType::R8:
    case VarType::Decimal: {
      const double d = v.RawReal();
      // NaN needs its own test because it compares unequal to everything, itself included. The two
      // markers are compared exactly, so a marker altered by rounding would pass for a real
      // answer.
      return std::isnan(d) || d == nuv::kNotSet || d == nuv::kNotAsked;
    }
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
      return v.RawInt() == nuv::qes::kCodeEmptySlot;
    default:
      return false;
  }
}

bool CMergeSurvey::SameKey(const Value& a, const Value& b) {
  // An empty key matches nothing, not even another empty key; otherwise all interviews without an
  // answer would pair with each other. The types must also be identical: an I4 holding 5 and an R8
  // holding 5.0 do not match, nor do an I2 and an I4.
  if (IsEmptyKey(a) || IsEmptyKey(b) || a.Type() != b.Type()) return false;
  return a == b;
}

// Fills two parallel lists, the id and the value at one index belonging to the same interview, so
// each branch must push to both or to neither. `sourceKind` selects the way of reading and must
// agree with the real class of `store`, which each branch checks with a cast. When the result is
// false, `ids` may already hold part of the interviews and must not be used.
bool CMergeSurvey::ReadQuestionValues(int sourceKind, CDBStructureVirtual& store,
                                      const CQuestion& question, std::vector<std::int32_t>& ids,
                                      std::vector<Value>& values) {
  ids.clear();
  const std::int32_t qid = question.GetCodeQuestion();
  const int table = question.m_responseTable;
  switch (sourceKind) {
    case CToolsData::questionnaireFile: {
      auto* file = dynamic_cast<CDBStructure*>(&store);
      if (!file) return Fail(kNotBuilt);
      // Table numbers start at 1 here; zero or less means there is no response table to read the
      // question from.
      if (table <= 0)
        return Fail(ToolsText(64336, {question.GetShortcut()}));
      const std::string field = CDBStructureVirtual::GetQESFieldName(qid, 1);
      const std::string key = CDBStructureVirtual::GetQESKeyName(1);
      try {
        platform::jet::Database& db = file->GetDatabase();
        platform::jet::Recordset first =
            db.OpenRecordset(CDBStructureVirtual::GetQESResponseTableName(1));
        first.SetIndex(nuv::qes::kPrimaryKey);
        platform::jet::Recordset own;
        // A question held in table 1 is read from `first` itself, and `own` then stays unopened;
        // later uses of `own` must keep to the same condition.
        if (table != 1) {
          own = db.OpenRecordset(CDBStructureVirtual::GetQESResponseTableName(table));
          own.SetIndex(nuv::qes::kPrimaryKey);
        }
        // Column positions are looked up once, before the loop, and a negative one means the
        // column is absent. `fieldAt` belongs to whichever recordset holds the question, so it
        // must not be used on the other.
        const int keyAt = first.FieldIndex(key);
        const int fieldAt = (table == 1 ? first : own).FieldIndex(field);
        if (keyAt < 0 || fieldAt < 0)
          return Fail(ToolsText(64337, {field, question.GetShortcut()}));
        // Table 1 decides which interviews are listed. With ids 1, 2, 3 there and rows 1 and 3 in
        // the question's table, the seek for 2 fails and a default value is pushed, which keeps
        // both lists at three entries.
        for (first.MoveFirst(); !first.IsEOF(); first.MoveNext()) {
          const std::int32_t id = first.GetField(keyAt).ToLong(0);
          ids.push_back(id);
          if (table == 1) {
            values.push_back(first.GetField(fieldAt));
          } else if (own.SeekKeys("=", id)) {
            values.push_back(own.GetField(fieldAt));
          } else {
            values.emplace_back();
          }
        }
      } catch (const platform::jet::JetError& e) {
        return Fail(Cut(e.what()));
      }
      return true;
    }
    case CToolsData::database: {
      auto* server = dynamic_cast<CDBStructureAdo*>(&store);
      if (!server) return Fail(kNotBuilt);
      if (table <= 0)
        return Fail(ToolsText(64336, {question.GetShortcut()}));
      platform::jet::Database* db = server->GetConnection();
      if (!db) return Fail(server->GetLastError());
      const bool qes = server->IsQesFile();
      // The server can hold either of two naming schemes; the table, key and field names must all
      // follow the same `qes` choice.
      auto tableName = [&](int n) {
        return qes ? CDBStructureVirtual::GetQESResponseTableName(n)
                   : CDBStructureAdo::GetTableName(server->GetSurveyId(), n);
      };
      const std::string key = Bracket(qes ? CDBStructureVirtual::GetQESKeyName(1)
                                          : CDBStructureVirtual::GetSQLKeyName(1));
      const std::string field = Bracket(qes ? CDBStructureVirtual::GetQESFieldName(qid, 1)
                                            : CDBStructureVirtual::GetSQLFieldName(qid, 1));
      const std::string t1 = Bracket(tableName(1));
      std::string sql;
      if (table == 1) {
        sql = "SELECT " + key + "," + field + " FROM " + t1;
      } else {
        const std::string tn = Bracket(tableName(table));
        // The left join keeps interviews that have no row in the question's table, with Null as
        // their value; an inner join would drop them. Without an ORDER BY, the order of the rows
        // is up to the server.
        sql = "SELECT " + t1 + "." + key + "," + tn + "." + field + " FROM " + t1 + " LEFT JOIN " +
              tn + " ON " + t1 + "." + key + " = " + tn + "." + key;
      }
      try {
        platform::jet::Recordset rows = db->ExecuteConnection(sql);
        for (; !rows.IsEOF(); rows.MoveNext()) {
          const Value& id = rows.GetField(0);
          // A row without an integer key has no interview: skipped, so the
          // two lists stay aligned.
          if (id.Type() != VarType::I2 && id.Type() != VarType::I4) continue;
          ids.push_back(static_cast<std::int32_t>(id.RawInt()));
          values.push_back(rows.GetField(1));
        }
      } catch (const platform::jet::JetError& e) {
        return Fail(platform::jet::texts::FrenchDescription(e));
      }
      return true;
    }
    case CToolsData::inverted: {
      auto* folder = dynamic_cast<CDBStructureInverted*>(&store);
      if (!folder) return Fail(kNotBuilt);
      std::vector<std::int32_t> seeds, agents;
      std::vector<std::uint8_t> completed;
      // The ids come first because their count is the size each vector is checked against, and a
      // vector's index i stands for the interview at ids[i].
      if (!folder->GetInterviewIds(ids, seeds, agents, completed)) {
        // The most specific message wins: the store's last error, then the folder error, then a
        // general text naming the folder.
        const std::string why =
            folder->GetLastError().empty() ? folder->GetFolderError() : folder->GetLastError();
        return Fail(why.empty() ? ToolsText(64338, {folder->GetFolder()}) : why);
      }
      const std::size_t n = ids.size();
      // No file yet: no interview has an answer. A file there that does not
      // read, or does not hold one value per interview, fails: a shared
      // stand-in value would hide the damage.
      auto unreadable = [&](const std::string& path, const std::string& why) {
        return Fail(why.empty() ? ToolsText(64339, {question.GetShortcut(), path})
                                : ToolsText(64340, {question.GetShortcut(), path, why}));
      };
      if (question.EstNumeriqueLibre()) {
        CVectorNumeric v;
        const std::string path = folder->GetNumericVectorPath(question, {});
        if (!platform::files::FileExists(path)) {
          v.Resize(static_cast<std::int32_t>(n));
          v.Fill(kNumericNoAnswer);
        } else if (!folder->ReadNumericVector(question, v)) {
          return unreadable(path, folder->GetFolderError());
        }
        // A vector of another length cannot be matched to interviews by index. With 98 values and
        // 100 ids the reading fails with "98 values for 100 interviews" as the reason.
        if (static_cast<std::size_t>(v.GetSize()) != n)
          return unreadable(path, std::to_string(v.GetSize()) + " values for " + std::to_string(n) +
                                      " interviews");
        values.reserve(values.size() + n);
        for (std::size_t i = 0; i < n; ++i)
          values.push_back(Value::Double(v.GetAt(static_cast<std::int32_t>(i))));
        return true;
      }
      if (question.EstOuverte()) {
        CVectorOpen v;
        const std::string path = folder->GetOpenVectorPath(question, {});
        if (!platform::files::FileExists(path))
          v.SetSize(static_cast<std::int32_t>(n));
        else if (!folder->ReadOpenVector(question, v))
          return unreadable(path, folder->GetFolderError());
        if (static_cast<std::size_t>(v.GetSize()) != n)
          return unreadable(path, std::to_string(v.GetSize()) + " texts for " + std::to_string(n) +
                                      " interviews");
        values.reserve(values.size() + n);
        for (std::size_t i = 0; i < n; ++i)
          values.push_back(Value::Text(v.GetAt(static_cast<std::int32_t>(i))));
        return true;
      }
      // Only free numeric and open questions are read from this kind of store; any other question
      // is refused.
      return Fail(ToolsText(64341, {question.GetShortcut()}));
    }
    case CToolsData::single: {
      auto* single = dynamic_cast<CDBStructureSingle*>(&store);
      if (!single) return Fail(kNotBuilt);
      // One row per interview and answer: the open or the numeric column.
      std::string field;
      if (question.EstOuverte())
        field = CDBStructureSingle::GetOpenDataFieldName();
      else if (question.EstNumeriqueLibre())
        field = CDBStructureSingle::GetNumericDataFieldName();
      else
        return Fail(ToolsText(64342, {question.GetShortcut()}));
      // Only interviews with a row for this question are returned, so those without one are
      // missing from both lists instead of carrying an empty value. An interview with several rows
      // appears once for each, its ids side by side thanks to the sort.
      const std::string sql = "SELECT InterviewID," + Bracket(field) + " FROM " +
                              Bracket(CDBStructureSingle::GetDataTableName(single->GetSurveyId())) +
                              " WHERE QuestionID = ? ORDER BY InterviewID";
      std::vector<std::vector<Value>> rows;
      if (!single->RunQuery(sql, rows, {Value::Long(qid)})) return Fail(single->GetLastError());
      for (const auto& row : rows) {
        // A short row or one without an integer id is passed over before either push, which keeps
        // the lists aligned.
        if (row.size() < 2 || (row[0].Type() != VarType::I2 && row[0].Type() != VarType::I4))
          continue;
        ids.push_back(static_cast<std::int32_t>(row[0].RawInt()));
        values.push_back(row[1]);
      }
      return true;
    }
    default:
      return Fail(kNotBuilt);
  }
}

}  // namespace nuvratools
