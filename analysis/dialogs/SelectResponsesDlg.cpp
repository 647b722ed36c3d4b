/*
 * Hosts a responses pane inside a small dialog and returns an edited copy of the caller's response
 * list. Initialisation creates and places the pane, then carries the caller's ticks, styles and
 * order over to the pane's own items. OK lets the pane validate itself and copies its items in row
 * order into m_result, from which the caller takes them.
 */
#include "analysis/dialogs/SelectResponsesDlg.h"

#include <wx/listctrl.h>

#include <cstddef>

#include "analysis/dialogs/DialogStrings.h"
#include "analysis/dialogs/Panes.h"
#include "analysis/shell/ListeModalites.h"
#include "analysis/study/ModaliteAna.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"

namespace zizuzoz {

namespace {

constexpr int kMargin = 7;

platform::ui::CDialogTemplate SelectResponsesTemplate() {
  using platform::ui::CtrlKind;
  return {CSelectResponsesDlg::IDD,
          DlgStr(kStrResponsesSelectionCaption),
          349,
          122,
          false,
          false,
          {{IDOK, CtrlKind::Button, DlgStr(kStrOk), 236, 101, 50, 14, platform::ui::kCtrlDefault},
           {IDCANCEL, CtrlKind::Button, DlgStr(kStrCancel), 292, 101, 50, 14}}};
}

}  // namespace

// Only a reference to current is kept, so the caller's list must live until LoadTicks has read it.
CSelectResponsesDlg::CSelectResponsesDlg(CEtude& study, CQuestionAna& question, int totalChoice,
                                         const Responses& current, wxWindow* parent)
    : CDialog(SelectResponsesTemplate(), parent),
      m_study(study),
      m_question(question),
      m_totalChoice(totalChoice),
      m_current(current) {}

CSelectResponsesDlg::~CSelectResponsesDlg() { m_pane.reset(); }

bool CSelectResponsesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pane = std::make_unique<CResponseListPane>(m_study, m_question, m_totalChoice, true, GetSafeHwnd());
  m_pane->Create(GetSafeHwnd());
  wxWindow* pane = m_pane->GetSafeHwnd();
  // Dialog units depend on the window's font, so the size is converted with the pane and the
  // margin with the dialog.
  pane->SetSize(platform::ui::DialogToPixels(*pane, m_pane->GetTemplate().cx, m_pane->GetTemplate().cy));
  const wxSize margin = platform::ui::DialogToPixels(*GetSafeHwnd(), kMargin, kMargin);
  pane->Move(margin.x, margin.y);
  // The pane is created after the template's buttons and would otherwise come behind them in the
  // tab order.
  if (wxWindow* ok = GetDlgItem(IDOK)) pane->MoveBeforeInTabOrder(ok);
  LoadTicks();
  if (wxListCtrl* list = m_pane->List()) {
    SetInitialFocus(list);
    if (list->GetItemCount() > 0)
      list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  return false;
}

// The caller's responses are ticked with their styles and keep the caller's
// order among themselves; the question's other responses stay unticked in
// their own places.
void CSelectResponsesDlg::LoadTicks() {
  CListeModalites* list = m_pane->CheckList();
  if (!list) return;
  const auto& items = m_pane->Items();
  std::vector<int> rows = list->Rows();
  std::vector<bool> matched(items.size(), false);
  std::vector<int> chosenItems;
  for (const auto& chosen : m_current) {
    if (!chosen || !chosen->m_ticked) continue;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const CModaliteAna& r = *items[i];
      // Code and calculation must both agree, and an item is matched once only, so two chosen
      // responses with the same pair need two items.
      if (matched[i] || r.GetCode() != chosen->GetCode() || r.m_calculation != chosen->m_calculation) continue;
      matched[i] = true;
      CModaliteAna& item = *items[i];
      item.m_bold = chosen->m_bold;
      item.m_italic = chosen->m_italic;
      item.m_underline = chosen->m_underline;
      item.m_shaded = chosen->m_shaded;
      chosenItems.push_back(static_cast<int>(i));
      break;
    }
  }
  std::vector<std::size_t> slots;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const auto item = static_cast<std::size_t>(rows[row]);
    // Ticks are overwritten for matched and unmatched rows alike, so one the pane had set by
    // itself does not survive.
    items[item]->m_ticked = matched[item];
    if (matched[item]) slots.push_back(row);
  }
  // Only the ticked rows trade places. With rows 0,1,2,3 and items 3 then 1 chosen, the slots are
  // 1 and 3 and the rows become 0,3,2,1. This relies on each item having exactly one row.
  for (std::size_t k = 0; k < slots.size(); ++k) rows[slots[k]] = chosenItems[k];
  list->SetRows(std::move(rows));
}

void CSelectResponsesDlg::OnOK() {
  if (!m_pane || !m_pane->Validate()) return;
  m_result.clear();
  // Copies are made because the items stay with the pane, which is destroyed with the dialog.
  // Unticked responses are copied too.
  for (int i : m_pane->RowOrder())
    m_result.push_back(std::make_unique<CModaliteAna>(*m_pane->Items()[static_cast<std::size_t>(i)]));
  CDialog::OnOK();
}

}  // namespace zizuzoz
