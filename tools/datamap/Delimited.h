// Delimited ASCII: the export (one line per interview, one field per answer
// cell, an optional header of column names), the line splitting every
// delimited reader shares, the import into an existing survey (fields laid
// out by the survey's data map) and the import into a new survey (one
// question per field, typed from the values met).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CQuestionnaire;

namespace nuvratools {

class CDataMap;
class CToolsData;
class IProgress;
class IDataMapPrompter;

struct SDelimitedExportSettings {
  std::string target;
  std::string multipleSeparator = ",";
  std::string questionSeparator = "\t";
  std::vector<std::int32_t> ids;
  bool alwaysPoint = false;
  bool repeatSeparator = false;
  bool unicode = true;
  bool header = true;
  std::int16_t closedMode = 0;  // 0 order, 1 label, 2 entry code
  bool binary = false;
  bool semiOpen = true;
  bool importNames = false;
  std::int16_t questionCaption = 0;  // 0 shortcut, 1 short caption, 2 long caption
  std::int16_t loopCaption = 0;      // 0 entry code, 1 order, 2 label
  std::int16_t responseCaption = 0;  // 0 entry code, 1 order, 2 label
  std::string headerSeparator = "_";
  std::uint32_t language = 0;
  bool silent = false;
};

// The first "{TAB}" of a separator typed in a dialog or given to a verb
// becomes one tab character.
std::string ExpandTabToken(std::string separator);

// Lays the map out for the export: every column whose question (by id in
// `full`) is among `chosen` (indexes of `full`) gets consecutive cells, two
// per occurrence for a closed question with semi-open answers when
// `semiOpen`; the others are not exported. Returns the cell count.
int PrepareDelimitedMap(CDataMap& map, const CQuestionnaire& full, const std::vector<int>& chosen, bool semiOpen);

// 0 done; -1 the data source could not be opened; -2 an interview could
// not be read; -4 the file could not be written. `error` says why;
// `otherLeftOut` counts the other-specify texts the settings leave out.
std::int16_t ExportDelimitedAscii(const CToolsData& source, CDataMap& map, CQuestionnaire& questionnaire,
                                  int cellCount, const SDelimitedExportSettings& settings, std::string* error = nullptr,
                                  IProgress* progress = nullptr, int* otherLeftOut = nullptr);

// Splits at any one of `separators`' characters; double quotes group a
// run (separators included) and are dropped.
void SplitDelimitedLine(const std::string& line, const std::string& separators, std::vector<std::string>& fields);
// The number of fields SplitDelimitedLine would give, without making them.
std::size_t CountDelimitedFields(const std::string& line, const std::string& separators);
// False with the reason for a file that is not text (zero bytes, control
// characters) in its first 64 KiB; UTF-16 with its signature is text.
bool LooksLikeDelimitedText(const std::string& path, std::string& why);

struct SDelimitedImportSettings {
  std::string source;
  std::string questionSeparator = "\t";
  std::string multipleSeparator;
  bool captionsOnFirstLine = true;
  bool importLinesWithErrors = false;
  std::int16_t closedRule = 0;  // 0 order, 1 caption, 2 entry code, 3 entry code as number
  bool alwaysPoint = false;
  bool silent = false;
  // Import into a new survey only.
  std::string target;
  int maxResponses = 20;
  int maxNumericValues = 10;
  std::uint32_t language = 1036;
};

struct SDelimitedImportResult {
  bool ok = false;
  int interviews = 0;
  int errors = 0;
  std::string reportPath;
  std::string message;  // the summary, or why it failed
};

// Adds one interview per line to the survey of `source` (its questionnaire
// unchanged); the report is "<source>.txt".
SDelimitedImportResult ImportDelimitedIntoSurvey(const CToolsData& source, const SDelimitedImportSettings& settings,
                                                 IDataMapPrompter* prompter = nullptr, IProgress* progress = nullptr);

// Builds a new survey file at settings.target from the file: built beside
// the target and moved over it only when complete.
SDelimitedImportResult ImportDelimitedIntoNewSurvey(const SDelimitedImportSettings& settings,
                                                    IDataMapPrompter* prompter = nullptr,
                                                    IProgress* progress = nullptr);

}  // namespace nuvratools
