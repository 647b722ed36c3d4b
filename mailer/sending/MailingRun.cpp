#include "mailer/sending/MailingRun.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "mailer/sending/Texts.h"
#include "platform/files/Files.h"

namespace postrel {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string FileNamePart(const std::string& path) {
  size_t p = path.find_last_of('/');
  if (p == std::string::npos) p = path.find_last_of('\\');
  return p == std::string::npos ? path : path.substr(p + 1);
}

const RunField* FindField(const RunRow& row, const std::string& name) {
  for (const auto& f : row)
    if (f.name == name) return &f;
  return nullptr;
}

int MapPriority(int index) {
  switch (index) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 5;
    default:
      return 3;  // the client has no "no priority"; normal is the neutral value
  }
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Today as day and month, two digits each.
std::string DayMonth() {
  std::time_t t = std::time(nullptr);
  std::tm l{};
  localtime_r(&t, &l);
  char b[32];
  std::snprintf(b, sizeof b, "%02d%02d", l.tm_mday, l.tm_mon + 1);
  return b;
}

}  // namespace

bool MailingRun::IsValidAddress(const std::string& a) {
  return a.find('@') != std::string::npos && a.find('.') != std::string::npos && a.size() > 5;
}

std::string MailingRun::Merge(std::string text, const RunRow& row, bool keepNullTags) {
  for (const auto& f : row) {
    if (!f.value && keepNullTags) continue;
    const std::string tag = "[" + f.name + "]";
    const std::string value = f.value.value_or("");
    for (size_t p = text.find(tag); p != std::string::npos; p = text.find(tag, p + value.size()))
      text.replace(p, tag.size(), value);
  }
  return text;
}

void MailingRun::SetTraceFolder(std::string folder) {
  trace_ = std::move(folder);
  // named once: a mailing past midnight keeps its first day's position file
  posFile_ = trace_.empty()
                 ? ""
                 : platform::files::WithSeparator(trace_) + "CurrentPos_" + DayMonth() + ".log";
}

bool MailingRun::WriteBadMail(const std::string& address, const std::string& description,
                              std::string* error) {
  if (trace_.empty()) return true;
  std::string entry = description.empty() ? LoadResString(195) + address
                      : !address.empty()
                          ? description + " : " + address
                          : description + " / " + LoadResString(1073) + std::to_string(next_ + 1);
  return AppendBadMail(entry, error);
}

MailingRun::~MailingRun() {
  if (badMail_) std::fclose(badMail_);
}

bool MailingRun::AppendBadMail(const std::string& entry, std::string* error) {
  // the name is worked out per entry, so entries after midnight go to the next day's log
  const std::string path = BadMailPath();
  if (badMail_ && path != badMailOpen_) {
    std::fclose(badMail_);
    badMail_ = nullptr;
  }
  if (!badMail_) {
    badMail_ = std::fopen(path.c_str(), "ab");
    if (!badMail_) {
      if (error) *error = path + ": " + std::strerror(errno);
      return false;
    }
    badMailOpen_ = path;
  }
  const std::string line = entry + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), badMail_) != line.size()) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void MailingRun::FlushBadMail() {
  if (badMail_ && std::fflush(badMail_) != 0) log_.push_back(LoadResString(1054, {std::strerror(errno)}));
}

std::string MailingRun::BadMailPath() const {
  return trace_.empty() ? ""
                        : platform::files::WithSeparator(trace_) + "BadMail" + DayMonth() + ".log";
}

void MailingRun::WritePosition(bool now) {
  if (posFile_.empty()) return;
  const auto at = clock_ ? clock_() : std::chrono::steady_clock::now();
  if (!now && positionEverWritten_ && at - positionWritten_ < std::chrono::seconds(1)) return;
  positionWritten_ = at;
  positionEverWritten_ = true;
  // A progress note only: rewritten in place, never synced to the disk. The
  // rows' own tracking is the database's.
  const std::string line = LoadResString(1069) + std::to_string(next_);
  const int fd = ::open(posFile_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::pwrite(fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size()) &&
         ::ftruncate(fd, static_cast<off_t>(line.size())) == 0;
    ok = ::close(fd) == 0 && ok;
  }
  if (!ok) log_.push_back(LoadResString(1070, {posFile_ + ": " + std::strerror(errno)}));
}

void MailingRun::RemoveWorkFolder() {
  if (!work_.empty() && platform::files::FolderExists(work_)) platform::files::RemoveFolder(work_);
}

void MailingRun::ClosePositionFile() {
  if (!posFile_.empty() && !stop_) platform::files::RemoveFile(posFile_);
}

void MailingRun::SetRows(std::string emailColumn, std::vector<RunRow> rows) {
  email_ = std::move(emailColumn);
  rows_ = std::move(rows);
  next_ = 0;
}

bool MailingRun::Attachments(const RunRow* row, std::vector<platform::net::SmtpAttachment>& out,
                             std::string& error) {
  for (const auto& a : mail_.attachments) {
    std::string path = a.path;
    std::string content;
    if (!row) {
      if (a.field) continue;  // a test has no row to take the file from
    } else if (a.dynamic) {
      std::string source;
      // read whole: a first empty line does not end the file
      if (!platform::files::ReadFile(a.path, source, &error)) {
        error = LoadResString(1046, {a.path}) + " (" + error + ")";
        return false;
      }
      content = Merge(source, *row, true);
      if (!work_.empty()) {
        path = platform::files::WithSeparator(work_) + FileNamePart(a.path);
        if (!platform::files::CreateFolders(work_) ||
            !platform::files::WriteFileAtomic(path, content, &error)) {
          error = LoadResString(1047, {path}) + " (" + error + ")";
          return false;
        }
      }
      out.push_back({FileNamePart(a.path), content, "application/octet-stream"});
      continue;
    } else if (a.field) {
      std::string name;
      for (char c : a.path)
        if (c != '[' && c != ']') name += c;
      const RunField* f = FindField(*row, Trim(name));
      if (!f || !f->value || Trim(*f->value).empty()) {
        error = LoadResString(1048, {a.path});
        return false;
      }
      path = Trim(*f->value);
    }
    if (!platform::files::ReadFile(path, content, &error)) {
      error = LoadResString(1049, {path}) + " (" + error + ")";
      return false;
    }
    out.push_back({FileNamePart(path), content, "application/octet-stream"});
  }
  return true;
}

namespace {

// The client's English lead-in of a refusal replaced by the table's own
// sentence; the cause (the server's or the TLS library's words) follows it
// in parentheses.
std::string RefusalText(const platform::net::SmtpResult& r) {
  using platform::net::SmtpFailure;
  struct Lead {
    SmtpFailure failure;
    const char* english;
    unsigned text;
  };
  static const Lead kLeads[] = {
      {SmtpFailure::Tls, "TLS refused: the server offers no STARTTLS, and the log-in is not sent in clear: ", 1012},
      {SmtpFailure::Tls, "TLS refused: ", 1011},
      {SmtpFailure::Connection, "Connection refused or lost: ", 1013},
      {SmtpFailure::Login, "Log-in refused: ", 1014},
      {SmtpFailure::Recipient, "Address refused by the server: ", 1030},
  };
  for (const Lead& l : kLeads)
    if (r.failure == l.failure && r.error.rfind(l.english, 0) == 0)
      return LoadResString(l.text) + " (" + r.error.substr(std::string(l.english).size()) + ")";
  return LoadResString(r.failure == SmtpFailure::Message ? 1032 : 1031) + " (" + r.error + ")";
}

}  // namespace

RunEnd MailingRun::SendTest(const std::string& address) {
  if (stop_) return RunEnd::Stopped;
  platform::net::SmtpMessage m;
  m.fromAddress = mail_.fromAddress;
  m.fromName = mail_.fromName;
  m.replyTo = mail_.fromAddress;
  m.to = {address};
  m.subject = mail_.subject;
  m.body = mail_.body;
  m.html = mail_.html;
  m.priority = MapPriority(mail_.priorityIndex);
  m.readReceipt = mail_.receipt;
  std::string error;
  if (!Attachments(nullptr, m.attachments, error)) {
    log_.push_back(error);
    return RunEnd::TestFailed;
  }
  platform::net::SmtpResult r = send_(m);
  if (!r.ok) {
    if (SessionRefused(r, address)) return RunEnd::ConnectionFailed;
    const std::string why = RefusalText(r);
    log_.push_back(why);
    std::string logError;
    if (!WriteBadMail(address, why, &logError))
      log_.push_back(LoadResString(1054, {logError}));
    FlushBadMail();
    return RunEnd::TestFailed;
  }
  ++sent_;
  return RunEnd::Finished;
}

void MailingRun::Refuse(const std::string& reason) {
  refused_ = reason;
  log_.push_back(reason);
  std::string error;
  if (!trace_.empty()) {
    if (!AppendBadMail(reason, &error)) log_.push_back(LoadResString(1054, {error}));
    FlushBadMail();
  }
}

// A connection, TLS or log-in refusal ends the run: every later row would fail
// the same way, and none of them is the address's fault.
bool MailingRun::SessionRefused(const platform::net::SmtpResult& r, const std::string& address) {
  using platform::net::SmtpFailure;
  if (r.failure != SmtpFailure::Connection && r.failure != SmtpFailure::Tls &&
      r.failure != SmtpFailure::Login)
    return false;
  Refuse(RefusalText(r) + " (" + LoadResString(1015) + address + ")");
  stop_ = true;
  return true;
}

void MailingRun::Bad(size_t i, const std::string& address, const std::string& reason,
                     const std::string& cause) {
  bad_.push_back({i, address, reason});
  log_.push_back(address + ": " + reason);
  std::string error;
  if (!WriteBadMail(address, cause, &error)) log_.push_back(LoadResString(1054, {error}));
  // each failed row counts once, under one heading
  if (address.empty())
    ++empty_;
  else
    ++notSent_;
}

void MailingRun::SendRow(size_t i) {
  const RunRow& row = rows_[i];
  const RunField* f = FindField(row, email_);
  std::string address = f && f->value ? Trim(*f->value) : "";
  if (!IsValidAddress(address)) {
    Bad(i, address, LoadResString(1067));
    return;
  }
  platform::net::SmtpMessage m;
  m.fromAddress = Merge(Trim(mail_.fromAddress), row, false);
  m.fromName = Merge(Trim(mail_.fromName), row, false);
  m.body = Merge(mail_.body, row, false);
  m.subject = Merge(Trim(mail_.subject), row, false);
  m.replyTo = m.fromAddress;
  // a merged value must not add header lines or a second sender
  if (HasLineBreak(m.fromAddress) || HasLineBreak(m.fromName) || HasLineBreak(m.subject) ||
      !platform::net::IsPlainAddress(m.fromAddress)) {
    Bad(i, address, LoadResString(1020), LoadResString(1020));
    return;
  }
  m.to = {address};
  m.html = mail_.html;
  m.priority = MapPriority(mail_.priorityIndex);
  m.readReceipt = mail_.receipt;
  std::string error;
  if (!Attachments(&row, m.attachments, error)) {
    Bad(i, address, error, error);
    return;
  }
  platform::net::SmtpResult r = send_(m);
  if (!r.ok) {
    if (SessionRefused(r, address)) return;
    // the server's own cause after the table's sentence; text 195 stays for addresses found bad here
    const std::string why = RefusalText(r);
    Bad(i, address, why, why);
    return;
  }
  ++sent_;
  if (mark_) {
    std::string markError;
    if (!mark_(i, markError)) {
      log_.push_back(LoadResString(1071, {address, markError}));
      WriteBadMail("", LoadResString(1068) + " " + markError);
    }
  }
}

RunEnd MailingRun::SendGroup() {
  int inGroup = 0;
  if (next_ == 0 && groups_ == 0 && sent_ + notSent_ + empty_ == 0) WritePosition(true);
  // every way out of a group leaves the note exact and the log on disk
  auto leave = [this](RunEnd end) {
    WritePosition(true);
    FlushBadMail();
    return end;
  };
  while (next_ < rows_.size()) {
    if (stop_) return leave(RunEnd::Stopped);
    if (inGroup == groupSize_) {
      ++groups_;
      return leave(RunEnd::None);
    }
    const int failedBefore = notSent_ + empty_;
    SendRow(next_);
    if (!refused_.empty()) return leave(RunEnd::ConnectionFailed);
    ++next_;
    ++inGroup;
    WritePosition(false);
    if (rowDone_)
      rowDone_({next_, sent_, notSent_, empty_, inGroup, notSent_ + empty_ == failedBefore});
    if (pause_ && next_ < rows_.size()) return leave(RunEnd::Paused);
  }
  ++groups_;
  return leave(RunEnd::Finished);
}

}  // namespace postrel
