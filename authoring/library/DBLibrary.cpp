#include "authoring/library/DBLibrary.h"

#include <exception>
#include <utility>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/TemplateTables.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/Schema.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr const char* kCategories = "Categories";

void ShowError(const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

CDBLibrary::CDBLibrary(std::string path)
    : m_path(std::move(path)), m_fileVersion(CQuestionnaire::kNewestFileVersion) {}

CDBLibrary::~CDBLibrary() { Close(); }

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

void CDBLibrary::Close() {
  if (m_open) m_db.Close();
  m_open = false;
}

bool CDBLibrary::HasCategoryTable() const {
  return m_open && CDBStructure::IsExistingTable(kCategories, m_db);
}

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

template <class F>
bool CDBLibrary::Guarded(const char* label, bool writes, F&& body) {
  using platform::jet::JetError;
  namespace texts = platform::jet::texts;
  if (!m_open) {
    m_lastError =
        texts::ErreurDansOperation(JetError(0, "La bibliothèque n'est pas ouverte"), label);
    return false;
  }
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
    out = std::move(o);
    return true;
  });
}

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
      rs.SetBookmark(rs.LastModified());
      options.TemplateId = rs.GetLong("TemplateId", 0);
    }
    return true;
  });
}

bool CDBLibrary::DeleteInternetTemplate(const CInternetOptions& options) {
  return Guarded("CDBLibrary::DeleteInternetTemplate", true, [&] {
    if (!m_db.TableExists(CTblInternetSetting::kTable)) return true;
    m_db.Execute("DELETE FROM " + platform::jet::Bracket(CTblInternetSetting::kTable) +
                     " WHERE [TemplateId]=?",
                 platform::jet::dbFailOnError, {platform::jet::Value::Long(options.TemplateId)});
    return true;
  });
}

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
