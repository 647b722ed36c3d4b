/*
 * Runs the analysis application from start-up to closing the survey. It creates the document
 * templates behind the windows, fills a table of dialog factories that other code reaches by
 * number through RunModal, and opens surveys and portfolios. RunTraitement passes a definition to
 * the engine, and ShowTableau or SendToPortfolio places the tables that come back. The shared
 * state is the study's m_questions and m_storedRecodes: recodes and computed variables insert,
 * refresh and remove entries there, then drop cached data and refresh the tree. The templates must
 * exist before a window is opened, and m_databasePath must be set before the survey is read or
 * written.
 */
#include "analysis/app/AnalyseApp.h"

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "analysis/app/AnalysisCommands.h"
#include "analysis/app/MainFrame.h"
#include "analysis/app/QuestionView.h"
#include "analysis/app/TableauDoc.h"
#include "analysis/study/StudyStrings.h"
#include "analysis/compute/LecteurDonnees.h"
#include "analysis/compute/MoteurTraitement.h"
#include "analysis/data/DataErrors.h"
#include "nuvcmn/Questionnaire.h"
#include "analysis/data/AnalysisTables.h"
#include "analysis/data/DBSources.h"
#include "analysis/data/Export.h"
#include "analysis/mvwindows/RunProgress.h"
#include "analysis/data/ObjetsEtude.h"
#include "analysis/dialogs/CountDlgs.h"
#include "analysis/dialogs/DefinitionDlgs.h"
#include "analysis/dialogs/EvolvedDlg.h"
#include "analysis/dialogs/MergeOptionsDlg.h"
#include "analysis/dialogs/OperationDlg.h"
#include "analysis/dialogs/ListDlgs.h"
#include "analysis/tablewindow/GraphPresentationDlg.h"
#include "analysis/tablewindow/ChartPresentation.h"
#include "analysis/tablewindow/GraphView.h"
#include "analysis/tablewindow/MappingPresentationDlg.h"
#include "analysis/tablewindow/TablePresentationDlg.h"
#include "analysis/dialogs/ProfileDlgs.h"
#include "analysis/dialogs/DictionaryPage.h"
#include "analysis/dialogs/EntryDurationPage.h"
#include "analysis/dialogs/EntryInfoPage.h"
#include "analysis/dialogs/FilteredQuestionPage.h"
#include "analysis/dialogs/WeightingPage.h"
#include "analysis/dialogs/SelectLevelDlg.h"
#include "analysis/dialogs/SubPopulationPage.h"
#include "analysis/dialogs/SelectQuestionDlg.h"
#include "analysis/dialogs/SelectResponsesDlg.h"
#include "analysis/dialogs/SubPopulationDlg.h"
#include "analysis/dialogs/CreateVariableDlg.h"
#include "analysis/variables/Crossing.h"
#include "analysis/variables/Superpose.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/variables/EntryInfo.h"
#include "analysis/variables/ProfileVariable.h"
#include "analysis/variables/SubPopulationVariable.h"
#include "nuvcmn/StaticTools.h"
#include "analysis/dialogs/RecodeDlgs.h"
#include "analysis/dialogs/RegroupResponsesDlg.h"
#include "analysis/dialogs/LevelRecodeDlgs.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/variables/Recodages.h"
#include "analysis/variables/Expression.h"
#include "analysis/variables/EtudeScriptStudy.h"
#include "analysis/dialogs/ThresholdsDlg.h"
#include "analysis/dialogs/TransferDlgs.h"
#include "analysis/dialogs/WeightingDlg.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/mvwindows/AnalyseDirecteView.h"
#include "analysis/mvwindows/AnalyseFactorielleView.h"
#include "analysis/mvwindows/AnalysisDialogs.h"
#include "analysis/mvwindows/ClassificationView.h"
#include "analysis/mvwindows/DendrogrammeView.h"
#include "analysis/mvwindows/MappingView.h"
#include "analysis/mvwindows/MvDocuments.h"
#include "analysis/mvwindows/RlmView.h"
#include "analysis/mvwindows/TrisSignificatifsView.h"
#include "analysis/mvwindows/TstIndependanceView.h"
#include "analysis/mvwindows/TypologieView.h"
#include "analysis/ouvwindows/AnalysisViews.h"
#include "analysis/portfolio/DossierDoc.h"
#include "analysis/portfolio/DossierView.h"
#include "analysis/ouvwindows/OuvDialogs.h"
#include "analysis/ouvwindows/OuvDocuments.h"
#include "analysis/ouvwindows/OuvStudy.h"
#include "analysis/shell/AboutDlg.h"
#include "analysis/shell/OptionsGenerales.h"
#include "analysis/shell/WxModal.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/Recodage.h"
#include "analysis/study/SourceQuestionnaire.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/tables/Tableau.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tablewindow/TableauView.h"
#include "analysis/variables/SousPopulation.h"
#include "platform/jet/Database.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/DocTemplates.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MultiTree.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ToolkitLanguage.h"

namespace zizuzoz {

namespace {
// The application constructed last, not owned here. It is null before the first construction and
// after that object's destruction, so users of GetAnalyseApp outside its lifetime must expect
// null.
CAnalyseApp* g_app = nullptr;
// The question code of the chapter that heads the computed variables. AddCalculatedQuestion
// recognises the chapter by this code alone, so it must not coincide with the code of a level 1
// entry from a survey.
constexpr std::int32_t kCalculatedChapterCode = -100000;
}  // namespace

CAnalyseApp* GetAnalyseApp() { return g_app; }

// Makes this object the one GetAnalyseApp returns; a later instance takes the place of an earlier
// one.
CAnalyseApp::CAnalyseApp() {
  g_app = this;
  // Every weighting the program computes leaves its report in the data folder.
  m_weightingReport = true;
}

// Documents are closed first, while the members their callbacks use, such as m_frame and
// m_factories, still exist and GetAnalyseApp still answers. The pointer is cleared only if it is
// still this object's, so destroying an older instance does not hide a newer one.
CAnalyseApp::~CAnalyseApp() {
  if (m_docManager) m_docManager->CloseDocuments(true);
  if (g_app == this) g_app = nullptr;
}

// Creates the templates once; the document manager's presence marks the work as done. The row
// order is part of the contract: GetDocTemplate(n) returns the n-th row counted from 1, so number
// 15 is the concordance. Inserting or moving a row means changing the template constants and the
// literal numbers that refer to it.
void CAnalyseApp::CreateDocTemplates() {
  if (m_docManager) return;
  m_docManager = std::make_unique<wxDocManager>();
  // In the order the program has always made them; 4, the portfolio, has its own menu.
  static const char* const kTemplates[kTemplateCount][3] = {
      {"CQuestionnaireDoc", "CQuestionnaireView", "Questionnaire"},
      {"CTableauDoc", "CTableauView", "Table"},
      {"CGraphDoc", "CGraphView", "Graph"},
      {"CDossierDoc", "CDossierView", "Portfolio"},
      {"COuvDictionnaireDoc", "COuvDictionnaireView", "Dictionary"},
      {"COuvDictionnaireDoc", "COuvSegmentView", "Repeated segments"},
      {"COuvDictionnaireDoc", "COuvFormeSpecifiqueView", "Specific words"},
      {"COuvDictionnaireDoc", "COuvSpeSegmentView", "Specific segments"},
      {"COuvDictionnaireDoc", "COuvCaracteristiqueView", "Characteristic responses"},
      {"COuvDictionnaireDoc", "COuvCorrespondanceView", "Correspondence analysis"},
      {"CMappingDoc", "CMappingView", "Factorial map"},
      {"CAnalyseFactorielleDoc", "CTypologieView", "Typology"},
      {"CAnalyseFactorielleDoc", "CClassificationView", "Hierarchical classification"},
      {"CDendogrammeDoc", "CDendogrammeView", "Dendrogram"},
      {"COuvConcordanceDoc", "COuvConcordanceView", "Concordance"},
      {"CAnalyseFactorielleDoc", "CAnalyseFactorielleView", "Factorial analysis"},
      {"CQuestionDoc", "CQuestionView", "Question"},
      {"CAnalyseDirecteDoc", "CAnalyseDirecteView", "Direct analysis"},
      {"COuvDictionnaireDoc", "COuvTypologieView", "Open-ended typology"},
      {"CTstIndependanceDoc", "CTstIndependanceView", "Independence test"},
      {"CAnalyseFactorielleDoc", "CRlmView", "Multiple linear regression"},
      {"CAnalyseFactorielleDoc", "CTrisSignificatifsView", "Significant cross-tabs"},
  };
  for (int i = 0; i < kTemplateCount; ++i) {
    // Index 3 is the fourth row, the portfolio, which gets resource 165; the other rows share 129.
    const int resource = i == 3 ? 165 : 129;
    auto* t = new platform::ui::CMultiDocTemplate(m_docManager.get(), resource, resource,
                                                  kTemplates[i][2], kTemplates[i][0], "CChildFrame",
                                                  kTemplates[i][1]);
    m_templates.push_back(t);
  }
  // A template takes three factories: one for the document, one for the view and one for the
  // window shown inside it. The window factory receives the document as its base class, so its
  // cast must name the class that the first factory creates.
  m_templates[kTableTemplate - 1]->SetFactories(
      [] { return new CTableauDoc; }, [] { return new platform::ui::CFrameView; },
      [](wxWindow& parent, wxDocument& document) -> wxWindow* {
        auto& doc = static_cast<CTableauDoc&>(document);
        // The table moves from the document to the view, which owns it from here on. A document
        // without a table gets no window.
        std::unique_ptr<CTableau> table = doc.TakeTable();
        if (!table) return nullptr;
        auto* view = new CTableauView(&parent, std::move(table));
        doc.SetView(view);
        return view;
      });
  m_templates[kGraphTemplate - 1]->SetFactories(
      [] { return new CGraphDoc; }, [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        auto& doc = static_cast<CGraphDoc&>(document);
        if (!doc.GetTable()) return nullptr;
        auto* view = new CGraphView(&parent, *doc.GetTable(), doc.TakeOwnedTable());
        // The test runs when a chart window is created, not when the template is set up. That is
        // why RegisterDialogs may come later in this method and the command is still offered.
        if (HasModalFactory(kChartPresentationDialog))
          view->SetPresentationCommand([this](CGraphView& v) {
            // The dialog edits a copy. Cancel returns false with the table's presentation
            // untouched; OK puts the copy in the table.
            CPresentationGraphique presentation = v.Table().m_graphPresentation;
            if (RunModal(kChartPresentationDialog, m_frame, &presentation) != IDOK) return false;
            v.Table().SetGraphPresentation(presentation);
            return true;
          });
        view->AddPresentationObserver([this](CGraphView& v) { PresentationChanged(v.Table()); });
        view->SetAddToPortfolioCommand([this](CGraphView& v) { SendToPortfolio(v.Table()); });
        doc.SetView(view);
        return view;
      });
  // A portfolio receives its services as a bundle of callbacks built anew for the document and
  // moved into it, so portfolios share no bundle. The callbacks hold this application's address,
  // and the destructor closes the documents before the application's members go.
  m_templates[kPortfolioTemplate - 1]->SetFactories(
      [this] {
        SDossierServices services;
        services.study = this;
        // Gives back the table as it lives in its new window, chart or grid according to
        // m_asChart. The pointer is not an owning one and ends with that window. Null means there
        // was no frame, no table or no window.
        services.showTable = [this](std::unique_ptr<CTableau> table) -> CTableau* {
          if (!m_frame || !table) return nullptr;
          if (table->m_asChart) {
            CGraphView* chart = OpenGraphDocument(std::move(table));
            return chart ? &chart->Table() : nullptr;
          }
          CTableauView* view = m_frame->AddTableWindow(std::move(table));
          return view ? &view->Table() : nullptr;
        };
        // The picture travels as PNG bytes inside a std::string, which may contain zero bytes, so
        // its length counts and not a terminator. An empty string means the chart could not be
        // drawn.
        services.chartPicture = [](const CTableau& table) {
          std::vector<std::uint8_t> png;
          if (!RenderTableChartPng(table, png)) return std::string();
          return std::string(png.begin(), png.end());
        };
        services.closeResultWindowsOf = [this](const void* owner) { CloseResultWindowsOf(owner); };
        services.runModal = [this](int id, wxWindow* parent, void* record) { return RunModal(id, parent, record); };
        services.hasModal = [this](int id) { return HasModalFactory(id); };
        return new CDossierDoc(std::move(services));
      },
      [] { return new platform::ui::CFrameView; },
      [](wxWindow& parent, wxDocument& document) -> wxWindow* {
        return new CDossierView(&parent, static_cast<CDossierDoc&>(document));
      });
  m_templates[kQuestionTemplate - 1]->SetFactories(
      [] { return new CQuestionDoc; }, [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        auto& doc = static_cast<CQuestionDoc&>(document);
        // The view is built on the question itself, so a document without one gets no window.
        if (!doc.GetQuestion()) return nullptr;
        auto* view = new CQuestionView(&parent, *this, *doc.GetQuestion());
        doc.SetView(view);
        return view;
      });
  CreateAnalysisTemplates();
  SetOpenEndedFactories([this](int number) { return GetDocTemplate(number); }, *this,
                        [this] { return OpenEndedServices(); },
                        [this](const void* owner) { CloseResultWindowsOf(owner); });
  // The open-ended dialogs; a test may put its own answer in their place.
  SetModalFactory(COuvFormSelectionDlg::IDD, [](wxWindow* parent, void* record) {
    // The factory dereferences the three pointers of the request without a test: the caller must
    // set corpus, active and illustrative.
    auto& r = *static_cast<SOuvFormSelection*>(record);
    COuvFormSelectionDlg dialog(parent, *r.corpus, *r.active, *r.illustrative);
    return dialog.DoModal();
  });
  SetModalFactory(COuvToolWordsDlg::IDD, [this](wxWindow* parent, void*) {
    COuvToolWordsDlg dialog(parent, GetLibraryPath());
    return dialog.DoModal();
  });
  RegisterDialogs();
}

// Fills m_factories, the table behind RunModal. The record arrives as an untyped pointer, so the
// dialog number is what fixes its type: a caller must pass exactly the structure that the factory
// for that number casts to. Where a factory itself copies a result back into the request, it does
// so on IDOK, which leaves the request as it was after Cancel. Factories with an incomplete
// request they test for return IDCANCEL without opening a dialog.
void CAnalyseApp::RegisterDialogs() {
  // The general options (291): the total type in and out of the request.
  SetModalFactory(291, [](wxWindow* parent, void* record) {
    auto& choice = *static_cast<SChoiceRequest*>(record);
    COptionsGenerales dialog(parent);
    dialog.TransferDataToWindow();
    // The dialog is wrapped and run through the Prompter, so whichever prompter is in place gives
    // the answer.
    CWxModalWindow window(dialog, 291);
    const int answer = platform::ui::Prompter().ModalDialog(window);
    if (answer == IDOK) choice.id = dialog.m_totalType;
    return answer;
  });
  SetModalFactory(CSignificanceThresholdsDlg::IDD, [this](wxWindow* parent, void*) {
    CSignificanceThresholdsDlg dialog(*this, parent);
    return dialog.DoModal();
  });
  // The request's switches are set on the dialog before it runs; an empty title keeps the dialog's
  // own. On OK both the single question and the list are written back, so the caller reads the one
  // that fits the mode it asked for.
  SetModalFactory(CSelectQuestionDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& choice = *static_cast<SQuestionChoice*>(record);
    CSelectQuestionDlg dialog(*this, choice.mode, choice.question, parent);
    dialog.m_allowNone = choice.allowNone;
    dialog.m_multiSelect = choice.multiple;
    if (!choice.title.empty()) dialog.m_title = choice.title;
    const int answer = dialog.DoModal();
    if (answer == IDOK) {
      choice.question = dialog.GetQuestion();
      choice.questions = dialog.GetQuestions();
    }
    return answer;
  });
  // The level selection (258): the current level in, the chosen level and its name out.
  SetModalFactory(CSelectLevelDlg::IDD, [this](wxWindow* parent, void* record) {
    auto* choice = static_cast<SChoiceRequest*>(record);
    // The record is optional here. Without one the dialog starts at the study's current level and
    // the factory has nowhere to return the choice, so the caller learns only the answer code.
    CSelectLevelDlg dialog(*this, choice ? choice->id : m_currentLevel, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK && choice) {
      choice->id = dialog.m_selectedLevel;
      choice->name = GetNiveau(dialog.m_selectedLevel).GetDisplayCaption();
    }
    return answer;
  });
  SetModalFactory(CSelectAxisCountDlg::IDD, [](wxWindow* parent, void* record) {
    auto& r = *static_cast<SAxisCountRequest*>(record);
    // An empty list stands in when the request has no eigenvalues, as the constructor is given a
    // list and not a pointer. Being static, it also outlives the dialog.
    static const std::vector<double> none;
    CSelectAxisCountDlg dialog(r.eigenvalues ? *r.eigenvalues : none, r.maximum, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) r.count = dialog.GetAxisCount();
    return answer;
  });
  SetModalFactory(CSelectGroupCountDlg::IDD, [](wxWindow* parent, void* record) {
    auto& r = *static_cast<SGroupCountRequest*>(record);
    static const std::vector<double> none;
    CSelectGroupCountDlg dialog(r.shares ? *r.shares : none, r.elements, r.startShare, parent);
    const int answer = dialog.DoModal();
    // The dialog returns the two counts as a pair, classes first and groups second; the order of
    // the tie must match.
    if (answer == IDOK) std::tie(r.classes, r.groups) = dialog.GetGroupCounts();
    return answer;
  });
  // Builds the pair of callbacks that dialogs use to open other dialogs. The factories below
  // capture this lambda by value, since the local one ends with this method. The callbacks look
  // numbers up when they are called, so a dialog registered later is reachable too.
  auto services = [this] {
    SDialogServices s;
    s.runModal = [this](int dialog, wxWindow* parent, void* record) {
      return RunModal(dialog, parent, record);
    };
    s.hasDialog = [this](int dialog) { return HasModalFactory(dialog); };
    return s;
  };
  AddAnalysisDialogs(*this, {services().runModal, services().hasDialog, {}, {}},
                     [this](int id, AnalysisDialogFactory f) { SetModalFactory(id, std::move(f)); });
  // Both lists must be present, because the dialog is constructed on references to them. The
  // membership callback builds the open-ended services when it is called and borrows their
  // sub-population reader, so the dialog and the open-ended analyses count the same interviews.
  SetModalFactory(CSelectInterviewsDlg::IDD, [this, services](wxWindow* parent, void* record) {
    auto& r = *static_cast<SInterviewRequest*>(record);
    if (!r.active || !r.illustrative) return IDCANCEL;
    auto members = [this](std::int32_t code, std::vector<double>& values) {
      return OpenEndedServices().subPopulation(code, values);
    };
    CSelectInterviewsDlg dialog(*this, *r.active, *r.illustrative, services(), members, parent);
    return dialog.DoModal();
  });
  // The sub-populations (171); the chosen one goes back in the request.
  SetModalFactory(CSubPopulationDlg::IDD, [this](wxWindow* parent, void* record) {
    auto* choice = static_cast<SChoiceRequest*>(record);
    // Without a record the dialog opens on the study's current sub-population. With one it opens
    // on the request's code, and OK replaces both the code and the name.
    const std::int32_t initial = choice ? choice->id : m_subPopulation;
    CSubPopulationDlg dialog(*this, initial, SubPopulationStore(), parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK && choice) dialog.GetSelection(choice->id, choice->name);
    return answer;
  });
  SetModalFactory(CWeightingDlg::IDD, [this, services](wxWindow* parent, void* record) {
    auto* choice = static_cast<SChoiceRequest*>(record);
    CWeightingDlg dialog(*this, choice ? choice->id : m_weighting, WeightingStore(), services(),
                         parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK && choice) dialog.GetSelection(choice->id, choice->name);
    return answer;
  });
  // The regroupings of a numeric question: a new recode from its command, an
  // edit from Modify on the recoded question (its source is the parent).
  auto recodeSource = [this](SQuestionRequest& r, const CRecodage*& edited) -> CQuestionAna* {
    edited = nullptr;
    if (!r.question) return nullptr;
    if (r.command == 32803) {
      edited = r.question->GetRecodage();
      CQuestionAna* source = FindSourceQuestion(r.question);
      return source ? source : r.parent;
    }
    return r.question;
  };
  // The dialogs store through this one callback, so new and edited recodes alike pass through
  // StoreRecode, which also updates the question list.
  auto recodeStore = [this](const CRecodage& recode, CQuestionAna& source, std::string& error) {
    return StoreRecode(recode, source, error);
  };
  SetModalFactory(CRegroupIntervalsDlg::IDD, [this, recodeSource, recodeStore](wxWindow* parent, void* record) {
    auto* r = static_cast<SQuestionRequest*>(record);
    const CRecodage* edited = nullptr;
    CQuestionAna* source = r ? recodeSource(*r, edited) : nullptr;
    if (!source) return IDCANCEL;
    // The cast gives null if the edited recode is of another kind, and the dialog then receives
    // the same null as for a new recode.
    CRegroupIntervalsDlg dialog(*this, *source, dynamic_cast<const CRecodageIntervalle*>(edited), recodeStore, parent);
    return dialog.DoModal();
  });
  SetModalFactory(CRegroupValuesDlg::IDD, [this, recodeSource, recodeStore](wxWindow* parent, void* record) {
    auto* r = static_cast<SQuestionRequest*>(record);
    const CRecodage* edited = nullptr;
    CQuestionAna* source = r ? recodeSource(*r, edited) : nullptr;
    if (!source) return IDCANCEL;
    CRegroupValuesDlg dialog(*this, *source, dynamic_cast<const CRecodageDiscrete*>(edited), recodeStore, parent);
    return dialog.DoModal();
  });
  SetModalFactory(CRegroupResponsesDlg::IDD, [this, recodeSource, recodeStore](wxWindow* parent, void* record) {
    auto* r = static_cast<SQuestionRequest*>(record);
    const CRecodage* edited = nullptr;
    CQuestionAna* source = r ? recodeSource(*r, edited) : nullptr;
    if (!source) return IDCANCEL;
    CRegroupResponsesDlg dialog(*this, *source, dynamic_cast<const CRecodageModalite*>(edited), recodeStore, parent);
    return dialog.DoModal();
  });
  // "Create a variable..." (203): a new variable, or Modify on a computed one.
  SetModalFactory(CCreateVariableDlg::IDD, [this](wxWindow* parent, void* record) {
    auto* r = static_cast<SQuestionRequest*>(record);
    // Only command 32803 hands the question over for editing. With another command, or without a
    // record, the dialog receives null even if a question is selected.
    CQuestionAna* question = r && r->command == 32803 ? r->question : nullptr;
    CCreateVariableDlg dialog(*this, question, nullptr,
                              [this](std::unique_ptr<CQuestionAna> entry) { AddCalculatedQuestion(std::move(entry)); },
                              [this](int id, wxWindow* w, void* r) { return RunModal(id, w, r); }, parent);
    return dialog.DoModal();
  });
  // The level recodes: the source is the loop question, or the parent of the
  // recoded entry that Modify opens.
  auto levelFactory = [this, recodeStore](CLevelRecodeDlg::Kind kind) {
    return [this, recodeStore, kind](wxWindow* parent, void* record) {
      auto* r = static_cast<SQuestionRequest*>(record);
      if (!r || !r->question) return IDCANCEL;
      const bool edit = r->command == 32803;
      CQuestionAna* source = edit ? FindSourceQuestion(r->question) : r->question;
      if (edit && !source) source = r->parent;
      if (!source) return IDCANCEL;
      CLevelRecodeDlg dialog(kind, *this, *source, edit ? r->question : nullptr, recodeStore, parent);
      return dialog.DoModal();
    };
  };
  SetModalFactory(CLevelRecodeClosedDlg::IDD, levelFactory(CLevelRecodeDlg::Kind::kClosed));
  SetModalFactory(CLevelRecodeNumericDlg::IDD, levelFactory(CLevelRecodeDlg::Kind::kNumeric));
  SetModalFactory(CLevelRecodeOpenDlg::IDD, levelFactory(CLevelRecodeDlg::Kind::kOpen));
  // 32912: one sub-population per response of the selected closed question.
  SetModalFactory(32912, [this](wxWindow*, void* record) {
    auto* r = static_cast<SQuestionRequest*>(record);
    if (!r || !r->question || !r->question->IsClosed()) return IDCANCEL;
    CreateSubPopulationPerResponse(*r->question);
    return IDOK;
  });
  SetModalFactory(CSelectLinesDlg::IDD, [](wxWindow* parent, void* record) {
    auto& r = *static_cast<SLineSelection*>(record);
    if (!r.captions || !r.active || !r.illustrative) return IDCANCEL;
    CSelectLinesDlg dialog(*r.captions, *r.active, *r.illustrative, parent);
    return dialog.DoModal();
  });
  SetModalFactory(CSelectResponsesDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SResponseSelection*>(record);
    if (!r.question || !r.responses) return IDCANCEL;
    CSelectResponsesDlg dialog(*this, *r.question, r.totalChoice, *r.responses, parent);
    const int answer = dialog.DoModal();
    // The chosen responses are taken out of the dialog, and on Cancel the caller's list is not
    // touched.
    if (answer == IDOK) *r.responses = dialog.TakeResponses();
    return answer;
  });
  SetModalFactory(CQuestionListDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SQuestionSetRequest*>(record);
    CQuestionListDlg dialog(*this, parent);
    const int answer = dialog.DoModal();
    // The three results belong together: the questions, whether a version is wanted, and its
    // number.
    if (answer == IDOK) dialog.GetResult(r.questions, &r.version, &r.number);
    return answer;
  });
  SetModalFactory(CTablePresentationDlg::IDD, [](wxWindow* parent, void* record) {
    // The record is the presentation itself and not a request around it. The dialog works on its
    // own values, and OK copies them over the caller's in one assignment; the map and chart
    // presentations below do the same.
    auto& presentation = *static_cast<CPresentationTableau*>(record);
    CTablePresentationDlg dialog(parent);
    dialog.SetPresentation(presentation);
    const int answer = dialog.DoModal();
    if (answer == IDOK) presentation = dialog.GetPresentation();
    return answer;
  });
  SetModalFactory(CMappingPresentationDlg::IDD, [](wxWindow* parent, void* record) {
    auto& presentation = *static_cast<CPresentationMapping*>(record);
    CMappingPresentationDlg dialog(presentation, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) presentation = dialog.GetPresentation();
    return answer;
  });
  SetModalFactory(kChartPresentationDialog, [](wxWindow* parent, void* record) {
    auto& presentation = *static_cast<CPresentationGraphique*>(record);
    CGraphPresentationDlg dialog(parent);
    dialog.SetPresentation(presentation);
    const int answer = dialog.DoModal();
    if (answer == IDOK) presentation = dialog.GetPresentation();
    return answer;
  });
  SetModalFactory(CSelectCalculationDlg::IDD, [](wxWindow* parent, void* record) {
    auto& r = *static_cast<SCalculationChoice*>(record);
    // The list of calculations is the one required part; on OK only the code of the chosen one
    // goes back.
    if (!r.calculations) return IDCANCEL;
    CSelectCalculationDlg dialog(*r.calculations, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) r.code = dialog.GetCalculationCode();
    return answer;
  });
  SetModalFactory(CSelectItemDlg::IDD, [](wxWindow* parent, void* record) {
    auto& r = *static_cast<SItemChoice*>(record);
    CSelectItemDlg dialog(r.items, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) r.code = dialog.GetSelectedCode();
    return answer;
  });
  SetModalFactory(CSizingDlg::IDD, [services](wxWindow* parent, void* record) {
    auto& r = *static_cast<SMapSettingRequest*>(record);
    // The sizing is reached through a pointer and replaced on OK. The offered flags and the axis
    // count only go in, so the caller decides beforehand what the dialog may propose.
    if (!r.sizing) return IDCANCEL;
    CSizingDlg dialog(*r.sizing, r.questionOffered, r.qualityOffered, r.contributionsOffered,
                      r.axisCount, services(), parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *r.sizing = dialog.GetSizing();
    return answer;
  });
  // The response profiles (180), kept in the survey's list of profiles.
  SetModalFactory(CResponseProfileDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SProfileRequest*>(record);
    // Numeric requests are turned away, since this dialog works with the response profiles; the
    // numeric lists have the dialogs below, on the store opened with true.
    if (!r.profile || r.numeric) return IDCANCEL;
    CResponseProfileDlg dialog(*this, r.level, *r.profile, ResponseProfileStore(), parent);
    dialog.SetEqualCountCheck(r.equalCount);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *r.profile = dialog.GetProfile();
    return answer;
  });
  // The factorial analyses' responses (217): actives and illustratives.
  SetModalFactory(CAnalysisProfileDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SProfileRequest*>(record);
    // Unlike the numeric analyses below, both lists are required here, and on OK they are written
    // back together.
    if (!r.profile || !r.illustrative) return IDCANCEL;
    CAnalysisProfileDlg dialog(*this, *r.profile, *r.illustrative, ResponseProfileStore(), parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) dialog.GetProfiles(*r.profile, *r.illustrative);
    return answer;
  });
  // The numeric analyses' questions (229); a regression has no illustratives.
  SetModalFactory(CNumericAnalysisProfileDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SProfileRequest*>(record);
    if (!r.profile) return IDCANCEL;
    // One declaration makes two things: an empty profile and a reference. Without an illustrative
    // list the reference binds to the empty profile, so the dialog and GetProfiles work unchanged
    // and what they put there is dropped on return.
    CProfil none, &illustrative = r.illustrative ? *r.illustrative : none;
    CNumericAnalysisProfileDlg dialog(*this, *r.profile, illustrative, ResponseProfileStore(true), parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) dialog.GetProfiles(*r.profile, illustrative);
    return answer;
  });
  // The numeric or open question lists (184) of the profile panes, among the numeric profiles.
  SetModalFactory(CNumericProfileDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SProfileRequest*>(record);
    if (!r.profile) return IDCANCEL;
    // The open flag reaches the dialog as its last argument. Numeric and open lists are read from
    // and saved to the same store of numeric profiles.
    CNumericProfileDlg dialog(*this, r.level, *r.profile, ResponseProfileStore(true), parent,
                              r.open);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *r.profile = dialog.GetProfile();
    return answer;
  });
  // The plain question list (286) of the entry-duration page; not stored.
  SetModalFactory(CQuestionProfileDlg::IDD, [this](wxWindow* parent, void* record) {
    auto& r = *static_cast<SProfileRequest*>(record);
    if (!r.profile) return IDCANCEL;
    CQuestionProfileDlg dialog(*this, *r.profile, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *r.profile = dialog.GetProfile();
    return answer;
  });
  // A definition dialog opens on the request's questions, or on the definition it edits.
  auto definition = [](platform::ui::CDialog& dialog, SDefinitionRequest& request, auto take) {
    const int answer = dialog.DoModal();
    if (answer == IDOK) request.definition = take();
    return answer;
  };
  SetModalFactory(CCountDlg::IDD, [this, services, definition](wxWindow* parent, void* record) {
    auto& r = *static_cast<SDefinitionRequest*>(record);
    // An existing definition takes precedence over the row question: a request holding both opens
    // as an edit. With neither there is nothing to build the dialog on.
    if (!r.definition && !r.row) return IDCANCEL;
    auto dialog = r.definition
                      ? std::make_unique<CCountDlg>(*this, *r.definition, services(), parent)
                      : std::make_unique<CCountDlg>(*this, *r.row, services(), parent);
    return definition(*dialog, r, [&] { return dialog->GetTraitement(); });
  });
  SetModalFactory(CCrossedTabDlg::IDD, [this, services, definition](wxWindow* parent,
                                                                    void* record) {
    auto& r = *static_cast<SDefinitionRequest*>(record);
    // A new crossing needs both questions, while an edit needs only the definition.
    if (!r.definition && (!r.row || !r.column)) return IDCANCEL;
    // The table kind has to be known before construction. An edit takes it from the definition, so
    // r.kind matters only for a new table.
    const int kind = r.definition ? r.definition->m_tableKind : r.kind;
    auto dialog =
        r.definition
            ? std::make_unique<CCrossedTabDlg>(*this, kind, *r.definition, services(), parent)
            : std::make_unique<CCrossedTabDlg>(*this, kind, *r.row, *r.column, services(), parent);
    return definition(*dialog, r, [&] { return dialog->GetTraitement(); });
  });
  SetModalFactory(CMeanTabDlg::IDD, [this, services, definition](wxWindow* parent, void* record) {
    auto& r = *static_cast<SDefinitionRequest*>(record);
    if (!r.definition && (!r.row || !r.column)) return IDCANCEL;
    auto dialog = r.definition
                      ? std::make_unique<CMeanTabDlg>(*this, *r.definition, services(), parent)
                      : std::make_unique<CMeanTabDlg>(*this, *r.row, *r.column, services(), parent);
    return definition(*dialog, r, [&] { return dialog->GetTraitement(); });
  });
  RegisterTableDialogs();
}

// Shared body for dialogs that start from one question. The Dialog type must offer two
// constructors, one on a definition and one on a question, and a GetTraitement. An existing
// definition wins over the row; without either the answer is IDCANCEL. On OK the request's
// definition is replaced by the dialog's.
template <class Dialog>
static int RunOnQuestion(CAnalyseApp& app, const SDialogServices& services, wxWindow* parent,
                         SDefinitionRequest& r) {
  if (!r.definition && !r.row) return IDCANCEL;
  auto dialog = r.definition ? std::make_unique<Dialog>(app, *r.definition, services, parent)
                             : std::make_unique<Dialog>(app, *r.row, services, parent);
  const int answer = dialog->DoModal();
  if (answer == IDOK) r.definition = dialog->GetTraitement();
  return answer;
}

// The same pattern for dialogs built on profiles. No question is needed, so a request without a
// definition opens an empty dialog and is not refused.
template <class Dialog>
static int RunOnProfiles(CAnalyseApp& app, const SDialogServices& services, wxWindow* parent,
                         SDefinitionRequest& r) {
  auto dialog = r.definition ? std::make_unique<Dialog>(app, *r.definition, services, parent)
                             : std::make_unique<Dialog>(app, services, parent);
  const int answer = dialog->DoModal();
  if (answer == IDOK) r.definition = dialog->GetTraitement();
  return answer;
}

// Registers the dialogs of the table definitions. The services bundle is built once here and
// copied into the factories, because the local one ends with this method.
void CAnalyseApp::RegisterTableDialogs() {
  // The merge options (170) of the title panes, edited in place.
  SetModalFactory(CMergeOptionsDlg::IDD, [](wxWindow* parent, void* record) {
    auto* options = static_cast<CTypeFusion*>(record);
    // The record is the options object of the caller, changed directly and only on OK.
    if (!options) return IDCANCEL;
    CMergeOptionsDlg dialog(*options, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *options = dialog.GetMergeOptions();
    return answer;
  });
  SDialogServices services;
  services.runModal = [this](int dialog, wxWindow* parent, void* record) {
    return RunModal(dialog, parent, record);
  };
  services.hasDialog = [this](int dialog) { return HasModalFactory(dialog); };
  // Turns one of the two templates above into a factory: it adds the application and the services
  // and casts the record. It dereferences the record without a test, so callers of these dialog
  // numbers must pass an SDefinitionRequest. Despite its name it serves the profile dialogs as
  // well.
  auto onQuestion = [this, services](auto run) {
    return [this, services, run](wxWindow* parent, void* record) {
      return run(*this, services, parent, *static_cast<SDefinitionRequest*>(record));
    };
  };
  SetModalFactory(CStatisticsDlg::IDD, onQuestion(RunOnQuestion<CStatisticsDlg>));
  SetModalFactory(CClassementAnalysisDlg::IDD, onQuestion(RunOnQuestion<CClassementAnalysisDlg>));
  SetModalFactory(CMixedCountsDlg::IDD, onQuestion(RunOnQuestion<CMixedCountsDlg>));
  SetModalFactory(CRegroupedCountDlg::IDD, onQuestion(RunOnQuestion<CRegroupedCountDlg>));
  // Written out because RunOnQuestion asks for one question only, and a regrouped crossing needs a
  // row and a column.
  SetModalFactory(CRegroupedCrossedTabDlg::IDD, [this, services](wxWindow* parent, void* record) {
    auto& r = *static_cast<SDefinitionRequest*>(record);
    if (!r.definition && (!r.row || !r.column)) return IDCANCEL;
    auto dialog = r.definition ? std::make_unique<CRegroupedCrossedTabDlg>(*this, *r.definition, services, parent)
                               : std::make_unique<CRegroupedCrossedTabDlg>(*this, *r.row, *r.column, services, parent);
    const int answer = dialog->DoModal();
    if (answer == IDOK) r.definition = dialog->GetTraitement();
    return answer;
  });
  SetModalFactory(CSimpleProfileDlg::IDD, onQuestion(RunOnProfiles<CSimpleProfileDlg>));
  SetModalFactory(CStatisticalProfileDlg::IDD, onQuestion(RunOnProfiles<CStatisticalProfileDlg>));
  SetModalFactory(CCrossedProfileDlg::IDD, onQuestion(RunOnProfiles<CCrossedProfileDlg>));
  SetModalFactory(CResponseComparisonDlg::IDD, onQuestion(RunOnProfiles<CResponseComparisonDlg>));
  SetModalFactory(CCrossedMeanProfileDlg::IDD, onQuestion(RunOnProfiles<CCrossedMeanProfileDlg>));
  SetModalFactory(COpenProfilesDlg::IDD, onQuestion(RunOnProfiles<COpenProfilesDlg>));
  // An evolved table's operation (273), edited in place.
  SetModalFactory(COperationDlg::IDD, [this, services](wxWindow* parent, void* record) {
    auto* operation = static_cast<CCalculEvolue*>(record);
    // The operation to edit is required; there is no new-operation case here, so a null record
    // means Cancel.
    if (!operation) return IDCANCEL;
    COperationDlg dialog(*this, *operation, services, parent);
    const int answer = dialog.DoModal();
    if (answer == IDOK) *operation = dialog.GetOperation();
    return answer;
  });
  SetModalFactory(CCrossedProfileTabDlg::IDD, [this, services](wxWindow* parent, void* record) {
    auto& r = *static_cast<SDefinitionRequest*>(record);
    // A request without a definition opens a blank dialog, as with the other profile dialogs. It
    // does not go through RunOnProfiles because its constructors also take the style store.
    auto dialog =
        r.definition
            ? std::make_unique<CCrossedProfileTabDlg>(*this, *r.definition, StyleStore(), services, parent)
            : std::make_unique<CCrossedProfileTabDlg>(*this, StyleStore(), services, parent);
    const int answer = dialog->DoModal();
    if (answer == IDOK) r.definition = dialog->GetTraitement();
    return answer;
  });
}

// Gives the dialog callbacks for listing, reading, saving and removing styles, so that the dialog
// needs no knowledge of the survey file. They read m_databasePath when called, not when the store
// is built, and therefore work on the survey open at that moment. The application must outlive the
// store.
SStyleStore CAnalyseApp::StyleStore() {
  SStyleStore store;
  // Each operation opens the survey for its own short transaction.
  auto run = [this](const std::function<bool(platform::jet::Database&, SMessage&)>& work,
                    std::string& error) {
    try {
      auto db = platform::jet::Database::Open(m_databasePath, false);
      SMessage failure;
      if (work(db, failure)) return true;
      error = Tx(failure);
      return false;
    } catch (const std::exception& e) {
      error = Tx(OpenFailure(m_databasePath, e));
      return false;
    }
  };
  // Loads the whole list for list and read. The error text is dropped here, because these two
  // callbacks can only report false.
  auto all = [run](std::vector<StoredTexts>& list) {
    std::string error;
    return run([&](platform::jet::Database& db, SMessage& e) { return zizuzoz::GetStyleList(db, list, e); },
               error);
  };
  // Appends to out without emptying it; the caller passes an empty list to get the styles alone.
  store.list = [all](std::vector<CIdName>& out) {
    std::vector<StoredTexts> list;
    if (!all(list)) return false;
    for (const auto& t : list) out.emplace_back(t.code, t.name);
    return true;
  };
  // Reads the whole list and searches it for the code. A missing code and a failed read both give
  // false, and text is left as it was.
  store.read = [all](std::int32_t code, std::string& text) {
    std::vector<StoredTexts> list;
    if (!all(list)) return false;
    for (const auto& t : list)
      if (t.code == code) return text = t.first, true;
    return false;
  };
  // A style has one text, stored in the first of the record's two text fields with the second
  // empty; read looks in the same field. The code is handed back after a successful save, so a
  // code assigned by the save reaches the dialog.
  store.save = [run](std::int32_t& code, const std::string& name, const std::string& text,
                     std::string& error) {
    return run(
        [&](platform::jet::Database& db, SMessage& e) {
          StoredTexts t{code, name, text, {}};
          if (!zizuzoz::SaveStyle(db, t, e)) return false;
          code = t.code;
          return true;
        },
        error);
  };
  store.remove = [run](std::int32_t code, std::string& error) {
    return run([&](platform::jet::Database& db,
                   SMessage& e) { return zizuzoz::DeleteStyle(db, code, e); },
               error);
  };
  store.libraryPath = [this] { return GetLibraryPath(); };
  return store;
}

// Writes a copy of the survey that holds the interviews of one sub-population. The steps depend on
// each other: the loaded data are brought up to date, the interview keys are read at level 0, the
// filter is sized by those keys, and only then is the copy made. False means that no complete copy
// was written.
bool CAnalyseApp::ExportSubPopulationTo(const std::string& target, std::int32_t code) {
  wxBusyCursor wait;
  CheckLoadedData();  // the interviews as they stand now, under the completed-only setting
  CNiveau& interviews = GetNiveau(0);
  if (SMessage failure; !interviews.Load(*this, 0, failure))
    return AfxMessageBox(Tx(failure), MB_OK | MB_ICONERROR), false;
  SMessage error;
  // 1 keeps an interview; the sub-population sets 0 on those it leaves out.
  CVecteur filter(static_cast<std::int32_t>(interviews.GetKeys().size()));
  // The vector starts with everyone kept, because the sub-population only clears places. With four
  // interviews of which the second and fourth are left out, 1 1 1 1 becomes 1 0 1 0, in the same
  // order as the keys.
  filter.Fill(1.0);
  if (!ApplySubPopulation(code, 0, filter, *this, error))
    return AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR), false;
  // The copy shows its progress, and Annuler stops it leaving nothing.
  auto* progress = new CRunProgress(m_frame, Tx({kStrExportProgress, {target}}));
  const bool written =
      ExportSubPopulation(m_databasePath, target, interviews.GetKeys(), filter, error, {},
                          [progress](double done) { return progress->Continue(done); });
  // Destroy is the toolkit's way to remove a window, so the pointer is not deleted directly. It
  // follows the export, whose progress callback still uses the window.
  progress->Destroy();
  // A false without an error text, which can come with a copy that was stopped, ends without a
  // message; the caller still receives false.
  if (!written && !error.Empty()) AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR);
  return written;
}

// Writes the chosen questions, read at the current level, to a target file. A question that fails
// on its own is listed afterwards and does not make the export fail: the result is still true.
// False is returned when the records cannot be loaded, the survey cannot be opened or the export
// as a whole fails.
bool CAnalyseApp::ExportQuestionSetTo(const std::string& target,
                                      const std::vector<std::int32_t>& questions, bool addVersion,
                                      std::int32_t version) {
  wxBusyCursor wait;
  CheckLoadedData();
  SMessage error;
  // A current level outside the study's range falls back to 0, so GetNiveau is called with a valid
  // index.
  const int level = m_currentLevel >= 0 && m_currentLevel < GetNiveauCount() ? m_currentLevel : 0;
  CNiveau& records = GetNiveau(level);
  if (SMessage failure; !records.Load(*this, level, failure))
    return AfxMessageBox(Tx(failure), MB_OK | MB_ICONERROR), false;
  QuestionSetExport what;
  // The list holds positions in the question list. One that is negative or past the end is left
  // out without a message.
  for (std::int32_t index : questions)
    if (index >= 0 && index < GetQuestionCount()) what.questions.push_back(GetQuestionAt(index));
  what.addVersion = addVersion;
  what.version = version;
  for (const auto& language : m_languages) what.languages.push_back(language->GetId());
  what.level = level;
  what.keys = records.GetKeys();
  // The depth comes from the same level plan as the response reader uses. If the plan has no row
  // for the level, depth keeps the value it was created with.
  const InvertPlan plan = CDBReponses::LevelPlan(*this);
  if (static_cast<std::size_t>(level) < plan.levels.size())
    what.depth = plan.levels[static_cast<std::size_t>(level)].depth;
  // The export receives this reader by address, so it is declared before the try block and lives
  // until the export has finished.
  CDBReponses studyReader(*this, m_databasePath, true);
  what.studyReader = &studyReader;
  std::vector<SMessage> problems;
  // Opening the database can throw, which is reported with the path; errors the export notices
  // itself come back through its false result.
  try {
    platform::jet::Database db = platform::jet::Database::Open(m_databasePath, true);
    CTablesReponses tables(db);
    if (!ExportQuestionSet(tables, what, target, problems, error))
      return AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR), false;
  } catch (const std::exception& e) {
    return AfxMessageBox(Tx(OpenFailure(m_databasePath, e)), MB_OK | MB_ICONERROR), false;
  }
  // The questions that could not be written are named; the others are in the file.
  if (!problems.empty()) {
    std::string text;
    for (const SMessage& p : problems) text += Tx(p) + "\n";
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  return true;
}

// Each operation opens the survey for its own transaction, so a save that
// stops half-way leaves the previous entry.
namespace {
// Opens the survey, runs the work and turns both kinds of failure into a false with a readable
// text. The work must fill its SMessage when it returns false, since that is what the user will
// read. The database object lives inside the try block and is gone when this returns.
bool WithSurvey(const std::string& path,
                const std::function<bool(platform::jet::Database&, SMessage&)>& work,
                std::string& error) {
  try {
    auto db = platform::jet::Database::Open(path, false);
    SMessage failure;
    if (work(db, failure)) return true;
    error = Tx(failure);
    return false;
  } catch (const std::exception& e) {
    error = Tx(OpenFailure(path, e));
    return false;
  }
}
}  // namespace

// The two writing operations that the sub-population dialog needs, each with its own opening of
// the survey. The path is read at the time of the call.
SSubPopulationStore CAnalyseApp::SubPopulationStore() {
  SSubPopulationStore store;
  // The sub-population is passed by reference as far as the saving function, so changes made to it
  // there are seen by the caller.
  store.save = [this](CChampEtude& s, std::string& error) {
    return WithSurvey(
        m_databasePath,
        [&](platform::jet::Database& db, SMessage& e) {
          return zizuzoz::SaveSubPopulation(db, s, e);
        },
        error);
  };
  store.remove = [this](std::int32_t code, std::string& error) {
    return WithSurvey(
        m_databasePath,
        [&](platform::jet::Database& db, SMessage& e) {
          return zizuzoz::DeleteSubPopulation(db, code, e);
        },
        error);
  };
  return store;
}

// Like the sub-population store, with the library path in addition. The path callback asks for the
// folder when it is needed, so a change made meanwhile is taken into account.
SWeightingStore CAnalyseApp::WeightingStore() {
  SWeightingStore store;
  store.save = [this](CRedressement& w, std::string& error) {
    return WithSurvey(
        m_databasePath,
        [&](platform::jet::Database& db, SMessage& e) {
          return zizuzoz::SaveWeighting(db, w, e);
        },
        error);
  };
  store.remove = [this](std::int32_t code, std::string& error) {
    return WithSurvey(
        m_databasePath,
        [&](platform::jet::Database& db, SMessage& e) {
          return zizuzoz::DeleteWeighting(db, code, e);
        },
        error);
  };
  store.libraryPath = [this] { return GetLibraryPath(); };
  return store;
}

// Creates the sub-populations through the store's save callback, so they are written the same way
// as those made in the dialog, and then tells how many there are.
void CAnalyseApp::CreateSubPopulationPerResponse(const CQuestionAna& question) {
  const SSubPopulationStore store = SubPopulationStore();
  // The prefix zizuzoz:: selects the free function. Without it the name would resolve to this
  // member, which hides the free one inside the class.
  const int created = zizuzoz::CreateSubPopulationPerResponse(question, *this, store.save);
  std::string text = platform::strings::LoadString(63450);
  // The count replaces the first "%d" of the text: 3 puts a 3 in its place. A translation without
  // the mark is shown unchanged.
  if (const auto at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(created));
  AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

// The services of the open-ended views: the common ones plus those for maps, concordances, new
// variables, portfolios and sub-populations. A new bundle is built at each call, and its callbacks
// hold this application's address.
SOuvServices CAnalyseApp::OpenEndedServices() {
  SOuvServices services;
  // Fills the inherited part of the structure from Services(), so a callback added there reaches
  // the open-ended views without a change here. The members of the derived part are not affected.
  static_cast<SViewServices&>(services) = Services();
  services.showMapping = [this](CMapping* map) { ShowMapping(map); };
  services.openConcordance = [this](const COuvConcordanceParam& request) {
    OpenConcordance(request);
  };
  services.addQuestion = [this](std::unique_ptr<CQuestionAna> q) {
    AddCalculatedQuestion(std::move(q));
  };
  services.sendToPortfolio = [this](const CTableau& table) { SendToPortfolio(table); };
  // The members of a sub-population as the table engine's loader gives them.
  services.subPopulation = [this](std::int32_t code, std::vector<double>& values) {
    CLecteurDonnees loader(*this);
    CVecteurPoids* weights = nullptr;
    SMessage error;
    if (!loader.GetWeights(0, code, -1, weights, error) || !weights) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
      if (static_cast<std::int32_t>(i) >= weights->GetSize() ||
          !(weights->GetAt(static_cast<std::int32_t>(i)) > 0))
        values[i] = 0;
    // Returns the weights with the same level, code and -1 that they were asked for with. The
    // vector belongs to the loader, so it is not deleted here and not read after this call.
    loader.ReleaseWeights(0, code, -1, weights);
    return true;
  };
  return services;
}

// OpenEndedTemplateOf gives 0 for a command that has no open-ended window, and the result is then
// null, as it is without a question.
wxWindow* CAnalyseApp::OpenOpenEndedWindow(unsigned command, CQuestionAna* question) {
  const int number = OpenEndedTemplateOf(command);
  platform::ui::CMultiDocTemplate* t = number ? GetDocTemplate(number) : nullptr;
  return t && question ? zizuzoz::OpenOpenEndedWindow(*t, question) : nullptr;
}

wxWindow* CAnalyseApp::OpenConcordance(const COuvConcordanceParam& request) {
  // 15 is the concordance's row in the template table of CreateDocTemplates and moves with it.
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(15);
  return t ? OpenConcordanceWindow(*t, request) : nullptr;
}

void CAnalyseApp::ShowAllAnswers(CQuestionAna& open) {
  ShowTableau(BuildAllAnswersTableau(*this, open));
}

void CAnalyseApp::ShowAnswersByQuestion(CQuestionAna& open, CQuestionAna& other) {
  // Nothing is shown when either question cannot be read.
  if (std::unique_ptr<CTableau> table = BuildAnswersByQuestionTableau(*this, open, other))
    ShowTableau(std::move(table));
}

// The callbacks common to the result views. The dialog lookups happen at the time of the call, so
// a view sees factories that were registered or replaced after it was opened.
SViewServices CAnalyseApp::Services() {
  SViewServices services;
  services.runModal = [this](int dialog, wxWindow* parent, void* record) {
    return RunModal(dialog, parent, record);
  };
  services.hasDialog = [this](int dialog) { return HasModalFactory(dialog); };
  services.showTableau = [this](std::unique_ptr<CTableau> table) { ShowTableau(std::move(table)); };
  services.closeResultWindowsOf = [this](const void* owner) { CloseResultWindowsOf(owner); };
  return services;
}

// Gives the statistical templates their factories. Classification, regression, factorial analysis
// and typology share one document class; the template determines the view, and the document's kind
// tells a view which variant to show. The documents that receive CloseResultWindowsOf can use it
// to close windows showing results that belong to them.
void CAnalyseApp::CreateAnalysisTemplates() {
  m_templates[kDirectTemplate - 1]->SetFactories(
      [this] {
        return new CAnalyseDirecteDoc([this](const void* owner) { CloseResultWindowsOf(owner); });
      },
      [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        auto& doc = static_cast<CAnalyseDirecteDoc&>(document);
        // The table is dereferenced without a test, which relies on AnalyseTable opening this
        // template with an existing table.
        return new CAnalyseDirecteView(&parent, *doc.GetTable(), doc.GetKind(), &document,
                                       Services(), [this](CMapping* map) { ShowMapping(map); });
      });
  m_templates[kClassificationTemplate - 1]->SetFactories(
      [this] {
        return new CAnalyseFactorielleDoc(
            [this](const void* owner) { CloseResultWindowsOf(owner); });
      },
      [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        // The kind was placed in the document by the opening argument: OpenClassificationWindow
        // sends 2 or 3.
        const int kind = static_cast<CAnalyseFactorielleDoc&>(document).GetKind();
        return new CClassificationView(&parent, *this, kind, &document, Services(),
                                       [this](CDendogramme* tree) { ShowDendrogramme(tree); });
      });
  m_templates[kRegressionTemplate - 1]->SetFactories(
      [this] {
        return new CAnalyseFactorielleDoc(
            [this](const void* owner) { CloseResultWindowsOf(owner); });
      },
      [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        return new CRlmView(&parent, *this, &document, Services());
      });
  m_templates[kFactorialTemplate - 1]->SetFactories(
      [this] {
        return new CAnalyseFactorielleDoc(
            [this](const void* owner) { CloseResultWindowsOf(owner); });
      },
      [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        // OpenFactorialWindow lets only 4 and 5 through, so these are the kinds that arrive here
        // by that way.
        const int kind = static_cast<CAnalyseFactorielleDoc&>(document).GetKind();
        return new CAnalyseFactorielleView(
            &parent, *this, kind, &document, Services(),
            [this](std::unique_ptr<CQuestionAna> q) { AddCalculatedQuestion(std::move(q)); },
            [this](CMapping* map) { ShowMapping(map); });
      });
  m_templates[kTypologyTemplate - 1]->SetFactories(
      [this] {
        return new CAnalyseFactorielleDoc(
            [this](const void* owner) { CloseResultWindowsOf(owner); });
      },
      [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        const int kind = static_cast<CAnalyseFactorielleDoc&>(document).GetKind();
        return new CTypologieView(
            &parent, *this, kind, &document, Services(),
            [this](std::unique_ptr<CQuestionAna> q) { AddCalculatedQuestion(std::move(q)); });
      });
  m_templates[kDendrogramTemplate - 1]->SetFactories(
      [] { return new CDendogrammeDoc; }, [] { return new platform::ui::CFrameView; },
      [](wxWindow& parent, wxDocument& document) -> wxWindow* {
        // ShowDendrogramme refuses a null tree, which is why the document's tree can be
        // dereferenced directly; the map template below relies on ShowMapping in the same way.
        return new CDendogrammeView(&parent,
                                    *static_cast<CDendogrammeDoc&>(document).GetDendrogramme());
      });
  m_templates[kMapTemplate - 1]->SetFactories(
      [] { return new CMappingDoc; }, [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        return new CMappingView(&parent, *static_cast<CMappingDoc&>(document).GetMapping(),
                                Services());
      });
  m_templates[kIndependenceTemplate - 1]->SetFactories(
      [] { return new CTstIndependanceDoc; }, [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        // Both pointers of the pair are dereferenced; ShowIndependenceTest has made sure that
        // neither is null.
        const SQuestionPair& pair = static_cast<CTstIndependanceDoc&>(document).GetPair();
        return new CTstIndependanceView(&parent, *this, *pair.lines, *pair.columns, Services());
      });
  m_templates[kCrossTabsTemplate - 1]->SetFactories(
      [this] {
        return new CTrisSignificatifsDoc(
            [this](const void* owner) { CloseResultWindowsOf(owner); });
      },
      [] { return new platform::ui::CFrameView; },
      [this](wxWindow& parent, wxDocument& document) -> wxWindow* {
        return new CTrisSignificatifsView(&parent, *this, &document, Services());
      });
}

namespace {

// Leads from an opened document to the window its first view shows. Null comes back for a document
// that failed to open, a document without a view and a view of another class, so callers can pass
// on the result of an opening directly.
wxWindow* ViewWindowOf(wxDocument* document) {
  if (!document) return nullptr;
  auto* view = dynamic_cast<platform::ui::CFrameView*>(document->GetFirstView());
  return view ? view->GetFrame() : nullptr;
}

}  // namespace

wxWindow* CAnalyseApp::ShowIndependenceTest(CQuestionAna* lines, CQuestionAna* columns) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kIndependenceTemplate);
  if (!t || !lines || !columns) return nullptr;
  // The argument points at this local pair, which is valid until OpenDocumentArgument returns. A
  // document that needs the pair later has to keep its own copy.
  const SQuestionPair pair{lines, columns};
  platform::ui::SDocumentArgument argument;
  argument.kind = CTstIndependanceDoc::kArgumentPair;
  argument.object = &pair;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

// Opens a map handed over by an analysis. The window can later be closed through
// CloseResultWindowsOf, which asks the map documents whether they belong to a given owner.
wxWindow* CAnalyseApp::ShowMapping(CMapping* map) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kMapTemplate);
  if (!t || !map) return nullptr;
  platform::ui::SDocumentArgument argument;
  argument.kind = CMappingDoc::kArgumentMap;
  argument.object = map;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

// The counterpart for a classification's tree; a null tree opens nothing.
wxWindow* CAnalyseApp::ShowDendrogramme(CDendogramme* tree) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kDendrogramTemplate);
  if (!t || !tree) return nullptr;
  platform::ui::SDocumentArgument argument;
  argument.kind = CDendogrammeDoc::kArgumentTree;
  argument.object = tree;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

wxWindow* CAnalyseApp::OpenTypologyWindow(bool numeric) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kTypologyTemplate);
  if (!t) return nullptr;
  platform::ui::SDocumentArgument argument;
  argument.kind = CAnalyseFactorielleDoc::kArgumentKind;
  // The kinds are numbered across the windows that share CAnalyseFactorielleDoc: 0 and 1 here, 2
  // and 3 for the classification, 4 and 5 for the factorial analysis. The odd number of the first
  // two pairs is the numeric variant. A new kind must keep clear of these and of kRegressionKind.
  argument.index = numeric ? 1 : 0;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

wxWindow* CAnalyseApp::OpenFactorialWindow(int kind) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kFactorialTemplate);
  // Other kinds belong to other templates and would give this view a document it was not meant
  // for.
  if (!t || (kind != 4 && kind != 5)) return nullptr;
  platform::ui::SDocumentArgument argument;
  argument.kind = CAnalyseFactorielleDoc::kArgumentKind;
  argument.index = kind;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

wxWindow* CAnalyseApp::OpenClassificationWindow(bool numeric) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kClassificationTemplate);
  if (!t) return nullptr;
  platform::ui::SDocumentArgument argument;
  argument.kind = CAnalyseFactorielleDoc::kArgumentKind;
  argument.index = numeric ? 3 : 2;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

// Opens a direct analysis of a table that stays with the caller. The request is a local that holds
// only the table's address, so it can be read only during the opening.
wxWindow* CAnalyseApp::AnalyseTable(int kind, const CTableau& table) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kDirectTemplate);
  if (!t) return nullptr;
  const SDirectAnalysis request{kind, &table};
  platform::ui::SDocumentArgument argument;
  argument.kind = CAnalyseDirecteDoc::kArgumentTable;
  argument.object = &request;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

wxWindow* CAnalyseApp::OpenRegressionWindow() {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kRegressionTemplate);
  if (!t) return nullptr;
  platform::ui::SDocumentArgument argument;
  argument.kind = CAnalyseFactorielleDoc::kArgumentKind;
  // The regression has a single variant, so it uses a named constant and has no numeric switch.
  argument.index = CAnalyseFactorielleDoc::kRegressionKind;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

wxWindow* CAnalyseApp::OpenCrossTabsWindow() {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kCrossTabsTemplate);
  if (!t) return nullptr;
  platform::ui::SDocumentArgument argument;
  // This document starts without data, so the argument carries a kind and neither an object nor an
  // index.
  argument.kind = CTrisSignificatifsDoc::kArgumentEmpty;
  return ViewWindowOf(t->OpenDocumentArgument(argument));
}

// Template numbers start at 1 and the list at 0, hence the subtraction. A number of 0, one past
// the last, or a call before CreateDocTemplates gives null, which the callers test for.
platform::ui::CMultiDocTemplate* CAnalyseApp::GetDocTemplate(int number) const {
  if (number < 1 || number > static_cast<int>(m_templates.size())) return nullptr;
  return m_templates[static_cast<std::size_t>(number - 1)];
}

CTableauView* CAnalyseApp::OpenTableDocument(std::unique_ptr<CTableau> table) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kTableTemplate);
  // The tests come before release(): as long as the table is still in its unique_ptr, leaving here
  // destroys it. After the release nothing in this method would.
  if (!t || !t->CanCreate() || !table) return nullptr;
  // The document takes the table; a failed opening deletes it with the document.
  platform::ui::SDocumentArgument argument;
  argument.kind = CTableauDoc::kArgumentTable;
  argument.object = table.release();
  auto* doc = dynamic_cast<CTableauDoc*>(t->OpenDocumentArgument(argument));
  return doc ? doc->GetView() : nullptr;
}


// Start-up in the order the steps need. The templates and dialogs come before the frame, and the
// frame comes before the command line, because opening a survey shows it in the frame. A file that
// fails to open reports this itself and does not stop the program: the result is true either way.
bool CAnalyseApp::InitInstance(const std::vector<std::string>& arguments) {
  platform::profile::SetRegistryKey("Quorlen");
  // The toolkit's own texts (the print preview's page count, the file
  // chooser) in the program's language.
  platform::ui::UseToolkitLanguage();
  m_versionInfo.Read();
  CreateDocTemplates();
  // Placed after the templates and before a survey can be opened from the command line.
  RegisterOpenEndedTables();
  // A help folder set beforehand is kept. Otherwise it is the program's own folder, below which
  // WinHelp looks for help/zizuzoz/index.html.
  if (m_helpFolder.empty())
    m_helpFolder = wxPathOnly(wxStandardPaths::Get().GetExecutablePath()).utf8_string();
  // What an export killed in a previous run left beside its target goes.
  RemoveAbandonedExportParts();
  m_frame = new CMainFrame(*this);
  m_frame->Maximize(true);
  m_frame->Show();
  m_frame->ShowSplash();
  // A survey or a portfolio on the command line; an empty one opens nothing.
  if (!arguments.empty() && !arguments.front().empty()) OpenFromCommandLine(arguments.front());
  CopyStartupSettings();
  return true;
}

// The study is closed while the frame still exists, because CloseStudy closes its windows through
// it. The pointer is then cleared, so that later calls which test m_frame do nothing with the
// destroyed window.
void CAnalyseApp::ExitInstance() {
  CloseStudy();
  if (m_frame) m_frame->Destroy();
  m_frame = nullptr;
  platform::ui::RestoreCallerLanguage();
}

// A cancelled choice changes nothing. The result of the opening is not needed, since
// OpenDocumentFile tells the user about a failure itself.
void CAnalyseApp::OnFileOpen() {
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "qes";
  request.filter = platform::strings::LoadString(63000);
  std::vector<std::string> paths;
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return;
  OpenDocumentFile(paths.front());
}

// Replaces the open study by the survey at path. The file is checked before anything is closed, so
// an unusable one leaves the present study open. If the new survey passes the check but fails to
// load, the old one is already closed and no study is open. At most one notice follows a success:
// the one about a newer file version comes before the read-only one. A version 412 is shown there
// as 4.12.
bool CAnalyseApp::OpenDocumentFile(const std::string& path) {
  SMessage reason;
  if (!stx::CheckSurveyDatabase(path, &reason)) {
    // The file is named, with the reason; nothing of it is changed.
    AfxMessageBox(FormatText(Tx(kStrCannotOpenFile), {path}) + "\n" + Tx(reason), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // A false from the saving step stops the change of survey while the present study is still
  // whole.
  if (!SaveAll()) return false;
  CloseStudy();
  // The path is set before Open, because the structure and response sources are created from
  // m_databasePath.
  m_databasePath = path;
  if (!Open()) {
    // The study says why it could not load; the file is named with it.
    AfxMessageBox(FormatText(Tx(kStrCannotOpenFile), {path}) + "\n" + Tx(GetError()), MB_OK | MB_ICONEXCLAMATION);
    // Without a study there must be no path left, or the stores would go on opening this file.
    m_databasePath.clear();
    return false;
  }
  m_studyOpen = true;
  m_readOnly = !platform::jet::CanWriteFile(path);
  if (m_frame) m_frame->ShowQuestionnaire();
  // A newer program's survey is read as it is; nothing here converts it.
  if (m_fileVersion > CQuestionnaire::kNewestFileVersion)
    AfxMessageBox(Tx({kStrNewerSurvey,
                      {path, std::to_string(m_fileVersion / 100) + "." +
                                 std::to_string(m_fileVersion % 100)}}),
                  MB_OK | MB_ICONINFORMATION);
  // A survey this user may not write is read as it is; what would write to it is greyed.
  else if (m_readOnly)
    AfxMessageBox(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kOpenedReadOnly, {path}),
                  MB_OK | MB_ICONINFORMATION);
  return true;
}

// Closes windows before the objects they show. Portfolios, result windows, the questionnaire and
// question windows go in turn, then the question lists, and last the retired entries that windows
// might still have pointed at. It also works without a frame and with no study open.
void CAnalyseApp::CloseStudy() {
  // Portfolios hold definitions bound to the study's questions: they go
  // first, each after its save question.
  for (CDossierDoc* portfolio : Portfolios()) {
    // The result of the save question is not used, so the closing goes on whatever the answer.
    // Clearing the modified mark afterwards keeps the removal of the views from raising the
    // question again.
    if (portfolio->GetView()) portfolio->OnSaveModified();
    portfolio->Modify(false);
    portfolio->DeleteAllViews();
  }
  if (m_frame) {
    for (CTableauView* view : m_frame->TableWindows()) m_frame->CloseTableWindow(view);
    for (CGraphView* view : m_frame->ChartWindows()) m_frame->CloseChartWindow(view);
    m_frame->CloseQuestionnaire();
    // The lists are emptied here so that CloseStaleQuestionWindows finds the question windows
    // without a listed question. The call after the block covers the case without a frame and
    // repeats this one otherwise.
    EmptyLists();
    m_frame->CloseStaleQuestionWindows();
  }
  EmptyLists();
  EmptyRetired();
  m_studyOpen = false;
  m_readOnly = false;
}

// Uses m_databasePath as it is at this moment, which is why OpenDocumentFile sets the path before
// it loads. The source also receives the address of m_storedRecodes and must not outlive the
// application.
std::unique_ptr<CSourceQuestionnaire> CAnalyseApp::CreateStructureSource() {
  return std::make_unique<CDBQuestionnaire>(this, m_databasePath, &m_storedRecodes);
}

// Like the structure source, bound to the current path; useDataFiles is passed on unchanged.
std::unique_ptr<CSourceReponses> CAnalyseApp::CreateResponseSource(bool useDataFiles) {
  return std::make_unique<CDBReponses>(*this, m_databasePath, useDataFiles);
}

void CAnalyseApp::ShowMessage(const std::string& text) { AfxMessageBox(text); }
void CAnalyseApp::ShowMessage(const SMessage& message) { AfxMessageBox(Tx(message), MB_OK); }

// Gives one interface to two lists of profiles. A profile is seen by the dialogs as an id, a name
// and two texts; the numeric list converts these texts from and to lists of references, the other
// stores them as they are. The callbacks use the survey path in force when they are called.
SProfileStore CAnalyseApp::ResponseProfileStore(bool numeric) {
  SProfileStore store;
  // Each operation opens the survey for its own short transaction.
  auto run = [this](const std::function<bool(platform::jet::Database&, SMessage&)>& work,
                    std::string& error) {
    try {
      auto db = platform::jet::Database::Open(m_databasePath, false);
      SMessage failure;
      if (work(db, failure)) return true;
      error = Tx(failure);
      return false;
    } catch (const std::exception& e) {
      error = Tx(OpenFailure(m_databasePath, e));
      return false;
    }
  };
  if (numeric) {
    // The numeric profiles: "code@keys@regrouping" references, active and illustrative.
    store.list = [run](std::vector<SProfileStore::SEntry>& entries, std::string& error) {
      return run(
          [&](platform::jet::Database& db, SMessage& e) {
            std::vector<stx::NumericProfile> list;
            if (!stx::GetNumericProfileList(db, list, e)) return false;
            for (const auto& p : list)
              entries.push_back({p.code, p.name, stx::JoinReferences(p.active), stx::JoinReferences(p.illustrative)});
            return true;
          },
          error);
    };
    store.save = [run](std::int32_t& id, const std::string& name, const std::string& text,
                       const std::string& second, std::string& error) {
      return run(
          [&](platform::jet::Database& db, SMessage& e) {
            stx::NumericProfile p{id, name, stx::SplitReferences(text), stx::SplitReferences(second)};
            if (!stx::SaveNumericProfile(db, p, e)) return false;
            // The id goes back to the caller only after a successful save, with whatever code the
            // save left in the record.
            id = p.code;
            return true;
          },
          error);
    };
    store.remove = [run](std::int32_t id, std::string& error) {
      return run([&](platform::jet::Database& db,
                     SMessage& e) { return stx::DeleteNumericProfile(db, id, e); },
                 error);
    };
    return store;
  }
  store.list = [run](std::vector<SProfileStore::SEntry>& entries, std::string& error) {
    return run(
        [&](platform::jet::Database& db, SMessage& e) {
          std::vector<StoredTexts> list;
          if (!zizuzoz::GetProfileList(db, list, e)) return false;
          // The record with code -1 is left out, so the dialogs neither show it nor offer it for
          // deletion.
          for (const auto& t : list)
            if (t.code != -1) entries.push_back({t.code, t.name, t.first, t.second});
          return true;
        },
        error);
  };
  store.save = [run](std::int32_t& id, const std::string& name, const std::string& text,
                     const std::string& second, std::string& error) {
    return run(
        [&](platform::jet::Database& db, SMessage& e) {
          StoredTexts t{id, name, text, second};
          if (!zizuzoz::SaveProfile(db, t, e)) return false;
          id = t.code;
          return true;
        },
        error);
  };
  store.remove = [run](std::int32_t id, std::string& error) {
    return run([&](platform::jet::Database& db,
                   SMessage& e) { return zizuzoz::DeleteProfile(db, id, e); },
               error);
  };
  return store;
}

// Reduces the store's entries to id and name and appends them to out, which is not emptied first.
// The reason for a failure is not passed on, and out is then unchanged.
bool CAnalyseApp::GetProfileList(bool numeric, std::vector<std::unique_ptr<CIdName>>& out) {
  std::vector<SProfileStore::SEntry> entries;
  std::string error;
  if (!ResponseProfileStore(numeric).list(entries, error)) return false;
  for (const auto& e : entries) out.push_back(std::make_unique<CIdName>(e.id, e.name));
  return true;
}

// Finds a profile by reading the whole list. Only the first text is returned, which for the
// numeric profiles is the active references. An id that does not exist gives the same false as a
// survey that cannot be read, and text keeps its value.
bool CAnalyseApp::ReadProfileText(bool numeric, std::int32_t id, std::string& text) {
  std::vector<SProfileStore::SEntry> entries;
  std::string error;
  if (!ResponseProfileStore(numeric).list(entries, error)) return false;
  for (const auto& e : entries)
    if (e.id == id) {
      text = e.text;
      return true;
    }
  return false;
}

// Deletes the stored record of a recode through the recode itself. The loop does not take the
// object out of m_storedRecodes. An unknown id gives false.
bool CAnalyseApp::DeleteStoredRecode(std::int32_t id) {
  for (const auto& recode : m_storedRecodes)
    if (recode->m_id == id) return recode->DeleteStored();
  return false;
}

// Sets or replaces the factory for a dialog number. An empty factory removes the entry, so that
// HasModalFactory then says no.
void CAnalyseApp::SetModalFactory(int dialogId, ModalFactory factory) {
  if (factory)
    m_factories[dialogId] = std::move(factory);
  else
    m_factories.erase(dialogId);
}

// Lets a window find out beforehand whether a dialog can be opened, so that it need not run into
// the message RunModal shows for an unknown number.
bool CAnalyseApp::HasModalFactory(int dialogId) const {
  auto it = m_factories.find(dialogId);
  return it != m_factories.end() && it->second;
}

// Runs the dialog registered under a number. An unknown one is reported with its number, so 217
// appears in place of "%d", and IDCANCEL is returned: callers then go the same way as after Cancel
// and read no result.
int CAnalyseApp::RunModal(int dialogId, wxWindow* parent, void* record) {
  auto it = m_factories.find(dialogId);
  if (it == m_factories.end() || !it->second) {
    std::string text = platform::strings::LoadString(63900);
    if (const auto at = text.find("%d"); at != std::string::npos)
      text.replace(at, 2, std::to_string(dialogId));
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return IDCANCEL;
  }
  // The factory runs from its entry in the map, so that same number must not be replaced or
  // removed until it returns. Opening other dialogs from inside it is fine for the lookup.
  return it->second(parent, record);
}

// Takes the table over in every case: without a frame it is destroyed here. m_asChart decides
// between a chart and a grid window.
void CAnalyseApp::ShowTableau(std::unique_ptr<CTableau> table) {
  if (!m_frame || !table) return;
  if (table->m_asChart)
    OpenGraphDocument(std::move(table));
  else
    m_frame->AddTableWindow(std::move(table));
}

// Returns the chart view, or null if the template refuses, the table is missing or the opening
// fails.
CGraphView* CAnalyseApp::OpenGraphDocument(std::unique_ptr<CTableau> table) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kGraphTemplate);
  if (!t || !t->CanCreate() || !table) return nullptr;
  // The document takes a table that says its window owns it; one that names
  // another owner (a portfolio, an analysis) stays that owner's.
  platform::ui::SDocumentArgument argument;
  argument.kind = CGraphDoc::kArgumentTable;
  // Released only after the tests above; from here on the document is responsible for the table.
  argument.object = table.release();
  auto* doc = dynamic_cast<CGraphDoc*>(t->OpenDocumentArgument(argument));
  return doc ? doc->GetView() : nullptr;
}

// Runs a definition and places its results. The return value counts the tables handed on, to a
// window or to a portfolio. If the engine gives a table, an empty place and a second table, the
// answer is 2. A null definition gives 0 without starting the engine.
int CAnalyseApp::RunTraitement(std::unique_ptr<CTraitement> definition) {
  if (!definition) return 0;
  CMoteurTraitement engine(*this);
  engine.Run(std::move(definition));
  int shown = 0;
  for (auto& table : engine.TakeResults()) {
    if (!table) continue;
    // The definition is reached through the table, so it is examined before the table is moved
    // away. A table without a definition goes to a window.
    const CTraitement* d = table->GetDefinition();
    if (d && d->m_mergeOptions.m_toPortfolio) {
      // The portfolio receives a reference and ownership stays in this loop, so the table is
      // destroyed with the engine's results.
      SendToPortfolio(*table);
    } else {
      ShowTableau(std::move(table));
    }
    ++shown;
  }
  return shown;
}

// Returns a list of its own, so callers can close portfolios while they walk through it. Before
// the templates exist the list is empty.
std::vector<CDossierDoc*> CAnalyseApp::Portfolios() const {
  std::vector<CDossierDoc*> out;
  if (platform::ui::CMultiDocTemplate* t = GetDocTemplate(kPortfolioTemplate))
    for (wxDocument* document : t->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CDossierDoc*>(document)) out.push_back(doc);
  return out;
}

// Adds a result to the first open portfolio, or to a new one when none is open. If none can be
// created the result is dropped without a message. The table stays with the caller.
void CAnalyseApp::SendToPortfolio(const CTableau& table) {
  std::vector<CDossierDoc*> open = Portfolios();
  CDossierDoc* portfolio = open.empty() ? nullptr : open.front();
  if (!portfolio) {
    platform::ui::CMultiDocTemplate* t = GetDocTemplate(kPortfolioTemplate);
    // Called without a path, this makes an empty portfolio.
    portfolio = t ? dynamic_cast<CDossierDoc*>(t->OpenDocumentFile()) : nullptr;
  }
  if (!portfolio) return;
  portfolio->AddResult(table);
  if (m_frame && portfolio->GetView()) m_frame->ActivateChildFrame(portfolio->GetView());
}

bool CAnalyseApp::OnOpenPortfolio() {
  platform::ui::FileDialogRequest request;
  request.open = true;
  request.defaultExtension = "dos";
  request.filter = platform::strings::LoadString(63156);
  std::vector<std::string> paths;
  // A cancelled file choice counts as not opened, the same answer as a failed load.
  if (!platform::ui::Prompter().FileDialog(request, paths) || paths.empty()) return false;
  return OpenPortfolio(paths.front());
}

// Chooses by the extension, in upper or lower case: "a.DOS" is a portfolio, and a name without a
// dot is taken as a survey. A dot in a folder name does no harm, since "/x.dos/file" leaves
// "dos/file", which is not "dos".
bool CAnalyseApp::OpenFromCommandLine(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const bool portfolio = dot != std::string::npos && wxString::FromUTF8(path.substr(dot + 1)).Lower() == "dos";
  if (!portfolio) return OpenDocumentFile(path);
  // A portfolio file does not name its survey, and its elements are bound to
  // the survey's questions: the user picks the survey first.
  if (!m_studyOpen) {
    AfxMessageBox(platform::strings::LoadString(64010), MB_OK | MB_ICONINFORMATION);
    OnFileOpen();
    // The user may have cancelled the choice, or the survey may have failed to open. The study's
    // state is tested because OnFileOpen returns nothing.
    if (!m_studyOpen) return false;
  }
  return OpenPortfolio(path);
}

// Creates an empty portfolio first and loads the file into it, so the file's elements come into a
// document that already has its services. The survey they refer to must be open before this.
bool CAnalyseApp::OpenPortfolio(const std::string& path) {
  platform::ui::CMultiDocTemplate* t = GetDocTemplate(kPortfolioTemplate);
  auto* portfolio = t ? dynamic_cast<CDossierDoc*>(t->OpenDocumentFile()) : nullptr;
  if (!portfolio) return false;
  if (!portfolio->OnOpenDocument(wxString::FromUTF8(path))) {
    // The half-loaded portfolio is marked unmodified so that closing it does not ask to save it.
    portfolio->Modify(false);
    ClosePortfolio(*portfolio);
    return false;
  }
  // The title is the part after the last slash: "/data/a.dos" gives "a.dos". Without a slash
  // find_last_of returns npos, and npos + 1 is 0, so the whole name is used.
  portfolio->SetTitle(wxString::FromUTF8(path.substr(path.find_last_of('/') + 1)));
  if (m_frame && portfolio->GetView()) {
    // The page's label was made before the title was known, so it is set again here. A view that
    // is not a page of the notebook gives wxNOT_FOUND and has no label to change.
    const int page = m_frame->GetNotebook()->GetPageIndex(portfolio->GetView());
    if (page != wxNOT_FOUND) m_frame->GetNotebook()->SetPageText(static_cast<size_t>(page), portfolio->GetTitle());
    m_frame->ActivateChildFrame(portfolio->GetView());
  }
  return true;
}

// Close may be refused, for example at the save question. The portfolio then stays open with its
// views, and the caller gets false.
bool CAnalyseApp::ClosePortfolio(CDossierDoc& portfolio) {
  if (!portfolio.Close()) return false;
  portfolio.DeleteAllViews();
  return true;
}

// Tells the portfolios that a shown table has a new presentation. The search ends at the first one
// that recognises the table as its own.
void CAnalyseApp::PresentationChanged(const CTableau& shown) {
  for (CDossierDoc* portfolio : Portfolios())
    if (portfolio->PresentationChangedIn(shown)) return;
}

// Closes the windows that show results of an owner such as an analysis or a portfolio. The owner
// is only compared as an address and not dereferenced. Its tables are still read here, because a
// window that does not own its table points into them, so this must be called before the owner
// destroys them. Table windows that own their table stay open.
void CAnalyseApp::CloseResultWindowsOf(const void* owner) {
  if (!m_frame) return;
  for (CTableauView* view : m_frame->TableWindows())
    if (!view->Table().m_ownedByWindow && view->Table().m_owner == owner)
      m_frame->CloseTableWindow(view);
  if (platform::ui::CMultiDocTemplate* charts = GetDocTemplate(kGraphTemplate))
    for (wxDocument* document : charts->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CGraphDoc*>(document)) doc->CloseIfOwnedBy(owner);
  if (platform::ui::CMultiDocTemplate* maps = GetDocTemplate(kMapTemplate))
    for (wxDocument* document : maps->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CMappingDoc*>(document)) doc->CloseIfOwnedBy(owner);
  if (platform::ui::CMultiDocTemplate* trees = GetDocTemplate(kDendrogramTemplate))
    for (wxDocument* document : trees->GetOpenDocuments())
      if (auto* doc = dynamic_cast<CDendogrammeDoc*>(document)) doc->CloseIfOwnedBy(owner);
}

// Closes tables and charts whoever owns them. Maps, trees and analysis windows are not touched.
void CAnalyseApp::CloseAllTables() {
  if (!m_frame) return;
  for (CTableauView* view : m_frame->TableWindows()) m_frame->CloseTableWindow(view);
  for (CGraphView* view : m_frame->ChartWindows()) m_frame->CloseChartWindow(view);
}

// Opens a question's window if the question still belongs to the study.
void CAnalyseApp::ShowQuestion(CQuestionAna* question) {
  bool listed = false;
  // The pointer is only compared with the listed entries and not followed before a match. A null
  // pointer, or one to an entry that has left the list, therefore ends here.
  for (int i = 0; i < GetQuestionCount() && !listed; ++i) listed = GetQuestionAt(i) == question;
  if (!listed) return;
  // One window per question: a second request brings the first forward.
  if (m_frame) m_frame->ShowQuestionWindow(*question);
}

namespace {
// The entry's captions in the languages the study shows, long and short.
void SetEntryCaption(CQuestionAna& entry, const CEtude& study, const std::string& text) {
  // If the two languages are the same, the second pass writes the same captions again.
  for (std::int32_t language : {study.GetCurrentLanguage(), study.GetQuestionnaireLanguage()}) {
    entry.SetLongCaption(static_cast<std::uint32_t>(language), text);
    entry.SetShortCaption(static_cast<std::uint32_t>(language), text);
  }
}
}  // namespace

// Adds an entry behind each question the recode applies to: one with the same question code, whose
// own regrouping is the recode's source. This lets a recode be built on another recode. The new
// entries keep a plain pointer to the recode, so it must already be held in m_storedRecodes and
// stay there.
void CAnalyseApp::InsertRecodedQuestions(CRecodage& recode, bool updateTree) {
  CQuestionAna* first = nullptr;  // the tree shows the new recode selected
  // The list grows during the walk, so positions are used and not iterators. The reference to the
  // source remains valid, since the list moves its pointers and not the questions.
  for (std::size_t i = 0; i < m_questions.size(); ++i) {
    CQuestionAna& source = *m_questions[i];
    if (source.GetCodeQuestion() != recode.m_questionCode ||
        source.m_regroupingCode != recode.m_sourceId || !recode.AppliesTo(source))
      continue;
    auto derived = std::make_unique<CQuestionAna>(source);
    // The room for answers is the source's times the recode's factor: 3 answers and a factor of 2
    // give 6, a multiple question; 1 and 1 give 1, a single one.
    const int maximum = source.m_maxResponses * recode.GetAnswerFactor(source);
    derived->m_maxResponses = static_cast<std::int16_t>(maximum);
    derived->m_multiple = maximum != 1;
    derived->NameAsRecodeOf(source, recode.m_label);
    // One level deeper than the source and directly behind it: DeleteCalculatedQuestion relies on
    // both to find the recodes of an entry.
    derived->m_level = static_cast<std::int16_t>(source.m_level + 1);
    derived->m_regroupingCode = recode.m_id;
    derived->SetRecodage(&recode);
    // The copy would otherwise carry the source's calculated definition, and RecalculateVariables
    // would treat the recode as a computed variable of its own.
    derived->SetQuestionCalculee(nullptr);
    recode.PrepareDerived(*derived, 0);
    if (!first) first = derived.get();
    m_questions.insert(m_questions.begin() + static_cast<std::ptrdiff_t>(i + 1),
                       std::move(derived));
    ++i;  // the walk goes on behind the new entry
  }
  if (updateTree && m_frame)
    m_frame->RefreshQuestionTree(first ? first : m_frame->GetSelectedQuestion());
}

// Brings the entries made from a recode in line with a changed version of it. They are found by
// the recode's id, and their pointer is moved to the object passed in, so the former one can be
// destroyed afterwards. Without a source nothing is changed, because the answer count depends on
// it.
void CAnalyseApp::UpdateRecodedQuestions(CRecodage& recode, CQuestionAna* source) {
  if (!source) return;
  const std::int32_t factor = recode.GetAnswerFactor(*source);
  for (auto& entry : m_questions) {
    if (entry->GetCodeQuestion() != recode.m_questionCode || entry->m_regroupingCode != recode.m_id)
      continue;
    const int maximum = factor * source->m_maxResponses;
    entry->m_maxResponses = static_cast<std::int16_t>(maximum);
    entry->m_multiple = maximum != 1;
    // The name follows the entry's own parent in the list, since the same recode can have entries
    // under several questions; the given source serves if no parent is found.
    const CQuestionAna* parent = FindParentQuestion(entry.get());
    entry->NameAsRecodeOf(parent ? *parent : *source, recode.m_label);
    entry->SetRecodage(&recode);
    recode.PrepareDerived(*entry, 0);
    // The cached answers were made with the former recode and have to be read again.
    InvalidateQuestionData(entry.get());
  }
  if (m_frame) m_frame->RefreshQuestionTree(m_frame->GetSelectedQuestion());
}

// Takes out the entries that carry the recode's id, refreshes the tree, then deletes the stored
// record.
void CAnalyseApp::RemoveRecodedQuestions(CRecodage& recode) {
  const CQuestionAna* selected = m_frame ? m_frame->GetSelectedQuestion() : nullptr;
  // Walking from the end keeps the positions still to be visited valid when an entry is erased.
  for (std::size_t i = m_questions.size(); i-- > 0;) {
    CQuestionAna& entry = *m_questions[i];
    if (entry.GetCodeQuestion() != recode.m_questionCode || entry.m_regroupingCode != recode.m_id)
      continue;
    // The tree must not be asked to select an entry that is about to be destroyed, so the
    // selection is forgotten first. The cached data are dropped next, while the entry still
    // exists.
    if (&entry == selected) selected = nullptr;
    InvalidateQuestionData(&entry);
    m_questions.erase(m_questions.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (m_frame) m_frame->RefreshQuestionTree(selected);
  DeleteStoredRecode(recode.m_id);
}

// Appends a computed variable to the chapter at the end of the list and takes it over. The chapter
// is created the first time it is needed. The entry must not be null.
void CAnalyseApp::AddCalculatedQuestion(std::unique_ptr<CQuestionAna> entry) {
  bool hasChapter = false;
  // The last level 1 entry decides, because a new variable is appended at the end and belongs to
  // the chapter before it. If another chapter came last, a new one is started.
  for (std::size_t i = m_questions.size(); i-- > 0;)
    if (m_questions[i]->m_level == 1) {
      hasChapter = m_questions[i]->GetCodeQuestion() == kCalculatedChapterCode;
      break;
    }
  if (!hasChapter) {
    auto chapter = std::make_unique<CQuestionAna>(this);
    chapter->SetCodeQuestion(kCalculatedChapterCode);
    chapter->m_level = 1;
    chapter->m_typeElement = 0;
    SetEntryCaption(*chapter, *this, platform::strings::LoadString(63210));
    m_questions.push_back(std::move(chapter));
  }
  entry->m_level = 2;
  // The address is noted before the pointer is moved, as the tree needs it to select the new
  // entry.
  CQuestionAna* added = entry.get();
  m_questions.push_back(std::move(entry));
  if (m_frame) m_frame->RefreshQuestionTree(added);
}

// Removes a computed variable, its recodes and its stored definition. An entry that is not in the
// list is ignored. A failure to delete the stored definition is reported, but the entry leaves the
// list all the same.
void CAnalyseApp::DeleteCalculatedQuestion(CQuestionAna* entry) {
  std::size_t at = m_questions.size();
  for (std::size_t i = m_questions.size(); i-- > 0;)
    if (m_questions[i].get() == entry) {
      at = i;
      break;
    }
  if (at == m_questions.size()) return;
  // Recodes of the entry follow it, deeper; removing one takes its entries out.
  while (at + 1 < m_questions.size() && m_questions[at + 1]->m_level > entry->m_level) {
    const CQuestionAna* follower = m_questions[at + 1].get();
    if (CRecodage* recode = FindStoredRecode(follower->m_regroupingCode))
      RemoveRecodedQuestions(*recode);
    // Removing a recode can take out entries in other places of the list, so the position is
    // looked up again before it is used.
    for (std::size_t i = 0; i < m_questions.size(); ++i)
      if (m_questions[i].get() == entry) at = i;
    // A follower no recode accounts for goes with the entry.
    if (at + 1 < m_questions.size() && m_questions[at + 1].get() == follower) {
      InvalidateQuestionData(m_questions[at + 1].get());
      m_questions.erase(m_questions.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
  }
  // The entry is moved out before its place is erased, since its definition is still needed below
  // and it is kept alive afterwards.
  std::unique_ptr<CQuestionAna> gone = std::move(m_questions[at]);
  m_questions.erase(m_questions.begin() + static_cast<std::ptrdiff_t>(at));
  // A definition with code 0 is not looked for in the survey, and the database is then not opened
  // at all.
  if (CQuestionCalculee* definition = gone->GetQuestionCalculee();
      definition && definition->m_code != 0) {
    SMessage error;
    try {
      auto db = platform::jet::Database::Open(m_databasePath, false);
      if (!DeleteVariable(db, definition->m_code, error)) ShowMessage(error);
    } catch (const std::exception& e) {
      ShowMessage(Tx(OpenFailure(m_databasePath, e)));
    }
  }
  // Tables and windows may still point at it until the study is emptied.
  Retire(std::move(gone));
  if (m_frame) m_frame->RefreshQuestionTree();
}

// Computes the calculated variables again from the current interviews. The definition's kind
// chooses the method; a kind without one only has its responses rebuilt. A failure is reported
// with the variable's caption, and the loop goes on to the next, so one bad variable does not hold
// up the rest.
void CAnalyseApp::RecalculateVariables() {
  wxBusyCursor wait;
  // Interviews that came in since the data were loaded count too.
  CheckLoadedData();
  for (int i = 0; i < GetQuestionCount(); ++i) {
    CQuestionAna* entry = GetQuestionAt(i);
    CQuestionCalculee* definition = entry->GetQuestionCalculee();
    if (!definition) continue;
    bool done = true;
    try {
      // BuildResponses is called on a copy, because it may replace the definition inside the
      // entry, and the object it runs on must survive that.
      const CQuestionCalculee copy(*definition);
      copy.BuildResponses(*entry, *this);
      // A script variable gets its values again; one that no longer
      // compiles or reads keeps the data it has.
      // Rebuilding may give the entry a new definition object.
      CQuestionCalculee* rebuilt = entry->GetQuestionCalculee();
      if (rebuilt && rebuilt->m_kind == 3) done = RecalculateScriptVariable(*entry, *rebuilt);
      if (rebuilt && (rebuilt->m_kind == 1 || rebuilt->m_kind == 2 || rebuilt->m_kind == 6 || rebuilt->m_kind == 8 || rebuilt->m_kind == 9)) done = RecalculateClosedVariable(*entry, *rebuilt);
      if (rebuilt && rebuilt->m_kind == 12) done = RecalculateEntryInfoVariable(*entry, *rebuilt);
      if (rebuilt && rebuilt->m_kind == 13) done = RecalculateFilteredVariable(*entry, *rebuilt);
      if (rebuilt && rebuilt->m_kind == 11) {
        std::vector<double> totals;
        // The totals are written only if they could be computed; otherwise the && stops before the
        // store is touched.
        done = EntryDurations(*this, rebuilt->GetProfile(), totals) && WriteRecalculatedNumeric(*entry, *rebuilt, totals);
      }
      if (rebuilt && rebuilt->m_kind == 7) {
        long id = -1;
        std::vector<double> weights;
        std::string error;
        // For this kind m_themes holds the weighting's id as text. A text that is not a number
        // ends the calculation before weights are read.
        done = CStaticTools::EstLong(rebuilt->m_themes, id) && WeightingValues(*this, id, weights, error) &&
               WriteRecalculatedNumeric(*entry, *rebuilt, weights);
      }
    } catch (const std::exception&) {
      done = false;
    }
    if (!done) {
      std::string text = platform::strings::LoadString(63446);
      if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, entry->GetDisplayCaption());
      ShowMessage(text);
    }
  }
  if (m_frame) m_frame->RefreshQuestionTree(m_frame->GetSelectedQuestion());
}

// Evaluates the whole expression before writing, so a script that no longer works leaves the
// stored values in place. The two error texts are not passed on; the caller names the variable in
// its own message.
bool CAnalyseApp::RecalculateScriptVariable(CQuestionAna& entry, CQuestionCalculee& definition) {
  CEtudeScriptStudy scripts(*this);
  std::vector<double> values;
  SExpressionError compileError;
  std::string error;
  if (!ComputeExpressionValues(definition.m_expression, scripts, values, compileError, &error)) return false;
  return WriteRecalculatedNumeric(entry, definition, values);
}

// Writes one number per interview to the variable's field and its data file. If the fields end up
// in another response table, the definition is updated first, so that it points to where the
// values go.
bool CAnalyseApp::WriteRecalculatedNumeric(CQuestionAna& entry, CQuestionCalculee& definition,
                                           const std::vector<double>& values) {
  CVariableStore store(*this);
  SMessage error;
  int table = definition.m_responseTable;
  // The field is known by the negated code, -12 for definition 12, and has a width of 1. The call
  // may change table.
  if (!store.CreateFields(-definition.m_code, 1, 5, table, error)) return false;
  if (table != definition.m_responseTable) {
    // A copy is saved first and the live definition follows only on success, so a failed save
    // leaves it pointing at the former table.
    CQuestionCalculee moved(definition);
    moved.m_responseTable = table;
    if (!store.SaveDefinition(moved, error)) return false;
    definition.m_responseTable = table;
  }
  const bool written = store.WriteNumeric(entry, values, error) && store.WriteDataFile(entry, {}, values, error);
  // The data file is written only after the database. The cached data are dropped even if one of
  // the two fails, since the first may already have changed.
  InvalidateQuestionData(&entry);
  return written;
}

// A closed variable computed again from its definition; one whose
// definition no longer holds keeps the data it has.
bool CAnalyseApp::RecalculateClosedVariable(CQuestionAna& entry, CQuestionCalculee& definition) {
  std::vector<std::int16_t> block;
  int width = 1;
  if (definition.m_kind == 2) {
    // Every stored sub-population must still be there.
    bool whole = true;
    // Answers for one sub-population and remembers a missing one in whole, which stays false from
    // then on. The reader can carry on with the others, while the variable as a whole is refused
    // afterwards.
    auto known = [this, &whole](std::int32_t code) {
      CChampEtude found;
      const bool there = FindSubPopulation(code, found);
      whole = whole && there;
      return there;
    };
    const std::vector<SSubPopulationItem> items =
        ReadSubPopulationTexts(definition.m_themes, definition.m_expression, known);
    // With one sub-population missing, the data would no longer match the categories, so the
    // variable is left as it is. An empty list is refused in the same way.
    if (!whole || items.empty() ||
        !SubPopulationData(items, GetInterviewCount(), StudySubPopulationMembers(*this), block, width))
      return false;
    return WriteRecalculatedClosed(entry, definition, std::move(block), width, nullptr);
  }
  const bool holds = definition.m_kind == 1   ? RecomputeCrossing(*this, definition, block, width)
                     : definition.m_kind == 8 ? RecomputeProfile(*this, definition, block, width)
                     : definition.m_kind == 9 ? RecomputeDictionary(*this, definition, block, width)
                                              : RecomputeSuperpose(*this, definition, block, width);
  if (!holds) return false;
  return WriteRecalculatedClosed(entry, definition, std::move(block), width, nullptr);
}

// A filtered question whose sub-population or source is gone keeps its data:
// refilling it with every interview would lose the filter.
bool CAnalyseApp::RecalculateFilteredVariable(CQuestionAna& entry, CQuestionCalculee& definition) {
  long id = -1;
  CChampEtude subPopulation;
  if (!definition.m_question1 || !CStaticTools::EstLong(definition.m_expression, id) || id < 0 ||
      !FindSubPopulation(static_cast<std::int32_t>(id), subPopulation))
    return false;
  SFilteredData data;
  std::string error;
  if (!FilterQuestion(*this, *definition.m_question1, static_cast<std::int32_t>(id), data, error)) return false;
  if (!data.closed) return WriteRecalculatedNumeric(entry, definition, data.values);
  return WriteRecalculatedClosed(entry, definition, std::move(data.block), data.width, nullptr);
}

// The entry information read again; new agents or languages give new captions.
bool CAnalyseApp::RecalculateEntryInfoVariable(CQuestionAna& entry, CQuestionCalculee& definition) {
  long code = -1;
  if (!CStaticTools::EstLong(definition.m_expression, code) || !IsEntryInfoCode(code)) return false;
  SEntryInfoData data;
  std::string error;
  if (!ReadEntryInfo(*this, static_cast<int>(code), data, error)) return false;
  if (!data.closed) return WriteRecalculatedNumeric(entry, definition, data.values);
  return WriteRecalculatedClosed(entry, definition, std::move(data.block), 1, &data.captions);
}

// Writes width categories per interview, stored row after row in block. The themes pointer is null
// when the captions stay as they are. The order matters: the fields are prepared, then the
// definition is saved if it changed, then the answers are written.
bool CAnalyseApp::WriteRecalculatedClosed(CQuestionAna& entry, CQuestionCalculee& definition,
                                          std::vector<std::int16_t> block, int width, const std::string* themes) {
  CVariableStore store(*this);
  SMessage error;
  // The fields stay as wide as the definition's categories per interview.
  const int computed = width;
  // The width can grow but not shrink: an entry that allowed 3 answers keeps 3 fields even if the
  // new data need 2.
  width = std::max<int>(width, definition.m_maxResponses);
  if (width != computed) {
    const std::size_t rows = block.size() / static_cast<std::size_t>(computed);
    // The rows are copied into a wider block padded with -2. From width 2 to 3, the block 1 2 4 5
    // has two rows and becomes 1 2 -2 4 5 -2. Without this the store would read the second row
    // from the wrong place.
    std::vector<std::int16_t> wide(rows * static_cast<std::size_t>(width), -2);
    for (std::size_t r = 0; r < rows; ++r)
      std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(r * computed), computed,
                  wide.begin() + static_cast<std::ptrdiff_t>(r * static_cast<std::size_t>(width)));
    block = std::move(wide);
  }
  int table = definition.m_responseTable;
  if (!store.CreateFields(-definition.m_code, width, 4, table, error)) return false;
  // The definition is saved only if its table, its width or its captions differ.
  if (table != definition.m_responseTable || width != definition.m_maxResponses ||
      (themes && *themes != definition.m_themes)) {
    CQuestionCalculee changed(definition);
    changed.m_responseTable = table;
    changed.m_maxResponses = width;
    if (themes) changed.m_themes = *themes;
    if (!store.SaveDefinition(changed, error)) return false;
    // The entry takes over the changed definition. It may receive a new object by this, so the
    // definition reference must not be used after this line.
    changed.BuildResponses(entry, *this);
  }
  const bool written = store.WriteClosed(entry, block, error) && store.WriteDataFile(entry, block, {}, error);
  // As for numbers, the cache is dropped whether or not the writing succeeded, because part of it
  // may have been done.
  InvalidateQuestionData(&entry);
  return written;
}

// Saves a recode and brings the question list into step with it. It works on a clone, so the
// dialog keeps its own object. If saving fails, error holds the text, and neither the recodes nor
// the questions have changed.
bool CAnalyseApp::StoreRecode(const CRecodage& recode, CQuestionAna& source, std::string& error) {
  std::unique_ptr<CRecodage> copy = recode.Clone();
  copy->m_etude = this;
  CVariableStore store(*this);
  // Id 0 marks a new recode. This is read before the save, which can give the copy its id.
  const bool existing = copy->m_id != 0;
  if (SMessage failure; !store.SaveRecodeRecord(*copy, failure)) return error = Tx(failure), false;
  // The reference stays good after the unique_ptr is moved into the list, since the object itself
  // does not move.
  CRecodage& kept = *copy;
  if (existing) {
    // The questions take the new copy before the old one goes.
    UpdateRecodedQuestions(kept, &source);
    // Replacing the pointer destroys the former recode, which no updated question refers to by
    // now. If none with this id was in the list, copy still holds the recode and the line after
    // the loop adds it.
    for (auto& stored : m_storedRecodes)
      if (stored->m_id == kept.m_id) {
        stored = std::move(copy);
        break;
      }
    if (copy) m_storedRecodes.push_back(std::move(copy));
  } else {
    // The list takes the recode before entries are made, because these keep a pointer to it.
    m_storedRecodes.push_back(std::move(copy));
    InsertRecodedQuestions(kept, true);
  }
  return true;
}

// Finds a recode by id, or returns null. Id 0 is the value of a recode not yet stored, so it finds
// nothing. The pointer is not an owning one and ends when StoreRecode replaces that recode.
CRecodage* CAnalyseApp::FindStoredRecode(std::int32_t id) const {
  if (id == 0) return nullptr;
  for (const auto& recode : m_storedRecodes)
    if (recode->m_id == id) return recode.get();
  return nullptr;
}

void CAnalyseApp::OnAppAbout() {
  // A factory registered under 100 takes the place of the built-in dialog. The test comes first
  // because RunModal would report a missing one as an error.
  if (m_factories.count(100)) {
    RunModal(100, m_frame, nullptr);
    return;
  }
  CAnalyseAboutDlg dlg(m_frame, m_versionInfo);
  dlg.DoModal();
}

// Opens the help in the user's browser. The result is false for a command other than the two
// handled, for a missing page and for a browser that does not start, so the caller can tell that
// no help appeared.
bool CAnalyseApp::WinHelp(unsigned data, unsigned command) {
  (void)data;  // the pages have no context topics: every request shows the first page
  if (command != kHelpContext && command != kHelpFinder) return false;
  const std::string page = m_helpFolder + "/help/zizuzoz/index.html";
  if (!wxFileExists(wxString::FromUTF8(page))) return false;
  return wxLaunchDefaultBrowser("file://" + wxString::FromUTF8(page));
}

}  // namespace zizuzoz
