/*
 * Runs SQL for the interview engine over ODBC connections cached by their connection text. Both
 * public calls get their connection from Connect, bind the parameters by position and turn a
 * driver error into text for the caller.
 */
#include "nuvcmn/store/OdbcImportSource.h"

#include "platform/odbc/Odbc.h"

namespace {

// The order is kept, since values are matched to the statement's markers by position.
std::vector<platform::jet::Value> Bound(const std::vector<SOdbcParameter>& parameters) {
  std::vector<platform::jet::Value> out;
  out.reserve(parameters.size());
  for (const SOdbcParameter& p : parameters)
    out.push_back(p.isNumber ? platform::jet::Value::Double(p.number) : platform::jet::Value::Text(p.text));
  return out;
}

}  // namespace

COdbcImportSource::COdbcImportSource() = default;
COdbcImportSource::~COdbcImportSource() = default;

platform::odbc::Connection* COdbcImportSource::Connect(const std::string& dsn, std::string& error) {
  auto it = m_connections.find(dsn);
  // A cached connection that is no longer open is not reused; a new one replaces it under the same
  // key.
  if (it != m_connections.end() && it->second->IsOpen()) return it->second.get();
  auto c = std::make_unique<platform::odbc::Connection>();
  platform::odbc::Error e;
  if (!c->Open(dsn, false, e)) {
    error = e.Text();
    return nullptr;
  }
  // The pointer is taken before the move; the map keeps ownership, so callers must not delete it.
  platform::odbc::Connection* raw = c.get();
  m_connections[dsn] = std::move(c);
  return raw;
}

bool COdbcImportSource::QueryFirstRow(const std::string& dsn, const std::string& sql,
                                      const std::vector<SOdbcParameter>& parameters, std::vector<std::string>& row,
                                      std::string& error) {
  row.clear();
  platform::odbc::Connection* c = Connect(dsn, error);
  if (!c) return false;
  platform::odbc::Cursor cursor;
  platform::odbc::Error e;
  if (!c->Execute(sql, Bound(parameters), cursor, e)) {
    error = e.Text();
    return false;
  }
  std::vector<platform::jet::Value> values;
  // No row and a failed fetch both end here as false; only an error with a description counts as
  // failure. A query without rows therefore returns true with an empty row.
  if (cursor.IsOpen() && cursor.Next(values, e)) {
    for (const auto& v : values) row.push_back(v.ToText(true));
  } else if (!e.description.empty()) {
    error = e.Text();
    return false;
  }
  return true;
}

bool COdbcImportSource::Execute(const std::string& dsn, const std::string& sql,
                                const std::vector<SOdbcParameter>& parameters, std::string& error) {
  platform::odbc::Connection* c = Connect(dsn, error);
  if (!c) return false;
  platform::odbc::Error e;
  if (!c->Run(sql, Bound(parameters), e)) {
    error = e.Text();
    return false;
  }
  return true;
}
