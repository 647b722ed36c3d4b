// The statements the Dimensions provider accepts, parsed: the SELECTs of the
// flat case view (vdata) and the level tables (hdata...), the largest answer
// count of a categorical column, the INSERT of one case and the
// synchronisation with the metadata. Values are parsed, never passed on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvratools::dimensions {

// A column as written: "^." steps up to the parent levels, then the name
// (brackets around a whole name removed; inner ones, as in L[{a}].Q, kept).
struct SSqlColumn {
  int parentSteps = 0;
  std::string name;
  bool operator==(const SSqlColumn&) const = default;
};

// One value of an INSERT.
struct SSqlValue {
  enum class Kind { Null, Integer, Double, Text, Categories };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double number = 0;
  std::string text;                       // Text: unescaped
  std::vector<std::int32_t> categories;   // Categories: the values in braces
};

// A bound of a WHERE part: column >= value or column <= value.
struct SSqlBound {
  SSqlColumn column;
  bool lower = true;
  std::int64_t value = 0;
};

struct SSqlStatement {
  enum class Kind { Select, MaxAnswerCount, Insert, SyncDb };
  Kind kind = Kind::Select;
  std::vector<SSqlColumn> columns;   // Select, Insert; MaxAnswerCount: its one column
  std::string table;                 // "vdata" or "hdata"
  std::vector<std::string> levels;   // hdata.L1.L2: {"L1", "L2"}
  std::vector<SSqlBound> bounds;     // joined by "and"
  std::optional<SSqlColumn> orderBy;
  std::vector<SSqlValue> values;     // Insert
};

// Longest statement, and most columns or values, accepted.
inline constexpr std::size_t kMaxStatementBytes = 64u << 20;
inline constexpr std::size_t kMaxStatementItems = 1u << 20;

// False with the reason (naming what was met) for anything else.
bool ParseStatement(std::string_view sql, SSqlStatement& out, std::string& error);

// An INSERT's text value in the form the parser reads back ('' for ').
std::string QuoteText(std::string_view text);

}  // namespace nuvratools::dimensions
