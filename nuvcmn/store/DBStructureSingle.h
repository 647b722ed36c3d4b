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

#include "nuvcmn/store/DBStructureServer.h"
#include "platform/jet/Value.h"

class CEncryptionKey;
class CModalite;
class CQuestionnaire;

namespace platform::odbc {
class Connection;
class Driver;
class Statement;
}  // namespace platform::odbc

class CDBStructureSingle : public CDBStructureServer {
 public:
  CDBStructureSingle(std::string connection, std::int32_t surveyId);
  ~CDBStructureSingle() override;

  // Either may be null; with neither, open answers are stored clear.
  void SetEncryptionKeys(std::shared_ptr<CEncryptionKey> regular,
                         std::shared_ptr<CEncryptionKey> anonymised);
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
  // Every row of a query, each column as its value.
  bool RunQuery(std::string_view sql, std::vector<std::vector<platform::jet::Value>>& rows,
                const std::vector<platform::jet::Value>& params = {});

  // "Nuvra%04ldData" and "Nuvra%04dInterview" for a survey id.
  static std::string GetDataTableName(std::int32_t surveyId);
  static std::string GetInterviewTableName(std::int32_t surveyId);
  // The data table's columns that callers' filters and reads name.
  static std::string GetQuestionFieldName() { return "QuestionID"; }
  static std::string GetClosedDataFieldName() { return "ClosedData"; }
  static std::string GetNumericDataFieldName() { return "NumericData"; }
  static std::string GetOpenDataFieldName() { return "OpenValue"; }

 private:
  bool WriteRows(CQuestionnaire& q, CMasqueSaisie& m, std::int32_t id);

  // The answer rows' INSERT, prepared once per connection (the base's
  // m_db outlives it).
  std::unique_ptr<platform::odbc::Statement> m_insertData;
  std::shared_ptr<CEncryptionKey> m_regularKey;
  std::shared_ptr<CEncryptionKey> m_anonymisedKey;
};
