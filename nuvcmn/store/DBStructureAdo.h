// CDBStructureAdo: the survey-data store of a survey on a database server
// (source kind 1) over an ODBC connection: the questionnaire file's response
// tables, one per table number, as "Nuvra%04ldReponse%d" with the fields
// "Cle<i>", "Ordre", the interview columns and "Q<id>_<k>" (GetSQLFieldName).
// The layout and its DDL are in README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nuvcmn/store/DBStructureServer.h"
#include "platform/jet/Value.h"

class CDBStructure;
class CModalite;
class CQuestionnaire;

namespace platform::jet {
class Database;
}

namespace platform::odbc {
class Connection;
class Driver;
class Statement;
}  // namespace platform::odbc
namespace nuv::qes {
struct CResponsePlan;
struct CFileTable;
}  // namespace nuv::qes
class CQuestion;

class CDBStructureAdo : public CDBStructureServer {
 public:
  explicit CDBStructureAdo(std::string connection);
  ~CDBStructureAdo() override;

  void SetSurveyId(std::int32_t id) { m_surveyId = id; }
  // SetDriver: the facade GetConnection opens still goes through the
  // driver manager.

  bool Open(bool readOnly) override;
  bool GetInterviewIds(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                       std::vector<std::int32_t>& agents,
                       std::vector<std::uint8_t>& completed) override;
  using CDBStructureVirtual::GetInterviewIds;
  bool GetInterviewDetails(std::vector<std::int32_t>& ids, std::vector<std::int32_t>& seeds,
                           std::vector<std::int32_t>& agents, std::vector<std::uint8_t>& completed,
                           std::vector<CInterviewTime>& starts,
                           std::vector<CInterviewTime>& ends) override;
  // Places the questionnaire (its table numbers recorded in its elements):
  // a new survey gets every table; tables that exist keep their fields,
  // new ones are added and a field whose question changed kind is re-typed
  // with its stored values converted (or the check refused), in one
  // transaction.
  bool VerifyResponseStructure(CQuestionnaire& q) override;
  // Replaces `q` by the questionnaire its last check stored in
  // "NUVDataStructure<survey id>", its table numbers from the server's tables.
  bool ReadDataStructure(CQuestionnaire& q);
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
  bool RunQueryAndReturnFirstField(std::string_view sql, std::vector<std::int32_t>& values,
                                   const std::vector<platform::jet::Value>& params = {}) override;

  // Over a questionnaire file these go to its own store; else the server's.
  bool GetAgentList(std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                    std::vector<std::string>& surnames) override;
  bool AddAgent(std::int32_t& newId, std::string_view surname, std::string_view firstName) override;
  bool SaveAgent(std::int32_t id, std::string_view surname, std::string_view firstName) override;
  bool CreateAgent(std::int32_t id, std::string_view surname, std::string_view firstName) override;
  bool VerifyAgentTable() override;
  bool VerifySemiOpenTable(std::int32_t questionId) override;
  bool LireModalitesSemiOuvertes(CQuestionnaire& q) override;
  bool SaveSemiOpenResponses(const std::vector<CModalite*>& responses, CQuestionnaire& q) override;
  bool ReadMasques(CMasqueSaisie& interview, const std::function<bool(CMasqueSaisie&)>& each) override;

  // "NUVDataStructure%d": the questionnaire of a survey, as its XML.
  static std::string GetDataStructureTableName(std::int32_t surveyId);
  // "Nuvra%04ldReponse%d": response table n of a survey.
  static std::string GetTableName(std::int32_t surveyId, int n);
  // The ADO text that opens a questionnaire file (its own "NUV Reponse<n>"
  // tables) through platform::jet::Database::OpenConnection.
  static std::string GetQesConnectionString(const std::string& path);
  // The open connection for the callers' own statements: the questionnaire
  // file's database, or the facade over the server (opened on first use);
  // null, with the last error set, when it cannot open.
  platform::jet::Database* GetConnection();
  // True when the connection text names a questionnaire file.
  bool IsQesFile() const { return m_qes != nullptr; }

  static std::int32_t GetFieldValueAsLong(const platform::jet::Value& v) { return v.ToLong(0); }
  static bool GetFieldValueAsBool(const platform::jet::Value& v) {
    return !v.IsNull() && v.ToLong(0) != 0;
  }

 private:
  bool Forwarded(bool ok);
  // The placement over the server's own tables; `forWrite` refuses a
  // questionnaire whose fields the tables do not all have yet.
  bool LoadPlan(CQuestionnaire& q, bool forWrite);
  bool ReadServerTables(std::vector<nuv::qes::CFileTable>& file);
  bool CreateServerTable(int n, const platform::jet::TableDef& t);
  bool RetypeServerField(int n, const CQuestion& question, const platform::jet::FieldDef& want,
                         int keyCount);
  std::string ColumnType(const platform::jet::FieldDef& f) const;
  bool SaveDataStructure(CQuestionnaire& q);

  std::unique_ptr<nuv::qes::CResponsePlan> m_plan;
  std::uint64_t m_planGeneration = 0;  // counts the plans made
  // Each response table's INSERT, prepared for the plan of that generation.
  std::vector<std::unique_ptr<platform::odbc::Statement>> m_inserts;
  std::uint64_t m_insertsGeneration = 0;
  // Over a questionnaire file every call goes to its own store.
  std::unique_ptr<CDBStructure> m_qes;
  std::unique_ptr<platform::jet::Database> m_facade;
  const CQuestionnaire* m_planFor = nullptr;
};
