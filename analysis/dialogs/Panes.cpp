/*
 * Supplies embedded panes that edit parts of a table definition: a title pane and two lists, one
 * of calculations and one of responses. Each pane takes its state from a CTraitement with
 * LoadFromDefinition() and gives it back with SaveToDefinition(). CListPane holds the shared
 * handling of keys, styles and moves and reaches the rows through virtual calls such as List(),
 * FlagsAt() and MoveRow(), which the two lists implement. Ticks and styles live in the items, the
 * display order in the list control, so a displayed row has to be mapped to its item before use.
 */
#include "analysis/dialogs/Panes.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <numeric>

#include "analysis/dialogs/CalculationCheckList.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/mvresults/Requests.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/study/Etude.h"
#include "analysis/study/Ligne.h"
#include "analysis/study/ModaliteAna.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Presentations.h"
#include "analysis/tables/Traitement.h"
#include "analysis/tables/TypeFusion.h"
#include "nuvcmn/Types.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrivateMessages.h"

namespace zizuzoz {

namespace {

using platform::ui::CDialogControl;
using platform::ui::CDialogTemplate;
using platform::ui::CtrlKind;

CDialogTemplate TitleTemplate(int id) {
  using P = CTitlePane;
  CDialogTemplate t{id, "", 335, 50, false, true, {}};
  t.controls = {
      {platform::ui::IDC_STATIC, CtrlKind::Static, DlgStr(kStrTitleLabel), 0, 2, 44, 9},
      {P::IDC_TITLE, CtrlKind::Edit, "", 46, 0, 196, 12},
      {P::IDC_PRESENTATION, CtrlKind::Button, DlgStr(kStrPresentationButton), 250, 0, 80, 14},
      {platform::ui::IDC_STATIC, CtrlKind::Static, DlgStr(kStrSubPopulationLabel), 0, 20, 60, 9},
      {P::IDC_SUBPOPULATION, CtrlKind::Static, "", 62, 20, 150, 9},
      {P::IDC_CHOOSE_SUBPOPULATION, CtrlKind::Button, "...", 215, 18, 24, 13},
      {platform::ui::IDC_STATIC, CtrlKind::Static, DlgStr(kStrWeightingLabel), 0, 36, 60, 9},
      {P::IDC_WEIGHTING, CtrlKind::Static, "", 62, 36, 150, 9},
      {P::IDC_CHOOSE_WEIGHTING, CtrlKind::Button, "...", 215, 34, 24, 13}};
  // Only the full variant has this button, so code that touches it must first test that it exists.
  if (id == P::IDD_FULL)
    t.controls.push_back(
        {P::IDC_MERGING, CtrlKind::Button, DlgStr(kStrMergingButton), 250, 18, 80, 14});
  return t;
}

// The list is a custom control: the derived pane creates it in CreateCustomControl() under the id
// passed here.
CDialogTemplate ListTemplate(int id, int listId) {
  using P = CListPane;
  return {id,
          "",
          335,
          88,
          false,
          true,
          {{listId, CtrlKind::Custom, "", 0, 0, 250, 86},
           {P::IDC_UP, CtrlKind::Button, DlgStr(kStrUp), 256, 0, 44, 14},
           {P::IDC_DOWN, CtrlKind::Button, DlgStr(kStrDown), 256, 16, 44, 14},
           {P::IDC_BOLD, CtrlKind::CheckBox, DlgStr(kStrBold), 256, 36, 76, 10},
           {P::IDC_ITALIC, CtrlKind::CheckBox, DlgStr(kStrItalic), 256, 48, 76, 10},
           {P::IDC_UNDERLINE, CtrlKind::CheckBox, DlgStr(kStrUnderline), 256, 60, 76, 10},
           {P::IDC_SHADED, CtrlKind::CheckBox, DlgStr(kStrShaded), 256, 72, 76, 10}}};
}

// Goes through wxString because lowering UTF-8 byte by byte would miss accented letters, which
// take more than one byte.
std::string CaseFolded(const std::string& text) {
  return wxString::FromUTF8(text).Lower().utf8_string();
}

}  // namespace

// ---- title pane ----

CTitlePane::CTitlePane(int templateId, CEtude& study, CPresentationTableau& presentation,
                       std::string title, int& level, SDialogServices services, wxWindow* parent)
    : CDialog(TitleTemplate(templateId), parent),
      m_study(study),
      m_presentation(presentation),
      m_title(std::move(title)),
      m_level(level),
      m_services(std::move(services)),
      m_subPopulation(study.m_subPopulation),
      m_weighting(study.m_weighting),
      m_subPopulationName(study.m_subPopulationName),
      m_weightingName(study.m_weightingName),
      m_merge(std::make_unique<CTypeFusion>()) {
  m_level = study.m_currentLevel;
  MapCommand(IDC_PRESENTATION, [this] {
    if (!m_services.Has(kPresentationDialog)) return;
    // The dialog edits a copy, so a cancel leaves the current presentation intact.
    CPresentationTableau copy = m_presentation;
    if (m_services.runModal(kPresentationDialog, GetSafeHwnd(), &copy) == IDOK)
      m_presentation = copy;
  });
  for (const auto& [button, dialog] :
       {std::pair{IDC_CHOOSE_SUBPOPULATION, int(kSubPopulationDialog)},
        std::pair{IDC_CHOOSE_WEIGHTING, int(kWeightingDialog)}}) {
    const bool population = button == IDC_CHOOSE_SUBPOPULATION;
    MapCommand(button, [this, population, d = dialog] {
      if (!m_services.Has(d)) return;
      UpdateData(true);
      SChoiceRequest choice;
      // Id and name go in and come back as a pair, since ShowNames() and SaveToDefinition()
      // combine the two.
      choice.id = population ? m_subPopulation : m_weighting;
      choice.name = population ? m_subPopulationName : m_weightingName;
      if (m_services.runModal(d, GetSafeHwnd(), &choice) != IDOK) return;
      (population ? m_subPopulation : m_weighting) = choice.id;
      (population ? m_subPopulationName : m_weightingName) = choice.name;
      ShowNames();
    });
  }
  MapCommand(IDC_MERGING, [this] {
    if (!m_services.Has(kMergeDialog)) return;
    CTypeFusion copy = *m_merge;
    if (m_services.runModal(kMergeDialog, GetSafeHwnd(), &copy) == IDOK) *m_merge = copy;
  });
}

CTitlePane::~CTitlePane() = default;

bool CTitlePane::OnInitDialog() {
  CDialog::OnInitDialog();
  // Buttons whose dialog does not exist yet are greyed.
  EnableItem(IDC_PRESENTATION, m_services.Has(kPresentationDialog));
  EnableItem(IDC_CHOOSE_SUBPOPULATION, m_services.Has(kSubPopulationDialog));
  EnableItem(IDC_CHOOSE_WEIGHTING, m_services.Has(kWeightingDialog));
  if (GetDlgItem(IDC_MERGING)) EnableItem(IDC_MERGING, m_services.Has(kMergeDialog));
  ShowNames();
  return false;
}

// A negative id means no choice and wins over a name still stored: id -1 with the name "Men" shows
// the text for all interviews. An empty name is treated alike.
void CTitlePane::ShowNames() {
  SetDlgItemText(IDC_SUBPOPULATION, m_subPopulation < 0 || m_subPopulationName.empty()
                                        ? DlgStr(kStrAllInterviews)
                                        : m_subPopulationName);
  SetDlgItemText(IDC_WEIGHTING, m_weighting < 0 || m_weightingName.empty() ? DlgStr(kStrNoWeighting)
                                                                           : m_weightingName);
}

// Only the title passes through the exchange. The two names are written by ShowNames(), so a
// reload has to call both.
void CTitlePane::DoDataExchange(platform::ui::CDataExchange& dx) {
  platform::ui::DDX_Text(dx, IDC_TITLE, m_title);
}

void CTitlePane::LoadFromDefinition(const CTraitement& d) {
  m_title = d.m_title;
  m_presentation = d.m_presentation;
  *m_merge = d.m_mergeOptions;
  m_level = d.m_levelIndex;
  m_subPopulation = d.m_subPopulationId;
  m_weighting = d.m_weightingId;
  m_subPopulationName = d.m_subPopulationName;
  m_weightingName = d.m_weightingName;
  // The pane can be loaded before its window exists; OnInitDialog() then shows the names.
  if (GetSafeHwnd()) {
    UpdateData(false);
    ShowNames();
  }
}

void CTitlePane::SaveToDefinition(CTraitement& d) {
  // Fetches a title typed since the last exchange; without a window the member is already current.
  if (GetSafeHwnd()) UpdateData(true);
  d.m_title = m_title;
  d.m_presentation = m_presentation;
  d.m_mergeOptions = *m_merge;
  d.m_subPopulationId = m_subPopulation;
  d.m_weightingId = m_weighting;
  // The definition stores the standard text for a negative id, so it does not keep the name of an
  // earlier choice.
  d.m_subPopulationName = m_subPopulation < 0 ? DlgStr(kStrAllInterviews) : m_subPopulationName;
  d.m_weightingName = m_weighting < 0 ? DlgStr(kStrNoWeighting) : m_weightingName;
  d.m_levelIndex = m_level;
}

// ---- list panes ----

CListPane::CListPane(CDialogTemplate dialogTemplate, wxWindow* parent)
    : CDialog(std::move(dialogTemplate), parent) {
  MapCommand(IDC_UP, [this] { Move(-1); });
  MapCommand(IDC_DOWN, [this] { Move(1); });
  for (int id : {IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, IDC_SHADED})
    MapCommand(id, [this, id] { ApplyStyle(id); });
}

CListPane::~CListPane() = default;

// Called from the derived destructors. Tearing down the list can raise focus and selection events,
// whose handlers make virtual calls; m_closing is set first so that ShowFocusedStyles() ignores
// them. In the base destructor it would be too late, as the derived overrides are gone by then.
void CListPane::CloseWindow() {
  m_closing = true;
  DestroyWindow();
}

bool CListPane::OnInitDialog() {
  CDialog::OnInitDialog();
  BindListKeys();
  ShowFocusedStyles();
  return false;
}

// Gives the first row highlighted in the control, or -1. This highlight is not the tick: the tick
// is SFlags::selected and survives when the highlight moves on.
int CListPane::FirstHighlighted() const {
  return static_cast<int>(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

void CListPane::BindListKeys() {
  List()->Bind(wxEVT_KEY_DOWN, &CListPane::OnListKey, this);
  List()->Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent& e) {
    e.Skip();
    ShowFocusedStyles();
  });
  List()->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    e.Skip();
    ShowFocusedStyles();
  });
  // An empty caption is refused.
  List()->Bind(wxEVT_LIST_END_LABEL_EDIT, [](wxListEvent& e) {
    if (!e.IsEditCancelled() && e.GetLabel().empty())
      e.Veto();
    else
      e.Skip();
  });
}

// Makes the four boxes mirror the focused row. With no focused row, or one beyond the current
// rows, they are cleared. SetValue() raises no checkbox event in wxWidgets, so showing a row does
// not run ApplyStyle() on it.
void CListPane::ShowFocusedStyles() {
  if (m_closing) return;
  const long focused = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  const bool any = focused >= 0 && focused < RowCount();
  const SFlags f =
      any ? FlagsAt(static_cast<int>(focused)) : SFlags{false, false, false, false, false};
  const std::pair<int, bool> checks[] = {{IDC_BOLD, f.bold},
                                         {IDC_ITALIC, f.italic},
                                         {IDC_UNDERLINE, f.underline},
                                         {IDC_SHADED, f.shaded}};
  for (const auto& [id, on] : checks)
    if (auto* box = Item<wxCheckBox>(id)) box->SetValue(on);
}

// Gives the box's new state to the highlighted rows. With rows 2 and 5 highlighted and Bold
// switched on, both turn bold, even if one already was, and keep their other flags. With nothing
// highlighted no change is reported.
void CListPane::ApplyStyle(int checkId) {
  auto* box = Item<wxCheckBox>(checkId);
  if (!box) return;
  const bool on = box->GetValue();
  bool any = false;
  for (long row = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = List()->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    // Reads the whole set and writes it back with one flag altered, because SetFlagsAt()
    // overwrites the tick and the four styles together.
    SFlags f = FlagsAt(static_cast<int>(row));
    if (checkId == IDC_BOLD) f.bold = on;
    if (checkId == IDC_ITALIC) f.italic = on;
    if (checkId == IDC_UNDERLINE) f.underline = on;
    if (checkId == IDC_SHADED) f.shaded = on;
    SetFlagsAt(static_cast<int>(row), f);
    List()->RefreshItem(row);
    any = true;
  }
  if (any) Changed();
}

void CListPane::Move(int by) {
  const int row = FirstHighlighted();
  if (row < 0 || !MoveRow(row, by)) {
    wxBell();
    return;
  }
  Changed();
}

// Keys handled here are not skipped, so the list does not act on them a second time; the rest
// reach it at the end. Space toggles the tick of the first highlighted row, unlike the Alt
// letters, which restyle the whole highlight.
void CListPane::OnListKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.GetModifiers() == wxMOD_NONE && key == WXK_SPACE) {
    const int row = FirstHighlighted();
    if (row < 0) return;
    SFlags f = FlagsAt(row);
    f.selected = !f.selected;
    SetFlagsAt(row, f);
    List()->RefreshItem(row);
    Changed();
    return;
  }
  if (event.GetModifiers() == wxMOD_NONE && key == WXK_F2) {
    if (const int row = FirstHighlighted(); row >= 0) List()->EditLabel(row);
    return;
  }
  if (event.GetModifiers() == wxMOD_ALT) {
    if (key == WXK_UP || key == WXK_DOWN) {
      Move(key == WXK_UP ? -1 : 1);
      return;
    }
    const std::pair<int, int> styles[] = {
        {'B', IDC_BOLD}, {'I', IDC_ITALIC}, {'U', IDC_UNDERLINE}, {'S', IDC_SHADED}};
    for (const auto& [letter, id] : styles)
      if (key == letter) {
        if (auto* box = Item<wxCheckBox>(id)) {
          // The box is switched by code, which raises no event, hence the direct call to
          // ApplyStyle().
          box->SetValue(!box->GetValue());
          ApplyStyle(id);
        }
        return;
      }
  }
  event.Skip();
}

// ---- calculations pane ----

CCalculationListPane::CCalculationListPane(CEtude& study, int kind, wxWindow* parent,
                                           bool secondList)
    : CListPane(ListTemplate(IDD, IDC_LIST), parent), m_secondList(secondList) {
  // The items are the pane's own list, filled by the study. A kind other than 1, 2, 3 or 6 leaves
  // it empty, and Validate() then fails.
  switch (kind) {
    case 1:
      study.GetCountCalculations(m_items);
      break;
    case 2:
      study.GetDefaultCalculations(m_items);
      break;
    case 3:
      study.GetStatisticsCalculations(m_items);
      break;
    case 6:
      study.GetCrossStatisticsCalculations(m_items);
      break;
    default:
      break;
  }
}

// The window goes while m_items still exists, since the list control works on a pointer to it.
CCalculationListPane::~CCalculationListPane() { CloseWindow(); }

wxWindow* CCalculationListPane::CreateCustomControl(const CDialogControl& control,
                                                    wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new CCalculationCheckList(parent, WxIdOf(IDC_LIST));
  RegisterControl(IDC_LIST, m_list);
  return m_list;
}

bool CCalculationListPane::OnInitDialog() {
  CListPane::OnInitDialog();
  m_list->SetItems(&m_items);
  m_list->m_changed = [this] { Changed(); };
  return false;
}

wxListCtrl* CCalculationListPane::List() const { return m_list; }
int CCalculationListPane::RowCount() const { return m_list ? m_list->RowCount() : 0; }

CListPane::SFlags CCalculationListPane::FlagsAt(int row) const {
  const CCalcul& c = m_list->ItemAt(row);
  return {c.m_selected != 0, c.m_bold != 0, c.m_italic != 0, c.m_underline != 0, c.m_shaded != 0};
}

void CCalculationListPane::SetFlagsAt(int row, const SFlags& f) {
  CCalcul& c = m_list->ItemAt(row);
  c.m_selected = f.selected;
  c.m_bold = f.bold;
  c.m_italic = f.italic;
  c.m_underline = f.underline;
  c.m_shaded = f.shaded;
}

bool CCalculationListPane::MoveRow(int row, int by) { return m_list->MoveRow(row, by); }

// Ticks, styles and orders the items as the definition has them. With items 10, 20, 30 and a
// definition of 30, 10, the index order goes from 0,1,2 to 2,0,1: the rows become 30, 10, 20, with
// the unticked item last.
void CCalculationListPane::LoadFromDefinition(const CTraitement& d) {
  const Calculs& list = m_secondList ? d.m_secondCalculations : d.m_calculations;
  for (auto& item : m_items) item->m_selected = 0;
  // Each calculation of the definition goes to its place, styled; unknown codes are skipped.
  std::vector<int> order(m_items.size());
  std::iota(order.begin(), order.end(), 0);
  std::size_t at = 0;
  for (const auto& c : list) {
    if (!c) continue;
    // Starting at the first unplaced entry keeps a code repeated in the definition from claiming
    // the same item twice.
    auto found = std::find_if(
        order.begin() + static_cast<std::ptrdiff_t>(at), order.end(),
        [&](int i) { return m_items[static_cast<std::size_t>(i)]->m_code == c->m_code; });
    if (found == order.end()) continue;
    CCalcul& item = *m_items[static_cast<std::size_t>(*found)];
    item.m_selected = 1;
    item.m_bold = c->m_bold;
    item.m_italic = c->m_italic;
    item.m_underline = c->m_underline;
    item.m_shaded = c->m_shaded;
    // Rotating instead of swapping keeps the entries not yet placed in their former order.
    std::rotate(order.begin() + static_cast<std::ptrdiff_t>(at), found, found + 1);
    ++at;
  }
  // Ticks and styles are set by now; the row order belongs to the control and needs it to exist.
  if (!m_list) return;
  m_list->SetItems(&m_items);
  for (std::size_t row = 0; row < order.size(); ++row) {
    // Bubble each row to its place.
    int current = -1;
    // Rows above this one are already right, so the item sits here or lower and needs upward moves
    // only.
    for (int r = 0; r < m_list->RowCount(); ++r)
      if (m_list->IndexAt(r) == order[row]) current = r;
    while (current > static_cast<int>(row) && m_list->MoveRow(current, -1)) --current;
  }
}

// Stores copies of the ticked items in display order, so the pane keeps its own.
void CCalculationListPane::SaveToDefinition(CTraitement& d) {
  Calculs chosen;
  for (int row = 0; row < RowCount(); ++row)
    if (m_list->ItemAt(row).m_selected)
      chosen.push_back(std::make_unique<CCalcul>(m_list->ItemAt(row)));
  if (m_secondList)
    d.SetSecondCalculations(chosen);
  else
    d.SetCalculations(chosen);
}

bool CCalculationListPane::HasSelection() const {
  return std::any_of(m_items.begin(), m_items.end(),
                     [](const auto& c) { return c->m_selected != 0; });
}

bool CCalculationListPane::Validate() {
  if (HasSelection()) return true;
  AfxMessageBox(DlgStr(kStrNoCalculation), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

// ---- responses pane ----

CResponseListPane::CResponseListPane(CEtude& study, CQuestionAna& question, int totalChoice,
                                     bool addTotal, wxWindow* parent)
    : CListPane(ListTemplate(IDD, IDC_LIST), parent), m_question(question) {
  question.BuildResponseList(m_items, true);
  if (addTotal)
    if (const CModaliteAna* total = study.GetTotalModalite(totalChoice)) {
      // The total line counts what the table's total will: the answers of
      // every response listed (the interviews, or the mentions of a
      // multiple), the interviews never asked left out.
      int count = 0;
      // Counts of 40 and 35 plus 5 under the empty code give a total of 75.
      for (const auto& response : m_items)
        if (response->GetCode() != nuv::kCodeEmpty) count += response->m_count;
      auto line = std::make_unique<CModaliteAna>(*total);
      line->m_count = count;
      m_items.push_back(std::move(line));
    }
}

CResponseListPane::~CResponseListPane() { CloseWindow(); }

void CResponseListPane::AddStatisticLines(CEtude& study) {
  Calculs statistics;
  study.GetStatisticsCalculations(statistics);
  for (const auto& s : statistics) {
    auto line = std::make_unique<CModaliteAna>(&study);
    line->SetCode(s->m_code);
    line->SetCaption(s->m_caption);
    // Marks the line as a calculation, because its code may equal that of a response;
    // LoadFromDefinition() compares both.
    line->m_calculation = true;
    line->m_ticked = s->m_selected != 0;
    m_items.push_back(std::move(line));
  }
}

wxWindow* CResponseListPane::CreateCustomControl(const CDialogControl& control, wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new CListeModalites(parent, WxIdOf(IDC_LIST));
  RegisterControl(IDC_LIST, m_list);
  return m_list;
}

bool CResponseListPane::OnInitDialog() {
  m_list->Init(&m_items);
  CListPane::OnInitDialog();
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
  // A tick clicked in the list, and a caption edited, once the list has taken it.
  platform::ui::BindMessage(*GetSafeHwnd(), CListeModalites::kMessageChanged,
                            [this](platform::ui::WPARAM, platform::ui::LPARAM) {
                              Changed();
                              return 0;
                            });
  // Handlers bound later run first, so this one sees the event before the base's and must skip it
  // for an empty caption to be vetoed there. Changed() is deferred with CallAfter() because the
  // list takes the new text after the event.
  m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
    e.Skip();
    if (!e.IsEditCancelled() && !e.GetLabel().empty())
      GetSafeHwnd()->CallAfter([this] { Changed(); });
  });
  return false;
}

void CResponseListPane::Changed() {
  if (m_onChanged) m_onChanged();
}

wxListCtrl* CResponseListPane::List() const { return m_list; }
int CResponseListPane::RowCount() const {
  return m_list ? static_cast<int>(m_list->Rows().size()) : 0;
}
std::vector<int> CResponseListPane::RowOrder() const {
  return m_list ? m_list->Rows() : std::vector<int>{};
}

CListPane::SFlags CResponseListPane::FlagsAt(int row) const {
  // After a sort or a move the row number and the item's index differ, hence the lookup.
  const CModaliteAna& r = *m_items[static_cast<std::size_t>(m_list->GetResponseIndex(row))];
  return {r.m_ticked, r.m_bold, r.m_italic, r.m_underline, r.m_shaded};
}

void CResponseListPane::SetFlagsAt(int row, const SFlags& f) {
  CModaliteAna& r = *m_items[static_cast<std::size_t>(m_list->GetResponseIndex(row))];
  r.m_ticked = f.selected;
  r.m_bold = f.bold;
  r.m_italic = f.italic;
  r.m_underline = f.underline;
  r.m_shaded = f.shaded;
}

// Swaps two entries of the display order; the items stay put. In a list of 5, row 4 moved by 1
// would land on 5 and is refused, as is row 0 moved by -1.
bool CResponseListPane::MoveRow(int row, int by) {
  const int to = row + by;
  if (row < 0 || to < 0 || row >= RowCount() || to >= RowCount()) return false;
  std::vector<int> rows = m_list->Rows();
  std::swap(rows[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(to)]);
  m_list->SetRows(std::move(rows));
  // The highlight goes with the response, so that repeated moves carry the same one on.
  m_list->SetItemState(row, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->SetItemState(to, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(to);
  return true;
}

// Column 0 sorts by caption without regard to case, column 1 by count with the largest first, and
// other columns restore the original order, since the entries are indexes. The stable sort keeps
// ties as they stood: sorting by caption and then by count lists equal counts alphabetically.
void CResponseListPane::SortBy(int column) {
  std::vector<int> rows = m_list->Rows();
  auto item = [&](int i) -> const CModaliteAna& { return *m_items[static_cast<std::size_t>(i)]; };
  if (column == 0)
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
      return CaseFolded(item(a).GetCaption()) < CaseFolded(item(b).GetCaption());
    });
  else if (column == 1)
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return item(a).m_count > item(b).m_count; });
  else
    std::sort(rows.begin(), rows.end());
  m_list->SetRows(std::move(rows));
}

// Works as in the calculations pane, on the control's own order. If the definition's lines match
// entries 2 and then 0 of 0,1,2,3, the order becomes 2,0,1,3 and entries 1 and 3 lose their tick.
// Without lines for the dimension nothing changes.
void CResponseListPane::LoadFromDefinition(CTraitement& d, int dimension) {
  const Lines* lines = d.GetLines(dimension);
  if (!lines || !m_list) return;
  std::vector<int> rows = m_list->Rows();
  std::size_t at = 0;
  for (const auto& line : *lines) {
    if (!line) continue;
    // Separates statistic lines from responses that carry the same code.
    const bool calculation = dynamic_cast<const CCalcul*>(line.get()) != nullptr;
    auto found =
        std::find_if(rows.begin() + static_cast<std::ptrdiff_t>(at), rows.end(), [&](int i) {
          const CModaliteAna& r = *m_items[static_cast<std::size_t>(i)];
          return r.GetCode() == line->m_code && r.m_calculation == calculation;
        });
    if (found == rows.end()) continue;
    CModaliteAna& r = *m_items[static_cast<std::size_t>(*found)];
    r.m_ticked = true;
    r.m_bold = line->m_bold != 0;
    r.m_italic = line->m_italic != 0;
    r.m_underline = line->m_underline != 0;
    r.m_shaded = line->m_shaded != 0;
    std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(at), found, found + 1);
    ++at;
  }
  // Entries from this position on were not matched by the definition; if none matched, this clears
  // every tick.
  for (std::size_t i = at; i < rows.size(); ++i)
    m_items[static_cast<std::size_t>(rows[i])]->m_ticked = false;
  m_list->SetRows(std::move(rows));
}

// Takes the ticked lines in display order, as copies. The order comes from the control, which must
// therefore exist.
void CResponseListPane::SaveToDefinition(CTraitement& d, int dimension) {
  std::vector<std::unique_ptr<CModaliteAna>> chosen;
  for (int i : m_list->Rows())
    if (m_items[static_cast<std::size_t>(i)]->m_ticked)
      chosen.push_back(std::make_unique<CModaliteAna>(*m_items[static_cast<std::size_t>(i)]));
  d.SetLines(&m_question, chosen, dimension);
}

// A ticked total or statistic line is enough to pass.
bool CResponseListPane::Validate() {
  if (std::any_of(m_items.begin(), m_items.end(), [](const auto& r) { return r->m_ticked; }))
    return true;
  AfxMessageBox(DlgStr(kStrNoItem), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

}  // namespace zizuzoz
