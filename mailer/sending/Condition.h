// A recipients condition: its rows, the SQL text shown to the user, the
// stored list form kept in mail documents, and the form that runs, with the
// values bound as parameters and the field names taken from the schema.
#pragma once

#include "platform/jet/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::jet {
struct TableDef;
}

namespace postrel {

struct SConditionRow {
  std::string text;     // display text
  bool isBond = false;  // a logical bond between two comparisons
  std::string field;
  std::string op;     // operator index (condition) or bond index (bond), decimal
  std::string value;  // stored value
  std::string type;   // the field's type code, decimal
};
using ConditionList = std::vector<SConditionRow>;

extern const char* const kOperators[6];        // = <> > < Is "Is Not"
extern const char* const kLogicalOperators[2];  // AND OR

// "Null", "-1" or "0" for a keyword (any case, whole text only), else "".
std::string GetKeyWordValue(std::string_view text);
std::string GetDelimiter(int typeCode);

// The SQL text (" WHERE  [City]='Paris' AND ..."), for display only.
std::string GetCondition(const ConditionList& rows);
// The stored list form: field§type§operator§value, bonds as £index£.
std::string GetCryptedCondition(const ConditionList& rows);
// Appends the rows of a stored list form; a text that does not follow the
// form appends nothing and says why.
bool GetDecryptedCondition(std::string_view text, ConditionList& rows, std::string& error);

// The condition as it runs: " WHERE " with "?" markers and their values.
// Fields must be in `table`; values must suit the field's type.
struct SBoundCondition {
  std::string where;
  std::vector<platform::jet::Value> params;
};
bool BindCondition(const ConditionList& rows, const platform::jet::TableDef& table,
                   SBoundCondition& out, std::string& error);

}  // namespace postrel
