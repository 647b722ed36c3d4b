// The recipients of a mailing as the run reads them: the count and the rows
// of the linked table under its stored condition, and the tracking columns
// (NuvIsSent, NuvDateSent, NuvSendCount) written for each row sent.
#pragma once

#include "mailer/sending/Condition.h"
#include "mailer/sending/MailingRun.h"
#include "platform/jet/Database.h"
#include "platform/jet/Recordset.h"

#include <string>
#include <vector>

namespace postrel {

// The stored list form of a mail's condition as rows. A non-empty form that
// does not decode is refused: the mailing must never widen to the whole table.
bool LoadStoredCondition(const std::string& crypted, ConditionList& rows, std::string& error);

class MailingSource {
 public:
  // Opens the file read-write (an outside Jet file is read-only: its
  // tracking updates then fail per row). False with the engine's text.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return m_db.IsOpen(); }
  // Adds the three tracking columns and zeroes empty counts; every error is
  // ignored (columns already there, a saved query, a read-only file).
  // False, with `error` in the user's words, where another program keeps the
  // list from them (or the user left the wait for it) or the disk is full;
  // columns already there or a list that cannot be written are kept quiet:
  // the row updates say so.
  bool AddTrackingColumns(const std::string& table, std::string* error = nullptr);
  // Runs the count query and opens the rows under the condition; the rows'
  // fields come back in field order, Null kept.
  bool Query(const std::string& table, const std::string& emailColumn, const ConditionList& condition,
             long& addressCount, std::vector<RunRow>& rows, std::string& error);
  // Marks row i (as Query returned it) sent at `moment` (a date number):
  // NuvIsSent True, NuvDateSent, NuvSendCount + 1, in one update.
  bool MarkSent(size_t row, double moment, std::string& error);
  void Close();

 private:
  platform::jet::Database m_db;
  platform::jet::Recordset m_rs;
  std::vector<platform::jet::Bookmark> m_marks;
};

}  // namespace postrel
