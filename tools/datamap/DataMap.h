// CDataMap: the column data map of a survey, where each question's answers
// lie in a fixed-length record (start, width, binary layout, repetitions
// inside loops). Stored in the questionnaire file's table "Questionnaire"
// or, for an exchange-format survey, in "<survey>.map.xml". The fixed-length
// export and import, the delimited export and import and the map listing
// all work from it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/shell/IniFile.h"

class CQuestion;
class CQuestionnaire;
class CMasqueSaisie;

namespace nuvratools {

class CToolsData;
class IProgress;

// The map options: the settings record plus the closed no-reply text, which
// no setting holds (the SAS export sets ".").
struct CDataMapOption : SDataMapOption {
  std::string closedNoReplyText;
  // Fresh from the settings (section "DataMap").
  static CDataMapOption FromSettings();
};

// What the map asks of a person (message boxes); tests answer it. Without
// one nothing is shown and every question answers Yes.
class IDataMapPrompter {
 public:
  enum Answer { kYes, kNo, kCancel };
  virtual ~IDataMapPrompter() = default;
  virtual void Show(const std::string& message) = 0;
  virtual Answer AskYesNoCancel(const std::string& message) = 0;
};

struct CDataMapCol {
  const CQuestion* question = nullptr;  // not owned
  int questionIndex = -1;
  std::vector<int> loops;               // enclosing loop indexes, outermost first
  std::vector<std::int32_t> loopSizes;  // their sizes, same order
  bool exported = false;
  std::int32_t start = 0;
  std::int32_t length = 0;
  bool binary = false;
  std::int32_t spacing = 0;
  std::int32_t occurrences = 0;
  std::int16_t maxResponses = 0;
  std::int32_t responseCount = 0;
  // The positions the column spans: occurrences x length.
  std::int64_t Span() const { return static_cast<std::int64_t>(occurrences) * length; }
};

// The error state of one export or import run: counted, asked about once
// per question and severity.
struct SDataMapErrors {
  bool showErrors = true;
  int count = 0;
  std::map<std::int32_t, int> accepted;  // question id -> highest severity accepted
  std::vector<std::string> messages;     // every message, for a batch summary
};

// The outcome of an export or import: done (not stopped), records and errors.
struct SDataMapRun {
  bool ok = false;
  int records = 0;
  int errors = 0;
  std::string error;  // why it failed
};

class CDataMap {
 public:
  CDataMap(CQuestionnaire* questionnaire, std::string surveyPath, std::int32_t exchangeFile);
  ~CDataMap();
  CDataMap(const CDataMap&) = delete;
  CDataMap& operator=(const CDataMap&) = delete;

  void SetPrompter(IDataMapPrompter* prompter) { m_prompter = prompter; }
  void SetProgress(IProgress* progress) { m_progress = progress; }
  IProgress* GetProgress() const { return m_progress; }
  const std::string& GetLastError() const { return m_lastError; }
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  const std::string& GetSurveyPath() const { return m_surveyPath; }

  // ---- Definition ----
  // The columns from the questionnaire and the stored definition (a failed
  // read leaves every column new); always true.
  bool LoadDefinition();
  bool SaveDefinition(bool silent);
  bool IsDatabaseStored() const { return m_exchangeFile != 1; }
  // The database halves: read into a map by question id; save in one
  // transaction (a failure keeps the previous definition).
  bool ReadColumnsDefinition(std::map<std::int32_t, CDataMapCol>& stored, bool silent);
  bool SaveColumnDefinition(bool silent);
  // The XML halves ("<survey>.map.xml": FF FE, declaration, UTF-16LE).
  bool ReadXmlDefinition(const std::string& path, std::map<std::int32_t, CDataMapCol>& stored, bool silent);
  bool WriteXmlDefinition(const std::string& path, bool silent);
  bool ImportXmlDefinition(const std::string& path, bool silent);
  std::string XmlPath() const { return m_surveyPath + ".map.xml"; }
  // The XML text of a definition and its reading, for the file and its fuzz target.
  std::string XmlDefinitionBytes() const;
  bool ParseXmlDefinition(const std::string& bytes, std::map<std::int32_t, CDataMapCol>& stored);

  // ---- Columns ----
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  // Throws std::out_of_range outside the list (a programming error).
  CDataMapCol& GetColumn(int index);
  const CDataMapCol& GetColumn(int index) const;
  void AddColumn(std::unique_ptr<CDataMapCol> column);
  bool HasFlaggedColumn() const;
  // The first column of a question with that id; true when it is exported.
  bool FindColumn(const CQuestion& question, const CDataMapCol*& column) const;
  std::int64_t GetRecordLength() const;
  // owners[p] = 1-based index of the first exported column covering p, 0 free.
  void GetPositionOwners(std::int64_t& length, std::vector<int>& owners) const;
  // False with the 0-based index of the offending column (the message kept
  // in GetLastError and shown unless silent).
  bool Validate(int& index, bool silent = false);

  // ---- Generation and listing ----
  void Generate(const CDataMapOption& options);
  // Options from the settings, the id column widened there first when the
  // survey's largest interview number needs more positions than it has (a
  // wider setting is kept: room for the survey to grow).
  void Generate(const CToolsData& source);
  // The positions the largest interview number of `source` takes (its
  // count and its highest id); 1 when it cannot be read.
  static int IdWidthNeeded(const CToolsData& source);
  void AllocateColumn(int index, std::int32_t& next, const CDataMapOption& options);
  bool ExportListing(bool detailed, const std::string& path, std::uint32_t language,
                     const CDataMapOption& options);

  // ---- Occurrences ----
  struct SLoopItem {
    std::int32_t code;
    std::string caption;
  };
  // The items of a loop: its responses, or 1..maximum for a counter loop.
  static std::vector<SLoopItem> LoopItems(const CQuestion& loop, std::uint32_t language);
  // Iteration keys ("1;7") and captions ("axb") of a column, outermost slowest.
  void GetLoopItemKeys(const CDataMapCol& column, std::vector<std::string>& keys,
                       std::vector<std::string>& captions) const;
  std::string GetOccurrenceCaption(const CDataMapCol& column, int occurrence, std::uint32_t language) const;
  std::string GetOccurrenceSuffix(const CDataMapCol& column, int occurrence, bool numericCodes) const;
  // The item codes (outermost first) of occurrence k; false when a loop has no item.
  bool OccurrenceCodes(const CDataMapCol& column, int occurrence, std::vector<std::int32_t>& codes) const;

  // ---- Fixed-length export and import ----
  SDataMapRun ExportFixedLength(const CToolsData& source, const std::string& path, bool fixedDecimals,
                                const CDataMapOption& options, const std::vector<std::int32_t>& ids,
                                bool silent);
  SDataMapRun ExportAllFixedLength(const CToolsData& source, const std::string& path, bool fixedDecimals,
                                   const CDataMapOption& options);
  SDataMapRun ImportFixedLength(const CToolsData& source, const std::string& path, const CDataMapOption& options,
                                bool silent);
  // One record of an interview (L characters, no line end); false when the
  // user stopped at an error.
  bool BuildRecord(const CMasqueSaisie& interview, int number, const CDataMapOption& options, bool fixedDecimals,
                   std::string& record, SDataMapErrors& errors);
  // Fills a created interview from one line; false when the user stopped.
  bool ReadRecord(const std::string& line, CMasqueSaisie& interview, const CDataMapOption& options,
                  SDataMapErrors& errors, int number);
  // The number text of a cell (Algorithm C), before padding or cutting.
  // A number in the fewest characters that read back to it (never an
  // exponent form, never cut): the fixed form pads to at least two
  // decimals; the other form rounds to `decimals` only when the full form is
  // wider than `width`. The caller checks the width.
  static std::string NumberText(double value, bool fixedDecimals, int decimals, int width, bool pointDecimals);
  // Whether the id column holds the sequence numbers 1..count, and the
  // message when it does not (the export stops before writing).
  static bool IdColumnHolds(const CDataMapOption& o, std::int64_t count);
  static std::string IdColumnTooNarrow(const CDataMapOption& o, std::int64_t count);
  // The columns a numeric question needs for every value its bounds allow,
  // with its decimals and sign (0 when it has no bounds).
  static std::int32_t NumericWidthNeeded(const CQuestion& q);

  bool ReportError(const std::string& message, SDataMapErrors& errors, std::int32_t questionId, int severity);

  // What a closed column writes, resolved once per export (fixed-length
  // records); defined where the records are built.
  struct SClosedPlans;

 private:
  bool BuildFromStored(std::map<std::int32_t, CDataMapCol>& stored);
  void Message(const std::string& text, bool show);

  CQuestionnaire* m_questionnaire;
  std::string m_surveyPath;
  std::int32_t m_exchangeFile;
  std::vector<std::unique_ptr<CDataMapCol>> m_columns;
  std::map<std::int32_t, int> m_byId;  // question id -> first column
  IDataMapPrompter* m_prompter = nullptr;
  IProgress* m_progress = nullptr;
  std::string m_lastError;
  std::shared_ptr<SClosedPlans> m_closedPlans;  // during an export only
};

// The positions given plus the loops that enclose them, in questionnaire
// order: a working sub-questionnaire keeps its questions' iterations.
std::vector<int> WithEnclosingLoops(const CQuestionnaire& questionnaire, const std::vector<int>& positions);
// True when every response's entry code (its position when empty) is a
// whole number and no two are equal.
bool HasUniqueNumericEntryCodes(const CQuestion& question);
// The closed codes of a question, with the extra codes: responses, then -3
// (other specify) and -1 (no reply) when it has those flags.
std::vector<std::int32_t> ClosedCodeList(const CQuestion& question);
// How many codes a closed column holds at most: a question's maximum of
// answers, a loop over items any number of its items (a routing may choose
// them all, whatever its maximum says).
std::int32_t MaxAnswersOf(const CQuestion& question);
// Entry-code text -> response position; numeric codes also zero-padded.
void BuildEntryCodeTable(const CQuestion& question, std::map<std::string, int>& table);

}  // namespace nuvratools
