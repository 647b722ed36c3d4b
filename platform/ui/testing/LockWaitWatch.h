// A user in front of the shared wait window, for tests of a command that
// waits for another program's lock: installs the window, then watches
// every wait from inside it, between the layer's ticks (where the program's
// own code is stuck), noting when the window came up on the screen and that
// the program's window painted meanwhile, and clicks Cancel with the real
// pointer once it did. Header-only: the test programs that link the wait
// window (platform_lockwait) use it.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/LockWaitWindow.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/ServerWindow.h"

namespace nuvtest {

// The shared wait window, in the language the program's tables speak.
inline wxDialog* LockWaitWindowShown() {
  const wxString title =
      wxString::FromUTF8(platform::ui::FileText(platform::ui::ProgramSpeaksFrench(), platform::ui::filetexts::kWaitTitle));
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetTitle() == title && !d->IsBeingDeleted()) return d;
  return nullptr;
}

class CLockWaitWatch {
 public:
  // `painted`: a window of the program's that paints itself, refreshed at
  // each tick; `top`: its top-level window, which must take no input
  // meanwhile. `cancel`: click Cancel once the window painted twice.
  CLockWaitWatch(wxWindow& painted, wxWindow& top, std::string picture, bool cancel = true)
      : CLockWaitWatch([&painted] { return &painted; }, std::move(picture), cancel) {
    m_top = &top;
  }
  // A window the command itself opens before it waits: `painted` finds it
  // at each tick until it is there; its top-level window must take no input.
  CLockWaitWatch(std::function<wxWindow*()> painted, std::string picture, bool cancel = true)
      : m_find(std::move(painted)), m_picture(std::move(picture)), m_cancel(cancel) {
    platform::ui::InstallLockWaitWindow();
    m_window = platform::jet::SetLockWaitHook([this](const platform::jet::LockWait& w) { return Tick(w); });
  }
  ~CLockWaitWatch() {
    platform::jet::SetLockWaitHook({});
    if (m_bound) m_painted->Unbind(wxEVT_PAINT, &CLockWaitWatch::OnPaint, this);
  }
  CLockWaitWatch(const CLockWaitWatch&) = delete;
  CLockWaitWatch& operator=(const CLockWaitWatch&) = delete;

  // When the window was first on the screen, in ms of the wait (-1: never).
  int ShownAtMs() const { return m_shownAtMs; }
  // Whether the program's window painted at least twice while it was up.
  bool Painted() const { return m_paints >= m_paintsAtShow + 2; }
  bool TopTookInput() const { return m_topTookInput; }
  // Runs at the first tick after the window painted twice (a release of the
  // other program's lock, say).
  void OnPainted(std::function<void()> action) { m_action = std::move(action); }

 private:
  void OnPaint(wxPaintEvent& e) {
    ++m_paints;
    e.Skip();
  }

  bool Tick(const platform::jet::LockWait& w) {
    const bool goOn = m_window(w);
    if (!m_painted) {
      m_painted = m_find();
      if (!m_painted) return goOn;
      if (!m_top) m_top = wxGetTopLevelParent(m_painted);
    }
    wxDialog* shown = LockWaitWindowShown();
    if (!shown || !ViewableOnServer(shown->GTKGetDrawingWindow())) return goOn;
    if (m_shownAtMs < 0) {
      m_shownAtMs = w.elapsedMs;
      m_paintsAtShow = m_paints;
      m_painted->Bind(wxEVT_PAINT, &CLockWaitWatch::OnPaint, this);
      m_bound = true;
    }
    m_topTookInput = m_topTookInput || m_top->IsEnabled();
    m_painted->Refresh();
    if (Painted() && m_paintedAt < 0) m_paintedAt = m_ticks;
    // The pictures a moment later, once the window manager placed the window.
    if (m_clickAt < 0 && m_paintedAt >= 0 && m_ticks >= m_paintedAt + 15) {
      KeepScreenArea(m_top->GetScreenRect(), m_picture + "_window");
      KeepScreenArea(shown->GetScreenRect(), m_picture);
      if (m_action) m_action();
      m_clickAt = m_cancel ? m_ticks + 5 : 0;
    }
    // The pointer goes to Cancel, the click a few ticks later; again while
    // the wait goes on (a click the window manager took to raise the window).
    if (m_cancel && m_clickAt > 0 && (m_ticks == m_clickAt - 5 || m_ticks == m_clickAt + 20)) {
      if (auto* cancel = dynamic_cast<wxButton*>(shown->FindWindow(wxID_CANCEL)))
        wxUIActionSimulator().MouseMove(cancel->ClientToScreen(wxPoint(cancel->GetSize().x / 2, cancel->GetSize().y / 2)));
      if (m_ticks == m_clickAt + 20) m_clickAt += 25;
    }
    if (++m_ticks == m_clickAt && m_cancel) wxUIActionSimulator().MouseClick();
    return goOn;
  }

  std::function<wxWindow*()> m_find;
  wxWindow* m_painted = nullptr;
  wxWindow* m_top = nullptr;
  std::string m_picture;
  bool m_cancel;
  platform::jet::LockWaitHook m_window;
  std::function<void()> m_action;
  int m_shownAtMs = -1;
  int m_paints = 0, m_paintsAtShow = 0;
  int m_ticks = 0, m_clickAt = -1, m_paintedAt = -1;
  bool m_topTookInput = false;
  bool m_bound = false;
};

}  // namespace nuvtest
