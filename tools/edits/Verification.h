// Verification scripts run over stored interviews: every Assert executed is
// counted by its place in the script, failures with the interview's id, and
// the outcome written as a text report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nuvratools {

class CToolsData;

struct SAssertRecord {
  int start = 0;  // 1-based character position of the assert in the script
  int length = 0;
  int line = 0;  // 1-based
  int runCount = 0;
  int failedCount = 0;
  std::string message;                          // of the first failure
  std::vector<std::int32_t> failingInterviews;  // one per failure
};

// By start position: the asserts in script order.
using AssertMap = std::map<int, SAssertRecord>;

// Codes of a run that could not finish (the result is otherwise the number
// of interviews with a failed assert, 32-bit).
enum EVerificationError : std::int32_t {
  kVerificationStoreFailed = -1,
  kVerificationReadFailed = -2,
  kVerificationCompileFailed = -6,
  kVerificationReportFailed = -7,
  kVerificationScriptUnreadable = -9,
  kVerificationScriptError = -10,
};

struct SVerificationRun {
  AssertMap asserts;
  int assertsRun = 0;
  int assertsFailed = 0;
  std::map<std::int32_t, int> failingInterviews;  // id -> failures
  std::int32_t errorInterview = 0;                // the interview a script error stopped on
  std::string error;
};

// Runs the script file (read as ScriptFromFile reads it) over the
// interviews and writes the report; a script error on an interview still
// writes the results so far, naming it. A compile failure names its line
// and column in the report and the run's error. `reduced` reads the
// interviews with only the questions the script uses.
std::int32_t RunVerificationScript(const CToolsData& source, const std::string& scriptPath,
                                   const std::vector<std::int32_t>& ids,
                                   const std::string& reportPath, SVerificationRun& run, bool reduced = false);

// The report's text.
std::string FormatVerificationReport(const SVerificationRun& run, std::size_t interviews);

}  // namespace nuvratools
