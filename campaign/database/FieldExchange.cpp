#include "campaign/database/FieldExchange.h"

#include "platform/jet/Recordset.h"

namespace tide {

using platform::jet::Value;

void CFieldExchange::Long(const char* column, std::int32_t& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = m_rs.GetField(column).ToLong(0);
  else if (!Skipped(column))
    m_rs.SetField(column, Value::Long(value));
}

void CFieldExchange::Int(const char* column, std::int16_t& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = static_cast<std::int16_t>(m_rs.GetField(column).ToLong(0));
  else if (!Skipped(column))
    m_rs.SetField(column, Value::Int16(value));
}

void CFieldExchange::Bool(const char* column, std::int32_t& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = m_rs.GetField(column).ToLong(0) != 0 ? 1 : 0;
  else if (!Skipped(column))
    m_rs.SetField(column, Value::Bool(value != 0));
}

void CFieldExchange::Double(const char* column, double& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = m_rs.GetField(column).ToDouble(0);
  else if (!Skipped(column))
    m_rs.SetField(column, Value::Double(value));
}

void CFieldExchange::Text(const char* column, std::string& value) {
  ++m_count;
  if (m_mode == Mode::Load)
    value = m_rs.GetField(column).ToText();
  else if (!Skipped(column))
    // Most text columns refuse zero-length strings: an empty text is Null.
    m_rs.SetField(column, value.empty() ? Value::Null() : Value::Text(value));
}

void CFieldExchange::Date(const char* column, nuvra_wave::SOleDate& value) {
  ++m_count;
  if (m_mode == Mode::Load) {
    const Value& v = m_rs.GetField(column);
    if (v.IsNull()) {
      value = {0.0, kDateStatusNull};
    } else {
      value = {v.AsDate().days, 0};
    }
  } else if (!Skipped(column)) {
    m_rs.SetField(column, value.Status == 0 ? Value::Date({value.Date}) : Value::Null());
  }
}

}  // namespace tide
