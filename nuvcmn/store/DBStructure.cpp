/*
 * Creates, opens and upgrades the survey's database file, and maintains its properties, agents,
 * interview numbers and table definitions. The methods share one connection, m_db, which
 * RequireOpen opens on first need in the mode asked for. Changes made of several steps are passed
 * to Transaction as a lambda, so they succeed or fail together. Reads catch exceptions and either
 * give a default or hand them to Report, which records the failure and returns a value the caller
 * can return directly.
 */
#include "nuvcmn/store/DBStructure.h"
#include "platform/jet/Statement.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/InterviewLayout.h"
#include "nuvcmn/store/StoreInternal.h"

using namespace nuv::qes;
using namespace nuv::qes::detail;
using platform::jet::JetError;

CDBStructure::CDBStructure(std::string path) : m_path(std::move(path)) {
  InstallQuestionnaireReader();
}

void CDBStructure::InstallQuestionnaireReader() {
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
}

CDBStructure::~CDBStructure() { Close(); }

// Recordsets go before the connection they read through. The layout and the tokens are cleared as
// well, so nothing cached from this connection is used with the next one.
void CDBStructure::Close() {
  DropRecordsets();
  m_layout.reset();
  m_layoutKey.clear();
  m_structureTokens.clear();
  if (m_db.IsOpen()) m_db.Close();
}

void CDBStructure::DropRecordsets() { m_tables.clear(); }

// A Rollback that throws is ignored, so it does not replace a failure already being handled. The
// recordsets are dropped in both cases, since they can hold rows the rollback took back.
void CDBStructure::RollbackQuietly() {
  try {
    m_db.Rollback();
  } catch (...) {
  }
  DropRecordsets();
}

namespace {

// The file version the survey's header records; 0 when it cannot be read.
std::int32_t RecordedVersion(platform::jet::Database& db) {
  // Unlike GetFileVersion this neither opens the file nor reports: Report calls it while handling
  // a failure, and reporting from here would lead back into Report.
  try {
    if (!db.IsOpen() || !db.TableExists(kPropriete)) return 0;
    Recordset p = db.OpenRecordset(kPropriete);
    p.SetIndex(kPrimaryKey);
    return p.SeekKeys("=", 1) ? ParseVersionText(p.GetText("Version")) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

bool WrittenByANewerVersion(platform::jet::Database& db) {
  return RecordedVersion(db) > CQuestionnaire::kNewestFileVersion;
}

}  // namespace

// The user reads the case and the layer's words; the operation's name is
// the code's, not theirs. What this version cannot read in a file a newer
// version wrote is the newer version's, not damage.
bool CDBStructure::Report(const char*, const std::exception& e) {
  FailWith(e, m_path);
  const platform::jet::FailCase c = GetLastCase();
  // Only the unspecific cases can become kNewer; a failure with a more precise case, such as
  // kReadOnly, keeps it. The version comes last in the test, as it needs a query.
  if ((c == platform::jet::FailCase::kOther || c == platform::jet::FailCase::kDamaged) && WrittenByANewerVersion(m_db)) {
    const auto* j = dynamic_cast<const JetError*>(&e);
    const std::string detail = !j                                   ? std::string(e.what())
                               : CQuestionnaire::MessagesInFrench() ? platform::jet::texts::FrenchDescription(*j)
                                                                    : j->Truncated(255);
    return FailWithCase(platform::jet::FailCase::kNewer, m_path, {}, detail);
  }
  return false;
}

bool CDBStructure::RequireOpen(bool forWrite) {
  // A connection already open read-only is not reopened for writing here; the request fails with
  // kReadOnly. Open(false) called directly does close it and try again.
  if (!m_db.IsOpen() && !Open(!forWrite)) return false;
  if (forWrite && m_db.IsReadOnly())
    return FailWithCase(platform::jet::FailCase::kReadOnly, m_path, {}, {});
  return true;
}

bool CDBStructure::CreateDatabase(std::int32_t version) {
  Close();
  try {
    m_db = Database::Create(m_path);
  } catch (const std::exception& e) {
    return Report("CreateDatabase", e);
  }
  bool ok = Transaction("CreateDatabase", [&] {
    for (const auto& t : Catalogue()) m_db.CreateTable(t);
    Recordset p = m_db.OpenRecordset(kPropriete);
    p.AddNew();
    p.SetField("Cle", Value::Long(1));
    p.SetField("DateCreation", Value::Date(platform::jet::Now()));
    p.SetField("Version", Value::Text(VersionText(version)));
    p.Update();
    // The placeholder keeps the semi-open codes above 10.
    Recordset so = m_db.OpenRecordset(kSemiOuverte);
    so.AddNew();
    so.SetField("CodeReponseSO", Value::Long(kSemiOpenPlaceholder));
    so.SetField("CodeQuestion", Value::Long(0));
    so.SetField("LibelleSO", Value::Text(kSemiOpenPlaceholderText));
    so.SetField("Confirmed", Int16(0));
    so.SetField("CodeInto", Value::Long(0));
    so.Update();
  });
  if (!ok) {
    // A half-made file is not left behind. It is closed first, because an open file may not be
    // removable.
    m_db.Close();
    std::remove(m_path.c_str());
    return false;
  }
  UseDurableCommits();
  return true;
}

// Interviews are committed one by one: through the write-ahead log each
// commit is one sync and survives a power loss (the rollback journal took
// several and its last commit could roll back). Where the file system cannot
// share the log's index (a network share) the file keeps its journal.
void CDBStructure::UseDurableCommits() {
  try {
    m_db.UseWriteAheadLog();
  } catch (const std::exception&) {
    // The journal stays: commits are still whole.
  }
}

bool CDBStructure::Open(bool readOnly) {
  // A writable connection also serves a read-only request. Only the step from read-only to
  // writable closes the file and opens it again.
  if (m_db.IsOpen()) {
    if (readOnly || !m_db.IsReadOnly()) return true;
    Close();
  }
  try {
    m_db = Database::Open(m_path, readOnly);
  } catch (const std::exception& e) {
    return Report("Open", e);
  }
  // The open can succeed read-only although writing was asked for, so the mode is checked and the
  // file closed rather than left open in the wrong one.
  if (!readOnly && m_db.IsReadOnly()) {
    // A file made on Windows is read through the outside-file reader only.
    m_db.Close();
    return FailWithCase(platform::jet::FailCase::kReadOnly, m_path, {}, {});
  }
  if (!readOnly) UseDurableCommits();
  return true;
}

bool CDBStructure::MoveToMostRecentVersion(CQuestionnaire& q) {
  std::int32_t newest = CQuestionnaire::kNewestFileVersion;
  // A newer version's file is never written back to this version's layout.
  if (!RequireOpen(true)) return false;
  if (WrittenByANewerVersion(m_db)) return FailWithCase(platform::jet::FailCase::kNewer, m_path, {}, {});
  bool ok = Transaction("MoveToMostRecentVersion", [&] {
    // The upgrade only adds: absent tables are created, absent fields are added to existing
    // tables, and nothing is removed or retyped. Running it again on an upgraded file just writes
    // the version once more.
    for (const auto& t : Catalogue()) {
      if (!m_db.TableExists(t.name)) {
        m_db.CreateTable(t);
        continue;
      }
      platform::jet::TableDef have = m_db.GetTableDef(t.name);
      for (const auto& f : t.fields)
        if (!have.FindField(f.name)) m_db.AddField(t.name, f);
    }
    Recordset p = m_db.OpenRecordset(kPropriete);
    p.SetIndex(kPrimaryKey);
    if (p.SeekKeys("=", 1)) {
      p.Edit();
    } else {
      p.AddNew();
      p.SetField("Cle", Value::Long(1));
      p.SetField("DateCreation", Value::Date(platform::jet::Now()));
    }
    p.SetField("Version", Value::Text(VersionText(newest)));
    p.Update();
  });
  // The questionnaire takes the new version only after the file has it.
  if (ok) q.SetNewestFileVersion();
  return ok;
}

std::int32_t CDBStructure::GetFileVersion() {
  if (!RequireOpen(false)) return 0;
  try {
    if (!m_db.TableExists(kPropriete)) return 0;
    Recordset p = m_db.OpenRecordset(kPropriete);
    p.SetIndex(kPrimaryKey);
    if (!p.SeekKeys("=", 1)) return 0;
    return ParseVersionText(p.GetText("Version"));
  } catch (const std::exception& e) {
    Report("GetFileVersion", e);
    return 0;
  }
}

bool CDBStructure::IsDataInFile() {
  if (!RequireOpen(false)) return false;
  try {
    // Data is judged by the first response table alone; a file without that table has no data,
    // which is not an error.
    if (!m_db.TableExists(ResponseTableName(1))) return false;
    Recordset rs = m_db.OpenRecordset(ResponseTableName(1));
    return rs.RecordCount() > 0;
  } catch (const std::exception& e) {
    return Report("IsDataInFile", e);
  }
}

int CDBStructure::GetResponseTableCount() {
  if (!RequireOpen(false)) return 0;
  // Tables are counted up to the first gap, so 1, 2 and 4 give 2. n lives outside the lambda, so a
  // failure returns the count reached so far.
  int n = 0;
  Guarded("GetResponseTableCount", [&] {
    while (n < kMaxResponseTables && m_db.TableExists(ResponseTableName(n + 1))) ++n;
    return true;
  });
  return n;
}

// responseTablesUpToDate has three states: negative leaves EstReponseMaj alone, 0 clears it, a
// positive number sets it. There is no try or transaction here, so an exception goes to the
// caller, who must also have the database open.
void CDBStructure::MarkProperties(bool dataChanged, bool structureChanged,
                                  int responseTablesUpToDate) {
  EnsureTable(m_db, kPropriete);
  Recordset p = m_db.OpenRecordset(kPropriete);
  p.SetIndex(kPrimaryKey);
  if (p.SeekKeys("=", 1)) {
    p.Edit();
  } else {
    p.AddNew();
    p.SetField("Cle", Value::Long(1));
    p.SetField("DateCreation", Value::Date(platform::jet::Now()));
  }
  // A structure change counts as a data change as well, so it updates both dates and clears
  // EstTurboMaj.
  if (dataChanged || structureChanged) {
    p.SetField("DateModifSaisie", Value::Date(platform::jet::Now()));
    p.SetField("EstTurboMaj", Flag(false));
  }
  if (structureChanged) p.SetField("DateModifStructure", Value::Date(platform::jet::Now()));
  if (responseTablesUpToDate >= 0) p.SetField("EstReponseMaj", Flag(responseTablesUpToDate != 0));
  p.Update();
}

bool CDBStructure::RunQueryAndReturnFirstField(std::string_view sql,
                                               std::vector<std::int32_t>& values,
                                               const std::vector<Value>& params) {
  values.clear();
  if (!RequireOpen(false)) return false;
  try {
    Recordset rs = m_db.OpenRecordset(sql, platform::jet::dbOpenSnapshot, params);
    // A statement that returns no columns is a success with an empty list.
    if (rs.FieldCount() == 0) return true;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) values.push_back(rs.GetField(0).ToLong(0));
    return true;
  } catch (const std::exception& e) {
    return Report("RunQueryAndReturnFirstField", e);
  }
}

namespace {
constexpr const char* kSeedCounter = "Entry:LastSeed";
}

bool CDBStructure::DrawInterviewSeed(std::int32_t floor, std::int32_t& seed) {
  std::int32_t drawn = 0;
  // The new number is one above the highest of floor, the stored counter and the largest Seed in
  // use: 100, 120 and 118 give 121. Because the counter is stored, deleting the latest interview
  // does not bring its number back. Reading and storing share one transaction.
  const bool ok = Transaction("DrawInterviewSeed", [&] {
    EnsureTable(m_db, kParametre);
    std::int64_t highest = floor;
    {
      Recordset rs = m_db.OpenRecordset("SELECT [Valeur] FROM [NUV Parametre] WHERE [Cle]=?",
                                        platform::jet::dbOpenSnapshot, {Value::Text(kSeedCounter)});
      if (!rs.IsEOF()) highest = std::max<std::int64_t>(highest, CStaticTools::ToInt(rs.GetField(0).ToText()));
    }
    const std::string first = ResponseTableName(1);
    if (m_db.TableExists(first)) {
      Recordset rs = m_db.OpenRecordset("SELECT MAX([Seed]) FROM [" + first + "]", platform::jet::dbOpenSnapshot);
      // MAX over an empty table gives one row holding Null, so IsEOF alone is not enough.
      if (!rs.IsEOF() && !rs.GetField(0).IsNull()) highest = std::max<std::int64_t>(highest, rs.GetField(0).ToLong(0));
    }
    // INT32_MAX has no successor in 32 bits. The exception leaves before a number is stored, and
    // seed keeps the caller's value.
    if (highest >= INT32_MAX) throw std::runtime_error("no interview number left");
    drawn = static_cast<std::int32_t>(highest + 1);
    m_db.Execute("DELETE FROM [NUV Parametre] WHERE [Cle]=?", platform::jet::dbFailOnError, {Value::Text(kSeedCounter)});
    m_db.Execute("INSERT INTO [NUV Parametre] ([Cle],[Valeur]) VALUES (?,?)", platform::jet::dbFailOnError,
                 {Value::Text(kSeedCounter), Value::Text(std::to_string(drawn))});
  });
  if (ok) seed = drawn;
  return ok;
}

// ---- Agents ------------------------------------------------------------------------------

bool CDBStructure::GetAgentList(std::vector<std::int32_t>& ids,
                                std::vector<std::string>& firstNames,
                                std::vector<std::string>& surnames) {
  // The three lists run in parallel: position i is the same agent in each. They are emptied first,
  // so agents of an earlier call do not remain. A file without the agent table gives empty lists
  // and true.
  ids.clear();
  firstNames.clear();
  surnames.clear();
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(kEnqueteur)) return true;
    Recordset rs = m_db.OpenRecordset(kEnqueteur);
    rs.SetIndex(kPrimaryKey);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      ids.push_back(rs.GetLong("CodeEnqueteur", 0));
      surnames.push_back(rs.GetText("Nom"));
      firstNames.push_back(rs.GetText("Prenom"));
    }
    return true;
  } catch (const std::exception& e) {
    return Report("GetAgentList", e);
  }
}

namespace {

std::string Cut50(std::string_view text) { return CStaticTools::Left(text, 50); }

}  // namespace

bool CDBStructure::AddAgent(std::int32_t& newId, std::string_view surname,
                            std::string_view firstName) {
  return Transaction("AddAgent", [&] {
    EnsureTable(m_db, kEnqueteur);
    Recordset rs = m_db.OpenRecordset(kEnqueteur);
    rs.AddNew();
    // AddNew has already assigned the automatic number, so it can be read before Update stores the
    // row. newId is meaningful only when the method returns true.
    std::int32_t id = rs.GetLong("CodeEnqueteur", 0);
    rs.SetField("Nom", Value::Text(Cut50(surname)));
    rs.SetField("Prenom", Value::Text(Cut50(firstName)));
    rs.Update();
    newId = id;
  });
}

bool CDBStructure::SaveAgent(std::int32_t id, std::string_view surname,
                             std::string_view firstName) {
  // -1 is the administrator, whom the agent list adds by itself: no row.
  if (id == -1) return RequireOpen(true);
  return CreateAgent(id, surname, firstName);
}

// Writes the agent under the given id whether or not a row exists: an existing row is edited, and
// only a new one has its CodeEnqueteur set. AddAgent instead lets the table number the row.
bool CDBStructure::CreateAgent(std::int32_t id, std::string_view surname,
                               std::string_view firstName) {
  return Transaction("SaveAgent", [&] {
    EnsureTable(m_db, kEnqueteur);
    Recordset rs = m_db.OpenRecordset(kEnqueteur);
    rs.SetIndex(kPrimaryKey);
    if (rs.SeekKeys("=", id)) {
      rs.Edit();
    } else {
      rs.AddNew();
      rs.SetField("CodeEnqueteur", Value::Long(id));
    }
    rs.SetField("Nom", Value::Text(Cut50(surname)));
    rs.SetField("Prenom", Value::Text(Cut50(firstName)));
    rs.Update();
  });
}

std::unique_ptr<platform::jet::TableDef> CDBStructure::NewNuvraTableDef(std::string_view name) {
  auto def = std::make_unique<platform::jet::TableDef>();
  def->name = std::string(name);
  return def;
}

std::unique_ptr<platform::jet::TableDef> CDBStructure::CreateNuvraTableDef(std::string_view name,
                                                                          int keyCount,
                                                                          bool interviewColumns) {
  // A response table needs at least one key; a lower count gives null, which the caller must
  // check.
  if (keyCount < 1) return nullptr;
  // Response table 1 carries the interview columns and the auto-numbered key.
  auto def = std::make_unique<platform::jet::TableDef>(
      ResponseTableDef(interviewColumns ? 1 : 2, keyCount));
  def->name = std::string(name);
  return def;
}

// ---- Table hooks and field helpers -----------------------------------------------------------

bool CDBStructure::VerifySemiOpenTable(std::int32_t) {
  if (!RequireOpen(false)) return false;
  bool exists = false;
  // The lambda's value tells Guarded that the lookup worked; the answer itself goes out through
  // exists. Looking first with read access lets a read-only file pass when it already has the
  // table.
  if (!Guarded("VerifySemiOpenTable", [&] { return exists = m_db.TableExists(kSemiOuverte), true; })) return false;
  if (exists) return true;
  return Transaction("VerifySemiOpenTable", [&] {
    // Checked again inside the transaction, as another connection can have created the table since
    // the first look.
    if (m_db.TableExists(kSemiOuverte)) return;
    m_db.CreateTable(*FindTable(kSemiOuverte));
    Recordset so = m_db.OpenRecordset(kSemiOuverte);
    so.AddNew();
    so.SetField("CodeReponseSO", Value::Long(kSemiOpenPlaceholder));
    so.SetField("CodeQuestion", Value::Long(0));
    so.SetField("LibelleSO", Value::Text(kSemiOpenPlaceholderText));
    so.SetField("Confirmed", Int16(0));
    so.SetField("CodeInto", Value::Long(0));
    so.Update();
  });
}

bool CDBStructure::VerifyAgentTable() {
  if (!RequireOpen(false)) return false;
  bool exists = false;
  if (!Guarded("VerifyAgentTable", [&] { return exists = m_db.TableExists(kEnqueteur), true; })) return false;
  if (exists) return true;
  return Transaction("VerifyAgentTable", [&] { EnsureTable(m_db, kEnqueteur); });
}

bool CDBStructure::IsExistingTable(std::string_view name) {
  return RequireOpen(false) && IsExistingTable(name, m_db);
}

// Reports nothing: a closed database or a failing lookup gives false, the same as an absent table.
bool CDBStructure::IsExistingTable(std::string_view name, const Database& db) {
  try {
    return db.IsOpen() && db.TableExists(name);
  } catch (...) {
    return false;
  }
}

bool CDBStructure::IsExistingField(std::string_view table, std::string_view name, int& type) {
  // type is 0 whenever the result is false, including after an exception, which is not reported.
  type = 0;
  if (!RequireOpen(false)) return false;
  try {
    if (!m_db.TableExists(table)) return false;
    platform::jet::TableDef def = m_db.GetTableDef(table);
    const platform::jet::FieldDef* f = def.FindField(std::string(name));
    if (!f) return false;
    type = static_cast<int>(f->type);
    return true;
  } catch (...) {
    return false;
  }
}

std::int32_t CDBStructure::GetFieldValueLong(const Recordset& rs, std::string_view name,
                                             std::int32_t dflt) {
  // Tested before the value is fetched, so a column the table lacks gives the default.
  if (rs.FieldIndex(name) < 0) return dflt;
  return rs.GetField(name).ToLong(dflt);
}

std::string CDBStructure::GetFieldValueString(const Recordset& rs, std::string_view name,
                                              std::string_view dflt) {
  if (rs.FieldIndex(name) < 0) return std::string(dflt);
  const Value& v = rs.GetField(name);
  return v.IsNull() ? std::string(dflt) : v.ToText();
}

void CDBStructure::SetFieldValueLong(Recordset& rs, std::string_view name, std::int32_t value) {
  rs.SetField(name, Value::Long(value));
}

platform::jet::FieldDef CDBStructure::CreateField(std::string_view name, FieldType type, int size,
                                                  bool autoNumber) {
  // size is used for Text only; other types get 0.
  platform::jet::FieldDef f(std::string(name), type, type == FieldType::Text ? size : 0,
                            autoNumber ? platform::jet::dbAutoIncrField : 0);
  f.allowZeroLength = type == FieldType::Text || type == FieldType::Memo;
  return f;
}

bool CDBStructure::VerifyCreateField(Database& db, std::string_view table, std::string_view name,
                                     FieldType type, int size) {
  try {
    platform::jet::TableDef def = db.GetTableDef(table);
    // A field of this name is enough: its type and size are not compared with those asked for.
    if (def.FindField(std::string(name))) return true;
    db.AddField(table, CreateField(name, type, size, false));
    return true;
  } catch (...) {
    return false;
  }
}
