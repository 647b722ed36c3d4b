/*
 * Holds a portfolio's elements (computed tables, charts and chapters) and moves them between
 * memory, the tree view, result windows and files. m_elements owns the elements in arrival order,
 * while the view's tree gives the order used for saving and exporting, so both of those start from
 * CollectElements. Elements read or appended are first recomputed against the study, and those
 * that fail are kept and reported together. Result windows get copies of the tables; m_shown pairs
 * each returned copy with its element so that formatting changes find their way back.
 */
#include "analysis/portfolio/DossierDoc.h"

#include <wx/utils.h>

#include <algorithm>

#include "analysis/portfolio/DossierView.h"
#include "analysis/study/Etude.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {
// Only the first "%1" is replaced, and a text without one comes back unchanged. ReportNotComputed
// also uses it to insert a list of titles rather than a path.
std::string WithPath(int id, const std::string& path) {
  std::string text = platform::strings::LoadString(static_cast<unsigned>(id));
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, path);
  return text;
}
}  // namespace

CDossierDoc::CDossierDoc(SDossierServices services) : m_services(std::move(services)) {}

CDossierDoc::~CDossierDoc() = default;

// The index is a position in m_elements, not in the tree; anything out of range gives null.
CElementDossier* CDossierDoc::GetElement(int index) const {
  if (index < 0 || index >= GetElementCount()) return nullptr;
  return m_elements[static_cast<std::size_t>(index)].get();
}

void CDossierDoc::AddResult(const CTableau& result) {
  auto element = std::make_unique<CElementDossier>(result);
  if (CTableau* table = element->GetTable()) {
    // These two fields mark the table as the portfolio's stored one; ShowElement sets the opposite
    // values on the copy it hands to a window.
    table->m_ownedByWindow = 1;
    table->m_owner = nullptr;
  }
  m_elements.push_back(std::move(element));
  // The view is given an index, so the element must already be in m_elements.
  if (m_view) m_view->InsertElementItem(GetElementCount() - 1);
  Modify(true);
}

void CDossierDoc::OnInsertChapter() {
  // Counting up before the title is built makes the first chapter after a new or opened document
  // number 1.
  ++m_chapterCount;
  std::string title = platform::strings::LoadString(63154);
  if (const auto at = title.find("%d"); at != std::string::npos) title.replace(at, 2, std::to_string(m_chapterCount));
  m_elements.push_back(std::make_unique<CElementDossier>(title));
  if (m_view) m_view->InsertElementItem(GetElementCount() - 1);
  Modify(true);
}

// Returns the index of the first added element: with 5 present and 2 added, it returns 5 and the
// new ones are 5 and 6. The tree and the modified flag are left untouched here.
int CDossierDoc::AppendElements(DossierElements elements) {
  const int first = GetElementCount();
  std::vector<std::string> missing;
  for (auto& e : elements) {
    // The title has to be read before the move below, which leaves e empty.
    if (!RefreshElement(*e)) missing.push_back(e->GetTitle());
    m_elements.push_back(std::move(e));
  }
  ReportNotComputed(missing);
  return first;
}

bool CDossierDoc::RefreshElement(CElementDossier& element) {
  // Without a study no table can be recomputed, so only elements that are not of table kind count
  // as successful.
  if (!m_services.study) return !element.IsTableKind();
  // The qualification is needed: inside the class the plain name finds this method, not the
  // namespace function.
  return zizuzoz::RefreshElement(*m_services.study, element);
}

void CDossierDoc::ReportNotComputed(const std::vector<std::string>& titles) const {
  if (titles.empty()) return;
  std::string list;
  // Each title brings its own line break, so A and B become "\n- A\n- B" and the message text
  // needs none before its "%1".
  for (const std::string& t : titles) list += "\n- " + t;
  AfxMessageBox(WithPath(63488, list), MB_OK | MB_ICONWARNING);
}

// Without a view the result is empty, which is why OnSaveDocument refuses to write in that case.
DossierRefs CDossierDoc::CollectElements() const {
  DossierRefs out;
  if (m_view) m_view->CollectElements(out, wxTreeItemId(), 0);
  return out;
}

void CDossierDoc::ShowElement(CElementDossier& element) {
  CTableau* table = element.GetTable();
  if (!table || !element.IsComputed() || !m_services.showTable) return;
  auto copy = std::make_unique<CTableau>(*table);
  copy->m_ownedByWindow = 0;
  // PresentationChangedIn accepts only tables whose owner is this document, so a copy without this
  // mark could not send its formatting back.
  copy->m_owner = this;
  copy->m_asChart = element.m_kind == CElementDossier::kChart ? 1 : 0;
  // The element address stays valid when m_elements grows, because the vector then moves the
  // unique_ptrs and not the elements they own.
  if (const CTableau* shown = m_services.showTable(std::move(copy))) m_shown.emplace_back(shown, &element);
}

bool CDossierDoc::PresentationChangedIn(const CTableau& shown) {
  if (shown.m_owner != this) return false;
  // Searching from the newest pairing matters because entries outlive closed windows: if a later
  // copy reuses an old address, the latest element wins. The stored table pointer is only
  // compared, never dereferenced.
  for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
    if (it->first != &shown) continue;
    CTableau* table = it->second->GetTable();
    if (!table) return false;
    table->SetPresentation(shown.m_presentation);
    table->SetGraphPresentation(shown.m_graphPresentation);
    // The definition holds its own copy of both presentations, so it is updated along with the
    // table to keep the two in step.
    if (CTraitement* definition = table->GetDefinition()) {
      definition->m_presentation = shown.m_presentation;
      definition->m_graphPresentation = shown.m_graphPresentation;
    }
    Modify(true);
    return true;
  }
  return false;
}

bool CDossierDoc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  // The framework names a new document in its own language ("unnamed2"): keep
  // its number and take the word from the program's table.
  const wxString made = GetTitle();
  // Walks back over the trailing digits: for "unnamed2" it stops at 7, and Mid(7) yields "2". A
  // title without digits gets the bare word.
  std::size_t digits = made.length();
  while (digits > 0 && made[digits - 1] >= '0' && made[digits - 1] <= '9') --digits;
  wxString name = wxString::FromUTF8(Tx(64380));
  if (digits < made.length()) name += " " + made.Mid(digits);
  SetTitle(name);
  SetFilename(name, true);
  m_chapterCount = 0;
  return true;
}

bool CDossierDoc::OnOpenDocument(const wxString& path) {
  const std::string file = path.utf8_string();
  // The old contents go before the file is read, so a failed load leaves the document empty.
  DeleteContents();
  DossierElements read;
  std::string error;
  wxBusyCursor wait;
  if (!LoadPortfolioFile(file, m_services.study, read, error)) {
    AfxMessageBox(WithPath(63143, file) + "\n" + error, MB_OK | MB_ICONERROR);
    return false;
  }
  std::vector<std::string> missing;
  for (auto& e : read) {
    if (!RefreshElement(*e)) missing.push_back(e->GetTitle());
    m_elements.push_back(std::move(e));
  }
  m_chapterCount = 0;
  SetFilename(path, true);
  Modify(false);
  // The tree is built once, after all elements are stored, and before the warning box so the
  // portfolio is already in place behind it.
  if (m_view) m_view->BuildTree();
  ReportNotComputed(missing);
  return true;
}

bool CDossierDoc::OnSaveDocument(const wxString& path) {
  // The tree is the portfolio's order: without it nothing is written.
  if (!m_view) return false;
  const std::string file = path.utf8_string();
  std::string error;
  wxBusyCursor wait;
  if (!SavePortfolioFile(file, CollectElements(), error)) {
    AfxMessageBox(WithPath(63143, file) + "\n" + error, MB_OK | MB_ICONERROR);
    return false;
  }
  // Reached only after a successful write, so a failed save leaves the document marked as
  // modified.
  Modify(false);
  return true;
}

// The order matters: windows showing copies owned by this document close first, then the pairings
// go, and only then the elements those pairings point to.
bool CDossierDoc::DeleteContents() {
  if (m_services.closeResultWindowsOf) m_services.closeResultWindowsOf(this);
  m_shown.clear();
  m_elements.clear();
  return wxDocument::DeleteContents();
}

// Returns false on cancel and leaves path as it was. The extension is passed without a dot, as in
// "dos".
bool CDossierDoc::AskPath(int filterId, const std::string& extension, std::string& path) const {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = extension;
  request.filter = platform::strings::LoadString(static_cast<unsigned>(filterId));
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  path = platform::ui::PathForChosenFilter(paths.front(), request.filter, 0, extension);
  return true;
}

bool CDossierDoc::SaveAs() {
  std::string path;
  if (!AskPath(63489, "dos", path)) return false;
  if (!OnSaveDocument(wxString::FromUTF8(path))) return false;
  // Name and title change only once the write has succeeded, so a failed attempt keeps the former
  // ones.
  SetFilename(wxString::FromUTF8(path), true);
  // Without a slash, find_last_of returns npos, and npos + 1 wraps to 0, which keeps the whole
  // string.
  SetTitle(wxString::FromUTF8(path.substr(path.find_last_of('/') + 1)));
  return true;
}

bool CDossierDoc::Save() {
  if (GetFilename().empty()) return SaveAs();
  return OnSaveDocument(GetFilename());
}

// True lets the pending operation go on. Answering yes passes on the result of Save, so a
// cancelled or failed save also stops it; answering no clears the flag, so the question is not
// asked again for the same changes.
bool CDossierDoc::OnSaveModified() {
  if (!IsModified()) return true;
  std::string text = platform::strings::LoadString(63490);
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, GetUserReadableName().utf8_string());
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return Save();
    case IDNO:
      Modify(false);
      return true;
    default:
      return false;
  }
}

// The message has two roles: after a failure it is shown as an error, after a success as
// information. When it is empty, no box appears in either case.
void CDossierDoc::OnExportWord() {
  const DossierRefs elements = CollectElements();
  std::string path;
  SMessage error;
  if (!AskPath(63144, "rtf", path)) return;
  wxBusyCursor wait;
  if (!WritePortfolioRtf(path, elements, m_services.chartPicture, error)) {
    if (!error.Empty()) AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR);
  } else if (!error.Empty()) {
    AfxMessageBox(Tx(error), MB_OK | MB_ICONINFORMATION);
  }
}

// Follows the same message convention as OnExportWord, but takes no chart picture service.
void CDossierDoc::OnExportExcel() {
  const DossierRefs elements = CollectElements();
  std::string path;
  SMessage error;
  if (!AskPath(63491, "xlsx", path)) return;
  wxBusyCursor wait;
  if (!WritePortfolioWorkbook(path, elements, error)) AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR);
  else if (!error.Empty()) AfxMessageBox(Tx(error), MB_OK | MB_ICONINFORMATION);
}

void CDossierDoc::OnExportAscii() {
  const DossierRefs elements = CollectElements();
  std::string path;
  SMessage error;
  if (!AskPath(63364, "txt", path)) return;
  wxBusyCursor wait;
  // A failure here is reported with the path message also used for loading and saving, rather than
  // with the writer's own text.
  if (!WritePortfolioText(path, elements, error)) AfxMessageBox(WithPath(63143, path), MB_OK | MB_ICONERROR);
}

}  // namespace zizuzoz
