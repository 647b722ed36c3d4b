// The application's library and questionnaire-wide commands: scenarios, languages, the
// library browser and its file, numbering, the About box and the help.
#include "authoring/shell/app/DesignApp.h"

#include <wx/filename.h>

#include <filesystem>
#include <utility>

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/library/ui/LibMainDlg.h"
#include "authoring/properties/KvcPropertyPage.h"
#include "authoring/properties/LanguageListDlg.h"
#include "authoring/properties/NumberingDlg.h"
#include "authoring/properties/VersionListDlg.h"
#include "authoring/properties/elements/DefaultPage.h"
#include "authoring/properties/elements/MultimediaPropertyPage.h"
#include "authoring/scripts/ScriptDialogs.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/AppShared.h"
#include "authoring/shell/frame/AboutDlg.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/frame/RightView.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/StaticTools.h"
#include "nuvcmn/Version.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WxPrompter.h"

namespace duvodi {

namespace {

constexpr unsigned kHelpMissing = 64903;
constexpr unsigned kOldFileForLanguages = 63596;

}  // namespace

// ---- About and help ----

void CDesignApp::OnVersions() {
  // The main questionnaire is edited first, then the working copy takes the result and the tree is
  // redrawn; cancelling the dialog leaves all three alone.
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  CVersionListDlg dialog(*main, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.IsModified()) {
    main->DeleteVersions();
    // AddVersion takes ownership of what it is given, so the dialog's entries are copied.
    for (const CVersion* version : dialog.GetVersions()) main->AddVersion(std::make_unique<CVersion>(*version));
    m_document->Flags().m_questionnaire = true;
    // EndOnSignal reads this flag to decide whether the recovery copy must be written again.
    m_document->Flags().m_changedSinceAutoSave = true;
  }
  if (CQuestionnaire* working = m_document->GetWorkingCopy()) working->CopyVersionInformation(*main);
  if (CLeftView* tree = GetLeftView(false)) tree->OnUpdate();
}

void CDesignApp::OnLanguages() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  // The limit is inclusive: version 400 is refused with a message, 401 reaches the dialog.
  if (main->GetFileVersion() <= 400) {
    AfxMessageBox(kOldFileForLanguages, MB_OK);
    return;
  }
  CLanguageListDlg dialog(*main, m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  if (dialog.IsModified()) {
    main->DeleteLanguages();
    for (const CLanguage& language : dialog.GetLanguages()) main->AddLanguage(std::make_unique<CLanguage>(language));
    // Runs once the new list is in place, and before the working copy takes the languages below.
    FillMissingCaptions(*main);
    m_document->Flags().m_questionnaire = true;
    m_document->Flags().m_changedSinceAutoSave = true;
  }
  // Outside the modified branch, so OK applies the chosen language even when the list is
  // unchanged, without raising the modified flags. It follows the rebuild because the id has to
  // name a language of the new list.
  main->SetCurrentLanguage(dialog.GetCurrentLanguage());
  if (CQuestionnaire* working = m_document->GetWorkingCopy()) working->CopyLanguageInformation(*main);
  if (CLeftView* tree = GetLeftView(false)) tree->OnUpdate();
}

// Returns true only once the library path exists or a library has been created there. A missing
// file leads to a question: Yes creates it, No goes back to the chooser, Cancel gives up. The loop
// has no other way out than these and a cancelled chooser.
bool CDesignApp::EnsureLibraryFile() {
  CIniFile ini;
  std::string path = ini.GetLibraryPath();
  if (path.empty()) AfxMessageBox(platform::strings::LoadString(63823), MB_OK | MB_ICONINFORMATION);
  for (;;) {
    if (path.empty()) {
      // A save-style chooser, so that a new library can be named on a fresh install.
      platform::ui::FileDialogRequest request;
      request.open = false;
      // Picking an existing library means using it, not replacing it, so the chooser must not ask
      // about overwriting.
      request.overwritePrompt = false;
      request.defaultExtension = "bib";
      request.filter = platform::strings::LoadString(63813);
      std::vector<std::string> paths;
      if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
      path = paths.front();
      // Stored as soon as it is chosen, before the file is known to exist; a later Cancel does not
      // take it back.
      ini.SetLibraryPath(path);
    }
    // The error_code overload does not throw: a path that cannot be examined counts as missing and
    // leads to the question.
    std::error_code error;
    if (std::filesystem::exists(path, error)) return true;
    std::string question = platform::strings::LoadString(63824);
    if (const auto at = question.find("%s"); at != std::string::npos) question.replace(at, 2, path);
    const int answer = AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
      CDBLibrary library(path);
      // The response block table is attempted only if the file was created; failure of either step
      // shows the library's error.
      if (library.Create() && library.CreateResponseBlockTable(true)) return true;
      std::string failed = platform::strings::LoadString(64905);
      if (const auto at = failed.find("%s"); at != std::string::npos) failed.replace(at, 2, path);
      AfxMessageBox(failed + "\n" + library.GetLastError(), MB_OK | MB_ICONEXCLAMATION);
    }
    // Reached after No or a failed creation: the empty path makes the next turn open the chooser.
    path.clear();
  }
}

void CDesignApp::OnLibraryBrowser() {
  if (!m_mainFrame || GetMode() != 0) return;
  // One browser at a time: a window already up is shown and raised instead of a second being made.
  if (m_libraryBrowser && m_libraryBrowser->GetSafeHwnd()) {
    m_libraryBrowser->GetSafeHwnd()->Show();
    m_libraryBrowser->GetSafeHwnd()->Raise();
    return;
  }
  {
    CIniFile ini;
    const std::string local = ini.GetLibraryPath(), global = ini.GetGlobalLibraryPath();
    // A missing library is told but does not always stop the command: with the local file absent
    // and the global one present, the browser still opens after the message.
    if (const std::string missing = MissingLibraryText(local, global); !missing.empty()) {
      AfxMessageBox(missing, MB_OK | MB_ICONINFORMATION);
      std::error_code ec;
      // With neither library there is nothing to browse.
      if (!std::filesystem::is_regular_file(local, ec) && !std::filesystem::is_regular_file(global, ec)) return;
    }
  }
  auto* browser = new CLibMainDlg(m_mainFrame, [this] { ClearLibraryBrowser(); });
  browser->SetLanguage(static_cast<std::uint32_t>(GetDefaultLanguage()));
  // Stored before Create because a failed creation may already have run the clearing callback;
  // assigning afterwards would bring back a pointer to a dead window.
  m_libraryBrowser = browser;
  // A window that could not be made has gone through PostNcDestroy already.
  browser->Create(m_mainFrame);
}

void CDesignApp::OnNumbering() {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || !m_document) return;
  // The questionnaire check before it comes with the application's other
  // commands; the run needs only the tree's order.
  m_document->RefreshWorkingCopy();
  // Fetched after the refresh, which may replace the working copy; a pointer taken earlier could
  // be stale.
  const CQuestionnaire* tree = m_document->GetWorkingCopy();
  if (!tree) return;
  CNumberingDlg dialog(*main, *tree, m_document->GetQuestionOrder(), m_mainFrame);
  if (dialog.DoModal() != IDOK) return;
  std::vector<CNumberingChange> changes = dialog.TakeChanges();
  if (changes.empty()) return;
  ObArray<CObjet> records;
  // Each change brings the question's saved state, which moves into an undo record of its own.
  // Three renumbered questions give three kQuestions records inside one kGroup action. Only the
  // saved part is moved out, so the question indexes can still be used below.
  for (CNumberingChange& change : changes) {
    ObArray<CObjet> saved;
    saved.push_back(std::move(change.saved));
    records.push_back(std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                                      CDWordArray{static_cast<std::uint32_t>(change.question)}, 0));
  }
  // One step undoes the whole run.
  m_document->AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(records)));
  m_document->Flags().m_questionnaire = true;
  m_document->Flags().m_changedSinceAutoSave = true;
  // The refill selects the first item: the numbered question is selected
  // after it, so the tree, the box and the page show the same question.
  if (CLeftView* tree = GetLeftView(false)) {
    tree->OnUpdate();
    tree->SelectTreeItem(changes.front().question);
  } else if (CRightView* right = GetRightView()) {
    right->ShowQuestion(changes.front().question);
  }
}

void CDesignApp::OnAppAbout() {
  CAboutDlg about(m_mainFrame, m_versionInfo);
  about.DoModal();
}

// A context request opens its own topic page if there is one, otherwise the index. The finder
// command opens the index, and other commands do nothing.
void CDesignApp::WinHelp(unsigned long data, unsigned command) {
  constexpr unsigned kHelpContext = 1, kHelpFinder = 11;
  constexpr unsigned long kContextBase = 0xD4240;
  const std::string index = m_helpFolder + "index.html";
  // Without the help pages a help request does nothing.
  if (!platform::files::FileExists(index)) return;
  std::string page = index;
  if (command == kHelpContext) {
    // The file name is the decimal sum of context and base: data 5 gives 5 + 868928, so
    // 868933.html. The folder is joined without a separator and must end with one.
    const std::string topic = m_helpFolder + std::to_string(data + kContextBase) + ".html";
    if (platform::files::FileExists(topic)) page = topic;
  } else if (command != kHelpFinder) {
    return;
  }
  // The browser is given a file URL rather than a path, so spaces and accents in the folder name
  // are escaped.
  m_openBrowser(std::string(wxFileName::FileNameToURL(wxString::FromUTF8(page)).utf8_str()));
}

void CDesignApp::ShowHelp() {
  const std::string help = m_helpFolder + "index.html";
  // Unlike WinHelp, which stays silent, this command tells the user when the help pages are
  // absent.
  if (!platform::files::FileExists(help)) {
    AfxMessageBox(kHelpMissing, MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_openBrowser(std::string(wxFileName::FileNameToURL(wxString::FromUTF8(help)).utf8_str()));
}

}  // namespace duvodi
