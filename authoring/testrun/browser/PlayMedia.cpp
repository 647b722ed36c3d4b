/*
 * Plays a media file in a borderless pop-up and draws the small button that can start it. Play
 * loads the file and returns; the loaded event then sizes and shows the window and starts
 * playback, and the finished event hides it. m_loaded holds the path of the open file, so a repeat
 * can skip the loading. The button keeps its look in two flags, m_pressed and m_tracking, which
 * the mouse handlers set and OnPaint reads.
 */
#include "authoring/testrun/browser/PlayMedia.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/mediactrl.h>
#include <wx/settings.h>

#include "authoring/testrun/browser/BrowserRules.h"
#include "platform/ui/MessageBox.h"

namespace duvodi::testrun {

CPlayMediaWnd::CPlayMediaWnd() = default;

// Must succeed before Play or Stop has any effect. On failure m_player is null again, and both
// then return without doing anything.
bool CPlayMediaWnd::Create(wxWindow* parent) {
  if (!wxDialog::Create(parent, wxID_ANY, "", wxDefaultPosition, wxSize(186, 94),
                        wxSTAY_ON_TOP | wxBORDER_NONE))
    return false;
  m_player = new wxMediaCtrl();
  // The 1 by 1 size is a placeholder; StartPlaying sets the real one once the media's size is
  // known.
  if (!m_player->Create(this, 101, wxEmptyString, wxPoint(0, 0), wxSize(1, 1))) {
    delete m_player;
    m_player = nullptr;
    AfxMessageBox(63497);
    return false;
  }
  m_player->Hide();
  Bind(wxEVT_MEDIA_LOADED, &CPlayMediaWnd::OnLoaded, this);
  Bind(wxEVT_MEDIA_FINISHED, &CPlayMediaWnd::OnStop, this);
  return true;
}

void CPlayMediaWnd::Play(const std::string& path, bool fullScreen) {
  if (!m_player) return;
  m_fullScreen = fullScreen;
  if (path == m_loaded) {
    // The file already open plays again from the start without reopening.
    StartPlaying();
    return;
  }
  m_loaded = path;
  wxBeginBusyCursor();
  // The busy cursor started above is ended here on failure, otherwise in OnLoaded. Clearing the
  // path makes the next Play try the file again.
  if (!m_player->Load(wxString::FromUTF8(path))) {
    wxEndBusyCursor();
    m_loaded.clear();
  }
}

void CPlayMediaWnd::Stop() {
  if (m_player) m_player->Stop();
}

void CPlayMediaWnd::OnLoaded(wxMediaEvent&) {
  // wxEndBusyCursor must match a begin, hence the test.
  if (wxIsBusy()) wxEndBusyCursor();
  StartPlaying();
}

void CPlayMediaWnd::StartPlaying() {
  wxSize best = m_player->GetBestSize();
  wxRect screen = wxDisplay(0u).GetGeometry();
  SRect r = PlayerWindowRect(best.x, best.y, screen.width, screen.height);
  SetSize(r.m_left, r.m_top, r.m_width, r.m_height);
  m_player->SetSize(0, 0, r.m_width, r.m_height);
  m_player->Show();
  Show();
  Raise();
  // Rewinds first, because a file that is already open may stand at its end.
  m_player->Seek(0);
  m_player->Play();
  if (m_fullScreen) ShowFullScreen(true);
  if (m_onPlaying) m_onPlaying();
}

void CPlayMediaWnd::OnStop(wxMediaEvent&) {
  if (m_fullScreen) {
    m_fullScreen = false;
    ShowFullScreen(false);
    // A full-screen play that ended opens the file again next time.
    m_loaded.clear();
  }
  Hide();
}

CPlayButton::CPlayButton(wxWindow* parent, wxWindowID id, const wxPoint& pos)
    : wxControl(parent, id, pos, wxSize(20, 20), wxBORDER_NONE) {
  SetToolTip(wxString::FromUTF8("Play"));
  Bind(wxEVT_PAINT, &CPlayButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CPlayButton::OnDown, this);
  Bind(wxEVT_LEFT_UP, &CPlayButton::OnUp, this);
  Bind(wxEVT_MOTION, &CPlayButton::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
    if (!m_tracking && m_pressed) {
      m_pressed = false;
      Refresh();
    }
  });
}

void CPlayButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(192, 192, 192)));
  dc.DrawRectangle(0, 0, 20, 20);
  wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
  wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
  // Flat when both flags are off, sunken when both are on, raised when just one is: hovering, or
  // held down with the pointer outside.
  if (m_tracking || m_pressed) {
    bool sunken = m_tracking && m_pressed;
    dc.SetPen(wxPen(sunken ? shadow : light));
    dc.DrawLine(0, 0, 19, 0);
    dc.DrawLine(0, 0, 0, 19);
    dc.SetPen(wxPen(sunken ? light : shadow));
    dc.DrawLine(19, 0, 19, 19);
    // DrawLine leaves out its end point, so 20 is needed to reach pixel 19.
    dc.DrawLine(0, 19, 20, 19);
  }
  // The play sign, in place of the picture at (2, 2).
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(wxColour(0, 128, 0)));
  wxPoint triangle[] = {{6, 4}, {15, 10}, {6, 16}};
  dc.DrawPolygon(3, triangle);
}

void CPlayButton::OnDown(wxMouseEvent&) {
  m_pressed = m_tracking = true;
  // With the mouse captured, a move or release outside the button still arrives here.
  CaptureMouse();
  Refresh();
}

void CPlayButton::OnMotion(wxMouseEvent& event) {
  bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  if (m_tracking) {
    // During a press, m_pressed follows the pointer in and out, so the button rises when the
    // pointer leaves it.
    if (inside != m_pressed) {
      m_pressed = inside;
      Refresh();
    }
  } else if (!m_pressed) {
    m_pressed = true;  // hover
    Refresh();
  }
}

void CPlayButton::OnUp(wxMouseEvent& event) {
  if (HasCapture()) ReleaseMouse();
  bool wasTracking = m_tracking;
  m_tracking = false;
  bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
  m_pressed = inside;
  Refresh();
  // A click counts when the press began on this button and ended inside it.
  if (wasTracking && inside && m_onClick) m_onClick();
}

}  // namespace duvodi::testrun
