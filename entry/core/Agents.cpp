#include "entry/core/Agents.h"

#include <algorithm>
#include <cctype>

namespace nuvraentry {

void CAgent::AddInterview(std::int32_t id, bool unique) {
  if (unique && std::find(m_interviews.begin(), m_interviews.end(), id) != m_interviews.end()) return;
  m_interviews.push_back(id);
}

void CAgent::RemoveInterview(std::int32_t id) {
  const auto it = std::find(m_interviews.begin(), m_interviews.end(), id);
  if (it != m_interviews.end()) m_interviews.erase(it);
}

std::string CAgent::GetDisplayName() const {
  std::string surname = m_name;
  // ASCII letters only: the capitals of other scripts are left as typed.
  std::transform(surname.begin(), surname.end(), surname.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return m_firstName.empty() ? surname : m_firstName + " " + surname;
}

void BuildRegistry(CAgentRegistry& registry, const std::vector<std::int32_t>& agentIds,
                   const std::vector<std::string>& firstNames, const std::vector<std::string>& surnames,
                   const std::vector<std::int32_t>& interviewIds, const std::vector<std::int32_t>& interviewAgents) {
  registry.clear();
  registry[kAdministrator] = std::make_unique<CAgent>(kAdministrator, "Administrator", "");
  for (std::size_t i = 0; i < agentIds.size(); ++i)
    registry[agentIds[i]] = std::make_unique<CAgent>(agentIds[i], i < surnames.size() ? surnames[i] : std::string(),
                                                     i < firstNames.size() ? firstNames[i] : std::string());
  CAgent& admin = *registry[kAdministrator];
  for (std::size_t i = 0; i < interviewIds.size(); ++i) {
    const std::int32_t agent = i < interviewAgents.size() ? interviewAgents[i] : 0;
    auto& slot = registry[agent];
    if (!slot) slot = std::make_unique<CAgent>(agent, "Unknown", "");
    if (slot.get() != &admin) slot->AddInterview(interviewIds[i], false);
    admin.AddInterview(interviewIds[i], false);
  }
}

}  // namespace nuvraentry
