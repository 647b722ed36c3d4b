#include "entry/app/EntryDialogs.h"


#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/spinbutt.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdint>

#include "authoring/fastentry/FastEntryRules.h"
#include "authoring/fastentry/VersionChoiceDlg.h"
#include "entry/core/EntryStrings.h"
#include "entry/core/IniFile.h"
#include "entry/core/Survey.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/store/FieldSurveys.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"

namespace nuvraentry {

using namespace platform::ui;

// ---- CAgentDlg ---------------------------------------------------------------

CAgentDlg::CAgentDlg(wxWindow* parent)
    : CDialog({IDD, "New agent", 274, 86, false, false,
               {{IDC_STATIC, CtrlKind::Static, "Name:", 7, 10, 60, 10},
                {IDC_SURNAME, CtrlKind::Edit, "", 70, 8, 197, 13},
                {IDC_STATIC, CtrlKind::Static, "First name:", 7, 30, 60, 10},
                {IDC_FIRSTNAME, CtrlKind::Edit, "", 70, 28, 197, 13},
                {IDOK, CtrlKind::Button, "OK", 160, 65, 50, 14, kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Cancel", 217, 65, 50, 14}}},
              parent) {
  CIniFile ini;
  m_surname = ini.GetSurname();
  m_firstName = ini.GetFirstname();
}

void CAgentDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_SURNAME, m_surname);
  DDV_MaxChars(dx, m_surname, 50);
  DDX_Text(dx, IDC_FIRSTNAME, m_firstName);
  DDV_MaxChars(dx, m_firstName, 50);
}

void CAgentDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_surname.empty()) {
    AfxMessageBox(IDS_ENTER_NAME, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(IDC_SURNAME);
    return;
  }
  CIniFile ini;
  ini.SetSurname(m_surname);
  ini.SetFirstname(m_firstName);
  EndDialog(IDOK);
}

// ---- CEnterIntegerDlg ----------------------------------------------------------

CEnterIntegerDlg::CEnterIntegerDlg(std::string caption, std::string label, int value, int minimum, int maximum,
                                   wxWindow* parent)
    : CDialog({IDD, "", 226, 71, false, false,
               {{IDC_LABEL, CtrlKind::Static, "", 7, 10, 100, 10},
                {IDC_VALUE, CtrlKind::Edit, "", 110, 8, 60, 13, kCtrlNumber},
                {IDOK, CtrlKind::Button, "OK", 112, 50, 50, 14, kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Cancel", 169, 50, 50, 14}}},
              parent),
      m_value(value),
      m_caption(std::move(caption)),
      m_label(std::move(label)),
      m_minimum(minimum),
      m_maximum(maximum) {}

bool CEnterIntegerDlg::OnInitDialog() {
  const bool r = CDialog::OnInitDialog();
  SetWindowText(m_caption);
  return r;
}

void CEnterIntegerDlg::DoDataExchange(CDataExchange& dx) {
  std::string label = m_label;
  DDX_Text(dx, IDC_LABEL, label);
  DDX_Text(dx, IDC_VALUE, m_value);
  DDV_MinMaxInt(dx, m_value, m_minimum, m_maximum);
}

std::int32_t AskNewInterviewVersion(const CQuestionnaire& questionnaire, wxWindow* parent,
                                    const std::string& surveyFile) {
  if (!duvodi::AsksInterviewVersion(questionnaire)) return 0;
  if (!surveyFile.empty())
    AfxMessageBox(FileText(ProgramSpeaksFrench(), IDS_VERSION_NOT_KEPT, {surveyFile}), MB_OK | MB_ICONEXCLAMATION);
  duvodi::CVersionChoiceDlg dlg(questionnaire, duvodi::kIdsNewInterviewVersionPrompt, parent);
  // Cancelled: keyed without a version, as before versions were asked.
  return dlg.DoModal() == IDOK ? dlg.m_version : 0;
}

// ---- CSelectFieldTaskDlg ---------------------------------------------------------

CSelectFieldTaskDlg::CSelectFieldTaskDlg(wxWindow* parent)
    : CDialog({IDD,
               "nuvraField tasks",
               300,
               174,
               false,
               false,
               {{IDC_STATIC, CtrlKind::Static, "Connection to the field database:", 7, 7, 286, 10},
                {IDC_FIELDDB, CtrlKind::Edit, "", 7, 18, 286, 13},
                {IDC_STATIC, CtrlKind::Static, "Surveys:", 7, 38, 40, 10},
                {IDC_SURVEYS, CtrlKind::DropList, "", 50, 36, 243, 80},
                {IDC_STATIC, CtrlKind::Static, "Questionnaire file:", 7, 60, 200, 10},
                {IDC_QES, CtrlKind::Edit, "", 7, 71, 256, 13},
                {IDC_BROWSE, CtrlKind::Button, "...", 268, 71, 25, 13},
                {IDC_STATIC, CtrlKind::Static, "Connection to surveys database:", 7, 89, 200, 10},
                {IDC_SURVEYDB, CtrlKind::Edit, "", 7, 100, 286, 13},
                {IDC_STATIC, CtrlKind::Static, "Survey id:", 7, 120, 50, 10},
                {IDC_SURVEYID, CtrlKind::Edit, "", 60, 118, 50, 13, kCtrlNumber},
                {IDC_STORAGE, CtrlKind::DropList, "", 120, 118, 173, 60},
                {IDOK, CtrlKind::Button, "OK", 186, 153, 50, 14, kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Cancel", 243, 153, 50, 14}}},
              parent) {
  CIniFile ini;
  m_surveyConnection = ini.GetSurveyDB();
  m_fieldConnection = ini.GetFieldDB();
  MapCommand(IDC_BROWSE, [this] {
    FileDialogRequest request;
    request.open = true;
    request.defaultExtension = "qes";
    request.fileName = GetDlgItemText(IDC_QES);
    request.filter = "Nuvra survey (*.qes)|*.qes|";
    std::vector<std::string> paths;
    if (Prompter().FileDialog(request, paths) && !paths.empty()) SetDlgItemText(IDC_QES, paths.front());
  });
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
  // Sorted by title, each entry knowing its survey.
  std::vector<std::size_t> order(m_surveys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return m_surveys[a].SurveyTitle < m_surveys[b].SurveyTitle;
  });
  for (std::size_t i : order)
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
  if (auto* box = Item<wxChoice>(IDC_STORAGE)) {
    box->Append("Interviews are read from the QES file");
    box->Append("Interviews are read from SQL Server (legacy format)");
    box->Append("Interviews are read from SQL Server (new format)");
  }
  const bool shown = CDialog::OnInitDialog();
  if (!m_fieldConnection.empty() && LoadFieldSurveys()) FillSurveyList();
  if (wxWindow* edit = GetDlgItem(IDC_FIELDDB))
    edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
      e.Skip();
      // After the focus has moved, so a message box does not fight it.
      GetSafeHwnd()->CallAfter([this] { OnFieldConnectionLeft(); });
    });
  return shown;
}

void CSelectFieldTaskDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_FIELDDB, m_fieldConnection);
  DDX_Text(dx, IDC_QES, m_qesPath);
  DDX_Text(dx, IDC_SURVEYDB, m_surveyConnection);
  DDX_Text(dx, IDC_SURVEYID, m_surveyId);
  DDX_CBIndex(dx, IDC_STORAGE, m_storage);
}

void CSelectFieldTaskDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_qesPath.empty()) {
    AfxMessageBox(IDS_SELECT_QES, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_storage != kFromQes && m_surveyConnection.empty()) {
    AfxMessageBox(IDS_SURVEY_CONNECTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CIniFile ini;
  if (!m_surveyConnection.empty()) ini.SetSurveyDB(m_surveyConnection);
  if (!m_fieldConnection.empty()) ini.SetFieldDB(m_fieldConnection);
  EndDialog(IDOK);
}

// ---- Filters -----------------------------------------------------------------------

namespace {

CDialogTemplate ClosedTemplate() {
  CDialogTemplate t{CFastEntryFilterClosedDlg::IDD, "Filter", 260, 130, false, false, {}};
  t.controls = {{CFastEntryFilterClosedDlg::IDC_RESPONSES, CtrlKind::Custom, "", 7, 7, 140, 116},
                {1048, CtrlKind::RadioButton, "At least one", 155, 7, 100, 12, kCtrlGroup},
                {1049, CtrlKind::RadioButton, "None", 155, 21, 100, 12},
                {1050, CtrlKind::RadioButton, "All", 155, 35, 100, 12},
                {1051, CtrlKind::RadioButton, "At least one and no other", 155, 49, 100, 12},
                {1052, CtrlKind::RadioButton, "All and no other", 155, 63, 100, 12},
                {IDOK, CtrlKind::Button, "OK", 155, 91, 50, 14, kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Cancel", 155, 109, 50, 14}};
  return t;
}

}  // namespace

CFastEntryFilterClosedDlg::CFastEntryFilterClosedDlg(const CQuestion& question, std::uint32_t language, wxWindow* parent)
    : CDialog(ClosedTemplate(), parent), m_question(question), m_language(language) {}

wxWindow* CFastEntryFilterClosedDlg::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_RESPONSES) return CDialog::CreateCustomControl(control, parent);
  m_list = new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_EXTENDED);
  return m_list;
}

bool CFastEntryFilterClosedDlg::OnInitDialog() {
  const bool r = CDialog::OnInitDialog();
  SetWindowText(m_question.GetShortcut());
  // A linked question offers its source's responses too, as the form does
  // (a link-only one has none of its own).
  ObArray<CModalite> responses;
  m_question.DonnerModalites(responses, true);
  for (const auto& m : responses) {
    if (!m || std::find(m_values.begin(), m_values.end(), m->GetCode()) != m_values.end()) continue;
    m_list->Append(wxString::FromUTF8(m->GetShortCaption(m_language)));
    m_values.push_back(m->GetCode());
  }
  if (m_question.m_allowDK) {
    m_list->Append("No response");
    m_values.push_back(-1);
  }
  return r;
}

void CFastEntryFilterClosedDlg::DoDataExchange(CDataExchange& dx) { DDX_Radio(dx, IDC_MODE, m_mode); }

void CFastEntryFilterClosedDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_codes.clear();
  for (unsigned i = 0; i < m_list->GetCount(); ++i)
    if (m_list->IsSelected(static_cast<int>(i))) m_codes.push_back(m_values[i]);
  EndDialog(IDOK);
}

CFastEntryFilterNumericDlg::CFastEntryFilterNumericDlg(const CQuestion& question, wxWindow* parent)
    : CDialog({IDD, "Filter", 200, 170, false, false,
               {{1038, CtrlKind::RadioButton, "x = {No response}", 7, 7, 120, 12, kCtrlGroup},
                {1039, CtrlKind::RadioButton, "x = {Not asked}", 7, 20, 120, 12},
                {1040, CtrlKind::RadioButton, "x = a", 7, 33, 120, 12},
                {1041, CtrlKind::RadioButton, "x <> a", 7, 46, 120, 12},
                {1042, CtrlKind::RadioButton, "x < a", 7, 59, 120, 12},
                {1043, CtrlKind::RadioButton, "x <= a", 7, 72, 120, 12},
                {1044, CtrlKind::RadioButton, "x > a", 7, 85, 120, 12},
                {1045, CtrlKind::RadioButton, "x >= a", 7, 98, 120, 12},
                {1046, CtrlKind::RadioButton, "a <= x <= b", 7, 111, 120, 12},
                {1047, CtrlKind::RadioButton, "x < a or x > b", 7, 124, 120, 12},
                {IDC_STATIC, CtrlKind::Static, "&a :", 130, 9, 15, 10},
                {IDC_A, CtrlKind::Edit, "", 145, 7, 48, 13},
                {IDC_STATIC, CtrlKind::Static, "&b :", 130, 27, 15, 10},
                {IDC_B, CtrlKind::Edit, "", 145, 25, 48, 13},
                {IDOK, CtrlKind::Button, "OK", 86, 149, 50, 14, kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Cancel", 143, 149, 50, 14}}},
              parent),
      m_question(question) {
  for (int id = 1038; id <= 1047; ++id)
    MapCommand(id, [this] {
      UpdateData(true);
      EnableEdits();
    });
}

bool CFastEntryFilterNumericDlg::OnInitDialog() {
  const bool r = CDialog::OnInitDialog();
  SetWindowText(m_question.GetShortcut());
  EnableEdits();
  return r;
}

void CFastEntryFilterNumericDlg::EnableEdits() {
  EnableItem(IDC_A, m_operator >= 2);
  EnableItem(IDC_B, m_operator >= 8);
}

void CFastEntryFilterNumericDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Radio(dx, IDC_OPERATOR, m_operator);
  DDX_Text(dx, IDC_A, m_a);
  DDX_Text(dx, IDC_B, m_b);
}

void CFastEntryFilterNumericDlg::OnOK() {
  if (!UpdateData(true)) return;
  auto need = [this](const std::string& text, int id, double& value) {
    if (CStaticTools::EstDouble(text, value, false)) return true;
    AfxMessageBox(IDS_ENTER_VALUE, MB_OK | MB_ICONEXCLAMATION);
    GotoDlgCtrl(id);
    return false;
  };
  if (m_operator >= 2 && !need(m_a, IDC_A, m_valueA)) return;
  if (m_operator >= 8 && !need(m_b, IDC_B, m_valueB)) return;
  EndDialog(IDOK);
}

CFastEntryFilterOpenDlg::CFastEntryFilterOpenDlg(const CQuestion& question, wxWindow* parent)
    : CDialog({IDD, "Filter", 220, 70, false, false,
               {{IDC_STATIC, CtrlKind::Static, "Text:", 7, 9, 30, 10},
                {IDC_TEXT, CtrlKind::Edit, "", 40, 7, 173, 13},
                {IDC_WHOLE, CtrlKind::CheckBox, "Whole field", 40, 26, 80, 12},
                {IDC_CASE, CtrlKind::CheckBox, "Case sensitive", 125, 26, 88, 12},
                {IDOK, CtrlKind::Button, "OK", 106, 49, 50, 14, kCtrlDefault},
                {IDCANCEL, CtrlKind::Button, "Cancel", 163, 49, 50, 14}}},
              parent),
      m_question(question) {}

bool CFastEntryFilterOpenDlg::OnInitDialog() {
  const bool r = CDialog::OnInitDialog();
  SetWindowText(m_question.GetShortcut());
  return r;
}

void CFastEntryFilterOpenDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TEXT, m_text);
  DDX_Check(dx, IDC_WHOLE, m_wholeField);
  DDX_Check(dx, IDC_CASE, m_caseSensitive);
}

CWaitingForFile::CWaitingForFile(wxWindow* window) : m_window(window) {
  if (!m_window) return;
  m_title = m_window->GetLabel().utf8_string();
  m_window->SetLabel(wxString::FromUTF8(m_title + " - " + platform::strings::LoadString(IDS_WAITING_FOR_FILE)));
  ::wxBeginBusyCursor();
  // Drawn now: the wait holds the event loop.
  m_window->Update();
}

CWaitingForFile::~CWaitingForFile() {
  if (!m_window) return;
  ::wxEndBusyCursor();
  m_window->SetLabel(wxString::FromUTF8(m_title));
}

}  // namespace nuvraentry
