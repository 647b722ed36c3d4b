// CDBStructureServer: what the two survey stores on a database server
// (CDBStructureAdo, CDBStructureSingle) share over their ODBC connection:
// opening it, the open and read-only checks, statements, the survey's
// agents and semi-open texts (numbered from the counter table, see
// ServerTables.h) and walking every interview.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuvcmn/store/DBStructureVirtual.h"
#include "platform/jet/Value.h"

class CModalite;
class CQuestionnaire;

namespace platform::odbc {
class Connection;
class Driver;
}  // namespace platform::odbc

class CDBStructureServer : public CDBStructureVirtual {
 public:
  std::int32_t GetSurveyId() const { return m_surveyId; }
  // The server's connections go through `driver` (at the next Open)
  // instead of the ODBC driver manager: the tests' own servers.
  void SetDriver(std::shared_ptr<platform::odbc::Driver> driver) { m_driver = std::move(driver); }

  bool IsExistingTable(std::string_view name) override;
  // The first column's values of a query (its values bound to its markers).
  virtual bool RunQueryAndReturnFirstField(std::string_view sql, std::vector<std::int32_t>& values,
                                           const std::vector<platform::jet::Value>& params = {});

  // ---- Agents and semi-open texts (the survey's own tables on the server) ----
  virtual bool GetAgentList(std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                            std::vector<std::string>& surnames);
  virtual bool AddAgent(std::int32_t& newId, std::string_view surname, std::string_view firstName);
  // -1 (the administrator) has no row.
  virtual bool SaveAgent(std::int32_t id, std::string_view surname, std::string_view firstName);
  virtual bool CreateAgent(std::int32_t id, std::string_view surname, std::string_view firstName);
  bool VerifyAgentTable() override;
  bool VerifySemiOpenTable(std::int32_t questionId) override;
  virtual bool LireModalitesSemiOuvertes(CQuestionnaire& q);
  virtual bool SaveSemiOpenResponses(const std::vector<CModalite*>& responses, CQuestionnaire& q);
  // Every interview in id order, read one after the other into `interview`;
  // `each` stops the pass by returning false.
  virtual bool ReadMasques(CMasqueSaisie& interview, const std::function<bool(CMasqueSaisie&)>& each);

 protected:
  CDBStructureServer(std::string connection, std::int32_t surveyId);
  ~CDBStructureServer() override;

  // Opens the connection text on the server (through the driver when set).
  bool OpenServer(bool readOnly);
  bool RequireOpen(bool forWrite);
  bool Run(const std::string& sql, const std::vector<platform::jet::Value>& params);
  bool IsSqlite() const;

  std::string m_connection;
  std::int32_t m_surveyId = 0;
  bool m_readOnly = true;
  std::shared_ptr<platform::odbc::Driver> m_driver;  // null: the driver manager
  // Before the derived stores' prepared statements, which go first.
  std::unique_ptr<platform::odbc::Connection> m_db;
};
