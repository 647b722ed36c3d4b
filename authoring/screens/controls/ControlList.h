// CControlList: the screen's response list (element kind 8) and
// hierarchical filter list (kind 23), a virtual report list without header
// that asks its model for each row's text and box. A click or the space bar
// ticks the focused row; what changed goes to the parent as the screen's
// private messages (1039 chosen, 1040 added, 1041 removed; wParam the code,
// or the row in a filter list; lParam this control).
#pragma once

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include <memory>

#include "authoring/screens/controls/ResponseListModel.h"

namespace duvodi {

class CControlList : public wxListCtrl {
 public:
  enum : int { kResponseList = 8, kFilterList = 23 };
  CControlList(wxWindow* parent, int id, const wxRect& rect, int kind, bool multiple, bool sorted);

  CResponseListModel& Model() { return m_model; }
  CFilterListModel& FilterModel() { return m_filter; }
  int GetKind() const { return m_kind; }
  // Shows the model's rows again after the model changed.
  void Refresh();
  // A click or the space bar on `row`, as the user makes it.
  void ToggleRow(int row);

 protected:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;

 private:
  void OnMouseDown(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  int m_kind;
  CResponseListModel m_model;
  CFilterListModel m_filter;
  std::unique_ptr<wxImageList> m_images;
};

}  // namespace duvodi
