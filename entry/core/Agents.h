// CAgent: one interviewer of the open survey (-1 the built-in administrator
// who holds every interview), and the registry of agents by identifier.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nuvraentry {

class CAgent {
 public:
  CAgent(std::int32_t id, std::string surname, std::string firstName)
      : m_id(id), m_name(std::move(surname)), m_firstName(std::move(firstName)) {}
  virtual ~CAgent() = default;

  // With `unique`, an identifier already there is not added again.
  void AddInterview(std::int32_t id, bool unique);
  // The first occurrence only; the others keep their order.
  void RemoveInterview(std::int32_t id);
  // "Jane SMITH"; the surname alone (in capitals) without a first name.
  std::string GetDisplayName() const;
  int GetInterviewCount() const { return static_cast<int>(m_interviews.size()); }

  std::int32_t m_id;
  std::string m_name;       // surname
  std::string m_firstName;
  std::vector<std::int32_t> m_interviews;
};

inline constexpr std::int32_t kAdministrator = -1;

// Ascending identifiers, so the administrator comes first.
using CAgentRegistry = std::map<std::int32_t, std::unique_ptr<CAgent>>;

// The registry of a survey: the administrator, the agents of the list, then
// an "Unknown" agent for each agent id of an interview that has no record;
// every interview goes to its agent and to the administrator.
void BuildRegistry(CAgentRegistry& registry, const std::vector<std::int32_t>& agentIds,
                   const std::vector<std::string>& firstNames, const std::vector<std::string>& surnames,
                   const std::vector<std::int32_t>& interviewIds, const std::vector<std::int32_t>& interviewAgents);

}  // namespace nuvraentry
