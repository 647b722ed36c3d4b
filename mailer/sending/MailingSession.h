// The mailing window's run without its controls: the connection watch, the
// clock, the wait between groups, pause and stop, the result and the report.
// Groups are sent on a worker thread; what it reports is posted back to the
// thread the window lives on, so Pause and Stop act between mails. The
// window calls the ticks from its timers (tests call them directly) and
// shows what this holds.
#pragma once

#include "mailer/sending/MailingRun.h"
#include "mailer/sending/MailingSource.h"
#include "platform/net/TcpProbe.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace postrel {

struct SessionSettings {
  platform::net::SmtpServer server;
  int groupSize = 1;
  int minInterval = 0, hourInterval = 0;  // the wait between groups
  bool tracking = false;                  // NuvIsSent and its columns
  std::string programFolder;              // logs, position file, work folder
};

struct SessionMail {
  RunMail mail;
  std::string databasePath, table, emailColumn, cryptedCondition;
};

enum class EStatusColour { black, blue, red };

class MailingSession {
 public:
  using Post = std::function<void(std::function<void()>)>;
  // text, title, icon (MessageBox flags of platform/ui)
  using Message = std::function<void(const std::string&, const std::string&, unsigned)>;

  // Without a sender, mails go to settings.server over one connection per
  // group, closed at each wait, pause and end.
  MailingSession(SessionSettings settings, SessionMail mail, bool isTest, std::string testAddress,
                 MailingRun::Sender sender, Post post, Message message);
  ~MailingSession();
  MailingSession(const MailingSession&) = delete;
  MailingSession& operator=(const MailingSession&) = delete;

  // The window's load: resets, opens the recipients and asks the connection.
  void Init();
  void OnConnectTick();
  void OnClockTick();
  void OnWaitTick();
  void Pause();
  void Resume();
  void RequestStop();
  // The window closes: recipients closed, position file removed unless stopped.
  void Close();

  // Timers the window runs (1000 ms each).
  bool connectTimer = false, clockTimer = false, waitTimer = false;
  // Buttons and labels.
  bool canStart = false, canPause = true, canStop = true, canSave = false, canPrint = false, canClose = false;
  bool infoShown = true;
  // The window's first line: the wait while sending, the outcome once ended.
  std::string headline;
  std::vector<std::string> status;
  EStatusColour statusColour = EStatusColour::black;
  bool statusBold = false;
  std::string timeText = "00:00:00", processedText;
  int currentPercent = 0, groupPercent = 0, totalPercent = 0;

  bool IsTest() const { return m_isTest; }
  // The connection attempt's state now (tests wait for it to settle).
  platform::net::ESocketState ProbeState() { return m_probe.State(); }
  bool IsBusy() const { return m_busy; }
  bool IsEnded() const { return m_ended; }
  int LastResult() const { return m_lastResult; }
  const MailingRun& Run() const { return *m_run; }
  long AddressCount() const { return m_addressCount; }
  // Called after each change the window shows at once: a state, a button,
  // a tick, an end. Rows sent only move the counts and bars below.
  std::function<void()> changed;
  // Called when the counts and bars moved on for rows sent; the window
  // paints them at its own pace (TakeProgress), so a row costs no drawing.
  std::function<void()> progressed;
  // Whether the counts and bars moved since the last call.
  bool TakeProgress() {
    const bool was = m_progress;
    m_progress = false;
    return was;
  }

  // The report: its title line, two empty lines, then the status lines, each
  // ending CR LF. `moment` is a date number.
  std::string ReportText(double moment) const;
  static std::string ReportTitle(double moment);

 private:
  void SendTest();
  void SendMailing();
  void StartGroupWait();
  void ShowResult(int code);
  void GroupDone(RunEnd end);
  void RowDone(const RowOutcome& o);
  // The newest outcome the worker left, shown.
  void TakeRow();
  void Fail(const std::string& text);
  void Join();
  void Notify() {
    if (changed) changed();
  }

  SessionSettings m_settings;
  SessionMail m_mail;
  bool m_isTest;
  std::string m_testAddress;
  MailingRun::Sender m_sender;
  Post m_post;
  Message m_message;
  std::unique_ptr<MailingRun> m_run;
  std::unique_ptr<platform::net::CSmtpSession> m_smtp;
  void CloseSmtp() {
    if (m_smtp) m_smtp->Close();
  }
  MailingSource m_source;
  platform::net::CTcpProbe m_probe;
  std::thread m_worker;
  bool m_busy = false, m_ended = false, m_started = false, m_finished = false;
  int m_lastResult = -1;
  int m_connectTick = 0;
  long m_waitSec = 0, m_waitLength = 0;
  double m_elapsed = 0, m_start = 0, m_end = 0;
  long m_addressCount = 0, m_rowCount = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  // The worker's newest row outcome; one post at a time carries it over.
  std::mutex m_rowMutex;
  RowOutcome m_latestRow;
  bool m_rowWaiting = false;
  std::atomic<bool> m_rowPosted{false};
  bool m_progress = false;
};

// "hh:mm:ss" of a number of seconds.
std::string FormatSeconds(long seconds);

}  // namespace postrel
