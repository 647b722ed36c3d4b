// DAO's workspace: the databases it opened, and transactions over all of them.
#include "platform/jet/Database.h"

#include "platform/jet/Internal.h"

namespace platform::jet {

// The prefix is folded before the comparison, and a path shorter than five characters is never
// taken for ODBC. The workspace keeps its own Database beside the one returned, which is how the
// transaction calls reach it.
Database Workspace::OpenDatabase(const std::string& path, bool readOnly) {
  // DAO's ODBC workspace: "ODBC;DATABASE=;UID=;PWD=;" and the source's text.
  bool odbc = path.size() >= 5 && FoldName(path.substr(0, 5)) == "odbc;";
  Database db = odbc ? Database::OpenConnection(path, readOnly) : Database::Open(path, readOnly);
  m_dbs.push_back(db);
  return db;
}

Database Workspace::CreateDatabase(const std::string& path, std::string_view locale, int options) {
  Database db = Database::Create(path, locale, options);
  m_dbs.push_back(db);
  return db;
}

void Workspace::BeginTrans() {
  for (auto& db : m_dbs)
    if (db.IsOpen() && !db.IsReadOnly()) db.BeginTrans();
}
void Workspace::CommitTrans() {
  // A database opened after BeginTrans is still at level 0 and is passed over, here and in
  // Rollback.
  for (auto& db : m_dbs)
    if (db.IsOpen() && !db.IsReadOnly() && db.TransactionLevel() > 0) db.CommitTrans();
}
void Workspace::Rollback() {
  for (auto& db : m_dbs)
    if (db.IsOpen() && !db.IsReadOnly() && db.TransactionLevel() > 0) db.Rollback();
}
void Workspace::Close() {
  for (auto& db : m_dbs) db.Close();
  m_dbs.clear();
}

}  // namespace platform::jet
