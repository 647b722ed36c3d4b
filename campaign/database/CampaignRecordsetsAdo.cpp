#include "campaign/database/CampaignRecordsetsAdo.h"

#include "campaign/database/FieldExchange.h"
#include "platform/jet/Database.h"

namespace tide {

namespace {

// "WaveID,VolumeID" as bracketed names for ORDER BY.
std::string OrderBy(const std::string& sort) {
  std::string out;
  std::size_t start = 0;
  while (start <= sort.size()) {
    std::size_t end = sort.find(',', start);
    if (end == std::string::npos) end = sort.size();
    std::string name = sort.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (!name.empty()) out += (out.empty() ? "" : ",") + platform::jet::Bracket(name);
    start = end + 1;
  }
  return out;
}

}  // namespace

void CADORecordset::ADOOpen(platform::jet::Database& connection, int /*lockType*/, int /*cursorType*/,
                            bool /*async*/, bool /*execute*/) {
  // Only reading forward is asked of this class: every open is a read-only
  // forward-only query, whatever the flags.
  std::string sql = "SELECT * FROM " + GetTableName();
  std::string filter = GetFilter();
  if (!filter.empty()) sql += " WHERE " + filter;
  std::string order = OrderBy(GetSort());
  if (!order.empty()) sql += " ORDER BY " + order;
  m_rs = connection.OpenRecordset(sql, platform::jet::dbOpenForwardOnly, m_filterValues);
}

bool CADORecordset::IsADOEOF() const { return !m_rs.IsOpen() || m_rs.IsEOF(); }

void CADORecordset::ADOEdit() {
  CFieldExchange fx(m_rs, CFieldExchange::Mode::Load);
  DoFieldExchange(fx);
}

void CADORecordset::ADOMoveNext() { m_rs.MoveNext(); }

void CADORecordset::ADOClose() {
  if (m_rs.IsOpen()) m_rs.Close();
}

}  // namespace tide
