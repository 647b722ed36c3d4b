// The media player of a screen run: CPlayMediaWnd, a pop-up over
// wxMediaCtrl centred on the screen at the media's size, and CPlayButton,
// the flat 20 x 20 play button beside a media element that tells its
// parent when it is clicked.
#pragma once

#include <wx/control.h>
#include <wx/dialog.h>

#include <functional>
#include <string>

class wxMediaCtrl;
class wxMediaEvent;

namespace duvodi::testrun {

class CPlayMediaWnd : public wxDialog {
 public:
  CPlayMediaWnd();
  // False (with message 63497) when no player can be made.
  bool Create(wxWindow* parent);
  void Play(const std::string& path, bool fullScreen);
  void Stop();
  const std::string& GetLoaded() const { return m_loaded; }
  // Called once the media is open and placed (tests wait on it).
  std::function<void()> m_onPlaying;

 private:
  void OnLoaded(wxMediaEvent& event);
  void OnStop(wxMediaEvent& event);
  void StartPlaying();
  wxMediaCtrl* m_player = nullptr;
  std::string m_loaded;
  bool m_fullScreen = false;
};

class CPlayButton : public wxControl {
 public:
  CPlayButton(wxWindow* parent, wxWindowID id, const wxPoint& pos);
  std::function<void()> m_onClick;  // the parent's click handler
  bool IsPressed() const { return m_pressed; }

 private:
  void OnPaint(wxPaintEvent&);
  void OnDown(wxMouseEvent&);
  void OnUp(wxMouseEvent&);
  void OnMotion(wxMouseEvent&);
  bool m_pressed = false, m_tracking = false;
};

}  // namespace duvodi::testrun
