// CSPSSTools: the SPSS interchange engine. ExportSav writes chosen questions
// and interviews of a data source to a .sav (one or more variables per
// question and loop occurrence); ImportSav and ImportSavInverted build a new
// survey from a .sav, interview by interview or straight into the inverted
// store. Also the small helpers the interchange shares (connection-string
// properties, the Dimensions id variable, the import log, VariantToLong).
//
// Messages a Part shows in a box go to the prompter when one is set and the
// run is not silent; every message, shown or not, is kept in GetMessages()
// so a batch caller can print it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "nuvcmn/Liste.h"

class CQuestion;
class CQuestionnaire;
class CMasqueSaisie;

namespace nuvratools {

class CToolsData;
class IProgress;

// What the engine asks of a person (a message box); tests answer it.
class ISpssPrompter {
 public:
  enum Answer { kYes, kNo, kCancel };
  virtual ~ISpssPrompter() = default;
  virtual void Show(const std::string& message) = 0;
  virtual Answer AskYesNoCancel(const std::string& message) = 0;
};

struct SSavExportOptions {
  bool useEntryCodes = false;
  std::int16_t nonResponseCoding = 0;  // 0 normal, 1 value 0, 2 not asked
  // An open question's string width: its length, or this one, widened to
  // its longest answer in the selection unless `openWidthIsLimit` (then a
  // longer answer is cut, counted and reported).
  int defaultOpenWidth = 1024;
  bool openWidthIsLimit = false;
  bool prefixLoopItems = false;
  bool keepUnderscores = false;
  bool preventReindexing = false;
  bool preserveCase = false;
  std::string separator = "_";
  double numericNonResponse = -1;
  std::uint32_t language = 0;
  bool silent = false;
};

// The automation variant of the Dimensions components, as far as the
// interchange reads it.
struct SVariant;
using VariantValue = std::variant<std::monostate, std::int16_t, bool, std::int32_t, float, double, std::string,
                                  const SVariant*>;
struct SVariant {
  VariantValue value;
};

class CSPSSTools {
 public:
  using Occurrence = std::vector<std::int32_t>;

  CSPSSTools() = default;
  virtual ~CSPSSTools() = default;

  void SetPrompter(ISpssPrompter* prompter) { m_prompter = prompter; }
  // Batch runs: no box at all; the messages are only kept for the caller.
  void SetSilent(bool silent) { m_silent = silent; }
  void SetProgress(IProgress* progress) { m_progress = progress; }
  const std::vector<std::string>& GetMessages() const { return m_messages; }
  // The errors the last export counted over its cases (answers cut included).
  int GetCaseErrorCount() const { return m_caseErrors; }
  void SetReportPath(std::string path) { m_reportPath = std::move(path); }

  // ---- Export ----
  bool ExportSav(const std::string& path, const CToolsData& source, CQuestionnaire& questionnaire,
                 const std::set<std::string>& shortcuts, const std::vector<std::int32_t>& ids,
                 const SSavExportOptions& options);
  bool WriteSavDictionary(int handle, CQuestionnaire& questionnaire, const std::set<std::string>& shortcuts,
                          std::vector<std::string>& names, std::map<int, int>& firsts, const SSavExportOptions& o);
  bool WriteSavCases(int handle, const CToolsData& source, CQuestionnaire& questionnaire,
                     const std::vector<std::string>& names, const std::map<int, int>& firsts,
                     const std::vector<std::int32_t>& ids, const SSavExportOptions& o);
  bool GetSavVariableHandles(const std::vector<std::string>& names, int handle, std::vector<double>& handles,
                             bool silent);
  // What every case of an export shares (variables, occurrences, response
  // lists and values), built once per export.
  struct SCasePlan;
  bool WriteSavCase(const SCasePlan& plan, CQuestionnaire& questionnaire,
                    const CMasqueSaisie& interview, int handle, const std::vector<double>& handles,
                    int position, bool& showErrors, std::map<std::int32_t, std::int32_t>& errorMap,
                    int& errorCount, const SSavExportOptions& o);
  bool ReportCaseError(const std::string& message, bool& showErrors, std::map<std::int32_t, std::int32_t>& errorMap,
                       int& errorCount, std::int32_t key, std::int32_t level);

  static std::string MakeSavVariableName(const std::string& candidate, std::set<std::string>& used,
                                         bool keepUnderscores, bool preserveCase, int maxLength);
  static void ExpandLoopOccurrences(std::vector<Occurrence>& out, const CListe& loops,
                                    const CQuestionnaire& questionnaire, int position, const Occurrence& parent,
                                    std::uint32_t language);
  static void ApplyLoopItemsToLabel(std::string& label, const Occurrence& combination, const CListe& loops,
                                    const CQuestionnaire& questionnaire, bool prefix, std::uint32_t language);
  static void AppendLoopItemCodes(std::string& name, const Occurrence& combination, const CListe& loops,
                                  const CQuestionnaire& questionnaire);
  static int GetOpenVariableCount(const CQuestion& question);

  // ---- Import ----
  bool ImportSav(const std::string& savPath, const std::string& surveyPath, bool noScale, std::uint32_t language);
  bool ImportSavInverted(const std::string& savPath, const std::string& surveyPath, bool noScale,
                         std::uint32_t language);
  bool ReadSavDictionary(int handle, CQuestionnaire& questionnaire, const std::string& savPath,
                         const std::string& surveyPath, std::uint32_t language, std::vector<double>& handles,
                         bool noScale);

  // ---- Shared helpers ----
  void AppendReportLine(const std::string& text);
  // Serves the window (AppServices' pump) a few times a second; 0 once the
  // progress asked to cancel or the program quits: the loops then stop and
  // the target stays as it was.
  int PumpMessages();
  bool WasCancelled() const { return m_cancelled; }

 private:
  bool OpenForImport(const std::string& savPath, int& handle);
  // The imports build their survey (and its inverted folder) at a name of
  // their own beside the target and move it over the target once complete.
  bool BuildBeside(const std::string& target, bool inverted, const std::function<bool(const std::string&)>& build);
  bool ImportSavInto(const std::string& savPath, const std::string& surveyPath, bool noScale, std::uint32_t language);
  bool ImportSavInvertedInto(const std::string& savPath, const std::string& surveyPath, bool noScale,
                             std::uint32_t language);
  void Message(const std::string& text, bool show);
  ISpssPrompter* m_prompter = nullptr;
  bool m_silent = false;
  IProgress* m_progress = nullptr;
  bool m_cancelled = false;
  bool m_interrupted = false;
  std::chrono::steady_clock::time_point m_pumpedAt{};
  std::vector<std::string> m_messages;
  std::string m_reportPath;
  std::int32_t m_responseCounter = 0;
  int m_caseErrors = 0;
  // The export's open questions: bytes of their longest answer in the selection.
  std::map<int, std::size_t> m_longestOpen;
  void OpenLayout(int questionIndex, const CQuestion& q, const SSavExportOptions& o, int& width, int& count) const;
  bool MeasureOpenAnswers(const CToolsData& source, CQuestionnaire& questionnaire,
                          const std::set<std::string>& shortcuts, const std::vector<std::int32_t>& ids,
                          const SSavExportOptions& o);
  std::vector<std::vector<double>> m_missing;  // per imported question
};

// The codes of a closed question's responses as the exports write them.
bool GetExportCodes(const CQuestion& question, std::vector<std::string>& codes, bool noReplyAsZero,
                    const std::string& noReplyText, bool useEntryCodes, int& width);

// Connection-string properties, parsed as the data-link object parses them:
// name=value pairs split at ';', names without regard to case or the blanks
// around them, values optionally in double or single quotes (a doubled quote
// inside stands for one). The first of a repeated name wins.
std::string GetConnectionPropertyValue(const std::string& connection, const std::string& property);
std::string GetDimensionsIdVariable(const std::string& connection);
// One event of an import: interactive runs show it; batch runs append a log
// line (or show it when the log cannot be opened). Returns the line written.
std::string WriteImportLog(const std::string& message, int code, bool batch, const std::string& logPath,
                           const std::string& runId, ISpssPrompter* prompter);
// "%Y%m%d %H:%M:%S\t<code>\t<run id>\t<message>\r\n" for a given local time.
std::string FormatImportLogLine(const std::string& time, int code, const std::string& runId,
                                const std::string& message);
std::int32_t VariantToLong(const SVariant& v);

}  // namespace nuvratools
