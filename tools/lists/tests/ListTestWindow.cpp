/*
 * Fills a list with twelve generated rows, keeps them sorted by the list's current sort column and
 * records the events the list sends. The texts also live in m_rows, and each item's data is its
 * index there, which sorting and label edits both go through. m_rows therefore must keep its order
 * while the list reorders its items.
 */
#include "tools/lists/tests/ListTestWindow.h"

#include <wx/sizer.h>

#include "tools/lists/CompareNatural.h"

namespace nuvtest {

CListTestWindow::CListTestWindow()
    : wxFrame(nullptr, wxID_ANY, "Assert summary", wxPoint(0, 0), wxSize(640, 360)) {
  m_list = new nuvratools::CListCtrlEx(this, kListId, wxDefaultPosition, wxDefaultSize,
                                       wxLC_EDIT_LABELS);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_list, 1, wxEXPAND);
  SetSizer(sizer);
  const char* headers[] = {"Assert", "Question", "Interviews", "Message"};
  const int widths[] = {110, 90, 80, 150};
  for (int c = 0; c < 4; ++c) {
    m_list->InsertColumn(c, headers[c], c == 2 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                         widths[c]);
    if (c > 0) m_list->Base().EnableColumnHiding(c, true);
  }
  m_list->SetExtendedStyle(nuvratools::kExCheckBoxes | nuvratools::kExFullRowSelect |
                           nuvratools::kExLabelTip);
  const char* messages[] = {"Age out of range",
                            "Missing answer to the screener question of the household",
                            "Code not in list", "Routing skipped"};
  for (int i = 0; i < 12; ++i) {
    // 7 and 12 share no factor, so n takes 1 to 12 once each, out of order: i = 0, 1, 2 give 1, 8,
    // 3.
    const int n = (i * 7) % 12 + 1;
    m_rows.push_back({"item" + std::to_string(n), "Q" + std::to_string(100 - n * 3),
                      std::to_string((n * 37) % 200), messages[n % 4]});
    const long row = m_list->InsertItem(i, wxString::FromUTF8(m_rows.back()[0]));
    for (int c = 1; c < 4; ++c) m_list->SetItemText(row, c, wxString::FromUTF8(m_rows.back()[c]));
    m_list->SetItemData(row, i);
  }
  // SortNow only reads the sort column, so the list must have updated it before this event
  // arrives.
  Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    clickedColumns.push_back(e.GetColumn());
    SortNow();
  });
  // The layout of the last session, and its sort.
  m_list->Base().ReadColumnState("Lists", "AssertSummary");
  SortNow();
  Bind(wxEVT_LIST_ITEM_CHECKED, [this](wxListEvent& e) { checkedItems.push_back(e.GetIndex()); });
  Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
    edits.push_back(e.IsEditCancelled() ? "<cancelled>" : e.GetLabel().utf8_string());
    if (refuseEdits) e.Veto();
    // After a sort the item's position no longer matches m_rows, so its data finds the row; later
    // sorts then compare the new label.
    if (!e.IsEditCancelled() && !refuseEdits)
      m_rows[m_list->GetItemData(e.GetIndex())][0] = e.GetLabel().utf8_string();
  });
}

// The sort column is one-based and negative for descending: -3 compares column 2 and flips the
// result, while 0 leaves the order alone.
void CListTestWindow::SortNow() {
  const int sort = m_list->Base().GetSortColumn();
  if (sort == 0) return;
  m_list->SortItems(
      [this, sort](std::intptr_t a, std::intptr_t b, std::intptr_t c) {
        const int r = nuvratools::CompareNatural(m_rows[a][c], m_rows[b][c], true);
        return sort < 0 ? -r : r;
      },
      std::abs(sort) - 1);
}

// The list is a child window, destroyed only in the base destructor, so it still exists here.
CListTestWindow::~CListTestWindow() { m_list->Base().WriteColumnState("Lists", "AssertSummary"); }

}  // namespace nuvtest
