// What NuvraEntry's main dialog holds besides its windows: the open survey,
// the current agent and the seed counter, and the two ways of opening a
// survey. An open builds the new survey apart and replaces the old one only
// when every step has succeeded; a failed open leaves it whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entry/core/Survey.h"

namespace nuvraentry {

class CEntrySession {
 public:
  CEntrySession();

  // The failure text is shown through the prompter: a read error only when
  // `showReadError`, the structure check and store failures always.
  // `readOnly`: opened to look at only (a damaged file, a file this user
  // cannot change): nothing is written into it, not even the version column.
  // `why`: when given, gets the reason of a failure, and nothing is shown.
  bool OpenSurvey(const std::string& path, bool showReadError, bool readOnly = false, std::string* why = nullptr);
  // Back to no survey.
  void CloseSurvey();
  bool IsReadOnly() const { return m_readOnly; }
  bool OpenFieldSurvey(const std::string& path, std::int32_t surveyId, const std::string& surveyConnection,
                       const std::string& fieldConnection, bool newFormat, bool showReadError);

  const CEntrySurvey& Survey() const { return m_survey; }
  CEntrySurvey& Survey() { return m_survey; }
  bool IsOpen() const { return m_survey.questionnaire != nullptr; }
  CAgentRegistry& Agents() { return m_survey.agents; }
  CAgent* FindAgent(std::int32_t id);

  std::int32_t GetCurrentAgent() const { return m_currentAgent; }
  void SetCurrentAgent(std::int32_t id) { m_currentAgent = id; }
  // Unique in the agent and in the administrator's entry.
  void AddInterviewToAgent(std::int32_t interviewId, std::int32_t agentId);
  // -1 when the current agent is not in the registry or the index is outside.
  std::int32_t GetInterviewIdAt(int index);
  const std::vector<std::int32_t>* GetCurrentAgentInterviews();

  // The next seed, drawn from the survey file when it is one (its counter
  // moved on at once, so two programs on one file never share a seed) and
  // written to the settings: never handed out twice. 0 when the file could
  // not give one, with the store's message in `error`.
  std::int32_t NextSeed(std::string* error = nullptr);
  void LoadSeed();
  std::int32_t GetSeed() const { return m_seed; }

  // For tests and the field-survey stand-ins.
  FieldAgentReader m_readFieldAgents = ReadFieldAgents;
  StructureCheck m_checkStructure = CheckEntryStructure;

 private:
  bool Replace(CEntrySurvey&& survey);
  CEntrySurvey m_survey;
  bool m_readOnly = false;
  std::int32_t m_currentAgent = 0;
  std::int32_t m_seed = 1;
};

}  // namespace nuvraentry
