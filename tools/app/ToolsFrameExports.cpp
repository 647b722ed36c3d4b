// The main frame's further exports of the open survey's interviews and the
// imports of a second survey's.
#include <string>

#include "platform/ui/MessageBox.h"
#include "tools/app/ImportInterviewsDlg.h"
#include "tools/app/ToolsDocument.h"
#include "tools/app/ToolsFrame.h"
#include "tools/datamap/DataMap.h"
#include "tools/datamap/DataMapDlg.h"
#include "tools/datamap/SasExportDlg.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

void CMainFrame::OnExportSas() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CToolsData& data = *child->Document().GetData();
  // The export writes the columns of a complete map.
  CDataMap map(data.GetQuestionnaire(), data.GetSurveyPath(), data.GetExchangeFile());
  map.LoadDefinition();
  if (!map.HasFlaggedColumn()) {
    AfxMessageBox(ToolsText(64053), MB_OK);
    CDataMapDlg editor(data, this);
    editor.DoModal();
    return;
  }
  int bad = -1;
  if (!map.Validate(bad, true)) {
    AfxMessageBox(map.GetLastError(), MB_OK);
    return;
  }
  CExportSASFixedDlg dlg(data, data.GetSurveyPath(), this);
  dlg.DoModal();
}

void CMainFrame::OnImportInterviews() {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CImportInterviewsDlg dlg(*child->Document().GetData(), this);
  if (dlg.DoModal() == IDOK) child->View().FillTree();
}

void CMainFrame::OnImportLevel(int mode) {
  CChildFrame* child = ActiveChild();
  if (!child) return;
  CImportLevelDlg dlg(*child->Document().GetData(), mode, this);
  if (dlg.DoModal() == IDOK) child->View().FillTree();
}

}  // namespace nuvratools
