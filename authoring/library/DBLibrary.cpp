/*
 * Keeps a library of reusable survey parts in a Jet database: categories, response blocks, web
 * templates and generation settings. Open or Create must come first. After that, nearly all access
 * to rows passes through Guarded, which refuses a closed library or a write to a read-only one and
 * turns exceptions into m_lastError, so callers test a bool and then read the text. A category is
 * a row plus a questionnaire file named by the row's id, kept in a folder derived from the
 * database path. The free functions at the end join the two halves and build the messages for the
 * user.
 */
#include "authoring/library/DBLibrary.h"

#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/TemplateTables.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kCategories = "Categories";
constexpr const char* kResponseBlocks = "ResponseBlocks";

void ShowError(const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

// Only stores the path; the file is not touched before Open or Create. The version kept here is
// handed to the template table classes.
CDBLibrary::CDBLibrary(std::string path)
    : m_path(std::move(path)), m_fileVersion(CQuestionnaire::kNewestFileVersion) {}

CDBLibrary::~CDBLibrary() { Close(); }

// Closes first, so the same object can be reopened in another mode. The flags are set only after
// the database has opened, so a failure leaves the library closed with the reason in m_lastError.
bool CDBLibrary::Open(bool readOnly) {
  Close();
  try {
    m_db = platform::jet::Database::Open(m_path, readOnly);
  } catch (const platform::jet::JetError& e) {
    m_lastError = e.Description();
    return false;
  } catch (const std::exception& e) {
    m_lastError = e.what();
    return false;
  }
  m_readOnly = readOnly;
  m_open = true;
  return true;
}

// Makes the file and its Categories table; the response block table is a separate step. When only
// the table fails, the result is false although the file exists and is still open, so the caller
// has to close and remove it, as OfferLibraryCreation does.
bool CDBLibrary::Create() {
  Close();
  try {
    m_db = platform::jet::Database::Create(m_path, platform::jet::dbLangGeneral, 0);
  } catch (const platform::jet::JetError& e) {
    m_lastError = e.Description();
    return false;
  } catch (const std::exception& e) {
    m_lastError = e.what();
    return false;
  }
  m_readOnly = false;
  m_open = true;
  return CreateCategoryTable();
}

// May be called repeatedly: the database is closed only while m_open is set. Open, Create and the
// destructor rely on this.
void CDBLibrary::Close() {
  if (m_open) m_db.Close();
  m_open = false;
}

// A closed library also answers false, so false alone does not prove that the table is missing.
bool CDBLibrary::HasCategoryTable() const {
  return m_open && CDBStructure::IsExistingTable(kCategories, m_db);
}

// Works outside Guarded, so it expects an open, writable library, which Create and UpgradeLibrary
// have just provided. SaveRow reads CategoryId back after adding a row, so the database must be
// the one that fills it.
bool CDBLibrary::CreateCategoryTable() {
  try {
    platform::jet::TableDef def;
    def.name = kCategories;
    def.fields.push_back(
        CDBStructure::CreateField("CategoryId", platform::jet::FieldType::Long, 4, true));
    def.fields.push_back(
        CDBStructure::CreateField("Name", platform::jet::FieldType::Text, 50, false));
    def.fields.push_back(
        CDBStructure::CreateField("Description", platform::jet::FieldType::Memo, 0, false));
    def.indexes.push_back(platform::jet::IndexDef("PrimaryKey", {{"CategoryId"}}, true));
    m_db.CreateTable(def);
    return true;
  } catch (const platform::jet::JetError& e) {
    m_lastError = platform::jet::texts::ErreurDansOperation(e, "CLibCategoryTbl::CreateTable");
  } catch (const std::exception&) {
    m_lastError = platform::jet::texts::ErreurDansOperation(platform::jet::JetError(0, "Unknown"),
                                                            "CLibCategoryTbl::CreateTable");
  }
  return false;
}

// Runs the body only when the library is open and, for a write, writable. The body's own result is
// passed on. A body that returns false without throwing has to set m_lastError itself, because
// only exceptions and the two refusals are written here, with the label naming the operation.
// Success does not clear an older error text.
template <class F>
bool CDBLibrary::Guarded(const char* label, bool writes, F&& body) {
  using platform::jet::JetError;
  namespace texts = platform::jet::texts;
  if (!m_open) {
    m_lastError =
        texts::ErreurDansOperation(JetError(0, "La bibliothèque n'est pas ouverte"), label);
    return false;
  }
  // Checked before the body starts, so a refused write has changed nothing. Either flag, the mode
  // asked for or the state of the database, is enough to refuse.
  if (writes && (m_readOnly || m_db.IsReadOnly())) {
    m_lastError = texts::ErreurDansOperation(
        JetError(0, "La bibliothèque est ouverte en lecture seule"), label);
    return false;
  }
  try {
    return body();
  } catch (const JetError& e) {
    m_lastError = texts::ErreurDansOperation(e, label);
  } catch (const std::exception& e) {
    m_lastError = texts::ErreurDansOperation(JetError(0, e.what()), label);
  }
  return false;
}

// Adds to the list without emptying it first. An unreadable row does not stop the reading: with
// rows A, B and C where B is damaged, A and C are delivered, the result is false and the error
// names B. Callers can therefore use the list even after false.
bool CDBLibrary::GetInternetTemplateList(std::vector<CInternetOptions>& out) {
  constexpr const char* kLabel = "CDBLibrary::GetInternetTemplateList";
  return Guarded(kLabel, false, [&] {
    platform::jet::Recordset rs = m_db.OpenRecordset(CTblInternetSetting::kTable);
    rs.SetIndex("PrimaryKey");
    std::string damaged;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      CInternetOptions o;
      if (CTblInternetSetting::ToInternetOptions(rs, o))
        out.push_back(std::move(o));
      else
        damaged += (damaged.empty() ? "" : ", ") + o.Name;
    }
    if (damaged.empty()) return true;
    m_lastError = platform::jet::texts::ErreurDansOperation(
        platform::jet::JetError(0, "Modèles illisibles : " + damaged), kLabel);
    return false;
  });
}

bool CDBLibrary::GetInternetTemplate(std::int32_t id, CInternetOptions& out) {
  constexpr const char* kLabel = "CDBLibrary::GetInternetTemplate";
  // Cleared so that a caller can tell two kinds of false apart: an empty text means there is no
  // such template, any other text means that reading failed.
  m_lastError.clear();
  return Guarded(kLabel, false, [&] {
    platform::jet::Recordset rs = m_db.OpenRecordset(CTblInternetSetting::kTable);
    rs.SetIndex("PrimaryKey");
    if (id == 0 || !rs.SeekKeys("=", id)) return false;
    CInternetOptions o;
    if (!CTblInternetSetting::ToInternetOptions(rs, o)) {
      m_lastError = platform::jet::texts::ErreurDansOperation(
          platform::jet::JetError(0, "Modèle illisible : " + o.Name), kLabel);
      return false;
    }
    // The caller's object is replaced only after the whole row was read, so a failure leaves it as
    // it was.
    out = std::move(o);
    return true;
  });
}

// Creates the table at the first save if needed. An id of 0, or one whose row has gone, leads to a
// new row: saving id 7 after row 7 was deleted adds a row and puts its id into the options.
bool CDBLibrary::SaveInternetTemplate(CInternetOptions& options) {
  constexpr const char* kLabel = "CDBLibrary::SaveInternetTemplate";
  return Guarded(kLabel, true, [&] {
    CTblInternetSetting table(m_fileVersion, m_db);
    if (!table.VerifyCreateTable()) {
      m_lastError = table.GetLastError();
      return false;
    }
    platform::jet::Recordset rs = m_db.OpenRecordset(CTblInternetSetting::kTable);
    rs.SetIndex("PrimaryKey");
    const bool existing = options.TemplateId != 0 && rs.SeekKeys("=", options.TemplateId);
    if (existing)
      rs.Edit();
    else
      rs.AddNew();
    CTblInternetSetting::FromInternetOptions(options, rs);
    rs.Update();
    if (!existing) {
      // The bookmark leads to the row just added, and only there can the id given by the database
      // be read. An edited row keeps its id and skips this.
      rs.SetBookmark(rs.LastModified());
      options.TemplateId = rs.GetLong("TemplateId", 0);
    }
    return true;
  });
}

bool CDBLibrary::DeleteInternetTemplate(const CInternetOptions& options) {
  return Guarded("CDBLibrary::DeleteInternetTemplate", true, [&] {
    // Without the table there is nothing to delete, which counts as success.
    if (!m_db.TableExists(CTblInternetSetting::kTable)) return true;
    m_db.Execute("DELETE FROM " + platform::jet::Bracket(CTblInternetSetting::kTable) +
                     " WHERE [TemplateId]=?",
                 platform::jet::dbFailOnError, {platform::jet::Value::Long(options.TemplateId)});
    return true;
  });
}

// Brings an existing library file up to the present table layout. An empty path means no library
// is configured and succeeds. False comes only from failing to open the file or to create
// Categories; errors in the later steps are shown to the user, but the result stays true.
bool CDBLibrary::UpgradeLibrary(const std::string& path, bool reportOpenError) {
  if (path.empty()) return true;
  CDBLibrary library(path);
  if (!library.Open(false)) {
    if (reportOpenError) ShowError(library.GetLastError());
    return false;
  }
  if (!library.HasCategoryTable() && !library.CreateCategoryTable()) {
    ShowError(library.GetLastError());
    return false;
  }
  CTblInternetSetting web(library.m_fileVersion, library.m_db);
  // Only a table that is already there is migrated. A missing one is left out, since the first
  // save of a template creates it.
  if (web.IsTableExisting()) {
    // Every step runs: a later one may still mend what an earlier one could not.
    if (!web.MoveTo501()) ShowError(web.GetLastError());
    if (!web.MoveTo502()) ShowError(web.GetLastError());
    if (!web.MoveTo503()) ShowError(web.GetLastError());
    if (!web.MoveTo504()) ShowError(web.GetLastError());
  }
  CTblGenerationSettings generation(library.m_fileVersion, library.m_db);
  if (generation.IsTableExisting() && !generation.MoveTo501()) ShowError(generation.GetLastError());
  library.Close();
  return true;
}

void CheckLibraryDatabase(const std::string& path) { CDBLibrary::UpgradeLibrary(path, true); }

CLibCategory::CLibCategory() = default;
CLibCategory::~CLibCategory() = default;

// Appends one new object per row and hands its ownership to the list. Only the row's fields are
// filled in; the questionnaire itself comes from ReadCategoryQuestionnaire.
bool CDBLibrary::GetCategoryList(CLibCategoryList& out) {
  return Guarded("CDBLibrary::GetCategoryList", false, [&] {
    platform::jet::Recordset rs = m_db.OpenRecordset(kCategories);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      auto category = std::make_unique<CLibCategory>();
      category->m_categoryId = rs.GetLong("CategoryId", 0);
      category->m_name = rs.GetText("Name");
      category->m_description = rs.GetText("Description");
      out.push_back(std::move(category));
    }
    return true;
  });
}

namespace {

// Edits the row of `id`, or adds one when there is none; `fill` writes the
// fields. A new row's id goes back into `id`.
template <class Fill>
void SaveRow(platform::jet::Database& db, const char* table, const char* idField, std::int32_t& id,
             Fill fill) {
  platform::jet::Recordset rs = db.OpenRecordset(table);
  rs.SetIndex("PrimaryKey");
  // An id of 0 stands for a row not saved yet. An id that is not found is treated alike, so the
  // caller's id may differ after the call.
  const bool existing = id != 0 && rs.SeekKeys("=", id);
  if (existing)
    rs.Edit();
  else
    rs.AddNew();
  fill(rs);
  rs.Update();
  if (!existing) {
    rs.SetBookmark(rs.LastModified());
    id = rs.GetLong(idField, 0);
  }
}

// Deleting a row that is not there, or one never saved, does nothing and raises no error.
void DeleteRow(platform::jet::Database& db, const char* table, std::int32_t id) {
  if (id == 0) return;
  platform::jet::Recordset rs = db.OpenRecordset(table);
  rs.SetIndex("PrimaryKey");
  if (rs.SeekKeys("=", id)) rs.Delete();
}

// Starts from the vertical table, so the two default tables differ only in the name and in the
// row, column and loop settings changed here.
CResponseBlock HorizontalTable() {
  CResponseBlock b = CResponseBlock::VerticalTable();
  b.SetName("Tableau horizontal");
  b.SetRBRows(0);
  b.SetRBColumns(1);
  b.SetRBVerticalLoop(0);
  b.SetRBHorizontalLoop(1);
  return b;
}

}  // namespace

// For a new category the row's id is written back into the object. MakeCategory needs it straight
// afterwards to name the questionnaire file.
bool CDBLibrary::SaveCategory(CLibCategory& category) {
  return Guarded("CDBLibrary::SaveCategory", true, [&] {
    SaveRow(m_db, kCategories, "CategoryId", category.m_categoryId,
            [&](platform::jet::Recordset& rs) {
              rs.SetField("Name", category.m_name);
              rs.SetField("Description", category.m_description);
            });
    return true;
  });
}

// Removes the row only; files in the library folder stay. The object keeps its id.
bool CDBLibrary::DeleteCategory(const CLibCategory& category) {
  return Guarded("CDBLibrary::DeleteCategory", true, [&] {
    DeleteRow(m_db, kCategories, category.m_categoryId);
    return true;
  });
}

bool CDBLibrary::HasResponseBlockTable() const {
  return m_open && CDBStructure::IsExistingTable(kResponseBlocks, m_db);
}

// A closed or read-only library is reopened for writing first, and it stays writable afterwards.
// Callers that must respect the read-only mode have to test it before calling.
bool CDBLibrary::CreateResponseBlockTable(bool addDefaults) {
  if (!m_open || m_readOnly) {
    if (!Open(false)) return false;
  }
  try {
    platform::jet::TableDef def;
    def.name = kResponseBlocks;
    def.fields.push_back(
        CDBStructure::CreateField("ResponseBlockId", platform::jet::FieldType::Long, 4, true));
    def.fields.push_back(
        CDBStructure::CreateField("Name", platform::jet::FieldType::Text, 255, false));
    def.fields.push_back(
        CDBStructure::CreateField("Definition", platform::jet::FieldType::Memo, 0, false));
    def.indexes.push_back(platform::jet::IndexDef("PrimaryKey", {{"ResponseBlockId"}}, true));
    m_db.CreateTable(def);
  } catch (const platform::jet::JetError& e) {
    m_lastError = platform::jet::texts::ErreurDansOperation(e, "CTblResponseBlock::CreateTable");
    return false;
  } catch (const std::exception&) {
    m_lastError = platform::jet::texts::ErreurDansOperation(platform::jet::JetError(0, "Unknown"),
                                                            "CTblResponseBlock::CreateTable");
    return false;
  }
  // The table is complete without rows. SaveResponseBlock asks for it this way, as it is about to
  // store a block of its own.
  if (!addDefaults) return true;
  CResponseBlock normal;
  normal.SetName("Normal");
  CResponseBlock vertical = CResponseBlock::VerticalTable();
  CResponseBlock horizontal = HorizontalTable();
  return Guarded("CDBLibrary::CreateResponseBlockTable", true, [&] {
    for (CResponseBlock* block : {&normal, &vertical, &horizontal}) {
      // The plain block is stored with an empty definition, which GetResponseBlockList accepts
      // without parsing. The two tables are stored as text and parsed again on reading.
      const std::string definition =
          block == &normal ? std::string() : block->GetResponseBlockAsString();
      SaveRow(m_db, kResponseBlocks, "ResponseBlockId", block->m_responseBlockId,
              [&](platform::jet::Recordset& rs) {
                rs.SetField("Name", block->GetRBName());
                rs.SetField("Definition", definition);
              });
    }
    return true;
  });
}

// Like the web template list, this delivers each block it can read and returns false when others
// were damaged, naming them. With three rows and the second one unreadable, the list gains two
// blocks.
bool CDBLibrary::GetResponseBlockList(std::vector<CResponseBlock>& out) {
  constexpr const char* kLabel = "CDBLibrary::GetResponseBlockList";
  return Guarded(kLabel, false, [&] {
    platform::jet::Recordset rs = m_db.OpenRecordset(kResponseBlocks);
    std::string damaged;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      CResponseBlock block;
      block.m_responseBlockId = rs.GetLong("ResponseBlockId", 0);
      block.SetName(rs.GetText("Name"));
      const std::string definition = rs.GetText("Definition");
      // An empty definition is the plain block ("Normal").
      if (!definition.empty() && !block.SetResponseBlockFromString(definition)) {
        damaged += (damaged.empty() ? "" : ", ") + block.GetRBName();
        continue;
      }
      out.push_back(std::move(block));
    }
    if (damaged.empty()) return true;
    m_lastError = platform::jet::texts::ErreurDansOperation(
        platform::jet::JetError(0, "Blocs de réponses illisibles : " + damaged), kLabel);
    return false;
  });
}

// A local library without the table gets it here together with the three default blocks; another
// library is not given one. When the library is closed the test is skipped, and
// GetResponseBlockList then reports that it is not open.
bool CDBLibrary::ReadResponseBlocks(bool local, std::vector<CResponseBlock>& out) {
  if (local && m_open && !HasResponseBlockTable() && !CreateResponseBlockTable(true)) return false;
  return GetResponseBlockList(out);
}

bool CDBLibrary::SaveResponseBlock(CResponseBlock& block) {
  // The table is created only if the library is already open for writing. Otherwise
  // CreateResponseBlockTable would reopen it in write mode, whereas Guarded is meant to refuse the
  // save with its message.
  if (m_open && !m_readOnly && !HasResponseBlockTable() && !CreateResponseBlockTable(false))
    return false;
  return Guarded("CDBLibrary::SaveResponseBlock", true, [&] {
    SaveRow(m_db, kResponseBlocks, "ResponseBlockId", block.m_responseBlockId,
            [&](platform::jet::Recordset& rs) {
              rs.SetField("Name", block.GetRBName());
              rs.SetField("Definition", block.GetResponseBlockAsString());
            });
    return true;
  });
}

bool CDBLibrary::DeleteResponseBlock(CResponseBlock& block) {
  const bool done = Guarded("CDBLibrary::DeleteResponseBlock", true, [&] {
    if (m_db.TableExists(kResponseBlocks))
      DeleteRow(m_db, kResponseBlocks, block.m_responseBlockId);
    return true;
  });
  // The block is marked only once the database work has succeeded, so after a failure it still
  // counts as present.
  if (done) block.m_rbDeleted = true;
  return done;
}

bool CDBLibrary::GetGenerationSettingsTemplateList(std::vector<CGenerationSettings>& out) {
  return Guarded("CDBLibrary::GetGenerationSettingsTemplateList", false, [&] {
    CTblGenerationSettings table(m_fileVersion, m_db);
    // Upgrading comes before reading but would write to the file, so it is skipped for a read-only
    // library. Declaring the operation as not writing lets such a library still be listed.
    if ((!m_readOnly && !table.UpgradeTable()) || !table.GetList(out)) {
      m_lastError = table.GetLastError();
      return false;
    }
    return true;
  });
}

bool CDBLibrary::GetGenerationSettingsTemplate(std::int32_t id, CGenerationSettings& out) {
  m_lastError.clear();
  return Guarded("CDBLibrary::GetGenerationSettingsTemplate", false, [&] {
    CTblGenerationSettings table(m_fileVersion, m_db);
    if (table.Get(id, out)) return true;
    m_lastError = table.GetLastError();
    return false;
  });
}

bool CDBLibrary::SaveGenerationSettingsTemplate(CGenerationSettings& settings) {
  return Guarded("CDBLibrary::SaveGenerationSettingsTemplate", true, [&] {
    CTblGenerationSettings table(m_fileVersion, m_db);
    // The order matters: the table must exist before it can be upgraded, and be upgraded before
    // the row is saved. The chain stops at the first failure, so the error copied below belongs to
    // that step.
    if (!table.VerifyCreateTable() || !table.UpgradeTable() || !table.Save(settings)) {
      m_lastError = table.GetLastError();
      return false;
    }
    return true;
  });
}

bool CDBLibrary::DeleteGenerationSettingsTemplate(const CGenerationSettings& settings) {
  return Guarded("CDBLibrary::DeleteGenerationSettingsTemplate", true, [&] {
    CTblGenerationSettings table(m_fileVersion, m_db);
    if (!table.IsTableExisting() || table.Delete(settings)) return true;
    m_lastError = table.GetLastError();
    return false;
  });
}

// False can mean either that no settings have this name or that the lookup failed. A missing table
// counts as no match.
bool CDBLibrary::IsGenerationSettingsExisting(const std::string& name, std::int32_t& id) {
  bool found = false;
  const bool done = Guarded("CDBLibrary::IsGenerationSettingsExisting", false, [&] {
    CTblGenerationSettings table(m_fileVersion, m_db);
    if (!table.IsTableExisting()) return true;
    // The search works on a copy, so the caller's id changes only when a match was found.
    std::int32_t other = id;
    found = table.IsExisting(name, other);
    if (found) id = other;
    return true;
  });
  return done && found;
}

namespace {

// The path's folder and stem, at its last separator and last dot.
void SplitLibraryPath(const std::string& path, std::string& folder, std::string& stem) {
  const std::size_t slash = path.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  stem = dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string CDBLibrary::GetLibraryFolderName() const {
  std::string folder, stem;
  SplitLibraryPath(m_path, folder, stem);
  return stem + "Lib";
}

// "/data/base.mdb" gives "/data/baseLib/", with the slash at the end so that a file name can be
// appended. Asking for the folder also creates it. A failure to do so is not reported here and
// shows only when a file in it cannot be written.
std::string CDBLibrary::GetLibraryFolder(const std::string& path) {
  std::string folder, stem;
  SplitLibraryPath(path, folder, stem);
  const std::string result = folder + "/" + stem + "Lib/";
  std::error_code ec;
  std::filesystem::create_directories(result, ec);
  return result;
}

std::string CannotOpenLibraryText(const std::string& error) {
  return "Ne peut pas ouvrir le fichier de bibliothèque. Erreur '" + error + "'";
}

std::string LibraryErrorText(const std::string& path, const std::string& failed,
                             const std::string& error) {
  std::string text = "Le fichier de bibliothèque \"" + path + "\" " + failed + ".";
  if (!error.empty()) text += "\n\nErreur de la base de données : " + error;
  return text;
}

// True means that a file is there, either found or just made; an existing one is not opened to see
// whether it is a library. Declining the question gives false without a further message.
bool OfferLibraryCreation(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) return true;
  const std::string question = "Le fichier de bibliothèque \"" + path +
                               "\" n'existe pas encore.\n\nVoulez-vous le créer ?";
  if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  CDBLibrary library(path);
  // Both steps have to succeed, so a new library starts with its categories table and the default
  // response blocks.
  if (library.Create() && library.CreateResponseBlockTable(true)) return true;
  const std::string error = library.GetLastError();
  // The database is closed before the removal, because Windows does not normally delete a file
  // that is still open. The error text has already been copied.
  library.Close();
  // A half-made file would be taken for a library at the next try.
  std::filesystem::remove(path, ec);
  ShowError(LibraryErrorText(path, "n'a pas pu être créé", error));
  return false;
}

// An empty result means there is nothing to report. A missing local and a missing global library
// each get a line, and the hint on where to set the paths is added once, after them.
std::string MissingLibraryText(const std::string& local, const std::string& global) {
  std::error_code ec;
  std::string text;
  const bool globalThere = !global.empty() && std::filesystem::is_regular_file(global, ec);
  // Without a local library the global one alone is browsed without a word.
  if (local.empty() && !globalThere)
    text = "Aucune bibliothèque n'est indiquée.";
  else if (!local.empty() && !std::filesystem::is_regular_file(local, ec))
    text = "La bibliothèque locale \"" + local + "\" est introuvable.";
  if (!global.empty() && !globalThere)
    text += (text.empty() ? "" : "\n") + std::string("La bibliothèque globale \"") + global +
            "\" est introuvable.";
  if (text.empty()) return text;
  return text +
         "\n\nIndiquez le fichier dans Options › Paramètres, \"Chemin bibliothèque "
         "locale\" ou \"Chemin bibliothèque globale\" ; \"Ajouter à la bibliothèque "
         "locale...\" dans l'arbre des questions propose ensuite de créer un fichier absent.";
}

// "/data/base.mdb" with id 12 and "qex" gives "/data/baseLib/12.qex". The folder is created on the
// way, even when the caller only wants to read.
std::string CategoryFile(const std::string& libraryPath, std::int32_t id, const char* extension) {
  return CDBLibrary::GetLibraryFolder(libraryPath) + std::to_string(id) + "." + extension;
}

// A questionnaire needs a language before one can be made current, so the language is added first
// and then selected.
std::unique_ptr<CQuestionnaire> NewCategoryQuestionnaire(std::uint32_t language) {
  auto q = std::make_unique<CQuestionnaire>();
  q->SetNewestFileVersion();
  q->AddLanguage(std::make_unique<CLanguage>(language, true));
  q->SetCurrentLanguage(language);
  return q;
}

// The "qex" file is tried first, since that is the format SaveCategoryQuestionnaire writes; a
// "qes" file serves when the other is missing or unreadable. Each attempt uses a fresh object, so
// nothing half read is carried over. The result is never null: when both fail it is an empty
// questionnaire.
std::unique_ptr<CQuestionnaire> ReadCategoryQuestionnaire(const std::string& libraryPath,
                                                          std::int32_t id, std::uint32_t language) {
  const std::string qex = CategoryFile(libraryPath, id, "qex");
  std::error_code ec;
  if (std::filesystem::is_regular_file(qex, ec)) {
    auto q = std::make_unique<CQuestionnaire>();
    if (q->ReadFromExchangeFormat(qex, "")) return q;
  }
  const std::string qes = CategoryFile(libraryPath, id, "qes");
  if (std::filesystem::is_regular_file(qes, ec)) {
    auto q = std::make_unique<CQuestionnaire>();
    if (q->Read(qes, true, true, true, true, false, 0, language, true)) return q;
  }
  return std::make_unique<CQuestionnaire>();
}

bool SaveCategoryQuestionnaire(CQuestionnaire& questionnaire, const std::string& libraryPath,
                               std::int32_t id) {
  const std::string path = CategoryFile(libraryPath, id, "qex");
  // The exchange writer builds the whole file and renames it into place.
  return questionnaire.SaveToExchangeFormat(path, CQuestionnaire::GetTempFolderOfFile(path));
}

// Returns the new category with its questionnaire, or null with the reason in error. The row must
// be saved first, because the file is named after the id the database gives it.
std::unique_ptr<CLibCategory> MakeCategory(const std::string& libraryPath, const std::string& name,
                                           bool local, std::uint32_t language, std::string& error) {
  auto category = std::make_unique<CLibCategory>();
  category->m_name = name;
  category->m_local = local;
  CDBLibrary library(libraryPath);
  if (!library.Open(false)) {
    error = CannotOpenLibraryText(library.GetLastError());
    return nullptr;
  }
  if (!library.SaveCategory(*category)) {
    error = library.GetLastError();
    return nullptr;
  }
  auto q = NewCategoryQuestionnaire(language);
  if (!SaveCategoryQuestionnaire(*q, libraryPath, category->m_categoryId)) {
    // No row without its file.
    library.DeleteCategory(*category);
    // The id is still valid for the message, as deleting the row does not change the object.
    error = "Ne peut pas écrire le fichier " + CategoryFile(libraryPath, category->m_categoryId) +
            " : " + q->GetLastError();
    return nullptr;
  }
  // Ownership passes to the category only after the file was written; until then q is needed for
  // its error text.
  category->m_questionnaire = std::move(q);
  return category;
}
