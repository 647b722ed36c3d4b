#include "tools/app/OpenDatabaseSurveyDlgs.h"

#include <wx/choice.h>

#include <algorithm>
#include <cstdint>

#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/app/ToolsDocument.h"
#include "tools/shell/IniFile.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;

namespace {

// The browse button of both dialogs: an existing questionnaire file.
void BrowseQes(ui::CDialog& dialog, int edit) {
  ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "qes";
  request.fileName = dialog.GetDlgItemText(edit);
  request.filter = ToolsText(61232);
  std::vector<std::string> paths;
  if (nuvratools::ChooseFiles(request, paths) && !paths.empty())
    dialog.SetDlgItemText(edit, paths.front());
}

CDialogTemplate WebInterviewTemplate() {
  using D = COpenWebInterviewSurveyDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "WebInterviews";
  t.cx = 280;
  t.cy = 112;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Fichier nuvra:", 7, 7, 200, 10, 0},
      {D::IDC_QES, CtrlKind::Edit, "", 7, 18, 240, 12, 0},
      {D::IDC_BROWSE, CtrlKind::Button, "...", 252, 18, 21, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Connexion à la base des WebInterviews:", 7, 36, 260, 10, 0},
      {D::IDC_CONNECTION, CtrlKind::Edit, "", 7, 47, 266, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Nom de la table:", 7, 67, 70, 10, 0},
      {D::IDC_TABLE, CtrlKind::Edit, "", 80, 65, 193, 12, 0},
      {IDOK, CtrlKind::Button, "OK", 165, 91, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 223, 91, 50, 14, 0},
  };
  return t;
}

CDialogTemplate FieldTaskTemplate() {
  using D = CSelectFieldTaskDlg;
  CDialogTemplate t;
  t.id = D::IDD;
  t.caption = "Enquêtes nuvraField";
  t.cx = 300;
  t.cy = 176;
  t.controls = {
      {IDC_STATIC, CtrlKind::Static, "Connexion à la base NuvraField", 7, 7, 286, 10, 0},
      {D::IDC_FIELDDB, CtrlKind::Edit, "", 7, 18, 286, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Enquêtes:", 7, 38, 45, 10, 0},
      {D::IDC_SURVEYS, CtrlKind::DropList, "", 55, 36, 238, 80, ui::kCtrlSort},
      {IDC_STATIC, CtrlKind::Static, "Fichier nuvra:", 7, 56, 200, 10, 0},
      {D::IDC_QES, CtrlKind::Edit, "", 7, 67, 260, 12, 0},
      {D::IDC_BROWSE, CtrlKind::Button, "...", 272, 67, 21, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Connexion à la base des enquêtes:", 7, 85, 286, 10, 0},
      {D::IDC_SURVEYDB, CtrlKind::Edit, "", 7, 96, 286, 12, 0},
      {IDC_STATIC, CtrlKind::Static, "Enquête ID:", 7, 116, 50, 10, 0},
      {D::IDC_SURVEYID, CtrlKind::Edit, "", 60, 114, 50, 12, ui::kCtrlNumber},
      {IDC_STATIC, CtrlKind::Static, "Stockage des interviews:", 117, 116, 90, 10, 0},
      {D::IDC_STORAGE, CtrlKind::DropList, "", 7, 132, 286, 60, 0},
      {IDOK, CtrlKind::Button, "OK", 185, 155, 50, 14, ui::kCtrlDefault},
      {IDCANCEL, CtrlKind::Button, "Annuler", 243, 155, 50, 14, 0},
  };
  return t;
}

}  // namespace

// ---- COpenWebInterviewSurveyDlg -------------------------------------------------

COpenWebInterviewSurveyDlg::COpenWebInterviewSurveyDlg(wxWindow* parent)
    : CDialog(WebInterviewTemplate(), parent) {
  MapCommand(IDC_BROWSE, [this] { BrowseQes(*this, IDC_QES); });
}

bool COpenWebInterviewSurveyDlg::OnInitDialog() {
  m_connection = CIniFile().GetWebInterviewDBConnectionString();
  return CDialog::OnInitDialog();
}

void COpenWebInterviewSurveyDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_QES, m_qesPath);
  ui::DDX_Text(dx, IDC_CONNECTION, m_connection);
  ui::DDX_Text(dx, IDC_TABLE, m_table);
}

void COpenWebInterviewSurveyDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_qesPath.empty()) {
    AfxMessageBox(64057, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_connection.empty()) {
    AfxMessageBox(61859, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_table.empty()) {
    AfxMessageBox(64205, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CIniFile().SetWebInterviewDBConnectionString(m_connection);
  EndDialog(IDOK);
}

// ---- CSelectFieldTaskDlg --------------------------------------------------------

CSelectFieldTaskDlg::CSelectFieldTaskDlg(wxWindow* parent) : CDialog(FieldTaskTemplate(), parent) {
  CIniFile ini;
  m_surveyConnection = ini.GetDBConnectionString();
  m_fieldConnection = ini.GetFieldDBConnectionString();
  MapCommand(IDC_BROWSE, [this] { BrowseQes(*this, IDC_QES); });
  MapCommand(IDC_SURVEYS, [this] { OnSurveyChosen(); });
}

bool CSelectFieldTaskDlg::LoadFieldSurveys() {
  std::string error;
  // Tried once per text: leaving the edit again does not repeat the error.
  m_loadedFrom = m_fieldConnection;
  if (!::LoadFieldSurveys(m_fieldConnection, m_surveys, error)) {
    AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

void CSelectFieldTaskDlg::FillSurveyList() {
  auto* box = Item<wxChoice>(IDC_SURVEYS);
  if (!box) return;
  box->Clear();
  // The list sorts the titles; each entry knows its survey.
  for (std::size_t i = 0; i < m_surveys.size(); ++i)
    box->Append(wxString::FromUTF8(m_surveys[i].SurveyTitle),
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
}

void CSelectFieldTaskDlg::OnSurveyChosen() {
  auto* box = Item<wxChoice>(IDC_SURVEYS);
  if (!box || box->GetSelection() == wxNOT_FOUND || !UpdateData(true)) return;
  const auto index = reinterpret_cast<std::uintptr_t>(
      box->GetClientData(static_cast<unsigned>(box->GetSelection())));
  if (index >= m_surveys.size()) return;
  const CFieldSurvey& survey = m_surveys[index];
  m_qesPath = survey.SurveyPath;
  m_surveyId = survey.SurveyID;
  m_storage = survey.storage;
  UpdateData(false);
}

void CSelectFieldTaskDlg::OnFieldConnectionLeft() {
  if (!UpdateData(true) || m_fieldConnection == m_loadedFrom) return;
  if (LoadFieldSurveys()) FillSurveyList();
}

bool CSelectFieldTaskDlg::OnInitDialog() {
  const bool shown = CDialog::OnInitDialog();
  if (!m_fieldConnection.empty() && LoadFieldSurveys()) FillSurveyList();
  if (auto* box = Item<wxChoice>(IDC_STORAGE)) {
    for (unsigned id : {64066u, 64067u, 64068u}) box->Append(wxString::FromUTF8(ToolsText(id)));
    box->SetSelection(m_storage);
  }
  if (wxWindow* edit = GetDlgItem(IDC_FIELDDB))
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      // After the focus has moved, so a message box does not fight it.
      GetSafeHwnd()->CallAfter([this] { OnFieldConnectionLeft(); });
    });
  return shown;
}

void CSelectFieldTaskDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_SURVEYDB, m_surveyConnection);
  ui::DDX_Text(dx, IDC_QES, m_qesPath);
  ui::DDX_Text(dx, IDC_SURVEYID, m_surveyId);
  ui::DDX_CBIndex(dx, IDC_STORAGE, m_storage);
  ui::DDX_Text(dx, IDC_FIELDDB, m_fieldConnection);
}

void CSelectFieldTaskDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_qesPath.empty()) {
    AfxMessageBox(64057, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_storage != 0 && m_surveyConnection.empty()) {
    AfxMessageBox(61859, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CIniFile ini;
  if (!m_surveyConnection.empty()) ini.SetDBConnectionString(m_surveyConnection);
  if (!m_fieldConnection.empty()) ini.SetFieldDBConnectionString(m_fieldConnection);
  EndDialog(IDOK);
}

}  // namespace nuvratools
