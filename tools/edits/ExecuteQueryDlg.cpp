/*
 * Runs one SQL statement for the selected interviews through the data engine. OnOK reads the
 * controls, has m_criteria turn the dates, completion and filter into interview ids, and passes
 * these with the connection and statement to CMergeSurvey::ExecuteQuery. The dialog closes when
 * that returns zero.
 */
#include "tools/edits/ExecuteQueryDlg.h"

#include <wx/utils.h>

#include <cstdint>
#include <vector>

#include "platform/ui/MessageBox.h"
#include "tools/datamap/InterviewSelection.h"
#include "tools/dataops/MergeSurvey.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

namespace ui = platform::ui;
using ui::CDialogTemplate;
using ui::CtrlKind;
using ui::IDC_STATIC;
using Dlg = CExecuteQueryDlg;

namespace {

CDialogTemplate QueryTemplate() {
  CDialogTemplate t;
  t.id = Dlg::IDD;
  t.caption = "Execute query";
  t.cx = 374;
  t.cy = 266;
  t.controls = {{IDC_STATIC, CtrlKind::Static, "Bbase de données:", 7, 9, 70, 10, 0},
                {Dlg::IDC_CONNECTION, CtrlKind::Edit, "", 80, 7, 287, 12, 0},
                {IDC_STATIC, CtrlKind::Static, "Requête SQL :", 7, 25, 70, 10, 0},
                {Dlg::IDC_STATEMENT, CtrlKind::Edit, "", 7, 37, 360, 110, ui::kCtrlMultiLine}};
  CSelectionCriteria::AddControls(t.controls, 7, 158, 360);
  t.controls.push_back({IDOK, CtrlKind::Button, "OK", 259, 245, 50, 14, ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, "Annuler", 317, 245, 50, 14, 0});
  return t;
}

}  // namespace

CExecuteQueryDlg::CExecuteQueryDlg(CToolsData& data, wxWindow* parent)
    : CDialog(QueryTemplate(), parent), m_data(data) {
  // A sample to overwrite, set in the constructor so that a caller can replace m_statement before
  // showing the dialog. The same holds for the criteria below.
  m_statement = "INSERT INTO [table_name] (column1,column2,column3,...)\r\nVALUES (value1,value2,value3,...)";
  m_criteria.m_completes = 1;
  m_criteria.m_incompletes = 0;
  m_criteria.m_from = SelectionToday();
  m_criteria.m_to = SelectionToday() - 91;
  m_criteria.Attach(*this);
}

bool CExecuteQueryDlg::OnInitDialog() {
  const bool ok = CDialog::OnInitDialog();
  m_criteria.EnableDates(*this);
  return ok;
}

void CExecuteQueryDlg::DoDataExchange(ui::CDataExchange& dx) {
  ui::DDX_Text(dx, IDC_CONNECTION, m_connection);
  ui::DDX_Text(dx, IDC_STATEMENT, m_statement);
  m_criteria.Exchange(dx);
}

void CExecuteQueryDlg::OnOK() {
  if (!UpdateData(true)) return;
  std::vector<std::int32_t> ids;
  std::int32_t left = 0;
  std::string error;
  {
    wxBusyCursor busy;
    // A selection that fails ends here with its reason, before the outside database is involved.
    // The dialog stays open for a correction.
    if (!m_criteria.Select(m_data, ids, left, error)) {
      AfxMessageBox(error, MB_OK);
      return;
    }
  }
  CMergeSurvey engine;
  int result = 0;
  {
    wxBusyCursor busy;
    // Cleared before each run so that Affected() cannot return the count of an earlier one.
    m_affected = 0;
    result = engine.ExecuteQuery(ids, m_data, m_connection, m_statement, true, &m_affected);
  }
  // A failure keeps the user's entries for another try.
  if (result != 0) {
    AfxMessageBox(engine.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Reached on success alone; m_affected then holds the count for the caller.
  EndDialog(IDOK);
}

}  // namespace nuvratools
