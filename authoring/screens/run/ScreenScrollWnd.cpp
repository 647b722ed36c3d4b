/*
 * Draws a screen's background and passes on what its controls report. The constructor binds one
 * handler per control message; a handler turns the message parameters back into a number or a
 * window pointer and calls the matching method of the screen window. m_screen is the link back:
 * once Detach has cleared it, the handlers that use it answer 0 and do nothing, and painting ends
 * as soon as the paint context exists. OnPaint reads colour and picture from the screen's data,
 * asks PlanBackground where the pictures go for the current scroll position, and draws in client
 * coordinates.
 */
#include "authoring/screens/run/ScreenScrollWnd.h"

#include <wx/dcclient.h>

#include <algorithm>

#include "authoring/screens/controls/ControlCombo.h"
#include "authoring/screens/controls/ControlEntry.h"
#include "authoring/screens/controls/ControlList.h"
#include "authoring/screens/controls/ControlMedia.h"
#include "authoring/screens/controls/ControlResponse.h"
#include "authoring/screens/controls/ControlStatic.h"
#include "authoring/screens/controls/ScreenLayout.h"
#include "authoring/screens/run/ScreenWnd.h"
#include "nuvcmn/Ecran.h"
#include "platform/ui/PrivateMessages.h"

namespace duvodi {

namespace ui = platform::ui;

CScreenScrollWnd::CScreenScrollWnd(wxWindow* parent, CScreenWnd& screen, const wxRect& rect)
    : wxScrolledWindow(parent, kId, rect.GetPosition(), rect.GetSize(), wxBORDER_SIMPLE | wxVSCROLL | wxHSCROLL),
      m_screen(&screen) {
  // With this style wxWidgets erases nothing before the paint event, so OnPaint has to cover the
  // whole client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  Bind(wxEVT_PAINT, &CScreenScrollWnd::OnPaint, this);
  // The background picture follows the scroll position.
  Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& e) { Refresh(); e.Skip(); });
  // Skip hands the event on to wxScrolledWindow, which does the scrolling; without it the bars
  // would move nothing.
  Bind(wxEVT_SCROLLWIN_LINEDOWN, [this](wxScrollWinEvent& e) { Refresh(); e.Skip(); });
  Bind(wxEVT_SCROLLWIN_LINEUP, [this](wxScrollWinEvent& e) { Refresh(); e.Skip(); });
  Bind(wxEVT_SCROLLWIN_PAGEDOWN, [this](wxScrollWinEvent& e) { Refresh(); e.Skip(); });
  Bind(wxEVT_SCROLLWIN_PAGEUP, [this](wxScrollWinEvent& e) { Refresh(); e.Skip(); });
  Bind(wxEVT_SCROLLWIN_THUMBRELEASE, [this](wxScrollWinEvent& e) { Refresh(); e.Skip(); });

  using ui::LPARAM;
  using ui::LRESULT;
  using ui::WPARAM;
  ui::BindMessage(*this, CControlStatic::kMsgPlay, [this](WPARAM w, LPARAM) {
    if (!m_screen) return LRESULT(0);
    m_screen->PlayElementMedia(static_cast<int>(w));
    return LRESULT(0);
  });
  // w is 0 for Enter and another value for Tab; OnEnterOrTab takes that as a bool.
  ui::BindMessage(*this, CControlOpen::kMsgEnterOrTab, [this](WPARAM w, LPARAM) {
    if (!m_screen) return LRESULT(0);
    m_screen->OnEnterOrTab(w == 0);
    return LRESULT(0);
  });
  ui::BindMessage(*this, CControlOpen::kMsgFocus, [this](WPARAM, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    m_screen->EnsureVisible(ui::FromParam<wxWindow>(l));
    return LRESULT(0);
  });
  // The cast gives null when the sender is another kind of window, and the message is then
  // dropped.
  ui::BindMessage(*this, CControlCombo::kMsgSelected, [this](WPARAM w, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    if (auto* combo = dynamic_cast<CControlCombo*>(ui::FromParam<wxWindow>(l)))
      m_screen->OnComboSelected(*combo, static_cast<std::int32_t>(w));
    return LRESULT(0);
  });
  ui::BindMessage(*this, CControlResponse::kMsgClicked, [this](WPARAM, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    m_screen->OnResponseClicked(ui::FromParam<wxWindow>(l));
    return LRESULT(0);
  });
  ui::BindMessage(*this, CResponseListModel::kMsgChosen, [this](WPARAM w, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    if (auto* list = dynamic_cast<CControlList*>(ui::FromParam<wxWindow>(l)))
      m_screen->OnListSelected(*list, static_cast<std::int32_t>(w));
    return LRESULT(0);
  });
  ui::BindMessage(*this, CResponseListModel::kMsgAdded, [this](WPARAM w, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    if (auto* list = dynamic_cast<CControlList*>(ui::FromParam<wxWindow>(l)))
      m_screen->OnListChecked(*list, static_cast<std::int32_t>(w));
    return LRESULT(0);
  });
  ui::BindMessage(*this, CResponseListModel::kMsgRemoved, [this](WPARAM w, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    if (auto* list = dynamic_cast<CControlList*>(ui::FromParam<wxWindow>(l)))
      m_screen->OnListUnchecked(*list, static_cast<std::int32_t>(w));
    return LRESULT(0);
  });
  ui::BindMessage(*this, CControlResponse::kMsgContextMenu, [this](WPARAM, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    m_screen->ShowContextMenu(ui::FromParam<wxWindow>(l));
    return LRESULT(0);
  });
  // This handler does not use m_screen, so Detach does not stop it.
  ui::BindMessage(*this, CControlRecording::kMsgRequest, [](WPARAM, LPARAM l) {
    // The screen lets a recording start as soon as it asks.
    if (auto* recording = dynamic_cast<CControlRecording*>(ui::FromParam<wxWindow>(l))) recording->StartRecording();
    return LRESULT(0);
  });
  ui::BindMessage(*this, CControlButton::kMsgClicked, [this](WPARAM, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    m_screen->OnButtonClicked(ui::FromParam<wxWindow>(l));
    return LRESULT(0);
  });
  ui::BindMessage(*this, CControlOpen::kMsgCommitted, [this](WPARAM, LPARAM l) {
    if (!m_screen) return LRESULT(0);
    if (auto* entry = dynamic_cast<CControlOpen*>(ui::FromParam<wxWindow>(l))) m_screen->OnTextChanged(*entry);
    return LRESULT(0);
  });
}

void CScreenScrollWnd::OnPaint(wxPaintEvent&) {
  // A paint handler has to create its wxPaintDC even when it draws nothing, or the system may keep
  // asking for the repaint; so it stands before the test.
  wxPaintDC dc(this);
  if (!m_screen) return;
  const CEcran& screen = m_screen->GetScreen();
  int virtualW = 0, virtualH = 0, x0 = 0, y0 = 0;
  GetVirtualSize(&virtualW, &virtualH);
  const wxSize client = GetClientSize();
  // The layout point now shown in the view's top left corner: scrolled down by 3 units of 10
  // pixels, y0 is 30.
  CalcUnscrolledPosition(0, 0, &x0, &y0);
  const int W = std::max(virtualW, client.x), H = std::max(virtualH, client.y);
  // Red sits in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
  const std::uint32_t c = screen.m_backColour;
  const wxColour back(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  wxBitmap picture;
  if (screen.m_backgroundPicture != -1 && ScreenWindowServices().picture)
    picture = ScreenWindowServices().picture(screen.m_backgroundPicture);
  dc.SetBrush(wxBrush(back));
  dc.SetPen(*wxTRANSPARENT_PEN);
  // No picture set, no picture service and a picture that failed to load end the same way, with
  // the plain colour.
  if (!picture.IsOk()) {
    dc.DrawRectangle(0, 0, W, H);
    return;
  }
  const SBackgroundPlan plan =
      PlanBackground(screen.m_backgroundPlacement, true, W, H, x0, y0, picture.GetWidth(), picture.GetHeight());
  if (plan.m_fill) dc.DrawRectangle(0, 0, W, H);
  for (const SRectPx& r : plan.m_pictures) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // A picture at its own size is drawn as it is; the costly trip through wxImage is for the
    // others. Scale needs a positive width and height, so an empty rectangle is skipped.
    if (w == picture.GetWidth() && h == picture.GetHeight()) {
      dc.DrawBitmap(picture, r.left, r.top, true);
    } else if (w > 0 && h > 0) {
      wxImage image = picture.ConvertToImage().Scale(w, h);
      dc.DrawBitmap(wxBitmap(image), r.left, r.top, true);
    }
  }
}

}  // namespace duvodi
