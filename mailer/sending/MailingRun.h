// The mailing run without its window: a test send, or the selected rows in
// groups, each row's fields merged into the mail. The window drives it
// (timers, buttons) and shows its counters; sending goes through a
// replaceable function so tests can stand in for the SMTP server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/SmtpClient.h"

namespace postrel {

struct RunAttachment {
  std::string path;  // for a field attachment: "[" field name "]"
  bool dynamic = false;
  bool field = false;
};

struct RunMail {
  std::string fromAddress, fromName, subject, body;
  bool html = false;
  int priorityIndex = 1;  // editor list: 0 high, 1 normal, 2 low
  bool receipt = false;
  std::vector<RunAttachment> attachments;
};

struct RunField {
  std::string name;
  std::optional<std::string> value;  // nullopt: Null
};
using RunRow = std::vector<RunField>;

// End codes, as the window shows them.
enum class RunEnd {
  None = -1,
  Finished = 0,
  Stopped = 1,
  Paused = 2,
  TestFailed = 9,
  ConnectionFailed = 10
};

struct BadRow {
  size_t row = 0;
  std::string address;
  std::string reason;
};

// After each row, on the thread that sends.
struct RowOutcome {
  size_t processed = 0;
  int sent = 0, notSent = 0, empty = 0, inGroup = 0;
  bool ok = false;
};

class MailingRun {
 public:
  using Sender = std::function<platform::net::SmtpResult(const platform::net::SmtpMessage&)>;
  using Marker = std::function<bool(size_t row, std::string& error)>;

  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  MailingRun(RunMail mail, Sender sender) : mail_(std::move(mail)), send_(std::move(sender)) {}
  ~MailingRun();
  MailingRun(const MailingRun&) = delete;
  MailingRun& operator=(const MailingRun&) = delete;

  void SetRows(std::string emailColumn, std::vector<RunRow> rows);
  void SetGroupSize(int n) { groupSize_ = n < 1 ? 1 : n; }
  // Where dynamic attachments are merged into copies.
  void SetWorkFolder(std::string folder) { work_ = std::move(folder); }
  // Called for each sent row when tracking is on; a failure is logged only.
  void SetMarker(Marker m) { mark_ = std::move(m); }
  void SetRowDone(std::function<void(const RowOutcome&)> f) { rowDone_ = std::move(f); }
  // The folder of the bad-mail log and the position file; none written without it.
  void SetTraceFolder(std::string folder);
  // What the position note's pace is read from (tests step it by hand).
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  const std::string& PositionFile() const { return posFile_; }
  // Today's bad-mail log; empty without a trace folder.
  std::string BadMailPath() const;
  // Appends one entry to the day's bad-mail log; false with the reason. No
  // description: an empty or malformed address. An address and a description:
  // the server's cause for that address. A description alone: a row's failure
  // after sending, with its line.
  bool WriteBadMail(const std::string& address, const std::string& description,
                    std::string* error = nullptr);

  RunEnd SendTest(const std::string& address);
  // Sends at most one group. None: the group is full and a wait follows.
  RunEnd SendGroup();

  // Safe from another thread than the one sending: they act between rows.
  void RequestPause() { pause_ = true; }
  void Resume() { pause_ = false; }
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_; }
  bool PauseRequested() const { return pause_; }

  // The end of a run (not a pause): the work folder of dynamic copies is
  // emptied and removed.
  void RemoveWorkFolder();
  // The window closes: the position file goes, unless the run was stopped
  // (it then tells how far the mailing got).
  void ClosePositionFile();
  // The bad-mail log's entries so far handed to the system (each group's
  // end and the run's do it themselves).
  void FlushBadMail();

  int Sent() const { return sent_; }
  int NotSent() const { return notSent_; }
  int Empty() const { return empty_; }
  int Groups() const { return groups_; }
  size_t Processed() const { return next_; }
  bool Finished() const { return next_ >= rows_.size(); }
  // "Success" is shown only when this holds.
  bool NoRowFailed() const { return notSent_ == 0 && empty_ == 0; }
  // Why the server refused the session (connection, TLS, log-in); the run then
  // stopped before the row it was sending, which is not counted.
  const std::string& RefusedReason() const { return refused_; }
  // Logs a session refusal found outside a send (the connection watch).
  void Refuse(const std::string& reason);
  const std::vector<BadRow>& BadRows() const { return bad_; }
  const std::vector<std::string>& Log() const { return log_; }

  // Test and row rules, public for the window and tests.
  static bool IsValidAddress(const std::string& address);
  static std::string Merge(std::string text, const RunRow& row, bool keepNullTags);

 private:
  void SendRow(size_t i);
  // The position note, rewritten at most once a second unless `now`.
  void WritePosition(bool now);
  bool AppendBadMail(const std::string& entry, std::string* error);
  void Bad(size_t i, const std::string& address, const std::string& reason,
           const std::string& cause = "");
  bool SessionRefused(const platform::net::SmtpResult& r, const std::string& address);
  bool Attachments(const RunRow* row, std::vector<platform::net::SmtpAttachment>& out,
                   std::string& error);

  RunMail mail_;
  Sender send_;
  Marker mark_;
  std::function<void(const RowOutcome&)> rowDone_;
  std::string email_, work_, trace_, posFile_, refused_;
  std::vector<RunRow> rows_;
  int groupSize_ = 1;
  size_t next_ = 0;
  int sent_ = 0, notSent_ = 0, empty_ = 0, groups_ = 0;
  std::atomic<bool> pause_{false}, stop_{false};
  std::vector<BadRow> bad_;
  std::vector<std::string> log_;
  Clock clock_;
  std::chrono::steady_clock::time_point positionWritten_{};
  bool positionEverWritten_ = false;
  // Kept open for the run; reopened when the day (and so the name) changes.
  std::FILE* badMail_ = nullptr;
  std::string badMailOpen_;
};

}  // namespace postrel
