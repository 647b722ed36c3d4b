// CMainFrame: Zizuzoz's main window: the menus of the command table (128
// without a study, 129 with one), the status bar, and a notebook holding the
// questionnaire window and the result windows. It routes the commands to
// the application and keeps their enabling rules.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include "platform/ui/Commands.h"
#include "platform/ui/DocTemplates.h"

#include <memory>
#include <vector>

class wxAuiNotebook;
class wxAuiToolBar;
class wxMenu;
class wxStaticText;
class wxTimer;

namespace platform::ui {
class CMultiTree;
class CWindowTimers;
}  // namespace platform::ui

namespace zizuzoz {

class CAnalyseApp;
class CQuestionAna;
class CTableau;
class CTableauView;
class CGraphView;
class CQuestionView;
class CUtilArbre;
struct SAnalysisCommand;
struct SStudyCommand;

class CMainFrame : public wxFrame, public platform::ui::CFrameHost {
 public:
  // Command ids of the frame.
  enum : unsigned {
    kFileOpen = 57601,
    kExit = 57665,
    kAbout = 57664,
    kOpenPortfolio = 32813,
    kCloseAll = 32894,
    kSelectLanguage = 32914,
    kTableOptions = 32916,
    kExportSubPopulation = 32860,
    kExportQuestionSet = 32882,
    kInvert = 32842,
    kHelpContents = 57667,
    kDelete = 32811,
    // The open windows listed under "Window", one id each.
    kFirstWindow = platform::ui::ID_WINDOW_LIST_FIRST,
    kLastWindow = platform::ui::ID_WINDOW_LIST_LAST,
  };
  static constexpr unsigned kToolBar = 128;
  static constexpr unsigned kPrintPreview = 57609;
  static constexpr unsigned kTreeMenu = 277;
  static constexpr unsigned kSplashTimer = 1;

  explicit CMainFrame(CAnalyseApp& app);
  ~CMainFrame() override;

  // The questionnaire window of the open study, or none.
  void ShowQuestionnaire();
  void CloseQuestionnaire();
  platform::ui::CMultiTree* GetQuestionTree() const { return m_tree; }
  wxStaticText* GetInterviewLabel() const { return m_interviews; }
  // Rebuilds the tree; `keep` stays selected (else the first root is).
  void RefreshQuestionTree(const CQuestionAna* keep = nullptr);
  // The entry of the selected item, and of its parent item (null at the top).
  CQuestionAna* GetSelectedQuestion() const;
  CQuestionAna* GetSelectedParent() const;
  // A result window, a tab of the centre.
  CTableauView* AddTableWindow(std::unique_ptr<CTableau> table);
  std::vector<CGraphView*> ChartWindows() const;
  void CloseChartWindow(CGraphView* view);
  // "Send to Graph": the table, or its definition computed again, as a chart.
  void SendToGraph(const CTableau& table);
  std::vector<CTableauView*> TableWindows() const;
  // The question window of an entry: made once, brought forward after.
  CQuestionView* ShowQuestionWindow(CQuestionAna& question);
  std::vector<CQuestionView*> QuestionWindows() const;
  // Question windows whose entry left the study's list go.
  void CloseStaleQuestionWindows();
  void CloseQuestionWindow(CQuestionView* view);
  wxAuiNotebook* GetNotebook() const { return m_notebook; }
  void CloseTableWindow(CTableauView* view);
  // The splash over the frame until its timer ticks.
  void ShowSplash();
  wxWindow* GetSplash() const { return m_splash; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }
  // The document windows are tabs of the centre.
  wxWindow* GetChildFrameParent() override;
  void AddChildFrame(wxWindow* frame, const wxString& title, int menuId) override;
  void RemoveChildFrame(wxWindow* frame) override;
  void ActivateChildFrame(wxWindow* frame) override;
  bool IsClosingHost() const override { return m_closing; }

  // Entry of the tree item (null for none).
  CQuestionAna* EntryOf(const void* item) const;
  wxAuiToolBar* GetToolBar128() const { return m_toolbar; }
  // The question tree's context menu (menu 277), filled; the caller shows it.
  std::unique_ptr<wxMenu> BuildTreeMenu() const;

 // The "Window" menu's list, refilled from the tabs: the study first,
  // then every other window in tab order.
  void FillWindowMenu();

 private:
  unsigned m_menu = 0;  // the menu shown
  std::vector<wxWeakRef<wxWindow>> m_windowItems;  // what each listed item activates
  void BindCommands();
  void UpdateMenus();
  // Whether a command's dialogs and windows exist (its item is greyed otherwise).
  bool IsBuilt(const SAnalysisCommand& command) const;
  bool IsBuilt(const SStudyCommand& command) const;
  void OnAnalysisCommand(unsigned id);
  void OnStudyCommand(unsigned id);
  void SetUpTableWindow(CTableauView& view);
  void OnDelete();
  void OnExportSubPopulation();
  void OnExportQuestionSet();
  bool AskExportTarget(std::string& path);

  CAnalyseApp& m_app;
  wxAuiNotebook* m_notebook = nullptr;
  wxAuiToolBar* m_toolbar = nullptr;
  bool m_closing = false;
  bool m_forwarding = false;  // a print command on its way to the window in front
  wxWindow* m_questionnaire = nullptr;
  platform::ui::CMultiTree* m_tree = nullptr;
  wxStaticText* m_interviews = nullptr;
  wxWindow* m_splash = nullptr;
  std::unique_ptr<CUtilArbre> m_icons;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

}  // namespace zizuzoz
