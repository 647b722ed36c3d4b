#include "platform/ui/LockWaitWindow.h"

#include <chrono>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include "platform/jet/Database.h"
#include "platform/ui/FileCases.h"

namespace platform::ui {

namespace {

using Clock = std::chrono::steady_clock;

// The window closes once no wait has told it anything for this long: the
// layer says nothing when the lock comes free.
constexpr auto kQuietEnds = std::chrono::milliseconds(120);

// The toolkit's own modal flag on a window that runs no loop of its own
// (GTK's, asked for at run time: the toolkit's headers are not ours to
// include).
void SetToolkitModal(wxWindow& window, bool modal) {
  using SetModal = void (*)(void*, int);
  static const auto set = reinterpret_cast<SetModal>(dlsym(RTLD_DEFAULT, "gtk_window_set_modal"));
  if (set && window.GetHandle()) set(window.GetHandle(), modal ? 1 : 0);
}

class LockWaitDialog : public wxDialog {
 public:
  LockWaitDialog(wxWindow* parent, bool french)
      : wxDialog(parent, wxID_ANY, wxString::FromUTF8(FileText(french, filetexts::kWaitTitle)), wxDefaultPosition,
                 wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP),
        m_french(french), m_closer(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_held = new wxStaticText(this, wxID_ANY, wxString());
    m_seconds = new wxStaticText(this, wxID_ANY, wxString());
    sizer->Add(m_held, 0, wxALL | wxEXPAND, 12);
    sizer->Add(m_seconds, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    auto* cancel = new wxButton(this, wxID_CANCEL, wxString::FromUTF8(FileText(french, filetexts::kWaitCancel)));
    sizer->Add(cancel, 0, wxALL | wxALIGN_RIGHT, 12);
    SetSizer(sizer);
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_cancelled = true; });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { m_cancelled = true; });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      // Not while a tick serves events (a paint that takes long).
      if (!m_inTick && Clock::now() - m_lastTick > kQuietEnds) End();
    });
  }

  ~LockWaitDialog() override;

  // One tick of a wait; false once the user cancelled it.
  bool Tick(const platform::jet::LockWait& w) {
    const bool newWait = w.path != m_path || w.elapsedMs < m_elapsedMs;
    m_lastTick = Clock::now();
    if (newWait) {
      m_cancelled = false;
      m_path = w.path;
      m_held->SetLabel(wxString::FromUTF8(
          FileText(m_french, filetexts::kWaitHeld, {w.path, HolderName(m_french, w.holder)})));
    }
    m_elapsedMs = w.elapsedMs;
    if (m_cancelled) {
      End();
      return false;
    }
    const std::string seconds = std::to_string(w.elapsedMs / 1000);
    const std::string limit = std::to_string(w.limitMs / 1000);
    const wxString text = wxString::FromUTF8(FileText(m_french, filetexts::kWaitSeconds, {seconds, limit}));
    if (m_seconds->GetLabel() != text) m_seconds->SetLabel(text);
    if (!IsShown()) {
      // The size the texts need, as the smallest the window may be: the
      // toolkit and the window manager then give it at least that.
      GetSizer()->SetSizeHints(this);
      CentreOnParent();
      // Modal to the toolkit while it is up: a modal dialog under it (the
      // one whose command waits) holds the toolkit's grab, which would keep
      // the pointer from Cancel.
      SetToolkitModal(*this, true);
      Show();
      // Every other window keeps painting but takes no input.
      m_disabler = std::make_unique<wxWindowDisabler>(this);
      m_closer.Start(50);
    }
    m_inTick = true;
    Pump();
    m_inTick = false;
    m_lastTick = Clock::now();
    // Left: the window goes with the wait, before the caller says why (a
    // box the program puts over the window in front must not land on it).
    if (m_cancelled) {
      End();
      return false;
    }
    return true;
  }

 private:
  void End();

  // Paints, sizes and the pointer and keys for this window; timers and the
  // program's own queued work wait for the main loop.
  void Pump() {
    constexpr long kCategories = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT;
    // A wait that began inside a yield (a handler a yield ran) yields again:
    // the toolkit's yields nest.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
      loop->YieldFor(kCategories);
      return;
    }
    // Before the main loop runs (a file opened at start-up).
    wxGUIEventLoop own;
    wxEventLoopActivator active(&own);
    own.YieldFor(kCategories);
  }

  bool m_french;
  wxStaticText* m_held = nullptr;
  wxStaticText* m_seconds = nullptr;
  wxTimer m_closer;
  std::unique_ptr<wxWindowDisabler> m_disabler;
  std::string m_path;
  int m_elapsedMs = 0;
  bool m_cancelled = false;
  bool m_inTick = false;
  Clock::time_point m_lastTick;
};

// The window of the wait under way; none between waits.
LockWaitDialog* g_window = nullptr;

// Also when it goes with its parent (a dialog closed as soon as its command
// failed at the limit, before the window ended itself): the next wait makes
// a window of its own.
LockWaitDialog::~LockWaitDialog() {
  if (g_window == this) g_window = nullptr;
}

void LockWaitDialog::End() {
  if (IsShown()) SetToolkitModal(*this, false);
  m_closer.Stop();
  m_disabler.reset();
  if (g_window == this) g_window = nullptr;
  Destroy();
}

bool OnWait(const platform::jet::LockWait& w) {
  if (!wxTheApp || !wxThread::IsMain()) return true;
  if (!g_window) {
    if (w.elapsedMs < kLockWaitWindowDelayMs) return true;
    // Over the window the user works in (a modal dialog whose command
    // waits, else the main window), which the window manager centres it on;
    // made for this wait and gone with it.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* parent = focus ? wxGetTopLevelParent(focus) : nullptr;
    if (!parent || !parent->IsShown()) parent = wxTheApp->GetTopWindow();
    g_window = new LockWaitDialog(parent, ProgramSpeaksFrench());
  }
  return g_window->Tick(w);
}

}  // namespace

void InstallLockWaitWindow() { platform::jet::SetLockWaitHook(OnWait); }

}  // namespace platform::ui
