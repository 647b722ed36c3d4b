#include "tools/lists/LabelTipCtrl.h"

#include <dlfcn.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "tools/lists/ListBase.h"

namespace nuvratools {

namespace {

// Clicks and moves over the tip must reach the list beneath, as a
// transparent tooltip tool lets them: an empty input shape on the tip's
// GTK widget does that. The toolkit is asked for its functions at run time
// so that no GTK header is needed here; without them the tip relays the
// mouse events itself.
bool MakeInputTransparent(wxWindow& window) {
  using CreateRegion = void* (*)();
  using Combine = void (*)(void*, void*);
  using DestroyRegion = void (*)(void*);
  auto create = reinterpret_cast<CreateRegion>(dlsym(RTLD_DEFAULT, "cairo_region_create"));
  auto combine =
      reinterpret_cast<Combine>(dlsym(RTLD_DEFAULT, "gtk_widget_input_shape_combine_region"));
  auto destroy = reinterpret_cast<DestroyRegion>(dlsym(RTLD_DEFAULT, "cairo_region_destroy"));
  if (!create || !combine || !destroy || !window.GetHandle()) return false;
  void* empty = create();
  combine(window.GetHandle(), empty);
  destroy(empty);
  return true;
}

}  // namespace

CLabelTipCtrl::CLabelTipCtrl(wxWindow* list, std::function<void(wxMouseEvent&)> relay)
    : wxPopupWindow(list, wxBORDER_NONE), m_list(list), m_relay(std::move(relay)) {
  SetFont(list->GetFont());
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CLabelTipCtrl::OnPaint, this);
  if (MakeInputTransparent(*this)) return;
  for (auto type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
                    wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOUSEWHEEL, wxEVT_LEAVE_WINDOW})
    Bind(type, &CLabelTipCtrl::OnMouse, this);
}

void CLabelTipCtrl::ShowOver(const wxRect& cell, const wxString& text, bool labelColumn) {
  m_text = text;
  m_leftMargin = labelColumn ? 2 : 2 + 3;
  const wxSize extent = GetTextExtent(text);
  const int height = std::max(cell.height, extent.y + 2);
  // A tip taller than the row is moved up so that its bottom meets the row's.
  m_shift = height > cell.height + 1 ? height - cell.height - 1 : 0;
  SetSize(cell.x, cell.y - m_shift, extent.x + m_leftMargin + 6, height);
  if (!IsShown()) Show();
  Refresh();
}

void CLabelTipCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
  dc.Clear();
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  const wxSize size = GetClientSize();
  dc.DrawRectangle(0, 0, size.x, size.y);
  dc.SetFont(GetFont());
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
  const wxSize extent = dc.GetTextExtent(m_text);
  dc.DrawText(m_text, m_leftMargin, (size.y - extent.y) / 2);
}

// The tip is transparent to the mouse: its events go to the list beneath,
// moved into the list's coordinates.
void CLabelTipCtrl::OnMouse(wxMouseEvent& event) {
  wxMouseEvent relayed(event);
  const wxPoint at = m_list->ScreenToClient(ClientToScreen(event.GetPosition()));
  relayed.SetPosition(at);
  relayed.SetEventObject(m_list);
  relayed.SetId(m_list->GetId());
  if (m_relay) m_relay(relayed);
}

void CLabelEdit::Attach(wxTextCtrl* box) {
  if (!box) return;
  CListBase* owner = &m_owner;
  box->Bind(wxEVT_KEY_DOWN, [owner](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) owner->CancelEditLabel();
    event.Skip();
  });
}

}  // namespace nuvratools
