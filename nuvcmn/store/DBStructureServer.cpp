/*
 * Keeps one connection to a survey's database and carries out the work that does not depend on how
 * a store lays out its answers. OpenServer has to succeed first; the table, query, agent and
 * semi-open methods then call RequireOpen before touching m_db. The agent and semi-open calls pass
 * the connection, the survey id and m_lastError on to nuv::store::server. ReadMasques leaves the
 * id list and the reading of each interview to other methods of the store.
 */
#include "nuvcmn/store/DBStructureServer.h"

#include <algorithm>
#include <cctype>

#include "nuvcmn/store/ServerTables.h"
#include "nuvcmn/store/StoreInternal.h"
#include "platform/odbc/Odbc.h"

using nuv::qes::detail::StoreText;
using platform::jet::Value;

CDBStructureServer::CDBStructureServer(std::string connection, std::int32_t surveyId)
    : m_connection(std::move(connection)), m_surveyId(surveyId) {}

// Defined here because the header only forward-declares Connection, and the unique_ptr needs the
// complete type to delete it.
CDBStructureServer::~CDBStructureServer() = default;

bool CDBStructureServer::OpenServer(bool readOnly) {
  m_readOnly = readOnly;
  m_db = std::make_unique<platform::odbc::Connection>(m_driver);
  platform::odbc::Error e;
  if (!m_db->Open(m_connection, readOnly, e)) {
    // A connection that failed to open is dropped, so RequireOpen then reports the database as not
    // open. The error text lives in e and survives the reset.
    m_db.reset();
    return Fail(StoreText("Impossible d'ouvrir la base de l'enquête : ",
                          "Cannot open the survey database: ") +
                e.Text());
  }
  return true;
}

// Pass true for anything that writes: a read-only store then refuses before a statement is sent.
bool CDBStructureServer::RequireOpen(bool forWrite) {
  if (!m_db || !m_db->IsOpen())
    return Fail(
        StoreText("La base de l'enquête n'est pas ouverte.", "The survey database is not open."));
  if (forWrite && m_readOnly)
    return Fail(StoreText("La base de l'enquête est ouverte en lecture seule.",
                          "The survey database is open read-only."));
  return true;
}

// Compares in lower case, so a driver named "SQLite3" matches. Without a connection the name is
// empty and the answer is false.
bool CDBStructureServer::IsSqlite() const {
  std::string d = m_db ? m_db->DriverName() : std::string();
  std::transform(d.begin(), d.end(), d.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return d.find("sqlite") != std::string::npos;
}

// Dereferences m_db unchecked, so callers go through RequireOpen first.
bool CDBStructureServer::Run(const std::string& sql, const std::vector<Value>& params) {
  platform::odbc::Error e;
  if (!m_db->Run(sql, params, e)) return Fail(e.Text());
  return true;
}

bool CDBStructureServer::IsExistingTable(std::string_view name) {
  if (!RequireOpen(false)) return false;
  bool exists = false;
  platform::odbc::Error e;
  if (!m_db->TableExists(name, exists, e)) return Fail(e.Text());
  return exists;
}

bool CDBStructureServer::RunQueryAndReturnFirstField(std::string_view sql, std::vector<std::int32_t>& values,
                                                     const std::vector<Value>& params) {
  values.clear();
  if (!RequireOpen(false)) return false;
  platform::odbc::Cursor c;
  platform::odbc::Error e;
  if (!m_db->Execute(sql, params, c, e)) return Fail(e.Text());
  std::vector<Value> row;
  while (c.Next(row, e))
    if (!row.empty()) values.push_back(row[0].ToLong(0));
  // Next returns false both at the end of the rows and on an error; only the description tells
  // them apart. Values read before an error stay in the list.
  if (!e.description.empty()) return Fail(e.Text());
  return true;
}

// ---- Agents and semi-open texts ---------------------------------------------

bool CDBStructureServer::GetAgentList(std::vector<std::int32_t>& ids, std::vector<std::string>& firstNames,
                                      std::vector<std::string>& surnames) {
  if (!RequireOpen(false)) return false;
  return nuv::store::server::GetAgentList(*m_db, m_surveyId, ids, firstNames, surnames, m_lastError);
}

bool CDBStructureServer::AddAgent(std::int32_t& newId, std::string_view surname, std::string_view firstName) {
  if (!RequireOpen(true)) return false;
  return nuv::store::server::AddAgent(*m_db, m_surveyId, newId, surname, firstName, m_lastError);
}

bool CDBStructureServer::SaveAgent(std::int32_t id, std::string_view surname, std::string_view firstName) {
  if (!RequireOpen(true)) return false;
  // Checked after RequireOpen, so even -1 fails on a store that is closed or read-only.
  if (id == -1) return true;
  return nuv::store::server::CreateAgent(*m_db, m_surveyId, id, surname, firstName, m_lastError);
}

bool CDBStructureServer::CreateAgent(std::int32_t id, std::string_view surname, std::string_view firstName) {
  if (!RequireOpen(true)) return false;
  return nuv::store::server::CreateAgent(*m_db, m_surveyId, id, surname, firstName, m_lastError);
}

bool CDBStructureServer::VerifyAgentTable() {
  if (!RequireOpen(true)) return false;
  return nuv::store::server::EnsureAgentTable(*m_db, m_surveyId, m_lastError);
}

// The question id is ignored: the table is ensured for the survey as a whole.
bool CDBStructureServer::VerifySemiOpenTable(std::int32_t) {
  if (!RequireOpen(true)) return false;
  return nuv::store::server::EnsureSemiOpenTable(*m_db, m_surveyId, m_lastError);
}

bool CDBStructureServer::LireModalitesSemiOuvertes(CQuestionnaire& q) {
  if (!RequireOpen(false)) return false;
  return nuv::store::server::ReadSemiOpens(*m_db, m_surveyId, q, m_lastError);
}

bool CDBStructureServer::SaveSemiOpenResponses(const std::vector<CModalite*>& responses, CQuestionnaire& q) {
  if (!RequireOpen(true)) return false;
  return nuv::store::server::SaveSemiOpens(*m_db, m_surveyId, responses, q, m_lastError);
}

// The same object is refilled for each interview, so the callback must copy what it wants to keep.
// A pass stopped by the callback still returns true; a failed read ends it with false.
bool CDBStructureServer::ReadMasques(CMasqueSaisie& m, const std::function<bool(CMasqueSaisie&)>& each) {
  std::vector<std::int32_t> ids;
  if (!GetInterviewIds(ids)) return false;
  for (std::int32_t id : ids) {
    if (!ReadMasque(m, id, false)) return false;
    if (!each(m)) break;
  }
  return true;
}
