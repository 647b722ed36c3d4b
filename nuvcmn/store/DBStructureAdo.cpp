/*
 * Keeps a survey's interviews either in a questionnaire file or in server tables reached through
 * ODBC; Open chooses from the connection string. For a file, m_qes holds a CDBStructure that does
 * the work, and Forwarded copies its last error over. For a server, LoadPlan matches the tables
 * found there with the questionnaire and caches the result, which drives the writing, reading and
 * deleting of interviews. VerifyResponseStructure must have created or completed the tables before
 * an interview can be written; it also stores the questionnaire as XML, from which
 * ReadDataStructure rebuilds it. Rows are addressed by the interview number followed by the codes
 * of the saved loop iterations around the answer.
 */
#include "nuvcmn/store/DBStructureAdo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "nuvcmn/Markup.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/interview/MasqueSaisie.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/QesSchema.h"
#include "nuvcmn/store/ResponsePlanner.h"
#include "nuvcmn/store/ServerTables.h"
#include "nuvcmn/store/StoreInternal.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/odbc/Odbc.h"

using nuv::qes::detail::NoSuchInterview;
using nuv::qes::detail::StoreText;
using nuv::store::server::Kind;
using nuv::store::server::KindOf;
using nuv::store::server::ParseNumber;
using nuv::store::server::QuestionName;
using nuv::store::server::ReadTime;
using nuv::store::server::TimeValue;
using platform::jet::FieldDef;
using platform::jet::FieldType;
using platform::jet::Value;
using platform::odbc::QuoteName;

namespace {
// The initializers are matched to the struct's members by position, so their order matters. The
// names must stay those WriteMasque fills and GetInterviewDetails selects.
const nuv::store::server::InterviewColumns kAdoInterviewColumns = {
    "Seed", "CodeEnqueteur", "DebutInterview", "FinInterview", "CallId", "IPAddress", "Completed", "LanguageId",
    "VersionId"};
}  // namespace

namespace {

// A plan field's name on the server: answer fields as GetSQLFieldName.
std::string ServerName(const FieldDef& f) {
  // Keys, "Ordre" and the interview columns are not answer fields, so they fail the parse and keep
  // their plan name on the server.
  std::int32_t id = 0;
  int k = 0;
  if (nuv::qes::ParseFieldName(f.name, id, k)) return CDBStructureVirtual::GetSQLFieldName(id, k);
  return f.name;
}

// "Q<id>_<k>" or "QN<-id>_<k>" back to the question id and position.
bool ParseServerFieldName(std::string_view name, std::int32_t& id, int& k) {
  // The shortest valid name, such as "Q1_0", has four characters; the length test also makes the
  // reads of name[0] and name[1] valid.
  if (name.size() < 4 || (name[0] != 'Q' && name[0] != 'q')) return false;
  std::size_t at = 1;
  bool negative = name[1] == 'N' || name[1] == 'n';
  if (negative) ++at;
  const char* end = name.data() + name.size();
  // Example: "QN15_2" skips "QN", reads 15, finds the underscore, reads 2 and gives id -15, k 2.
  // The sign is carried by the N alone: "Q-15_2" parses to a negative id and is refused below, as
  // is a name with anything after the position.
  auto [p, ec] = std::from_chars(name.data() + at, end, id);
  if (ec != std::errc() || p == end || *p != '_') return false;
  auto [q, ec2] = std::from_chars(p + 1, end, k);
  if (ec2 != std::errc() || q != end || id < 0 || k < 0) return false;
  if (negative) id = -id;
  return true;
}

// The Jet type the store wrote for a server column.
FieldType FieldTypeOf(const platform::odbc::Column& c) {
  using platform::jet::VarType;
  // This is the way back from ColumnType: SMALLINT must come out as Integer and FLOAT or DOUBLE as
  // Double, because the placement planner is given these types as those of the existing fields. A
  // change in one of the two functions needs the matching change in the other.
  switch (c.type) {
    case VarType::I4:
    case VarType::UI1:
      return FieldType::Long;
    case VarType::I2:
    case VarType::Bool:
      return FieldType::Integer;
    case VarType::R4:
    case VarType::R8:
    case VarType::Date:
    case VarType::Decimal:
      return FieldType::Double;
    default:
      break;
  }
  // SQL_LONGVARCHAR, SQL_WLONGVARCHAR, and a text without a usable size.
  if (c.sqlType == -1 || c.sqlType == -10 || c.size <= 0 || c.size > 4000) return FieldType::Memo;
  // Only a text with a size from 1 to 4000 gets here; ReadServerTables then copies that size into
  // the field.
  return FieldType::Text;
}

// Counts the keys in field order and looks for key n + 1 only after key n. Fields key 1, key 2,
// "Ordre" give 2, while key 2 placed before key 1 would give 1. CreateServerTable and WriteMasque
// rely on the keys being the table's first columns.
int KeyCount(const platform::jet::TableDef& t) {
  int n = 0;
  for (const auto& f : t.fields)
    if (f.name == nuv::qes::KeyName(n + 1)) ++n;
  return n;
}

// The keys of a slot's row: the codes of its enclosing iterations, outermost
// first; an unsaved loop has no key, so its iterations share one row.
void SavedKeys(const CMasqueSaisie& m, const CQuestionnaire& q, int slot,
               std::vector<std::int32_t>& keys, std::vector<std::int16_t>* orders = nullptr) {
  // Example: an answer inside iteration 4 of a saved loop, itself holding iteration 2 of another
  // saved loop, gives keys {4, 2}. If the outer loop is not saved, the keys are {2}. An answer
  // outside loops gives an empty list. The orders, when asked for, run parallel to the keys.
  CListe its;
  m.EstReponseDansBoucles(slot, its);
  keys.clear();
  if (orders) orders->clear();
  for (auto it = its.rbegin(); it != its.rend(); ++it) {
    const CReponse& ir = m.GetReponse(*it);
    if (!q.GetQuestion(ir.GetQuestionIndex()).m_storageFlag) continue;
    keys.push_back(ir.m_iterationCode);
    if (orders) orders->push_back(ir.m_iterationOrder);
  }
}

}  // namespace

CDBStructureAdo::CDBStructureAdo(std::string connection) : CDBStructureServer(std::move(connection), 0) {}
CDBStructureAdo::~CDBStructureAdo() = default;

// The survey number is padded to at least four digits and not cut: survey 12, table 3 gives
// "Nuvra0012Reponse3", survey 12345 gives "Nuvra12345Reponse3". Tables are found again by this
// name alone, so changing the format would hide existing interviews.
std::string CDBStructureAdo::GetTableName(std::int32_t surveyId, int n) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Nuvra%04ldReponse%d", static_cast<long>(surveyId), n);
  return buf;
}

// The quotes keep a semicolon in the path from ending the Data Source value; the share mode lets
// other programs keep the file open.
std::string CDBStructureAdo::GetQesConnectionString(const std::string& path) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"" + path + "\";Mode=Share Deny None";
}

// Everything tied to the former connection goes first. The prepared inserts are dropped before
// m_db, since they were prepared on that connection.
bool CDBStructureAdo::Open(bool readOnly) {
  m_readOnly = readOnly;
  m_qes.reset();
  m_facade.reset();
  m_inserts.clear();
  m_db.reset();
  std::string odbcText;
  try {
    odbcText = platform::jet::Database::OdbcText(m_connection);
  } catch (const platform::jet::JetError& e) {
    return Fail(StoreText("Impossible d'ouvrir la base de l'enquête : ",
                          "Cannot open the survey database: ") +
                e.what());
  }
  // An empty ODBC text marks a connection string that names a questionnaire file rather than a
  // server.
  if (odbcText.empty()) {
    // A questionnaire file: its own store over its "NUV Reponse<n>" tables.
    std::string path;
    // The connection is opened read-only just to learn the path and is closed at the end of the
    // statement, before the file's own store opens it.
    try {
      path = platform::jet::Database::OpenConnection(m_connection, true).Path();
    } catch (const platform::jet::JetError& e) {
      return Fail(StoreText("Impossible d'ouvrir la base de l'enquête : ",
                            "Cannot open the survey database: ") +
                  e.what());
    }
    m_qes = std::make_unique<CDBStructure>(path);
    // The error text has to be copied before the reset destroys its owner. m_qes must not stay set
    // after a failure, because the other methods take a set m_qes as an open questionnaire file.
    if (!m_qes->Open(readOnly)) {
      Fail(m_qes->GetLastError());
      m_qes.reset();
      return false;
    }
    return true;
  }
  return OpenServer(readOnly);
}

// The argument is evaluated first, so the file store has already set its error when it is copied.
// After a success the previous error text stays.
bool CDBStructureAdo::Forwarded(bool ok) {
  if (!ok) m_lastError = m_qes->GetLastError();
  return ok;
}

// The store keeps ownership of what it returns: the pointer is good until the next Open or the
// store's end. For a server the connection is separate from m_db, opened at the first request and
// reused; null means that opening failed and the error is set.
platform::jet::Database* CDBStructureAdo::GetConnection() {
  if (m_qes) return &m_qes->GetDatabase();
  if (!m_facade) {
    try {
      m_facade = std::make_unique<platform::jet::Database>(
          platform::jet::Database::OpenConnection(m_connection, m_readOnly));
    } catch (const platform::jet::JetError& e) {
      Fail(StoreText("Impossible d'ouvrir la base de l'enquête : ",
                     "Cannot open the survey database: ") +
           e.what());
      return nullptr;
    }
  }
  return m_facade.get();
}

bool CDBStructureAdo::IsExistingTable(std::string_view name) {
  if (m_qes) return Forwarded(m_qes->IsExistingTable(name));
  return CDBStructureServer::IsExistingTable(name);
}

// Gives the column type for SQLite or for SQL Server, where the N types hold Unicode text.
// FieldTypeOf has to map each result back to an equivalent field type.
std::string CDBStructureAdo::ColumnType(const FieldDef& f) const {
  const bool sqlite = IsSqlite();
  switch (f.type) {
    case FieldType::Long:
      return "INTEGER";
    case FieldType::Integer:
    case FieldType::Boolean:
      return "SMALLINT";
    case FieldType::Double:
    case FieldType::Date:
      return sqlite ? "DOUBLE" : "FLOAT";
    case FieldType::Text:
      // A declared length of zero is not valid on SQL Server, so a text field without a size gets
      // a length of 1.
      return (sqlite ? "VARCHAR(" : "NVARCHAR(") + std::to_string(std::max(1, f.size)) + ")";
    default:
      return sqlite ? "TEXT" : "NVARCHAR(MAX)";
  }
}

// Builds the whole statement from the plan's table. Key columns are NOT NULL, as a primary key
// requires; the answer columns accept Null, which reads back as no answer. The caller must hold
// the transaction that undoes a half-made structure.
bool CDBStructureAdo::CreateServerTable(int n, const platform::jet::TableDef& t) {
  std::string ddl = "CREATE TABLE " + QuoteName(GetTableName(m_surveyId, n)) + " (";
  const int keyCount = KeyCount(t);
  for (std::size_t c = 0; c < t.fields.size(); ++c)
    ddl += QuoteName(ServerName(t.fields[c])) + " " + ColumnType(t.fields[c]) +
           (static_cast<int>(c) < keyCount ? " NOT NULL" : "") + ", ";
  // Each column above ends with a comma and a space, so this clause can follow directly. With two
  // keys it names both: the same interview may have several rows here, but one per iteration code.
  ddl += "PRIMARY KEY (";
  for (int k = 1; k <= keyCount; ++k) ddl += (k > 1 ? ", " : "") + QuoteName(nuv::qes::KeyName(k));
  ddl += "))";
  return Run(ddl, {});
}

// Tables are probed from number 1 up to the first one missing, so the numbers must be consecutive:
// with tables 1, 2 and 4 only 1 and 2 are returned. A survey without tables gives true and an
// empty list, which the callers treat as a new survey.
bool CDBStructureAdo::ReadServerTables(std::vector<nuv::qes::CFileTable>& file) {
  file.clear();
  for (int n = 1;; ++n) {
    const std::string name = GetTableName(m_surveyId, n);
    bool exists = false;
    platform::odbc::Error e;
    if (!m_db->TableExists(name, exists, e)) return Fail(e.Text());
    if (!exists) return true;
    platform::odbc::Result r;
    // The condition is false for any row: the query brings back the column descriptions without
    // reading interviews.
    if (!m_db->Query("SELECT * FROM " + QuoteName(name) + " WHERE 1 = 0", {}, r, e))
      return Fail(e.Text());
    nuv::qes::CFileTable t;
    t.number = n;
    for (const auto& c : r.columns) {
      std::int32_t id = 0;
      int k = 0;
      // Server names are turned back into the names the questionnaire file uses, since the planner
      // works with those; a name that is not an answer field is kept as it is.
      std::string plain = ParseServerFieldName(c.name, id, k) ? nuv::qes::FieldName(id, k) : c.name;
      t.fields.push_back(FieldDef(plain, FieldTypeOf(c)));
      if (t.fields.back().type == FieldType::Text) t.fields.back().size = static_cast<int>(c.size);
    }
    t.keyCount = 0;
    // Unlike KeyCount, this search does not depend on the column order. It stops at the first key
    // number missing.
    while (std::any_of(t.fields.begin(), t.fields.end(), [&](const FieldDef& f) {
      return f.name == nuv::qes::KeyName(t.keyCount + 1);
    }))
      ++t.keyCount;
    file.push_back(std::move(t));
  }
}

// The cache is recognised by the questionnaire's address, not its content: after the same object
// has been changed, m_plan must be reset or the old placement goes on being used.
// VerifyResponseStructure and ReadDataStructure do so.
bool CDBStructureAdo::LoadPlan(CQuestionnaire& q, bool forWrite) {
  if (m_plan && m_planFor == &q) return true;
  m_plan.reset();
  std::vector<nuv::qes::CFileTable> file;
  if (!ReadServerTables(file)) return false;
  // Without tables there is nothing to plan on; only VerifyResponseStructure creates them.
  if (file.empty())
    return Fail(StoreText("La structure de réponse n'est pas vérifiée.",
                          "The response structure has not been checked."));
  nuv::qes::CIncrementalPlan placed = nuv::qes::PlanIncrementalPlacement(file, q);
  // An answer without its field would be lost: writes wait for the check.
  if (forWrite && (!placed.newTables.empty() || !placed.fields.empty()))
    return Fail(
        "La structure de réponse de l'enquête n'est pas à jour avec le questionnaire : vérifiez-la "
        "d'abord.");
  // The plan describes the tables as they are on the server, not as the planner would like them.
  // Reading may therefore go on with fields missing: their columns are not found and the answers
  // count as not given.
  auto plan = std::make_unique<nuv::qes::CResponsePlan>();
  for (auto& t : file) {
    platform::jet::TableDef d;
    d.name = GetTableName(m_surveyId, t.number);
    d.fields = std::move(t.fields);
    plan->tables.push_back(std::move(d));
  }
  plan->elements = std::move(placed.elements);
  // Readers and writers index elements by question number, so the list must have one entry per
  // question.
  plan->elements.resize(static_cast<std::size_t>(q.GetNbreQuestion()));
  m_plan = std::move(plan);
  m_planFor = &q;
  // WriteMasque compares this number with that of its prepared inserts, whose column lists come
  // from the plan, and prepares them again after a change.
  ++m_planGeneration;
  return true;
}

// A field whose question changed kind: every stored value converted as the
// questionnaire file's store does it, or the whole check refused.
bool CDBStructureAdo::RetypeServerField(int n, const CQuestion& question, const FieldDef& want,
                                        int keyCount) {
  // Values are all read and converted in memory before the column is touched, so a single answer
  // without an equivalent stops the change with the data intact. Only then is the column dropped,
  // added again with the new type and refilled. The caller's transaction covers these statements.
  const std::string table = QuoteName(GetTableName(m_surveyId, n));
  const std::string column = QuoteName(ServerName(want));
  std::string keys, where;
  for (int k = 1; k <= keyCount; ++k) {
    keys += QuoteName(nuv::qes::KeyName(k)) + ",";
    where += std::string(k > 1 ? " AND " : "") + QuoteName(nuv::qes::KeyName(k)) + " = ?";
  }
  platform::odbc::Result r;
  platform::odbc::Error e;
  // The keys come first and the old value last in each row; the conversion takes back() and the
  // update takes the rest as its keys.
  if (!m_db->Query("SELECT " + keys + column + " FROM " + table, {}, r, e)) return Fail(e.Text());
  const bool date = question.GetTypeQuestion() == nuv::kTypeDate && !question.EstBoucle();
  std::vector<Value> converted(r.rows.size());
  std::size_t refused = 0;
  for (std::size_t i = 0; i < r.rows.size(); ++i)
    if (!nuv::qes::detail::ConvertAnswer(r.rows[i].back(), want.type, date, converted[i]))
      ++refused;
  if (refused)
    return Fail("La question « " + question.GetShortcut() + " » (" +
                std::to_string(question.GetCodeQuestion()) + "), champ « " + want.name +
                " », ne peut pas changer de type : " + std::to_string(refused) +
                " interview(s) ont une réponse sans équivalent dans le nouveau type.");
  if (!Run("ALTER TABLE " + table + " DROP COLUMN " + column, {})) return false;
  if (!Run("ALTER TABLE " + table + " ADD " + column + " " + ColumnType(want), {})) return false;
  const std::string update = "UPDATE " + table + " SET " + column + " = ? WHERE " + where;
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    // The new column already holds Null in each row, so there is nothing to write.
    if (converted[i].IsNull()) continue;
    // Parameters follow the markers: the value, then the keys. With two keys, a row {12, 3, "45"}
    // converted to a number gives {45, 12, 3}, for SET column = 45 where the keys are 12 and 3.
    std::vector<Value> params{converted[i]};
    params.insert(params.end(), r.rows[i].begin(), r.rows[i].end() - 1);
    if (!Run(update, params)) return false;
  }
  return true;
}

// Creates the tables of a new survey or adds to existing ones, in one transaction with the stored
// questionnaire. The questionnaire in memory receives its table numbers only after the commit, so
// a failed check does not leave it pointing at tables that were rolled back.
bool CDBStructureAdo::VerifyResponseStructure(CQuestionnaire& q) {
  if (m_qes) return Forwarded(m_qes->VerifyResponseStructure(q));
  if (!RequireOpen(true)) return false;
  m_plan.reset();
  std::vector<nuv::qes::CFileTable> file;
  if (!ReadServerTables(file)) return false;
  platform::odbc::Error e;
  if (!m_db->BeginTrans(e)) return Fail(e.Text());
  // The rollback has its own error object and does not report it: the message that matters is the
  // one already set by the step that failed. It returns false so that callers can return it
  // directly.
  auto rollback = [&] {
    platform::odbc::Error ignored;
    m_db->Rollback(ignored);
    m_plan.reset();
    return false;
  };
  if (file.empty()) {
    // A new survey: the whole placement.
    nuv::qes::CResponsePlan plan = nuv::qes::PlanResponseTables(q);
    for (std::size_t i = 0; i < plan.tables.size(); ++i)
      if (!CreateServerTable(static_cast<int>(i + 1), plan.tables[i])) return rollback();
    // The XML is written before the placement is applied to q, so table numbers cannot be relied
    // on in it; ReadDataStructure works them out again from the server's tables.
    if (!SaveDataStructure(q)) return rollback();
    if (!m_db->CommitTrans(e)) {
      Fail(e.Text());
      return rollback();
    }
    nuv::qes::ApplyPlacement(plan, q);
  } else {
    // Tables hold interviews: fields are only added or re-typed, never moved.
    nuv::qes::CIncrementalPlan placed = nuv::qes::PlanIncrementalPlacement(file, q);
    for (const auto& t : placed.newTables) {
      // The planner names a table as the questionnaire file does: "NUV Reponse4" gives 4, from
      // which the server name is built. A name without a usable number takes the one after the
      // existing tables.
      int n = 0;
      if (std::sscanf(t.name.c_str(), "NUV Reponse%d", &n) != 1 || n <= 0)
        n = static_cast<int>(file.size()) + 1;
      if (!CreateServerTable(n, t)) return rollback();
    }
    for (const auto& f : placed.fields) {
      if (f.retype) {
        // The update inside needs the key count of this very table: with too few keys its WHERE
        // would match the rows of several iterations and overwrite them with one value.
        int keyCount = 1;
        for (const auto& t : file)
          if (t.number == f.table) keyCount = t.keyCount;
        if (!RetypeServerField(f.table, q.GetQuestion(f.question), f.def, keyCount))
          return rollback();
      } else if (!Run("ALTER TABLE " + QuoteName(GetTableName(m_surveyId, f.table)) + " ADD " +
                          QuoteName(ServerName(f.def)) + " " + ColumnType(f.def),
                      {})) {
        return rollback();
      }
    }
    if (!SaveDataStructure(q)) return rollback();
    if (!m_db->CommitTrans(e)) {
      Fail(e.Text());
      return rollback();
    }
    nuv::qes::ApplyPlacement(placed, q);
  }
  // The plan is rebuilt from the tables just committed. Asking for write access makes this a last
  // test too: it fails if the planner still finds a field or table to add.
  m_plan.reset();
  return LoadPlan(q, true);
}

std::string CDBStructureAdo::GetDataStructureTableName(std::int32_t surveyId) {
  return "NUVDataStructure" + std::to_string(surveyId);
}

// The questionnaire as its XML document, one row, replaced at every check
// (inside the check's transaction).
bool CDBStructureAdo::SaveDataStructure(CQuestionnaire& q) {
  const std::string table = QuoteName(GetDataStructureTableName(m_surveyId));
  bool exists = false;
  platform::odbc::Error e;
  if (!m_db->TableExists(GetDataStructureTableName(m_surveyId), exists, e)) return Fail(e.Text());
  if (!exists &&
      !Run("CREATE TABLE " + table + " ([Version] INTEGER NOT NULL PRIMARY KEY, [Questionnaire] " +
               (IsSqlite() ? "TEXT" : "NVARCHAR(MAX)") + " NOT NULL)",
           {}))
    return false;
  // The insert runs only if the delete succeeded. The version written here is the one
  // ReadDataStructure selects, so the two must change together.
  return Run("DELETE FROM " + table, {}) &&
         Run("INSERT INTO " + table + " ([Version],[Questionnaire]) VALUES (?,?)",
             {Value::Long(1), Value::Text(q.GetQuestionsAsXMLText(true, true))});
}

bool CDBStructureAdo::ReadDataStructure(CQuestionnaire& q) {
  if (m_qes) {
    // The file's own questionnaire, as the tools program reads it.
    if (q.ReadFromQesFormat(m_qes->GetPath(), true, true, true, true, false)) return true;
    return Fail(q.GetLastError());
  }
  if (!RequireOpen(false)) return false;
  const std::string name = GetDataStructureTableName(m_surveyId);
  bool exists = false;
  platform::odbc::Error e;
  if (!m_db->TableExists(name, exists, e)) return Fail(e.Text());
  // A survey whose structure was not checked through this store has no such table, and its
  // questionnaire cannot be rebuilt from the server.
  if (!exists)
    return Fail("La base ne contient pas la structure de l'enquête " + std::to_string(m_surveyId) +
                ".");
  platform::odbc::Result r;
  if (!m_db->Query("SELECT [Questionnaire] FROM " + QuoteName(name) + " WHERE [Version] = 1", {}, r,
                   e))
    return Fail(e.Text());
  if (r.rows.empty() || r.rows[0].empty() || r.rows[0][0].IsNull())
    return Fail("La structure de l'enquête " + std::to_string(m_surveyId) + " est vide.");
  CMarkup xml;
  if (!xml.SetDoc(r.rows[0][0].ToText()) || !q.FromXML(xml))
    return Fail("La structure de l'enquête " + std::to_string(m_surveyId) +
                " est illisible : " + q.GetLastError());
  // The table numbers come from the server's own tables.
  m_plan.reset();
  // q may be the very object the cached plan was made for, now filled with other questions, hence
  // the reset before this call. Read access is enough: a survey that still lacks fields can be
  // opened, though not written to.
  if (!LoadPlan(q, false)) return false;
  nuv::qes::ApplyPlacement(*m_plan, q);
  return true;
}

bool CDBStructureAdo::WriteMasque(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t& id,
                                  std::int32_t seed, std::int32_t agent, bool completed, bool flag,
                                  const std::vector<CObjet*>& objects,
                                  const CResponseTableList* touched) {
  // All rows are first built in memory, so an answer that cannot be placed is refused before the
  // server is changed. The server part then replaces the interview's rows in all tables, whatever
  // `touched` names.
  if (m_qes)
    return Forwarded(m_qes->WriteMasque(q, m, id, seed, agent, completed, flag, objects, touched));
  if (!RequireOpen(true) || !LoadPlan(q, true)) return false;
  const nuv::qes::CResponsePlan& plan = *m_plan;
  // Each table's rows: iteration keys -> values by plan field.
  std::vector<std::map<std::vector<std::int32_t>, std::vector<Value>>> rows(plan.tables.size());
  // Finds the row for these iteration codes or creates it with its keys, its order and the empty
  // mark in the whole-number answer fields; other fields start as Null. The first column waits for
  // the interview number, not known yet. References into a std::map stay valid when later rows are
  // added.
  auto rowOf = [&](int table, const std::vector<std::int32_t>& keys,
                   std::int16_t order) -> std::vector<Value>& {
    auto& byKeys = rows[static_cast<std::size_t>(table - 1)];
    auto it = byKeys.find(keys);
    if (it != byKeys.end()) return it->second;
    const auto& t = plan.tables[static_cast<std::size_t>(table - 1)];
    std::vector<Value> row(t.fields.size());
    int keyCount = KeyCount(t);
    for (std::size_t c = 0; c < t.fields.size(); ++c) {
      const FieldDef& f = t.fields[c];
      std::int32_t qid;
      int k;
      // Column 0 is the interview number, so column c takes keys[c - 1]: keys {4, 2} go to columns
      // 1 and 2. The number of keys must have been compared with the table's before this runs.
      if (static_cast<int>(c) >= 1 && static_cast<int>(c) < keyCount)
        row[c] = Value::Long(keys[c - 1]);
      else if (f.name == "Ordre")
        row[c] = Value::Int16(order);
      else if (nuv::qes::ParseFieldName(f.name, qid, k) && f.type == FieldType::Long)
        row[c] = Value::Long(nuv::qes::kCodeEmptySlot);
    }
    return byKeys.emplace(keys, std::move(row)).first->second;
  };
  // The first table gets its row even when nothing was answered: it carries the seed, agent and
  // times, and ReadMasque reports an interview without it as nonexistent.
  rowOf(1, {}, 0);
  std::vector<std::int32_t> keys;
  std::vector<std::int16_t> orders;
  // Inside an unsaved loop one field serves every iteration: the first
  // answered one is written, and the others must agree with it.
  std::map<std::pair<int, std::vector<std::int32_t>>, int> written;
  for (int s = 0; s < m.GetNbreReponse(); ++s) {
    const CReponse& r = m.GetReponse(s);
    if (r.IsIteration() || r.GetQuestionIndex() < 0 || r.GetQuestionIndex() >= q.GetNbreQuestion())
      continue;
    // A response skipped here leaves the empty mark, or no row at all for its iteration, and reads
    // back as not reached.
    const auto& e = plan.elements[static_cast<std::size_t>(r.GetQuestionIndex())];
    if (e.table <= 0 || !r.EstTypeReponseLisible()) continue;
    const CQuestion& question = q.GetQuestion(r.GetQuestionIndex());
    SavedKeys(m, q, s, keys, &orders);
    const auto& t = plan.tables[static_cast<std::size_t>(e.table - 1)];
    if (static_cast<int>(keys.size()) != KeyCount(t) - 1)
      return Fail("La question " + QuestionName(question) +
                  " n'a pas de place dans la structure de réponse.");
    // Example: iterations 1 and 2 of an unsaved loop give the same question the same keys, so the
    // second finds the first's entry. Equal codes and text are passed over; a difference stops the
    // save, because the single field could hold just one of them.
    auto [seen, first] = written.emplace(std::make_pair(r.GetQuestionIndex(), keys), s);
    if (!first) {
      const CReponse& before = m.GetReponse(seen->second);
      if (before.m_codes != r.m_codes || before.m_text != r.m_text)
        return Fail("La question " + QuestionName(question) +
                    " a des réponses différentes selon les itérations d'une boucle non sauvegardée "
                    ": une seule "
                    "peut être enregistrée.");
      continue;
    }
    // The order is that of the innermost saved iteration. It is used only when the row is created,
    // so later questions of the same iteration do not change it.
    std::vector<Value>& row = rowOf(e.table, keys, orders.empty() ? 0 : orders.back());
    // A name the table lacks writes nothing and gives no error; LoadPlan's refusal of an
    // incomplete structure is what keeps answers from being lost here.
    auto put = [&](int k, Value v) {
      const std::string name = nuv::qes::FieldName(question.GetCodeQuestion(), k);
      for (std::size_t c = 0; c < t.fields.size(); ++c)
        if (t.fields[c].name == name) row[c] = std::move(v);
    };
    // Field 0 holds the duration and also tells that the question was answered: ReadMasque takes
    // any value but Null and the empty mark as an answer.
    put(0, Value::Long(r.m_duration));
    switch (KindOf(question)) {
      case Kind::closed:
      case Kind::loopItems:
        // Codes {5, 9} go to fields 1 and 2; the remaining code fields keep the empty mark set by
        // rowOf.
        for (std::size_t k = 0; k < r.m_codes.size(); ++k)
          put(static_cast<int>(k + 1), Value::Long(r.m_codes[k]));
        break;
      case Kind::number: {
        double v = nuv::qes::kRealNoValue;
        // The second parser is tried only on what the first refuses. If both fail, v is set again,
        // since a failed parse may have changed it; an empty text keeps the no-value number too.
        if (!r.m_text.empty() && !ParseNumber(r.m_text, v) &&
            !CStaticTools::EstDouble(r.m_text, v, true))
          v = nuv::qes::kRealNoValue;
        put(1, Value::Double(v));
        break;
      }
      case Kind::date: {
        double v = nuv::qes::kRealNoValue;
        if (!r.m_text.empty() && !nuv::qes::detail::ParseStoredDate(r.m_text, v))
          v = nuv::qes::kRealNoValue;
        put(1, Value::Double(v));
        break;
      }
      case Kind::text:
        put(1, Value::Text(r.m_text));
        break;
      case Kind::loopCounter:
        // Only the count is stored: three codes give 3.
        put(1, Value::Double(static_cast<double>(r.m_codes.size())));
        break;
    }
  }
  platform::odbc::Error err;
  auto rollback = [&] {
    platform::odbc::Error ignored;
    m_db->Rollback(ignored);
    return false;
  };
  // A new interview's number comes from the server's counter in the same
  // transaction, so two agents saving at once get two numbers; only an
  // interview saved again has rows to replace.
  std::int32_t number = id;
  // Any id of zero or less asks for a new number. A positive id is kept and its rows are replaced.
  const bool fresh = number <= 0;
  if (!nuv::store::server::BeginInterviewWrite(*m_db, fresh, GetTableName(m_surveyId, 1), "Cle1",
                                               number, m_lastError))
    return false;
  for (std::size_t i = 0; i < plan.tables.size(); ++i) {
    const auto& t = plan.tables[i];
    const std::string name = QuoteName(GetTableName(m_surveyId, static_cast<int>(i + 1)));
    // The old rows go in the same transaction as the new ones, so a failure further on brings them
    // back. They must go first, or the inserts would collide with their primary keys.
    if (!fresh && !Run("DELETE FROM " + name + " WHERE [Cle1] = ?", {number})) return rollback();
    // The inserts are kept by table position from one interview to the next. A new plan may have
    // other columns, so all of them are dropped with it.
    if (m_insertsGeneration != m_planGeneration) {
      m_inserts.clear();
      m_insertsGeneration = m_planGeneration;
    }
    if (m_inserts.size() <= i) m_inserts.resize(i + 1);
    // An insert is prepared only when its table first has a row to write. Its markers follow the
    // plan's field order, the same order in which rowOf lays out the values.
    if (!m_inserts[i] && !rows[i].empty()) {
      std::string insert = "INSERT INTO " + name + " (", marks;
      for (std::size_t c = 0; c < t.fields.size(); ++c) {
        insert += (c ? "," : "") + QuoteName(ServerName(t.fields[c]));
        marks += c ? ",?" : "?";
      }
      insert += ") VALUES (" + marks + ")";
      auto prepared = std::make_unique<platform::odbc::Statement>();
      if (!prepared->Prepare(*m_db, insert, err)) {
        Fail(err.Text());
        return rollback();
      }
      m_inserts[i] = std::move(prepared);
    }
    for (auto& entry : rows[i]) {
      auto& row = entry.second;  // a plain reference: clang 14 lambdas cannot capture bindings
      // The number is known only once the transaction has begun, so each row gets it here, just
      // before its insert.
      row[0] = Value::Long(number);
      if (i == 0) {
        auto set = [&](const char* column, Value v) {
          for (std::size_t c = 0; c < t.fields.size(); ++c)
            if (t.fields[c].name == column) row[c] = std::move(v);
        };
        set("CodeEnqueteur", Value::Long(agent));
        set("DebutInterview", TimeValue(m.GetStartTime()));
        set("FinInterview", TimeValue(m.GetEndTime()));
        set("Seed", Value::Long(seed));
        set("CallId", Value::Long(m.GetCallId()));
        set("IPAddress", Value::Text(CStaticTools::Left(m.GetIPAddress(), 15)));
        set("Completed", Value::Int16(completed ? 1 : 0));
        set("LanguageId",
            m.GetLanguage() ? Value::Long(static_cast<std::int32_t>(m.GetLanguage())) : Value());
        set("VersionId", m.GetStartVersion() ? Value::Long(m.GetStartVersion()) : Value());
      }
      if (!m_inserts[i]->Run(row, err)) {
        Fail(err.Text());
        return rollback();
      }
    }
  }
  if (!m_db->CommitTrans(err)) {
    Fail(err.Text());
    return rollback();
  }
  // The caller's id and the interview change only after the commit. After a failure a new
  // interview still has its old id and can be saved again as new.
  id = number;
  m.SetInterviewId(number);
  m.SetSeed(seed);
  m.SetAgentId(agent);
  m.SetCompleted(completed);
  return true;
}

// Reads the tables in number order. The first gives the interview's head and the index of its
// response slots; each row then finds its slots by question and iteration codes, the same pair
// WriteMasque uses.
bool CDBStructureAdo::ReadMasque(CMasqueSaisie& m, std::int32_t id, bool integrate) {
  if (m_qes) return Forwarded(m_qes->ReadMasque(m, id, integrate));
  if (!RequireOpen(false)) return false;
  CQuestionnaire* q = m.GetQuestionnaire();
  if (!q) return Fail("no questionnaire");
  if (!LoadPlan(*q, false)) return false;
  const nuv::qes::CResponsePlan& plan = *m_plan;
  const std::string missing = "L'interview " + std::to_string(id) + " n'existe pas.";
  std::map<std::pair<int, std::vector<std::int32_t>>, int> slots;
  std::vector<std::int32_t> keys;
  bool created = false;
  for (std::size_t i = 0; i < plan.tables.size(); ++i) {
    const auto& t = plan.tables[i];
    const int keyCount = KeyCount(t);
    platform::odbc::Result res;
    platform::odbc::Error e;
    if (!m_db->Query("SELECT * FROM " +
                         QuoteName(GetTableName(m_surveyId, static_cast<int>(i + 1))) +
                         " WHERE [Cle1] = ?",
                     {id}, res, e))
      return Fail(e.Text());
    auto col = [&](const std::string& plain) { return res.ColumnIndex(plain); };
    if (i == 0) {
      if (res.rows.empty()) return Fail(missing);
      nuv::store::server::ReadInterviewHead(m, id, res, kAdoInterviewColumns);
      created = true;
      // Slots are indexed once, from the first table, after its head has been read. The keys are
      // computed by SavedKeys as for writing, so the two sides agree.
      for (int s = 0; s < m.GetNbreReponse(); ++s) {
        const CReponse& r = m.GetReponse(s);
        if (r.IsIteration()) continue;
        SavedKeys(m, *q, s, keys);
        slots.emplace(std::make_pair(r.GetQuestionIndex(), keys),
                      s);  // the first iteration of an unsaved loop
      }
    }
    for (const auto& row : res.rows) {
      keys.clear();
      for (int k = 2; k <= keyCount; ++k) {
        // Key 1 is the interview number, so the iteration codes start at key 2: a row with keys
        // 12, 4, 2 gives {4, 2}.
        int at = col(nuv::qes::KeyName(k));
        keys.push_back(at >= 0 ? row[static_cast<std::size_t>(at)].ToLong(0) : 0);
      }
      for (int qi = 0; qi < q->GetNbreQuestion(); ++qi) {
        const auto& e = plan.elements[static_cast<std::size_t>(qi)];
        if (e.table != static_cast<int>(i + 1)) continue;
        auto it = slots.find({qi, keys});
        // A stored iteration that the questionnaire no longer has finds no slot; its row is passed
        // over without an error.
        if (it == slots.end()) continue;
        const CQuestion& question = q->GetQuestion(qi);
        // Columns are looked up by server name, so their order in the table does not matter. A
        // missing column gives Null.
        auto field = [&](int k) {
          int at = col(GetSQLFieldName(question.GetCodeQuestion(), k));
          return at >= 0 ? row[static_cast<std::size_t>(at)] : Value();
        };
        CReponse& r = *m.GetAdrReponse(it->second);
        Value d0 = field(0);
        bool answered =
            !d0.IsNull() && d0.ToLong(nuv::qes::kCodeEmptySlot) != nuv::qes::kCodeEmptySlot;
        r.m_codes.clear();
        r.m_text.clear();
        switch (KindOf(question)) {
          case Kind::closed:
          case Kind::loopItems:
            for (int k = 1; k <= nuv::qes::CodeFieldCount(question); ++k) {
              Value v = field(k);
              // Empty marks are left out, so the codes close up: 5, empty, 9 reads as {5, 9}.
              if (!v.IsNull() && v.ToLong(nuv::qes::kCodeEmptySlot) != nuv::qes::kCodeEmptySlot)
                r.m_codes.push_back(v.ToLong(0));
            }
            break;
          case Kind::number:
          case Kind::date:
          case Kind::loopCounter:
            // An unanswered loop counter is left before its number is read; the other numeric
            // kinds are read anyway and emptied below when field 0 says there was no answer.
            if (KindOf(question) == Kind::loopCounter && !answered) break;
            if (std::string why; !nuv::store::server::ReadStoredNumber(m, it->second, question, id, field(1), r, why))
              return Fail(why);
            break;
          case Kind::text:
            r.m_text = field(1).ToText();
            break;
        }
        r.m_state = answered ? CReponse::kStored : CReponse::kNotReached;
        // A negative duration other than the empty mark still counts as an answer, with a duration
        // of 0.
        r.m_duration = answered ? std::max(d0.ToLong(0), 0) : 0;
        // Field 0 decides alone: values left in the other fields of an unanswered question are not
        // kept.
        if (!answered) {
          r.m_codes.clear();
          r.m_text.clear();
        }
      }
    }
  }
  if (!created) return Fail(missing);
  nuv::store::server::FollowLoopAnswers(m, *q);
  return true;
}

bool CDBStructureAdo::GetInterviewIds(std::vector<std::int32_t>& ids,
                                      std::vector<std::int32_t>& seeds,
                                      std::vector<std::int32_t>& agents,
                                      std::vector<std::uint8_t>& completed) {
  if (m_qes) return Forwarded(m_qes->GetInterviewIds(ids, seeds, agents, completed));
  std::vector<CInterviewTime> starts, ends;
  // Uses the detailed reading and drops the times, so both lists give the same interviews in the
  // same order.
  return GetInterviewDetails(ids, seeds, agents, completed, starts, ends);
}

bool CDBStructureAdo::GetInterviewDetails(std::vector<std::int32_t>& ids,
                                          std::vector<std::int32_t>& seeds,
                                          std::vector<std::int32_t>& agents,
                                          std::vector<std::uint8_t>& completed,
                                          std::vector<CInterviewTime>& starts,
                                          std::vector<CInterviewTime>& ends) {
  if (m_qes)
    return Forwarded(m_qes->GetInterviewDetails(ids, seeds, agents, completed, starts, ends));
  // The lists are emptied before the connection is tested, so a closed store does not leave the
  // caller with earlier results. The six lists stay parallel: index i is the same interview in
  // each.
  ids.clear();
  seeds.clear();
  agents.clear();
  completed.clear();
  starts.clear();
  ends.clear();
  if (!RequireOpen(false)) return false;
  platform::odbc::Cursor c;
  platform::odbc::Error e;
  if (!m_db->Execute(
          "SELECT [Cle1],[Seed],[CodeEnqueteur],[Completed],[DebutInterview],[FinInterview] FROM " +
              QuoteName(GetTableName(m_surveyId, 1)) + " ORDER BY [Cle1]",
          {}, c, e))
    return Fail(e.Text());
  std::vector<Value> row;
  while (c.Next(row, e)) {
    // The positions follow the SELECT list above; a change there must be made here too.
    ids.push_back(GetFieldValueAsLong(row[0]));
    seeds.push_back(GetFieldValueAsLong(row[1]));
    agents.push_back(GetFieldValueAsLong(row[2]));
    completed.push_back(GetFieldValueAsBool(row[3]) ? 1 : 0);
    starts.push_back(ReadTime(row[4]));
    ends.push_back(ReadTime(row[5]));
  }
  // Next returns false both at the end and on an error; the description tells them apart. After an
  // error the lists hold the rows read so far.
  if (!e.description.empty()) return Fail(e.Text());
  return true;
}

bool CDBStructureAdo::DeleteInterview(std::int32_t id, CQuestionnaire& q) {
  if (m_qes) return Forwarded(m_qes->DeleteInterview(id, q));
  if (!RequireOpen(true)) return false;
  // Read access to the plan is enough, so an interview can be deleted while the structure still
  // waits for new fields.
  if (!LoadPlan(q, false)) return false;
  const auto& plan = *m_plan;
  platform::odbc::Error e;
  if (!m_db->BeginTrans(e)) return Fail(e.Text());
  long found = 0;
  for (std::size_t i = 0; i < std::max<std::size_t>(plan.tables.size(), 1); ++i) {
    long n = 0;
    if (!m_db->Run("DELETE FROM " + QuoteName(GetTableName(m_surveyId, static_cast<int>(i + 1))) +
                       " WHERE [Cle1] = ?",
                   {id}, e, &n)) {
      // The message is taken before the rollback, which is handed the same error object.
      Fail(e.Text());
      m_db->Rollback(e);
      return false;
    }
    // The first table has one row per interview, so its count tells whether the interview existed.
    // The commit comes before that test: rows with this number in the other tables are removed
    // even when the first had none.
    if (i == 0) found = n;
  }
  if (!m_db->CommitTrans(e)) return Fail(e.Text());
  if (found <= 0) return Fail(NoSuchInterview(std::to_string(id)));
  return true;
}

bool CDBStructureAdo::DeleteAllInterviews(CQuestionnaire& q) {
  if (m_qes) return Forwarded(m_qes->DeleteAllInterviews(q));
  if (!RequireOpen(true)) return false;
  if (!LoadPlan(q, false)) return false;
  const auto& plan = *m_plan;
  platform::odbc::Error e;
  if (!m_db->BeginTrans(e)) return Fail(e.Text());
  // Only the rows of the response tables go. The tables themselves and the stored questionnaire
  // stay, so new interviews can follow without another check.
  for (std::size_t i = 0; i < plan.tables.size(); ++i)
    if (!m_db->Run("DELETE FROM " + QuoteName(GetTableName(m_surveyId, static_cast<int>(i + 1))),
                   {}, e)) {
      Fail(e.Text());
      m_db->Rollback(e);
      return false;
    }
  if (!m_db->CommitTrans(e)) return Fail(e.Text());
  return true;
}

bool CDBStructureAdo::SetInterviewCompleted(std::int32_t id, bool completed) {
  if (m_qes) return Forwarded(m_qes->SetInterviewCompleted(id, completed));
  if (!RequireOpen(true)) return false;
  platform::odbc::Error e;
  long n = 0;
  if (!m_db->Run("UPDATE " + QuoteName(GetTableName(m_surveyId, 1)) +
                     " SET [Completed] = ? WHERE [Cle1] = ?",
                 {Value::Int16(completed ? 1 : 0), id}, e, &n))
    return Fail(e.Text());
  // SQLite and SQL Server count the rows matched, not those changed, so setting the state an
  // interview already has succeeds; zero means there is no such interview.
  if (n <= 0) return Fail(NoSuchInterview(std::to_string(id)));
  return true;
}

bool CDBStructureAdo::RunQueryAndReturnFirstField(std::string_view sql,
                                                  std::vector<std::int32_t>& values,
                                                  const std::vector<Value>& params) {
  if (m_qes) return Forwarded(m_qes->RunQueryAndReturnFirstField(sql, values, params));
  return CDBStructureServer::RunQueryAndReturnFirstField(sql, values, params);
}

// ---- Agents and semi-open texts ---------------------------------------------

bool CDBStructureAdo::GetAgentList(std::vector<std::int32_t>& ids,
                                   std::vector<std::string>& firstNames,
                                   std::vector<std::string>& surnames) {
  // For a questionnaire file Open leaves m_db empty, so this test has to come before the server
  // code here and in the methods below.
  if (m_qes) return Forwarded(m_qes->GetAgentList(ids, firstNames, surnames));
  return CDBStructureServer::GetAgentList(ids, firstNames, surnames);
}

bool CDBStructureAdo::AddAgent(std::int32_t& newId, std::string_view surname,
                               std::string_view firstName) {
  if (m_qes) return Forwarded(m_qes->AddAgent(newId, surname, firstName));
  return CDBStructureServer::AddAgent(newId, surname, firstName);
}

bool CDBStructureAdo::SaveAgent(std::int32_t id, std::string_view surname,
                                std::string_view firstName) {
  if (m_qes) return Forwarded(m_qes->SaveAgent(id, surname, firstName));
  return CDBStructureServer::SaveAgent(id, surname, firstName);
}

bool CDBStructureAdo::CreateAgent(std::int32_t id, std::string_view surname,
                                  std::string_view firstName) {
  if (m_qes) return Forwarded(m_qes->CreateAgent(id, surname, firstName));
  return CDBStructureServer::CreateAgent(id, surname, firstName);
}

bool CDBStructureAdo::VerifyAgentTable() {
  if (m_qes) return Forwarded(m_qes->VerifyAgentTable());
  return CDBStructureServer::VerifyAgentTable();
}

bool CDBStructureAdo::VerifySemiOpenTable(std::int32_t questionId) {
  if (m_qes) return Forwarded(m_qes->VerifySemiOpenTable(questionId));
  return CDBStructureServer::VerifySemiOpenTable(questionId);
}

bool CDBStructureAdo::LireModalitesSemiOuvertes(CQuestionnaire& q) {
  if (m_qes) return Forwarded(m_qes->LireModalitesSemiOuvertes(q));
  return CDBStructureServer::LireModalitesSemiOuvertes(q);
}

bool CDBStructureAdo::SaveSemiOpenResponses(const std::vector<CModalite*>& responses,
                                            CQuestionnaire& q) {
  if (m_qes) return Forwarded(m_qes->SaveSemiOpenResponses(responses, q));
  return CDBStructureServer::SaveSemiOpenResponses(responses, q);
}

bool CDBStructureAdo::ReadMasques(CMasqueSaisie& m,
                                  const std::function<bool(CMasqueSaisie&)>& each) {
  // With a questionnaire file, `each` comes under the file store's rule: it must not write through
  // that store during the pass.
  if (m_qes) return Forwarded(m_qes->ReadMasques(m, each));
  return CDBStructureServer::ReadMasques(m, each);
}
