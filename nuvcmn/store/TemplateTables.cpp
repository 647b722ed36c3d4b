/*
 * Stores generation templates and internet options as rows of Jet tables, each row holding the
 * whole object as one text beside a few separate columns. The base class creates and upgrades the
 * table, finds, writes and deletes rows by id, and turns exceptions into false with a message in
 * m_lastError. The derived classes map objects to fields and back. A save goes through the table
 * checks, then SaveRow, which calls the mapping between opening and updating the record and hands
 * back the id of a new row.
 */
#include "nuvcmn/store/TemplateTables.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/FileCases.h"

#include <exception>
#include <utility>

#include "platform/jet/Error.h"
#include "platform/jet/Schema.h"

using platform::jet::Database;
using platform::jet::FieldDef;
using platform::jet::FieldType;
using platform::jet::IndexDef;
using platform::jet::Recordset;
using platform::jet::TableDef;
using platform::jet::Value;

namespace {

// The column for the object's whole ToString text; MakeDef adds it to both tables.
constexpr const char* kModelData = "NuvDonnees";

// The element kinds whose block has a column, in the row's order.
struct BlockColumn {
  int kind;
  const char* column;
};
// This list drives the table definition, the writing and the reading alike, so a new entry here
// needs no change in those functions. UpgradeTable then adds its column to existing files.
constexpr BlockColumn kBlockColumns[] = {
    {GenerationScreen, "ScreenSettings"},     {GenerationCaption, "QuestionSettings"},
    {GenerationChapter, "ChapterSettings"},   {GenerationResponse, "ResponseSettings"},
    {GenerationOpen, "OpenSettings"},         {GenerationNumerical, "NumericalSettings"},
    {GenerationLabel, "LabelSettings"},       {GenerationListBox, "ListBoxSettings"},
    {GenerationCombo, "ComboBoxSettings"},    {GenerationLoopItem, "LoopItemSettings"},
    {VorcallButton, "ButtonSettings"}};

// `memos` is taken by value because the whole-object column is appended to it.
TableDef MakeDef(const char* table, const char* id, const char* name, std::vector<const char*> memos) {
  TableDef t;
  t.name = table;
  t.AddField(id, FieldType::Long, 0, platform::jet::dbAutoIncrField);
  // Empty strings are allowed because the mappings write whatever text the object gives, and Jet
  // otherwise refuses a zero-length string.
  t.AddField(name, FieldType::Text, 255).allowZeroLength = true;
  memos.push_back(kModelData);
  for (const char* m : memos) t.AddField(m, FieldType::Memo).allowZeroLength = true;
  // SeekId and the lists select this index by its name, so the two must match.
  t.indexes.push_back(IndexDef("PrimaryKey", {{id}}, true, true));
  return t;
}

TableDef GenerationDef() {
  std::vector<const char*> memos = {"TemplateGenerationSettings"};
  for (const auto& b : kBlockColumns) memos.push_back(b.column);
  memos.push_back("WebOptions");
  memos.push_back("ResponseBlocksSettings");
  return MakeDef(CTblGenerationSettings::kTable, "Id", "TemplateName", memos);
}

// Moves `rs` to the row of `id`; false when there is none.
bool SeekId(Recordset& rs, std::int32_t id) {
  // A table recordset needs its index chosen before a seek. Id 0 stands for an object not saved
  // yet and is never looked up.
  rs.SetIndex("PrimaryKey");
  return id != 0 && rs.SeekKeys("=", id);
}

}  // namespace

// ---- CTemplateTable ---------------------------------------------------------------------

CTemplateTable::CTemplateTable(int fileVersion, Database db, TableDef def)
    : m_fileVersion(fileVersion), m_db(std::move(db)), m_def(std::move(def)) {}

template <class F>
bool CTemplateTable::Guard(const char* operation, F&& body) {
  try {
    // Cleared at the start of each operation, so an empty message after a false result means "not
    // found" and a filled one means a failure.
    m_lastError.clear();
    return body();
  } catch (const std::exception& e) {
    // The file's case and the layer's words, as the survey store says them;
    // the operation is the code's name, not the user's.
    (void)operation;
    const bool french = CQuestionnaire::MessagesInFrench();
    // Only a JetError knows its case, the holder and a French description; other exceptions give
    // their what() text under the general case.
    const auto* j = dynamic_cast<const platform::jet::JetError*>(&e);
    m_lastError = platform::ui::FileFailureMessage(
        french, j ? j->Case() : platform::jet::FailCase::kOther, m_db.IsOpen() ? m_db.Path() : std::string(),
        j ? j->Holder() : std::string(),
        j && french ? platform::jet::texts::FrenchDescription(*j) : std::string(e.what()));
    return false;
  }
}

// A failed check reads as "no table" and leaves no message, as this const method doesn't go
// through Guard.
bool CTemplateTable::IsTableExisting() const {
  try {
    return m_db.TableExists(m_def.name);
  } catch (const std::exception&) {
    return false;
  }
}

bool CTemplateTable::VerifyCreateTable() {
  return Guard("VerifyCreateTable", [&] {
    if (!m_db.TableExists(m_def.name)) m_db.CreateTable(m_def);
    return true;
  });
}

bool CTemplateTable::UpgradeTable() {
  return Guard("UpgradeTable", [&] {
    if (!m_db.TableExists(m_def.name)) return true;
    TableDef have = m_db.GetTableDef(m_def.name);
    // Only missing fields are added; those already there keep their type and data, so this can run
    // before each use.
    for (const FieldDef& f : m_def.fields)
      if (!have.FindField(f.name)) m_db.AddField(m_def.name, f);
    return true;
  });
}

// The row being absent is the wanted outcome, so a missing table counts as success.
bool CTemplateTable::DeleteRow(std::int32_t id) {
  return Guard("DeleteRow", [&] {
    if (!m_db.TableExists(m_def.name)) return true;
    m_db.Execute("DELETE FROM " + platform::jet::Bracket(m_def.name) + " WHERE " +
                     platform::jet::Bracket(IdColumn()) + "=?",
                 platform::jet::dbFailOnError, {Value::Long(id)});
    return true;
  });
}

template <class Fill>
bool CTemplateTable::SaveRow(std::int32_t& id, Fill fill) {
  return Guard("SaveRow", [&] {
    Recordset rs = m_db.OpenRecordset(m_def.name);
    // An id that is no longer in the table adds a new row, which takes the file's next number and
    // not the old id: asked for 7, the caller may get 12 back.
    bool existing = SeekId(rs, id);
    if (existing)
      rs.Edit();
    else
      rs.AddNew();
    fill(rs);
    rs.Update();
    if (!existing) {
      // After the Update of an added record the recordset isn't placed on it, so it is moved there
      // to read the number the file gave.
      rs.SetBookmark(rs.LastModified());
      id = rs.GetLong(IdColumn(), 0);
    }
    return true;
  });
}

// ---- CTblGenerationSettings ----------------------------------------------------------------

CTblGenerationSettings::CTblGenerationSettings(int fileVersion, Database db)
    : CTemplateTable(fileVersion, std::move(db), GenerationDef()) {}

// The id isn't written, as the file assigns it. The single columns and the whole text come from
// the same object, so they agree after each save.
void CTblGenerationSettings::FromGenerationSettings(const CGenerationSettings& s, Recordset& rs) {
  rs.SetField("TemplateName", Value::Text(s.GetTemplateName()));
  rs.SetField("TemplateGenerationSettings", Value::Text(s.GetTemplateGenerationSettings()));
  for (const auto& b : kBlockColumns) rs.SetField(b.column, Value::Text(s.GetBlockString(b.kind)));
  rs.SetField("WebOptions", Value::Text(s.m_internetOptions.ToString()));
  rs.SetField("ResponseBlocksSettings", Value::Text(s.GetResponseBlocksGenerationSettings()));
  rs.SetField(kModelData, Value::Text(s.ToString()));
}

bool CTblGenerationSettings::ToGenerationSettings(const Recordset& rs, CGenerationSettings& s) {
  // Everything is read into a local object, which replaces `s` even when a part was refused; false
  // then means that `s` is incomplete, not unchanged.
  CGenerationSettings read;
  bool ok = true;
  // The whole object first; the columns other programs edit win over it.
  std::string whole = rs.GetText(kModelData);
  if (!whole.empty() && !read.FromString(whole)) ok = false;
  read.SetID(rs.GetLong("Id", 0));
  read.SetTemplateName(rs.GetText("TemplateName"));
  auto text = [&](const char* column, auto set) {
    std::string t = rs.GetText(column);
    // An empty column is skipped, so the value from the whole text stays. A refused one clears
    // `ok` but the remaining columns are still read.
    if (!t.empty() && !set(t)) ok = false;
  };
  text("TemplateGenerationSettings", [&](const std::string& t) { return read.SetTemplateGenerationSettings(t); });
  for (const auto& b : kBlockColumns)
    text(b.column, [&](const std::string& t) { return read.SetBlockString(b.kind, t); });
  text("WebOptions", [&](const std::string& t) { return read.m_internetOptions.FromString(t); });
  read.SetResponseBlocksGenerationSettings(rs.GetText("ResponseBlocksSettings"));
  s = std::move(read);
  return ok;
}

bool CTblGenerationSettings::GetList(std::vector<CGenerationSettings>& out) {
  // A table from an older file may lack some columns, and these are added before the rows are read
  // by column name.
  if (!UpgradeTable()) return false;
  return Guard("GetList", [&] {
    if (!m_db.TableExists(m_def.name)) return true;  // no template saved yet
    Recordset rs = m_db.OpenRecordset(m_def.name);
    rs.SetIndex("PrimaryKey");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      CGenerationSettings s;
      // The result is ignored on purpose of the list: a row with an unreadable part still appears
      // with what could be read. Rows are added to `out` without emptying it.
      ToGenerationSettings(rs, s);
      out.push_back(std::move(s));
    }
    return true;
  });
}

bool CTblGenerationSettings::Get(std::int32_t id, CGenerationSettings& out) {
  return Guard("Get", [&] {
    if (!m_db.TableExists(m_def.name)) return false;
    Recordset rs = m_db.OpenRecordset(m_def.name);
    // An unknown id gives false with no message, and `out` isn't touched.
    if (!SeekId(rs, id)) return false;
    ToGenerationSettings(rs, out);
    return true;
  });
}

bool CTblGenerationSettings::Save(CGenerationSettings& settings) {
  // Both checks are needed: the first makes a missing table, the second completes an existing one,
  // so that each column being filled exists.
  if (!VerifyCreateTable() || !UpgradeTable()) return false;
  std::int32_t id = settings.GetID();
  if (!SaveRow(id, [&](Recordset& rs) { FromGenerationSettings(settings, rs); })) return false;
  settings.SetID(id);
  return true;
}

// `id` goes in as the template to ignore and comes out as another one bearing the name. With the
// name on rows 3 and 8, passing 3 returns true and 8; with row 3 alone it returns false and `id`
// stays 3.
bool CTblGenerationSettings::IsExisting(const std::string& name, std::int32_t& id) {
  std::int32_t found = 0;
  bool ok = Guard("IsExisting", [&] {
    if (!m_db.TableExists(m_def.name)) return false;
    Recordset rs = m_db.OpenRecordset(m_def.name);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
      if (rs.GetText("TemplateName") == name && rs.GetLong("Id", 0) != id) {
        found = rs.GetLong("Id", 0);
        return true;
      }
    return false;
  });
  // Assigned only after the scan, because the comparison in the loop still needs the id passed in.
  if (ok) id = found;
  return ok;
}

// ---- CTblInternetSetting ----------------------------------------------------------------------

CTblInternetSetting::CTblInternetSetting(int fileVersion, Database db)
    : CTemplateTable(fileVersion, std::move(db), MakeDef(kTable, "TemplateId", "Name", {})) {}

void CTblInternetSetting::FromInternetOptions(const CInternetOptions& o, Recordset& rs) {
  rs.SetField("Name", Value::Text(o.Name));
  rs.SetField(kModelData, Value::Text(o.ToString()));
}

bool CTblInternetSetting::ToInternetOptions(const Recordset& rs, CInternetOptions& o) {
  CInternetOptions read;
  std::string whole = rs.GetText(kModelData);
  // An empty whole text isn't an error: the options keep their defaults, with the id and name
  // taken from their own columns.
  bool ok = whole.empty() || read.FromString(whole);
  read.TemplateId = rs.GetLong("TemplateId", 0);
  // Set after the whole text is parsed, so the [Name] column wins over the name saved inside it.
  read.Name = rs.GetText("Name");
  o = std::move(read);
  return ok;
}

bool CTblInternetSetting::GetList(std::vector<CInternetOptions>& out) {
  return Guard("GetList", [&] {
    Recordset rs = m_db.OpenRecordset(m_def.name);
    rs.SetIndex("PrimaryKey");
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      CInternetOptions o;
      ToInternetOptions(rs, o);
      out.push_back(std::move(o));
    }
    return true;
  });
}

bool CTblInternetSetting::Get(std::int32_t id, CInternetOptions& out) {
  return Guard("Get", [&] {
    if (!m_db.TableExists(m_def.name)) return false;
    Recordset rs = m_db.OpenRecordset(m_def.name);
    if (!SeekId(rs, id)) return false;
    ToInternetOptions(rs, out);
    return true;
  });
}

bool CTblInternetSetting::Save(CInternetOptions& options) {
  if (!VerifyCreateTable()) return false;
  std::int32_t id = options.TemplateId;
  // The object's TemplateId changes only once the row is written, so a failed save can be repeated
  // with the same object.
  if (!SaveRow(id, [&](Recordset& rs) { FromInternetOptions(options, rs); })) return false;
  options.TemplateId = id;
  return true;
}
