/*
 * Asks where the selected interviews stop and has CMergeSurvey write the answer to a csv or text
 * file. The template function lays out the window, and DoDataExchange copies values between the
 * controls and the public members. OnOK then runs in a fixed order: read the controls, choose the
 * interviews, run the analysis, open the result. A failure before that last step shows a message
 * and leaves the dialog open, so the user can correct the input and press OK again.
 */
#include "tools/edits/IncompleteAnalysisDlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/dataops/SurveySelection.h"
#include "tools/datastore/ToolsData.h"
#include "tools/edits/EditTexts.h"
#include "tools/shell/GaugeDlg.h"
#include "tools/shell/Choosers.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogControl;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;
using Dlg = CIncompleteAnalysisDlg;

namespace {

CDialogTemplate IncompleteTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Analyse incomplets";
  t.cx = 374;
  t.cy = 223;
  t.controls = {{IDC_STATIC, CtrlKind::GroupBox, "Cible", 7, 7, 360, 110, 0},
                {IDC_STATIC, CtrlKind::Static, "Fichier csv/txt:", 14, 21, 70, 10, 0},
                {Dlg::IDC_OUTPUT, CtrlKind::Edit, "", 88, 19, 246, 12, 0},
                {Dlg::IDC_OUTPUT_BROWSE, CtrlKind::Button, "...", 340, 19, 20, 12, 0},
                {Dlg::IDC_LOG, CtrlKind::CheckBox, "Log filtre:", 14, 37, 70, 10, 0},
                {Dlg::IDC_LOG_PATH, CtrlKind::Edit, "", 88, 35, 246, 12, 0},
                {Dlg::IDC_LOG_BROWSE, CtrlKind::Button, "...", 340, 35, 20, 12, 0},
                {IDC_STATIC, CtrlKind::Static, "Info additionnelle :", 14, 55, 70, 10, 0},
                {Dlg::IDC_DETAIL, CtrlKind::DropList, "", 88, 53, 272, 60, 0},
                {Dlg::IDC_SUMMARY, CtrlKind::CheckBox, "Générer un récapitulatif des complétés par question", 14, 74,
                 340, 10, 0},
                {Dlg::IDC_CHECK_COMPLETES, CtrlKind::CheckBox, "Vérifier les terminés", 14, 90, 340, 10, 0}};
  // The group starts at 122, just under the "Cible" box, which begins at 7 and is 110 high and so
  // ends at 117.
  CInterviewSelectionGroup::AddControls(t.controls, 7, 122, 360);
  // The shared selection group has already put its controls in the list, so they are found by id
  // and adapted to this dialog. Run before AddControls, this loop would find none of them.
  for (CDialogControl& c : t.controls) {
    if (c.id == CInterviewSelectionGroup::kCompleted) c.text = "Interviews terminées seulement";
    // The filter is typed in the questionnaire's script language.
    if (c.id == CInterviewSelectionGroup::kFilter) c.style &= ~ui::kCtrlReadOnly;
    // With the filter typed by hand, its button is hidden rather than removed, so the control
    // still exists under its id.
    if (c.id == CInterviewSelectionGroup::kFilterButton) c.style |= ui::kCtrlHidden;
  }
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 259, 202, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 317, 202, 50, 14, 0});
  return t;
}

}  // namespace

CIncompleteAnalysisDlg::CIncompleteAnalysisDlg(CToolsData& data, wxWindow* parent)
    : CDialog(IncompleteTemplate(), parent), m_data(data) {
  m_selection.Attach(*this, m_data.GetQuestionnaire());
  MapCommand(IDC_LOG, [this] { EnableLog(); });
  MapCommand(IDC_OUTPUT_BROWSE, [this] {
    // Takes in what is typed so far. The UpdateData(false) below rewrites every exchanged control
    // from the members and would otherwise wipe unsaved typing.
    UpdateData(true);
    if (!AskPath(m_output)) return;
    // The log goes beside the report unless another file was chosen.
    if (m_logPath.empty()) m_logPath = m_output;
    UpdateData(false);
    EnableLog();
  });
  MapCommand(IDC_LOG_BROWSE, [this] {
    UpdateData(true);
    if (AskPath(m_logPath)) UpdateData(false);
    EnableLog();
  });
}

bool CIncompleteAnalysisDlg::OnInitDialog() {
  if (auto* c = Item<wxChoice>(IDC_DETAIL)) {
    // The list is emptied first, so filling it again cannot double the entries. Their order
    // matters because m_detail is the row number: 0 is text 64062 and 2 is text 64064.
    c->Clear();
    for (unsigned id : {64062u, 64063u, 64064u}) c->Append(wxString::FromUTF8(EditText(id)));
  }
  const bool ok = CDialog::OnInitDialog();
  m_selection.EnableDate(*this);
  EnableLog();
  return ok;
}

// Reads the tick from the control itself, not from m_log, so it is right straight after a click,
// before any data exchange. A missing box counts as unticked.
void CIncompleteAnalysisDlg::EnableLog() {
  const auto* box = Item<wxCheckBox>(IDC_LOG);
  const bool on = box && box->GetValue();
  EnableItem(IDC_LOG_PATH, on);
  EnableItem(IDC_LOG_BROWSE, on);
}

void CIncompleteAnalysisDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_OUTPUT, m_output);
  ui::DDX_Check(dx, IDC_LOG, m_log);
  ui::DDX_Text(dx, IDC_LOG_PATH, m_logPath);
  ui::DDX_CBIndex(dx, IDC_DETAIL, m_detail);
  ui::DDX_Check(dx, IDC_SUMMARY, m_summary);
  ui::DDX_Check(dx, IDC_CHECK_COMPLETES, m_checkCompletes);
  m_selection.Exchange(dx);
}

// Asks for a file to write, starting from the current path. On cancel it returns false and leaves
// the path as it was.
bool CIncompleteAnalysisDlg::AskPath(std::string& path) {
  ui::FileDialogRequest r;
  r.open = false;
  r.defaultExtension = "csv";
  r.filter = EditText(61576);
  r.fileName = path;
  std::vector<std::string> paths;
  if (!nuvratools::ChooseFiles(r, paths) || paths.empty()) return false;
  path = paths.front();
  return true;
}

void CIncompleteAnalysisDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_output.empty()) {
    AfxMessageBox(EditText(61571), MB_OK);
    return;
  }
  CMergeSurvey engine;
  std::vector<std::int32_t> ids;
  std::vector<std::uint8_t> completed;
  bool ok = false;
  {
    // The busy cursor lasts for this block only and is gone before the progress window appears.
    wxBusyCursor busy;
    // The floor drops the time of day from the start date: 45000.75 becomes 45000, so the limit
    // falls at the start of the chosen day.
    CSurveySelection selection = CSurveySelection::ForExports(
        m_selection.m_completedOnly != 0, m_selection.m_startedAfter != 0,
        CInterviewTime::Valid(std::floor(m_selection.m_startDate)), m_selection.m_filter);
    ok = selection.Choose(m_data, ids, &completed);
    if (!ok) AfxMessageBox(selection.GetLastError(), MB_OK);
  }
  if (!ok) return;
  {
    // The gauge lives in its own block so that it is destroyed before an error box or the finished
    // report appears.
    CGaugeDlg gauge(GetSafeHwnd());
    engine.SetProgress(&gauge);
    // An unticked log is passed as an empty path, while the path typed by the user stays in
    // m_logPath.
    ok = engine.AnalyseIncompletes(m_data, m_output, m_log ? m_logPath : std::string(), ids, completed, m_detail,
                                   m_summary != 0, m_checkCompletes != 0);
  }
  if (!ok) {
    AfxMessageBox(engine.GetLastError(), MB_OK);
    return;
  }
  std::string error;
  // The report is already written here, so failing to open it is only reported and the dialog
  // still ends with IDOK.
  if (!platform::files::OpenWithAssociatedProgram(m_output, &error)) AfxMessageBox(error, MB_OK);
  EndDialog(IDOK);
}

}  // namespace nuvratools
