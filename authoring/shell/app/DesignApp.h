// The application object of the authoring program.
#pragma once

#include <wx/app.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "authoring/settings/VersionInfo.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/FrameApplication.h"
#include "authoring/views/DocumentPrompts.h"

class CEcran;
class CKvcControl;
class CScreenGroup;
class CInternetOptions;
class CKvxPage;
class CMediaResource;
class CQuestionnaire;
class wxDocManager;
class wxMenuBar;
class wxTimer;
class wxTimerEvent;
class wxCloseEvent;
class wxWindowDestroyEvent;
class wxView;
class wxWindow;

namespace platform::files {
class CInstanceLock;
}

namespace nuv::library {
class TemplateAnswers;
}

namespace platform::ui {
class CMultiDocTemplate;
class CRecentFiles;
}  // namespace platform::ui

namespace duvodi {
class CScreenAction;
}

namespace duvodi {

using platform::ui::CMultiDocTemplate;
using platform::ui::CRecentFiles;

class CAutoSave;
class CChildFrameSDI;
class CLibraryTemplateWizard;
class CDesignOptions;
class CImageContainer;
class CLeftView;
class CLibMainDlg;
class CMainFrame;
class CQuestionnaireDocument;
class CRightView;
class CScreenDoc;
class CScreenView;
class CScreenListHost;
class CTestRunServices;
class CFindReplaceDlg;
namespace testrun {
class CLocalSurveyServer;
}

// The ids of the four private clipboard formats, registered at start-up.
struct CClipboardFormats {
  unsigned m_question = 0;  // "NuvraQuestion"
  unsigned m_response = 0;  // "NuvraResponse"
  unsigned m_routing = 0;   // "NuvraRouting"
  unsigned m_control = 0;   // "NuvraControl"
};

class CDesignApp : public wxApp, public CFrameApplication, public CUndoWindows {
 public:
  CDesignApp();
  ~CDesignApp() override;

  bool OnInit() override;
  int OnExit() override;

  // Start-up without windows: the vendor key, the string tables, the .qes
  // reader and, given the application object, its version information and
  // settings. Shared by OnInit and the tests.
  static void InitInstanceCore(CDesignApp* app = nullptr);
  // What start-up makes before any window: the settings, the recent files,
  // the clipboard formats, the document and the image cache.
  void InitApplicationState();
  // The whole start-up; false ends the program.
  bool InitInstance();
  // Shut-down without the framework's part: frees and removes what the run made.
  void ExitInstance();
  // The end a signal asks for: the automatic copy kept when it holds
  // unsaved work, the file's lock and temporary folder removed, no question.
  [[noreturn]] void EndOnSignal();

  CMainFrame* GetMainFrame() const { return m_mainFrame; }
  CQuestionnaireDocument& GetDocument() { return *m_document; }
  CQuestionnaireDocument* GetQuestionnaireDocument() override { return m_document.get(); }
  bool HasDocument() const { return m_document != nullptr; }
  CQuestionnaire* GetCurrentQuestionnaire();
  CQuestionnaire* GetEditedQuestionnaire() { return GetCurrentQuestionnaire(); }
  CQuestionnaire* GetMainQuestionnaire();
  CQuestionnaire* GetWorkingCopy();
  int GetMode() const;
  CImageContainer* GetAppImageContainer() const { return m_imageContainer.get(); }
  CRecentFiles& GetRecentFiles() { return *m_recentFiles; }
  const CClipboardFormats& GetClipboardFormats() const { return m_clipboardFormats; }
  wxDocManager* GetDocManager() const { return m_docManager.get(); }
  CMultiDocTemplate* GetDesignTemplate() const { return m_designTemplate; }
  int GetNextTestInterviewNumber();
  int PeekNextTestInterviewNumber() const;
  // The test run: the application's one local survey web server, created
  // and started on demand (null when it cannot start, after message 64239).
  testrun::CLocalSurveyServer* StartTestServer();
  testrun::CLocalSurveyServer* StartEngineBridge() { return StartTestServer(); }
  void StopTestServer();
  // WM_TEST_SERVER_REQUEST: a page the server hands to this thread.
  void OnTestServerRequest(long requestId, long interviewNumber) override;
  // Command 32847: the fast-entry form over the working copy (nothing is stored).
  void OnFastTest();
  // Command 32811: the test-run window over the questionnaire being edited.
  void OnTestInBrowser() override;
  // Command 32809: the questionnaire tested screen by screen in run windows.
  void OnTestQuestionnaire() override;
  int GetScreenTestCounter() const { return m_screenTestCounter; }
  void OnScreenCommand(unsigned id) override;
  bool CanScreenCommand(unsigned id) override;
  // Command 32975: every screen generated again, after the user agreed to
  // replace the screens there are; the run, finished or cancelled, is then
  // the undo list's one step. False when refused.
  bool GenerateAllScreens();
  // Closes every screen window.
  void CloseScreenDocuments();
  // The screen list's commands: a test from a question of a group, the
  // regeneration of some screens, the verification of one group.
  void TestScreenGroup(int group, int question, int interview);
  void RegenerateSelectedScreens(const std::vector<const CEcran*>& screens);
  void VerifyScreenGroup(int group);
  // The group's screens copied from another group's chosen in its dialog,
  // restyled with its settings; screens it has are replaced after the user
  // agreed (which clears the undo list). False when refused or cancelled.
  bool GenerateScreensOfGroup(CScreenGroup* group);
  // Command 33122: the address other devices can open.
  void OnShowZelphiUrls() override;
  CTestRunServices& GetTestRunServices();

  // Files removed at shut-down.
  void AddTempFile(const std::string& path) { m_tempFiles.push_back(path); }
  // The screen as the web interview's page, for the preview's page files.
  std::string RenderScreenPage(CScreenDoc& document);
  const std::vector<std::string>& GetTempFiles() const { return m_tempFiles; }
  // The interview kept from a test run; the previous one is freed.
  void SetKeptInterview(std::unique_ptr<std::string> interview) override { m_keptInterview = std::move(interview); }
  const std::string* GetKeptInterview() const override { return m_keptInterview.get(); }

  // The installed extension controls and pages; Add returns the new index.
  int AddKvcControl(std::unique_ptr<CKvcControl> control);
  int AddKvxPage(std::unique_ptr<CKvxPage> page);
  int GetKvcControlCount() const { return static_cast<int>(m_kvcControls.size()); }
  int GetKvxPageCount() const { return static_cast<int>(m_kvxPages.size()); }
  CKvcControl& GetKvcControl(int i) { return *m_kvcControls.at(static_cast<std::size_t>(i)); }
  CKvxPage& GetKvxPage(int i) { return *m_kvxPages.at(static_cast<std::size_t>(i)); }
  // Searches ignore case; true with the index of the first match.
  bool FindKvcControlByName(const std::string& name, int& index) const;
  bool FindKvcControlOfResource(const CMediaResource& resource, int& index) const;
  bool FindKvxPageByName(const std::string& name, int& index) const;
  bool FindPageResource(const std::string& name, int& index);
  // The folder of the installed extension files, with a trailing separator.
  std::string GetKvcFolder() const;
  // The resource of an installed control in the edited (or the given)
  // questionnaire: the live one of the same file name, else a new one.
  int AddKvcControlResource(int control);
  int AddKvcControlResourceTo(int control, CQuestionnaire& questionnaire);
  // A new resource for an installed page; the undo record of the addition joins `records`.
  int AddKvcPageResource(int page, std::vector<std::unique_ptr<CScreenAction>>& records);
  // A new screen group with the default template, named "Ecrans" when it has no name.
  int AddScreenGroup();
  // Generates the group's screens; screens it already has are replaced after
  // the user agreed (which clears the undo list). False when refused.
  bool GenerateScreens(CScreenGroup* group);
  bool RegenerateScreens(CScreenGroup* group) { return GenerateScreens(group); }
  // At the start of screen mode, by Settings/VerifyScreen (0 nothing, 1 at once,
  // 2 asking): generates the screens of a questionnaire that has none, or
  // verifies them once and applies the repairs (through the dialog when asking).
  void VerifyScreens();
  // Before a save, by Settings/VerifyScreen: the working copy's screens,
  // once per open, repaired (after the review when asking). False when
  // the designer cancelled the review.
  bool VerifyScreensBeforeSave();
  // The generation settings of the default template the settings name, or
  // Internet and Windows screens on.
  void ApplyDefaultTemplate(CScreenGroup& group);
  // The web settings of the default web template the settings name, kept
  // apart from the library's record; nothing changes without one.
  void ApplyDefaultInternetSettings(CInternetOptions& options);
  // The language a new questionnaire gets: Settings/Language, else the program's.
  std::uint32_t SettingsLanguage() const;

  // Opens a questionnaire and shows it in the layout of its mode.
  // `remember`: the file joins the recent files.
  bool OpenQuestionnaire(const std::string& path, bool silent, bool remember = true) override;
  // The recent-file command `index` (0 the newest); a file that no longer
  // opens leaves the list.
  void OnOpenRecentFile(int index);

  // Layouts of the editing modes; `collapsed`: the tree's collapsed questions.
  // View's routing display (33089, 33087, 33088): 0 the question tree shows
  // no routings, 1 each under its start question, 2 at its target (none
  // drawn). The tree is drawn again; the editing mode stays.
  void SetRoutingDisplay(int display);
  int GetRoutingDisplay() const { return m_routingDisplay; }
  // Puts the Affichage menu's radio dot on the routing display in force.
  void ShowRoutingDisplayIn(wxMenuBar& bar) const;
  void ShowQuestionnaireMode(int question, const std::set<std::int32_t>& collapsed);
  void ShowRoutingMode(int item, const std::set<std::int32_t>& collapsed);
  void ShowScreenMode(int index, const std::set<std::int32_t>& collapsed);
  // Window finders: the panes of the questionnaire window, null when none.
  CChildFrameSDI* GetDesignFrame() const;
  CLeftView* GetLeftView(bool create);
  CRightView* GetRightView() const;
  wxWindow* GetRoutingListView() const;
  // The window of a screen (template 129) or a resource (137): the open
  // one's frame comes forward; with `create` one is opened when none is.
  wxView* GetScreenView(int screen, bool create);
  wxView* GetMediaView(int resource, bool create);
  // Opens (or brings forward) the window of a media resource, as the
  // resources pane's "&Ouvrir" does; null for an index outside the list.
  wxView* ShowResourceDocument(int resource) { return GetMediaView(resource, true); }
  // The resources pane's "&Editer": the media resource dialog on a copy of
  // the resource; on OK one undo step, a newly chosen file copied into the
  // questionnaire's folder, the copy written back. False when nothing changed.
  bool EditResource(int resource, wxWindow* parent);
  // Closes the window of that screen or resource, when one is open.
  void CloseScreenView(int screen);
  void CloseMediaView(int resource);
  // An open screen window closes when its screen is deleted, else shows it again.
  void RefreshScreenView(int screen);
  // Opens the first screen not deleted of the current screen group that
  // shows the question (main questionnaire index); false when none.
  bool OpenScreenOfQuestion(int question) override;
  // The current screen group: the screen list's choice, the first live
  // group until that list exists; -1 when none.
  int GetCurrentScreenGroup() const;
  // Every screen document shows its screen again / redraws its views.
  void UpdateScreenDocuments() override;
  // The windows undo records refresh; the screen list and the resources
  // pane are the main frame's left tabs (nothing happens while a tab holds
  // no such pane), and the list's refresh also asks for the property bar's.
  bool FindScreenWindow(int screen, bool open) override { return GetScreenView(screen, open) != nullptr; }
  void RefreshScreenWindow(int screen) override;
  void CloseScreenWindow(int screen) override { CloseScreenView(screen); }
  bool FindMediaWindow(int resource, bool open) override { return GetMediaView(resource, open) != nullptr; }
  void RepaintMediaWindow(int resource) override;
  void CloseMediaWindow(int resource) override { CloseMediaView(resource); }
  void RefreshScreenList() override;
  void AddScreenToScreenList(int screen) override;
  void RemoveScreenFromScreenList(int screen) override;
  void AddScreenGroupToScreenList(int group, bool select) override;
  void RemoveScreenGroupFromScreenList(int group) override;
  void ShowResourceInList(int resource) override;
  void HideResourceInList(int resource) override;
  void RepaintResourceView() override;
  // The routing list's rows, for routing undo records.
  void RemoveRoutingRow(int routing) override;
  void AddRoutingRow(int routing) override;
  void FillRoutingList() override;
  void SelectRouting(int routing, bool show) override;
  void ShowRoutingOfList(int routing) override { SelectRouting(routing, true); }
  // Checks the working copy's routings; false with the faulty routing revealed.
  bool VerifyRoutings(std::string& message, int& index);
  // The check before a test run, over the questionnaire the run takes; in
  // routing mode the failing routing is revealed. False with the message
  // (empty when the user refused a backward jump).
  bool VerifyTestRoutings(std::string& error);
  // Leaving routing or screen mode for question mode: the main questionnaire
  // takes the working copy's routings.
  void LeaveEditingMode();
  // The screens list: a screen selected (screen mode only) or its item
  // updated; the list emptied and filled again. The resources pane: one
  // item refreshed or reloaded.
  void SelectScreenInList(int screen);
  void UpdateScreenInList(int screen);
  void RebuildScreenList() override;
  void RefreshResourceItem(int resource);
  void ReloadResourceItem(int resource);
  // The screens list's window, null while there is none.
  wxWindow* GetScreenListView() const;
  void RedrawScreenDocuments();
  // The editing modes (0 questions, 1 routings, 2 screens); true when the
  // designer is in that mode afterwards. The menus validate; undo does not.
  bool SetQuestionMode(bool validate) override;
  bool SetRoutingMode(bool validate) override;
  bool SetScreenMode(bool validate) override;
  void RequestPropertyRefresh();
  // The main questionnaire edits `language`; the working copy follows.
  void SetCurrentLanguage(std::uint32_t language);
  static int CountLiveScreenGroups(const CQuestionnaire& questionnaire);

  // The About command (the box runs through the prompter).
  void OnAppAbout();
  // "Scénarios...": the main questionnaire's versions in the version list.
  void OnVersions();
  // Fichier > Exporter vers Word... and Fichier > Importer fichier RTF...
  void OnExportToWord();
  void OnImportXml();
  void OnExportXml();
  void OnImportRtf();
  void OnNumbering();
  void OnLanguages();
  // Options › Internet (32983): the questionnaire's web settings in their
  // dialog; a change is one undo step.
  void OnInternetSettings();
  // 32853 (Ctrl+B): the library browser, brought to the front when open.
  void OnLibraryBrowser();
  void ClearLibraryBrowser() { m_libraryBrowser = nullptr; }
  CLibMainDlg* GetLibraryBrowser() const { return m_libraryBrowser; }
  // 33067 (Ctrl+F): the find and replace window, one at a time.
  void OnFindReplace();
  // 33039: Options › Paramètres, every setting in one grid; OK applies them.
  void OnOptions();
  // 32925: Edition › Messages d'erreur, the interview's error texts per language.
  void OnErrorMessages();
  // 33140: the tree's "Importer les modifications d'un autre fichier...":
  // the caret's section brought up to date from another file; one undo step.
  void OnImportChanges();
  // 33106: Edition › Hiérarchie..., the chapters rebuilt in one dialog; one undo step.
  void OnHierarchy();
  // 33002 (local) and 33001 (global): the selected questions go into a
  // category of the question library, a new or an existing one.
  void OnAddToLibrary(bool local);
  // 33094 + index: starts the declared program on the questionnaire's file.
  void OnUserApp(int index);
  CFindReplaceDlg* GetFindDialog() const { return m_findDialog; }
  // The parameter wizard that a paste or a drop of a library template asks;
  // none is installed yet, so such a template is refused with a message.
  void SetTemplateAnswers(nuv::library::TemplateAnswers* answers);
  nuv::library::TemplateAnswers* GetTemplateAnswers() const;
  // The local question library's file, created when missing; false (with
  // the library's text shown) when it cannot be made.
  static bool EnsureLibraryFile();
  // A help request from the framework: command 1 a context (data), 11 the finder.
  void WinHelp(unsigned long data, unsigned command);
  // Where the HTML help lives, with a trailing separator.
  void SetHelpFolder(const std::string& folder) { m_helpFolder = folder; }
  // Opens an address in the user's browser.
  std::function<bool(const std::string&)> m_openBrowser;
  const CVersionInfo& GetVersionInfo() const { return m_versionInfo; }
  // The language of the program's own texts, passed to questionnaire reads.
  std::uint16_t GetLanguage() const { return m_language; }
  // The language new questionnaires start with (Settings/Language).
  int GetDefaultLanguage() const { return m_defaultLanguage; }
  bool IsGridShown() const { return m_gridShow; }
  bool IsGridSnapping() const { return m_gridSnap; }
  int GetGridWidth() const { return m_gridWidth; }
  int GetGridHeight() const { return m_gridHeight; }
  int GetAutoSaveDelay() const { return m_autoSaveDelay; }
  const std::vector<std::string>& GetUserAppPaths() const { return m_userAppPaths; }
  const std::vector<std::string>& GetUserAppTitles() const { return m_userAppTitles; }

  void LoadUserDefinedApps();
  // The grid dialog (32778): the grid confirmed is stored and every screen editor repaints.
  void OnGridSettings();
  void RefreshScreenEditors();
  // The options dialog was confirmed: every option is written and takes effect.
  void ApplyOptions(const CDesignOptions& options);
  // The help command: the program's HTML help, or a message when it is missing.
  void ShowHelp();

  // Asks whether to save a modified questionnaire; false when cancelled.
  bool SaveAllModified();
  // Commands of the main frame.
  void OnOpen() override;
  // The automatic save now, whatever the delay (the test commands force it).
  bool AutoSave();
  void OnFileNew() override;
  void OnSave() override;
  void OnSaveAs() override;
  // Save and Save As; true when written.
  bool DoSave();
  bool DoSaveAs();
  // The checks before a save: false when the questionnaire failed them and
  // the user chose not to save it anyway.
  bool PrepareForSave();
  // The tree (question mode) and the routings (question and routing modes);
  // false with the first fault's message, its item selected.
  bool CheckQuestionnaire(bool verifyScreens, std::string& message);
  // The revision dialog, at most once between opens unless forced; false
  // when it was cancelled.
  bool PromptRevision(bool force);
  // Closes every document window (the main frame stays).
  void CloseAllDocuments();
  void OnUndo() override;
  void OnRedo() override;

  // Start-up's upgrade of the local, then the global question library.
  static void CheckLibraries();

 private:
  // Question mode's tree check, its faulty item selected; false with the message.
  // `ordered`: the working copy just refreshed from the tree and prepared,
  // checked in place of a copy of its own (see CLeftView::VerifyQuestionnaire).
  bool VerifyTree(std::string& message, CQuestionnaire* ordered = nullptr);
  void ReadSettings();
  bool IsAutoSaveOwnerRunning(const std::string& path) const;
  void OnAutoSaveTimer(wxTimerEvent& event);
  void StartAutoSaveTimer();
  void UpdateTitle();
  void RegisterClipboardFormats();
  void UseToolkitTranslations();
  void BindCommands();
  void OnMainFrameClose(wxCloseEvent& event);
  void OnMainFrameDestroy(wxWindowDestroyEvent& event);
  void ResetImageContainer(CQuestionnaire* questionnaire);

  // While the application lives, the document's messages show as message boxes.
  CDocumentPrompts m_documentPrompts;
  CMainFrame* m_mainFrame = nullptr;  // owned by wxWidgets once shown
  wxWeakRef<wxWindow> m_boundFrame;   // the frame whose events call this object
  std::unique_ptr<CQuestionnaireDocument> m_document;
  std::unique_ptr<CAutoSave> m_autoSave;
  // The first running designer holds it; only that one recovers.
  std::unique_ptr<platform::files::CInstanceLock> m_instanceLock;
  // Marks this run's automatic-save file as in use.
  std::unique_ptr<platform::files::CInstanceLock> m_autoSaveLock;
  std::unique_ptr<wxTimer> m_autoSaveTimer;
  std::unique_ptr<CRecentFiles> m_recentFiles;
  std::unique_ptr<CImageContainer> m_imageContainer;
  // The parameter wizard of library fragments pasted or dropped.
  std::unique_ptr<CLibraryTemplateWizard> m_templateWizard;
  std::unique_ptr<CScreenListHost> m_screenListHost;  // the Ecrans tab's services
  int m_screenTestCounter = 0;
  std::unique_ptr<CTestRunServices> m_testRun;
  std::unique_ptr<std::string> m_keptInterview;
  std::unique_ptr<wxDocManager> m_docManager;
  CMultiDocTemplate* m_screenTemplate = nullptr;  // owned by the manager
  CMultiDocTemplate* m_mediaTemplate = nullptr;
  CMultiDocTemplate* m_designTemplate = nullptr;
  std::vector<std::unique_ptr<CKvcControl>> m_kvcControls;
  std::vector<std::unique_ptr<CKvxPage>> m_kvxPages;
  std::vector<std::string> m_tempFiles;
  CClipboardFormats m_clipboardFormats;
  std::string m_helpFolder;
  CVersionInfo m_versionInfo;
  std::uint16_t m_language = 0;
  CLibMainDlg* m_libraryBrowser = nullptr;  // owns itself
  int m_defaultLanguage = 0;
  bool m_gridShow = true;
  bool m_revisionAsked = false;  // the revision dialog was answered since the open
  bool m_gridSnap = true;
  int m_gridWidth = 5;
  int m_gridHeight = 5;
  int m_autoSaveDelay = 0;  // minutes
  int m_routingDisplay = 1;
  std::vector<std::string> m_userAppPaths;
  std::vector<std::string> m_userAppTitles;
  // The dialogs of authoring/dialogs (DialogCommands.cpp).
  class CFindHost;
  void BindDialogCommands();
  void CloseDialogs();
  std::shared_ptr<CFindHost> m_findHost;  // complete only in DialogCommands.cpp
  CFindReplaceDlg* m_findDialog = nullptr;  // owns itself
};

// The editor of a screen document's window (its preview tabs' first), or null.
CScreenView* FindScreenEditor(wxWindow* frame);

}  // namespace duvodi

wxDECLARE_APP(duvodi::CDesignApp);
