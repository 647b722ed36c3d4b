// CDBStructureSingle: the survey-data store of one live survey on a database
// server (source kind 3): its interviews in "Nuvra%04dInterview" and every
// answer in one table "Nuvra%04ldData", one row per answer value, over an
// ODBC connection. Closed codes and numbers stay clear (filters compare them
// in SQL); open answers are enciphered under the regular key, or the
// anonymised key for an anonymised question; without keys they stay clear.
// The layout and its DDL are in README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Value.h"

class CEncryptionKey;
class CModalite;
class CQuestionnaire;

namespace platform::odbc {
class Connection;
class Driver;
class Statement;
}  // namespace platform::odbc

class CDBStructureSingle : public CDBStructureVirtual {
 public:
  CDBStructureSingle(std::string connection, std::int32_t surveyId);
  ~CDBStructureSingle() override;

  // Either may be null; with neither, open answers are stored clear.
  void SetEncryptionKeys(std::shared_ptr<CEncryptionKey> regular,
                         std::shared_ptr<CEncryptionKey> anonymised);
  std::int32_t GetSurveyId() const { return m_surveyId; }
  // The server's connections go through `driver` (at the next Open)
  // instead of the ODBC driver manager: the tests' own servers.
  void SetDriver(std::shared_ptr<platform::odbc::Driver> driver) { m_driver = std::move(driver); }

  bool Open(bool readOnly) override;
  bool GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                       std::vector<std::int32_t>& agents,
                       std::vector<std::uint8_t>& completed) override;
  using CDBStructureVirtual::GetInterviewIds;
  bool GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                           std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed,
                           std::vector<CInterviewTime>& starts,
                           std::vector<CInterviewTime>& ends) override;
  // Creates the two tables when the server lacks them.
  bool VerifyResponseStructure(CQuestionnaire& q) override;
  bool WriteMasque(CQuestionnaire& q, CMasqueSaisie& interview, std::int32_t& id, std::int32_t seed,
                   std::int32_t agent, bool completed, bool flag,
                   const std::vector<CObjet*>& objects,
                   const CResponseTableList* touchedTables) override;
  using CDBStructureVirtual::WriteMasque;
  bool ReadMasque(CMasqueSaisie& interview, std::int32_t id, bool integrate) override;
  bool DeleteAllInterviews(CQuestionnaire& q) override;
  bool DeleteInterview(std::int32_t id, CQuestionnaire& q) override;
  bool SetInterviewCompleted(std::int32_t id, bool completed) override;
  bool IsExistingTable(std::string_view name) override;
  // The first column's values of a query (its values bound to its markers).
  bool RunQueryAndReturnFirstField(std::string_view sql, std::vector<std::int32_t>& values,
                                   const std::vector<platform::jet::Value>& params = {});
  // Every row of a query, each column as its value.
  bool RunQuery(std::string_view sql, std::vector<std::vector<platform::jet::Value>>& rows,
                const std::vector<platform::jet::Value>& params = {});

  // ---- Agents and semi-open texts (the survey's own tables on the server) ----
  bool GetAgentList(std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                    std::vector<std::string>& surnames);
  bool AddAgent(std::int32_t& newId, std::string_view surname, std::string_view firstName);
  // -1 (the administrator) has no row.
  bool SaveAgent(std::int32_t id, std::string_view surname, std::string_view firstName);
  bool CreateAgent(std::int32_t id, std::string_view surname, std::string_view firstName);
  bool VerifyAgentTable() override;
  bool VerifySemiOpenTable(std::int32_t questionId) override;
  bool LireModalitesSemiOuvertes(CQuestionnaire& q);
  bool SaveSemiOpenResponses(const std::vector<CModalite*>& responses, CQuestionnaire& q);
  // Every interview in id order, read one after the other into `interview`;
  // `each` stops the pass by returning false.
  bool ReadMasques(CMasqueSaisie& interview, const std::function<bool(CMasqueSaisie&)>& each);

  // "Nuvra%04ldData" and "Nuvra%04dInterview" for a survey id.
  static std::string GetDataTableName(std::int32_t surveyId);
  static std::string GetInterviewTableName(std::int32_t surveyId);
  // The data table's columns that callers' filters and reads name.
  static std::string GetQuestionFieldName() { return "QuestionID"; }
  static std::string GetClosedDataFieldName() { return "ClosedData"; }
  static std::string GetNumericDataFieldName() { return "NumericData"; }
  static std::string GetOpenDataFieldName() { return "OpenValue"; }

 private:
  bool RequireOpen(bool forWrite);
  bool Run(const std::string& sql, const std::vector<platform::jet::Value>& params);
  bool WriteRows(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t id);
  bool IsSqlite() const;

  std::string m_connection;
  std::int32_t m_surveyId = 0;
  std::shared_ptr<platform::odbc::Driver> m_driver;  // null: the driver manager
  std::unique_ptr<platform::odbc::Connection> m_db;
  bool m_readOnly = true;
  // The answer rows' INSERT, prepared once per connection (after m_db: it
  // goes first).
  std::unique_ptr<platform::odbc::Statement> m_insertData;
  std::shared_ptr<CEncryptionKey> m_regularKey;
  std::shared_ptr<CEncryptionKey> m_anonymisedKey;
};
