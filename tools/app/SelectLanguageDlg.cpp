/*
 * Shows a questionnaire's languages in a two-column list and gives back the identifier of the
 * chosen one. OnInitDialog fills the list and OnOK writes the accepted choice to m_language, which
 * holds the caller's value until then. The questionnaire is kept by reference and must outlive the
 * dialog.
 */
#include "tools/app/SelectLanguageDlg.h"

#include <wx/listctrl.h>

#include "nuvcmn/Language.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/ToolsDocument.h"

namespace nuvratools {

namespace {

platform::ui::CDialogTemplate LanguageTemplate() {
  using platform::ui::CtrlKind;
  using D = CSelectLanguageDlg;
  return {D::IDD,
          "Langues",
          278,
          193,
          false,
          false,
          {{D::IDC_LANGUAGES, CtrlKind::ListView, "", 7, 7, 199, 179},
           {IDOK, CtrlKind::Button, "OK", 221, 7, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Annuler", 221, 24, 50, 14}}};
}

}  // namespace

CSelectLanguageDlg::CSelectLanguageDlg(const CQuestionnaire& q, std::uint32_t current, wxWindow* parent)
    : CDialog(LanguageTemplate(), parent), m_questionnaire(q), m_language(current) {}

bool CSelectLanguageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = Item<wxListCtrl>(IDC_LANGUAGES);
  if (!list) return true;
  list->InsertColumn(0, wxString::FromUTF8(ToolsText(61850)), wxLIST_FORMAT_LEFT, 140);
  list->InsertColumn(1, wxString::FromUTF8(ToolsText(61851)), wxLIST_FORMAT_LEFT, 140);
  for (int i = 0; i < m_questionnaire.GetLanguageCount(); ++i) {
    const CLanguage& language = m_questionnaire.GetLanguage(i);
    const long row = list->InsertItem(i, wxString::FromUTF8(language.GetName()));
    list->SetItem(row, 1, wxString::FromUTF8(language.GetAbbreviation()));
    // The row carries the language's index, not its identifier; OnOK turns it back through
    // GetLanguage.
    list->SetItemData(row, i);
    // An identifier that matches no language leaves no row selected here, and OK then refuses
    // until one is picked.
    if (language.GetId() == m_language) {
      list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
      list->EnsureVisible(row);
    }
  }
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnOK(); });
  return true;
}

void CSelectLanguageDlg::OnOK() {
  auto* list = Item<wxListCtrl>(IDC_LANGUAGES);
  // A missing list control also gives -1, so the refusal below protects the use of list after it.
  const long row = list ? list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) : -1;
  if (row < 0) {
    AfxMessageBox(ToolsText(61852), MB_OK);
    return;
  }
  m_language = m_questionnaire.GetLanguage(static_cast<int>(list->GetItemData(row))).GetId();
  EndDialog(IDOK);
}

}  // namespace nuvratools
