#include "mailer/sending/Recipients.h"

#include "mailer/sending/Texts.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"

namespace postrel {

std::string UnreadSource(const std::string& why) { return LoadResString(1022) + " (" + why + ")"; }

namespace jet = platform::jet;

std::vector<std::string> OfferedTables(const jet::Database& db) {
  std::vector<std::string> names;
  for (auto list : {db.TableNames(), db.QueryNames()})
    for (std::string& n : list)
      if (n.rfind("MSys", 0) != 0) names.push_back(std::move(n));
  return names;
}

bool ReadSourceColumns(jet::Database& db, const std::string& table, jet::TableDef& out,
                       std::string& error) {
  try {
    if (db.TableExists(table)) {
      out = db.GetTableDef(table);
      return true;
    }
    for (const std::string& q : db.QueryNames()) {
      if (q != table) continue;
      jet::Recordset rs = db.OpenRecordset("SELECT * FROM " + jet::Bracket(q), jet::dbOpenSnapshot);
      out = {};
      out.name = q;
      for (int i = 0; i < rs.FieldCount(); ++i) out.AddField(rs.FieldName(i), rs.FieldTypeAt(i));
      return true;
    }
    error = LoadResString(1060, {table});
  } catch (const jet::JetError& e) {
    error = UnreadSource(e.Description());
  }
  return false;
}

bool BuildSourceQuery(jet::Database& db, const std::string& table, const ConditionList& condition,
                      std::string& sql, std::vector<jet::Value>& params, std::string& error) {
  jet::TableDef def;
  if (!ReadSourceColumns(db, table, def, error)) return false;
  SBoundCondition bound;
  if (!BindCondition(condition, def, bound, error)) return false;
  try {
    sql = "SELECT * FROM " + jet::Bracket(def.name) + bound.where;
  } catch (const jet::JetError& e) {
    error = UnreadSource(e.Description());
    return false;
  }
  params = std::move(bound.params);
  return true;
}

SRecipientCount CountRecipients(const std::string& path, const std::string& table,
                                const std::string& emailColumn, const ConditionList& condition) {
  SRecipientCount r;
  jet::Database db;
  try {
    db = jet::Database::Open(path, true);
  } catch (const jet::JetError& e) {
    r.error = UnreadSource(e.Description());
    return r;
  } catch (const std::exception& e) {
    r.error = UnreadSource(e.what());
    return r;
  }
  r.code = ECountResult::queryRefused;
  std::string sql;
  std::vector<jet::Value> params;
  if (!BuildSourceQuery(db, table, condition, sql, params, r.error)) {
    r.statement = GetCondition(condition);
    return r;
  }
  jet::TableDef def;
  ReadSourceColumns(db, table, def, r.error);
  const jet::FieldDef* mail = def.FindField(emailColumn);
  if (!mail) {
    r.error = LoadResString(1056, {emailColumn, table});
    r.statement = sql;
    return r;
  }
  std::string where = sql.substr(sql.find(" FROM "));
  r.statement = "SELECT Count(" + jet::Bracket(mail->name) + ") AS CountOfMail" + where;
  try {
    jet::Recordset rs = db.OpenRecordset(r.statement, jet::dbOpenSnapshot, params);
    // A count that cannot be read is a failure, not an empty success.
    if (rs.IsEOF() || rs.GetField("CountOfMail").IsNull()) {
      r.error = LoadResString(1057);
      return r;
    }
    r.count = rs.GetField("CountOfMail").AsLong();
  } catch (const jet::JetError& e) {
    r.error = UnreadSource(e.Description());
    return r;
  }
  r.code = ECountResult::ok;
  r.error.clear();
  return r;
}

}  // namespace postrel
