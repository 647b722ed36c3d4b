// CToolsData: where the open survey's data lives (questionnaire file,
// database connection, inverted folder, single survey with keys, web
// interviews) and the factory of a fresh store for that source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CDBStructureVirtual;
class CEncryptionKey;
class CQuestionnaire;

namespace nuvratools {

class CToolsData {
 public:
  enum SourceType : std::int16_t { questionnaireFile = 0, database = 1, inverted = 2, single = 3, webInterview = 4 };

  CToolsData(CQuestionnaire* q, std::string surveyPath, std::int32_t exchangeFile);
  // Copies the source (type, path, survey id, connection, carried value,
  // storage mode); not the web-interview table nor the keys.
  CToolsData(CQuestionnaire* q, const CToolsData& other);
  virtual ~CToolsData();

  bool SetSourceType(std::int16_t type);
  void UseInvertedDB(bool use);
  void SetConnectionSource(const std::string& connection, std::int32_t surveyId, bool single);
  void SetSingleSurveySource(const std::string& connection, std::int32_t surveyId,
                             std::shared_ptr<CEncryptionKey> first, std::shared_ptr<CEncryptionKey> second);
  void SetWebInterviewSource(const std::string& connection, const std::string& table);

  // A new, unopened store of the source, owned by the caller; null for a
  // kind this build has no store for (1, 3 and 4 come with ODBC and the
  // remote sources); `why` then says so.
  std::unique_ptr<CDBStructureVirtual> CreateStructure(std::string* why = nullptr) const;
  void ResetInvertedDB() const;

  std::string GetDataDatabaseName() const;
  std::string GetKeyName(int index) const;
  std::string GetFieldName(std::int32_t questionId, int index) const;
  std::string GetResponseTableName(int table) const;

  CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
  // The one table of a single-table survey ("Nuvra%04dData").
  std::string GetSingleTableName() const;
  std::int16_t GetSourceType() const { return m_sourceType; }
  const std::string& GetSurveyPath() const { return m_surveyPath; }
  const std::string& GetConnection() const { return m_connection; }
  const std::string& GetWebInterviewTable() const { return m_webTable; }
  std::int32_t GetSurveyId() const { return m_surveyId; }
  std::int32_t GetStorageMode() const { return m_storageMode; }
  std::int32_t GetExchangeFile() const { return m_exchangeFile; }
  std::uint32_t GetCurrentLanguage() const { return m_currentLanguage; }
  void SetCurrentLanguage(std::uint32_t id) { m_currentLanguage = id; }
  const std::shared_ptr<CEncryptionKey>& GetFirstKey() const { return m_firstKey; }
  const std::shared_ptr<CEncryptionKey>& GetSecondKey() const { return m_secondKey; }
  std::int32_t m_carriedValue = 0;

 private:
  CQuestionnaire* m_questionnaire;
  std::int16_t m_sourceType = questionnaireFile;
  std::string m_surveyPath;
  std::string m_webTable;
  std::int32_t m_surveyId = 0;
  std::string m_connection;
  std::int32_t m_exchangeFile = 0;
  std::int32_t m_storageMode = -1;
  std::shared_ptr<CEncryptionKey> m_firstKey;
  std::shared_ptr<CEncryptionKey> m_secondKey;
  std::uint32_t m_currentLanguage = 0;
};

// For a caller about to read each interview once, in order (an export): a
// survey file reads through its page cache, an inverted store streams its
// files; the memory then stays the same whatever the number of interviews.
void ReadEachInterviewOnce(CDBStructureVirtual& store);

}  // namespace nuvratools
