// The survey list of a field-work database (its [Surveys] table), read over
// ODBC for the field-survey dialogs of NuvraEntry and NuvraTools. Both
// layouts of the table are read: the newer one with InterviewStorage, the
// older one without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::jet {
class Value;
}

struct CFieldSurvey {
  // Where the survey's interviews are: the questionnaire file, or a
  // survey database in the older or the newer (single-table) format.
  enum Storage : std::int32_t { kInQes = 0, kSqlLegacy = 1, kSqlSingle = 2 };
  std::int32_t SurveyID = 0;
  std::string SurveyTitle;
  std::string SurveyPath;
  std::int32_t storage = kInQes;
};

// Replaces `surveys` by the field database's live surveys (type 0, not
// deleted, id above 0) in the order the database returns them. False with
// the database's description in `error` when it cannot be read; `surveys`
// is then left as it was.
bool LoadFieldSurveys(const std::string& fieldConnection, std::vector<CFieldSurvey>& surveys,
                      std::string& error);

// A database value as a whole number: null gives `dflt`, a text is read as
// CStaticTools::ToLong reads it, a real is truncated toward zero.
std::int32_t VariantToLong(const platform::jet::Value& value, std::int32_t dflt);
