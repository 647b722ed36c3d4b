/*
 * Turns a table name, a filter and a sort into one forward-only query and copies its rows into a
 * derived class's members. A reader calls ADOOpen, then, while IsADOEOF is false, ADOEdit to load
 * the row and ADOMoveNext to leave it, and ADOClose at the end. During ADOEdit the derived
 * DoADOExchange calls the ADO_* methods, which rely on Column to treat a missing column like a
 * Null.
 */
#include "nuvcmn/store/AdoRecordset.h"

#include "platform/jet/Database.h"

namespace {

// "WaveID,VolumeID" as bracketed names for ORDER BY.
std::string OrderBy(const std::string& sort) {
  std::string out;
  std::size_t start = 0;
  // An empty sort makes one pass that adds nothing. After the last name start becomes size + 1,
  // which ends the loop.
  while (start <= sort.size()) {
    std::size_t end = sort.find(',', start);
    if (end == std::string::npos) end = sort.size();
    std::string name = sort.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Brackets are taken off before Bracket puts them on, so "[WaveID], VolumeID" and
    // "WaveID,VolumeID" give the same text.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
      name = name.substr(1, name.size() - 2);
    if (!name.empty()) out += (out.empty() ? "" : ",") + platform::jet::Bracket(name);
    start = end + 1;
  }
  return out;
}

}  // namespace

void CADORecordset::ADOOpen(platform::jet::Database& connection, int, int, bool, bool) {
  std::string sql = "SELECT * FROM " + GetTableName();
  std::string filter = GetFilter();
  if (!filter.empty()) sql += " WHERE " + filter;
  std::string order = OrderBy(GetSort());
  if (!order.empty()) sql += " ORDER BY " + order;
  // The values fill the "?" markers of the filter in order, so an override of GetFilter must keep
  // to the markers SetFilter was given values for.
  m_rs = connection.OpenRecordset(sql, platform::jet::dbOpenForwardOnly, m_filterValues);
}

// A recordset that is not open counts as at its end, so a read loop over it does nothing.
bool CADORecordset::IsADOEOF() const { return !m_rs.IsOpen() || m_rs.IsEOF(); }

void CADORecordset::ADOEdit() { DoADOExchange(); }

void CADORecordset::ADOMoveNext() { m_rs.MoveNext(); }

void CADORecordset::ADOClose() {
  if (m_rs.IsOpen()) m_rs.Close();
}

const platform::jet::Value* CADORecordset::Column(const char* column) const {
  int i = m_rs.FieldIndex(column);
  if (i < 0) return nullptr;
  const platform::jet::Value& v = m_rs.GetField(i);
  return v.IsNull() ? nullptr : &v;
}

void CADORecordset::ADO_Long(const char* column, std::int32_t& value) {
  const auto* v = Column(column);
  value = v ? v->ToLong(0) : 0;
}

void CADORecordset::ADO_Int(const char* column, std::int16_t& value) {
  const auto* v = Column(column);
  value = v ? static_cast<std::int16_t>(v->ToLong(0)) : 0;
}

void CADORecordset::ADO_Bool(const char* column, bool& value) {
  const auto* v = Column(column);
  // A number other than 0 is true, so -1 and 1 both count.
  value = v && v->ToLong(0) != 0;
}

void CADORecordset::ADO_Bool(const char* column, std::int32_t& value) {
  bool b = false;
  ADO_Bool(column, b);
  value = b ? 1 : 0;
}

void CADORecordset::ADO_Double(const char* column, double& value) {
  const auto* v = Column(column);
  value = v ? v->ToDouble(0) : 0;
}

void CADORecordset::ADO_Single(const char* column, float& value) {
  const auto* v = Column(column);
  value = v ? static_cast<float>(v->ToDouble(0)) : 0.0f;
}

void CADORecordset::ADO_Text(const char* column, std::string& value) {
  const auto* v = Column(column);
  value = v ? v->ToText() : std::string();
}

void CADORecordset::ADO_Date(const char* column, double& oleDate, bool* null) {
  const auto* v = Column(column);
  // 0 is also a valid date, so this flag is what tells a Null from it.
  if (null) *null = v == nullptr;
  oleDate = v ? v->AsDate().days : 0;
}
