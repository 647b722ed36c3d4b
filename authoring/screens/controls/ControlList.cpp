/*
 * Shows the rows of a response list or a filter list out of one of two models, picked by m_kind,
 * and turns clicks and the space bar into ticks. Both input handlers end in ToggleRow, which
 * changes the model, repaints and then sends the model's messages to the parent. The control
 * stores no rows itself: being virtual, it calls OnGetItemText and OnGetItemImage while painting,
 * so Refresh must run after the number of rows changes.
 */
#include "authoring/screens/controls/ControlList.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace {

// The 16 x 16 boxes of the list: empty, and with a tick of our own drawing.
wxBitmap BoxBitmap(bool ticked) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW)));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(1, 1, 14, 14);
  if (ticked) {
    dc.SetPen(wxPen(*wxBLACK, 2));
    dc.DrawLine(4, 8, 7, 11);
    dc.DrawLine(7, 11, 12, 4);
  }
  // The bitmap has to leave the DC before it is handed out, or the drawing may not be complete in
  // it.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

CControlList::CControlList(wxWindow* parent, int id, const wxRect& rect, int kind, bool multiple, bool sorted)
    : wxListCtrl(parent, id, rect.GetPosition(), rect.GetSize(),
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_SUNKEN),
      m_kind(kind),
      m_model(multiple, sorted),
      m_images(std::make_unique<wxImageList>(16, 16, true, 2)) {
  // The order fixes the image indices: 0 is the empty box and 1 the ticked one, as OnGetItemImage
  // returns them for a filter list.
  m_images->Add(BoxBitmap(false));
  m_images->Add(BoxBitmap(true));
  // SetImageList leaves ownership with the caller, so m_images has to keep the pictures while the
  // list paints.
  SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  AppendColumn(wxString(), wxLIST_FORMAT_LEFT, std::max(rect.width - 5, 10));
  // The list's inner window hands its mouse and keys to the list first.
  Bind(wxEVT_LEFT_DOWN, &CControlList::OnMouseDown, this);
  // The second press of a double click is a click too.
  Bind(wxEVT_LEFT_DCLICK, &CControlList::OnMouseDown, this);
  Bind(wxEVT_KEY_DOWN, &CControlList::OnKeyDown, this);
}

void CControlList::Refresh() {
  const long rows = m_kind == kFilterList ? static_cast<long>(m_filter.GetTexts().size()) : m_model.GetRowCount();
  SetItemCount(rows);
  if (m_kind != kFilterList && m_model.GetFocusedRow() >= 0 && m_model.GetFocusedRow() < rows) {
    SetItemState(m_model.GetFocusedRow(), wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                 wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    EnsureVisible(m_model.GetFocusedRow());
  }
  // Qualified, since a plain Refresh() here would call this method again without end.
  wxListCtrl::Refresh();
}

wxString CControlList::OnGetItemText(long item, long) const {
  if (m_kind == kFilterList) {
    const auto& texts = m_filter.GetTexts();
    return item >= 0 && item < static_cast<long>(texts.size()) ? wxString::FromUTF8(texts[static_cast<std::size_t>(item)])
                                                               : wxString();
  }
  return wxString::FromUTF8(m_model.RowText(static_cast<int>(item)));
}

int CControlList::OnGetItemImage(long item) const {
  if (m_kind == kFilterList) return m_filter.GetMarked() == item ? 1 : 0;
  return m_model.RowImage(static_cast<int>(item));
}

void CControlList::ToggleRow(int row) {
  using platform::ui::SendMessage;
  if (m_kind == kFilterList) {
    if (row < 0 || row >= static_cast<int>(m_filter.GetTexts().size())) return;
    const auto message = m_filter.ToggleRow(row);
    wxListCtrl::Refresh();
    SendMessage(GetParent(), static_cast<unsigned>(message.m_id), static_cast<platform::ui::WPARAM>(message.m_value),
                platform::ui::ToLParam(this));
    return;
  }
  const auto messages = m_model.ToggleRow(row);
  wxListCtrl::Refresh();
  // Paints the new ticks at once, before the parent starts on the messages.
  Update();
  for (const auto& m : messages)
    SendMessage(GetParent(), static_cast<unsigned>(m.m_id), static_cast<platform::ui::WPARAM>(m.m_value),
                platform::ui::ToLParam(this));
}

void CControlList::OnMouseDown(wxMouseEvent& event) {
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  // Skipped even when no row was hit, so the list's own handling goes on; below the last row
  // HitTest gives -1 and nothing is ticked.
  event.Skip();
  if (row < 0) return;
  // The list selects and focuses the row first; the tick follows.
  CallAfter([this, row] { ToggleRow(static_cast<int>(row)); });
}

void CControlList::OnKeyDown(wxKeyEvent& event) {
  // The space bar is kept from the list's own handling, while other keys such as the arrows pass
  // on to it.
  if (event.GetKeyCode() != WXK_SPACE) {
    event.Skip();
    return;
  }
  const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
  if (row >= 0) ToggleRow(static_cast<int>(row));
}

}  // namespace duvodi
