/*
 * Builds the dialogs that define a new table or change an existing one, each as a stack of panes
 * in a common frame. When the frame opens, the subclass's CreatePanes adds its panes, and each
 * pane but the title registers a step of three actions: load, validate and save. A definition
 * being edited is then loaded through these steps. OK validates the steps, asks CheckPanes, and
 * writes a new CTraitement, first the kinds, then the title and the steps. The result is left in
 * m_result, and the edited definition is not written to.
 */
#include "analysis/dialogs/DefinitionDlgs.h"

#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/window.h>

#include <algorithm>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/RegroupListCtrl.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Traitement.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

// The size and button places here are provisional: OnInitDialog moves the buttons and resizes the
// frame once the height of the panes is known.
platform::ui::CDialogTemplate FrameTemplate(int id, unsigned caption) {
  return {id,
          DlgStr(caption),
          240,
          60,
          false,
          false,
          {{IDOK, CtrlKind::Button, DlgStr(kStrOk), 120, 40, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 180, 40, 50, 14}}};
}

constexpr int kGap = 10;

// Precondition: the definition holds a question in this dimension, as the result is a reference
// and cannot stand for none.
CQuestionAna& QuestionOf(const CTraitement& d, int dimension) { return *d.GetQuestion(dimension); }

}  // namespace

// A null definition means a new table. Otherwise the pointer is kept and read in OnInitDialog, so
// the definition has to outlive the opening of the dialog.
CDefinitionDlg::CDefinitionDlg(int templateId, unsigned caption, CEtude& study,
                               const CTraitement* editing, SDialogServices services,
                               wxWindow* parent)
    : CDialog(FrameTemplate(templateId, caption), parent),
      m_study(study),
      m_editing(editing),
      m_services(std::move(services)) {}

CDefinitionDlg::~CDefinitionDlg() {
  // The panes' windows go with the frame's; the objects go here.
  m_panes.clear();
}

// The index counts response panes in the order they were added, and is not the dimension. In
// CRegroupedCrossedTabDlg pane 0 holds the columns, dimension 1, because the lines are in the
// regrouping pane.
CResponseListPane* CDefinitionDlg::ResponsePane(int index) const {
  if (index < 0 || index >= static_cast<int>(m_responses.size())) return nullptr;
  return m_responses[static_cast<std::size_t>(index)].first;
}

CCalculationListPane* CDefinitionDlg::CalculationPane(int index) const {
  if (index < 0 || index >= static_cast<int>(m_calculations.size())) return nullptr;
  return m_calculations[static_cast<std::size_t>(index)];
}

// The three kinds of profile pane share one numbering: in CCrossedMeanProfileDlg, 0 is the lines'
// response pane and 1 the columns' profile pane.
CProfilePaneBase* CDefinitionDlg::ProfilePane(int index) const {
  if (index < 0 || index >= static_cast<int>(m_profiles.size())) return nullptr;
  return m_profiles[static_cast<std::size_t>(index)];
}

// The window is created first, because its size comes from converting the template's units on that
// very window. With a pane 100 pixels high placed at 10, the next one goes to 120: 10 + 100 + the
// gap of 10.
void CDefinitionDlg::Place(platform::ui::CDialog& pane) {
  pane.Create(GetSafeHwnd());
  wxWindow* w = pane.GetSafeHwnd();
  w->SetSize(platform::ui::DialogToPixels(*w, pane.GetTemplate().cx, pane.GetTemplate().cy));
  w->Move(kGap, m_nextY);
  // In the tab order after the previous pane, before OK.
  if (wxWindow* ok = GetDlgItem(IDOK)) w->MoveBeforeInTabOrder(ok);
  m_nextY += w->GetSize().y + kGap;
  // The widest pane decides, with a gap on both sides: panes of 300 and 260 pixels give 320.
  m_width = std::max(m_width, w->GetSize().x + 2 * kGap);
}

// The title pane is kept apart from m_steps: it is loaded and saved before them, and OnOK does not
// validate it. m_title stays valid after the move, as m_panes takes over the pointer and the pane
// itself does not move.
CTitlePane* CDefinitionDlg::AddTitlePane(int templateId, std::string title) {
  auto pane = std::make_unique<CTitlePane>(templateId, m_study, m_presentation, std::move(title),
                                           m_level, m_services, GetSafeHwnd());
  m_title = pane.get();
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return m_title;
}

CResponseListPane* CDefinitionDlg::AddResponsePane(CQuestionAna& question, int totalChoice,
                                                   int dimension, bool withStatistics) {
  auto pane =
      std::make_unique<CResponseListPane>(m_study, question, totalChoice, true, GetSafeHwnd());
  // The statistic lines are added here, before the load step can run, so an edited table finds
  // them in the list.
  if (withStatistics) pane->AddStatisticLines(m_study);
  CResponseListPane* raw = pane.get();
  m_responses.emplace_back(raw, dimension);
  // The lambdas copy the raw pointer and the dimension, because the locals are gone when
  // OnInitDialog and OnOK run the step. The pointer is good as long as m_panes holds the pane.
  m_steps.push_back({[raw, dimension](const CTraitement& d) {
                       raw->LoadFromDefinition(const_cast<CTraitement&>(d), dimension);  // only read
                     },
                     [raw] { return raw->Validate(); },
                     [raw, dimension](CTraitement& d) { raw->SaveToDefinition(d, dimension); }});
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

// For a second list Validate is not called at all; what it may hold is left to the dialog's
// CheckPanes.
CCalculationListPane* CDefinitionDlg::AddCalculationPane(int kind, bool secondList) {
  auto pane = std::make_unique<CCalculationListPane>(m_study, kind, GetSafeHwnd(), secondList);
  CCalculationListPane* raw = pane.get();
  m_calculations.push_back(raw);
  // A second list (statistics beside counts) may stay empty.
  m_steps.push_back({[raw](const CTraitement& d) { raw->LoadFromDefinition(d); },
                     [raw, secondList] { return secondList || raw->Validate(); },
                     [raw](CTraitement& d) { raw->SaveToDefinition(d); }});
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

// The pane itself learns just whether it stands for dimension 0; the dimension proper is passed on
// when it loads and saves.
CProfileResponsesPane* CDefinitionDlg::AddProfileResponsesPane(bool totalVisible, int dimension) {
  auto pane = std::make_unique<CProfileResponsesPane>(m_study, m_level, totalVisible,
                                                      dimension == 0, m_services, GetSafeHwnd());
  CProfileResponsesPane* raw = pane.get();
  m_profiles.push_back(raw);
  m_steps.push_back({[raw, dimension](const CTraitement& d) { raw->LoadFromDefinition(d, dimension); },
                     [raw] { return raw->Validate(); },
                     [raw, dimension](CTraitement& d) { raw->SaveToDefinition(d, dimension); }});
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

CProfilePane* CDefinitionDlg::AddProfilePane(int dimension) {
  auto pane =
      std::make_unique<CProfilePane>(m_study, m_level, dimension == 0, m_services, GetSafeHwnd());
  CProfilePane* raw = pane.get();
  m_profiles.push_back(raw);
  m_steps.push_back({[raw, dimension](const CTraitement& d) { raw->LoadFromDefinition(d, dimension); },
                     [raw] { return raw->Validate(); },
                     [raw, dimension](CTraitement& d) { raw->SaveToDefinition(d, dimension); }});
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

COpenProfilePane* CDefinitionDlg::AddOpenProfilePane() {
  auto pane = std::make_unique<COpenProfilePane>(m_study, m_level, m_services, GetSafeHwnd());
  COpenProfilePane* raw = pane.get();
  m_profiles.push_back(raw);
  m_steps.push_back({[raw](const CTraitement& d) { raw->LoadFromDefinition(d, 0); },
                     [raw] { return raw->Validate(); },
                     [raw](CTraitement& d) { raw->SaveToDefinition(d, 0); }});
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

CRegroupPane* CDefinitionDlg::AddRegroupPane(CQuestionAna& question, int dimension) {
  auto pane = std::make_unique<CRegroupPane>(m_study, question, GetSafeHwnd());
  CRegroupPane* raw = pane.get();
  m_regroup = raw;
  m_steps.push_back({[raw, dimension](const CTraitement& d) { raw->LoadFromDefinition(d, dimension); },
                     [raw] { return raw->Validate(); },
                     [raw, dimension](CTraitement& d) { raw->SaveToDefinition(d, dimension); }});
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

// The search goes by kind of pane, not by place on the screen: regrouping, responses, profiles,
// then calculations. CStatisticsDlg has just a calculation pane, so the focus starts there; a
// dialog with a title alone gets null.
wxWindow* CDefinitionDlg::FirstList() const {
  if (m_regroup) return m_regroup->List();
  if (!m_responses.empty()) return m_responses.front().first->List();
  if (!m_profiles.empty()) return m_profiles.front()->Tree();
  if (!m_calculations.empty()) return m_calculations.front()->List();
  return nullptr;
}

bool CDefinitionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // CreatePanes is virtual and the panes need the frame's window as parent, so this happens here
  // and not in the constructor.
  CreatePanes();
  // Loading waits until all panes exist; it follows the order in which they were added, after the
  // title.
  if (m_editing) {
    if (m_title) m_title->LoadFromDefinition(*m_editing);
    for (const SStep& step : m_steps) step.load(*m_editing);
  }
  // OK and Cancel under the panes, at the right.
  wxWindow* ok = GetDlgItem(IDOK);
  wxWindow* cancel = GetDlgItem(IDCANCEL);
  const int buttonsY = m_nextY;
  // At least wide enough for two buttons and three gaps. With buttons 80 wide and panes needing
  // 150, width is max(150, 2 * 80 + 3 * 10) = 190; Cancel goes to 190 - 10 - 80 = 100 and OK to
  // 100 - 10 - 80 = 10.
  const int width = std::max(m_width, 2 * ok->GetSize().x + 3 * kGap);
  cancel->Move(width - kGap - cancel->GetSize().x, buttonsY);
  ok->Move(cancel->GetPosition().x - kGap - ok->GetSize().x, buttonsY);
  GetSafeHwnd()->SetClientSize(width, buttonsY + ok->GetSize().y + kGap);
  GetSafeHwnd()->CentreOnParent();
  // The focus starts in the first list.
  if (wxWindow* list = FirstList()) {
    SetInitialFocus(list);
    return false;
  }
  return true;
}

// The first pane that refuses stops the run, and later ones are not asked. Nothing is written
// before all checks pass, so m_result is either left as it was or replaced by a complete
// definition.
void CDefinitionDlg::OnOK() {
  for (const SStep& step : m_steps)
    if (!step.validate()) return;
  if (!CheckPanes()) return;
  // A new object even when a table is edited: what no pane and no WriteKinds sets comes from the
  // CTraitement constructor and is not carried over from the old definition.
  auto d = std::make_unique<CTraitement>(&m_study);
  // Some WriteKinds also set a question that has no pane. The panes save afterwards, so where both
  // write the same thing the pane's value stays.
  WriteKinds(*d);
  if (m_title) m_title->SaveToDefinition(*d);
  for (const SStep& step : m_steps) step.save(*d);
  // Tables of the short title pane always go to a new window.
  if (ShortTitle()) d->SetToPortfolio(0);
  m_result = std::move(d);
  EndDialog(IDOK);
}

// ---- flat count ----

CCountDlg::CCountDlg(CEtude& study, CQuestionAna& question, SDialogServices services,
                     wxWindow* parent)
    : CDefinitionDlg(IDD, kStrCountCaption, study, nullptr, std::move(services), parent),
      m_question(question) {}

// When a table is edited, its question comes from the definition's dimension 0, so the panes are
// built for the same question that they then load.
CCountDlg::CCountDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                     wxWindow* parent)
    : CDefinitionDlg(IDD, kStrCountCaption, study, &definition, std::move(services), parent),
      m_question(QuestionOf(definition, 0)) {}

// The order of the calls is the order on the screen, in the tab sequence and in the run of the
// steps.
void CCountDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_SHORT, m_question.GetDisplayCaption());
  AddResponsePane(m_question, 0, 0);
  AddCalculationPane(1);
}

void CCountDlg::WriteKinds(CTraitement& d) {
  d.m_tableKind = 1;
  d.m_lineKind = 0;
  d.m_columnKind = 4;
}

// ---- cross tab ----

CCrossedTabDlg::CCrossedTabDlg(CEtude& study, int kind, CQuestionAna& lines, CQuestionAna& columns,
                               SDialogServices services, wxWindow* parent)
    : CDefinitionDlg(IDD, kStrCrossedTabCaption, study, nullptr, std::move(services), parent),
      m_kind(kind),
      m_lines(lines),
      m_columns(columns) {}

// The kind is given by the caller here too; it is not read back from the definition.
CCrossedTabDlg::CCrossedTabDlg(CEtude& study, int kind, const CTraitement& definition,
                               SDialogServices services, wxWindow* parent)
    : CDefinitionDlg(IDD, kStrCrossedTabCaption, study, &definition, std::move(services), parent),
      m_kind(kind),
      m_lines(QuestionOf(definition, 0)),
      m_columns(QuestionOf(definition, 1)) {}

void CCrossedTabDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL,
               m_lines.GetDisplayCaption() + " x " + m_columns.GetDisplayCaption());
  AddResponsePane(m_lines, 0, 0);
  AddResponsePane(m_columns, 1, 1);
  AddCalculationPane(2);
}

void CCrossedTabDlg::WriteKinds(CTraitement& d) {
  d.m_tableKind = static_cast<std::int16_t>(m_kind);
  d.m_lineKind = 0;
  d.m_columnKind = 0;
}

// ---- cross statistics ----

CMeanTabDlg::CMeanTabDlg(CEtude& study, CQuestionAna& lines, CQuestionAna& numeric,
                         SDialogServices services, wxWindow* parent)
    : CDefinitionDlg(IDD, kStrMeanTabCaption, study, nullptr, std::move(services), parent),
      m_lines(lines),
      m_numeric(numeric) {}

CMeanTabDlg::CMeanTabDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                         wxWindow* parent)
    : CDefinitionDlg(IDD, kStrMeanTabCaption, study, &definition, std::move(services), parent),
      m_lines(QuestionOf(definition, 0)),
      m_numeric(QuestionOf(definition, 1)) {}

void CMeanTabDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_SHORT,
               m_lines.GetDisplayCaption() + " x " + m_numeric.GetDisplayCaption());
  AddResponsePane(m_lines, 0, 0);
  AddCalculationPane(6);
}

void CMeanTabDlg::WriteKinds(CTraitement& d) {
  d.m_tableKind = 7;
  d.m_lineKind = 0;
  d.m_columnKind = 5;
  // No pane saves dimension 1 here. Without this line the new definition would lack its numeric
  // question, and QuestionOf needs it when the table is opened again.
  d.SetQuestion(&m_numeric, 1);
}

// ---- one question ----

COneQuestionDlg::COneQuestionDlg(int templateId, unsigned caption, CEtude& study,
                                 CQuestionAna& question, SDialogServices services,
                                 wxWindow* parent)
    : CDefinitionDlg(templateId, caption, study, nullptr, std::move(services), parent),
      m_question(question) {}

COneQuestionDlg::COneQuestionDlg(int templateId, unsigned caption, CEtude& study,
                                 const CTraitement& definition, SDialogServices services,
                                 wxWindow* parent)
    : CDefinitionDlg(templateId, caption, study, &definition, std::move(services), parent),
      m_question(QuestionOf(definition, 0)) {}

CStatisticsDlg::CStatisticsDlg(CEtude& study, CQuestionAna& question, SDialogServices services,
                               wxWindow* parent)
    : COneQuestionDlg(IDD, kStrStatisticsCaption, study, question, std::move(services), parent) {}

CStatisticsDlg::CStatisticsDlg(CEtude& study, const CTraitement& definition,
                               SDialogServices services, wxWindow* parent)
    : COneQuestionDlg(IDD, kStrStatisticsCaption, study, definition, std::move(services), parent) {}

void CStatisticsDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_SHORT, m_question.GetDisplayCaption());
  AddCalculationPane(3);
}

void CStatisticsDlg::WriteKinds(CTraitement& d) {
  // The calculation pane is given no question, so the definition gets it here.
  d.SetQuestion(&m_question, 0);
  d.m_tableKind = 3;
  d.m_lineKind = 5;
  d.m_columnKind = 4;
}

CClassementAnalysisDlg::CClassementAnalysisDlg(CEtude& study, CQuestionAna& question,
                                               SDialogServices services, wxWindow* parent)
    : COneQuestionDlg(IDD, kStrClassementCaption, study, question, std::move(services), parent) {}

CClassementAnalysisDlg::CClassementAnalysisDlg(CEtude& study, const CTraitement& definition,
                                               SDialogServices services, wxWindow* parent)
    : COneQuestionDlg(IDD, kStrClassementCaption, study, definition, std::move(services), parent) {
}

void CClassementAnalysisDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_SHORT, m_question.GetDisplayCaption());
  AddResponsePane(m_question, 0, 0);
}

void CClassementAnalysisDlg::WriteKinds(CTraitement& d) {
  d.m_tableKind = 11;
  d.m_lineKind = 0;
  d.m_columnKind = 4;
}

CMixedCountsDlg::CMixedCountsDlg(CEtude& study, CQuestionAna& question, SDialogServices services,
                                 wxWindow* parent)
    : COneQuestionDlg(IDD, kStrMixedCountsCaption, study, question, std::move(services), parent) {}

CMixedCountsDlg::CMixedCountsDlg(CEtude& study, const CTraitement& definition,
                                 SDialogServices services, wxWindow* parent)
    : COneQuestionDlg(IDD, kStrMixedCountsCaption, study, definition, std::move(services), parent) {
}

void CMixedCountsDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_SHORT, m_question.GetDisplayCaption());
  AddResponsePane(m_question, 0, 0, true);
  AddCalculationPane(1);
}

void CMixedCountsDlg::WriteKinds(CTraitement& d) {
  d.m_tableKind = 15;
  d.m_lineKind = 0;
  d.m_columnKind = 4;
}

// ---- profiles ----

#define NUV_PROFILE_FRAME_CONSTRUCTORS(Class, caption)                                    \
  Class::Class(CEtude& study, SDialogServices services, wxWindow* parent)                 \
      : CProfileFrameDlg(IDD, caption, study, nullptr, std::move(services), parent) {}    \
  Class::Class(CEtude& study, const CTraitement& definition, SDialogServices services,    \
               wxWindow* parent)                                                          \
      : CProfileFrameDlg(IDD, caption, study, &definition, std::move(services), parent) {}
// Each use defines two constructors, for a new table and for an edited one. No question is passed,
// as these dialogs take their questions from the profile panes. IDD is looked up in the scope of
// the class named.
NUV_PROFILE_FRAME_CONSTRUCTORS(CSimpleProfileDlg, kStrSimpleProfileCaption)
NUV_PROFILE_FRAME_CONSTRUCTORS(CStatisticalProfileDlg, kStrStatisticalProfileCaption)
NUV_PROFILE_FRAME_CONSTRUCTORS(CCrossedProfileDlg, kStrCrossedProfileCaption)
NUV_PROFILE_FRAME_CONSTRUCTORS(CCrossedMeanProfileDlg, kStrCrossedMeanProfileCaption)
NUV_PROFILE_FRAME_CONSTRUCTORS(COpenProfilesDlg, kStrOpenProfilesCaption)
NUV_PROFILE_FRAME_CONSTRUCTORS(CResponseComparisonDlg, kStrResponseComparisonCaption)
#undef NUV_PROFILE_FRAME_CONSTRUCTORS

namespace {

// In this file the line and column kinds go with the pane of that side: 0 with a response list, 1
// with a regrouping, 2 with profile responses, 3 with a profile. The crossed mean profile, for
// instance, has profile responses for lines and a profile for columns, hence 2 and 3. Changing a
// dialog's panes therefore means changing its kinds too.
void SetKinds(CTraitement& d, int table, int line, int column) {
  d.m_tableKind = static_cast<std::int16_t>(table);
  d.m_lineKind = static_cast<std::int16_t>(line);
  d.m_columnKind = static_cast<std::int16_t>(column);
}

}  // namespace

void CSimpleProfileDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL, DlgStr(kStrProfileTitle));
  AddProfileResponsesPane(true, 0);
  AddCalculationPane(1);
}

void CSimpleProfileDlg::WriteKinds(CTraitement& d) { SetKinds(d, 4, 2, 4); }

void CStatisticalProfileDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL, DlgStr(kStrProfileTitle));
  AddProfilePane(0);
  AddCalculationPane(3);
}

void CStatisticalProfileDlg::WriteKinds(CTraitement& d) { SetKinds(d, 5, 3, 4); }

void CCrossedProfileDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL, DlgStr(kStrCrossedProfilesTitle));
  AddProfileResponsesPane(true, 0);
  AddProfileResponsesPane(true, 1);
  AddCalculationPane(2);
}

void CCrossedProfileDlg::WriteKinds(CTraitement& d) { SetKinds(d, 8, 2, 2); }

void CCrossedMeanProfileDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL, DlgStr(kStrCrossedProfilesTitle));
  AddProfileResponsesPane(true, 0);
  AddProfilePane(1);
  AddCalculationPane(6);
}

void CCrossedMeanProfileDlg::WriteKinds(CTraitement& d) { SetKinds(d, 13, 2, 3); }

void COpenProfilesDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL, DlgStr(kStrProfileTitle));
  AddOpenProfilePane();
}

// The column kind stays at its default.
void COpenProfilesDlg::WriteKinds(CTraitement& d) { SetKinds(d, 21, 7, d.m_columnKind); }

void CResponseComparisonDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL, DlgStr(kStrComparisonTitle));
  // Kept, like m_statistics below, because CheckPanes has to look at both panes together.
  m_profile = AddProfileResponsesPane(false, 0);
  // Set while the panes are built, so for an edited table the load steps run after it.
  m_profile->SetEqualCountOption(1);
  AddCalculationPane(1);
  m_statistics = AddCalculationPane(3, true);
}

// Runs after each pane has passed on its own. Statistics are refused when a profile question is
// not numeric; with no statistic chosen, non-numeric questions pass.
bool CResponseComparisonDlg::CheckPanes() {
  if (!m_statistics->HasSelection() || m_profile->AllNumeric()) return true;
  AfxMessageBox(DlgStr(kStrStatsNotNumeric), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

void CResponseComparisonDlg::WriteKinds(CTraitement& d) { SetKinds(d, 10, 2, 4); }

// ---- regroupings ----

CRegroupedCountDlg::CRegroupedCountDlg(CEtude& study, CQuestionAna& question,
                                       SDialogServices services, wxWindow* parent)
    : COneQuestionDlg(IDD, kStrRegroupedCountCaption, study, question, std::move(services),
                      parent) {}

CRegroupedCountDlg::CRegroupedCountDlg(CEtude& study, const CTraitement& definition,
                                       SDialogServices services, wxWindow* parent)
    : COneQuestionDlg(IDD, kStrRegroupedCountCaption, study, definition, std::move(services),
                      parent) {}

// The regrouping pane stands in the place of the response list and saves to the same dimension 0.
void CRegroupedCountDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_SHORT, m_question.GetDisplayCaption());
  AddRegroupPane(m_question, 0);
  AddCalculationPane(1);
}

void CRegroupedCountDlg::WriteKinds(CTraitement& d) { SetKinds(d, 9, 1, 4); }

CRegroupedCrossedTabDlg::CRegroupedCrossedTabDlg(CEtude& study, CQuestionAna& lines,
                                                 CQuestionAna& columns, SDialogServices services,
                                                 wxWindow* parent)
    : CDefinitionDlg(IDD, kStrRegroupedCrossedCaption, study, nullptr, std::move(services), parent),
      m_lines(lines),
      m_columns(columns) {}

CRegroupedCrossedTabDlg::CRegroupedCrossedTabDlg(CEtude& study, const CTraitement& definition,
                                                 SDialogServices services, wxWindow* parent)
    : CDefinitionDlg(IDD, kStrRegroupedCrossedCaption, study, &definition, std::move(services),
                     parent),
      m_lines(QuestionOf(definition, 0)),
      m_columns(QuestionOf(definition, 1)) {}

// The lines go through the regrouping pane and the columns through a response list, which matches
// the kinds 1 and 0 in WriteKinds. The focus starts in the regrouping, as FirstList looks there
// first.
void CRegroupedCrossedTabDlg::CreatePanes() {
  AddTitlePane(CTitlePane::IDD_FULL,
               m_lines.GetDisplayCaption() + " x " + m_columns.GetDisplayCaption());
  AddRegroupPane(m_lines, 0);
  AddResponsePane(m_columns, 1, 1);
  AddCalculationPane(2);
}

void CRegroupedCrossedTabDlg::WriteKinds(CTraitement& d) { SetKinds(d, 12, 1, 0); }

}  // namespace zizuzoz
