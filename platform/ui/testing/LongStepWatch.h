// A user watching a long step run: while the step works, the events its
// progress window lets through are all the display gets. The watch sees them
// go by: once the progress window is on screen, it asks the main window to
// be drawn again (as a window moved over it would), notes that the main window
// is painted before the step ends, and then keeps a picture of the main window
// with the progress window over it (NUV_SCREENSHOT_DIR, KeepPicture.h).
#pragma once

#include <wx/eventfilter.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "platform/ui/testing/KeepPicture.h"

namespace nuvtest {

class CLongStepWatch : public wxEventFilter {
 public:
  // `progress` finds the step's progress window (null while there is none).
  CLongStepWatch(wxWindow& main, std::function<wxWindow*()> progress, std::string picture)
      : m_main(main), m_progress(std::move(progress)), m_picture(std::move(picture)) {
    wxEvtHandler::AddFilter(this);
  }
  ~CLongStepWatch() override { wxEvtHandler::RemoveFilter(this); }
  CLongStepWatch(const CLongStepWatch&) = delete;
  CLongStepWatch& operator=(const CLongStepWatch&) = delete;

  int FilterEvent(wxEvent& event) override {
    if (m_inside) return Event_Skip;
    if (event.GetEventType() == wxEVT_PAINT) {
      auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
      if (m_asked && window && wxGetTopLevelParent(window) == &m_main) m_repainted = true;
      return Event_Skip;
    }
    if (!m_asked) {
      wxWindow* progress = m_progress();
      if (!progress || !progress->IsShownOnScreen()) return Event_Skip;
      m_progressShown = true;
      m_busy = wxIsBusy();
      m_asked = true;
      m_main.Refresh();
    } else if (m_repainted && !m_pictured) {
      m_inside = true;
      m_pictured = true;
      KeepPicture(m_main, m_picture);
      m_inside = false;
    }
    return Event_Skip;
  }

  // The progress window was on screen during the step.
  bool ProgressShown() const { return m_progressShown; }
  // The busy cursor was on when it showed.
  bool Busy() const { return m_busy; }
  // The main window was painted again while the step ran.
  bool Repainted() const { return m_repainted; }

 private:
  wxWindow& m_main;
  std::function<wxWindow*()> m_progress;
  std::string m_picture;
  bool m_inside = false, m_asked = false, m_progressShown = false, m_busy = false, m_repainted = false,
       m_pictured = false;
};

}  // namespace nuvtest
