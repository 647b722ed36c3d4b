#include "authoring/shell/app/TestRunServices.h"

#include <sys/stat.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/listbox.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <mutex>

#include "authoring/fastentry/FastEntryRules.h"
#include "authoring/fastentry/VersionChoiceDlg.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/DesignApp.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/shell/frame/MainFrame.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/InternetOptions.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

constexpr unsigned kTestServerRequest = 1129;  // WM_USER + 105

CTestRunServices::CTestRunServices(CDesignApp& app) : m_app(app) {}
CTestRunServices::~CTestRunServices() { StopTestServer(); }

void CTestRunServices::StopTestServer() {
  m_server.reset();
  // The next questionnaire's tests start without a version.
  m_testVersion = 0;
  // Pages posted by the server that went run now, finding no server.
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

testrun::CLocalSurveyServer* CTestRunServices::StartTestServer() {
  if (m_server) return m_server.get();
  if (!m_app.HasDocument() || m_starting) return nullptr;
  m_starting = true;
  struct SStarted {
    bool& starting;
    ~SStarted() { starting = false; }
  } started{m_starting};
  CIniFile ini;
  testrun::SEngineSettings settings;
  settings.m_nodePath = ini.GetNodeJSPath();
  // Without an installed node beside the program, the one on the search path.
  if (!platform::files::FileExists(settings.m_nodePath)) settings.m_nodePath = "node";
  settings.m_scriptPath = ini.GetZelphiPath();
  settings.m_socketPort = ini.GetSocketPort();
  settings.m_webPort = ini.GetWebPort();
  settings.m_showOutput = [] { return CIniFile().GetShowCmdWnd(); };
  auto server = std::make_unique<testrun::CLocalSurveyServer>(*this);
  // While the engine starts the windows keep repainting.
  if (!server->Start(m_app.GetDocument().GetTempFolder(), GetScriptPath(), settings, [] {
        if (wxTheApp) wxTheApp->Yield(true);
      })) {
    AfxMessageBox(64239, MB_OK);
    return nullptr;
  }
  m_server = std::move(server);
  return m_server.get();
}

std::vector<std::string> CTestRunServices::GetExternalBrowsers() {
  CIniFile ini;
  std::vector<std::string> browsers;
  for (int i = 0; i < 5; ++i) browsers.push_back(ini.GetAltBrowser(i));
  return browsers;
}

std::string CTestRunServices::GetScriptPath() {
  std::string path = CIniFile().GetScriptPath();
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

int CTestRunServices::GetMonitor() { return CIniFile().GetMonitor(); }

void CTestRunServices::EditFileAndNotify(const std::string& path, std::function<void()> edited) {
  duvodi::EditFileAndNotify(path, std::move(edited));
}

testrun::SLocalRunSettings CTestRunServices::GetLocalRunSettings() {
  testrun::SLocalRunSettings settings;
  CIniFile ini;
  settings.m_tempFolder = m_app.GetDocument().GetTempFolder();
  if (!settings.m_tempFolder.empty() && settings.m_tempFolder.back() != '/')
    settings.m_tempFolder += '/';
  // detection.js ships beside the companion engine.
  const std::string engine = ini.GetZelphiPath();
  const auto slash = engine.find_last_of('/');
  settings.m_detectionFolder = slash == std::string::npos ? std::string() : engine.substr(0, slash + 1);
  settings.m_enforceMandatory = GetEnforceMandatory();
  settings.m_debugWindow = GetDebugWindow();
  // Without a server too, the interviews follow the version chosen.
  settings.m_version = [this] { return m_testVersion.load(); };
  // Resources lie beside the questionnaire file unless its web settings say where.
  if (CQuestionnaire* edited = m_app.GetEditedQuestionnaire())
    settings.m_resourcePath = edited->GetInternetOptions().ResourceLivePath;
  if (settings.m_resourcePath.empty()) {
    const std::string& file = m_app.GetDocument().GetFileName();
    const auto end = file.find_last_of('/');
    if (end != std::string::npos) settings.m_resourcePath = file.substr(0, end + 1);
  }
  return settings;
}

std::unique_ptr<CQuestionnaire> CTestRunServices::MakeTestQuestionnaire() {
  CQuestionnaire* edited = m_app.GetEditedQuestionnaire();
  if (!edited) return nullptr;
  auto copy = std::make_unique<CQuestionnaire>(*edited);
  copy->PreparerSaisie();
  PrepareInternetOptionsForTest(copy->GetInternetOptions(), CIniFile().GetScriptPath(),
                                platform::files::ProgramFolder(),
                                m_app.GetDocument().GetTempFolder());
  return copy;
}

void CTestRunServices::ChooseTestVersion(wxWindow* parent) {
  const CQuestionnaire* edited = m_app.GetEditedQuestionnaire();
  std::int32_t version = 0;
  if (edited && AsksInterviewVersion(*edited)) {
    CVersionChoiceDlg dialog(*edited, kIdsTestVersionPrompt, parent);
    dialog.m_version = m_testVersion;
    // Annuler: tested without a version.
    if (dialog.DoModal() == IDOK) version = dialog.m_version;
  }
  // The server reads it for each interview it starts.
  m_testVersion = version;
}

int CTestRunServices::GetNextTestInterviewNumber() {
  // The server thread asks for numbers as well as the window.
  std::lock_guard lock(m_counterMutex);
  return m_app.GetNextTestInterviewNumber();
}

void CTestRunServices::PostUiRequest(int requestId, int interviewNumber) {
  // The server thread touches no window: the request is posted.
  if (wxTheApp)
    wxTheApp->CallAfter(
        [this, requestId, interviewNumber] { OnTestServerRequest(requestId, interviewNumber); });
}

void CTestRunServices::ReportError(const std::string& message) {
  if (wxTheApp) wxTheApp->CallAfter([message] { AfxMessageBox(message, MB_OK); });
}

bool CTestRunServices::GetEnforceMandatory() { return CIniFile().GetEnforceMandatory(); }

IMasqueDebugWindow* CTestRunServices::GetDebugWindow() { return m_app.GetMainFrame(); }

bool CTestRunServices::PostUiCall(std::function<void()> call) {
  if (!wxTheApp) return false;
  wxTheApp->CallAfter(std::move(call));
  return true;
}

void CTestRunServices::KeepRoutingDebugFlags(int routing, const CFiltre& flags) {
  // The routing at that place must still be the one the test ran.
  CQuestionnaire* edited = m_app.GetEditedQuestionnaire();
  if (!edited || routing < 0 || routing >= edited->GetNbreFiltre()) return;
  CFiltre* f = edited->GetAdrFiltre(routing);
  if (f->GetCodeQuestionDepart() != flags.GetCodeQuestionDepart()) return;
  f->m_debugCondition = flags.m_debugCondition;
  f->m_debugValueIfTrue = flags.m_debugValueIfTrue;
  f->m_debugValueIfFalse = flags.m_debugValueIfFalse;
}

void CTestRunServices::OnTestServerRequest(int requestId, int interviewNumber) {
  if (!StartTestServer()) return;
  m_server->HandleUiRequest(requestId, interviewNumber);
}

void PrepareInternetOptionsForTest(CInternetOptions& options, const std::string& scriptPath,
                                   const std::string& programFolder,
                                   const std::string& tempFolder) {
  std::string scripts = scriptPath.empty() ? programFolder + "scripts/" : scriptPath + "/";
  for (auto& c : scripts)
    if (c == '\\') c = '/';
  options.SetJSTestPath(scripts);
  options.SetResourceTestPathNormalised(tempFolder);
}

CMonitors::CMonitors() {
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    wxDisplay d(i);
    wxRect r = d.GetClientArea();
    m_monitors.push_back({r.x, r.y, r.width, r.height, d.IsPrimary()});
  }
}

const CMonitor& CMonitors::GetPrimary() const {
  static const CMonitor none;
  for (const auto& m : m_monitors)
    if (m.m_primary) return m;
  return m_monitors.empty() ? none : m_monitors.front();
}

namespace {

// The editing program's end; the file's own change is noticed too.
class CEditProcess : public wxProcess {
 public:
  CEditProcess(std::function<void()> edited) : m_edited(std::move(edited)) {}
  void OnTerminate(int, int) override {
    if (m_edited) m_edited();
    delete this;
  }

 private:
  std::function<void()> m_edited;
};

}  // namespace

void EditFileAndNotify(const std::string& path, std::function<void()> edited) {
  // xdg-open hands the file to the desktop's program for it; the path is
  // one argument, never read by a shell.
  const char* argv[] = {"xdg-open", path.c_str(), nullptr};
  auto* process = new CEditProcess(std::move(edited));
  if (wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, process) <= 0) delete process;
}

}  // namespace duvodi
