// CMainFrame: Duvodi's one top-level window. It carries the menu bar, the
// toolbars and the status bar, the docked left pane (questions, screens and
// resources tabs) and property bar, and the document windows as tabs of its
// centre; the application and the panes reach each other through it.
#pragma once

#include <wx/utils.h>

#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nuvcmn/interview/DebugWindow.h"
#include "authoring/document/FrameServices.h"
#include "authoring/document/LeftPanes.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/RoutingFrame.h"

class CObjet;
class wxAuiManager;
class wxAuiNotebook;
class wxAuiToolBar;
class wxAuiNotebookEvent;
class wxDropFilesEvent;

namespace platform::ui {
class CWindowTimers;
}

namespace duvodi {

class CQuestionnaireView;
class IScreenSelectionView;
class CQuestionnaireDocument;

class CMainFrame : public platform::ui::CRoutingFrame<wxFrame>,
                   public IMasqueDebugWindow,
                   public platform::ui::CFrameHost,
                   public CDesignerFrame {
 public:
  // Control ids of the two docked bars; the status bar's and the Standard
  // bar's ids name their panes only (window ids stay below 32767 here).
  static constexpr int kIdLeftPaneBar = 101;
  static constexpr int kIdPropertyBar = 102;
  static constexpr int kIdStatusBar = 59393;
  static constexpr int kIdStandardBar = 59392;  // the framework's first toolbar id
  static constexpr int kIdFormattingBar = 216;
  // Status panes, left to right.
  enum StatusPane { kPaneMessage, kPaneName, kPaneLanguage, kPaneCaps, kPaneNum, kPaneScroll, kPaneCount };
  // Timers of the frame.
  static constexpr int kTimerAutoSave = 100;
  static constexpr int kTimerShort = 101;
  static constexpr int kTimerProperties = 1001;
  // Tabs of the left pane bar.
  enum LeftTab { kTabQuestions, kTabScreens, kTabResources };

  // `document`: the questionnaire the panes show; the application's when null.
  explicit CMainFrame(CQuestionnaireDocument* document = nullptr);
  ~CMainFrame() override;

  // The questionnaire the panes show (the application's); null without one.
  CQuestionnaireDocument* GetQuestionnaireDocument() const override;

  // Pane hub: the application and the views rebuild, clear and select the
  // docked panes through these.
  void RebuildPanes(int question, const std::set<std::int32_t>& collapsed);
  void ClearPanes();
  void SaveQuestionTreeState(int& question, std::set<std::int32_t>& collapsed) const;
  void SelectQuestion(int question);
  // Hands a selection to the property bar; `source` may be null.
  void ShowProperties(wxWindow* source, const std::vector<CObjet*>& selection);
  void RefreshProperties();
  // Starts timer 1001: requests within 100 ms make one refresh.
  void RequestPropertyRefresh() override;

  // The left pane bar (hidden in question mode, shown in screen mode).
  void ShowPaneBar(bool show);
  bool IsPaneBarShown() const;
  wxAuiNotebook* GetLeftPaneBar() const { return m_leftPaneBar; }
  CQuestionnaireView* GetQuestionsView() const { return m_questionsView; }
  // The screens list and the resources pane, null while their tabs hold
  // no such pane; SetTabPage puts a pane in a tab in place of its page.
  CScreenListPane* GetScreenListPane() const;
  CResourcesPane* GetResourcesPane() const;
  // The resources pane's window, null while there is none.
  wxWindow* GetResourceView() const { return dynamic_cast<wxWindow*>(GetResourcesPane()); }
  void SetTabPage(int tab, wxWindow* page);
  void SetActiveTab(int tab);
  int GetActiveTab() const;
  wxWindow* GetPropertyBar() const { return m_propertyBar; }
  wxWindow* GetPropertySource() const { return m_propertySource; }
  std::size_t GetPropertySelectionSize() const { return m_propertySelection.size(); }
  int GetPropertyRefreshCount() const { return m_propertyRefreshes; }

  // The document windows (one per open document) are pages of the centre.
  wxAuiNotebook* GetMDIClient() const { return m_mdiClient; }
  // The host of the document windows: each is a page of the centre, and
  // its template's menu (0: the frame's own, 128) shows while it is active.
  wxWindow* GetChildFrameParent() override;
  void AddChildFrame(wxWindow* frame, const wxString& title, int menuId) override;
  // A window with the questionnaire's menu (140).
  void AddChildFrame(wxWindow* frame, const wxString& title) { AddChildFrame(frame, title, 140); }
  void RemoveChildFrame(wxWindow* frame) override;
  void ActivateChildFrame(wxWindow* frame) override;
  void OnChildFrameActivated(wxWindow* frame) override;
  bool IsClosingHost() const override { return IsBeingDeleted(); }
  void RenameChildFrame(wxWindow* frame, const wxString& title);
  // The panes that take commands first while they hold the focus.
  static bool IsView(const wxWindow* window);
  // Told when the frame puts up another menu bar (the one left goes at idle time).
  std::function<void(wxMenuBar* old, wxMenuBar& shown)> m_onMenuBarShown;
  // Whether a lock key (caps, num, scroll) is on; the toolkit's by default.
  std::function<bool(wxKeyCode)> m_lockState = [](wxKeyCode key) { return wxGetKeyState(key); };
  wxWindow* GetActiveChildFrame() const;
  // The menu resource the bar shows (128, 129 or 140).
  unsigned GetMenuShown() const { return m_menuShown; }
  void RecalcLayout();
  wxAuiManager& GetAuiManager() { return *m_aui; }
  wxAuiToolBar* GetStandardBar() const { return m_standardBar; }
  wxAuiToolBar* GetFormattingBar() const { return m_formattingBar; }
  // Docks `bar` in the same dock row as `beside`, just after it.
  void DockBesideBar(wxWindow* bar, wxWindow* beside);

  // Web property edits of the edited questionnaire's web settings, each one
  // undo step (kind 8). An extension property equal to its default is
  // removed; the open screen documents show the change.
  void SetWebExtensionProperty(const std::string& name, const std::string& defaultValue, const std::string& value);
  // A theme property: a colour property takes the value as a number.
  void SetThemeProperty(std::int16_t id, const std::string& value);

  // Timer ids by number, as the child frames and panes ask for them.
  void SetTimer(int id, int milliseconds);
  void KillTimer(int id);
  bool IsTimerRunning(int id) const;
  void OnTimer(int id);

  // Private window messages (WM_USER + n) the frame answers; result 0. A
  // text parameter points to a std::string the sender owns; 1121's record
  // (an SScriptError) is the frame's to free.
  long OnPrivateMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
  // The interview engine's debug window: its messages are handled after the
  // current event, as posted messages were.
  long PostDebugMessage(int message, long wparam, const std::string& text) override;
  long PostScriptError(const SScriptError& error) override;
  // On the user-interface thread the debugger opens at once on a copy of the
  // interview, on the routing's script; elsewhere the message is posted.
  long PostRoutingScriptDebug(CMasqueSaisie& interview, int routing, const std::string& script) override;
  // The same for a page's in-line script, in the debugger's in-line mode.
  long PostInLineScriptDebug(const SInLineScriptDebug& record) override;
  // Shows a run-time error of a kind (0 record, 1 two texts, 2 one text, 3 a
  // message) with its report flag in place of "Erreur d'execution", for tests.
  std::function<void(int kind, const std::string& text, bool& reportFlag)> m_showRunTimeError;
  // Report flags of the run-time error dialog's "Indiquer les erreurs suivantes".
  bool m_reportOdbcErrors = true;
  bool m_reportScriptMessages = true;
  bool m_reportRunTimeMessages = true;

  // Files dropped from the desktop, in the order given.
  void DropFiles(const std::vector<std::string>& paths);
  // What a dropped file is: kDropQuestionnaire, kDropOther, or a resource kind 0-7.
  static constexpr int kDropQuestionnaire = -2;
  static constexpr int kDropOther = -1;
  static int DroppedFileKind(const std::string& path);
  // A dropped media file's resource name: the file name without extension, at most 50 characters.
  static std::string DroppedResourceName(const std::string& path);
  // Unicast IPv4 addresses of the machine's adapters other than loopback.
  static std::vector<std::string> ListLocalAddresses();
  // Message 1124: the folder of the questionnaire path with forward slashes, for an empty text.
  static void ScriptFolderForPath(std::string& text, const std::string& questionnairePath);

 private:
  void CreateMenuBar();
  void ShowMenuOf(unsigned menu);
  void CreateToolBars();
  void CreateStatusPanes();
  wxString CurrentLanguageName();
  void SizeStatusPanes();
  void CreatePanes();
  void BindCommands();
  void OnRefreshPropertiesTimer();
  // The first screen editor inside the active document window, or null.
  IScreenSelectionView* ActiveScreenView() const;
  void OnMdiPageChanged(wxAuiNotebookEvent& event);
  void ShowMenuOfActiveChild();
  void OnMdiPageClose(wxAuiNotebookEvent& event);

  CQuestionnaireDocument* m_document = nullptr;
  std::unique_ptr<wxAuiManager> m_aui;
  wxAuiToolBar* m_standardBar = nullptr;
  unsigned m_menuShown = 0;
  // The menu of each document window's template.
  std::map<wxWindow*, unsigned> m_pageMenus;
  wxAuiToolBar* m_formattingBar = nullptr;
  // The last window to hold the focus outside the command bars: a font box's
  // choice goes there first (the caption editor).
  wxWeakRef<wxWindow> m_editFocus;
  wxAuiNotebook* m_leftPaneBar = nullptr;
  wxWindow* m_propertyBar = nullptr;
  wxAuiNotebook* m_mdiClient = nullptr;
  CQuestionnaireView* m_questionsView = nullptr;
  wxWindow* m_propertySource = nullptr;
  std::vector<CObjet*> m_propertySelection;
  int m_propertyRefreshes = 0;
  // The docked pane's width as the user or the default left it; the pane
  // yields down to kNarrowestDockedPane while a page needs the room.
  static constexpr int kNarrowestDockedPane = 160;
  int m_dockedPaneWidth = -1;
  int m_dockedPaneSet = -1;  // the width it was last given here
  void FitDockedPaneToPage();
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

// The main window of the user-interface thread, or null.
CMainFrame* GetMainWindow();

}  // namespace duvodi
