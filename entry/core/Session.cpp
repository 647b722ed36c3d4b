#include "entry/core/Session.h"

#include <algorithm>

#include "entry/core/IniFile.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/store/DBStructure.h"
#include "platform/ui/MessageBox.h"
#include "tools/datastore/ToolsData.h"

namespace nuvraentry {

CEntrySession::CEntrySession() = default;

bool CEntrySession::Replace(CEntrySurvey&& survey) {
  m_survey = std::move(survey);
  m_currentAgent = 0;
  m_readOnly = false;
  return true;
}

void CEntrySession::CloseSurvey() { Replace(CEntrySurvey()); }

bool CEntrySession::OpenSurvey(const std::string& path, bool showReadError, bool readOnly, std::string* why) {
  CEntrySurvey survey;
  COpenFailure failure;
  if (!LoadSurveyFile(path, survey, failure, m_checkStructure, readOnly)) {
    if (why) *why = failure.text;
    else if (showReadError || failure.always) AfxMessageBox(failure.text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  Replace(std::move(survey));
  m_readOnly = readOnly;
  CIniFile().SetLastSurvey(path);
  return true;
}

bool CEntrySession::OpenFieldSurvey(const std::string& path, std::int32_t surveyId, const std::string& surveyConnection,
                                    const std::string& fieldConnection, bool newFormat, bool showReadError) {
  CEntrySurvey survey;
  COpenFailure failure;
  std::string fieldError;
  if (!LoadFieldSurvey(path, surveyId, surveyConnection, fieldConnection, newFormat, m_readFieldAgents, survey, failure,
                       fieldError)) {
    if (showReadError || failure.always) AfxMessageBox(failure.text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // The interviewers then show as "Unknown"; the open goes on.
  if (!fieldError.empty()) AfxMessageBox(fieldError, MB_OK | MB_ICONEXCLAMATION);
  return Replace(std::move(survey));
}

CAgent* CEntrySession::FindAgent(std::int32_t id) {
  const auto it = m_survey.agents.find(id);
  return it == m_survey.agents.end() ? nullptr : it->second.get();
}

void CEntrySession::AddInterviewToAgent(std::int32_t interviewId, std::int32_t agentId) {
  if (CAgent* agent = FindAgent(agentId)) agent->AddInterview(interviewId, true);
  if (CAgent* admin = FindAgent(kAdministrator)) admin->AddInterview(interviewId, true);
}

const std::vector<std::int32_t>* CEntrySession::GetCurrentAgentInterviews() {
  CAgent* agent = FindAgent(m_currentAgent);
  return agent ? &agent->m_interviews : nullptr;
}

std::int32_t CEntrySession::GetInterviewIdAt(int index) {
  const auto* list = GetCurrentAgentInterviews();
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return -1;
  return (*list)[static_cast<std::size_t>(index)];
}

void CEntrySession::LoadSeed() { m_seed = CIniFile().GetSeed(); }

std::int32_t CEntrySession::NextSeed(std::string* error) {
  // Another run may have handed out seeds since this one read the counter,
  // and the survey's interviews may come from elsewhere (another machine,
  // the fieldwork): a seed is above them all.
  const std::int32_t floor = std::max({m_seed, CIniFile().GetSeed(), m_survey.highestSeed});
  std::int32_t seed = floor + 1;
  // A survey file keeps its own counter: other clerks key into it too.
  std::string why;
  auto store = m_survey.source ? CreateEntryStore(*m_survey.source, &why) : nullptr;
  if (auto* file = dynamic_cast<CDBStructure*>(store.get())) {
    if (!file->Open(false) || !file->DrawInterviewSeed(floor, seed)) {
      if (error) *error = file->GetLastError();
      return 0;
    }
  }
  m_seed = seed;
  CIniFile().SetSeed(m_seed);
  return m_seed;
}

}  // namespace nuvraentry
