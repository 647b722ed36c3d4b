/*
 * Loads, orders and styles the items of a regrouping, then writes them to a table definition. The
 * constructor fills m_items from the entry's regrouping and counts the interviews. OnInitDialog
 * then hands the array to the list, which keeps its own row order as indexes into it, so code that
 * replaces the array has to attach it again. SortBy and SaveToDefinition therefore read through
 * the list's rows instead of running over m_items. Counting and saving both use the source
 * question, not the regrouped entry.
 */
#include "analysis/dialogs/RegroupPane.h"

#include <wx/checkbox.h>
#include <wx/utils.h>

#include <algorithm>
#include <string>

#include "analysis/compute/LecteurDonnees.h"
#include "analysis/dialogs/DialogRules.h"
#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/RegroupListCtrl.h"
#include "analysis/study/Etude.h"
#include "analysis/study/QuestionAna.h"
#include "analysis/tables/Traitement.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

using platform::ui::CtrlKind;

// The list is declared Custom because CreateCustomControl has to build it as a CRegroupListCtrl.
platform::ui::CDialogTemplate RegroupTemplate() {
  using P = CRegroupPane;
  return {P::IDD,
          "",
          335,
          88,
          false,
          true,
          {{P::IDC_LIST, CtrlKind::Custom, "", 0, 0, 250, 86},
           {P::IDC_UP, CtrlKind::Button, DlgStr(kStrUp), 256, 0, 44, 14},
           {P::IDC_DOWN, CtrlKind::Button, DlgStr(kStrDown), 256, 16, 44, 14},
           {P::IDC_BOLD, CtrlKind::CheckBox, DlgStr(kStrBold), 256, 36, 76, 10},
           {P::IDC_ITALIC, CtrlKind::CheckBox, DlgStr(kStrItalic), 256, 48, 76, 10},
           {P::IDC_UNDERLINE, CtrlKind::CheckBox, DlgStr(kStrUnderline), 256, 60, 76, 10},
           {P::IDC_SHADED, CtrlKind::CheckBox, DlgStr(kStrShaded), 256, 72, 76, 10}}};
}

// Lower case for comparing captions: "apple" then sorts before "Bread", although the byte of "B"
// (66) is below that of "a" (97). The comparison itself still goes by UTF-8 bytes, so "é" comes
// after "z".
std::string Folded(const std::string& text) { return wxString::FromUTF8(text).Lower().utf8_string(); }

}  // namespace

namespace {

// The questionnaire question a regrouped entry counts from.
CQuestionAna* SourceOf(CEtude& study, const CQuestionAna& entry) {
  const auto* recode = dynamic_cast<const CRecodageModalite*>(entry.GetRecodage());
  // The cast also gives null for a recoding of another kind; such an entry counts from itself,
  // like one without a recoding.
  if (!recode) return const_cast<CQuestionAna*>(&entry);
  // The code alone does not decide: an entry with a recoding of its own is passed over, so the
  // result is the plain question.
  for (int i = 0; i < study.GetQuestionCount(); ++i)
    if (CQuestionAna* q = study.GetQuestionAt(i);
        q->GetCodeQuestion() == recode->m_questionCode && !q->GetRecodage())
      return q;
  // Callers test for null: the pane falls back on the entry, and BuildGroupItemList leaves out the
  // counting.
  return nullptr;
}

// Each item's interviews over all interviews, without weighting.
void CountGroupItems(CEtude& study, const CQuestionAna& source, GroupItems& items) {
  // CountRegrouped wants a whole regrouping, so the items are copied into a temporary one. The
  // indexes it returns are then used on the caller's array, which must keep the same order.
  CRecodageModalite recode(&study);
  CopyGroupItems(recode.m_items, items);
  CLecteurDonnees reader(study);
  // A total and its members lie at different depths, so they get their counts from separate calls.
  for (int depth = 0; depth < recode.GetDepthCount(); ++depth) {
    std::vector<double> counts;
    double base = 0, total = 0;
    SMessage error;
    // A failure ends the counting silently; the depths already done keep their new counts.
    if (!reader.CountRegrouped(source, recode, depth, counts, base, total, 0, -1, -1, error)) return;
    // n is a position within this depth, not an item index; GetItemAtDepth translates it, and a
    // result outside the array is skipped. The cast drops any fraction of the count.
    for (int n = 0; n < static_cast<int>(counts.size()); ++n) {
      const int item = recode.GetItemAtDepth(n, depth);
      if (item >= 0 && item < static_cast<int>(items.size()))
        items[static_cast<std::size_t>(item)]->m_count =
            static_cast<std::int32_t>(counts[static_cast<std::size_t>(n)]);
    }
  }
}

}  // namespace

void BuildGroupItemList(CEtude& study, const CQuestionAna& question, GroupItems& out,
                        bool withCounts) {
  out.clear();
  const auto* recode = dynamic_cast<const CRecodageModalite*>(question.GetRecodage());
  if (!recode) return;
  CopyGroupItems(out, recode->m_items);
  if (const CQuestionAna* source = SourceOf(study, question); withCounts && source)
    CountGroupItems(study, *source, out);
}

// m_question becomes the source question, or the entry itself when no source is found.
// BuildGroupItemList still gets the entry, because the regrouping hangs on it. The mapped commands
// use m_list, which stays null until CreateCustomControl has run.
CRegroupPane::CRegroupPane(CEtude& study, CQuestionAna& question, wxWindow* parent)
    : CDialog(RegroupTemplate(), parent),
      m_study(study),
      m_question(SourceOf(study, question) ? *SourceOf(study, question) : question) {
  BuildGroupItemList(study, question, m_items, true);
  MapCommand(IDC_UP, [this] { Move(true); });
  MapCommand(IDC_DOWN, [this] { Move(false); });
  for (int id : {IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, IDC_SHADED})
    MapCommand(id, [this, id] { ApplyStyle(id, false); });
}

CRegroupPane::~CRegroupPane() = default;

wxWindow* CRegroupPane::CreateCustomControl(const platform::ui::CDialogControl& control,
                                            wxWindow* parent) {
  if (control.id != IDC_LIST) return CDialog::CreateCustomControl(control, parent);
  m_list = new CRegroupListCtrl(parent, WxIdOf(IDC_LIST));
  // Without this style EditLabel could not open the caption for F2.
  m_list->SetWindowStyleFlag(m_list->GetWindowStyleFlag() | wxLC_EDIT_LABELS);
  RegisterControl(IDC_LIST, m_list);
  return m_list;
}

bool CRegroupPane::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list->Attach(&m_items);
  m_list->Bind(wxEVT_KEY_DOWN, &CRegroupPane::OnListKey, this);
  m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { SortBy(e.GetColumn()); });
  // The checks show the focused row while ApplyStyle writes to the selected ones, so they are
  // refreshed on changes of either.
  for (auto type : {wxEVT_LIST_ITEM_FOCUSED, wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED})
    m_list->Bind(type, [this](wxListEvent& e) {
      e.Skip();
      ShowFocusedStyles();
    });
  m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
    const long row = e.GetIndex();
    if (e.IsEditCancelled() || row < 0 || row >= m_list->RowCount()) return;
    const std::string text = e.GetLabel().utf8_string();
    // An empty caption is refused: the item keeps its own.
    if (text.empty()) {
      e.Veto();
      return;
    }
    // The row is drawn from its item, so the text is stored there first and the row redrawn after.
    m_list->ItemAt(static_cast<int>(row)).SetCaption(text);
    m_list->RefreshItem(row);
  });
  ShowFocusedStyles();
  return false;
}

// A key handled here returns without Skip and does not reach the list; Alt with another letter
// falls through to Skip. Key-down events give letters in upper case, so 'B' matches with or
// without Shift.
void CRegroupPane::OnListKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_F2 && !event.HasAnyModifiers()) {
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row >= 0) m_list->EditLabel(row);
    return;
  }
  if (event.AltDown() && (key == WXK_UP || key == WXK_DOWN)) return Move(key == WXK_UP);
  if (event.AltDown()) {
    const int check = key == 'B' ? IDC_BOLD
                      : key == 'I' ? IDC_ITALIC
                      : key == 'U' ? IDC_UNDERLINE
                      : key == 'S' ? IDC_SHADED
                                   : 0;
    if (check) return ApplyStyle(check, true);
  }
  event.Skip();
}

// On a click the box already has its new state. SetValue sends no check event, so after a key the
// style is applied just once, by the code below. The selected rows take the state of the box and
// are not inverted one by one: with a bold and a plain row selected, switching the box on leaves
// both bold.
void CRegroupPane::ApplyStyle(int checkId, bool fromKey) {
  auto* box = Item<wxCheckBox>(checkId);
  if (!box) return;
  // A key switches the check as a click would.
  if (fromKey) box->SetValue(!box->GetValue());
  const bool on = box->GetValue();
  switch (checkId) {
    case IDC_BOLD: m_list->SetBold(on); break;
    case IDC_ITALIC: m_list->SetItalic(on); break;
    case IDC_UNDERLINE: m_list->SetUnderline(on); break;
    default: m_list->SetShaded(on); break;
  }
}

// With no focused row, or before the list exists, the four checks are cleared. SetValue raises no
// event, so showing a style does not apply it to the selection.
void CRegroupPane::ShowFocusedStyles() {
  const long row = m_list ? m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED) : -1;
  const CModaliteGroupe* item = row >= 0 && row < m_list->RowCount() ? &m_list->ItemAt(static_cast<int>(row)) : nullptr;
  const std::pair<int, bool> checks[] = {{IDC_BOLD, item && item->m_bold},
                                         {IDC_ITALIC, item && item->m_italic},
                                         {IDC_UNDERLINE, item && item->m_underline},
                                         {IDC_SHADED, item && item->m_shaded}};
  for (const auto& [id, on] : checks)
    if (auto* box = Item<wxCheckBox>(id)) box->SetValue(on);
}

void CRegroupPane::Move(bool up) {
  if (!(up ? m_list->MoveUp() : m_list->MoveDown())) wxBell();
}

void CRegroupPane::SortBy(int column) {
  // The rows as they stand, then sorted in place of the array.
  GroupItems rows;
  // Copied in row order, so that sorting starts from what is on screen, moved rows included.
  for (int r = 0; r < m_list->RowCount(); ++r)
    rows.push_back(std::make_unique<CModaliteGroupe>(m_list->ItemAt(r)));
  std::vector<int> depths;
  for (const auto& item : rows) depths.push_back(item->m_level);
  auto at = [&](int i) -> const CModaliteGroupe& { return *rows[static_cast<std::size_t>(i)]; };
  std::vector<int> order;
  if (column == 0)
    order = HierarchicalOrder(depths, [&](int a, int b) { return Folded(at(a).GetCaption()) < Folded(at(b).GetCaption()); });
  else if (column == 1)
    order = HierarchicalOrder(depths, [&](int a, int b) { return at(a).m_count > at(b).m_count; });
  else {
    // "Order": back to the regrouping's order, kept in the items' positions.
    std::vector<int> byPosition(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) byPosition[i] = static_cast<int>(i);
    std::vector<int> original(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) original[i] = m_list->ItemIndex(static_cast<int>(i));
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [&](int a, int b) { return original[static_cast<std::size_t>(a)] < original[static_cast<std::size_t>(b)]; });
    order = byPosition;
  }
  GroupItems sorted;
  // The order must name each row once: its pointer is moved out here, and a second mention would
  // add a null item.
  for (int i : order) sorted.push_back(std::move(rows[static_cast<std::size_t>(i)]));
  // This deletes the items the rows were read from, so Attach has to follow before the list is
  // used again.
  m_items = std::move(sorted);
  m_list->Attach(&m_items);
  m_list->Refresh();
}

// When the definition holds no items for this axis, those loaded by the constructor stay.
void CRegroupPane::LoadFromDefinition(const CTraitement& d, int dimension) {
  const CRecodageModalite* recode = d.GetRecode(dimension);
  if (!recode || recode->m_items.empty()) return;
  // The items as the table was defined: order, captions, styles.
  CopyGroupItems(m_items, recode->m_items);
  // The counts are computed again from the interviews instead of being taken from the definition.
  CountGroupItems(m_study, m_question, m_items);
  // A null list means the controls are not created yet; OnInitDialog will attach the items then.
  if (m_list) {
    m_list->Attach(&m_items);
    m_list->Refresh();
  }
}

void CRegroupPane::SaveToDefinition(CTraitement& d, int dimension) {
  // An empty pane writes nothing, so the definition keeps what it had.
  if (m_items.empty()) return;
  GroupItems rows;
  Responses lines;
  // Both arrays are filled in row order, so line k and regrouping item k describe the same row.
  // They are copies, and the pane keeps its own items.
  for (int r = 0; r < m_list->RowCount(); ++r) {
    rows.push_back(std::make_unique<CModaliteGroupe>(m_list->ItemAt(r)));
    lines.push_back(std::make_unique<CModaliteAna>(m_list->ItemAt(r)));
  }
  d.SetLines(&m_question, lines, dimension);
  d.SetRecode(&m_question, rows, dimension);
}

bool CRegroupPane::Validate() {
  if (!m_items.empty()) return true;
  AfxMessageBox(DlgStr(kStrNoItem), MB_OK | MB_ICONEXCLAMATION);
  return false;
}

}  // namespace zizuzoz
