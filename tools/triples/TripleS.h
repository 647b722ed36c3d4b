// Triple-S: the survey exchange form of a metadata file (1.1 keyword text
// or 2.0 XML) beside a fixed-column ".asc" data file. The export takes its
// variables and columns from the column data map; the metadata reader takes
// what other packages write, within bounds.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/datamap/DataMap.h"
#include "tools/dataops/CharacterReferences.h"

class CDBStructureVirtual;
class CQuestion;

namespace nuvratools {
class CDetailedDataMap;
class IProgress;
}

namespace nuvratools {

// A caption in one language ("text" of a label or a value).
struct STripleSText {
  std::string lang, mode, text;
};

struct STripleSValue {
  std::string code;  // as written
  std::string label;
  bool special = false;  // quantity: the special value
  std::string score;
  std::vector<STripleSText> texts;
};

struct STripleSVariable {
  std::string ident, type;  // type: single, multiple, quantity, character, or empty
  std::string use;          // "serial": the record's case number, not a question
  std::string name, label;
  std::int64_t start = 0, finish = 0;
  std::int64_t subfields = 0, width = 0;  // spread; 0 when absent
  std::string rangeFrom, rangeTo;
  std::int64_t size = 0;
  std::vector<STripleSValue> values;
  std::string gtitle;
  std::vector<STripleSText> texts;
  bool hasPosition = false, hasSpread = false, hasQuestionTable = false;
  std::string questionTableId, questionTableText;
  // Another vendor's loop and form annotations.
  std::string loopId, loopIterationId, formName, formType, formLabel;
};

struct STripleSMetadata {
  std::string version, languages;
  std::string format;  // record "format": "csv" for comma-separated data
  std::int64_t skip = 0;
  std::vector<STripleSVariable> variables;
  std::string warning;  // the file was not in the encoding it declares
};

// How an import builds its survey.
struct STripleSImport {
  std::uint32_t language = 1036;  // when the metadata names none
  std::string systemDkCaptions;   // captions separated by ';'
  bool groupDk = false;
  bool inverted = false;  // the data into the inverted store beside the survey
  bool silent = true;     // no box: errors are counted and kept in the run
  bool allowDK = true;    // setting TripleSAllowDK
  bool importGrids = false;  // fold the loop and form annotations into loops
};

struct STripleSExport {
  int format = 1;  // 0 text 1.1, 1 XML 2.0
  std::uint32_t language = 0;
  bool makeValidNames = true, unicodeXml = false, unicodeData = false, shortCaptions = true, silent = true;
  bool loopNumeric = false;  // setting TripleSExportLoopNumeric
  std::string date, time;    // empty: now
};

class CTripleSTools {
 public:
  virtual ~CTripleSTools() = default;

  // The metadata file at `path`, then its data beside it (".asc"). A
  // metadata file that cannot be written is a failure and no data is written.
  bool Export(const std::string& path, const CToolsData& source, CQuestionnaire& questionnaire,
              CDataMap& dataMap, const std::vector<std::int32_t>& ids, const STripleSExport& how);
  const std::string& GetLastError() const { return m_error; }
  const SDataMapRun& GetDataRun() const { return m_run; }

  // The variables the map gives, one per exported occurrence.
  static std::vector<STripleSVariable> BuildVariables(const CQuestionnaire& questionnaire, const CDataMap& dataMap,
                                                      const CDataMapOption& options, const STripleSExport& how,
                                                      int form);
  static std::string MetadataText(const std::vector<STripleSVariable>& variables, const STripleSExport& how);
  static std::string MetadataXml(const std::vector<STripleSVariable>& variables, const STripleSExport& how);
  static std::string EscapeText(std::string_view text);
  static std::string MakeValidName(std::string name);
  static std::string DataPath(const std::string& metadataPath);

  // Triple-S XML metadata (UTF-8, or UTF-16 with its signature) into
  // variables; false with the reason for anything malformed or beyond bounds.
  static bool ParseMetadataXml(std::string_view bytes, STripleSMetadata& out, std::string& error);
  // A new survey at `target` from Triple-S metadata (XML, or the 1.1 and
  // 1.0 keyword text) and its data (".asc", or ".csv" for an XML record of
  // format "csv"). Question tables become loops. The survey is built beside
  // the target and moved over it only when whole: a cancel or a failure
  // removes it and leaves the target as it was. Values the data has no response for, answers the engine refuses
  // and interviews the store refuses are counted and reported (through the
  // prompter unless silent).
  SDataMapRun ImportXml(const std::string& metadataPath, const std::string& target, const STripleSImport& how,
                        IDataMapPrompter* prompter = nullptr);
  SDataMapRun ImportText(const std::string& metadataPath, const std::string& target, const STripleSImport& how,
                         IDataMapPrompter* prompter = nullptr);

  // The data reader: one interview per non-empty line. Per question of the
  // questionnaire (loops included): start column or field (0 none), width
  // of one iteration, the Triple-S codes of its responses in order. The
  // outcome (records, errors, messages) goes to GetDataRun; false when the
  // file cannot be opened, the store refuses the questionnaire or the user
  // cancelled (the interviews written stay).
  bool ReadData(CQuestionnaire& questionnaire, CDBStructureVirtual& store, const std::string& dataPath,
                const std::vector<std::int64_t>& starts, const std::vector<std::int64_t>& widths,
                const std::vector<std::vector<std::string>>& codes, bool commaSeparated, std::int64_t skipLines);
  // The progress window the export, the imports and the data reader move;
  // never in silent runs.
  void SetProgress(IProgress* progress) { m_progress = progress; }
  void SetPrompter(IDataMapPrompter* prompter, bool silent) {
    m_prompter = prompter;
    m_silent = silent;
  }
  const std::vector<std::string>& GetMessages() const { return m_messages; }
  // Whether the last import stopped at the user's Annuler (or Cancel to an error).
  bool WasCancelled() const { return m_cancelled; }

  // One comma-separated data line into fields.
  static void SplitCsvLine(std::string_view line, std::vector<std::string>& fields);

  static constexpr std::size_t kMaxMetadataBytes = 64u << 20;
  static constexpr std::size_t kMaxVariables = 200000;
  static constexpr std::size_t kMaxValues = 100000;  // in the whole file
  static constexpr int kMaxDepth = 32;

 private:
  struct SBuild;
  bool ConfirmDataError(const std::string& message, std::int32_t questionId);
  SDataMapRun CreateAndRead(SBuild& build, const std::string& target, const std::string& dataPath,
                            bool commaSeparated, std::int64_t skip, const STripleSImport& how,
                            CDetailedDataMap* grids = nullptr);
  bool ImportGridVariable(const STripleSVariable& v, CQuestion& question, CQuestionnaire& q, bool& handled,
                          bool& merged, int& mergedInto, std::uint32_t language, SBuild& build);
  void Report(const std::string& message);

  std::string m_error;
  SDataMapRun m_run;
  IDataMapPrompter* m_prompter = nullptr;
  IProgress* m_progress = nullptr;
  bool m_silent = true;
  bool m_showErrors = true;
  bool m_cancelled = false;
  std::map<std::int32_t, bool> m_quiet;  // question id -> no more boxes
  // Set while a new survey is built: ends one batch of interviews and opens
  // the next; false (the reason reported) when the batch cannot be written.
  std::function<bool()> m_nextBatch;
  std::vector<std::string> m_messages;
};

}  // namespace nuvratools
