#include "tools/datastore/DBStructureWebInterview.h"

#include "nuvcmn/interview/MasqueSaisie.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Recordset.h"
#include "platform/strings/StringTable.h"

namespace nuvratools {

namespace {
// The table name as a bracketed identifier, a closing bracket doubled.
std::string Bracketed(const std::string& name) {
  std::string out = "[";
  for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
  return out + "]";
}
}  // namespace

CDBStructureWebInterview::CDBStructureWebInterview(const std::string&, std::string connection,
                                                   std::string table)
    : CDBStructureAdo(connection),
      m_webConnection(std::move(connection)),
      m_table(std::move(table)) {}

CDBStructureWebInterview::~CDBStructureWebInterview() = default;

bool CDBStructureWebInterview::Refuse() {
  std::string text = platform::strings::LoadString(64206);
  return Fail(text.empty() ? "Vous n’avez accès à cette base qu’en mode lecture seule !" : text);
}

bool CDBStructureWebInterview::Open(bool readOnly) {
  if (!readOnly) return Refuse();
  return CDBStructureAdo::Open(true);
}

bool CDBStructureWebInterview::GetInterviewIds(std::vector<std::int32_t>& ids,
                                               std::vector<std::int32_t>& seeds,
                                               std::vector<std::int32_t>& agents,
                                               std::vector<std::uint8_t>& completed) {
  platform::jet::Database* db = GetConnection();
  if (!db) return false;
  try {
    platform::jet::Recordset rs = db->OpenRecordset(
        "SELECT [Seed],[IsCompleted] FROM " + Bracketed(m_table) + " WHERE [InterviewType]>=0",
        platform::jet::dbOpenForwardOnly);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      ids.push_back(GetFieldValueAsLong(rs.GetField("Seed")));
      completed.push_back(GetFieldValueAsBool(rs.GetField("IsCompleted")) ? 1 : 0);
      seeds.push_back(-1);
      agents.push_back(-1);
    }
    return true;
  } catch (const platform::jet::JetError& e) {
    return Fail("Error " + e.Source() + ":" + e.Description() + "\n");
  }
}

bool CDBStructureWebInterview::GetInterviewDetails(std::vector<std::int32_t>& ids,
                                                   std::vector<std::int32_t>& seeds,
                                                   std::vector<std::int32_t>& agents,
                                                   std::vector<std::uint8_t>& completed,
                                                   std::vector<CInterviewTime>& starts,
                                                   std::vector<CInterviewTime>& ends) {
  const std::size_t before = ids.size();
  if (!GetInterviewIds(ids, seeds, agents, completed)) return false;
  for (std::size_t i = before; i < ids.size(); ++i) {
    starts.push_back(CInterviewTime::Valid(0.0));
    ends.push_back(CInterviewTime::Valid(0.0));
  }
  return true;
}

bool CDBStructureWebInterview::WriteMasque(CQuestionnaire&, CMasqueSaisie&, std::int32_t&,
                                           std::int32_t, std::int32_t, bool, bool,
                                           const std::vector<CObjet*>&, const CResponseTableList*) {
  return Refuse();
}

bool CDBStructureWebInterview::DeleteInterview(std::int32_t, CQuestionnaire&) { return Refuse(); }
bool CDBStructureWebInterview::SetInterviewCompleted(std::int32_t, bool) { return Refuse(); }

bool CDBStructureWebInterview::ReadMasque(CMasqueSaisie& interview, std::int32_t id, bool) {
  platform::jet::Database* db = GetConnection();
  if (!db) return false;
  std::string bytes;
  try {
    platform::jet::Recordset rs =
        db->OpenRecordset("SELECT [InterviewType],[InterviewData] FROM " + Bracketed(m_table) +
                              " WHERE [InterviewType]>=0 AND [Seed]=?",
                          platform::jet::dbOpenForwardOnly, {platform::jet::Value::Long(id)});
    if (rs.IsEOF()) {
      return Fail("Database error while reading interview data (" + std::to_string(id) +
                  "). Error: [" + m_table + "] no interview has this number.");
    }
    const platform::jet::Value& data = rs.GetField("InterviewData");
    // Said, so that a reader does not stop without a reason.
    if (data.Type() != platform::jet::VarType::Bytes || data.AsBytes().empty())
      return Fail("The interview " + std::to_string(id) + " of " + m_table + " holds no data.");
    bytes.assign(data.AsBytes().begin(), data.AsBytes().end());
  } catch (const platform::jet::JetError& e) {
    return Fail("Database error while reading interview data (" + std::to_string(id) +
                "). Error: [" + e.Source() + "] " + e.Description() + ".");
  }
  if (!interview.ReadFromFile(std::move(bytes), m_table)) {
    return Fail(interview.GetLastError());
  }
  return true;
}

}  // namespace nuvratools
