// A recipients source: a table or saved query of a Jet file (.mdb, .qes,
// .lst), the columns it offers, and the count of recipients a condition keeps.
#pragma once

#include "mailer/sending/Condition.h"
#include "platform/jet/Schema.h"

#include <string>
#include <vector>

namespace platform::jet {
class Database;
}

namespace postrel {

// A source that cannot be read: the table's sentence, the database's own words after it.
std::string UnreadSource(const std::string& why);
// Tables and saved queries, schema order, without names beginning "MSys" (with case).
std::vector<std::string> OfferedTables(const platform::jet::Database& db);
// The columns of a table, or of a saved query when no table has the name.
bool ReadSourceColumns(platform::jet::Database& db, const std::string& table,
                       platform::jet::TableDef& out, std::string& error);
// The query that reads the source's rows, with the condition bound.
bool BuildSourceQuery(platform::jet::Database& db, const std::string& table,
                      const ConditionList& condition, std::string& sql,
                      std::vector<platform::jet::Value>& params, std::string& error);

enum class ECountResult { ok = 0, queryRefused = -1, cannotOpen = -2 };
struct SRecipientCount {
  ECountResult code = ECountResult::cannotOpen;
  long count = 0;          // rows whose e-mail column is not Null
  std::string error;       // the engine's text, whole
  std::string statement;   // the statement refused, for queryRefused
};
SRecipientCount CountRecipients(const std::string& path, const std::string& table,
                                const std::string& emailColumn, const ConditionList& condition);

}  // namespace postrel
