#include "authoring/screens/controls/ControlMedia.h"

#include <wx/dcmemory.h>

#include "authoring/shell/frame/StaticCounter.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"

namespace duvodi {

namespace {

wxColour MediaColour(std::uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

wxBitmapButton* MediaButton(wxWindow* parent, int id, const wxRect& rect, MediaIcon icon, unsigned tooltip) {
  auto* button = new wxBitmapButton(parent, id, DrawMediaIcon(icon), rect.GetPosition(), rect.GetSize());
  if (tooltip) button->SetToolTip(wxString::FromUTF8(platform::strings::LoadString(tooltip)));
  return button;
}

}  // namespace

wxBitmap DrawMediaIcon(MediaIcon icon, int size) {
  wxImage image(size, size);
  image.InitAlpha();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) image.SetAlpha(x, y, 0);
  wxBitmap bitmap(image);
  {
    wxMemoryDC dc(bitmap);
    dc.SetPen(*wxTRANSPARENT_PEN);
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

CControlBroadcast::CControlBroadcast(wxWindow* parent, const wxRect& rect)
    : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize()) {
  m_play = MediaButton(this, 101, wxRect(0, 0, 40, 40), MediaIcon::kPlay, 63504);
  m_stop = MediaButton(this, 102, wxRect(42, 0, 40, 40), MediaIcon::kStop, 63503);
  m_play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    m_playing = true;
    platform::ui::SendMessage(GetParent(), kMsgPlay, 0, platform::ui::ToLParam(this));
  });
  m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (!m_playing) return;
    platform::ui::SendMessage(GetParent(), kMsgStop, 0, platform::ui::ToLParam(this));
    m_playing = false;
  });
}

CControlRecording::CControlRecording(wxWindow* parent, const wxRect& rect, bool allowPause)
    : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize()),
      m_timers(std::make_unique<platform::ui::CWindowTimers>(*this, [this](unsigned) {
        ShowRecordIcon(m_blink ? MediaIcon::kRecord : MediaIcon::kRecordBlink);
        m_blink = !m_blink;
      })) {
  m_record = MediaButton(this, 101, wxRect(0, 0, 40, 40), MediaIcon::kRecord, 63785);
  m_pause = MediaButton(this, 102, wxRect(42, 0, 40, 40), MediaIcon::kPause, 63786);
  m_pause->Enable(allowPause);
  m_record->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RequestRecording(); });
  m_pause->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StopRecording(); });
}

CControlRecording::~CControlRecording() = default;

void CControlRecording::ShowRecordIcon(MediaIcon icon) {
  m_recordIcon = icon;
  m_record->SetBitmap(DrawMediaIcon(icon));
}

void CControlRecording::RequestRecording() {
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
  m_counter->m_unlit = wxColour((lit.Red() + 5 * back.Red()) / 6, (lit.Green() + 5 * back.Green()) / 6,
                                (lit.Blue() + 5 * back.Blue()) / 6);
  m_counter->m_ownUnlitColour = true;
  m_button = new wxBitmapButton(this, kButtonId, DrawMediaIcon(MediaIcon::kStopWatch), wxDefaultPosition,
                                wxSize(30, 30), wxBORDER_NONE);
  m_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartStop(); });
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
  m_timers->SetTimer(kTickTimer, 100);
  m_timer.StartStop();
  m_button->SetBitmap(DrawMediaIcon(MediaIcon::kPause));
}

void CControlStopWatch::Stop() {
  if (!m_timer.IsRunning()) return;
  m_timer.Stop();
  m_timers->KillTimer(kTickTimer);
  m_button->SetBitmap(DrawMediaIcon(MediaIcon::kStopWatch));
}

void CControlStopWatch::SetElapsedSeconds(double seconds) {
  m_timer.SetElapsedSeconds(seconds);
  ShowText(CStopWatchTimer::TimeText(seconds));
}

std::string CControlStopWatch::GetCounterText() const { return m_counter->m_text; }

void CControlStopWatch::ShowText(const std::string& text) {
  m_counter->m_text = text;
  m_counter->Refresh(false);
  m_counter->Update();
}

void CControlStopWatch::LayoutChildren() {
  const wxSize client = GetClientSize();
  const int w = m_button->GetSize().x;
  m_button->SetSize(client.x - w, (client.y - w) / 2, w, w);
  m_counter->SetSize(0, 0, std::max(1, client.x - w), client.y);
}

}  // namespace duvodi
