/*
 * Lets the user pick one language from a two-column list and hands back its id. The constructor
 * stores the languages and the current id, OnInitDialog turns them into rows, and OnOK translates
 * the selected row back into an id. Row and language are tied by the item data, which holds an
 * index into m_languages, so that vector must not change while the dialog is open.
 */
#include "analysis/shell/CurrentLanguageDlg.h"

#include <wx/listctrl.h>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {
platform::ui::CDialogTemplate LanguagesTemplate() {
  using platform::ui::CtrlKind;
  using D = CCurrentLanguageDlg;
  return {D::IDD,
          Tx(64240),
          200,
          150,
          false,
          false,
          {{D::IDC_LANGUAGES, CtrlKind::ListView, "", 7, 7, 186, 115},
           {IDOK, CtrlKind::Button, Tx(63883), 86, 129, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, Tx(63884), 143, 129, 50, 14}}};
}
}  // namespace

CCurrentLanguageDlg::CCurrentLanguageDlg(wxWindow* parent, std::vector<SLanguage> languages,
                                         std::uint32_t current)
    : CDialog(LanguagesTemplate(), parent), m_languages(std::move(languages)), m_chosen(current) {}

bool CCurrentLanguageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListCtrl>(IDC_LANGUAGES);
  if (!list) return true;
  list->InsertColumn(0, wxString::FromUTF8(platform::strings::LoadString(63458)), wxLIST_FORMAT_LEFT, 140);
  list->InsertColumn(1, wxString::FromUTF8(platform::strings::LoadString(63459)), wxLIST_FORMAT_LEFT, 140);
  for (std::size_t i = 0; i < m_languages.size(); ++i) {
    const long row = list->InsertItem(static_cast<long>(i), wxString::FromUTF8(m_languages[i].name));
    list->SetItem(row, 1, wxString::FromUTF8(m_languages[i].abbreviation));
    list->SetItemData(row, static_cast<long>(i));
    // If no language has the current id, no row is preselected and OK is refused until the user
    // picks one.
    if (m_languages[i].id == m_chosen) {
      list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      list->EnsureVisible(row);
    }
  }
  // A double click chooses.
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
  return true;
}

void CCurrentLanguageDlg::OnOK() {
  auto* list = Item<wxListCtrl>(IDC_LANGUAGES);
  // A missing list control counts as no selection, so the index below is reached only with a valid
  // list.
  const long row = list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
  if (row < 0) {
    AfxMessageBox(63460u, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The only place where m_chosen changes after construction: after a cancel, GetChosen still
  // returns the id passed in.
  m_chosen = m_languages[static_cast<std::size_t>(list->GetItemData(row))].id;
  EndDialog(IDOK);
}

}  // namespace zizuzoz
