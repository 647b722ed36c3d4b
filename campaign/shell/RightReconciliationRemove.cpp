// Removing campaign responses and questions as of the shown wave: each
// removal is one composite that breaks the item's matchings in the wave
// and flags it deleted from this wave on.
#include <charconv>
#include <set>

#include "campaign/commands/MetaCmd.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/PropertyCommands.h"
#include "campaign/shell/ReconciliationStrings.h"
#include "campaign/shell/RightReconciliationPage.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

namespace {

// The whole text has to be a number: "12" gives 12, while "12a" and an empty text fail. After a
// failure id may already hold the digits that were read, so use it only when the result is true.
bool ParseID(const std::string& text, std::int32_t& id) {
  const char* end = text.data() + text.size();
  auto [last, error] = std::from_chars(text.data(), end, id);
  return error == std::errc() && last == end;
}

// Volumes are tried in the wave's own order, each asked at its own VolumeID. Null means that no
// volume of the wave has the question matched.
nuvra_wave::CVolume* FirstVolumeMatching(const nuvra_wave::CWave& wave, std::int32_t questionID) {
  for (const auto& volume : wave.Volumes)
    if (volume->FindQuestionMatchingAt(questionID, volume->VolumeID)) return volume.get();
  return nullptr;
}

}  // namespace

// Sub-questions are not stored as such but read off the list order of the wave's last volume: the
// run of deeper-indented questions right after this one. With indents 1, 2, 3, 2, 1 the first
// question yields the next three. Results are added to out, which is not cleared, and the return
// value tells whether out holds anything.
bool CRightReconciliationPage::CollectSubQuestions(const nuvra_wave::CQuestion& question,
                                                   std::set<std::int32_t>& out) const {
  const nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  const nuvra_wave::CWave* wave = campaign ? campaign->FindWave(m_waveId) : nullptr;
  if (!wave || wave->Volumes.empty()) return !out.empty();
  if (!campaign->IsWaveBefore(m_waveId, question.DeletionWaveID)) return !out.empty();
  // A multimap keeps questions that share an order value, where a map would drop all but one.
  std::multimap<std::int32_t, std::int32_t> listed;
  CollectListedQuestions(*wave->Volumes.back(), listed);
  bool after = false;
  for (const auto& [order, id] : listed) {
    if (!after) {
      after = id == question.QuestionID;
      continue;
    }
    const nuvra_wave::CQuestion* next = campaign->FindQuestion(id);
    // The first question at the same or a shallower indent ends the run, and so does an id the
    // campaign does not know.
    if (!next || next->Indent <= question.Indent) break;
    out.insert(id);
  }
  return !out.empty();
}

// Commands are only gathered here and run by Execute at the end, so an early return leaves the
// campaign as it was.
bool CRightReconciliationPage::RemoveCampaignResponse(nuvra_wave::CModality* response) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!response || !campaign) return false;
  const int row = m_responseRows.GetRowOfKey(response->ModalityID);
  nuvra_wave::CQuestion* question = campaign->FindQuestion(response->QuestionID);
  nuvra_wave::CWave* wave = campaign->FindWave(m_waveId);
  if (row == m_responseRows.GetInvalidRow() || !question || !wave) return false;
  nuvra_wave::CVolume* volume = FirstVolumeMatching(*wave, question->QuestionID);
  auto composite = std::make_unique<CMetaCmd>(IDS_REMOVE_CAMPAIGN_RESPONSE);
  // A response without a matching in this volume needs no break and is only flagged. If it is
  // matched but its source cannot be resolved, the whole removal is given up.
  if (volume && volume->FindModalityMatchingAt(response->ModalityID, volume->VolumeID)) {
    CModalite* source = nullptr;
    std::int32_t sourceID = 0;
    // The source response is read from the same row number as the campaign response, so both row
    // lists must stay aligned.
    if (!m_currentSourceQuestion || !ParseID(m_sourceResponseRows.GetKeyOfRow(row), sourceID) ||
        !m_currentSourceQuestion->FindModaliteById(sourceID, source) || !source)
      return false;
    composite->AddCommand(std::make_unique<CCmdDeepBreakModMatching>(campaign, question, response, source,
                                                                     volume->VolumeID));
  }
  // The flag is written only when not yet set, but the deletion wave is written in either case.
  if (!response->IsDeleted)
    composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, response, 1, CValue("True")));
  composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, response, 10, CValue(m_waveId)));
  return Execute(std::move(composite), true, {{question->QuestionID}});
}

// The ask flag counts only when there are no sub-questions, because the sub-question prompt
// already serves as confirmation. In that prompt Yes removes the sub-questions too, No removes the
// question alone and Cancel stops.
bool CRightReconciliationPage::RemoveCampaignQuestion(nuvra_wave::CQuestion* question, bool ask) {
  nuvra_wave::CCampaign* campaign = m_core.GetCampaign();
  if (!question || !campaign) return false;
  std::set<std::int32_t> removal{question->QuestionID};
  std::set<std::int32_t> subQuestions;
  if (CollectSubQuestions(*question, subQuestions)) {
    std::string text = platform::strings::LoadString(IDS_REMOVE_SUB_QUESTIONS);
    // A text without the placeholder is shown unchanged.
    if (const auto at = text.find("%d"); at != std::string::npos)
      text.replace(at, 2, std::to_string(subQuestions.size()));
    const int answer = AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) removal.insert(subQuestions.begin(), subQuestions.end());
  } else if (ask && AfxMessageBox(IDS_REMOVE_QUESTION_CONFIRM, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  nuvra_wave::CWave* wave = campaign->FindWave(m_waveId);
  if (!wave) return false;
  auto composite = std::make_unique<CMetaCmd>(IDS_REMOVE_QUESTION);
  for (std::int32_t id : removal) {
    nuvra_wave::CQuestion* removed = campaign->FindQuestion(id);
    if (!removed) continue;
    // Unlike the removal of a response, this goes through all volumes of the wave. A break is
    // added only where the matching's source id parses and is found in the volume's questionnaire.
    for (const auto& volume : wave->Volumes) {
      const auto* matching = volume->FindQuestionMatchingAt(id, volume->VolumeID);
      std::int32_t sourceID = 0;
      ::CQuestion* source = nullptr;
      if (matching && volume->SourceQuestionnaire && ParseID(matching->SourceID, sourceID) &&
          volume->SourceQuestionnaire->FindQuestionById(sourceID, source) && source)
        composite->AddCommand(
            std::make_unique<CCmdDeepBreakQuesMatching>(campaign, removed, source, volume->VolumeID));
    }
    // The question's responses are flagged with it, including those the user never selected.
    for (nuvra_wave::CModality* response : removed->Modalities) {
      if (!response->IsDeleted)
        composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, response, 1, CValue("True")));
      composite->AddCommand(std::make_unique<CCmdChangeModality>(campaign, response, 10, CValue(m_waveId)));
    }
    if (!removed->IsDeleted)
      composite->AddCommand(std::make_unique<CCmdChangeQuestion>(campaign, removed, 0, CValue("True")));
    composite->AddCommand(std::make_unique<CCmdChangeQuestion>(campaign, removed, 29, CValue(m_waveId)));
  }
  return Execute(std::move(composite), true, {{removal.begin(), removal.end()}});
}

}  // namespace tide
