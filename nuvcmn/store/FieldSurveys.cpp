/*
 * Loads the live surveys of a field database and settles where the interviews of each one are
 * stored. LoadFieldSurveys tries the newer column set, then the older one, finds the columns by
 * name and converts each row through VariantToLong. The list is built aside and handed over only
 * once every row is converted.
 */
#include "nuvcmn/store/FieldSurveys.h"

#include <cmath>
#include <limits>

#include "nuvcmn/StaticTools.h"
#include "platform/jet/Value.h"
#include "platform/odbc/Odbc.h"

namespace {

constexpr const char* kNewerLayout =
    "Select [SurveyID],[SurveyTitle],[SurveyPath],[IsUsingSQLServer],[InterviewStorage] From "
    "[Surveys] "
    "Where ([SurveyType]=0 And [Deleted]=0 And [SurveyID]>0)";
constexpr const char* kOlderLayout =
    "Select [SurveyID],[SurveyTitle],[SurveyPath],[IsUsingSQLServer] From [Surveys] "
    "Where ([SurveyType]=0 And [Deleted]=0 And [SurveyID]>0)";

std::string Described(const platform::odbc::Error& e) {
  return e.description.empty() ? e.Text() : e.description;
}

// Any nonzero flag counts as set, so a driver returning true as 1 or as -1 gives the same storage;
// null counts as not set.
std::int32_t OlderStorage(const platform::jet::Value& usingSqlServer) {
  return VariantToLong(usingSqlServer, 0) != 0 ? CFieldSurvey::kSqlLegacy : CFieldSurvey::kInQes;
}

}  // namespace

std::int32_t VariantToLong(const platform::jet::Value& value, std::int32_t dflt) {
  using platform::jet::VarType;
  if (value.IsNull()) return dflt;
  switch (value.Type()) {
    case VarType::Text:
      return static_cast<std::int32_t>(CStaticTools::ToLong(value.ToText()));
    case VarType::R4:
    case VarType::R8:
    case VarType::Currency:
    case VarType::Decimal: {
      // Truncating before the range test lets 2147483647.9 through as 2147483647. The negated test
      // also catches NaN, which fails both comparisons, so the cast below never sees a value
      // outside 32 bits.
      const double d = std::trunc(value.ToDouble(0));
      if (!(d >= std::numeric_limits<std::int32_t>::min() &&
            d <= std::numeric_limits<std::int32_t>::max()))
        return 0;
      return static_cast<std::int32_t>(d);
    }
    case VarType::Bytes:
      return 0;
    default:
      return value.ToLong(0);
  }
}

bool LoadFieldSurveys(const std::string& fieldConnection, std::vector<CFieldSurvey>& surveys,
                      std::string& error) {
  platform::odbc::Connection db;
  platform::odbc::Error e;
  platform::odbc::Result result;
  if (!db.Open(fieldConnection, true, e)) {
    error = Described(e);
    return false;
  }
  // A field database of the older layout has no InterviewStorage column.
  bool newer = db.Query(kNewerLayout, {}, result, e);
  // Any failure of the first query leads to the older one, not just a missing column; the load
  // fails only when both do.
  if (!newer && !db.Query(kOlderLayout, {}, result, e)) {
    error = Described(e);
    return false;
  }
  const int id = result.ColumnIndex("SurveyID"), title = result.ColumnIndex("SurveyTitle"),
            path = result.ColumnIndex("SurveyPath"), sql = result.ColumnIndex("IsUsingSQLServer");
  const int storage = newer ? result.ColumnIndex("InterviewStorage") : -1;
  // These indexes are used unchecked on each row below, so a column that was not found has to end
  // the load here.
  if (id < 0 || title < 0 || path < 0 || sql < 0 || (newer && storage < 0)) {
    error =
        "The field database's Surveys table lacks SurveyID, SurveyTitle, SurveyPath or "
        "IsUsingSQLServer";
    return false;
  }
  std::vector<CFieldSurvey> read;
  read.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    auto at = [&row](int column) -> const platform::jet::Value& {
      return row[static_cast<std::size_t>(column)];
    };
    CFieldSurvey s;
    s.SurveyID = VariantToLong(at(id), 0);
    s.SurveyTitle = at(title).ToText();
    s.SurveyPath = at(path).ToText();
    if (!newer) {
      s.storage = OlderStorage(at(sql));
    } else {
      // A null InterviewStorage becomes -1 and falls back to the IsUsingSQLServer flag. Values 1
      // and 2 are taken as they are; others, such as 0 or 7, mean the questionnaire file.
      const std::int32_t kind = VariantToLong(at(storage), -1);
      s.storage = kind == 1 || kind == 2 ? kind
                  : kind == -1           ? OlderStorage(at(sql))
                                         : CFieldSurvey::kInQes;
    }
    read.push_back(std::move(s));
  }
  surveys = std::move(read);
  return true;
}
