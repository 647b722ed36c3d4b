// Moves the bound members of a recordset class to and from the current row
// of a platform recordset, by column name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "campaign/model/CampaignTypes.h"

namespace platform::jet {
class Recordset;
class Value;
}

namespace tide {

// The status of a date read from a Null column (the framework's "null").
inline constexpr std::int32_t kDateStatusNull = 2;

class CFieldExchange {
 public:
  enum class Mode { Load, Store };
  // The positions of the columns a recordset's exchange names, in the order
  // it names them: found by name once for the recordset, not on every row.
  using ColumnPositions = std::vector<std::pair<std::string, int>>;

  CFieldExchange(platform::jet::Recordset& rs, Mode mode, ColumnPositions* positions = nullptr)
      : m_rs(rs), m_mode(mode), m_positions(positions) {}

  // Columns left as they are when storing.
  void Skip(const std::string& column) { m_skipped.insert(column); }
  Mode GetMode() const { return m_mode; }

  void Long(const char* column, std::int32_t& value);
  void Int(const char* column, std::int16_t& value);
  void Bool(const char* column, std::int32_t& value);
  void Double(const char* column, double& value);
  void Text(const char* column, std::string& value);
  // An invalid date is stored as Null; Null reads as status kDateStatusNull.
  void Date(const char* column, nuvra_wave::SOleDate& value);

  int Count() const { return m_count; }

 private:
  bool Skipped(const char* column) const { return !m_skipped.empty() && m_skipped.count(column) != 0; }
  // The column's position in the recordset, -1 when it has none.
  int PositionOf(const char* column);
  const platform::jet::Value& Get(const char* column);
  void Set(const char* column, platform::jet::Value value);

  platform::jet::Recordset& m_rs;
  Mode m_mode;
  ColumnPositions* m_positions;
  std::set<std::string> m_skipped;
  int m_count = 0;
};

}  // namespace tide
