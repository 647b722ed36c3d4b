/*
 * Lists a questionnaire's versions by caption and turns the chosen row into the version's id in
 * m_version, which serves as both the starting choice and the result. Rows are appended in version
 * order, so a row number is also a version index; OnInitDialog and OnOK both rely on that.
 */
#include "authoring/fastentry/VersionChoiceDlg.h"

#include <wx/listbox.h>
#include <wx/utils.h>

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

namespace ui = platform::ui;
using platform::strings::LoadString;

CVersionChoiceDlg::CVersionChoiceDlg(const CQuestionnaire& questionnaire, int promptId, wxWindow* parent)
    : CDialog({IDD, LoadString(kIdsVersionChoiceCaption), 200, 106, false, false,
               {{ui::IDC_STATIC, ui::CtrlKind::Static, LoadString(promptId), 7, 7, 186, 10},
                {IDC_VERSIONS, ui::CtrlKind::ListBox, "", 7, 20, 186, 60},
                {IDOK, ui::CtrlKind::Button, "OK", 86, 85, 50, 14, ui::kCtrlDefault},
                {IDCANCEL, ui::CtrlKind::Button, LoadString(kIdsVersionChoiceCancel), 143, 85, 50, 14}}},
              parent),
      m_questionnaire(questionnaire) {}

bool CVersionChoiceDlg::OnInitDialog() {
  const bool shown = CDialog::OnInitDialog();
  if (auto* list = Item<wxListBox>(IDC_VERSIONS)) {
    for (int i = 0; i < m_questionnaire.GetVersionCount(); ++i) {
      const CVersion& v = m_questionnaire.GetVersion(i);
      const std::string& text = v.GetLongCaption().empty() ? v.GetShortCaption() : v.GetLongCaption();
      list->Append(wxString::FromUTF8(text));
    }
    // Row 0 stands when no version has the id in m_version; should several share it, the last one
    // is selected.
    int selected = 0;
    for (int i = 0; i < m_questionnaire.GetVersionCount(); ++i)
      if (m_questionnaire.GetVersion(i).GetId() == m_version) selected = i;
    if (list->GetCount() > 0) list->SetSelection(selected);
  }
  return shown;
}

void CVersionChoiceDlg::OnOK() {
  auto* list = Item<wxListBox>(IDC_VERSIONS);
  const int at = list ? list->GetSelection() : -1;
  // No selection, as with an empty list, gives a bell and leaves the dialog open with m_version
  // unchanged.
  if (at < 0 || at >= m_questionnaire.GetVersionCount()) {
    wxBell();
    return;
  }
  m_version = m_questionnaire.GetVersion(at).GetId();
  EndDialog(IDOK);
}

}  // namespace duvodi
