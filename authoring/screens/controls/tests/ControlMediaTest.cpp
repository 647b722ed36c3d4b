// The broadcast, recording and stopwatch controls, clicked as the person
// answering clicks them; timers fired and the clock stepped by the test.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "authoring/screens/controls/ControlMedia.h"
#include "authoring/screens/widgets/StaticCounter.h"
#include "platform/ui/PrivateMessages.h"
#include "platform/ui/Timers.h"
#include "platform/ui/testing/DialogUser.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Puts a panel inside a frame and records, in arrival order, the messages numbered 1034 to 1049
// that reach that panel. A test builds its controls on screen, calls Show, then sends real clicks
// through Click and compares messages with what it expects. The panel and the controls are
// children of the frame, so destroying the frame in the destructor destroys them too, and a test
// must not delete them itself.
struct SMediaScreen {
  wxFrame* frame;
  wxPanel* screen;
  std::vector<unsigned> messages;
  SMediaScreen() {
    frame = new wxFrame(nullptr, wxID_ANY, "media", wxPoint(0, 0), wxSize(400, 300));
    screen = new wxPanel(frame);
    // The handler keeps this, so the struct has to stay where it was built: a copy's messages
    // would still go to the first object.
    platform::ui::BindMessageRange(*screen, 1034, 1049, [this](unsigned m, platform::ui::WPARAM, platform::ui::LPARAM) {
      messages.push_back(m);
      return platform::ui::LRESULT(0);
    });
  }
  // Has to succeed before Click is used, since a click needs a window that is really on the
  // display. The wait gives up after 3000 ms and returns false; the ten extra rounds let pending
  // events run before positions are read.
  bool Show() {
    frame->Show();
    if (!nuvtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 3000)) return false;
    nuvtest::PumpRounds(10);
    return true;
  }
  // A real click in the middle of `target`; true once the click came through.
  bool Click(wxWindow* target, std::function<bool()> done, int waitMs = 2000) {
    wxUIActionSimulator mouse;
    // The simulator takes screen coordinates, so the middle is computed in the target's own
    // coordinates and converted. A 40 by 40 button is hit at its (20, 20).
    mouse.MouseMove(target->ClientToScreen(wxPoint(target->GetSize().x / 2, target->GetSize().y / 2)));
    // The move is handled before the press, so the target already knows that the pointer is over
    // it.
    nuvtest::PumpRounds(3);
    mouse.MouseClick();
    // The result is that of the condition: false means it was still unmet after waitMs.
    return nuvtest::PumpUntil(std::move(done), waitMs);
  }
  ~SMediaScreen() {
    // Destroy on a frame only schedules its deletion; the rounds let it happen before the next
    // test opens its own window.
    frame->Destroy();
    nuvtest::PumpRounds(5);
  }
};

TEST(ControlMedia, ABroadcastStopsOnlyWhatPlays) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMediaScreen s;
  auto* broadcast = new duvodi::CControlBroadcast(s.screen, wxRect(10, 10, 90, 40));
  // The 90 by 40 area holds two 40-pixel squares with a 2-pixel gap: 0 to 39 for play, 42 to 81
  // for stop.
  EXPECT_EQ(broadcast->GetPlayButton()->GetRect(), wxRect(0, 0, 40, 40));
  EXPECT_EQ(broadcast->GetStopButton()->GetRect(), wxRect(42, 0, 40, 40));
  ASSERT_TRUE(s.Show());
  int stops = 0;
  // Counts clicks that send no message, which could not be waited for otherwise. Handlers bound
  // later run first in wxWidgets, so Skip is needed for the control to get the click as well.
  broadcast->GetStopButton()->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
    ++stops;
    e.Skip();
  });
  ASSERT_TRUE(s.Click(broadcast->GetStopButton(), [&] { return stops == 1; }));
  // The count rises before the control has handled the click, so a few more rounds are run to give
  // an unwanted message time to arrive.
  nuvtest::PumpRounds(3);
  EXPECT_TRUE(s.messages.empty()) << "nothing plays: stop sends nothing";
  ASSERT_TRUE(s.Click(broadcast->GetPlayButton(), [&] { return s.messages.size() == 1; }));
  EXPECT_TRUE(broadcast->IsPlaying());
  ASSERT_TRUE(s.Click(broadcast->GetStopButton(), [&] { return s.messages.size() == 2; }));
  EXPECT_FALSE(broadcast->IsPlaying());
  // Third stop click of the test: idle, playing, then idle again. Only the second may send a
  // message.
  ASSERT_TRUE(s.Click(broadcast->GetStopButton(), [&] { return stops == 3; }));
  nuvtest::PumpRounds(3);
  // Play sends 1048 and stop 1049. The exact list also shows that the two idle clicks added
  // nothing.
  EXPECT_EQ(s.messages, (std::vector<unsigned>{1048, 1049}));
}

TEST(ControlMedia, RecordingIsAskedOnceBlinksAndStops) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMediaScreen s;
  auto* fixed = new duvodi::CControlRecording(s.screen, wxRect(10, 10, 90, 40), false);
  auto* pausable = new duvodi::CControlRecording(s.screen, wxRect(10, 60, 90, 40), true);
  EXPECT_FALSE(fixed->GetPauseButton()->IsEnabled()) << "no pause allowed: greyed";
  EXPECT_TRUE(pausable->GetPauseButton()->IsEnabled());
  ASSERT_TRUE(s.Show());
  ASSERT_TRUE(s.Click(pausable->GetRecordButton(), [&] { return s.messages.size() == 1; }));
  // The click only asks: the control sends 1044 and remembers the request. Recording begins when
  // StartRecording is called, which the test does itself further down.
  EXPECT_TRUE(pausable->IsStartRequested());
  int records = 0;
  // Bound after the first click, so the count reaches 1 on the second one, the click that must
  // send nothing.
  pausable->GetRecordButton()->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
    ++records;
    e.Skip();
  });
  ASSERT_TRUE(s.Click(pausable->GetRecordButton(), [&] { return records == 1; }));
  nuvtest::PumpRounds(3);
  EXPECT_EQ(s.messages, (std::vector<unsigned>{1044})) << "asked once until it starts";
  pausable->StartRecording();
  EXPECT_TRUE(pausable->IsRecording());
  EXPECT_EQ(pausable->Timers().Period(101), 1000u);
  // Fire runs the timer's tick at once, without the real 1000 ms. Successive ticks alternate the
  // blink icon and the still one.
  pausable->Timers().Fire(101);
  EXPECT_EQ(pausable->GetRecordIcon(), duvodi::MediaIcon::kRecordBlink);
  pausable->Timers().Fire(101);
  EXPECT_EQ(pausable->GetRecordIcon(), duvodi::MediaIcon::kRecord);
  // An odd number of ticks leaves the blink icon showing, so the later check for the still icon
  // proves that stopping resets it.
  pausable->Timers().Fire(101);
  pausable->RequestRecording();  // while recording: nothing
  ASSERT_TRUE(s.Click(pausable->GetPauseButton(), [&] { return s.messages.size() == 2; }));
  // Also covers the RequestRecording call above: had it sent a second 1044, the wait would have
  // ended on that message and the last one would not be 1045.
  EXPECT_EQ(s.messages.back(), 1045u);
  // The pause click ends the recording and its timer by itself, with no call from the test.
  EXPECT_FALSE(pausable->IsRecording());
  EXPECT_FALSE(pausable->Timers().IsRunning(101));
  EXPECT_EQ(pausable->GetRecordIcon(), duvodi::MediaIcon::kRecord) << "back to the still icon";
  pausable->StopRecording();  // stopped already
  // Asked again after the stop.
  ASSERT_TRUE(s.Click(pausable->GetRecordButton(), [&] { return s.messages.size() == 3; }));
  // The third message must be the new request. A 1045 here would mean that the repeated
  // StopRecording had sent one.
  EXPECT_EQ(s.messages.back(), 1044u);
  // A greyed pause button does nothing.
  fixed->StartRecording();
  // The condition is never true, so this waits the full 200 ms and its result is ignored. The two
  // checks after it tell whether anything happened.
  s.Click(fixed->GetPauseButton(), [] { return false; }, 200);
  EXPECT_TRUE(fixed->IsRecording());
  EXPECT_EQ(s.messages.size(), 3u);
}

TEST(ControlMedia, TheStopwatchCountsRunsOnItsClockAndShowsMinutesSecondsMilliseconds) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SMediaScreen s;
  duvodi::CTickDateTime start(2026, 12, 17, 10, 0, 0);
  std::int64_t ticks = 0;
  // Reads ticks by reference, so adding to ticks moves the watch's time forward. A tick is 100
  // nanoseconds: 10'000'000 make one second.
  auto clock = [&] { return start + duvodi::CTickDateTimeSpan(ticks); };
  auto* watch = new duvodi::CControlStopWatch(s.screen, 9, wxRect(10, 10, 250, 40), 2, 0x00FF00, 0, clock);
  // The window's id is the given number plus 1000.
  EXPECT_EQ(watch->GetId(), 1009);
  // Beside it for the picture.
  new duvodi::CControlBroadcast(s.screen, wxRect(10, 60, 90, 40));
  new duvodi::CControlRecording(s.screen, wxRect(110, 60, 90, 40), true);
  EXPECT_EQ(watch->GetCounterText(), "00:00.000");
  // The button a square at the right, the counter the rest.
  const wxRect button = watch->GetButton()->GetRect();
  EXPECT_EQ(button.width, button.height);
  // GetRight is the last pixel inside the rectangle, hence the + 1 to reach the width of 250.
  EXPECT_EQ(button.GetRight() + 1, 250);
  EXPECT_EQ(button.y, (40 - button.height) / 2);
  EXPECT_EQ(watch->GetCounter()->GetRect(), wxRect(0, 0, 250 - button.width, 40));
  ASSERT_TRUE(s.Show());
  ASSERT_TRUE(s.Click(watch->GetButton(), [&] { return watch->IsRunning(); }));
  EXPECT_EQ(watch->Timers().Period(101), 100u);
  ticks += 12'345'600;  // 1.23456 s
  watch->Timers().Fire(101);
  // The counter cuts to milliseconds and does not round: 1.23456 s shows .234, not .235.
  // GetElapsedSeconds gives two decimals for the same time, 1.23.
  EXPECT_EQ(watch->GetCounterText(), "00:01.234");
  EXPECT_DOUBLE_EQ(watch->GetElapsedSeconds(), 1.23);
  ASSERT_TRUE(s.Click(watch->GetButton(), [&] { return !watch->IsRunning(); }));
  EXPECT_FALSE(watch->Timers().IsRunning(101));
  ticks += 500'000'000;  // stopped: not counted
  EXPECT_DOUBLE_EQ(watch->GetElapsedSeconds(), 1.23);
  watch->StartStop();  // a second run continues from the first
  ticks += 20'000'000;
  watch->Stop();
  // No timer tick was fired in this second run, so Stop itself reads the clock: 1.23456 s plus 2 s
  // gives 3.23.
  EXPECT_DOUBLE_EQ(watch->GetElapsedSeconds(), 3.23);
  watch->SetElapsedSeconds(75.5);
  EXPECT_EQ(watch->GetCounterText(), "01:15.500");
  watch->SetElapsedSeconds(3661);
  // 3661 s is 1 h 1 min 1 s. The hour is not shown and the minutes start again from 0 at 60.
  EXPECT_EQ(watch->GetCounterText(), "01:01.000");
  // Saves a picture only when the variable names a directory; no check depends on it.
  if (const char* dir = std::getenv("NUV_SCREENSHOT_DIR"); dir && *dir) {
    nuvtest::PumpRounds(10);
    wxClientDC client(s.screen);
    wxBitmap shot(300, 110, 24);
    wxMemoryDC dc(shot);
    dc.Blit(0, 0, 300, 110, &client, 0, 0);
    // A bitmap has to be released by its memory DC before it is saved.
    dc.SelectObject(wxNullBitmap);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(std::string(dir) + "/duvodi-screen-media.png", wxBITMAP_TYPE_PNG);
  }
}

}  // namespace

// The media buttons are drawn over the element's colour: plain, framed under
// the mouse, sunken while pressed, grey when disabled.
TEST(ControlMedia, TheButtonsDrawOverTheElementsColourWithTheirLooks) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  const wxSize size(40, 40);
  auto draw = [&](std::uint32_t back, bool hot, bool pressed, bool enabled) {
    wxBitmap bitmap(size, 24);
    {
      // The inner block ends the DC's life, which releases the bitmap before it is converted.
      wxMemoryDC dc(bitmap);
      duvodi::CMediaButton::Draw(dc, size, duvodi::MediaIcon::kPlay, back, hot, pressed, enabled);
    }
    return bitmap.ConvertToImage();
  };
  auto rgb = [](const wxImage& image, int x, int y) {
    return std::array<int, 3>{image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
  };
  for (std::uint32_t back : {0xFFFFFFu, 0x3366CCu, 0x202020u}) {
    // Colours hold red in the lowest byte: 0x3366CC is red 204, green 102, blue 51.
    const std::array<int, 3> colour = {static_cast<int>(back & 0xFF), static_cast<int>((back >> 8) & 0xFF),
                                       static_cast<int>((back >> 16) & 0xFF)};
    const wxImage plain = draw(back, false, false, true), hot = draw(back, true, false, true),
                  pressed = draw(back, false, true, true), grey = draw(back, false, false, false);
    EXPECT_EQ(rgb(plain, 0, 0), colour) << std::hex << back;
    // Middle of the right edge, where the frame would be: a plain button leaves the background
    // there.
    EXPECT_EQ(rgb(plain, 39, 20), colour) << std::hex << back;
    EXPECT_NE(rgb(hot, 0, 20), colour) << std::hex << back << ": a frame under the mouse";
    EXPECT_NE(rgb(hot, 39, 20), colour) << std::hex << back;
    EXPECT_NE(rgb(pressed, 0, 20), rgb(hot, 0, 20)) << std::hex << back << ": sunken, not raised";
    // The play triangle is green when enabled, without any colour when greyed.
    bool green = false, coloured = false;
    // Looks only at the inner 24 by 24 pixels, so that the frame around the button is not taken
    // for the icon.
    for (int y = 8; y < 32; ++y)
      for (int x = 8; x < 32; ++x) {
        const auto p = rgb(plain, x, y), g = rgb(grey, x, y);
        // Green must exceed both other channels by more than 60, which none of the three
        // backgrounds does: 0x3366CC has green 102 against red 204.
        green = green || (p[1] > p[0] + 60 && p[1] > p[2] + 60);
        // Neighbouring channels may differ by up to 12 and still count as grey.
        coloured = coloured || std::abs(g[0] - g[1]) > 12 || std::abs(g[1] - g[2]) > 12;
      }
    EXPECT_TRUE(green) << std::hex << back;
    // Over a coloured element the grey icon's smoothed edges take some of its colour.
    if (back != 0x3366CCu) {
      EXPECT_FALSE(coloured) << std::hex << back << ": the grey look";
    }
  }
}
