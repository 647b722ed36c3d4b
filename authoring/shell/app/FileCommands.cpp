// The application's files: new, open, save and Save As with their checks and revision
// note, and the Word, XML and RTF exports and imports.
#include "authoring/shell/app/DesignApp.h"

#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/export/QuestionnaireExport.h"
#include "authoring/export/RTFImport.h"
#include "authoring/fastentry/FastEntryDlg.h"
#include "authoring/library/DBLibrary.h"
#include "authoring/properties/LanguageListDlg.h"
#include "authoring/properties/RevisionDlg.h"
#include "authoring/properties/VersionListDlg.h"
#include "authoring/routing/RoutingViews.h"
#include "authoring/screens/generation/ScreenGeneration.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/settings/DesignOptions.h"
#include "authoring/settings/IniFile.h"
#include "authoring/shell/app/AppShared.h"
#include "authoring/shell/app/TestRunServices.h"
#include "authoring/shell/frame/ChildFrameSDI.h"
#include "authoring/shell/frame/MainFrame.h"
#include "authoring/shell/tree/LeftView.h"
#include "authoring/testrun/engine/RoutingCheck.h"
#include "authoring/websettings/ui/InternetSettingsDlg.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/StaticTools.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/RecentFiles.h"
#include "platform/ui/WxPrompter.h"

namespace duvodi {

namespace {

constexpr unsigned kSaveChanges = 63469;
constexpr unsigned kUntitled = 61443;
constexpr unsigned kNuvraFilesFilter = 63626;
constexpr unsigned kSaveAnyway = 63617;
constexpr unsigned kInterviewsNotCopied = 63815;
constexpr unsigned kXmlFilter = 63937;
constexpr unsigned kBadXmlFile = 64040;
constexpr unsigned kCannotWrite = 64902;
constexpr unsigned kReplaceExisting = 64970;
constexpr unsigned kHeldElsewhere = 64972;
constexpr const char* kRtfFilter = "Fichiers RTF (*.rtf)|*.rtf|";
constexpr int kFrenchLanguage = 0x40C;  // when neither the settings nor the program name one
constexpr unsigned kCopyName = 67104;  // "%s (copie)"

}  // namespace

void CDesignApp::OnFileNew() {
  if (!SaveAllModified()) return;
  wxBusyCursor wait;
  CloseAllDocuments();
  StopTestServer();
  m_keptInterview.reset();
  auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
  auto fresh = std::make_unique<CQuestionnaire>();
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  fresh->SetName(CQuestionnaire::MakeNewName(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  fresh->SetNewestFileVersion();
  const std::uint32_t language = SettingsLanguage();
  fresh->AddLanguage(std::make_unique<CLanguage>(language, true));
  fresh->SetCurrentLanguage(language);
  ApplyDefaultInternetSettings(fresh->GetInternetOptions());
  m_document->NewQuestionnaire(std::move(fresh));
  m_revisionAsked = false;
  m_document->m_saveAllModified = std::move(ask);
  ResetImageContainer(m_document->GetMainQuestionnaire());
  ShowQuestionnaireMode(-1, {});
  m_document->Flags() = CModifiedFlags();
  UpdateTitle();
}

// ---- Opening ----

bool CDesignApp::OpenQuestionnaire(const std::string& path, bool silent, bool remember) {
  if (!SaveAllModified()) return false;
  CloseAllDocuments();
  StopTestServer();
  m_imageContainer.reset();
  m_keptInterview.reset();
  // Asked above already: the document must not ask a second time.
  auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
  const bool opened = m_document->OpenQuestionnaire(path, silent);
  m_revisionAsked = false;
  m_document->m_saveAllModified = std::move(ask);
  ResetImageContainer(GetMode() == 2 ? GetWorkingCopy() : GetMainQuestionnaire());
  if (!opened) return false;
  if (GetMode() == 2)
    ShowScreenMode(-1, {});
  else
    ShowQuestionnaireMode(-1, {});
  if (remember) m_recentFiles->Add(path);
  return true;
}

void CDesignApp::OnOpenRecentFile(int index) {
  if (index < 0 || index >= m_recentFiles->GetFileCount()) return;
  const std::string path = m_recentFiles->GetPath(index);
  // A file that is gone is named, and its entry dropped.
  if (!platform::files::FileExists(path)) {
    std::string text = platform::strings::LoadString(kFileNotFound);
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    m_recentFiles->Remove(index);
    return;
  }
  // As the framework did: an entry that no longer opens is dropped.
  if (!OpenQuestionnaire(path, false) && !platform::files::FileExists(path))
    m_recentFiles->Remove(index);
}

namespace {

// A name ending in a questionnaire extension is kept as typed; any other gets
// the chosen filter's extension (.qex when the filter names several).
std::string SaveAsTarget(const std::string& typed, const std::string& filter, int chosen) {
  const std::string name = std::filesystem::path(typed).filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) {
    const wxString extension = wxString::FromUTF8(name.substr(dot + 1)).Lower();
    if (extension == "qes" || extension == "qex" || extension == "vad" || extension == "xml") return typed;
  }
  // What the filter adds to a bare name.
  const std::string bare = platform::ui::PathForChosenFilter("x", filter, chosen, "qex");
  return typed + bare.substr(1);
}

}  // namespace

bool CDesignApp::SaveAllModified() {
  if (!m_document || !m_document->IsOpen() || !m_document->Flags().AnyPart()) return true;
  std::string text = platform::strings::LoadString(kSaveChanges);
  // A recovered questionnaire has no file yet but keeps its name, as its title shows.
  std::string name = m_document->GetFilePath();
  if (name.empty()) name = m_document->GetFileName();
  if (name.empty()) name = platform::strings::LoadString(kUntitled);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return DoSave();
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
  OpenQuestionnaire(paths.front(), false);
}

void CDesignApp::OnSave() { DoSave(); }

bool CDesignApp::DoSave() {
  if (m_document->GetFilePath().empty() || m_document->IsReadOnly()) return DoSaveAs();
  return PrepareForSave() && PromptRevision(false) && m_document->SaveQuestionnaire();
}

bool CDesignApp::VerifyTree(std::string& message, CQuestionnaire* ordered) {
  CLeftView* tree = GetLeftView(false);
  if (!tree) return true;
  int question = -1, response = -1;
  if (tree->VerifyQuestionnaire(message, question, response, ordered, ordered ? &m_document->GetQuestionOrder() : nullptr))
    return true;
  if (question >= 0) tree->SelectQuestionAndResponse(question, response);
  return false;
}

bool CDesignApp::CheckQuestionnaire(bool verifyScreens, std::string& message) {
  message.clear();
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main) return true;
  int routing = -1;
  if (GetMode() == 0) {
    if (!VerifyTree(message)) return false;
    m_document->RefreshWorkingCopy();
    CQuestionnaire* copy = GetWorkingCopy();
    if (!copy) return true;
    copy->CopyScreenInformation(*main);
    copy->PreparerSaisie();
    copy->SetDefaultCaptions();
    const auto* list = RoutingList(*this);
    const bool sound = list ? VerifyRoutings(message, routing) : testrun::CheckRoutingsForTest(*copy, message, routing);
    if (!sound) {
      // The faulty routing is shown where it can be mended.
      SetRoutingMode(false);
      if (auto* shown = RoutingList(*this); shown && routing >= 0) shown->RevealRouting(routing);
      return false;
    }
    copy->SortRoutings();
  } else if (GetMode() == 1) {
    // The routings stay in their order here: the list's rows and the undo
    // records name them by index.
    if (!VerifyRoutings(message, routing)) return false;
  }
  return !verifyScreens || VerifyScreensBeforeSave();
}

std::uint32_t CDesignApp::SettingsLanguage() const {
  const int id = CIniFile().GetLanguage(m_language);
  return static_cast<std::uint32_t>(id > 0 ? id : kFrenchLanguage);
}

bool CDesignApp::PrepareForSave() {
  // A questionnaire is never written without a language: its captions would have none.
  if (CQuestionnaire* main = GetMainQuestionnaire(); main && main->GetLanguageCount() == 0) {
    const std::uint32_t id = SettingsLanguage();
    main->AddLanguage(std::make_unique<CLanguage>(id, true));
    main->SetCurrentLanguage(id);
    if (CQuestionnaire* copy = GetWorkingCopy(); copy && copy != main && copy->GetLanguageCount() == 0) {
      copy->AddLanguage(std::make_unique<CLanguage>(id, true));
      copy->SetCurrentLanguage(id);
    }
  }
  std::string message;
  if (!CheckQuestionnaire(true, message)) {
    std::string text = platform::strings::LoadString(kSaveAnyway);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, message);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  if (GetMode() == 0 && GetWorkingCopy() && GetMainQuestionnaire()) {
    m_document->RefreshWorkingCopy();
    if (CQuestionnaire* copy = GetWorkingCopy()) copy->CopyScreenInformation(*GetMainQuestionnaire());
  }
  return true;
}

bool CDesignApp::PromptRevision(bool force) {
  CQuestionnaire* main = GetMainQuestionnaire();
  if (!main || main->GetFileVersion() <= 406) return true;
  const std::string& path = m_document->GetFilePath();
  if (path.size() >= 4 && wxString::FromUTF8(path.substr(path.size() - 4)).Lower() == ".vad") return true;
  if (!force && m_revisionAsked) return true;
  // The main questionnaire's revision holds every note of the sitting; the
  // working copy takes it for the writers.
  CRevisionDlg dialog(*main, m_mainFrame);
  if (dialog.DoModal() != IDOK) return false;
  m_document->SyncRevisions();
  m_revisionAsked = true;
  return true;
}

void CDesignApp::OnSaveAs() { DoSaveAs(); }

bool CDesignApp::DoSaveAs() {
  if (!PrepareForSave()) return false;
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.title = "Enregistrer sous";
  // No default extension: the toolkit would add it before the filter's is chosen.
  // The file's own folder, name and extension; an untitled document offers
  // the name it was made from.
  const std::string proposed =
      m_document->GetFilePath().empty() ? m_document->GetSuggestedPath() : m_document->GetFilePath();
  request.filter = platform::strings::LoadString(kNuvraFilesFilter);
  const std::filesystem::path proposedPath(proposed);
  if (proposedPath.has_parent_path()) request.initialFolder = proposedPath.parent_path().string();
  request.fileName = proposedPath.filename().string();
  // A read-only copy proposes a name of its own beside the held file.
  if (m_document->IsReadOnly() && !m_document->GetFilePath().empty()) {
    std::string name = platform::strings::LoadString(kCopyName);
    if (auto at = name.find("%s"); at != std::string::npos) name.replace(at, 2, proposedPath.stem().string());
    request.fileName = name + proposedPath.extension().string();
  }
  int filter = platform::ui::FilterIndexForPath(proposed, request.filter);
  request.chosenFilter = &filter;
  std::vector<std::string> paths;
  std::string path;
  for (;;) {
    if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
    // The name typed is kept; the format follows its extension.
    path = SaveAsTarget(paths.front(), request.filter, filter);
    // A file another Duvodi edits is never written over, the read-only
    // copy's own included: it says so and asks for another name. Nor is
    // the file a newer version wrote or one this user may not write.
    const bool newer = m_document->KeepsItsFileUnwritten() && path == m_document->GetFilePath();
    if (!newer && !CQuestionnaireDocument::IsHeldByAnotherDuvodi(path)) break;
    std::string text = newer ? m_document->UnwrittenFileText() : platform::strings::LoadString(kHeldElsewhere);
    if (auto at = text.find("%s"); !newer && at != std::string::npos) text.replace(at, 2, path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    const std::filesystem::path refused(path);
    if (refused.has_parent_path()) request.initialFolder = refused.parent_path().string();
    request.fileName = refused.filename().string();
  }
  // The dialog asked about the name typed, not about the one completed here.
  if (path != paths.front() && platform::files::FileExists(path)) {
    std::string text = platform::strings::LoadString(kReplaceExisting);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
  }
  // The copy opened read-only while another Duvodi held its file writes it
  // once that Duvodi has let it go: the lock is taken first.
  if (wxString::FromUTF8(path).CmpNoCase(wxString::FromUTF8(m_document->GetFilePath())) == 0) {
    if (m_document->IsReadOnly() && !m_document->LockFile(path)) return false;
    const bool saved = PromptRevision(false) && m_document->SaveQuestionnaire();
    UpdateTitle();
    return saved;
  }
  if (m_document->IsDataInFile() && AfxMessageBox(kInterviewsNotCopied, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  if (!PromptRevision(true)) return false;
  const bool saved = m_document->ChangeFilePath(path, false) && m_document->SaveQuestionnaire();
  UpdateTitle();
  if (saved) {
    m_recentFiles->Add(m_document->GetFilePath());
    if (m_mainFrame)
      if (CChildFrameSDI* frame = GetDesignFrame())
        m_mainFrame->RenameChildFrame(frame, wxString::FromUTF8(m_document->GetFileName()));
  }
  return saved;
}

// The record puts the tree's items back itself; a refill would lose the
// selection and the collapsed chapters.

void CDesignApp::OnExportToWord() {
  if (!m_document || !GetMainQuestionnaire()) return;
  // The export prints the working copy, rebuilt from the tree; its tree and
  // its routings must hold, as for a test run, so what is printed is what
  // the interviews will walk.
  if (GetMode() == 0) m_document->RefreshWorkingCopy();
  CQuestionnaire* copy = GetWorkingCopy();
  if (!copy) return;
  std::string message;
  int routing = -1;
  if (!copy->CheckTree(message) || !VerifyTestRoutings(message) ||
      (!RoutingList(*this) && !testrun::CheckRoutingsForTest(*copy, message, routing))) {
    if (!message.empty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CDWordArray versions;
  if (copy->GetVersionCount() > 0) {
    CVersionListDlg dialog(*copy, m_mainFrame);
    dialog.m_checkMode = true;
    if (dialog.DoModal() != IDOK) return;
    versions = dialog.GetCheckedIds();
  }
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.defaultExtension = "rtf";
  request.filter = kRtfFilter;
  request.fileName = m_document->GetFileName().empty() ? std::string() : m_document->GetFileName() + ".rtf";
  request.overwritePrompt = true;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  const std::string& path = paths.front();
  CDesignOptions options(m_language);
  std::string error;
  bool exported = false;
  {
    wxBusyCursor wait;
    exported = ExportToRTF(path, *copy, options, versions, m_document->GetFilePath(), &error);
  }
  // A document that was not written is not opened: the old file, if any, is not what was asked for.
  if (!exported) {
    if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!platform::files::OpenWithAssociatedProgram(path, &error))
    AfxMessageBox("Impossible d'ouvrir le fichier " + path + (error.empty() ? "" : " : " + error),
                  MB_OK | MB_ICONEXCLAMATION);
}

void CDesignApp::OnImportXml() {
  if (!m_document) return;
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "xml";
  request.filter = platform::strings::LoadString(kXmlFilter);
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  if (!SaveAllModified()) return;
  // Read aside: a file that does not read leaves the open questionnaire as it is.
  auto imported = std::make_unique<CQuestionnaire>();
  if (!imported->ReadXMLFile(paths.front())) {
    std::string text = platform::strings::LoadString(kBadXmlFile);
    if (!imported->GetLastError().empty()) text += "\n" + imported->GetLastError();
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Values skipped on the way (a bad byte among them) are told once the questionnaire is shown.
  const std::string warnings = imported->GetLastErrorCode() == 10 ? imported->GetLastError() : std::string();
  {
    wxBusyCursor wait;
    CloseAllDocuments();
    StopTestServer();
    m_keptInterview.reset();
    auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
    m_document->NewQuestionnaire(std::move(imported));
    m_revisionAsked = false;
    m_document->m_saveAllModified = std::move(ask);
    ResetImageContainer(m_document->GetMainQuestionnaire());
    ShowQuestionnaireMode(-1, {});
    UpdateTitle();
  }
  if (!warnings.empty()) AfxMessageBox(warnings, MB_OK | MB_ICONINFORMATION);
}

void CDesignApp::OnExportXml() {
  if (!m_document || !GetMainQuestionnaire()) return;
  std::string message;
  if (!CheckQuestionnaire(false, message)) {
    if (!message.empty()) AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CQuestionnaire* copy = GetWorkingCopy();
  if (!copy) return;
  platform::ui::FileDialogRequest request;
  request.open = false;
  request.title = "Exporter en XML";
  request.defaultExtension = "xml";
  request.filter = platform::strings::LoadString(kXmlFilter);
  request.overwritePrompt = true;
  // Beside the questionnaire, under its name.
  if (const std::string& current = m_document->GetFilePath(); !current.empty()) {
    const std::filesystem::path at(current);
    if (at.has_parent_path()) request.initialFolder = at.parent_path().string();
    request.fileName = at.stem().string() + ".xml";
  } else if (!m_document->GetFileName().empty()) {
    request.fileName = m_document->GetFileName() + ".xml";
  }
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  // Written beside the file and renamed over it: a failed or killed export
  // leaves the old file whole, and the failure is told.
  if (!copy->SaveXMLFile(paths.front(), true, true)) {
    std::string text = platform::strings::LoadString(kCannotWrite);
    if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, paths.front());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
}

void CDesignApp::OnImportRtf() {
  if (!m_document) return;
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "rtf";
  request.filter = kRtfFilter;
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  auto imported = std::make_unique<CQuestionnaire>();
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  imported->SetName(CQuestionnaire::MakeNewName(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  imported->SetNewestFileVersion();
  const CDesignOptions options(m_language);
  if (options.m_language > 0) {
    imported->AddLanguage(std::make_unique<CLanguage>(static_cast<std::uint32_t>(options.m_language), true));
    imported->SetCurrentLanguage(static_cast<std::uint32_t>(options.m_language));
  }
  CRTFImport import(*imported);
  if (!import.ImportFile(paths.front())) return;  // the message is shown; the open questionnaire stays
  if (imported->GetNbreQuestion() == 0 && !import.GetError().empty()) {
    // Nothing read: no document, not even an empty one, replaces the open one.
    AfxMessageBox(import.GetError(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!SaveAllModified()) return;
  {
    wxBusyCursor wait;
    CloseAllDocuments();
    StopTestServer();
    m_keptInterview.reset();
    auto ask = std::exchange(m_document->m_saveAllModified, nullptr);
    m_document->NewQuestionnaire(std::move(imported));
    m_document->m_saveAllModified = std::move(ask);
    ResetImageContainer(m_document->GetMainQuestionnaire());
    ShowQuestionnaireMode(-1, {});
    UpdateTitle();
  }
  // What was read before a broken part stays in the new questionnaire.
  if (!import.GetError().empty()) AfxMessageBox(import.GetError(), MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace duvodi
