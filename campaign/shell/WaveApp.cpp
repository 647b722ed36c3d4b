#include "campaign/shell/WaveApp.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/splash.h>
#include <wx/translation.h>
#include <wx/uilocale.h>
#include <wx/utils.h>

#include <clocale>
#include <cstdlib>

#include "campaign/shell/CommandLine.h"
#include "campaign/shell/Console.h"
#include "campaign/shell/MainFrame.h"
#include "campaign/shell/ModalPrompter.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/WxPrompter.h"

namespace tide {

namespace {

std::vector<std::string> Arguments(int argc, wxChar** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(wxString(argv[i]).utf8_string());
  return arguments;
}

wxBitmap SplashPicture() {
  wxBitmap picture(360, 200);
  wxMemoryDC dc(picture);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetTextForeground(wxColour(0, 90, 140));
  dc.SetFont(wxFontInfo(28).Bold());
  dc.DrawText("NuvraTide", 80, 70);
  dc.SelectObject(wxNullBitmap);
  return picture;
}

}  // namespace

int StartupWaitMs() {
  if (const char* wait = std::getenv("NUV_TIDE_START_WAIT_MS")) return std::atoi(wait);
  return 1000;
}

CWaveApp::CWaveApp() : m_core(std::make_unique<CWaveAppCore>()) {}

CWaveApp::~CWaveApp() = default;

bool CWaveApp::OnInit() {
  platform::ui::UseWxPrompterByDefault();
  platform::ui::InstallLockWaitWindow();
  // Questions mark the program modal while they are up; a prompter
  // installed before start-up (a test's) is kept inside.
  std::unique_ptr<platform::ui::CPrompter> inner = platform::ui::SetPrompter(nullptr);
  if (!inner) inner = std::make_unique<platform::ui::CWxPrompter>();
  platform::ui::SetPrompter(std::make_unique<CModalPrompter>(*m_core, std::move(inner)));
  RegisterTideStrings();
  // Volume sources are .qes files: the reader lives in the store, which
  // nuvcmn itself does not link.
  CDBStructure::InstallQuestionnaireReader();
  SetAppName("NuvraTide");
  // The user's locale for what the windows show, dates included (the
  // toolkit's date controls and formats ask its own locale object); numbers
  // in files and SQL stay in the C form.
  wxUILocale::UseDefault();
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  auto* translations = new wxTranslations;
  translations->SetLanguage(wxLANGUAGE_ENGLISH);
  wxTranslations::Set(translations);
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName(platform::strings::LoadString(IDS_APP_TITLE));
  platform::ui::SetAppTitle(platform::strings::LoadString(IDS_APP_TITLE));
  m_core->SetProgramLanguage(platform::strings::kLangEnglish);

  m_core->Settings().Load();
  m_core->LoadCaptionLibrary();
  LoadRecentFileList(m_core->Settings().environment.mruSize);

  // The unattended run never comes here: the program's entry runs it before
  // any window exists.
  const std::vector<std::string> arguments = Arguments(argc, argv);
  m_consoleAttached = AttachConsole(false);
  if (StartupWaitMs() > 0)
    new wxSplashScreen(SplashPicture(), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 1500,
                       nullptr, wxID_ANY);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  m_frame = new CMainFrame(*m_core, *m_recent);
  SetTopWindow(m_frame);
  const std::string file = CommandLineFile(arguments);
  const bool ok = file.empty() ? m_core->NewCampaign() : m_core->OpenCampaign(file);
  if (ok) {
    m_frame->Show();
  } else {
    m_frame->Destroy();
    m_frame = nullptr;
  }
  // Start-up always lasts a moment after its work.
  if (StartupWaitMs() > 0) wxMilliSleep(static_cast<unsigned long>(StartupWaitMs()));
  return ok;
}

void CWaveApp::LoadRecentFileList(int maximum) {
  const auto& env = m_core->Settings().environment;
  m_recent = std::make_unique<platform::ui::CRecentFiles>(maximum > 0 ? maximum : 1, "Recent File List");
  m_recent->SetMaxDisplayLength(env.mruFileNameLength);
  if (maximum > 0) m_recent->Load();
  m_previewPages = platform::profile::GetProfileInt("Settings", "PreviewPages", 0);
}

std::string CWaveApp::GetRecentFileName(int index) const {
  return m_recent ? m_recent->GetPath(index) : std::string();
}

void CWaveApp::ClearRecentFileList() {
  if (m_recent) m_recent->Clear();
}

int CWaveApp::FilterEvent(wxEvent& event) {
  if (event.GetEventType() == wxEVT_KEY_DOWN && m_core &&
      FilterUndoRedoKey(*m_core, static_cast<wxKeyEvent&>(event)))
    return Event_Processed;
  return Event_Skip;
}

int CWaveApp::OnExit() {
  CSettingsWriter writer;
  m_core->Shutdown(writer);
  if (m_recent) m_recent->Save();
  // The question wrapper names the application object, which goes now.
  platform::ui::SetPrompter(nullptr);
  return wxApp::OnExit();
}

}  // namespace tide
