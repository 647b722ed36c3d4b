/*
 * Runs the designer from start to exit and carries out its file commands. OnInit reads version and
 * settings, creates the document, the automatic save and the main frame, then opens a recovered
 * copy, the file from the command line or a new questionnaire. A timer then keeps offering the
 * document to CAutoSave, and OnExit takes things down in a fixed order. Lock files tell concurrent
 * runs which of them may recover and which working copies are still in use.
 */
#include "authoring/shell/DesignApp.h"

#include <wx/filename.h>
#include <wx/snglinst.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "authoring/library/DBLibrary.h"
#include "authoring/settings/DesignOptions.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/AutoSave.h"
#include "authoring/shell/CommandLine.h"
#include "authoring/shell/MainFrame.h"
#include "authoring/shell/QuestionnaireDocument.h"
#include "authoring/shell/Startup.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace duvodi {

namespace {

constexpr unsigned kRecovered = 63711;
constexpr unsigned kHelpMissing = 64903;
constexpr unsigned kSaveChanges = 64904;
// The timer merely asks; SaveIfDue compares the delay in minutes, so a save may come up to about
// half a minute after it is due.
constexpr int kAutoSaveCheckMs = 30 * 1000;

// The user's runtime folder (XDG), where the instance locks live.
wxString LockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return wxString::FromUTF8(runtime);
  return wxString::FromUTF8(CAutoSave::Folder());
}

// Built from the file name alone, so the owner of a working copy and a later run probing it arrive
// at the same lock.
wxString LockName(const std::string& autoSavePath) {
  return "Duvodi-" + wxString::FromUTF8(std::filesystem::path(autoSavePath).filename().string()) + ".lock";
}

// The steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so the values serve only for differences within one run.
long long SteadySeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CDesignApp::CDesignApp() = default;
CDesignApp::~CDesignApp() = default;

// Without an application object just the shared start-up runs. If the version information cannot
// be read, m_language keeps its 0. The settings come last because ReadSettings passes m_language
// to GetLanguage.
void CDesignApp::InitInstanceCore(CDesignApp* app) {
  // The version information comes first: its language is the program's.
  if (app && app->m_versionInfo.Read()) app->m_language = app->m_versionInfo.GetTranslation().language;
  InitStartupCore();
  if (app) app->ReadSettings();
}

void CDesignApp::ReadSettings() {
  CIniFile ini;
  m_defaultLanguage = ini.GetLanguage(m_language);
  ini.GetGridSettings(m_gridWidth, m_gridHeight, m_gridSnap, m_gridShow);
  m_autoSaveDelay = ini.GetAutoSaveDelay();
  LoadUserDefinedApps();
}

void CDesignApp::LoadUserDefinedApps() {
  m_userAppPaths.clear();
  m_userAppTitles.clear();
  CIniFile ini;
  // Slots without a path are skipped, so a position in the vectors is not a slot number: with
  // slots 0 and 3 filled, the entries are 0 and 1. Both vectors grow together and must keep the
  // same length.
  for (int i = 0; i < 5; ++i) {
    const std::string path = ini.GetUserAppPath(i);
    if (path.empty()) continue;
    const std::string title = ini.GetUserAppTitle(i);
    m_userAppPaths.push_back(path);
    m_userAppTitles.push_back(title.empty() ? path : title);
  }
}

void CDesignApp::ApplyOptions(const CDesignOptions& options) {
  // Saving comes first because LoadUserDefinedApps reads the applications back from the settings.
  options.Save();
  LoadUserDefinedApps();
  m_autoSaveDelay = options.m_autoSaveDelay;
  // The test-interview numbering restarts from the new first number.
  if (m_document) m_document->ResetTestInterviewNumber(options.m_firstSeed);
}

bool CDesignApp::OnInit() {
  InitInstanceCore(this);
  SetAppName("Duvodi");
  m_document = std::make_unique<CQuestionnaireDocument>(m_language);
  m_document->m_questionnaireChanged = [this] { UpdateTitle(); };
  m_document->m_saveAllModified = [this] { return SaveAllModified(); };
  m_autoSave = std::make_unique<CAutoSave>();
  // Has to be set before Adopt or the first save: a working copy listed without its lock would
  // look abandoned to another run, which could then take it.
  m_autoSave->m_created = [this](const std::string& path) {
    m_autoSaveLock = std::make_unique<wxSingleInstanceChecker>();
    m_autoSaveLock->Create(LockName(path), LockFolder());
  };
  m_autoSave->Start(SteadySeconds());

  m_mainFrame = new CMainFrame();
  SetTopWindow(m_mainFrame);

  m_instanceLock = std::make_unique<wxSingleInstanceChecker>();
  // True only when the lock could be created and no other run holds it. Any other run drops its
  // checker and carries on, but skips recovery.
  const bool first = m_instanceLock->Create("Duvodi-VIVIRIDODOD", LockFolder()) && !m_instanceLock->IsAnotherRunning();
  if (!first) m_instanceLock.reset();

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(std::string(argv[i].utf8_str()));
  const CCommandLine line = CCommandLine::Parse(args);
  m_mainFrame->Maximize();
  m_mainFrame->Show();
  if (first) {
    // A recovered copy takes precedence: the file named on the command line is then not opened.
    // The lookup also strikes the entry from the list.
    const std::string recovered =
        CAutoSave::TakeRecoverable([this](const std::string& path) { return IsAutoSaveOwnerRunning(path); });
    if (!recovered.empty()) {
      if (m_document->OpenQuestionnaire(recovered, false)) {
        m_document->MakeUntitled();
        // Recoverable again should this run end badly too.
        m_autoSave->Adopt(recovered);
      }
      AfxMessageBox(kRecovered, MB_OK);
      CheckLibraries();
      StartAutoSaveTimer();
      return true;
    }
  }
  if (!line.m_file.empty()) {
    // Returning false from OnInit ends the program.
    if (!m_document->OpenQuestionnaire(line.m_file, false)) return false;
  } else {
    m_document->NewQuestionnaire();
  }
  CheckLibraries();

  StartAutoSaveTimer();
  return true;
}

void CDesignApp::CheckLibraries() {
  CIniFile ini;
  CheckLibraryDatabase(ini.GetLibraryPath());
  CheckLibraryDatabase(ini.GetGlobalLibraryPath());
}

void CDesignApp::StartAutoSaveTimer() {
  m_autoSaveTimer = std::make_unique<wxTimer>(this);
  // Bound to this timer's id, so events of other timers do not reach the handler.
  Bind(wxEVT_TIMER, &CDesignApp::OnAutoSaveTimer, this, m_autoSaveTimer->GetId());
  m_autoSaveTimer->Start(kAutoSaveCheckMs);
}

// The probe takes the lock itself when it is free and releases it on return. A lock that cannot be
// created counts as no owner running.
bool CDesignApp::IsAutoSaveOwnerRunning(const std::string& path) const {
  wxSingleInstanceChecker probe;
  return probe.Create(LockName(path), LockFolder()) && probe.IsAnotherRunning();
}

void CDesignApp::OnAutoSaveTimer(wxTimerEvent&) {
  if (m_document && m_autoSave) m_autoSave->SaveIfDue(*m_document, m_autoSaveDelay, SteadySeconds());
}

int CDesignApp::OnExit() {
  if (m_autoSaveTimer) m_autoSaveTimer->Stop();
  m_document.reset();  // removes the questionnaire's temporary folder
  m_autoSave.reset();  // a normal end leaves nothing to recover
  // Released only after CAutoSave has removed its file and entry; in the reverse order another run
  // starting in between could take the copy for an abandoned one.
  m_autoSaveLock.reset();
  m_instanceLock.reset();
  return wxApp::OnExit();
}

void CDesignApp::UpdateTitle() {
  // The document's change callback is set before the main frame exists, so a call can arrive with
  // no frame yet.
  if (!m_mainFrame) return;
  wxString title = "Duvodi";
  if (m_document && m_document->IsOpen() && m_document->GetMainQuestionnaire())
    title += " - " + wxString::FromUTF8(m_document->GetMainQuestionnaire()->GetName());
  m_mainFrame->SetTitle(title);
}

void CDesignApp::ShowHelp() {
  // Relies on ProgramFolder() ending with a separator.
  const std::string help = platform::files::ProgramFolder() + "help/index.html";
  if (!platform::files::FileExists(help)) {
    AfxMessageBox(kHelpMissing, MB_OK | MB_ICONINFORMATION);
    return;
  }
  wxLaunchDefaultBrowser(wxFileName::FileNameToURL(wxString::FromUTF8(help)));
}

bool CDesignApp::SaveAllModified() {
  if (!m_document->IsOpen() || !m_document->Flags().AnyPart()) return true;
  std::string text = platform::strings::LoadString(kSaveChanges);
  // Only the first "%s" is replaced; a text without one is shown unchanged.
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, m_document->GetFileName());
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      OnSave();
      // OnSave returns no result, so the flags tell: a cancelled file dialog leaves them set, and
      // the caller gets false as it would for Cancel.
      return !m_document->Flags().AnyPart();
    case IDNO:
      return true;
    default:
      return false;
  }
}

void CDesignApp::OnOpen() {
  platform::ui::FileDialogRequest request;
  request.filter =
      "Questionnaires (*.qes;*.qex;*.vad;*.xml)|*.qes;*.qex;*.vad;*.xml|Tous les fichiers (*.*)|*.*||";
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  m_document->OpenQuestionnaire(paths.front(), false);
}

void CDesignApp::OnSave() {
  if (m_document->GetFilePath().empty()) {
    OnSaveAs();
    return;
  }
  m_document->SaveQuestionnaire();
}

void CDesignApp::OnSaveAs() {
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "qex";
  request.fileName = m_document->GetFileName();
  request.filter = "Échange (*.qex)|*.qex|Questionnaire (*.qes)|*.qes|Campagne (*.vad)|*.vad|XML (*.xml)|*.xml||";
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  // When the new path is refused nothing is saved. The title is refreshed in both cases, but not
  // after a cancelled dialog.
  if (m_document->ChangeFilePath(paths.front(), false)) m_document->SaveQuestionnaire();
  UpdateTitle();
}

void CDesignApp::OnUndo() { m_document->UndoList().Undo(); }
void CDesignApp::OnRedo() { m_document->UndoList().Redo(); }

}  // namespace duvodi
