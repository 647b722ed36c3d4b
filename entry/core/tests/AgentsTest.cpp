// Agents: display names, interview lists and the registry an open builds.
#include <gtest/gtest.h>

#include "entry/core/Agents.h"

namespace {

using nuvraentry::CAgent;

TEST(Agents, DisplayNames) {
  struct Case {
    const char* first;
    const char* surname;
    const char* shown;
  } cases[] = {{"Jane", "Smith", "Jane SMITH"}, {"", "Smith", "SMITH"}, {"jean-luc", "de la Tour", "jean-luc DE LA TOUR"},
               {"", "", ""}};
  for (const Case& c : cases) EXPECT_EQ(CAgent(1, c.surname, c.first).GetDisplayName(), c.shown);
}

TEST(Agents, InterviewListsKeepTheirOrder) {
  CAgent a(3, "S", "F");
  a.AddInterview(5, true);
  a.AddInterview(7, true);
  a.AddInterview(5, true);
  a.AddInterview(5, false);
  EXPECT_EQ(a.m_interviews, (std::vector<std::int32_t>{5, 7, 5}));
  a.RemoveInterview(5);
  EXPECT_EQ(a.m_interviews, (std::vector<std::int32_t>{7, 5}));
  a.RemoveInterview(9);
  EXPECT_EQ(a.GetInterviewCount(), 2);
}

TEST(Agents, TheRegistryPutsTheAdministratorFirstAndUnknownAgentsForMissingRecords) {
  nuvraentry::CAgentRegistry r;
  nuvraentry::BuildRegistry(r, {4, 2}, {"Ann", "Bob"}, {"Lee", "Ray"}, {10, 11, 12, 13}, {2, 9, 9, 4});
  std::vector<std::int32_t> order;
  for (const auto& [id, agent] : r) order.push_back(id);
  EXPECT_EQ(order, (std::vector<std::int32_t>{-1, 2, 4, 9}));
  EXPECT_EQ(r.at(-1)->m_name, "Administrator");
  EXPECT_EQ(r.at(-1)->m_interviews, (std::vector<std::int32_t>{10, 11, 12, 13}));
  EXPECT_EQ(r.at(2)->GetDisplayName(), "Bob RAY");
  EXPECT_EQ(r.at(9)->m_name, "Unknown");  // two interviews, one agent
  EXPECT_EQ(r.at(9)->m_interviews, (std::vector<std::int32_t>{11, 12}));
  EXPECT_EQ(r.at(4)->m_interviews, (std::vector<std::int32_t>{13}));
}

}  // namespace
