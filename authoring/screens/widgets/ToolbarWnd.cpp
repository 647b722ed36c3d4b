/*
 * Shows a row or column of picture buttons over a configurable background and reports clicks by
 * button index. The mouse handlers keep two pieces of state that painting reads: m_hot for the
 * buttons under the pointer and m_pressed for the one held down, or -1. A press captures the
 * mouse, motion keeps the hot flags current, and a release over the same button calls m_clicked.
 * The index also selects picture, tooltip and position, so these have to stay in the same order.
 */
#include "authoring/screens/widgets/ToolbarWnd.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "authoring/screens/images/BackgroundPlan.h"
#include "platform/strings/StringTable.h"

namespace duvodi {

namespace {

// String table ids in button order; TooltipText uses the kFallback entry of the same index when
// the table yields an empty text.
const unsigned kTooltips[CToolbarWnd::kButtons] = {63485, 63486, 63503, 63852, 63855, 63856, 63857};
// UTF-8 bytes, as OnMotion decodes them. The literal is split after \xA9 because the following 'c'
// would otherwise be read as another hex digit of the escape.
const char* const kFallback[CToolbarWnd::kButtons] = {
    "Pr\xC3\xA9" "c\xC3\xA9" "dent", "Suivant", "Stop", "Nouvelle interview",
    "Se placer o\xC3\xB9 vous le souhaitez dans le questionnaire", "Debugger", "Sauver cette interview"};

// The lowest byte is red: 0x00FF8000 gives red 0, green 128, blue 255.
wxColour FromRgb(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The button pictures, drawn by our own code: 60 x 60 on magenta, which is
// transparent.
wxBitmap ButtonPicture(int index, bool hot) {
  wxBitmap bitmap(60, 60, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
  dc.Clear();
  const wxColour face = hot ? wxColour(70, 140, 230) : wxColour(40, 90, 170);
  dc.SetPen(wxPen(wxColour(20, 40, 80), 2));
  dc.SetBrush(wxBrush(face));
  dc.DrawRoundedRectangle(4, 4, 52, 52, 8);
  dc.SetPen(wxPen(*wxWHITE, 3));
  dc.SetBrush(*wxWHITE_BRUSH);
  switch (index) {
    case 0: {
      const wxPoint left[] = {{38, 16}, {20, 30}, {38, 44}};
      dc.DrawPolygon(3, left);
      break;
    }
    case 1: {
      const wxPoint right[] = {{22, 16}, {40, 30}, {22, 44}};
      dc.DrawPolygon(3, right);
      break;
    }
    case 2: dc.DrawRectangle(20, 20, 20, 20); break;
    case 3:
      dc.DrawLine(30, 17, 30, 43);
      dc.DrawLine(17, 30, 43, 30);
      break;
    case 4:
      // A hollow circle is needed here, since the white brush would fill it and swallow the white
      // cross lines.
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawCircle(30, 30, 12);
      dc.DrawLine(30, 12, 30, 48);
      dc.DrawLine(12, 30, 48, 30);
      break;
    case 5:
      dc.DrawEllipse(22, 18, 16, 24);
      dc.DrawLine(16, 24, 44, 36);
      dc.DrawLine(16, 36, 44, 24);
      break;
    default:
      dc.DrawRectangle(18, 18, 24, 24);
      // A second rectangle in the face colour cuts a notch into the top of the white square.
      dc.SetBrush(wxBrush(face));
      dc.DrawRectangle(23, 18, 14, 8);
      break;
  }
  // The bitmap has to leave the DC before a mask is made from it. The bitmap then owns the mask,
  // which hides every magenta pixel.
  dc.SelectObject(wxNullBitmap);
  bitmap.SetMask(new wxMask(bitmap, wxColour(255, 0, 255)));
  return bitmap;
}

}  // namespace

std::string CToolbarWnd::TooltipText(int index) {
  // An index out of range gives an empty text.
  if (index < 0 || index >= kButtons) return {};
  std::string text = platform::strings::LoadString(kTooltips[index]);
  return text.empty() ? kFallback[index] : text;
}

CToolbarWnd::CToolbarWnd(wxWindow* owner, const SToolbarSettings& settings, std::function<void(int)> clicked,
                         std::function<const wxBitmap*(std::int32_t)> picture)
    : wxPanel(owner, 154, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE),
      m_settings(settings),
      m_clicked(std::move(clicked)),
      m_picture(std::move(picture)) {
  m_visible.fill(true);
  for (int i = 0; i < kButtons; ++i) {
    // Both looks are drawn once here, so painting only copies bitmaps.
    m_normal[static_cast<std::size_t>(i)] = ButtonPicture(i, false);
    m_hotLook[static_cast<std::size_t>(i)] = ButtonPicture(i, true);
  }
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CToolbarWnd::OnPaint, this);
  Bind(wxEVT_MOTION, &CToolbarWnd::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &CToolbarWnd::OnLeftDown, this);
  // The second press of a quick pair arrives as a double click instead of a button down; without
  // this binding it would be lost.
  Bind(wxEVT_LEFT_DCLICK, &CToolbarWnd::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CToolbarWnd::OnLeftUp, this);
  Bind(wxEVT_LEAVE_WINDOW, &CToolbarWnd::OnLeave, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CToolbarWnd::OnCaptureLost, this);
}

wxRect CToolbarWnd::GetButtonRect(int index) const {
  // Cells of 64 x 64 at a distance of 70, leaving gaps of 6. This wxRect constructor includes the
  // bottom right point, hence the -1: in a row, button 1 covers x from 120 to 183 and y from 3 to
  // 66.
  if (IsVertical()) return wxRect(wxPoint(3, 50 + 70 * index), wxPoint(67 - 1, 114 + 70 * index - 1));
  return wxRect(wxPoint(50 + 70 * index, 3), wxPoint(114 + 70 * index - 1, 67 - 1));
}

void CToolbarWnd::SetButtonEnabled(int index, bool enabled) {
  if (index < 0 || index >= kButtons) return;
  m_disabled[static_cast<std::size_t>(index)] = !enabled;
  // A disabled button has no picture of its own; clearing the flag brings back its normal look.
  if (!enabled) m_hot[static_cast<std::size_t>(index)] = false;
  Refresh();
}

void CToolbarWnd::SetButtonVisible(int index, bool visible) {
  if (index < 0 || index >= kButtons) return;
  // Positions depend on the index alone, so hiding a button leaves a gap and doesn't move the
  // others.
  m_visible[static_cast<std::size_t>(index)] = visible;
  if (!visible) m_hot[static_cast<std::size_t>(index)] = false;
  Refresh();
}

// Hidden and disabled buttons are passed over like the gaps between cells, all giving -1.
int CToolbarWnd::HitButton(const wxPoint& point) const {
  for (int i = 0; i < kButtons; ++i)
    if (m_visible[static_cast<std::size_t>(i)] && !m_disabled[static_cast<std::size_t>(i)] &&
        GetButtonRect(i).Contains(point))
      return i;
  return -1;
}

void CToolbarWnd::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  const wxBitmap* image = m_settings.m_backgroundImage >= 0 && m_picture ? m_picture(m_settings.m_backgroundImage) : nullptr;
  if (m_settings.m_backgroundImage < 0 || image) {
    const SBackgroundPlan plan = PlanBackground(m_settings.m_placement, image != nullptr, size.x, size.y, 0, 0,
                                                image ? image->GetWidth() : 0, image ? image->GetHeight() : 0);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(FromRgb(m_settings.m_backColour)));
    if (plan.m_fill || plan.m_pictures.empty()) dc.DrawRectangle(0, 0, size.x, size.y);
    for (const SRectPx& r : plan.m_pictures) {
      // A picture at its own size is drawn directly; others are scaled, with sides of at least 1
      // because wxImage can't scale to zero.
      if (r.right - r.left == image->GetWidth() && r.bottom - r.top == image->GetHeight()) {
        dc.DrawBitmap(*image, r.left, r.top, true);
      } else {
        wxImage scaled = image->ConvertToImage().Scale(std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1));
        dc.DrawBitmap(wxBitmap(scaled), r.left, r.top, true);
      }
    }
  }
  for (int i = 0; i < kButtons; ++i) {
    if (!m_visible[static_cast<std::size_t>(i)]) continue;
    const bool hot = m_hot[static_cast<std::size_t>(i)];
    // The held button moves by one pixel down and right only while the pointer is on it, which
    // shows whether a release would count.
    const int shift = m_pressed == i && hot ? 1 : 0;
    const wxRect r = GetButtonRect(i);
    dc.DrawBitmap(hot ? m_hotLook[static_cast<std::size_t>(i)] : m_normal[static_cast<std::size_t>(i)], r.x + shift,
                  r.y + shift, true);
  }
}

void CToolbarWnd::OnMotion(wxMouseEvent& event) {
  bool changed = false;
  for (int i = 0; i < kButtons; ++i) {
    // Under capture, motion also arrives from outside the window, so a held button loses its hot
    // look when the pointer slides off and regains it on return.
    const bool hot = m_visible[static_cast<std::size_t>(i)] && !m_disabled[static_cast<std::size_t>(i)] &&
                     GetButtonRect(i).Contains(event.GetPosition());
    if (hot != m_hot[static_cast<std::size_t>(i)]) {
      m_hot[static_cast<std::size_t>(i)] = hot;
      changed = true;
    }
  }
  const int over = HitButton(event.GetPosition());
  // The tooltip is touched only when the pointer reaches another button or none, not at every
  // motion.
  if (over != m_tooltipShown) {
    m_tooltipShown = over;
    if (over >= 0)
      SetToolTip(wxString::FromUTF8(TooltipText(over)));
    else
      UnsetToolTip();
  }
  if (changed) Refresh(false);
  event.Skip();
}

void CToolbarWnd::OnLeave(wxMouseEvent& event) {
  // While a button is held, the captured motion events decide the hot flags instead.
  if (m_pressed < 0) {
    bool changed = false;
    // The exchange stands before the || so that it runs for each flag; the other way round, the
    // first hot button would stop the clearing.
    for (bool& hot : m_hot) changed = std::exchange(hot, false) || changed;
    if (changed) Refresh(false);
  }
  event.Skip();
}

void CToolbarWnd::OnLeftDown(wxMouseEvent& event) {
  const int hit = HitButton(event.GetPosition());
  if (hit < 0) return;
  m_pressed = hit;
  m_hot[static_cast<std::size_t>(hit)] = true;
  // Capture makes the release arrive here even when it happens outside the window.
  if (!HasCapture()) CaptureMouse();
  Refresh(false);
}

void CToolbarWnd::OnLeftUp(wxMouseEvent& event) {
  if (m_pressed < 0) return;
  const int pressed = m_pressed;
  // The pressed state and the capture are cleared before the callback, which comes last and so
  // finds the toolbar already settled.
  m_pressed = -1;
  if (HasCapture()) ReleaseMouse();
  // Letting go outside the pressed button cancels the click.
  const bool inside = GetButtonRect(pressed).Contains(event.GetPosition());
  m_hot[static_cast<std::size_t>(pressed)] = inside;
  Refresh(false);
  if (inside && m_clicked) m_clicked(pressed);
}

void CToolbarWnd::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // The capture is already gone, so nothing is released. With m_pressed at -1, a later button up
  // is ignored and no click is reported.
  m_pressed = -1;
  Refresh(false);
}

}  // namespace duvodi
