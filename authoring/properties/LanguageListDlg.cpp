/*
 * Shows the languages in a list window and turns menu commands into calls on CLanguageList, which
 * holds the rules. Each accepted command changes m_list first and then calls Fill, which rebuilds
 * the window from it, so the row number in the window is also the row number in m_list. Insertion
 * opens CLanguageDlg, a second modal list filled from the system's languages. OK on the main
 * dialog makes the selected row the current language, and the caller then reads the result through
 * the getters.
 */
#include "authoring/properties/LanguageListDlg.h"

#include <wx/listctrl.h>
#include <wx/menu.h>

#include <algorithm>

#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate LanguageListTemplate() {
  return {CLanguageListDlg::IDD,
          "Langues",
          278,
          193,
          true,
          false,
          {{CLanguageListDlg::IDC_LIST, CtrlKind::ListView, "", 7, 7, 199, 179},
           {IDOK, CtrlKind::Button, "OK", 221, 7, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 221, 24, 50, 14}}};
}

CDialogTemplate LanguageTemplate() {
  return {CLanguageDlg::IDD,
          "Sélectionner la langue en cours",
          188,
          95,
          true,
          false,
          {{CLanguageDlg::IDC_LIST, CtrlKind::ListView, "", 7, 7, 112, 81},
           {IDOK, CtrlKind::Button, "OK", 131, 57, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 131, 74, 50, 14}}};
}

// Returns the first selected row, or -1 both when nothing is selected and when the list does not
// exist.
int Selected(const wxListCtrl* list) {
  return list ? static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

}  // namespace

CLanguageListDlg::CLanguageListDlg(const CQuestionnaire& questionnaire, wxWindow* parent)
    : CDialog(LanguageListTemplate(), parent), m_list(questionnaire) {}

bool CLanguageListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list) return true;
  list->AppendColumn("Langue", wxLIST_FORMAT_LEFT, 140);
  list->AppendColumn("Abbr.", wxLIST_FORMAT_LEFT, 140);
  list->Bind(wxEVT_CONTEXT_MENU, [this, list](wxContextMenuEvent&) {
    wxMenu menu;
    // The menu can live on the stack because PopupMenu returns only once the menu is dismissed.
    BuildPopup(menu);
    list->PopupMenu(&menu);
  });
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
  // FindRow gives -1 when the current language is not listed, and Fill then selects nothing.
  Fill(m_list.FindRow(m_list.m_currentLanguage));
  return true;
}

// Deleting the items also loses the selection, so the caller passes the row to select again. A
// value outside the rows, such as -1, leaves none selected.
void CLanguageListDlg::Fill(int select) {
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list) return;
  list->DeleteAllItems();
  for (int row = 0; row < m_list.RowCount(); ++row) {
    const CLanguage& language = m_list.Row(row);
    // The default language is marked in its name's column.
    list->InsertItem(row, wxString::FromUTF8((language.IsDefault() ? "* " : "") + language.GetName()));
    list->SetItem(row, 1, wxString::FromUTF8(language.GetAbbreviation()));
  }
  if (select >= 0 && select < m_list.RowCount())
    list->SetItemState(select, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

int CLanguageListDlg::SelectedRow() const { return Selected(Item<wxListCtrl>(IDC_LIST)); }

void CLanguageListDlg::BuildPopup(wxMenu& menu) {
  menu.Append(WxId(ID_INSERT), wxString::FromUTF8("&Insérer\tIns"));
  menu.Append(WxId(ID_DELETE), wxString::FromUTF8("&Supprimer\tSuppr"));
  menu.Append(WxId(ID_DEFAULT), wxString::FromUTF8("&Définir la langue par défaut"));
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(CommandId(e.GetId())); });
}

void CLanguageListDlg::OnCommand(unsigned id) {
  const int selected = SelectedRow();
  switch (id) {
    case ID_INSERT: {
      CLanguageDlg picker(GetSafeHwnd());
      if (picker.DoModal() != IDOK) return;
      std::string message;
      // A language already listed is refused with a message, and neither the list nor its window
      // changes.
      if (!m_list.Insert(picker.GetLanguage(), message)) {
        AfxMessageBox(message, MB_OK);
        return;
      }
      // Insert appends, so the new language is in the last row.
      Fill(m_list.RowCount() - 1);
      break;
    }
    case ID_DELETE:
      if (selected < 0) return;
      m_list.Delete(selected);
      // Goes back to the first row after a deletion, or to no selection once the list is empty.
      Fill(m_list.RowCount() ? 0 : -1);
      break;
    case ID_DEFAULT:
      if (selected < 0) return;
      m_list.SetDefault(selected);
      Fill(selected);
      break;
    default: break;
  }
}

std::vector<CLanguage> CLanguageListDlg::GetLanguages() const {
  std::vector<CLanguage> out;
  for (int row = 0; row < m_list.RowCount(); ++row) out.push_back(m_list.Row(row));
  return out;
}

void CLanguageListDlg::OnOK() {
  std::string message;
  const int selected = SelectedRow();
  // Validate also guards the Row call below, which does no range check of its own.
  if (!m_list.Validate(selected, message)) {
    AfxMessageBox(message, MB_OK);
    return;
  }
  // The selection decides which language is edited, separately from the default mark. This does
  // not set m_modified: picking another row alone leaves IsModified false, and the change shows
  // only in GetCurrentLanguage.
  m_list.m_currentLanguage = m_list.Row(selected).GetId();
  EndDialog(IDOK);
}

CLanguageDlg::CLanguageDlg(wxWindow* parent) : CDialog(LanguageTemplate(), parent) {}

bool CLanguageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list) return true;
  list->AppendColumn("Langue", wxLIST_FORMAT_LEFT, 140);
  ObArray<CLanguage> languages;
  CLanguage::GetWindowsLanguages(languages);
  // Sorting comes before insertion because rows are added in array order; languages with equal
  // names keep the order they were supplied in.
  std::stable_sort(languages.begin(), languages.end(),
                   [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
  for (std::size_t i = 0; i < languages.size(); ++i) {
    const long row = list->InsertItem(static_cast<long>(i), wxString::FromUTF8(languages[i]->GetName()));
    // The id travels with the row since the languages array is gone when this method returns; OnOK
    // reads it back from there.
    list->SetItemData(row, static_cast<long>(languages[i]->GetId()));
  }
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
  return true;
}

void CLanguageDlg::OnOK() {
  const auto* list = Item<wxListCtrl>(IDC_LIST);
  const int selected = Selected(list);
  // The item data can be read only for a real row, so an empty selection stops here and the picker
  // stays open.
  if (selected < 0) {
    AfxMessageBox("Sélectionnez une langue", MB_OK);
    return;
  }
  m_language = static_cast<std::uint32_t>(list->GetItemData(selected));
  EndDialog(IDOK);
}

}  // namespace duvodi
