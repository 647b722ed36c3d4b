/*
 * Lets the user choose the files of the local library (side 1) and the global one (side 2) and
 * gives both to the four tab pages. OnInitDialog builds the pages first, then opens the paths kept
 * in the ini file. ChooseFile goes through the same OpenSide, which opens a library and passes its
 * pointer to the pages. The dialog owns the libraries and the page objects, and the pages only
 * borrow the pointers. The ini file is written in OnOK alone.
 */
#include "authoring/library/ui/LibraryManagementDlg.h"

#include <unistd.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/notebook.h>

#include "authoring/library/ui/LibraryManagementPage.h"
#include "authoring/settings/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr const char* kFilter = "Fichier bibliothèques(*.bib)|*.bib||";

// IDC_TABS is a custom control, made in CreateCustomControl. The four small buttons have no text,
// as OnInitDialog gives them bitmaps and tooltips.
CDialogTemplate ManagementTemplate() {
  using D = CLibraryManagementDlg;
  return {D::IDD,
          "Gestion de la Bibliothèque",
          440,
          284,
          false,
          false,
          {{1281, CtrlKind::Static, "Locale:", 7, 8, 30, 8},
           {D::IDC_LOCAL_PATH, CtrlKind::Edit, "", 40, 6, 150, 12},
           {D::IDC_OPEN_LOCAL, CtrlKind::Button, "", 193, 5, 16, 14},
           {D::IDC_NEW_LOCAL, CtrlKind::Button, "", 211, 5, 16, 14},
           {1280, CtrlKind::Static, "Globale:", 232, 8, 32, 8},
           {D::IDC_GLOBAL_PATH, CtrlKind::Edit, "", 266, 6, 130, 12},
           {D::IDC_OPEN_GLOBAL, CtrlKind::Button, "", 399, 5, 16, 14},
           {D::IDC_NEW_GLOBAL, CtrlKind::Button, "", 417, 5, 16, 14},
           {D::IDC_TABS, CtrlKind::Custom, "", 7, 24, 426, 236},
           {D::IDC_CLOSE, CtrlKind::Button, "Fermer", 383, 264, 50, 14, kCtrlDefault}}};
}

}  // namespace

CLibraryManagementDlg::CLibraryManagementDlg(wxWindow* parent)
    : CDialog(ManagementTemplate(), parent) {}

CLibraryManagementDlg::~CLibraryManagementDlg() {
  // The pages' windows go with the notebook first.
  DestroyWindow();
  // m_pages holds raw pointers, so the pages are freed by hand. The libraries are members and go
  // after this body, so they outlive the pages that point to them.
  for (CLibraryManagementPage* page : m_pages) delete page;
}

wxWindow* CLibraryManagementDlg::CreateCustomControl(const CDialogControl& control,
                                                     wxWindow* parent) {
  if (control.id != IDC_TABS) return CDialog::CreateCustomControl(control, parent);
  // The notebook has to exist before OnInitDialog adds its pages.
  m_tabs = new wxNotebook(parent, wxID_ANY);
  return m_tabs;
}

bool CLibraryManagementDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  static const char* const kTitles[4] = {"Questions", "Internet Options", "Generation Settings",
                                         "Bloc de réponse"};
  for (int tab = 0; tab < 4; ++tab) {
    // The page kind is the tab index plus one: tab 0 gets kind 1, tab 3 kind 4. A change in the
    // order of the titles must keep to these numbers.
    m_pages[tab] = new CLibraryManagementPage(tab + 1, m_tabs);
    m_pages[tab]->Create(m_tabs);
    m_tabs->AddPage(m_pages[tab]->GetSafeHwnd(), wxString::FromUTF8(kTitles[tab]));
  }
  for (int id : {IDC_OPEN_LOCAL, IDC_OPEN_GLOBAL, IDC_NEW_LOCAL, IDC_NEW_GLOBAL})
    if (auto* button = Item<wxButton>(id)) {
      const bool open = id == IDC_OPEN_LOCAL || id == IDC_OPEN_GLOBAL;
      button->SetBitmap(
          wxArtProvider::GetBitmap(open ? wxART_FILE_OPEN : wxART_NEW, wxART_MENU, wxSize(16, 16)));
      button->SetToolTip(
          wxString::FromUTF8(open ? "Ouvrir une bibliothèque" : "Nouvelle bibliothèque"));
    }
  MapCommand(IDC_OPEN_LOCAL, [this] { ChooseFile(1, false); });
  MapCommand(IDC_OPEN_GLOBAL, [this] { ChooseFile(2, false); });
  MapCommand(IDC_NEW_LOCAL, [this] { ChooseFile(1, true); });
  MapCommand(IDC_NEW_GLOBAL, [this] { ChooseFile(2, true); });
  MapCommand(IDC_CLOSE, [this] { OnOK(); });
  CIniFile ini;
  // Comes after the page loop because OpenSide calls every page. The local side goes first, so
  // when both settings name one file it is the global one that is refused and its field emptied.
  OpenSide(1, ini.GetLibraryPath());
  OpenSide(2, ini.GetGlobalLibraryPath());
  return true;
}

int CLibraryManagementDlg::DefaultButtonId() const {
  const wxWindow* focus = wxWindow::FindFocus();
  // The null test keeps a missing focus from matching a control that was not found.
  if (focus && focus == GetDlgItem(IDC_LOCAL_PATH)) return IDC_OPEN_LOCAL;
  if (focus && focus == GetDlgItem(IDC_GLOBAL_PATH)) return IDC_OPEN_GLOBAL;
  return IDC_CLOSE;
}

void CLibraryManagementDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_LOCAL_PATH, m_localPath);
  DDX_Text(dx, IDC_GLOBAL_PATH, m_globalPath);
}

void CLibraryManagementDlg::OpenSide(int side, const std::string& path) {
  if (path.empty()) return;
  CDBLibrary::UpgradeLibrary(path, false);
  (side == 1 ? m_localPath : m_globalPath) = path;
  // Sides count from 1, the array from 0.
  auto& library = m_libraries[side - 1];
  library = std::make_unique<CDBLibrary>(path);
  // A file the user may not write is shown read-only: nothing is copied into it.
  const bool readOnly = access(path.c_str(), W_OK) != 0;
  if (library->Open(readOnly)) {
    // The web page first, as the other pages refuse the same way.
    for (int tab : {1, 0, 2, 3})
      if (!m_pages[tab]->SetLibrary(side, library.get(), library->IsReadOnly())) {
        (side == 1 ? m_localPath : m_globalPath).clear();
        // The path was cleared with the refusal, so OnOK stores an empty one unless the field is
        // filled again.
        library.reset();
        break;
      }
  }
  UpdateData(false);
}

void CLibraryManagementDlg::ChooseFile(int side, bool create) {
  // Takes in typed text first: it supplies the proposed file name, and OpenSide ends by writing
  // both paths back over the fields.
  UpdateData(true);
  FileDialogRequest request;
  request.open = !create;
  request.filter = kFilter;
  request.defaultExtension = "bib";
  request.fileName = side == 1 ? m_localPath : m_globalPath;
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!Prompter().FileDialog(request, paths) || paths.empty()) return;
  const std::string& path = paths.front();
  if (create) {
    // A file that is a library already keeps what it holds.
    CDBLibrary library(path);
    // Create runs only when the file does not open as a library. This object is gone at the end of
    // the block, before OpenSide opens the path itself.
    if (!library.Open(false) && !library.Create()) {
      AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
  }
  OpenSide(side, path);
}

void CLibraryManagementDlg::OnOK() {
  // If the fields cannot be read, the window stays open and the settings stay as they were.
  if (!UpdateData(true)) return;
  CIniFile ini;
  ini.SetLibraryPath(m_localPath);
  ini.SetGlobalLibraryPath(m_globalPath);
  EndDialog(IDOK);
}

}  // namespace duvodi
