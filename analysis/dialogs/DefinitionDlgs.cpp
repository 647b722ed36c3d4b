#include "analysis/dialogs/DefinitionDlgs.h"

#include <wx/listctrl.h>
#include <wx/window.h>

#include <algorithm>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Traitement.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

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

CQuestionAna& QuestionOf(const CTraitement& d, int dimension) { return *d.GetQuestion(dimension); }

}  // namespace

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

CResponseListPane* CDefinitionDlg::ResponsePane(int index) const {
  if (index < 0 || index >= static_cast<int>(m_responses.size())) return nullptr;
  return m_responses[static_cast<std::size_t>(index)].first;
}

void CDefinitionDlg::Place(platform::ui::CDialog& pane) {
  pane.Create(GetSafeHwnd());
  wxWindow* w = pane.GetSafeHwnd();
  w->SetSize(platform::ui::DialogToPixels(*w, pane.GetTemplate().cx, pane.GetTemplate().cy));
  w->Move(kGap, m_nextY);
  // In the tab order after the previous pane, before OK.
  if (wxWindow* ok = GetDlgItem(IDOK)) w->MoveBeforeInTabOrder(ok);
  m_nextY += w->GetSize().y + kGap;
  m_width = std::max(m_width, w->GetSize().x + 2 * kGap);
}

CTitlePane* CDefinitionDlg::AddTitlePane(int templateId, std::string title) {
  auto pane = std::make_unique<CTitlePane>(templateId, m_study, m_presentation, std::move(title),
                                           m_level, m_services, GetSafeHwnd());
  m_title = pane.get();
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return m_title;
}

CResponseListPane* CDefinitionDlg::AddResponsePane(CQuestionAna& question, int totalChoice,
                                                   int dimension) {
  auto pane =
      std::make_unique<CResponseListPane>(m_study, question, totalChoice, true, GetSafeHwnd());
  CResponseListPane* raw = pane.get();
  m_responses.emplace_back(raw, dimension);
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return raw;
}

CCalculationListPane* CDefinitionDlg::AddCalculationPane(int kind) {
  auto pane = std::make_unique<CCalculationListPane>(m_study, kind, GetSafeHwnd());
  m_calculations = pane.get();
  Place(*pane);
  m_panes.push_back(std::move(pane));
  return m_calculations;
}

bool CDefinitionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CreatePanes();
  if (m_editing) {
    if (m_title) m_title->LoadFromDefinition(*m_editing);
    CTraitement& editing = const_cast<CTraitement&>(*m_editing);  // only read
    for (const auto& [pane, dimension] : m_responses) pane->LoadFromDefinition(editing, dimension);
    if (m_calculations) m_calculations->LoadFromDefinition(*m_editing);
  }
  // OK and Cancel under the panes, at the right.
  wxWindow* ok = GetDlgItem(IDOK);
  wxWindow* cancel = GetDlgItem(IDCANCEL);
  const int buttonsY = m_nextY;
  const int width = std::max(m_width, 2 * ok->GetSize().x + 3 * kGap);
  cancel->Move(width - kGap - cancel->GetSize().x, buttonsY);
  ok->Move(cancel->GetPosition().x - kGap - ok->GetSize().x, buttonsY);
  GetSafeHwnd()->SetClientSize(width, buttonsY + ok->GetSize().y + kGap);
  GetSafeHwnd()->CentreOnParent();
  // The focus starts in the first list.
  if (!m_responses.empty())
    SetInitialFocus(m_responses.front().first->List());
  else if (m_calculations)
    SetInitialFocus(m_calculations->List());
  if (!m_responses.empty() || m_calculations) return false;
  return true;
}

void CDefinitionDlg::OnOK() {
  for (const auto& [pane, dimension] : m_responses)
    if (!pane->Validate()) return;
  if (m_calculations && !m_calculations->Validate()) return;
  auto d = std::make_unique<CTraitement>(&m_study);
  WriteKinds(*d);
  if (m_title) m_title->SaveToDefinition(*d);
  for (const auto& [pane, dimension] : m_responses) pane->SaveToDefinition(*d, dimension);
  if (m_calculations) m_calculations->SaveToDefinition(*d);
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

CCountDlg::CCountDlg(CEtude& study, const CTraitement& definition, SDialogServices services,
                     wxWindow* parent)
    : CDefinitionDlg(IDD, kStrCountCaption, study, &definition, std::move(services), parent),
      m_question(QuestionOf(definition, 0)) {}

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
  d.SetQuestion(&m_numeric, 1);
}

}  // namespace zizuzoz
