// The main frame's opens of remote surveys: a live survey of the survey-task
// web service, a survey whose interviews are in the web-interview database,
// a survey of the field-work database.
#include "platform/ui/Commands.h"
#include "platform/ui/MessageBox.h"
#include "tools/app/OpenDatabaseSurveyDlgs.h"
#include "tools/app/OpenLiveSurveyDlg.h"
#include "tools/app/ToolsFrame.h"
#include "tools/datastore/ToolsData.h"

namespace nuvratools {

void CMainFrame::AddRemoteCommands(CommandRows& rows) {
  using R = ECommandRule;
  rows.push_back({kOpenLiveSurvey, R::kAlways, [this] {
    COpenLiveSurveyDlg dlg("Tools", true, true, this);
    if (dlg.DoModal() != IDOK || !OpenSurvey(dlg.m_contentPath)) return;
    if (CChildFrame* child = ActiveChild())
      child->Document().GetData()->SetSingleSurveySource(dlg.m_connection, dlg.m_taskId,
                                                         dlg.m_regularKey, dlg.m_anonymizedKey);
  }});
  rows.push_back({kOpenWebInterview, R::kAlways, [this] {
    COpenWebInterviewSurveyDlg dlg(this);
    if (dlg.DoModal() != IDOK || !OpenSurvey(dlg.m_qesPath)) return;
    if (CChildFrame* child = ActiveChild())
      child->Document().GetData()->SetWebInterviewSource(dlg.m_connection, dlg.m_table);
  }});
  rows.push_back({kOpenFieldSurvey, R::kAlways, [this] {
    CSelectFieldTaskDlg dlg(this);
    if (dlg.DoModal() != IDOK || !OpenSurvey(dlg.m_qesPath)) return;
    CChildFrame* child = ActiveChild();
    // Interviews kept in the questionnaire file leave the source as it is.
    if (child && (dlg.m_storage == 1 || dlg.m_storage == 2))
      child->Document().GetData()->SetConnectionSource(dlg.m_surveyConnection, dlg.m_surveyId,
                                                       dlg.m_storage == 2);
  }});
}

}  // namespace nuvratools
