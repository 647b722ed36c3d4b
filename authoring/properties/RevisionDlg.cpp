#include "authoring/properties/RevisionDlg.h"

#include <wx/textctrl.h>

#include <memory>

#include "authoring/settings/IniFile.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

using namespace platform::ui;

namespace {

constexpr std::size_t kAuthorLength = 255;

CDialogTemplate RevisionTemplate() {
  return {CRevisionDlg::IDD,
          "Revisions",
          277,
          151,
          true,
          false,
          {{IDC_STATIC, CtrlKind::Static, "Révision:", 7, 7, 44, 12},
           {CRevisionDlg::IDC_NUMBER, CtrlKind::Static, "Static", 55, 7, 87, 13},
           {CRevisionDlg::IDC_NEW_REVISION, CtrlKind::CheckBox, "Créer une nouvelle révision", 153, 7, 117, 11,
            kCtrlHidden},
           {IDC_STATIC, CtrlKind::Static, "Auteur:", 7, 25, 32, 14},
           {CRevisionDlg::IDC_AUTHOR, CtrlKind::Edit, "", 53, 25, 217, 13},
           {IDC_STATIC, CtrlKind::Static, "Description:", 7, 40, 40, 14},
           {CRevisionDlg::IDC_DESCRIPTION, CtrlKind::Edit, "", 53, 40, 217, 67, kCtrlMultiLine},
           {IDOK, CtrlKind::Button, "OK", 220, 114, 50, 14, kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, "Cancel", 220, 131, 50, 14}}};
}

}  // namespace

CRevisionDlg::CRevisionDlg(CQuestionnaire& questionnaire, wxWindow* parent)
    : CDialog(RevisionTemplate(), parent), m_questionnaire(questionnaire) {}

void CRevisionDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NUMBER, m_number);
  DDX_Text(dx, IDC_AUTHOR, m_author);
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

bool CRevisionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CIniFile settings;
  if (m_questionnaire.GetRevisionCount() == 0)
    m_questionnaire.AddRevision(std::make_unique<CRevision>(1, settings.GetAuthor(), CRevision::Now()));
  m_revision = m_questionnaire.GetRevisionCount();
  m_number = std::to_string(m_revision);
  m_author = settings.GetAuthor();
  m_description.clear();
  if (auto* author = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_AUTHOR))) author->SetMaxLength(kAuthorLength);
  UpdateData(false);
  return true;
}

void CRevisionDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_author.size() > kAuthorLength) m_author.resize(kAuthorLength);
  // An empty author is kept in the revision but does not replace the remembered one.
  if (!m_author.empty()) CIniFile().SetAuthor(m_author);
  if (CRevision* revision = m_questionnaire.GetAdrRevision(m_revision - 1)) {
    revision->SetAuthor(m_author);
    revision->SetDescription(m_description);
    revision->SetDate(CRevision::Now());
  }
  EndDialog(IDOK);
}

}  // namespace duvodi
