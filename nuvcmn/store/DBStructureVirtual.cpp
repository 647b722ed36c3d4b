/*
 * Gives a survey-data store its shared behaviour: neutral answers for table hooks it does not
 * override, name building, and the recording of a failure. An exception goes through FailWith into
 * FailWithCase, which sets message, case and holder together and returns false, so a store can
 * return that result directly.
 */
#include "nuvcmn/store/DBStructureVirtual.h"

#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/QesSchema.h"
#include "platform/ui/FileCases.h"

CDBStructureVirtual::~CDBStructureVirtual() = default;

bool CDBStructureVirtual::VerifySemiOpenTable(std::int32_t) { return true; }
bool CDBStructureVirtual::VerifyAgentTable() { return true; }
bool CDBStructureVirtual::IsExistingTable(std::string_view) { return true; }
std::unique_ptr<platform::jet::TableDef> CDBStructureVirtual::NewNuvraTableDef(std::string_view) {
  return nullptr;
}
std::unique_ptr<platform::jet::TableDef> CDBStructureVirtual::CreateNuvraTableDef(std::string_view,
                                                                                 int, bool) {
  return nullptr;
}
// The type is set to 0 although the answer is true, so the caller's variable is always defined.
bool CDBStructureVirtual::IsExistingField(std::string_view, std::string_view, int& type) {
  type = 0;
  return true;
}

bool CDBStructureVirtual::GetInterviewIds(std::vector<std::int32_t>& ids) {
  std::vector<std::int32_t> seeds, agents;
  std::vector<std::uint8_t> completed;
  return GetInterviewIds(ids, seeds, agents, completed);
}

std::string CDBStructureVirtual::GetQESResponseTableName(int n) {
  return nuv::qes::ResponseTableName(n);
}
std::string CDBStructureVirtual::GetQESKeyName(int i) { return nuv::qes::KeyName(i); }
std::string CDBStructureVirtual::GetQESFieldName(std::int32_t questionId, int k) {
  return nuv::qes::FieldName(questionId, k);
}

std::string CDBStructureVirtual::GetSQLKeyName(int i) { return nuv::qes::KeyName(i); }
std::string CDBStructureVirtual::GetSQLFieldName(std::int32_t questionId, int k) {
  // Widening to 64 bits before negating keeps the lowest id valid: -2147483648 becomes
  // N2147483648. With k = 2, id -5 gives QN5_2 and id 5 gives Q5_2.
  std::string id = questionId < 0 ? "N" + std::to_string(-static_cast<std::int64_t>(questionId))
                                  : std::to_string(questionId);
  return "Q" + id + "_" + std::to_string(k);
}

bool CDBStructureVirtual::FailWithCase(platform::jet::FailCase c, const std::string& file, std::string holder,
                                       std::string_view detail) {
  // The message must be built first, because holder is moved from below.
  m_lastError = platform::ui::FileFailureMessage(CQuestionnaire::MessagesInFrench(), c, file, holder, detail);
  m_lastCase = c;
  m_lastHolder = std::move(holder);
  return false;
}

bool CDBStructureVirtual::FailWith(const std::exception& e, const std::string& file) {
  if (auto* j = dynamic_cast<const platform::jet::JetError*>(&e)) {
    const bool french = CQuestionnaire::MessagesInFrench();
    // The file named by the error itself wins; the caller's file only fills in when the error
    // names none.
    return FailWithCase(j->Case(), j->File().empty() ? file : j->File(), j->Holder(),
                        french ? platform::jet::texts::FrenchDescription(*j) : j->Truncated(255));
  }
  return FailWithCase(platform::jet::FailCase::kOther, file, {}, e.what());
}
