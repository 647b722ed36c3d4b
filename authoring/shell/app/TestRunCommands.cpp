// The application's test runs: the local survey server, the runs in the browser and in
// the program, the fast test and the test interviews' numbers.
#include "authoring/shell/app/DesignApp.h"

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/screens/designer/ScreenView.h"
#include "authoring/screens/document/ScreenListView.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/screens/run/DesignScreenRunWnd.h"
#include "authoring/screens/run/ScreenRun.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/AppShared.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/testrun/browser/HtmlRunDlg.h"
#include "authoring/testrun/engine/DeviceAddresses.h"
#include "authoring/testrun/engine/LocalSurveyServer.h"
#include "authoring/testrun/engine/RoutingCheck.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "platform/ui/MessageBox.h"

namespace duvodi {

CTestRunServices& CDesignApp::GetTestRunServices() {
  if (!m_testRun) m_testRun = std::make_unique<CTestRunServices>(*this);
  return *m_testRun;
}

testrun::CLocalSurveyServer* CDesignApp::StartTestServer() { return GetTestRunServices().StartTestServer(); }

void CDesignApp::StopTestServer() {
  if (m_testRun) m_testRun->StopTestServer();
}

void CDesignApp::OnTestServerRequest(long requestId, long interviewNumber) {
  GetTestRunServices().OnTestServerRequest(static_cast<int>(requestId), static_cast<int>(interviewNumber));
}

bool CDesignApp::VerifyTestRoutings(std::string& error) {
  error.clear();
  CQuestionnaire* edited = GetEditedQuestionnaire();
  auto* list = RoutingList(*this);
  if (!edited || !list) return true;
  int index = -1;
  if (list->VerifyRoutings(*edited, error, index)) return true;
  if (GetMode() == 1) list->RevealRouting(index);
  return false;
}

void CDesignApp::OnTestInBrowser() {
  if (!GetEditedQuestionnaire() || !m_mainFrame) return;
  // A test run walks the routings: broken ones stop it with the check's message, before any
  // mode change. The routing list's check keeps the backward jumps already accepted; without
  // the list, the plain check.
  std::string error;
  int routing = -1;
  if (!VerifyTestRoutings(error) ||
      (!RoutingList(*this) && !testrun::CheckRoutingsForTest(*GetEditedQuestionnaire(), error, routing))) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The test starts from what is saved and from the screen mode's working copy.
  AutoSave();
  SetScreenMode(true);
  CQuestionnaire* edited = GetEditedQuestionnaire();
  if (!edited || !m_mainFrame) return;
  if (edited->GetNbreEcran() == 0) {
    // The test run shows screens: a questionnaire without any gets them first.
    if (AfxMessageBox(63500, MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    if (edited->GetScreenGroupCount() == 0) AddScreenGroup();
    if (edited->GetScreenGroupCount() == 0 || !GenerateScreens(edited->GetAdrScreenGroup(0))) return;
  }
  // Its interviews are walked in the version chosen now, as NuvraEntry's New asks it.
  GetTestRunServices().ChooseTestVersion(m_mainFrame);
  testrun::CHtmlRunDlg dialog(m_mainFrame, GetTestRunServices());
  dialog.ShowModal();
  if (dialog.GetQuestionToSelect() != -1) m_mainFrame->SelectQuestion(dialog.GetQuestionToSelect());
}

namespace {
// The run windows of a screen test, with the kept interview and the frame's debugger.
void ConfigureScreenRun(CDesignApp& app, CScreenRun& run, wxWindow* parent) {
  run.m_keptInterview = [&app] { return app.GetKeptInterview(); };
  // Run-time errors and routings to debug reach the frame, as in the web test run.
  run.m_engineReady = [parent](CMasqueSaisie& engine) {
    engine.SetDebugWindow(dynamic_cast<IMasqueDebugWindow*>(parent));
  };
  run.m_runScreen = [parent](CEcran& screen, CMasqueSaisie& engine, CNuvraEntryInfo& info) {
    CDesignScreenRunWnd window(screen, engine, info);
    return window.RunModal(parent);
  };
}
}  // namespace

void CDesignApp::OnTestQuestionnaire() {
  if (!GetMainQuestionnaire()) return;
  AutoSave();
  // The run shows the screens being edited: screen mode first, whatever it answers.
  SetScreenMode(true);
  CQuestionnaire* edited = GetEditedQuestionnaire();
  if (!edited) return;
  auto generateAll = [this] { GenerateAllScreens(); };
  if (m_imageContainer) m_imageContainer->SetQuestionnaire(edited);
  wxWindow* parent = m_mainFrame;
  CScreenRun::TestQuestionnaire(edited, &m_screenTestCounter, generateAll,
                                [this, parent](CScreenRun& run) { ConfigureScreenRun(*this, run, parent); });
}

void CDesignApp::TestScreenGroup(int group, int question, int interview) {
  CQuestionnaire* edited = GetEditedQuestionnaire();
  if (!edited) return;
  if (m_imageContainer) m_imageContainer->SetQuestionnaire(edited);
  CScreenRun run(edited, group, question);
  ConfigureScreenRun(*this, run, m_mainFrame);
  run.Run(&interview);
}

void CDesignApp::OnFastTest() {
  if (!GetMainQuestionnaire() || !m_document) return;
  // The test walks the routings: broken ones stop it with the check's message.
  std::string error;
  int routing = -1;
  if (!VerifyTestRoutings(error) || (!RoutingList(*this) && GetEditedQuestionnaire() &&
                                     !testrun::CheckRoutingsForTest(*GetEditedQuestionnaire(), error, routing))) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  AutoSave();
  if (GetMode() == 0) m_document->RefreshWorkingCopy();
  CQuestionnaire* copy = GetWorkingCopy();
  if (!copy) return;
  copy->PreparerSaisie();
  copy->SortRoutings();
  for (int i = 0; i < copy->GetNbreFiltre(); ++i) copy->GetAdrFiltre(i)->Preparer(*copy);
  if (GetMode() == 1) FillRoutingList();
  CFastEntryDlg form(copy, nullptr);
  form.SetInterviewNumbers([this] { return GetNextTestInterviewNumber(); });
  form.SetDebugWindow(dynamic_cast<IMasqueDebugWindow*>(m_mainFrame));
  form.SetStorePath(m_document->GetFileName());
  form.DoModal();
}

void CDesignApp::OnShowZelphiUrls() {
  std::string error;
  if (!VerifyTestRoutings(error)) {
    if (!error.empty()) AfxMessageBox(error);
    return;
  }
  GetTestRunServices().ChooseTestVersion(m_mainFrame);
  testrun::CLocalSurveyServer* server = StartTestServer();
  if (!server) return;
  // The web side listens on the loopback address only until the designer
  // asks for the network here; then it is started again on every address.
  if (!server->IsOpenToNetwork()) {
    if (AfxMessageBox(64981, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      AfxMessageBox(server->GetStartUrl(), MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (!server->OpenToNetwork([] {
          if (wxTheApp) wxTheApp->Yield(true);
        })) {
      StopTestServer();
      AfxMessageBox(64239, MB_OK);
      return;
    }
  }
  // Other devices reach the web port by the machine's own addresses; a
  // machine with none gets the loopback address rather than an empty box.
  std::vector<std::string> hosts = testrun::ListLocalAddresses();
  AfxMessageBox(hosts.empty() ? server->GetStartUrl()
                              : testrun::StartUrlsForHosts(hosts, server->GetWebPort(),
                                                           server->GetSurveyName()),
                MB_OK | MB_ICONINFORMATION);
}

int CDesignApp::GetNextTestInterviewNumber() { return m_document->GetNextTestInterviewNumber(); }
int CDesignApp::PeekNextTestInterviewNumber() const { return m_document->PeekNextTestInterviewNumber(); }

}  // namespace duvodi
