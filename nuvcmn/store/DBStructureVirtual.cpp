#include "nuvcmn/store/DBStructureVirtual.h"

#include "nuvcmn/store/QesSchema.h"

CDBStructureVirtual::~CDBStructureVirtual() = default;

bool CDBStructureVirtual::VerifySemiOpenTable(std::int32_t) { return true; }
bool CDBStructureVirtual::VerifyAgentTable() { return true; }
bool CDBStructureVirtual::IsExistingTable(std::string_view) { return true; }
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
