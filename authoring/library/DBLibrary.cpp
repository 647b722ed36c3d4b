#include "authoring/library/DBLibrary.h"

#include <exception>
#include <utility>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "nuvcmn/store/TemplateTables.h"
#include "platform/jet/Error.h"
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
    def.fields.push_back(CDBStructure::CreateField("CategoryId", platform::jet::FieldType::Long, 4, true));
    def.fields.push_back(CDBStructure::CreateField("Name", platform::jet::FieldType::Text, 50, false));
    def.fields.push_back(CDBStructure::CreateField("Description", platform::jet::FieldType::Memo, 0, false));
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
