// CDetailedDataMap: where every occurrence of every mapped question stands
// in a fixed record, as a character offset (text mode) or a punch index of
// a card image (CCP mode). A closed question is one field of codes (export
// flag 1) or one position per response (flag 0). The definition lives in
// the survey file's table "Positions"; the map drives the fixed-length and
// card-image exports and imports and the map listing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/datamap/CardPunch.h"
#include "tools/datamap/DataMap.h"

class CQuestion;
class CQuestionnaire;
class CMasqueSaisie;
class CDBStructureVirtual;

namespace platform::jet {
class Database;
}

namespace nuvratools {

class CToolsData;
class IProgress;

// The table of the detailed map's rows in a survey file.
bool PositionTableExists(platform::jet::Database& db);
bool CreatePositionTable(platform::jet::Database& db, std::string& error);

struct CDataKey {
  std::int32_t question = 0;  // index in the questionnaire
  std::int32_t code = 0;      // 0 the question's own entry, else a response code (-3 other)
  auto operator<=>(const CDataKey&) const = default;
};

struct CDetailedDataMapCol {
  std::int32_t occurrences = 0;
  std::int32_t width = 1;
  std::int16_t exportFlag = 0;  // own entry of a closed question: 0 binary, 1 values
  std::vector<std::int32_t> positions;  // per occurrence, -1 not exported
  std::vector<std::string> keywords;
};

// The error state of one export or import run.
struct SDetailedRun {
  bool show = true;
  std::map<std::int32_t, int> levels;  // question id -> highest level accepted
  int errors = 0;
  int records = 0;
  bool cancelled = false;
  std::vector<std::string> messages;
};

class CDetailedDataMap {
 public:
  CDetailedDataMap(CQuestionnaire* questionnaire, std::string surveyPath);
  virtual ~CDetailedDataMap() = default;

  void SetPrompter(IDataMapPrompter* prompter) { m_prompter = prompter; }
  // The exports and imports move it (none in silent runs).
  void SetProgress(IProgress* progress) { m_progress = progress; }
  const std::string& GetLastError() const { return m_lastError; }
  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }

  std::int32_t GetPosition(int question, std::int32_t code, int occurrence) const;
  std::int32_t GetWidth(int question, std::int32_t code) const;
  std::int16_t GetExportFlag(int question, std::int32_t code) const;
  std::string GetKeyword(int question, std::int32_t code, int occurrence) const;
  std::int32_t GetStoredOccurrenceCount(int question) const;
  void SetPosition(int question, std::int32_t code, int occurrence, std::int32_t position);
  void SetWidth(int question, std::int32_t code, std::int32_t width);
  void SetExportFlag(int question, std::int32_t code, std::int16_t flag);
  void SetKeyword(int question, std::int32_t code, int occurrence, const std::string& text);
  void SetOccurrenceCount(int question, std::int32_t code, std::int32_t count);
  const std::map<CDataKey, CDetailedDataMapCol>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

  void GetOccurrences(int question, std::vector<std::string>& codes, std::vector<std::string>& captions) const;
  std::int32_t GetOccurrenceCount(int question) const;
  std::int64_t GetRecordLength(const CDataMapOption& options) const;
  bool IsMappedQuestion(int question) const;
  // The responses of a closed question as the map keys them: its codes, then -3 with other-specify.
  std::vector<std::int32_t> ResponseCodes(int question) const;
  bool IsClosedItem(int question) const;

  // The definition in the survey file. Saving is one transaction: a
  // failure (a width the 2-byte "Length" cannot hold) keeps the old rows.
  bool ReadColumnsDefinition();
  bool SaveColumnDefinition();

  void Generate(bool ccp, const CDataMapOption& options);
  void AdjustFrom(bool ccp, const CDataMapOption& options, int question);
  // False with the question where an overlap (or a width that does not
  // divide) was not accepted through the prompter.
  bool Verify(int& question);
  std::vector<std::int64_t> GetUsedPositions(int question) const;

  void AllocateBlock(std::int32_t& start, std::int32_t& next, std::int32_t width, bool ccp,
                     const CDataMapOption& options) const;
  void AllocatePunch(std::int32_t& position, std::int32_t& next, bool ccp, const CDataMapOption& options) const;

  // Counts; asks (Yes/No/Cancel) unless silent or already accepted; false = stop.
  bool ReportError(const std::string& message, SDetailedRun& run, std::int32_t questionId, int level);

  // ---- Exports and listing ----
  // One UTF-16LE line per interview (no byte-order mark). False when the
  // file or the store cannot be opened or the user stopped.
  bool ExportFixedLength(const CToolsData& source, const std::string& path, const CDataMapOption& options,
                         SDetailedRun& run);
  bool ExportCards(const CToolsData& source, const std::string& path, const CDataMapOption& options,
                   const CColBinaryType& type, SDetailedRun& run);
  // mode 0 positions, 1 card positions, 2 keywords.
  bool ExportMapListing(int mode, const std::string& path, std::uint32_t language);
  // The record of one interview: text (L cells) or cards (K x 80 cells).
  bool FillRecord(const CMasqueSaisie& interview, const CDataMapOption& options, std::vector<char16_t>* text,
                  std::vector<SCardCell>* cards, const CColBinaryType& type, SDetailedRun& run);

  // ---- Imports ----
  bool ImportFixedLength(const CToolsData& source, const std::string& path, const CDataMapOption& options,
                         SDetailedRun& run);
  bool ImportCards(const CToolsData& source, const std::string& path, const CDataMapOption& options,
                   const CColBinaryType& type, SDetailedRun& run);
  // Reads one record into a created interview; false when the user stopped.
  bool ReadRecord(const std::u16string* text, const std::vector<SCardCell>* cards, CMasqueSaisie& interview,
                  const CDataMapOption& options, const CColBinaryType& type, SDetailedRun& run);
  int FindAnswerSlot(int question, const std::string& occurrenceCode, CMasqueSaisie& interview) const;

  static constexpr std::int32_t kMaxOccurrences = 1 << 20;

 private:
  CDetailedDataMapCol* Entry(int question, std::int32_t code, bool create);
  const CDetailedDataMapCol* Find(int question, std::int32_t code) const;
  void Message(const std::string& text);
  void StartProgress(const std::string& text, int lower, int upper);
  bool WriteField(std::u16string value, std::int32_t position, std::int32_t width, bool pad, int question,
                  std::vector<char16_t>* text, std::vector<SCardCell>* cards, const CColBinaryType& type,
                  SDetailedRun& run);
  bool ImportRecord(const std::u16string* text, const std::vector<SCardCell>* cards, CDBStructureVirtual& store,
                    const CDataMapOption& options, const CColBinaryType& type, SDetailedRun& run);

  CQuestionnaire* m_questionnaire;
  std::string m_surveyPath;
  std::map<CDataKey, CDetailedDataMapCol> m_entries;
  IDataMapPrompter* m_prompter = nullptr;
  IProgress* m_progress = nullptr;
  std::string m_lastError;
  std::int32_t m_sequence = 0;  // the interview being written or read
};

}  // namespace nuvratools
