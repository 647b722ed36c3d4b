// The SQL form of an interview filter: a compiled filter made of comparisons
// of single-answer closed questions and free numeric questions, joined by
// And or Or, becomes one query giving the ids of the interviews that pass.
// Anything else does not translate (false, no message): the caller then runs
// the filter interview by interview. Only numbers (response codes, values)
// ever enter the SQL text.
#pragma once

#include <set>
#include <string>

class CPrecompiledScript;
class CQuestion;
class CQuestionnaire;

// Where a data store keeps the answers (the tools' data source answers these).
class IFilterSqlLayout {
 public:
  // The data source kinds: 0 survey file, 1 database connection, 2 inverted
  // folder, 3 single-table survey, 4 web-interview database.
  enum : int { kSurveyFile = 0, kDatabase = 1, kInverted = 2, kSingleTable = 3, kWebInterviews = 4 };
  virtual ~IFilterSqlLayout() = default;
  virtual int GetSourceKind() const = 0;
  // Response table `number` (1-based) and its key column.
  virtual std::string GetTableName(int number) const = 0;
  virtual std::string GetKeyName(int number) const = 0;
  // The table and the column of a question's answer.
  virtual std::string GetQuestionTableName(const CQuestion& question) const = 0;
  virtual std::string GetFieldName(const CQuestion& question) const = 0;
  // The one table of a single-table survey ("Nuvra%04ldData").
  virtual std::string GetSingleTableName() const = 0;
};

class CFilterSql {
 public:
  // The whole filter; single-table stores go to TranslateFilterToSingleTableSql,
  // inverted and web-interview stores never translate.
  static bool TranslateFilterToSql(const CPrecompiledScript& filter, const CQuestionnaire& questionnaire,
                                   const IFilterSqlLayout& layout, std::string& sql);
  static bool TranslateFilterToSingleTableSql(const CPrecompiledScript& filter, const CQuestionnaire& questionnaire,
                                              const IFilterSqlLayout& layout, std::string& sql);
  // The one comparison starting at token `position`, appended to `condition`;
  // on success `position` moves past it. The sets gather the tables and the
  // qualified columns used (not for single-table stores).
  static bool TranslateCondition(std::set<std::string>& tables, std::set<std::string>& columns,
                                 std::string& condition, const CPrecompiledScript& filter, int& position,
                                 const CQuestionnaire& questionnaire, const IFilterSqlLayout& layout,
                                 bool singleTable);
};
