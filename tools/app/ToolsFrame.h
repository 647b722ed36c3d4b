// NuvraTools' windows: the main frame (menus 128 without a survey and 129
// with one, the status bar with the macro pane, a notebook of surveys),
// each survey's child frame holding its document and the questionnaire
// tree view, and the application object that starts them.
#pragma once

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>
#include <set>
#include <string>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tools/app/ToolsDocument.h"

class wxAuiNotebook;
class wxMenuBar;

namespace duvodi {
class CUtilArbre;
}

namespace platform::ui {
class CRecentFiles;
}

namespace nuvratools {

class CChildFrame;

// The questionnaire tree: chapters, questions and loops by level, each
// item holding its question's index; every item expanded.
class CNuvraToolsView : public wxTreeCtrl {
 public:
  CNuvraToolsView(wxWindow* parent, CToolsDocument& document);
  ~CNuvraToolsView() override;
  void FillTree();
  // The question index of an item, -1 for none.
  int QuestionOf(const wxTreeItemId& item) const;
  // The index of the selected item's question, -1 without a selection.
  int SelectedQuestion() const;

 private:
  CToolsDocument& m_document;
  std::unique_ptr<duvodi::CUtilArbre> m_icons;  // the question icons
  bool m_showFirstRow = true;  // until the tree first has a size
};

class CChildFrame : public wxPanel {
 public:
  CChildFrame(wxWindow* parent, std::unique_ptr<CToolsDocument> document);
  CToolsDocument& Document() { return *m_document; }
  CNuvraToolsView& View() { return *m_view; }
  // Whether this user cannot write the survey's file (told at its open).
  bool ReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

 private:
  std::unique_ptr<CToolsDocument> m_document;
  bool m_readOnly = false;
  CNuvraToolsView* m_view = nullptr;
};

// What a command of the main frame needs to be enabled.
enum class ECommandRule {
  kAlways,                // needs no survey
  kSurvey,                // a survey is open
  kSurveyFile,            // the survey is read from its survey file
  kSurveyFileOrInverted,  // a survey file or a column-wise folder
  kInverted,              // a column-wise folder
  kNotInverted,           // any store but a column-wise folder
  kNotWebInterview,       // any store but the web-interview database
  kRecording,             // the survey's macro recorder is on
  kQuestionSelected,      // a question is selected in the tree
  kOpenQuestionSelected,  // an open question is selected in the tree
};

// One command of the main frame: its id, what it does, what enables it, and
// its tool bar picture (a wxArtProvider id; none: the plain one). A row with
// no handler is a tool the bar shows and nothing runs: it stays disabled.
struct SToolsCommand {
  unsigned id;
  ECommandRule rule;
  std::function<void()> run;
  const char* picture = nullptr;
};

// Whether `rule` allows its command with `child` the active survey (none open: null).
bool CommandAllowed(ECommandRule rule, CChildFrame* child);
// Whether the command writes to the open survey (greyed on one this user cannot write).
bool WritesToSurvey(unsigned id);

class CMainFrame : public wxFrame {
 public:
  enum : unsigned {
    kFileOpen = 57601,
    kFileClose = 57602,
    kFileSave = 57603,
    kExit = 57665,
    kAbout = 57664,
    kOpenInverted = 32878,
    kQuestionInfo = 32909,
    kCurrentLanguage = 32837,
    kDeleteAll = 32791,
    kDeleteIncompletes = 32795,
    kCompact = 32804,
    kAnalyseClosed = 32900,
    kExportXml = 32857,
    kExportSav = 32818,
    kExportDimensions = 32816,
    kMergeQuestionnaires = 32773,
    kCompare = 32824,
    kMakeLoop = 32842,
    kMakeMultipleYesNo = 32860,
    kMacroRecord = 32873,
    kMacroStop = 32871,
    kMacroCancel = 32872,
    kMacroRun = 32875,
    kCheckStructure = 32844,
    kRecoverInterview = 32846,
    kImportDatabase = 32819,
    kImportExcel = 32907,
    kImportXml = 32859,
    kImportSav = 32817,
    kImportDelimited = 32775,
    kDataMapEditor = 32779,
    kExportFixedLength = 32787,
    kImportFixedLength = 32807,
    kImportDelimitedInto = 32830,
    kExportDelimited = 32833,
    kDetailedMap = 32790,
    kExportDetailed = 32808,
    kImportDetailed = 32800,
    kImportCards = 32848,
    kExportTripleS = 32788,
    kImportTripleS = 32776,
    kImportTripleSXml = 32823,
    kImportRtf = 32778,
    kImportDimensions = 32822,
    kOptions = 32894,
    kRandomGeneration = 32805,
    kVerificationScripts = 32893,
    kExportXmlInterviews = 32901,
    kImportDatAll = 32811,
    kImportDatNewer = 32812,
    kImportXmlInterviews = 32868,
    kDeleteDuplicatesBySeed = 32880,
    kDeleteVariables = 32854,
    kTranslateQuestionnaire = 32864,
    kTranslateInterviews = 32866,
    kFixInverted = 32892,
    kRunEditsAll = 32821,
    kReduceMultiples = 32815,
    kReorderFromMatch = 32851,
    kRebuildFromMatch = 32856,
    kExportInterviewFiles = 32789,
    kExportTiming = 32858,
    kExportMultimedia = 32882,
    kMergeConsecutive = 32834,
    kOverwriteFromSurvey = 32839,
    kConsolidateWithId = 32810,
    kDeleteDuplicatesById = 32814,
    kExportSas = 32835,
    kImportInterviews = 32772,
    kMergeById = 32774,
    kImportLevel = 32838,
    kOverwriteWithTable = 32903,
    kOverwriteFromDelimited = 32840,
    kStackedExport = 32891,
    kExportWord = 32861,
    kHelpContents = 57667,
    // The editing dialogs (EditCommands.cpp).
    kBlankQuestions = 32905,
    kDeleteSelection = 32852,
    kMarkIncomplete = 32884,
    kMarkComplete = 32887,
    kExecuteQuery = 32904,
    kInvertLoop = 32889,
    kIncompleteAnalysis = 32813,
    kRunEditsFirst = 32828,
    kFastEdits = 32836,
    kMakeMultipleNoYes = 32867,
    kVerificationEdits = 32888,
    kPostCode = 32806,
    // The remote surveys (ToolsFrameRemote.cpp).
    kOpenLiveSurvey = 32908,
    kOpenWebInterview = 32898,
    kOpenFieldSurvey = 32918,
  };
  static constexpr int kMacroPane = 1;

  CMainFrame();
  ~CMainFrame() override;

  // Opens a survey in a new child frame; false (with its message shown,
  // none for a file that is no survey by its name) when it cannot be read.
  bool OpenSurvey(const std::string& path);
  CChildFrame* ActiveChild() const;
  std::vector<CChildFrame*> Children() const;
  wxAuiNotebook* Notebook() const { return m_notebook; }
  // The id of the menu bar shown: 128, or 129 with a survey.
  unsigned MenuShown() const { return m_menuShown; }
  void UpdateMacroPane();
  // Closes the active survey; false when a recording with actions was not
  // saved (the survey stays open).
  bool CloseActive();
  platform::ui::CRecentFiles& RecentFiles() { return *m_recent; }
  // Every command of the frame, one row each; the menus, the tool bar and
  // the accelerators reach them through the bindings BindCommands makes.
  const std::vector<SToolsCommand>& Commands() const { return m_commands; }

 private:
  using CommandRows = std::vector<SToolsCommand>;
  // The table, then its rows bound: handlers and enabling rules.
  void BindCommands();
  void AddFileAndDataCommands(CommandRows& rows);
  // The restructuring commands (ToolsFrameRestructure.cpp).
  void AddRestructureCommands(CommandRows& rows);
  // The opens of remote surveys (ToolsFrameRemote.cpp).
  void AddRemoteCommands(CommandRows& rows);
  void ShowMenu(unsigned id);
  // The commands of the bar that are not built get an update that disables them.
  void DisableUnbuilt(const wxMenuBar& bar);
  void ChildrenChanged();
  bool AskFile(bool open, unsigned filter, const std::string& extension, std::string& path);
  void OnDeleteAll();
  // Compaction, which repairs a damaged file; `agreed`: the user already
  // chose the repair (offered at the open).
  void OnCompact(bool agreed);
  // After a survey's window shows: its quick check on a thread of its own,
  // and the repair offered when it finds damage.
  void StartDamageCheck(CChildFrame* child);
  // A survey that did not open is checked: a damaged one is offered its
  // repair (61907), and true once repaired.
  bool OfferRepairAtOpen(const std::string& path);
  void OfferRepair(CChildFrame* child, const std::string& finding);
  void OnExportDimensions();
  void OnDeleteIncompletes();
  void OnCompare();
  void OnMacroStop();
  void OnMacroRun();
  void OnCurrentLanguage();
  void OnImportXml();
  void OnImportSav();
  void OnInterviewFolder(unsigned id);
  void OnExportTiming();
  void OnExportSas();
  void OnImportInterviews();
  void OnImportLevel(int mode);
  void OnMergeConsecutive();
  void OnOverwriteFromSurvey();
  void OnDuplicatesById(bool consolidate);
  void OnDeleteDuplicatesBySeed();
  void OnDeleteVariables();
  void OnMergeQuestionnaires();
  void OnTranslateQuestionnaire();
  void OnTranslateInterviews();
  void OnFixInverted();
  void OnRunEdits(int maximum = -1);
  // The editing dialogs' commands (EditCommands.cpp).
  void AddEditingCommands(CommandRows& rows);
  void OnImportRtf();
  // A recording with actions is saved before its survey closes; false when
  // the user cancelled the file choice.
  bool SaveMacro(CToolsDocument& doc);

  wxAuiNotebook* m_notebook = nullptr;
  std::vector<std::thread> m_damageChecks;  // joined when the frame goes
  // Each check's survey and its stop, set when that survey or the program closes.
  std::vector<std::pair<CChildFrame*, std::shared_ptr<std::atomic<bool>>>> m_checkStops;
  void StopDamageChecks(bool all);
  unsigned m_menuShown = 0;
  std::unique_ptr<platform::ui::CRecentFiles> m_recent;
  std::vector<SToolsCommand> m_commands;
  std::set<unsigned> m_built, m_disabled;
};

// Start-up of the interactive program: the main frame maximised, the
// survey of the command line opened.
class CNuvraToolsApp {
 public:
  bool InitInstance(const std::vector<std::string>& arguments);
  void ExitInstance();
  CMainFrame* GetMainFrame() const { return m_frame; }
  // The help file's path (NuvraTools.chm beside the program); its status is
  // looked up and no help window opens.
  static std::string HelpFilePath();

 private:
  CMainFrame* m_frame = nullptr;  // the toolkit's
};

}  // namespace nuvratools
