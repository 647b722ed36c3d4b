#include "mailer/sending/MailingSession.h"

#include <cstdio>

#include "mailer/sending/Schedule.h"
#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"
#include "platform/jet/Value.h"
#include "platform/ui/MessageBox.h"

namespace postrel {

using platform::net::ESocketState;

std::string FormatSeconds(long s) {
  if (s < 0) s = 0;
  char b[32];
  std::snprintf(b, sizeof b, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return b;
}

namespace {

std::string Moment(double m) { return platform::jet::FormatDate(platform::jet::OleDate{m}); }

double ToSecond(double m) {
  return static_cast<double>(static_cast<long long>(m * 86400.0 + 0.5)) / 86400.0;
}

int Percent(long done, long whole) {
  return whole <= 0 ? (done > 0 ? 100 : 0) : static_cast<int>(done * 100 / whole);
}

}  // namespace

MailingSession::MailingSession(SessionSettings settings, SessionMail mail, bool isTest,
                               std::string testAddress, MailingRun::Sender sender, Post post,
                               Message message)
    : m_settings(std::move(settings)),
      m_mail(std::move(mail)),
      m_isTest(isTest),
      m_testAddress(std::move(testAddress)),
      m_sender(std::move(sender)),
      m_post(std::move(post)),
      m_message(std::move(message)) {}

MailingSession::~MailingSession() {
  *m_alive = false;
  if (m_run) m_run->RequestStop();
  Join();
}

void MailingSession::Join() {
  if (m_worker.joinable()) m_worker.join();
}

void MailingSession::Init() {
  if (!m_sender) {
    m_smtp = std::make_unique<platform::net::CSmtpSession>(m_settings.server);
    m_sender = [smtp = m_smtp.get()](const platform::net::SmtpMessage& m) { return smtp->Send(m); };
  }
  m_run = std::make_unique<MailingRun>(m_mail.mail, m_sender);
  m_run->SetGroupSize(m_settings.groupSize);
  const std::string folder = m_settings.programFolder;
  m_run->SetWorkFolder(
      folder.empty() ? "" : platform::files::WithSeparator(folder) + "TempHtmFile/Temp~Attachment");
  // A row leaves its outcome; only when no post is on its way does it send
  // one, so a fast run never floods the window's queue.
  m_run->SetRowDone([this, alive = m_alive](const RowOutcome& o) {
    {
      std::lock_guard<std::mutex> l(m_rowMutex);
      m_latestRow = o;
      m_rowWaiting = true;
    }
    if (!m_rowPosted.exchange(true))
      m_post([this, alive] {
        if (*alive) TakeRow();
      });
  });
  canStart = canSave = canPrint = canClose = false;
  canPause = canStop = true;
  infoShown = true;
  headline = LoadResString(191);
  timeText = "00:00:00";
  m_waitLength = static_cast<long>(m_settings.minInterval) * 60 +
                 static_cast<long>(m_settings.hourInterval) * 3600;
  m_waitSec = m_waitLength;
  if (!m_isTest) {
    m_run->SetTraceFolder(folder);
    std::string error;
    if (!m_source.Open(m_mail.databasePath, error)) {
      Fail(error);
      return;
    }
    if (m_settings.tracking) {
      status.push_back(LoadResString(1029));
      const bool ready = m_source.AddTrackingColumns(m_mail.table, &error);
      status.clear();
      if (!ready) {
        Fail(error);
        return;
      }
    }
    if (m_settings.tracking)
      m_run->SetMarker([this](size_t row, std::string& e) {
        return m_source.MarkSent(row, CurrentMoment(), e);
      });
  }
  m_probe.Connect(m_settings.server.host, m_settings.server.port);
  connectTimer = true;
  Notify();
}

// The recipients cannot be read: the run ends before its first mail.
void MailingSession::Fail(const std::string& text) {
  connectTimer = clockTimer = waitTimer = false;
  infoShown = false;
  status.clear();
  statusColour = EStatusColour::red;
  status.push_back(text);
  headline = text;
  m_ended = true;
  m_lastResult = 1;
  canStart = canPause = canStop = false;
  canSave = canPrint = canClose = true;
  Notify();
}

void MailingSession::OnConnectTick() {
  if (!connectTimer || m_ended) return;
  if (m_probe.State() == ESocketState::connected) {
    m_probe.Close();
    m_start = ToSecond(CurrentMoment());
    connectTimer = false;
    infoShown = false;
    if (m_isTest)
      SendTest();
    else
      SendMailing();
    Notify();
    return;
  }
  if (m_run->StopRequested()) {
    connectTimer = false;
    ShowResult(1);
    return;
  }
  ++m_connectTick;
  if (m_connectTick == 5 || m_connectTick == 10 || m_connectTick == 15) {
    m_probe.Close();
    m_probe.Connect(m_settings.server.host, m_settings.server.port);
  } else if (m_connectTick >= 25) {
    connectTimer = false;
    m_probe.Close();
    ShowResult(10);
  }
}

void MailingSession::SendTest() {
  if (m_run->StopRequested()) {
    ShowResult(1);
    return;
  }
  Join();
  m_busy = true;
  m_worker = std::thread([this, alive = m_alive] {
    RunEnd end = m_run->SendTest(m_testAddress);
    m_post([this, alive, end] {
      if (*alive) GroupDone(end);
    });
  });
}

void MailingSession::SendMailing() {
  if (!m_started) {
    if (m_run->StopRequested()) {
      ShowResult(1);
      return;
    }
    clockTimer = true;
    ConditionList condition;
    std::string error;
    std::vector<RunRow> rows;
    if (!LoadStoredCondition(m_mail.cryptedCondition, condition, error) ||
        !m_source.Query(m_mail.table, m_mail.emailColumn, condition, m_addressCount, rows, error)) {
      Fail(error);
      return;
    }
    m_rowCount = static_cast<long>(rows.size());
    m_run->SetRows(m_mail.emailColumn, std::move(rows));
    m_started = true;
  }
  Join();
  m_busy = true;
  m_worker = std::thread([this, alive = m_alive] {
    RunEnd end = m_run->SendGroup();
    m_post([this, alive, end] {
      if (*alive) GroupDone(end);
    });
  });
}

void MailingSession::TakeRow() {
  m_rowPosted = false;
  RowOutcome o;
  {
    std::lock_guard<std::mutex> l(m_rowMutex);
    if (!m_rowWaiting) return;
    o = m_latestRow;
    m_rowWaiting = false;
  }
  RowDone(o);
}

void MailingSession::RowDone(const RowOutcome& o) {
  status.clear();
  statusColour = o.ok ? EStatusColour::black : EStatusColour::red;
  status.push_back(LoadResString(o.ok ? 1072 : 1067));
  currentPercent = 100;
  groupPercent = Percent(o.inGroup, m_settings.groupSize);
  // The bar counts rows against rows: rows with no address are walked too but
  // left out of the address count, which would carry the bar past 100%.
  totalPercent = Percent(static_cast<long>(o.processed), m_rowCount);
  processedText = std::to_string(static_cast<long>(o.processed) - o.empty) + " / " +
                  std::to_string(m_addressCount) + " " + LoadResString(315);
  m_progress = true;
  if (progressed) progressed();
}

void MailingSession::GroupDone(RunEnd end) {
  Join();
  // the counts at the group's end, pause or stop are the run's own
  TakeRow();
  m_busy = false;
  CloseSmtp();
  switch (end) {
    case RunEnd::Finished:
      if (m_isTest) {
        m_finished = true;
        currentPercent = 100;
        ShowResult(0);
      } else {
        m_finished = true;
        currentPercent = groupPercent = totalPercent = 100;
        m_source.Close();
      }
      break;
    case RunEnd::TestFailed:
      ShowResult(9);
      break;
    case RunEnd::ConnectionFailed:
      ShowResult(11);
      break;
    case RunEnd::Stopped:
      ShowResult(1);
      break;
    case RunEnd::Paused:
      clockTimer = false;
      ShowResult(2);
      break;
    case RunEnd::None:
      groupPercent = currentPercent = 100;
      StartGroupWait();
      break;
    default:
      break;
  }
  Notify();
}

void MailingSession::StartGroupWait() {
  status.clear();
  statusBold = true;
  status = {" ", std::to_string(m_run->Groups()) + LoadResString(204), " "};
  waitTimer = true;
  Notify();
}

void MailingSession::OnWaitTick() {
  if (!waitTimer) return;
  if (m_run->StopRequested()) {
    waitTimer = false;
    ShowResult(1);
    return;
  }
  if (--m_waitSec <= 0) {
    status.clear();
    statusBold = false;
    waitTimer = false;
    m_waitSec = m_waitLength;
    SendMailing();
  } else {
    status.resize(4);
    status[3] = LoadResString(211) + FormatSeconds(m_waitSec);
  }
  Notify();
}

void MailingSession::OnClockTick() {
  if (!clockTimer) return;
  if (m_finished && !m_busy) {
    clockTimer = false;
    ShowResult(0);
  } else if (m_run->StopRequested() && !m_busy) {
    clockTimer = false;
    ShowResult(1);
  } else {
    m_elapsed += 1;
    timeText = FormatSeconds(static_cast<long>(m_elapsed));
  }
  Notify();
}

void MailingSession::Pause() {
  if (m_ended || !m_run) return;
  m_run->RequestPause();
  canStart = true;
  canPause = false;
  Notify();
}

void MailingSession::Resume() {
  if (m_ended || !m_run || m_busy || !m_run->PauseRequested()) return;
  m_run->Resume();
  canStart = false;
  canPause = true;
  clockTimer = true;
  status.clear();
  statusBold = false;
  SendMailing();
  Notify();
}

void MailingSession::RequestStop() {
  if (m_run) m_run->RequestStop();
}

void MailingSession::ShowResult(int code) {
  infoShown = false;
  clockTimer = false;
  m_end = ToSecond(CurrentMoment());
  status.clear();
  statusBold = true;
  m_lastResult = code;
  const MailingRun& r = *m_run;
  switch (code) {
    case 0:
      // "Success" only when every row went
      if (r.NoRowFailed()) {
        m_message(LoadResString(196), LoadResString(197), MB_OK);
      } else if (r.NotSent() > 0) {
        m_message(LoadResString(314) + "\r\n" + r.BadMailPath(), "Postrel", MB_OK);
        status = {LoadResString(314), r.BadMailPath(), " "};
      } else {
        m_message(LoadResString(196), "Postrel", MB_OK);
      }
      statusColour = EStatusColour::blue;
      if (m_isTest) {
        status.push_back(LoadResString(205));
        status.push_back(m_testAddress);
      } else {
        const std::vector<std::string> lines = {
            LoadResString(198) + Moment(m_start),
            LoadResString(199) + Moment(m_end),
            LoadResString(200) + FormatSeconds(static_cast<long>(m_elapsed)),
            " ",
            std::to_string(m_addressCount) + " " + LoadResString(201),
            std::to_string(r.Sent()) + " " + LoadResString(202),
            std::to_string(r.NotSent()) + " " + LoadResString(203),
            std::to_string(r.Empty()) + " " + LoadResString(452),
            " ",
            std::to_string(r.Groups()) + " " + LoadResString(204),
            " "};
        status.insert(status.end(), lines.begin(), lines.end());
      }
      break;
    case 1:
      statusColour = EStatusColour::red;
      status.push_back(LoadResString(206));
      break;
    case 2:
      statusColour = EStatusColour::blue;
      status.push_back(LoadResString(1024));
      Notify();
      return;
    case 9:
      m_message(LoadResString(207), LoadResString(207), MB_ICONEXCLAMATION);
      statusColour = EStatusColour::red;
      status.push_back(LoadResString(207));
      for (const std::string& l : r.Log()) status.push_back(l);
      break;
    case 10:
      m_run->Refuse(LoadResString(1016) + m_settings.server.host + ":" +
                    std::to_string(m_settings.server.port));
      m_message(LoadResString(208), LoadResString(209), MB_ICONEXCLAMATION);
      statusColour = EStatusColour::red;
      status.push_back(LoadResString(302) + m_settings.server.host);
      break;
    case 11:
      // the server refused the session: its reason, and no row went
      m_message(r.RefusedReason(), LoadResString(209), MB_ICONEXCLAMATION);
      statusColour = EStatusColour::red;
      status.push_back(LoadResString(302) + m_settings.server.host);
      status.push_back(r.RefusedReason());
      break;
    default:
      break;
  }
  // the wait is over: the first line tells how it ended
  switch (code) {
    case 0: headline = m_isTest ? LoadResString(205) + m_testAddress : LoadResString(196); break;
    case 1: headline = LoadResString(206); break;
    case 9: headline = r.Log().empty() ? LoadResString(207) : r.Log().front(); break;
    case 10: headline = LoadResString(208); break;
    case 11: headline = r.RefusedReason(); break;
    default: break;
  }
  m_run->RemoveWorkFolder();
  m_ended = true;
  canClose = canPrint = canSave = true;
  canStart = canPause = canStop = false;
  Notify();
}

void MailingSession::Close() {
  if (!m_run) return;
  const bool stopped = m_run->StopRequested();
  if (m_busy) m_run->RequestStop();
  Join();
  m_source.Close();
  // a stopped mailing keeps its position file: it tells how far it got
  if (!stopped && !m_run->PositionFile().empty())
    platform::files::RemoveFile(m_run->PositionFile());
}

std::string MailingSession::ReportTitle(double moment) {
  int y, mo, d, h, mi, s;
  platform::jet::SplitDate(platform::jet::OleDate{moment}, y, mo, d, h, mi, s);
  char b[64];
  std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d:%02d", d, mo, y, h, mi, s);
  return LoadResString(214) + " " + b;
}

std::string MailingSession::ReportText(double moment) const {
  std::string out = ReportTitle(moment) + "\r\n\r\n\r\n";
  for (const std::string& l : status) out += l + "\r\n";
  return out;
}

}  // namespace postrel
