#include "mailer/sending/MailingSource.h"

#include "mailer/sending/Recipients.h"
#include "mailer/sending/Texts.h"
#include "platform/jet/Error.h"
#include "platform/ui/FileCases.h"

#include <limits>

namespace postrel {

namespace jet = platform::jet;

namespace {

// A failure of the recipients' file told by its case in the user's words,
// the layer's text after it: one line of the mailing's status and log.
std::string FileFailureLine(const jet::JetError& e, const std::string& path) {
  std::string text = platform::ui::FileFailureMessage(e, e.File().empty() ? path : e.File());
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

bool LoadStoredCondition(const std::string& crypted, ConditionList& rows, std::string& error) {
  rows.clear();
  if (crypted.empty()) return true;
  if (!GetDecryptedCondition(crypted, rows, error) || rows.empty()) {
    if (error.empty()) error = LoadResString(1036);
    error = LoadResString(1053, {error});
    rows.clear();
    return false;
  }
  return true;
}

bool MailingSource::Open(const std::string& path, std::string& error) {
  Close();
  try {
    m_db = jet::Database::Open(path, false);
    // each sent row is committed on its own: one sync a commit, not several
    m_db.UseWriteAheadLog();
    return true;
  } catch (const jet::JetError& e) {
    error = UnreadSource(FileFailureLine(e, path));
  } catch (const std::exception& e) {
    error = UnreadSource(e.what());
  }
  return false;
}

bool MailingSource::AddTrackingColumns(const std::string& table, std::string* error) {
  if (!m_db.IsOpen()) return true;
  // A wait on another program's lock ends the whole step: each statement
  // would wait its own limit again, and the user would leave each wait.
  auto stops = [&](const jet::JetError& e) {
    const jet::FailCase c = e.Case();
    if (c != jet::FailCase::kHeld && c != jet::FailCase::kCancelled && c != jet::FailCase::kDiskFull) return false;
    if (error) *error = FileFailureLine(e, m_db.Path());
    return true;
  };
  for (const char* def : {"NuvIsSent YESNO", "NuvDateSent DATE", "NuvSendCount INTEGER DEFAULT 0"}) {
    try {
      m_db.Execute("ALTER TABLE " + jet::Bracket(table) + " ADD COLUMN " + def);
    } catch (const jet::JetError& e) {
      if (stops(e)) return false;
      // already there, a saved query or a read-only file: the row updates say so
    } catch (const std::exception&) {
    }
  }
  try {
    m_db.Execute("UPDATE " + jet::Bracket(table) + " SET [NuvSendCount]=0 WHERE [NuvSendCount] IS NULL");
  } catch (const jet::JetError& e) {
    if (stops(e)) return false;
  } catch (const std::exception&) {
  }
  return true;
}

bool MailingSource::Query(const std::string& table, const std::string& emailColumn, const ConditionList& condition,
                          long& addressCount, std::vector<RunRow>& rows, std::string& error) {
  rows.clear();
  m_marks.clear();
  if (!m_db.IsOpen()) {
    error = LoadResString(1055);
    return false;
  }
  std::string sql;
  std::vector<jet::Value> params;
  if (!BuildSourceQuery(m_db, table, condition, sql, params, error)) return false;
  jet::TableDef def;
  if (!ReadSourceColumns(m_db, table, def, error)) return false;
  const jet::FieldDef* mail = def.FindField(emailColumn);
  if (!mail) {
    error = LoadResString(1056, {emailColumn, table});
    return false;
  }
  try {
    std::string where = sql.substr(sql.find(" FROM "));
    jet::Recordset count =
        m_db.OpenRecordset("SELECT Count(" + jet::Bracket(mail->name) + ") AS MailCount" + where, jet::dbOpenSnapshot, params);
    if (count.IsEOF() || count.GetField("MailCount").IsNull()) {
      error = LoadResString(1057);
      return false;
    }
    addressCount = count.GetField("MailCount").AsLong();
    count.Close();
    m_rs = m_db.OpenRecordset(sql, jet::dbOpenDynaset, params);
    const int n = m_rs.FieldCount();
    const bool canMark = m_rs.Updatable();
    for (; !m_rs.IsEOF(); m_rs.MoveNext()) {
      RunRow row;
      row.reserve(n);
      for (int i = 0; i < n; ++i) {
        const jet::Value& v = m_rs.GetField(i);
        row.push_back({m_rs.FieldName(i), v.IsNull() ? std::nullopt : std::optional<std::string>(v.ToText())});
      }
      rows.push_back(std::move(row));
      m_marks.push_back(canMark ? m_rs.GetBookmark() : -1);
    }
    return true;
  } catch (const jet::JetError& e) {
    error = UnreadSource(e.Description()) + "\r\n\r\n" + sql;
  } catch (const std::exception& e) {
    error = UnreadSource(e.what());
  }
  rows.clear();
  m_marks.clear();
  return false;
}

bool MailingSource::MarkSent(size_t row, double moment, std::string& error) {
  if (row >= m_marks.size() || !m_rs.IsOpen()) {
    error = LoadResString(1058);
    return false;
  }
  try {
    if (m_marks[row] < 0) {
      error = LoadResString(1059);
      return false;
    }
    m_rs.SetBookmark(m_marks[row]);
    std::int32_t count = m_rs.GetField("NuvSendCount").ToLong(0);
    // a 16-bit column: the count stops at its top rather than wrapping
    if (count < std::numeric_limits<std::int16_t>::max()) ++count;
    m_rs.Edit();
    m_rs.SetField("NuvIsSent", jet::Value::Bool(true));
    m_rs.SetField("NuvDateSent", jet::Value::Date(jet::OleDate{moment}));
    m_rs.SetField("NuvSendCount", jet::Value::Int16(static_cast<std::int16_t>(count)));
    m_rs.Update();
    return true;
  } catch (const jet::JetError& e) {
    error = FileFailureLine(e, m_db.Path());
  } catch (const std::exception& e) {
    error = e.what();
  }
  try {
    if (m_rs.GetEditMode() != jet::EditMode::None) m_rs.CancelUpdate();
  } catch (const std::exception&) {
  }
  return false;
}

void MailingSource::Close() {
  m_marks.clear();
  if (m_rs.IsOpen()) m_rs.Close();
  if (m_db.IsOpen()) m_db.Close();
}

}  // namespace postrel
