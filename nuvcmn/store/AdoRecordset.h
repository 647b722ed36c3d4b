// CADORecordset: the small ADO-style recordset of the read-only back ends
// (the campaign file's reader, the quota and survey recordsets of database
// stores): open a table with a filter and a sort, walk it forward, and load
// each row into the derived class's members through the ADO_* exchange.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"

namespace platform::jet {
class Database;
}

// ADO lock and cursor types the readers pass.
inline constexpr int adLockReadOnly = 1;
inline constexpr int adOpenForwardOnly = 0;

class CADORecordset {
 public:
  CADORecordset() = default;
  virtual ~CADORecordset() = default;

  virtual std::string GetTableName() const = 0;
  virtual std::string GetFilter() const { return m_filter; }
  virtual std::string GetSort() const { return m_sort; }

  // A Jet criteria text with "?" markers for the values.
  void SetFilter(std::string filter, std::vector<platform::jet::Value> values = {}) {
    m_filter = std::move(filter);
    m_filterValues = std::move(values);
  }
  // Column names separated by ",", with or without brackets.
  void SetSort(std::string sort) { m_sort = std::move(sort); }

  // Every open is a read-only forward-only query, whatever the flags; a
  // failure throws the engine's error.
  void ADOOpen(platform::jet::Database& connection, int lockType, int cursorType, bool async,
               bool execute);
  bool IsADOEOF() const;
  // Loads the current row's values into the members (DoADOExchange).
  void ADOEdit();
  void ADOMoveNext();
  void ADOClose();
  bool IsFieldNull(const std::string& column) const { return m_rs.IsNull(column); }

 protected:
  // Binds the members to their columns with the ADO_* calls below.
  virtual void DoADOExchange() = 0;
  // A Null or missing column gives 0, false, the empty text; dates are OLE
  // dates, a Null one 0 with `null` set when given.
  void ADO_Long(const char* column, std::int32_t& value);
  void ADO_Int(const char* column, std::int16_t& value);
  void ADO_Bool(const char* column, bool& value);
  void ADO_Bool(const char* column, std::int32_t& value);  // 1 / 0
  void ADO_Double(const char* column, double& value);
  void ADO_Single(const char* column, float& value);
  void ADO_Text(const char* column, std::string& value);
  void ADO_Date(const char* column, double& oleDate, bool* null = nullptr);
  platform::jet::Recordset& Raw() { return m_rs; }

  std::string m_filter;
  std::string m_sort;

 private:
  const platform::jet::Value* Column(const char* column) const;

  std::vector<platform::jet::Value> m_filterValues;
  platform::jet::Recordset m_rs;
};
