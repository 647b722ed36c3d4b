// CAnalyseApp: Zizuzoz's application object and the open study at once: it
// starts the program (main window maximised, the splash until its tick, a
// survey named on the command line), opens surveys, implements the study's
// operations that need windows, and opens the result windows. Dialogs that
// later parts of the program bring are reached through a table of modal
// factories by dialog id; the commands of a dialog without one are greyed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/study/Etude.h"

class wxDocManager;
class wxWindow;

namespace platform::ui {
class CMultiDocTemplate;
}

namespace zizuzoz {

struct SSubPopulationStore;
struct SWeightingStore;

class CDossierDoc;
class CMainFrame;
struct SProfileStore;
struct SStyleStore;
class CDendogramme;
class CMapping;
class CRecodage;
class CTableau;
class CGraphView;
class CTableauView;
class CTraitement;
struct COuvConcordanceParam;
struct SOuvServices;
struct SViewServices;

class CAnalyseApp : public CEtude {
 public:
  // A dialog of a later part: gets the parent and the caller's record, returns IDOK or IDCANCEL.
  using ModalFactory = std::function<int(wxWindow* parent, void* record)>;

  CAnalyseApp();
  ~CAnalyseApp() override;

  // Start-up with the command line's arguments (after the program name);
  // false when the main window cannot be made.
  bool InitInstance(const std::vector<std::string>& arguments);
  void ExitInstance();
  CMainFrame* GetMainFrame() const { return m_frame; }
  // The main window tells when it goes.
  void FrameDestroyed() { m_frame = nullptr; }
  CEtude& GetEtude() { return *this; }

  // File Open and the shell's open: the survey check, the save prompt, every
  // window closed, the study opened with its questionnaire window. Null
  // (false) when the file is no survey or the user cancelled.
  bool OpenDocumentFile(const std::string& path);
  // A file given at start: a survey, or a portfolio opened once its survey is chosen.
  bool OpenFromCommandLine(const std::string& path);
  void OnFileOpen();
  bool IsStudyOpen() const { return m_studyOpen; }
  // The open survey is one this user may not write: what would change it is greyed.
  bool IsReadOnly() const { return m_studyOpen && m_readOnly; }
  // A result in a window of its own, which takes it.
  void ShowTableau(std::unique_ptr<CTableau> table);
  void CloseResultWindowsOf(const void* owner);
  // Computes a definition and opens a window for each of its tables; the
  // number of tables shown.
  int RunTraitement(std::unique_ptr<CTraitement> definition);
  // A copy of the result joins the first open portfolio (a new one when
  // none is open), whose window comes forward.
  void SendToPortfolio(const CTableau& table);
  // The open portfolios, oldest first.
  std::vector<CDossierDoc*> Portfolios() const;
  // 32813: the file chosen opens as a portfolio; false when nothing opened.
  bool OnOpenPortfolio();
  bool OpenPortfolio(const std::string& path);
  // After its save question, the portfolio and its window go; false when the user kept it.
  bool ClosePortfolio(CDossierDoc& portfolio);
  // A window changed the presentation of its table: a portfolio's table takes it.
  void PresentationChanged(const CTableau& shown);
  void CloseAllTables();
  // The program's 22 document templates, numbered from 1 in their order of
  // creation. Only the table's (2) and the question's (17) have their classes yet; the others open
  // nothing until their windows exist.
  static constexpr int kTemplateCount = 22, kTableTemplate = 2, kGraphTemplate = 3, kPortfolioTemplate = 4, kMapTemplate = 11, kDendrogramTemplate = 14,
                       kTypologyTemplate = 12, kClassificationTemplate = 13, kFactorialTemplate = 16, kQuestionTemplate = 17,
                       kDirectTemplate = 18,
                       kIndependenceTemplate = 20, kRegressionTemplate = 21, kCrossTabsTemplate = 22;
  platform::ui::CMultiDocTemplate* GetDocTemplate(int number) const;
  // A table window: a new document of the table template on the table.
  CTableauView* OpenTableDocument(std::unique_ptr<CTableau> table);
  // A chart window on a table with the chart flag (template 3).
  CGraphView* OpenGraphDocument(std::unique_ptr<CTableau> table);
  static constexpr int kChartPresentationDialog = 201;

  // The independence test of two closed questions, in a new window each time.
  wxWindow* ShowIndependenceTest(CQuestionAna* lines, CQuestionAna* columns);
  // A factorial map in a new window each time; the map stays its analysis's.
  wxWindow* ShowMapping(CMapping* map);
  // A dendrogram in a new window; the tree stays its classification's.
  wxWindow* ShowDendrogramme(CDendogramme* tree);
  // A new typology window on closed (kind 0) or numeric (kind 1) questions.
  wxWindow* OpenTypologyWindow(bool numeric);
  // A new factorial analysis window of kind 4 (principal components) or 5 (disjunctive).
  wxWindow* OpenFactorialWindow(int kind);
  // A new classification window on closed (kind 2) or numeric (kind 3) questions.
  wxWindow* OpenClassificationWindow(bool numeric);
  // The direct analysis of a copy of the table: kind 4 principal components, 6 correspondence analysis.
  wxWindow* AnalyseTable(int kind, const CTableau& table);
  // A new, empty regression window.
  wxWindow* OpenRegressionWindow();
  // A new, empty significant cross-tabs window.
  wxWindow* OpenCrossTabsWindow();
  // The open-ended window of a menu command on an open question; null when
  // the command is not one of them or the question is not open-ended.
  wxWindow* OpenOpenEndedWindow(unsigned command, CQuestionAna* question);
  wxWindow* OpenConcordance(const COuvConcordanceParam& request);
  wxWindow* OpenDictionary(CQuestionAna* open) { return OpenOpenEndedWindow(32814, open); }
  wxWindow* OpenCharacteristicAnswers(CQuestionAna* open) { return OpenOpenEndedWindow(32820, open); }
  // The answer listings (32856 and 32857) in table windows.
  void ShowAllAnswers(CQuestionAna& open);
  void ShowAnswersByQuestion(CQuestionAna& open, CQuestionAna& other);

  // One sub-population per response of a closed question (32912), then the count.
  void CreateSubPopulationPerResponse(const CQuestionAna& question);
  // Where the dialogs write sub-populations and weightings: the survey database.
  SSubPopulationStore SubPopulationStore();
  SWeightingStore WeightingStore();

  void SetModalFactory(int dialogId, ModalFactory factory);
  bool HasModalFactory(int dialogId) const;
  // A dialog without factory is a command left enabled by mistake: it is
  // reported (which fails a test) and answers IDCANCEL.
  int RunModal(int dialogId, wxWindow* parent, void* record);

  // Study operations.
  void ShowQuestion(CQuestionAna* question) override;
  void CloseStudy() override;
  bool SaveAll() override { return true; }
  void InsertRecodedQuestions(CRecodage& recode, bool updateTree) override;
  void UpdateRecodedQuestions(CRecodage& recode, CQuestionAna* source) override;
  void RemoveRecodedQuestions(CRecodage& recode) override;
  std::unique_ptr<CSourceQuestionnaire> CreateStructureSource() override;
  std::unique_ptr<CSourceReponses> CreateResponseSource(bool useDataFiles) override;
  void ShowMessage(const std::string& text) override;
  void ShowMessage(const SMessage& message) override;
  // The survey's stored response profiles ("STX ListeVariable").
  bool GetProfileList(bool numeric, std::vector<std::unique_ptr<CIdName>>& out) override;
  bool ReadProfileText(bool numeric, std::int32_t id, std::string& text) override;
  bool DeleteStoredRecode(std::int32_t id) override;

  // Fichier's exports into a new survey file: the interviews of sub-population
  // `code`, or the chosen questions at the current level. A failure is shown
  // and leaves nothing under the target; false then.
  bool ExportSubPopulationTo(const std::string& target, std::int32_t code);
  bool ExportQuestionSetTo(const std::string& target, const std::vector<std::int32_t>& questions,
                           bool addVersion, std::int32_t version);

  // Calculated questions under their own chapter.
  void AddCalculatedQuestion(std::unique_ptr<CQuestionAna> entry);
  // The entry, the recode entries under it, and its stored definition go.
  void DeleteCalculatedQuestion(CQuestionAna* entry);
  // Every computed variable rebuilt; one that fails is reported and the rest go on.
  void RecalculateVariables();
  CRecodage* FindStoredRecode(std::int32_t id) const;
  // Writes a recode, then adds (new) or updates its questions; false with
  // the writer's message and nothing changed.
  bool StoreRecode(const CRecodage& recode, CQuestionAna& source, std::string& error);
  // The values of a variable by script computed again and written; false when
  // its script no longer compiles or reads, or the writer fails.
  bool RecalculateScriptVariable(CQuestionAna& entry, CQuestionCalculee& definition);
  bool RecalculateClosedVariable(CQuestionAna& entry, CQuestionCalculee& definition);
  bool RecalculateEntryInfoVariable(CQuestionAna& entry, CQuestionCalculee& definition);
  bool RecalculateFilteredVariable(CQuestionAna& entry, CQuestionCalculee& definition);
  // The recomputed data written; the definition stored again when its table,
  // width or (with `themes`) its captions changed.
  bool WriteRecalculatedNumeric(CQuestionAna& entry, CQuestionCalculee& definition, const std::vector<double>& values);
  bool WriteRecalculatedClosed(CQuestionAna& entry, CQuestionCalculee& definition, std::vector<std::int16_t> block,
                               int width, const std::string* themes);

  // The About box (dialog 100), through the factory when a test put one there.
  void OnAppAbout();
  // Help: the help page in the browser; nothing when the program has none.
  enum : unsigned { kHelpContext = 1, kHelpFinder = 11 };
  bool WinHelp(unsigned data, unsigned command);
  // Where the help pages are looked for (the program's folder by default).
  std::string m_helpFolder;

 private:
  CMainFrame* m_frame = nullptr;  // owned by the toolkit
  bool m_studyOpen = false;
  bool m_readOnly = false;
  std::vector<std::unique_ptr<CRecodage>> m_storedRecodes;
  std::map<int, ModalFactory> m_factories;
  SOuvServices OpenEndedServices();
  void CreateDocTemplates();
  void CreateAnalysisTemplates();
  // The factories of the dialogs built.
  void RegisterDialogs();
  void RegisterTableDialogs();
  SStyleStore StyleStore();
  SProfileStore ResponseProfileStore(bool numeric = false);  // numeric: the numeric profiles
  SViewServices Services();
  std::unique_ptr<wxDocManager> m_docManager;
  std::vector<platform::ui::CMultiDocTemplate*> m_templates;  // the manager's
};

// The one application object of the running program (null before it exists).
CAnalyseApp* GetAnalyseApp();

}  // namespace zizuzoz
