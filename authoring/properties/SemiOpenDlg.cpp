#include "authoring/properties/SemiOpenDlg.h"

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>

#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

CDialogTemplate SelResponseTemplate() {
  return {CSelResponseDlg::IDD,
          "Sélectionner une réponse",
          230,
          130,
          true,
          false,
          {{CSelResponseDlg::IDC_LIST, CtrlKind::ListBox, "", 7, 7, 160, 116},
           {IDOK, CtrlKind::Button, "OK", 173, 7, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 173, 24, 50, 14}}};
}

CDialogTemplate SemiOpenTemplate() {
  return {CSemiOpenDlg::IDD,
          "Réponses semi-ouvertes",
          290,
          180,
          true,
          false,
          {{CSemiOpenDlg::IDC_LIST, CtrlKind::ListView, "", 7, 7, 200, 166},
           {CSemiOpenDlg::IDC_ADD, CtrlKind::Button, "Ajouter", 213, 48, 70, 14},
           {CSemiOpenDlg::IDC_DELETE, CtrlKind::Button, "Supprimer", 213, 65, 70, 14},
           {IDOK, CtrlKind::Button, "OK", 213, 7, 70, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 213, 24, 70, 14}}};
}

// The state shown in front of the caption: not processed, recoded, validated.
const char* const kStateMarks[3] = {"", "[x] ", "[v] "};

}  // namespace

CSelResponseDlg::CSelResponseDlg(std::int32_t code, const CQuestion& question, wxWindow* parent)
    : CDialog(SelResponseTemplate(), parent), m_code(code), m_question(question) {}

bool CSelResponseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListBox>(IDC_LIST);
  if (!list) return true;
  int selection = -1;
  for (const auto& [code, caption] : RecodeTargets(m_question)) {
    if (selection < 0 && code == m_code) selection = static_cast<int>(m_codes.size());
    list->Append(wxString::FromUTF8(caption));
    m_codes.push_back(code);
  }
  if (selection >= 0) list->SetSelection(selection);
  list->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnOK(); });
  return true;
}

void CSelResponseDlg::OnOK() {
  const auto* list = Item<wxListBox>(IDC_LIST);
  const int selection = list ? list->GetSelection() : wxNOT_FOUND;
  if (selection == wxNOT_FOUND || selection >= static_cast<int>(m_codes.size())) {
    AfxMessageBox("Veuillez sélectionner une réponse", MB_OK);
    return;
  }
  m_code = m_codes[static_cast<std::size_t>(selection)];
  EndDialog(IDOK);
}

CSemiOpenDlg::CSemiOpenDlg(const CQuestionnaire& questionnaire, const CQuestion& question, wxWindow* parent)
    : CDialog(SemiOpenTemplate(), parent), m_question(question),
      m_list(question, questionnaire.GetCurrentLanguage()) {
  MapCommand(IDC_ADD, [this] { OnAdd(); });
  MapCommand(IDC_DELETE, [this] { OnDelete(); });
}

bool CSemiOpenDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list) return true;
  list->SetWindowStyleFlag(list->GetWindowStyleFlag() | wxLC_EDIT_LABELS);
  list->AppendColumn("Question", wxLIST_FORMAT_LEFT, 300);
  list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
    if (e.IsEditCancelled()) return;
    std::string message;
    if (!m_list.Rename(static_cast<int>(e.GetIndex()), e.GetLabel().utf8_string(), message)) {
      e.Veto();
      AfxMessageBox(message, MB_OK);
      return;
    }
    e.Veto();  // the row shows the state mark: it is filled again
    GetSafeHwnd()->CallAfter([this, row = static_cast<int>(e.GetIndex())] { Fill(row); });
  });
  list->Bind(wxEVT_CONTEXT_MENU, [this, list](wxContextMenuEvent&) {
    wxMenu menu;
    BuildPopup(menu);
    list->PopupMenu(&menu);
  });
  list->Bind(wxEVT_KEY_DOWN, [this, list](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_INSERT)
      OnAdd();
    else if (e.GetKeyCode() == WXK_F2 && SelectedRow() >= 0)
      list->EditLabel(SelectedRow());
    else
      e.Skip();
  });
  Fill(-1);
  return true;
}

void CSemiOpenDlg::Fill(int select) {
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list) return;
  list->DeleteAllItems();
  for (int row = 0; row < m_list.RowCount(); ++row) {
    const int state = std::clamp<int>(m_list.Row(row).GetState(), 0, 2);
    list->InsertItem(row, wxString::FromUTF8(std::string(kStateMarks[state]) + m_list.Caption(row)));
  }
  SelectRow(select);
}

int CSemiOpenDlg::SelectedRow() const {
  const auto* list = Item<wxListCtrl>(IDC_LIST);
  return list ? static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
}

void CSemiOpenDlg::SelectRow(int row) {
  auto* list = Item<wxListCtrl>(IDC_LIST);
  if (!list || row < 0 || row >= list->GetItemCount()) return;
  list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list->EnsureVisible(row);
}

void CSemiOpenDlg::OnAdd() {
  const int row = m_list.Add();
  Fill(row);
  if (auto* list = Item<wxListCtrl>(IDC_LIST)) {
    list->SetFocus();
    list->EditLabel(row);
  }
}

void CSemiOpenDlg::OnDelete() {
  const int row = SelectedRow();
  if (row < 0) return;
  if (AfxMessageBox("Etes-vous sûr de vouloir supprimer cet élément ?", MB_YESNO) != IDYES) return;
  m_list.Delete(row);
  Fill(-1);
}

void CSemiOpenDlg::BuildPopup(wxMenu& menu) {
  menu.Append(WxId(ID_VALIDATE), "Valider");
  menu.Append(WxId(ID_RECODE), "Recoder en...");
  menu.Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnCommand(CommandId(e.GetId())); });
}

void CSemiOpenDlg::OnCommand(unsigned id) {
  const int row = SelectedRow();
  if (row < 0) return;
  if (id == ID_VALIDATE) {
    m_list.Validate(row);
  } else if (id == ID_RECODE) {
    // The targets are those stored on the question, not this dialog's edits.
    CSelResponseDlg picker(m_list.Row(row).m_recodeTarget, m_question, GetSafeHwnd());
    if (picker.DoModal() != IDOK) return;
    m_list.Recode(row, picker.GetCode());
  }
  Fill(row);
}

void CSemiOpenDlg::OnOK() {
  if (const int empty = m_list.FirstEmptyRow(); empty >= 0) {
    Fill(empty);
    AfxMessageBox("Entrez un libellé", MB_OK);
    return;
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
