// The screen controls with buttons of their own:
// - CControlBroadcast (kind 19): play (101) and stop (102); play sends 1048,
//   stop sends 1049 while playing only.
// - CControlRecording (kind 14): record (101) asks for recording with 1044,
//   once until the screen starts it; while recording the record button
//   blinks (timer 101, every second); pause (102), enabled only when the
//   element allows it, stops and sends 1045.
// - CControlStopWatch (kind 16): the seven-segment counter of the time the
//   person takes and its start/stop button (1093); the measure is
//   CStopWatchTimer's, on a clock tests may replace.
// The icons are our own drawing.
#pragma once

#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <string>

#include "authoring/screens/controls/StopWatchTimer.h"

namespace platform::ui {
class CWindowTimers;
}

namespace duvodi {

class CStaticCounter;

enum class MediaIcon { kPlay, kStop, kRecord, kRecordBlink, kPause, kStopWatch };
wxBitmap DrawMediaIcon(MediaIcon icon, int size = 32);

// A flat icon button drawn over the element's colour: a raised frame under
// the mouse, a sunken one while pressed, a grey icon when disabled. A click
// is a wxEVT_BUTTON, as a toolkit button gives.
class CMediaButton : public wxWindow {
 public:
  CMediaButton(wxWindow* parent, int id, const wxRect& rect, MediaIcon icon, unsigned tooltip,
               std::uint32_t backColour);
  void SetIcon(MediaIcon icon);
  MediaIcon GetIcon() const { return m_icon; }
  bool IsHot() const { return m_hot; }
  bool IsPressed() const { return m_pressed; }
  // The look in each state, also for tests.
  static void Draw(wxDC& dc, const wxSize& size, MediaIcon icon, std::uint32_t backColour, bool hot, bool pressed,
                   bool enabled);
  bool Enable(bool enable = true) override;

 private:
  void OnPaint(wxPaintEvent&);
  MediaIcon m_icon;
  std::uint32_t m_back;
  bool m_hot = false, m_pressed = false;
};

class CControlBroadcast : public wxWindow {
 public:
  enum : unsigned { kMsgPlay = 1048, kMsgStop = 1049 };
  CControlBroadcast(wxWindow* parent, const wxRect& rect, std::uint32_t backColour = 0xFFFFFF);
  bool IsPlaying() const { return m_playing; }
  CMediaButton* GetPlayButton() const { return m_play; }
  CMediaButton* GetStopButton() const { return m_stop; }

 private:
  CMediaButton* m_play;
  CMediaButton* m_stop;
  bool m_playing = false;
};

class CControlRecording : public wxWindow {
 public:
  enum : unsigned { kMsgRequest = 1044, kMsgStopped = 1045 };
  static constexpr unsigned kBlinkTimer = 101;
  CControlRecording(wxWindow* parent, const wxRect& rect, bool allowPause, std::uint32_t backColour = 0xFFFFFF);
  ~CControlRecording() override;

  // Nothing while recording or while a request waits for the screen.
  void RequestRecording();
  void StartRecording();
  void StopRecording();  // only while recording
  bool IsRecording() const { return m_recording; }
  bool IsStartRequested() const { return m_startRequested; }
  MediaIcon GetRecordIcon() const { return m_recordIcon; }
  CMediaButton* GetRecordButton() const { return m_record; }
  CMediaButton* GetPauseButton() const { return m_pause; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }

 private:
  void ShowRecordIcon(MediaIcon icon);
  CMediaButton* m_record;
  CMediaButton* m_pause;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
  MediaIcon m_recordIcon = MediaIcon::kRecord;
  bool m_blink = false, m_startRequested = false, m_recording = false;
};

class CControlStopWatch : public wxWindow {
 public:
  static constexpr unsigned kTickTimer = 101;
  static constexpr int kButtonId = 1093, kCounterId = 1190;
  CControlStopWatch(wxWindow* parent, int elementIndex, const wxRect& rect, int decimals, std::uint32_t textColour,
                    std::uint32_t backColour, CStopWatchTimer::Clock clock = {});
  ~CControlStopWatch() override;

  void StartStop();
  void Stop();  // the screen stops every stopwatch when it ends
  bool IsRunning() const { return m_timer.IsRunning(); }
  double GetElapsedSeconds() const { return m_timer.GetElapsedSeconds(); }
  void SetElapsedSeconds(double seconds);
  // The counter's text now.
  std::string GetCounterText() const;
  // The button a square at the right, the counter the rest.
  void LayoutChildren();
  CMediaButton* GetButton() const { return m_button; }
  CStaticCounter* GetCounter() const { return m_counter; }
  platform::ui::CWindowTimers& Timers() { return *m_timers; }

 private:
  void ShowText(const std::string& text);
  CStopWatchTimer m_timer;
  CMediaButton* m_button;
  CStaticCounter* m_counter;
  std::unique_ptr<platform::ui::CWindowTimers> m_timers;
};

}  // namespace duvodi
