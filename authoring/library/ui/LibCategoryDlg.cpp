/*
 * Lets the user pick a category of a library or type the name of one. The categories are read
 * once, when the window opens, and a click in the list merely copies a name into the edit field.
 * OK looks at that field alone and compares it with the names read, so typing a name and clicking
 * it come to the same.
 */
#include "authoring/library/ui/LibCategoryDlg.h"

#include <wx/listbox.h>

#include "authoring/library/ui/LibraryTexts.h"
#include "authoring/settings/IniFile.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate CategoryTemplate() {
  using D = CLibCategoryDlg;
  return {D::IDD,
          "Catégories",
          200,
          150,
          false,
          false,
          {{D::IDC_LIST, CtrlKind::ListBox, "", 7, 7, 186, 100},
           {IDC_STATIC, CtrlKind::Static, "Nom :", 7, 114, 30, 8},
           {D::IDC_NAME, CtrlKind::Edit, "", 40, 112, 153, 12},
           {IDOK, CtrlKind::Button, "OK", 86, 130, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 143, 130, 50, 14}}};
}

}  // namespace

CLibCategoryDlg::CLibCategoryDlg(wxWindow* parent, std::string libraryPath)
    : CDialog(CategoryTemplate(), parent),
      m_path(libraryPath.empty() ? CIniFile().GetLibraryPath() : std::move(libraryPath)) {}

// If the library can't be opened or read, the message is shown and the dialog goes on with what
// was read.
bool CLibCategoryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CDBLibrary library(m_path);
  if (!library.Open(true)) {
    AfxMessageBox(LibraryErrorText(m_path, "ne peut pas être ouvert", library.GetLastError()),
                  MB_OK | MB_ICONEXCLAMATION);
  } else if (!library.GetCategoryList(m_categories)) {
    AfxMessageBox(library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
  }
  auto* list = Item<wxListBox>(IDC_LIST);
  for (const auto& category : m_categories) list->Append(wxString::FromUTF8(category->m_name));
  MapChange(IDC_LIST, [this, list] {
    // The row number doubles as index into m_categories, so rows must stay in the order they were
    // appended.
    const int chosen = list->GetSelection();
    if (chosen >= 0)
      SetDlgItemText(IDC_NAME, m_categories[static_cast<std::size_t>(chosen)]->m_name);
  });
  list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
  GotoDlgCtrl(IDC_NAME);
  return false;
}

void CLibCategoryDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NAME, m_name);
  DDV_MaxChars(dx, m_name, 50);
}

void CLibCategoryDlg::OnOK() {
  // Moves the field into m_name through DoDataExchange, where the limit of 50 characters is
  // checked; a failure keeps the dialog open.
  if (!UpdateData(true)) return;
  if (m_name.empty()) {
    AfxMessageBox(LibraryText(kTextNeedCategoryName), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_categoryId = 0;
  for (const auto& category : m_categories) {
    if (category->m_name != m_name) continue;  // letter case counts
    // Here a match is an error, so IDOK guarantees a name that isn't in the list.
    if (m_createOnly) {
      AfxMessageBox(LibraryText(kTextNameTaken), MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    m_categoryId = category->m_categoryId;
    break;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
