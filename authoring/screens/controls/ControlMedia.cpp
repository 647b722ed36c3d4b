/*
 * Draws flat icon buttons and builds the playback, recording and stopwatch controls from them. A
 * CMediaButton turns a press and release into a wxEVT_BUTTON, which its owner's lambda answers by
 * changing state and, for playback and recording, by sending the parent a private message.
 * Recording has two steps: the request goes to the parent, and blinking starts when StartRecording
 * is called back. The stopwatch keeps its measure in m_timer; its window timer just refreshes the
 * counter's text.
 */
#include "authoring/screens/controls/ControlMedia.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>

#include "authoring/screens/widgets/StaticCounter.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"

namespace duvodi {

namespace {

// The lowest byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
wxColour MediaColour(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CMediaButton::CMediaButton(wxWindow* parent, int id, const wxRect& rect, MediaIcon icon, unsigned tooltip,
                           std::uint32_t backColour)
    : wxWindow(parent, id, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE), m_icon(icon), m_back(backColour) {
  // wxAutoBufferedPaintDC in OnPaint requires this style; the background is then not erased first,
  // so Draw has to fill the whole area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (tooltip) SetToolTip(wxString::FromUTF8(platform::strings::LoadString(tooltip)));
  Bind(wxEVT_PAINT, &CMediaButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) {
    m_hot = true;
    Refresh(false);
  });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    m_hot = false;
    // With the mouse captured the press survives leaving the button, so dragging out and back
    // before the release still clicks.
    if (!HasCapture()) m_pressed = false;
    Refresh(false);
  });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
    if (!IsEnabled()) return;
    m_pressed = true;
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
  });
  // The second press of a quick pair arrives as a double click instead of a LEFT_DOWN; without
  // this handler its release would find m_pressed false and be lost.
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
    if (!IsEnabled()) return;
    m_pressed = true;
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    // The press is remembered, then state and capture are cleared before the click goes out, so a
    // handler that opens a dialog doesn't run with the mouse still captured. A release outside the
    // button gives no click.
    const bool was = m_pressed;
    m_pressed = false;
    if (HasCapture()) ReleaseMouse();
    Refresh(false);
    if (was && IsEnabled() && wxRect(GetClientSize()).Contains(event.GetPosition())) {
      wxCommandEvent click(wxEVT_BUTTON, GetId());
      click.SetEventObject(this);
      ProcessWindowEvent(click);
    }
  });
  // wxWidgets expects a window that captures the mouse to handle this event. The press is dropped
  // without a click, and there is no capture left to release.
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    m_pressed = false;
    Refresh(false);
  });
}

void CMediaButton::SetIcon(MediaIcon icon) {
  m_icon = icon;
  Refresh(false);
}

bool CMediaButton::Enable(bool enable) {
  const bool changed = wxWindow::Enable(enable);
  Refresh(false);
  return changed;
}

void CMediaButton::Draw(wxDC& dc, const wxSize& size, MediaIcon icon, std::uint32_t backColour, bool hot,
                        bool pressed, bool enabled) {
  const wxColour back = MediaColour(backColour);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(back));
  dc.DrawRectangle(0, 0, size.x, size.y);
  // Leaves 4 pixels around the icon: a 40 x 40 button gets a 32 pixel icon at (4, 4), or at (5, 5)
  // while pressed.
  const int side = std::max(4, std::min(size.x, size.y) - 8);
  wxImage picture = DrawMediaIcon(icon, side).ConvertToImage();
  if (!enabled) {
    // Grey: each pixel's brightness, lifted towards the middle, its alpha kept.
    unsigned char* data = picture.GetData();
    for (int i = 0, n = picture.GetWidth() * picture.GetHeight(); i < n; ++i) {
      const int v = (data[3 * i] + data[3 * i + 1] + data[3 * i + 2]) / 3;
      // Squeezes brightness into a middle band: black (0) becomes 106 and white (255) becomes 191.
      const auto g = static_cast<unsigned char>((v + 2 * 160) / 3);
      data[3 * i] = data[3 * i + 1] = data[3 * i + 2] = g;
    }
  }
  const int shift = pressed ? 1 : 0;
  dc.DrawBitmap(wxBitmap(picture), (size.x - side) / 2 + shift, (size.y - side) / 2 + shift, true);
  if (!enabled || (!hot && !pressed)) return;
  // The frame's light and dark edges, a shade off the element's colour either way.
  const auto shade = [&](int by) {
    return wxColour(static_cast<unsigned char>(std::clamp(back.Red() + by, 0, 255)),
                    static_cast<unsigned char>(std::clamp(back.Green() + by, 0, 255)),
                    static_cast<unsigned char>(std::clamp(back.Blue() + by, 0, 255)));
  };
  // Picks edges that show up on the colour. On white (sum 765, over 600) the raised frame has 215
  // above and 145 below; on black it has 90 above and, clamped, 0 below. Pressing swaps the two.
  const bool light = back.Red() + back.Green() + back.Blue() > 3 * 200;
  const wxColour upper = pressed ? shade(-110) : light ? shade(-40) : shade(90);
  const wxColour lower = pressed ? (light ? shade(-40) : shade(90)) : shade(-110);
  const int r = size.x - 1, b = size.y - 1;
  dc.SetPen(wxPen(upper));
  // DrawLine leaves out its end point, so each of the four lines starts at the corner where the
  // one before it stopped, and the frame closes without gaps.
  dc.DrawLine(0, b, 0, 0);
  dc.DrawLine(0, 0, r, 0);
  dc.SetPen(wxPen(lower));
  dc.DrawLine(r, 0, r, b);
  dc.DrawLine(r, b, 0, b);
}

void CMediaButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc, GetClientSize(), m_icon, m_back, m_hot, m_pressed, IsEnabled());
}

wxBitmap DrawMediaIcon(MediaIcon icon, int size) {
  wxImage image(size, size);
  // InitAlpha starts out opaque, so the alpha is then set to 0 pixel by pixel to give the icon an
  // empty ground.
  image.InitAlpha();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.SetAlpha(x, y, 0);
  wxBitmap bitmap(image);
  {
    wxMemoryDC dc(bitmap);
    dc.SetPen(*wxTRANSPARENT_PEN);
    // A margin of a sixth and the width left between: size 32 gives m = 5 and w = 22, so the pause
    // bars are 7 wide and start at x = 5 and x = 20.
    const int m = size / 6, w = size - 2 * m;
    switch (icon) {
      case MediaIcon::kPlay: {
        dc.SetBrush(wxBrush(wxColour(0, 150, 0)));
        const wxPoint triangle[] = {{m, m}, {size - m, size / 2}, {m, size - m}};
        dc.DrawPolygon(3, triangle);
        break;
      }
      case MediaIcon::kStop:
        dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
        dc.DrawRectangle(m, m, w, w);
        break;
      case MediaIcon::kRecord:
      case MediaIcon::kRecordBlink:
        dc.SetBrush(wxBrush(icon == MediaIcon::kRecord ? wxColour(220, 0, 0) : wxColour(110, 0, 0)));
        dc.DrawEllipse(m, m, w, w);
        break;
      case MediaIcon::kPause:
        dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
        dc.DrawRectangle(m, m, w / 3, w);
        dc.DrawRectangle(size - m - w / 3, m, w / 3, w);
        break;
      case MediaIcon::kStopWatch:
        dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
        dc.DrawEllipse(m, m + 2, w, w - 2);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawEllipse(m + 3, m + 5, w - 6, w - 8);
        dc.SetPen(wxPen(wxColour(40, 40, 40), 2));
        dc.DrawLine(size / 2, size / 2 + 1, size / 2, m + 7);
        dc.DrawLine(size / 2 - 2, m, size / 2 + 2, m);
        break;
    }
  }
  return bitmap;
}

CControlBroadcast::CControlBroadcast(wxWindow* parent, const wxRect& rect, std::uint32_t backColour)
    : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize()) {
  SetBackgroundColour(MediaColour(backColour));
  m_play = new CMediaButton(this, 101, wxRect(0, 0, 40, 40), MediaIcon::kPlay, 63504, backColour);
  m_stop = new CMediaButton(this, 102, wxRect(42, 0, 40, 40), MediaIcon::kStop, 63503, backColour);
  m_play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    // Set before sending, so a parent that asks IsPlaying on receiving the message gets true. For
    // stop the flag is cleared after sending, so it still reads true then.
    m_playing = true;
    platform::ui::SendMessage(GetParent(), kMsgPlay, 0, platform::ui::ToLParam(this));
  });
  m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (!m_playing) return;
    platform::ui::SendMessage(GetParent(), kMsgStop, 0, platform::ui::ToLParam(this));
    m_playing = false;
  });
}

CControlRecording::CControlRecording(wxWindow* parent, const wxRect& rect, bool allowPause, std::uint32_t backColour)
    : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize()),
      m_timers(std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned) {
        // One timer runs here, so its id is ignored. With m_blink false, as at first, the tick
        // shows the dark icon, and the next one the bright icon.
        ShowRecordIcon(m_blink ? MediaIcon::kRecord : MediaIcon::kRecordBlink);
        m_blink = !m_blink;
      })) {
  SetBackgroundColour(MediaColour(backColour));
  m_record = new CMediaButton(this, 101, wxRect(0, 0, 40, 40), MediaIcon::kRecord, 63785, backColour);
  m_pause = new CMediaButton(this, 102, wxRect(42, 0, 40, 40), MediaIcon::kPause, 63786, backColour);
  m_pause->Enable(allowPause);
  m_record->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RequestRecording(); });
  m_pause->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopRecording(); });
}

// Defined here, where CWindowTimers is a complete type; the header just declares it, and the
// unique_ptr needs the full type to delete it.
CControlRecording::~CControlRecording() = default;

void CControlRecording::ShowRecordIcon(MediaIcon icon) {
  m_recordIcon = icon;
  m_record->SetIcon(icon);
}

void CControlRecording::RequestRecording() {
  // Repeated presses send one request: m_startRequested stays set until StartRecording clears it.
  if (m_recording || m_startRequested) return;
  m_startRequested = true;
  platform::ui::SendMessage(GetParent(), kMsgRequest, 0, platform::ui::ToLParam(this));
}

void CControlRecording::StartRecording() {
  m_startRequested = false;
  m_recording = true;
  m_timers->SetTimer(kBlinkTimer, 1000);
}

void CControlRecording::StopRecording() {
  if (!m_recording) return;
  // Cleared before the message goes out, so a further call made while the parent handles it
  // returns at once.
  m_recording = false;
  m_timers->KillTimer(kBlinkTimer);
  ShowRecordIcon(MediaIcon::kRecord);
  platform::ui::SendMessage(GetParent(), kMsgStopped, 0, platform::ui::ToLParam(this));
}

CControlStopWatch::CControlStopWatch(wxWindow* parent, int elementIndex, const wxRect& rect, int decimals,
                                     std::uint32_t textColour, std::uint32_t backColour, CStopWatchTimer::Clock clock)
    : wxWindow(parent, 1000 + elementIndex, rect.GetPosition(), rect.GetSize()),
      m_timer(decimals, std::move(clock)),
      m_timers(std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned id) {
        if (id == kTickTimer) ShowText(m_timer.GetText());
      })) {
  // Nothing erased: the counter and the button cover the control.
  Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
  m_counter = new CStaticCounter(this, kCounterId);
  m_counter->m_editable = false;
  m_counter->m_bandShown = false;
  m_counter->m_lit = MediaColour(textColour);
  m_counter->m_background = MediaColour(backColour);
  // Unlit segments a shade off the background, whatever the two colours.
  const wxColour lit = m_counter->m_lit, back = m_counter->m_background;
  // One part lit to five parts background: black digits on white give unlit segments of (0 + 5 *
  // 255) / 6 = 212.
  m_counter->m_unlit = wxColour((lit.Red() + 5 * back.Red()) / 6, (lit.Green() + 5 * back.Green()) / 6,
                                (lit.Blue() + 5 * back.Blue()) / 6);
  m_counter->m_ownUnlitColour = true;
  m_button = new CMediaButton(this, kButtonId, wxRect(0, 0, 30, 30), MediaIcon::kStopWatch, 0, backColour);
  m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartStop(); });
  // Bound after both children exist, because LayoutChildren uses m_counter and m_button without a
  // check.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayoutChildren();
    event.Skip();
  });
  LayoutChildren();
  ShowText(CStopWatchTimer::TimeText(0));
}

CControlStopWatch::~CControlStopWatch() = default;

void CControlStopWatch::StartStop() {
  if (m_timer.IsRunning()) {
    Stop();
    return;
  }
  // The 100 ms tick redraws the text and measures nothing, so a late tick delays the display
  // without altering the time taken.
  m_timers->SetTimer(kTickTimer, 100);
  m_timer.StartStop();
  m_button->SetIcon(MediaIcon::kPause);
}

void CControlStopWatch::Stop() {
  if (!m_timer.IsRunning()) return;
  m_timer.Stop();
  m_timers->KillTimer(kTickTimer);
  m_button->SetIcon(MediaIcon::kStopWatch);
}

void CControlStopWatch::SetElapsedSeconds(double seconds) {
  m_timer.SetElapsedSeconds(seconds);
  // Shown directly, as no tick refreshes the counter while the watch is stopped.
  ShowText(CStopWatchTimer::TimeText(seconds));
}

std::string CControlStopWatch::GetCounterText() const { return m_counter->m_text; }

void CControlStopWatch::ShowText(const std::string& text) {
  m_counter->m_text = text;
  m_counter->Refresh(false);
  // Paints now instead of waiting for the next paint event, so the digits keep up when the program
  // is busy.
  m_counter->Update();
}

void CControlStopWatch::LayoutChildren() {
  const wxSize client = GetClientSize();
  const int w = m_button->GetSize().x;
  // The button keeps its width and is centred vertically: a 200 x 50 control with a 30 pixel
  // button puts it at (170, 10) and gives the counter 170 x 50. The counter's width stays at least
  // 1 in a very narrow control.
  m_button->SetSize(client.x - w, (client.y - w) / 2, w, w);
  m_counter->SetSize(0, 0, std::max(1, client.x - w), client.y);
}

}  // namespace duvodi
