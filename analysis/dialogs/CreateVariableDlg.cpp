/*
 * Creates a calculated variable, or edits the one passed in, by one of several ways, each with its
 * own page laid over the same area of the dialog. OnInitDialog builds the pages hidden, loads an
 * existing definition into the page of its kind, and ChooseWay shows one page at a time. OnOK
 * checks the caption, lets the chosen page check its definition and calls the matching Store
 * method. That method takes the data and the definition from the page and ends in StoreClosed,
 * StoreNumeric or, for a typology, a plain save of the definition. The dialog closes only when
 * storing has succeeded or no way was chosen.
 */
#include "analysis/dialogs/CreateVariableDlg.h"

#include <wx/busyinfo.h>
#include <wx/radiobut.h>
#include <wx/utils.h>

#include <utility>

#include "analysis/dialogs/CalExpressionPage.h"
#include "analysis/dialogs/CrossingPage.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/DictionaryPage.h"
#include "analysis/dialogs/EntryDurationPage.h"
#include "analysis/dialogs/MultivariatePage.h"
#include "analysis/dialogs/EntryInfoPage.h"
#include "analysis/dialogs/FilteredQuestionPage.h"
#include "analysis/dialogs/PostcodePage.h"
#include "analysis/dialogs/ProfilePage.h"
#include "analysis/dialogs/SubPopulationPage.h"
#include "analysis/dialogs/SuperposePage.h"
#include "analysis/dialogs/WeightingPage.h"
#include "analysis/mvresults/VariableGenerator.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/study/MatriceReponses.h"
#include "analysis/study/QuestionCalculee.h"
#include "analysis/study/SourceReponses.h"
#include "analysis/variables/Crossing.h"
#include "platform/ui/MessageBox.h"
#include "analysis/study/StudyStrings.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;
using platform::ui::IDC_STATIC;

// The way captions are found by adding the way's number to kStrWay0: way 5 has 63526. The strings
// must therefore stay in the order of WayButtons.
enum : unsigned {
  kStrInputCaption = 63153,
  kStrCaptionUsed = 63157,
  kStrCaptionLabel = 63772,
  kStrCreateCaption = 63520,
  kStrWay0 = 63521,  // to 63533, one per way
  kStrNotInLoop = 63492,
};

// Builds the template in code because the radio buttons come from WayButtons. Each takes a row of
// 14 units: the first is at y = 26, the thirteenth at 26 + 14 * 12 = 194. Only the first has the
// group flag, so they all exclude one another.
platform::ui::CDialogTemplate CreateTemplate() {
  using D = CCreateVariableDlg;
  platform::ui::CDialogTemplate t{D::IDD, DlgStr(kStrCreateCaption), 420, 240, false, false,
                                  {{IDC_STATIC, CtrlKind::Static, DlgStr(kStrCaptionLabel), 7, 9, 38, 9},
                                   {D::IDC_CAPTION, CtrlKind::Edit, "", 46, 7, 200, 12}}};
  const std::vector<int>& buttons = D::WayButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    t.controls.push_back({buttons[i], CtrlKind::RadioButton, DlgStr(kStrWay0 + static_cast<unsigned>(i)), 7,
                          26 + 14 * static_cast<int>(i), 140, 11, i == 0 ? platform::ui::kCtrlGroup : 0u});
  // This hidden item marks the page area. ChooseWay repeats the same rectangle for the pages, so
  // the two must change together.
  t.controls.push_back({D::IDC_PLACEHOLDER, CtrlKind::Static, "", 152, 26, 261, 180, platform::ui::kCtrlHidden});
  t.controls.push_back({IDOK, CtrlKind::Button, DlgStr(kStrOk), 299, 219, 54, 14, platform::ui::kCtrlDefault});
  t.controls.push_back({IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 359, 219, 54, 14});
  return t;
}

}  // namespace

// A button's place in this list is its way number, used by m_way, ChooseWay and the captions. The
// identifiers are not in rising order (way 4 is 1101, way 5 is 1100), so the list must not be
// sorted.
const std::vector<int>& CCreateVariableDlg::WayButtons() {
  static const std::vector<int> buttons = {1093, 1094, 1095, 1096, 1101, 1100, 1102,
                                           1097, 1098, 1103, 1104, 1105, 1106};
  return buttons;
}

// A null question means that a new variable is made; otherwise its definition is edited. The store
// factory may be empty, in which case a CVariableStore is made on the study for each save, and the
// add callback may be empty too.
CCreateVariableDlg::CCreateVariableDlg(CEtude& study, CQuestionAna* question,
                                       std::function<std::unique_ptr<CVariableStore>()> store, AddQuestion add,
                                       std::function<int(int, wxWindow*, void*)> runModal, wxWindow* parent)
    : CDialog(CreateTemplate(), parent), m_study(study), m_question(question), m_store(std::move(store)),
      m_add(std::move(add)), m_runModal(std::move(runModal)) {}

CCreateVariableDlg::~CCreateVariableDlg() = default;

bool CCreateVariableDlg::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return false;
  // The script page, made from its class as the other pages will be.
  m_script = dynamic_cast<CCalExpressionPage*>(wxCreateDynamicObject("CCalExpressionPage"));
  // wxCreateDynamicObject gives null for a class name that is not registered, so m_script is
  // tested here, in ChooseWay and in OnOK.
  if (m_script && m_script->Create(GetSafeHwnd(), 100)) {
    m_script->SetStudy(&m_study);
    m_script->Hide();
  }
  // The postcode page only when the settings name a postcode file.
  const bool postcodes = !CCalPostcodePage::PostcodePath().empty();
  // Without a postcode file m_postcode stays null and its button is disabled below; the code that
  // loads, shows or stores a postcode definition tests for that.
  if (postcodes) {
    m_postcode = std::make_unique<CCalPostcodePage>(m_study, m_runModal);
    if (m_postcode->Create(GetSafeHwnd())) m_postcode->GetSafeHwnd()->Hide();
  }
  m_crossing = std::make_unique<CCalCrossingPage>(m_study, m_runModal);
  // The page hands the loop copy back to the dialog, which holds the caption, the store factory
  // and the add callback that the copy needs.
  m_crossing->m_onCopyLoop = [this] { OnCopyLoop(); };
  // Like the other pages, this one is hidden as soon as it exists, so that none shows before
  // ChooseWay picks it. A page whose Create fails is kept but has no window to show.
  if (m_crossing->Create(GetSafeHwnd())) m_crossing->GetSafeHwnd()->Hide();
  m_superpose = std::make_unique<CCalSuperposePage>(m_study, m_runModal);
  if (m_superpose->Create(GetSafeHwnd())) m_superpose->GetSafeHwnd()->Hide();
  m_entryInfo = std::make_unique<CCalEntryInfoPage>(m_study);
  if (m_entryInfo->Create(GetSafeHwnd())) m_entryInfo->GetSafeHwnd()->Hide();
  m_entryDuration = std::make_unique<CCalEntryDurationPage>(m_study, m_runModal);
  if (m_entryDuration->Create(GetSafeHwnd())) m_entryDuration->GetSafeHwnd()->Hide();
  m_weightingPage = std::make_unique<CCalWeightingPage>(m_study, m_runModal);
  if (m_weightingPage->Create(GetSafeHwnd())) m_weightingPage->GetSafeHwnd()->Hide();
  m_profilePage = std::make_unique<CCalProfilePage>(m_study, m_runModal);
  if (m_profilePage->Create(GetSafeHwnd())) m_profilePage->GetSafeHwnd()->Hide();
  m_filteredPage = std::make_unique<CCalFilteredQuestionPage>(m_study, m_runModal);
  if (m_filteredPage->Create(GetSafeHwnd())) m_filteredPage->GetSafeHwnd()->Hide();
  m_subPopulationPage = std::make_unique<CCalSubPopulationPage>(m_study, m_runModal);
  if (m_subPopulationPage->Create(GetSafeHwnd())) m_subPopulationPage->GetSafeHwnd()->Hide();
  m_dictionary = std::make_unique<CCalDictionaryPage>(m_study, m_runModal);
  if (m_dictionary->Create(GetSafeHwnd())) m_dictionary->GetSafeHwnd()->Hide();
  // A typology's classes are edited, never made here.
  const CQuestionCalculee* stored = m_question ? m_question->GetQuestionCalculee() : nullptr;
  // The multivariate way is open only when the question already holds a definition of kind 4, the
  // one case StoreClasses accepts.
  const bool classes = stored && stored->m_kind == 4;
  m_multivariate = std::make_unique<CCalMultivariatePage>();
  if (m_multivariate->Create(GetSafeHwnd())) m_multivariate->GetSafeHwnd()->Hide();
  const std::vector<int>& buttons = WayButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const int way = static_cast<int>(i);
    if (way == kWayScript || way == kWayCrossing || way == kWaySuperpose || way == kWayEntryInfo || way == kWayWeighting || way == kWayProfile || way == kWayFiltered || way == kWaySubPopulation || way == kWayEntryDuration || way == kWayDictionary || (way == kWayMultivariate && classes) ||
        (way == kWayPostcode && postcodes)) {
      // The way is captured by value, so each button keeps its own number after the loop has moved
      // on.
      MapCommand(buttons[i], [this, way] { ChooseWay(way); });
      continue;
    }
    // Those pages are not built: their ways cannot be chosen.
    EnableItem(buttons[i], false);
    if (buttons[i] == 1103) GetDlgItem(buttons[i])->Hide();
  }
  // GTK sets the first button of a group: no way is chosen until one is clicked.
  if (auto* none = Item<wxRadioButton>(buttons[0])) none->SetValue(false);
  // The stored kind and the way number are separate numberings, and this chain translates one into
  // the other while filling the page. A new kind needs a branch here as well as its Store method.
  // A definition of kind 10 without a postcode page, or of a kind not listed, shows its caption
  // but chooses no way, so OK then stores nothing.
  if (const CQuestionCalculee* definition = m_question ? m_question->GetQuestionCalculee() : nullptr) {
    m_caption = definition->m_caption;
    SetDlgItemText(IDC_CAPTION, m_caption);
    if (definition->m_kind == 3) {
      if (m_script) m_script->SetScript(definition->m_expression);
      ChooseWay(kWayScript);
    } else if (definition->m_kind == 1) {
      m_crossing->LoadDefinition(definition->m_question1, definition->m_question2, definition->m_themes,
                                 definition->m_expression);
      ChooseWay(kWayCrossing);
    } else if (definition->m_kind == 6) {
      m_superpose->LoadDefinition(definition->m_themes, definition->m_expression, false);
      ChooseWay(kWaySuperpose);
    } else if (definition->m_kind == 11) {
      m_entryDuration->LoadDefinition(definition->GetProfile());
      ChooseWay(kWayEntryDuration);
    } else if (definition->m_kind == 2) {
      m_subPopulationPage->LoadDefinition(definition->m_themes, definition->m_expression);
      ChooseWay(kWaySubPopulation);
    } else if (definition->m_kind == 13) {
      m_filteredPage->LoadDefinition(definition->m_question1, definition->m_expression);
      ChooseWay(kWayFiltered);
    } else if (definition->m_kind == 4) {
      m_multivariate->LoadDefinition(definition->m_themes, definition->m_expression);
      ChooseWay(kWayMultivariate);
    } else if (definition->m_kind == 9) {
      m_dictionary->LoadDefinition(definition->m_question1, definition->m_themes, definition->m_expression);
      ChooseWay(kWayDictionary);
    } else if (definition->m_kind == 8) {
      m_profilePage->LoadDefinition(definition->GetProfile());
      ChooseWay(kWayProfile);
    } else if (definition->m_kind == 7) {
      m_weightingPage->LoadDefinition(definition->m_themes);
      ChooseWay(kWayWeighting);
    } else if (definition->m_kind == 12) {
      m_entryInfo->LoadDefinition(definition->m_expression);
      ChooseWay(kWayEntryInfo);
    } else if (definition->m_kind == 10 && m_postcode) {
      m_postcode->SetDefinition(definition->m_question1, definition->m_expression);
      ChooseWay(kWayPostcode);
    }
  }
  return true;
}

// Runs both for a click and for a loaded definition, which is why it sets the radio button itself;
// SetValue sends no event, so this does not call back. Every page is visited on each call: the
// chosen one is sized and shown, the others are hidden.
void CCreateVariableDlg::ChooseWay(int way) {
  m_way = way;
  if (auto* button = Item<wxRadioButton>(WayButtons()[static_cast<std::size_t>(way)])) button->SetValue(true);
  // The rectangle is in dialog units and is mapped to pixels here, for the page about to be shown.
  const wxRect at = MapDialogRect(platform::ui::CDlgRect::FromXYWH(152, 26, 261, 180));
  if (m_script) {
    if (way == kWayScript) m_script->SetSize(at);
    m_script->Show(way == kWayScript);
  }
  // The window is tested as well as the page, since a page whose Create failed has none.
  if (m_crossing && m_crossing->GetSafeHwnd()) {
    if (way == kWayCrossing) m_crossing->GetSafeHwnd()->SetSize(at);
    m_crossing->GetSafeHwnd()->Show(way == kWayCrossing);
  }
  if (m_superpose && m_superpose->GetSafeHwnd()) {
    if (way == kWaySuperpose) m_superpose->GetSafeHwnd()->SetSize(at);
    m_superpose->GetSafeHwnd()->Show(way == kWaySuperpose);
  }
  if (m_multivariate && m_multivariate->GetSafeHwnd()) {
    if (way == kWayMultivariate) m_multivariate->GetSafeHwnd()->SetSize(at);
    m_multivariate->GetSafeHwnd()->Show(way == kWayMultivariate);
  }
  if (m_dictionary && m_dictionary->GetSafeHwnd()) {
    if (way == kWayDictionary) m_dictionary->GetSafeHwnd()->SetSize(at);
    m_dictionary->GetSafeHwnd()->Show(way == kWayDictionary);
  }
  if (m_entryDuration && m_entryDuration->GetSafeHwnd()) {
    if (way == kWayEntryDuration) m_entryDuration->GetSafeHwnd()->SetSize(at);
    m_entryDuration->GetSafeHwnd()->Show(way == kWayEntryDuration);
  }
  if (m_subPopulationPage && m_subPopulationPage->GetSafeHwnd()) {
    if (way == kWaySubPopulation) m_subPopulationPage->GetSafeHwnd()->SetSize(at);
    m_subPopulationPage->GetSafeHwnd()->Show(way == kWaySubPopulation);
  }
  if (m_filteredPage && m_filteredPage->GetSafeHwnd()) {
    if (way == kWayFiltered) m_filteredPage->GetSafeHwnd()->SetSize(at);
    m_filteredPage->GetSafeHwnd()->Show(way == kWayFiltered);
  }
  if (m_profilePage && m_profilePage->GetSafeHwnd()) {
    if (way == kWayProfile) m_profilePage->GetSafeHwnd()->SetSize(at);
    m_profilePage->GetSafeHwnd()->Show(way == kWayProfile);
  }
  if (m_weightingPage && m_weightingPage->GetSafeHwnd()) {
    if (way == kWayWeighting) m_weightingPage->GetSafeHwnd()->SetSize(at);
    m_weightingPage->GetSafeHwnd()->Show(way == kWayWeighting);
  }
  if (m_entryInfo && m_entryInfo->GetSafeHwnd()) {
    if (way == kWayEntryInfo) m_entryInfo->GetSafeHwnd()->SetSize(at);
    m_entryInfo->GetSafeHwnd()->Show(way == kWayEntryInfo);
  }
  if (m_postcode && m_postcode->GetSafeHwnd()) {
    if (way == kWayPostcode) m_postcode->GetSafeHwnd()->SetSize(at);
    m_postcode->GetSafeHwnd()->Show(way == kWayPostcode);
  }
}

// A closed variable of one class per interview, the don't-know response last.
bool CCreateVariableDlg::StorePostcodes(std::string& error) {
  std::vector<std::int16_t> block;
  // error stays empty here, so OnOK leaves the dialog open without a message of its own. The other
  // Store methods that return false straight after a failed computation behave in the same way.
  if (!m_postcode->Compute(block)) return false;
  CQuestionAna* source = nullptr;
  std::string themes;
  int level = 0;
  m_postcode->GetDefinition(source, themes, level);
  CQuestionCalculee variable;
  variable.m_caption = m_caption;
  variable.m_kind = 10;
  variable.m_themes = themes;
  // The level is a number but is kept as text in the expression field; OnInitDialog passes that
  // text back to the page when the variable is edited.
  variable.m_expression = std::to_string(level);
  variable.m_maxResponses = 1;
  variable.m_question1 = source;
  return StoreClosed(variable, block, error);
}

// Stores a variable whose answers are response codes. Editing replaces the definition of the
// existing question in place; otherwise a new question is generated and handed to the add
// callback. The caller fills in everything but the code and the response table. On failure error
// receives the store's message and the result is false.
bool CCreateVariableDlg::StoreClosed(CQuestionCalculee& variable, const std::vector<std::int16_t>& block,
                                     std::string& error) {
  std::unique_ptr<CVariableStore> store = m_store ? m_store() : std::make_unique<CVariableStore>(m_study);
  if (CQuestionCalculee* existing = m_question ? m_question->GetQuestionCalculee() : nullptr) {
    // The edited variable keeps its code, since the store finds its fields by it. The response
    // table starts as the present one and is read back after CreateFields.
    variable.m_code = existing->m_code;
    int table = existing->m_responseTable;
    SMessage failure;
    if (!store->CreateFields(-variable.m_code, variable.m_maxResponses, 4, table, failure))
      return error = Tx(failure), false;
    variable.m_responseTable = table;
    // The answers are written by the new responses' codes; a failure puts the old ones back.
    const CQuestionCalculee before(*existing);
    // The question takes a copy of the new definition and drops its old one, so existing must not
    // be used after this line. The copy in before is what makes the way back possible.
    variable.BuildResponses(*m_question, m_study);
    // The definition is saved only once the answers have been written. If either step fails, the
    // old responses are rebuilt so that the question in memory matches its old definition again.
    if (!store->WriteClosed(*m_question, block, failure) || !store->SaveDefinition(variable, failure)) {
      before.BuildResponses(*m_question, m_study);
      return error = Tx(failure), false;
    }
    // The answers and the definition are already stored at this point, so a failure to write the
    // data file does not fail the edit.
    SMessage ignored;
    store->WriteDataFile(*m_question, block, {}, ignored);
    // Comes last, so that data read for the question from now on reflects the new answers.
    m_study.InvalidateQuestionData(m_question);
    return true;
  }
  // A new variable gets its code before GenerateVariable runs. The block carries the answers and
  // the numeric list stays empty; StoreNumeric does the reverse.
  variable.m_code = m_study.NewId();
  SMessage failure;
  std::unique_ptr<CQuestionAna> question = GenerateVariable(m_study, *store, variable, block, {}, failure);
  if (!question) return error = Tx(failure), false;
  // Ownership of the question passes to the callback. Without one, the object is destroyed on
  // return.
  if (m_add) m_add(std::move(question));
  return true;
}

bool CCreateVariableDlg::StoreCrossing(std::string& error) {
  std::vector<std::int16_t> block;
  int width = 1;
  // The page reports failure without a reason, so the text is set here. On success it also sets
  // width, which becomes the largest number of responses of the variable.
  if (!m_crossing->ComputeData(block, width)) {
    error = Tx(64402);
    return false;
  }
  CQuestionCalculee variable;
  variable.m_caption = m_caption;
  variable.m_kind = 1;
  variable.m_maxResponses = width;
  m_crossing->GetDefinition(variable.m_question1, variable.m_question2, variable.m_themes, variable.m_expression);
  return StoreClosed(variable, block, error);
}

// Makes one crossing variable for each iteration of a looped question, from the definition now on
// the page, and leaves the dialog open. It needs the crossing way to be chosen and the page's own
// check to pass. The new variables are added beside the one being edited, which is not changed.
void CCreateVariableDlg::OnCopyLoop() {
  if (!UpdateData(true) || m_way != kWayCrossing || !m_crossing->CheckDefinition()) return;
  wxBusyCursor wait;
  CQuestionAna *first = nullptr, *second = nullptr;
  std::string captions, cells;
  m_crossing->GetDefinition(first, second, captions, cells);
  // A question with a value count above 0 is taken as being in a loop. When both are, the first is
  // the one repeated and the second is used as it stands.
  const bool firstInLoop = first->GetValueCount() > 0;
  const CQuestionAna* reference = firstInLoop ? first : second->GetValueCount() > 0 ? second : nullptr;
  if (!reference) {
    AfxMessageBox(DlgStr(kStrNotInLoop), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::vector<SCrossingGroup> groups =
      ReadCrossingTexts(captions, cells, first->GetNbreModalite(), second->GetNbreModalite());
  // One reader serves all iterations, and the answers of the question that is not repeated are
  // read only once.
  std::unique_ptr<CSourceReponses> reader = m_study.CreateResponseSource(true);
  CMatriceReponses other;
  if (!reader || !reader->ReadClosedAtLevel(firstInLoop ? *second : *first, 0, other)) return;
  std::vector<CQuestionAna*> iterations;
  for (int i = 0; i < m_study.GetQuestionCount(); ++i) {
    CQuestionAna* q = m_study.GetQuestionAt(i);
    // An iteration shares the reference's question code and regrouping code. The number of
    // categories must also match, because the crossing groups were read for that number and are
    // applied unchanged to each iteration. The list is complete before the next loop, which may
    // add questions to the study.
    if (q->GetCodeQuestion() == reference->GetCodeQuestion() && q->m_regroupingCode == reference->m_regroupingCode &&
        q->m_levelCode == 0 && q->GetNbreModalite() == reference->GetNbreModalite())
      iterations.push_back(q);
  }
  int n = 1;
  for (CQuestionAna* q : iterations) {
    CMatriceReponses answers;
    // An iteration that cannot be read is passed over without using up a number: if the second of
    // three fails, the captions end in (1) and (2).
    if (!reader->ReadClosedAtLevel(*q, 0, answers)) continue;
    int width = 1;
    // The repeated question may be either side of the crossing. The arguments are ordered so that
    // the first question's answers stay first, as the cells of the definition expect; the two
    // question fields below follow the same rule.
    const std::vector<std::int16_t> block =
        firstInLoop ? CrossingData(answers, other, groups, width) : CrossingData(other, answers, groups, width);
    CQuestionCalculee variable;
    variable.m_code = m_study.NewId();
    variable.m_caption = m_caption + " (" + std::to_string(n) + ")";
    variable.m_kind = 1;
    variable.m_themes = captions;
    variable.m_expression = cells;
    variable.m_maxResponses = width;
    variable.m_question1 = firstInLoop ? q : first;
    variable.m_question2 = firstInLoop ? second : q;
    std::unique_ptr<CVariableStore> store = m_store ? m_store() : std::make_unique<CVariableStore>(m_study);
    SMessage error;
    std::unique_ptr<CQuestionAna> question = GenerateVariable(m_study, *store, variable, block, {}, error);
    if (!question) {
      // The copy stops at the first failure; variables made for earlier iterations have already
      // been stored and passed on.
      AfxMessageBox(Tx(error), MB_OK | MB_ICONERROR);
      return;
    }
    if (m_add) m_add(std::move(question));
    ++n;
  }
}

bool CCreateVariableDlg::StoreSuperpose(std::string& error) {
  std::vector<std::int16_t> block;
  int width = 1;
  // As for a crossing, the page only says whether it succeeded, and the message is chosen here.
  if (!m_superpose->ComputeData(block, width)) {
    error = Tx(64403);
    return false;
  }
  CQuestionCalculee variable;
  variable.m_caption = m_caption;
  variable.m_kind = 6;
  variable.m_maxResponses = width;
  // The flag is received from the page but is not kept in the variable; OnInitDialog passes false
  // when it loads such a definition.
  bool cumulate = false;
  m_superpose->GetDefinition(variable.m_themes, variable.m_expression, cumulate);
  return StoreClosed(variable, block, error);
}

void CCreateVariableDlg::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_CAPTION, m_caption);
  // The limit is 50 characters; a longer caption makes UpdateData fail, so neither OnOK nor
  // OnCopyLoop goes on.
  platform::ui::DDV_MaxChars(dx, m_caption, 50);
}

// Stores the script variable.
bool CCreateVariableDlg::StoreScript(std::string& error) {
  std::vector<double> values;
  // The caption and the response count are left to StoreNumeric, which sets them for each numeric
  // variable.
  if (!m_script->ComputeValues(values)) return false;
  CQuestionCalculee variable;
  variable.m_kind = 3;
  variable.m_expression = m_script->GetScript();
  return StoreNumeric(variable, values, error);
}

// Stores a variable with one number per interview. Editing starts from a copy of the existing
// definition and takes over only the fields that belong to the kind, so the rest survives the
// edit. A kind that keeps its definition in another field needs its own line here, or the change
// would be lost without an error.
bool CCreateVariableDlg::StoreNumeric(CQuestionCalculee& variable, const std::vector<double>& values,
                                      std::string& error) {
  std::unique_ptr<CVariableStore> store = m_store ? m_store() : std::make_unique<CVariableStore>(m_study);
  variable.m_caption = m_caption;
  variable.m_maxResponses = 1;
  if (CQuestionCalculee* existing = m_question ? m_question->GetQuestionCalculee() : nullptr) {
    CQuestionCalculee changed(*existing);
    changed.m_caption = m_caption;
    changed.m_kind = variable.m_kind;
    changed.m_expression = variable.m_expression;
    if (variable.m_kind != 3) changed.m_themes = variable.m_themes;  // a script keeps its texts
    // For a weighting the expression copied above is put back to the existing one; the weighting's
    // identifier travels in m_themes.
    if (variable.m_kind == 7) changed.m_expression = existing->m_expression;
    if (variable.m_kind == 13) changed.m_question1 = variable.m_question1;
    // The entry duration keeps its questions in the profile, which the field copies above do not
    // cover.
    if (variable.m_kind == 11) changed.SetProfile(variable.GetProfile());
    changed.m_maxResponses = 1;
    int table = changed.m_responseTable;
    SMessage failure;
    if (!store->CreateFields(-changed.m_code, 1, 5, table, failure)) return error = Tx(failure), false;
    changed.m_responseTable = table;
    // Unlike StoreClosed, this writes before the responses are rebuilt, since numbers do not
    // depend on response codes. A failure therefore leaves the question in memory as it was and
    // there is nothing to put back.
    if (!store->WriteNumeric(*m_question, values, failure) || !store->SaveDefinition(changed, failure))
      return error = Tx(failure), false;
    // As in StoreClosed, the result of the data file is not passed on.
    SMessage ignored;
    store->WriteDataFile(*m_question, {}, values, ignored);
    // The entry takes a copy of the changed definition (the old one goes).
    changed.BuildResponses(*m_question, m_study);
    m_study.InvalidateQuestionData(m_question);
    return true;
  }
  variable.m_code = m_study.NewId();
  SMessage failure;
  std::unique_ptr<CQuestionAna> question = GenerateVariable(m_study, *store, variable, {}, values, failure);
  // A failed generation reports its message and never reaches the add callback.
  if (!question) return error = Tx(failure), false;
  if (m_add) m_add(std::move(question));
  return true;
}

// The sum of the questions' entry durations; the definition keeps the questions.
bool CCreateVariableDlg::StoreEntryDuration(std::string& error) {
  std::vector<double> totals;
  if (!m_entryDuration->ComputeData(totals)) return false;
  CQuestionCalculee variable;
  variable.m_kind = 11;
  // The questions are kept as a profile, which OnInitDialog loads back into the page.
  variable.SetProfile(m_entryDuration->GetDefinition());
  return StoreNumeric(variable, totals, error);
}

// Saves only the captions and the expression of an existing typology. No answers are computed or
// written, so this is the one Store method that calls neither StoreClosed nor StoreNumeric. It
// returns false with an empty error when the question is not of kind 4.
bool CCreateVariableDlg::StoreClasses(std::string& error) {
  CQuestionCalculee* existing = m_question ? m_question->GetQuestionCalculee() : nullptr;
  if (!existing || existing->m_kind != 4) return false;
  CQuestionCalculee changed(*existing);
  changed.m_caption = m_caption;
  m_multivariate->GetDefinition(changed.m_themes, changed.m_expression);
  std::unique_ptr<CVariableStore> store = m_store ? m_store() : std::make_unique<CVariableStore>(m_study);
  if (SMessage failure; !store->SaveDefinition(changed, failure)) return error = Tx(failure), false;
  // The responses are rebuilt only after the save has succeeded, so a failure changes nothing in
  // memory.
  changed.BuildResponses(*m_question, m_study);
  m_study.InvalidateQuestionData(m_question);
  return true;
}

// One category per word list, the open question and the lists kept.
bool CCreateVariableDlg::StoreDictionary(std::string& error) {
  std::vector<std::int16_t> block;
  int width = 1;
  // This page may give its own reason; the general text is used only when it left error empty.
  if (!m_dictionary->ComputeData(block, width, error)) {
    if (error.empty()) error = Tx(64404);
    return false;
  }
  CQuestionCalculee variable;
  variable.m_caption = m_caption;
  variable.m_kind = 9;
  variable.m_maxResponses = width;
  m_dictionary->GetDefinition(variable.m_question1, variable.m_themes, variable.m_expression);
  return StoreClosed(variable, block, error);
}

// One category per sub-population or total of them, and "Other".
bool CCreateVariableDlg::StoreSubPopulations(std::string& error) {
  std::vector<std::int16_t> block;
  int width = 1;
  // width starts at 1 and is set by the page along with the block; StoreClosed creates the fields
  // from it.
  if (!m_subPopulationPage->ComputeData(block, width)) {
    error = Tx(64405);
    return false;
  }
  CQuestionCalculee variable;
  variable.m_caption = m_caption;
  variable.m_kind = 2;
  variable.m_maxResponses = width;
  m_subPopulationPage->GetDefinition(variable.m_themes, variable.m_expression);
  return StoreClosed(variable, block, error);
}

// The source's answers inside the sub-population, closed or numeric as the source.
bool CCreateVariableDlg::StoreFiltered(std::string& error) {
  SFilteredData data;
  CQuestionCalculee variable;
  variable.m_kind = 13;
  // The page fills the source question and the expression straight into the variable, and the data
  // says which kind of store follows.
  if (!m_filteredPage->ComputeData(variable.m_question1, variable.m_expression, data)) return false;
  if (!data.closed) return StoreNumeric(variable, data.values, error);
  // These two fields are set only for closed data, because StoreNumeric sets them itself.
  variable.m_caption = m_caption;
  variable.m_maxResponses = data.width;
  return StoreClosed(variable, data.block, error);
}

// One category per selected response of the profile, which the definition keeps.
bool CCreateVariableDlg::StoreProfile(std::string& error) {
  std::vector<std::int16_t> block;
  int width = 1;
  if (!m_profilePage->ComputeData(block, width)) {
    error = Tx(64406);
    return false;
  }
  CQuestionCalculee variable;
  variable.m_caption = m_caption;
  variable.m_kind = 8;
  variable.m_maxResponses = width;
  CProfil profile;
  // The definition has two parts, the captions text and the profile; the profile goes in through
  // SetProfile.
  m_profilePage->GetDefinition(variable.m_themes, profile);
  variable.SetProfile(profile);
  return StoreClosed(variable, block, error);
}

// The weighting's identifier is kept in the captions text.
bool CCreateVariableDlg::StoreWeighting(std::string& error) {
  std::vector<double> values;
  // OnOK calls no separate check for this page, so a false result here is what keeps the dialog
  // open.
  if (!m_weightingPage->ComputeData(values)) return false;
  CQuestionCalculee variable;
  variable.m_kind = 7;
  variable.m_themes = m_weightingPage->GetDefinition();
  if (const CQuestionCalculee* existing = m_question ? m_question->GetQuestionCalculee() : nullptr)
    variable.m_expression = existing->m_expression;
  return StoreNumeric(variable, values, error);
}

// Closed information (agent, language, completion) has one category per
// interview; times and numbers are numeric.
bool CCreateVariableDlg::StoreEntryInfo(std::string& error) {
  SEntryInfoData data;
  CQuestionCalculee variable;
  // The page writes the expression into the variable and returns the data with its type. The
  // captions are used only in the closed case.
  if (!m_entryInfo->ComputeData(variable.m_expression, data)) return false;
  variable.m_kind = 12;
  if (!data.closed) return StoreNumeric(variable, data.values, error);
  variable.m_caption = m_caption;
  variable.m_themes = data.captions;
  variable.m_maxResponses = 1;
  return StoreClosed(variable, data.block, error);
}

// Each failed check returns without closing, so the user's entries stay on screen. The caption is
// tested first because every way stores it.
void CCreateVariableDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_caption.empty()) {
    AfxMessageBox(kStrInputCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (m_study.QuestionNameTaken(m_caption, m_question)) {
    AfxMessageBox(kStrCaptionUsed, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Without a way there is nothing to store: the dialog closes with IDOK, and the caption typed
  // has passed the checks but is not saved here.
  if (m_way < 0) {
    EndDialog(IDOK);
    return;
  }
  if (m_way == kWayPostcode && m_postcode) {
    if (!m_postcode->Validate()) return;
    std::string error;
    bool stored = false;
    {
      // The inner block ends the busy cursor before a message box can open. The later branches use
      // the same arrangement.
      wxBusyCursor wait;
      stored = StorePostcodes(error);
    }
    if (!stored) {
      // An empty error means that there is no text to show at this level; the dialog stays open
      // all the same.
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  // m_way holds a single value, so at most one of these branches runs, and a successful one falls
  // through to the end.
  if (m_way == kWayCrossing) {
    if (!m_crossing->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreCrossing(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWaySuperpose) {
    if (!m_superpose->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreSuperpose(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayMultivariate) {
    if (!m_multivariate->CheckDefinition()) return;
    std::string error;
    // No busy cursor here, as only the definition is saved and no answers are computed.
    if (!StoreClasses(error)) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayDictionary) {
    if (!m_dictionary->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreDictionary(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayEntryDuration) {
    if (!m_entryDuration->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreEntryDuration(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWaySubPopulation) {
    if (!m_subPopulationPage->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreSubPopulations(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayFiltered) {
    // The page's check runs before the busy cursor appears; only the computing and storing are
    // covered by it.
    if (!m_filteredPage->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreFiltered(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayProfile) {
    if (!m_profilePage->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreProfile(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayWeighting) {
    // The weighting goes straight to storing, where computing the values is the first test.
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreWeighting(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayEntryInfo) {
    if (!m_entryInfo->CheckDefinition()) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreEntryInfo(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  if (m_way == kWayScript) {
    // The script must compile before its values are computed. A missing script page also ends
    // here, so StoreScript can use m_script without testing it.
    if (!m_script || !m_script->CompileExpression(true)) return;
    std::string error;
    bool stored = false;
    {
      wxBusyCursor wait;
      stored = StoreScript(error);
    }
    if (!stored) {
      if (!error.empty()) AfxMessageBox(error, MB_OK | MB_ICONERROR);
      return;
    }
  }
  // Reached only when the chosen branch has stored its variable; every failure above has returned.
  EndDialog(IDOK);
}

}  // namespace zizuzoz
