// The shared wait window, as a user meets it: a frame on the screen, another
// process (Python's sqlite3) holding the file, a write from the frame's
// thread. The window is watched from inside the wait, between the layer's
// ticks, where the frame's own code would be stuck without it.
#include "platform/ui/LockWaitWindow.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/jet/Database.h"
#include "platform/jet/tests/PythonLockHolder.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/FileCases.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/KeepPicture.h"
#include "platform/ui/testing/ServerWindow.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using platform::jet::FailCase;
using nuvtest::CPythonLockHolder;

// Reads in binary so that the comparison is byte for byte. A file that can't be opened gives an
// empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What Python's sqlite3 reads of the file: its integrity check, then the name.
std::string PythonReads(const std::string& path) {
  const std::string python = nuvtest::PythonWith("sqlite3");
  const std::string command = "'" + python +
                              "' -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
                              "print(c.execute('PRAGMA integrity_check').fetchone()[0]); "
                              "print(c.execute('SELECT Name FROM Brands').fetchone()[0])\" '" +
                              path + "'";
  // Stays empty if the shell can't be started, which then fails the comparison with "ok\n..." in
  // the caller.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// Finds the window by its French title, which works because SetUp sets the language to French. A
// dialog already being deleted doesn't count, so null means no wait window is left in use.
wxDialog* WaitWindow() {
  const wxString title = wxString::FromUTF8(platform::ui::FileText(true, platform::ui::filetexts::kWaitTitle));
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<wxDialog*>(w); d && d->GetTitle() == title && !d->IsBeingDeleted()) return d;
  return nullptr;
}

// What ends the wait: a click on Cancel, the other process letting go, or nobody acting until the
// layer gives up.
enum class Outcome { kCancel, kRelease, kPastTheLimit };

struct SCase {
  const char* name;
  CPythonLockHolder::Mode mode;
  Outcome outcome;
};

class LockWaitWindow : public testing::TestWithParam<SCase> {
 protected:
  void SetUp() override {
    if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
    if (nuvtest::PythonWith("sqlite3").empty()) GTEST_SKIP() << "no Python with sqlite3";
    platform::strings::SetLanguage(platform::strings::kLangFrench);
    m_path = m_folder.File(std::string("survey_") + GetParam().name + ".qes");
    {
      // The block closes this connection before the test starts the process that is to hold the
      // file.
      platform::jet::Database db = platform::jet::Database::Create(m_path);
      db.Execute("CREATE TABLE [Brands] ([Id] LONG, [Name] TEXT(50))");
      db.Execute("INSERT INTO [Brands] VALUES (1, 'before')");
    }
    m_frame = new wxFrame(nullptr, wxID_ANY, "survey");
    m_panel = new wxPanel(m_frame);
    m_panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(m_panel);
      // Counts real paints. During the wait it can only grow if paint events still reach the panel
      // while the frame's thread is inside the database call.
      ++m_paints;
    });
    m_frame->SetSize(480, 320);
    m_frame->Show();
    ASSERT_TRUE(nuvtest::PumpUntil([&] { return nuvtest::ViewableOnServer(m_frame->GTKGetDrawingWindow()); }));
    platform::ui::InstallLockWaitWindow();
    // Setting a hook returns the one it replaces, so swapping in an empty hook hands over the one
    // just installed. The test then calls it from a hook of its own.
    m_window = platform::jet::SetLockWaitHook({});
  }
  void TearDown() override {
    // The test's hook captures locals of the test body by reference, so it must not stay installed
    // once the body has returned. This also runs after a skip in SetUp, when m_frame is still
    // null.
    platform::jet::SetLockWaitHook({});
    if (m_frame) m_frame->Destroy();
    nuvtest::PumpRounds();
  }

  nuvtest::CTempFolder m_folder;
  std::string m_path;
  wxFrame* m_frame = nullptr;
  wxPanel* m_panel = nullptr;
  int m_paints = 0;
  // The hook that InstallLockWaitWindow put in place, called by the test's hook on each tick.
  platform::jet::LockWaitHook m_window;
};

TEST_P(LockWaitWindow, ShowsTheWaitKeepsThePaintingAndEndsAsTheUserOrTheLockSays) {
  const SCase& c = GetParam();
  CPythonLockHolder holder(m_path, c.mode);
  ASSERT_TRUE(holder.Holds());
  // Taken once the other process holds the file, as the reference for the outcomes where nothing
  // may be written.
  const std::string before = Bytes(m_path);

  // -1 means the window was never seen on the screen; the check after the wait relies on it.
  int shownAtMs = -1, paintsAtShow = 0, lastElapsed = 0;
  bool frameTookInput = false, acted = false;
  int ticks = 0, clickAtTick = -1;
  std::string heldText;
  platform::jet::SetLockWaitHook([&](const platform::jet::LockWait& w) {
    // The window's own hook runs first and its answer is returned unchanged on every path, so the
    // test watches the wait without deciding how long it lasts.
    const bool goOn = m_window(w);
    lastElapsed = w.elapsedMs;
    wxDialog* shown = WaitWindow();
    // A dialog object isn't enough: until the display server can show it, the user sees nothing
    // and the tick doesn't count.
    if (!shown || !nuvtest::ViewableOnServer(shown->GTKGetDrawingWindow())) return goOn;
    if (shownAtMs < 0) {
      shownAtMs = w.elapsedMs;
      paintsAtShow = m_paints;
      for (wxWindow* child : shown->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child)) heldText += text->GetLabel().utf8_string() + "\n";
    }
    // Stays true once set, so a single tick with the frame enabled fails the test, even if later
    // ticks find it disabled.
    frameTookInput = frameTookInput || m_frame->IsEnabled();
    // Asks for a new paint on each tick. With 3 paints when the window appeared, the user acts
    // once the count reaches 5, so an unpainted frame leaves acted false.
    m_panel->Refresh();
    // The frame painted again while the file was held: the user acts. The
    // pointer goes to Cancel a few ticks before the click, as a hand does.
    if (!acted && m_paints >= paintsAtShow + 2) {
      acted = true;
      nuvtest::KeepScreenArea(shown->GetScreenRect(), std::string("lock_wait_") + c.name);
      nuvtest::KeepScreenArea(m_frame->GetScreenRect(), std::string("lock_wait_frame_") + c.name);
      // Looked up again after the two pictures instead of reusing the earlier pointer; with no
      // window left there is nothing to act on.
      shown = WaitWindow();
      if (!shown) return goOn;
      if (c.outcome == Outcome::kRelease) holder.Release();
      if (c.outcome == Outcome::kCancel)
        if (auto* cancel = dynamic_cast<wxButton*>(shown->FindWindow(wxID_CANCEL))) {
          const wxSize size = cancel->GetSize();
          wxUIActionSimulator().MouseMove(cancel->ClientToScreen(wxPoint(size.x / 2, size.y / 2)));
          // If ticks is 12 here, the click is due at 17. This call still raises ticks to 13 below,
          // so the click comes four calls later. The starting value of -1 never matches, as ticks
          // only grows from 0.
          clickAtTick = ticks + 5;
        }
    }
    if (++ticks == clickAtTick) wxUIActionSimulator().MouseClick();
    return goOn;
  });

  FailCase failed = FailCase::kOther;
  bool threw = false;
  const auto start = std::chrono::steady_clock::now();
  try {
    // Either the opening or the update may meet the lock, so both are inside the try and the
    // timing covers both.
    platform::jet::Database db = platform::jet::Database::Open(m_path);
    db.Execute("UPDATE [Brands] SET [Name] = 'after'", platform::jet::dbFailOnError);
  } catch (const platform::jet::JetError& e) {
    threw = true;
    failed = e.Case();
  }
  const auto tookMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Gone as the operation returns, before the program says why: a box put
  // over the window in front must not land on a window on its way out.
  wxDialog* left = WaitWindow();
  // Read before any events are pumped, since pumping could finish a late removal and hide it. A
  // window that is hidden or waiting in wxPendingDelete counts as gone, but the frame must also
  // take input again.
  const bool goneAtReturn = (!left || !left->IsShown() || wxPendingDelete.Member(left)) && m_frame->IsEnabled();

  EXPECT_GE(shownAtMs, 0) << "the wait window never showed";
  // The wait must be visible within half a second, by the layer's own elapsed time.
  EXPECT_LT(shownAtMs, 500);
  EXPECT_TRUE(acted) << "the frame did not paint while the file was held";
  EXPECT_FALSE(frameTookInput) << "the frame took input during the wait";
  EXPECT_NE(heldText.find(m_path), std::string::npos) << heldText;
  EXPECT_NE(heldText.find("un autre programme"), std::string::npos) << heldText;
  EXPECT_TRUE(nuvtest::PumpUntil([] { return WaitWindow() == nullptr; })) << "the wait window stayed";
  EXPECT_TRUE(m_frame->IsEnabled());

  switch (c.outcome) {
    case Outcome::kCancel:
      EXPECT_TRUE(threw);
      EXPECT_EQ(failed, FailCase::kCancelled);
      EXPECT_TRUE(goneAtReturn) << "the wait window outlived the operation the user left";
      // The 9000 ms mark separates the two failures: a cancelled wait must return before it, while
      // a wait that runs out must have had a tick at or after it.
      EXPECT_LT(tookMs, 9000);
      break;
    case Outcome::kPastTheLimit:
      EXPECT_TRUE(threw);
      EXPECT_EQ(failed, FailCase::kHeld);
      EXPECT_GE(lastElapsed, 9000);
      break;
    case Outcome::kRelease:
      EXPECT_FALSE(threw);
      break;
  }
  // Release is called in every case, so the file is free before it is read below. In the kRelease
  // case the hook has already let go, so the result of this second call doesn't matter.
  ASSERT_TRUE(holder.Release() || c.outcome == Outcome::kRelease);
  if (c.outcome == Outcome::kRelease) {
    EXPECT_EQ(PythonReads(m_path), "ok\nafter\n");
  } else {
    // Nothing written: the file as it was, byte for byte.
    EXPECT_EQ(Bytes(m_path), before);
    EXPECT_EQ(PythonReads(m_path), "ok\nbefore\n");
  }
}

// Each way of holding the file meets each way of ending the wait. The names must be unique and
// made of letters, digits and underscores, because they become test names as well as parts of file
// and picture names.
INSTANTIATE_TEST_SUITE_P(
    HeldFiles, LockWaitWindow,
    testing::Values(SCase{"write_cancel", CPythonLockHolder::Mode::kWrite, Outcome::kCancel},
                    SCase{"write_release", CPythonLockHolder::Mode::kWrite, Outcome::kRelease},
                    SCase{"write_limit", CPythonLockHolder::Mode::kWrite, Outcome::kPastTheLimit},
                    SCase{"exclusive_cancel", CPythonLockHolder::Mode::kExclusive, Outcome::kCancel},
                    SCase{"exclusive_release", CPythonLockHolder::Mode::kExclusive, Outcome::kRelease},
                    SCase{"exclusive_limit", CPythonLockHolder::Mode::kExclusive, Outcome::kPastTheLimit}),
    [](const testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

}  // namespace
