// Internal to the store: the agents and semi-open texts of a survey on a
// database server, shared by both server stores. Each survey has its own
// tables, "Nuvra%04ldEnqueteur" and "Nuvra%04ldSemiOuverte", with the
// questionnaire file's columns; every value is bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CMasqueSaisie;
class CModalite;
class CQuestion;
class CQuestionnaire;
class CReponse;
struct CInterviewTime;

namespace platform::odbc {
class Connection;
struct Result;
}
namespace platform::jet {
class Value;
}

namespace nuv::store::server {

// How a question's answers are kept in a server table.
enum class Kind { closed, number, date, text, loopItems, loopCounter };
Kind KindOf(const CQuestion& q);
// A stored number: blanks and a leading '+' allowed, C form, finite.
bool ParseNumber(std::string_view t, double& v);
// The name errors give a question: its shortcut, else its code.
std::string QuestionName(const CQuestion& q);
// Interview times as the servers keep them: a date number, or Null when unset.
platform::jet::Value TimeValue(const CInterviewTime& t);
CInterviewTime ReadTime(const platform::jet::Value& v);

// The interview read both stores share. The interview's own columns, as
// each store names them.
struct InterviewColumns {
  const char *seed, *agent, *start, *end, *call, *address, *completed, *language, *version;
};
// Starts `m` afresh as interview `id` from the first row of `head`; a
// column the table lacks (an older table) reads as Null.
void ReadInterviewHead(CMasqueSaisie& m, std::int32_t id, const platform::odbc::Result& head,
                       const InterviewColumns& names);
// The stored value of a number, date or loop counter answer into `r` (the
// slot `slot` of `m`); a count beyond the loop's iterations is refused
// (false, `error` set). Other kinds are left as they are.
bool ReadStoredNumber(CMasqueSaisie& m, int slot, const CQuestion& question, std::int32_t id,
                      const platform::jet::Value& stored, CReponse& r, std::string& error);
// Each iteration takes the state of its loop's answer: stored when chosen.
void FollowLoopAnswers(CMasqueSaisie& m, const CQuestionnaire& q);

std::string AgentTableName(std::int32_t surveyId);
std::string SemiOpenTableName(std::int32_t surveyId);

// Each returns false with `error` set.
bool EnsureAgentTable(platform::odbc::Connection& db, std::int32_t surveyId, std::string& error);
bool GetAgentList(platform::odbc::Connection& db, std::int32_t surveyId,
                  std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                  std::vector<std::string>& surnames, std::string& error);
// A new agent numbered from the counter (as new interviews are), in a
// transaction of its own unless one is open.
bool AddAgent(platform::odbc::Connection& db, std::int32_t surveyId, std::int32_t& newId,
              std::string_view surname, std::string_view firstName, std::string& error);
// Creates or renames the agent `id`.
bool CreateAgent(platform::odbc::Connection& db, std::int32_t surveyId, std::int32_t id,
                 std::string_view surname, std::string_view firstName, std::string& error);

// Numbers for new rows of a table from the server, inside the caller's
// open transaction: one counter row per table (in `NuvInterviewCounter`,
// made at first use, for interviews, agents and semi-open texts alike) is
// updated before it is read, so the server's row lock makes a second writer
// wait for the first one's commit. `count` numbers from `first` on, all above
// the table's highest key and `reserved`; a table written beside the counter
// (by an older program) moves it past its highest key. `busy` is set when the
// first update found the counter locked beyond the driver's wait (nothing
// written yet: the caller may roll back and retry).
bool TakeNumbers(platform::odbc::Connection& db, const std::string& table,
                 const std::string& keyColumn, std::int32_t count, std::int32_t reserved,
                 std::int32_t& first, bool& busy, std::string& error);
bool EnsureInterviewCounter(platform::odbc::Connection& db, std::string& error);
// Begins a transaction and takes `count` numbers in it (none: no counter),
// rolling back and trying again while another writer holds the counter (up
// to about 30 s). False: no transaction is open.
bool BeginNumberedWrite(platform::odbc::Connection& db, const std::string& table,
                        const std::string& keyColumn, std::int32_t count, std::int32_t reserved,
                        std::int32_t& first, std::string& error);
// A save's transaction; for a new interview (fresh) with its number.
bool BeginInterviewWrite(platform::odbc::Connection& db, bool fresh, const std::string& table,
                         const std::string& keyColumn, std::int32_t& number, std::string& error);

// The table with its placeholder row (code 10), so typed texts start at 11.
bool EnsureSemiOpenTable(platform::odbc::Connection& db, std::int32_t surveyId, std::string& error);
// Replaces every question's semi-open texts by the stored ones.
bool ReadSemiOpens(platform::odbc::Connection& db, std::int32_t surveyId, CQuestionnaire& q,
                   std::string& error);
// Saves texts; one without a stored code (below 11) gets one from the
// counter, written back into it; one with a code replaces its row.
bool SaveSemiOpens(platform::odbc::Connection& db, std::int32_t surveyId,
                   const std::vector<CModalite*>& responses, CQuestionnaire& q, std::string& error);

}  // namespace nuv::store::server
