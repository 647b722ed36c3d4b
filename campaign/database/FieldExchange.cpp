/*
 * Carries values between bound members and the current row, one call per column, with the mode
 * deciding the direction. Each typed method counts its call first, then loads through Get or
 * stores through Set unless the column is skipped. Both find the column through PositionOf, which
 * uses the call count as an index into the optional position list, so the count must be raised
 * before any lookup.
 */
#include "campaign/database/FieldExchange.h"

#include "platform/jet/Recordset.h"

namespace tide {

using platform::jet::Value;

int CFieldExchange::PositionOf(const char* column) {
  if (!m_positions) return m_rs.FieldIndex(column);
  const auto k = static_cast<std::size_t>(m_count - 1);
  // The third call has m_count 3 and looks at entry 2. The name is compared as well, because a
  // different sequence of columns can put another one at that place; the entry is then replaced.
  if (k < m_positions->size() && (*m_positions)[k].first == column) return (*m_positions)[k].second;
  const int position = m_rs.FieldIndex(column);
  // Skipped columns are counted but not looked up, so k can lie past the end of the list; such a
  // position is returned without being kept.
  if (k < m_positions->size())
    (*m_positions)[k] = {column, position};
  else if (k == m_positions->size())
    m_positions->emplace_back(column, position);
  return position;
}

// A missing column goes by its name, for the recordset's own error.
const Value& CFieldExchange::Get(const char* column) {
  const int position = PositionOf(column);
  return position >= 0 ? m_rs.GetField(position) : m_rs.GetField(column);
}

void CFieldExchange::Set(const char* column, Value value) {
  const int position = PositionOf(column);
  if (position >= 0)
    m_rs.SetField(position, std::move(value));
  else
    m_rs.SetField(column, std::move(value));
}

void CFieldExchange::Long(const char* column, std::int32_t& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = Get(column).ToLong(0);
  else if (!Skipped(column))
    Set(column, Value::Long(value));
}

void CFieldExchange::Int(const char* column, std::int16_t& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = static_cast<std::int16_t>(Get(column).ToLong(0));
  else if (!Skipped(column))
    Set(column, Value::Int16(value));
}

void CFieldExchange::Bool(const char* column, std::int32_t& value) {
  ++m_count;
  // Any nonzero number loads as 1, so a stored -1 becomes 1 in the member.
  if (m_mode == Mode::Load)
    value = Get(column).ToLong(0) != 0 ? 1 : 0;
  else if (!Skipped(column))
    Set(column, Value::Bool(value != 0));
}

void CFieldExchange::Double(const char* column, double& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = Get(column).ToDouble(0);
  else if (!Skipped(column))
    Set(column, Value::Double(value));
}

void CFieldExchange::Text(const char* column, std::string& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = Get(column).ToText();
  else if (!Skipped(column))
    // Most text columns refuse zero-length strings: an empty text is Null.
    Set(column, value.empty() ? Value::Null() : Value::Text(value));
}

void CFieldExchange::Date(const char* column, nuvra_wave::SOleDate& value) {
  ++m_count;
  if (m_mode == Mode::Load) {
    const Value& v = Get(column);
    if (v.IsNull()) {
      value = {0.0, kDateStatusNull};
    } else {
      // Status 0 marks a valid date; only that status is written back as a date when storing.
      value = {v.AsDate().days, 0};
    }
  } else if (!Skipped(column)) {
    Set(column, value.Status == 0 ? Value::Date({value.Date}) : Value::Null());
  }
}

}  // namespace tide
