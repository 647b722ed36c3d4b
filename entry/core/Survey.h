// The open survey of NuvraEntry: its questionnaire, where its interviews
// are stored and its agents. A survey is always built whole, apart from the
// one in use, so a failed open leaves the previous survey as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "entry/core/Agents.h"

class CDBStructureVirtual;
class CQuestionnaire;

namespace nuvratools {
class CToolsData;
}

namespace nuvraentry {

struct CEntrySurvey {
  CEntrySurvey();
  ~CEntrySurvey();
  CEntrySurvey(CEntrySurvey&&) noexcept;
  CEntrySurvey& operator=(CEntrySurvey&&) noexcept;

  std::string path;  // the questionnaire file (of a field survey too)
  std::unique_ptr<CQuestionnaire> questionnaire;
  std::unique_ptr<nuvratools::CToolsData> source;
  CAgentRegistry agents;
  bool hasScreens = false;
  std::int32_t highestSeed = 0;  // of the interviews stored when it was opened
  // False when the file lacks the version column and it could not be added:
  // interviews are stored there without their version.
  bool keepsVersions = true;
  bool IsFieldSurvey() const;
};

// Why an open failed: the text to show, and whether it is shown even when
// the caller asked for no read error (the structure check and the store).
struct COpenFailure {
  std::string text;
  bool always = false;
};

// The interviewers of a field survey from the field database: only those
// among `wanted`; false (with the driver's description) when it cannot be read.
using FieldAgentReader =
    std::function<bool(const std::string& connection, const std::set<std::int32_t>& wanted, std::vector<std::int32_t>& ids,
                       std::vector<std::string>& firstNames, std::vector<std::string>& surnames, std::string& error)>;

// The check that the file's store can take the questionnaire's interviews.
using StructureCheck = std::function<bool(CQuestionnaire& q, const std::string& path)>;
bool CheckEntryStructure(CQuestionnaire& q, const std::string& path);

// A questionnaire file as a survey: read, checked, prepared for entry, its
// interviews and agents listed.
// `readOnly`: nothing is written into the file (a file from before versions
// keeps no version then).
bool LoadSurveyFile(const std::string& path, CEntrySurvey& out, COpenFailure& failure,
                    const StructureCheck& check = CheckEntryStructure, bool readOnly = false);
// A field survey: the questionnaire file's questionnaire over the
// interviews of a database (legacy or single-table), the interviewers read
// from the field database. A field database that cannot be read is
// reported through `fieldError` and leaves every interviewer "Unknown".
bool LoadFieldSurvey(const std::string& path, std::int32_t surveyId, const std::string& surveyConnection,
                     const std::string& fieldConnection, bool newFormat, const FieldAgentReader& readAgents,
                     CEntrySurvey& out, COpenFailure& failure, std::string& fieldError);

// A new, unopened store of the source (the questionnaire file, or the
// database of a field survey); null with `why` when there is none.
std::unique_ptr<CDBStructureVirtual> CreateEntryStore(const nuvratools::CToolsData& source, std::string* why = nullptr);
// An open survey file that may be damaged is read through the page cache,
// not mapped into memory: a scrambled cell of its last page then points
// into the cache rather than past the file's mapping, where the read would
// end the program. Nothing for another store.
void ReadWithoutMapping(CDBStructureVirtual& store);

// The interviewers over ODBC: "Agents" rows not deleted with an id above 0.
bool ReadFieldAgents(const std::string& connection, const std::set<std::int32_t>& wanted, std::vector<std::int32_t>& ids,
                     std::vector<std::string>& firstNames, std::vector<std::string>& surnames, std::string& error);

}  // namespace nuvraentry
