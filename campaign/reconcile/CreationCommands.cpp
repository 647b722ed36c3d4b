#include "campaign/reconcile/CreationCommands.h"

#include <algorithm>

#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/SourceImport.h"
#include "platform/strings/StringTable.h"

namespace tide {

CCmdCreateChapter::CCmdCreateChapter(nuvra_wave::CCampaign* campaign, const nuvra_wave::CVolume* volume,
                                     std::string text, std::int32_t order)
    : CCmdVirtual(campaign), m_volume(volume), m_text(std::move(text)), m_order(order) {}

CCmdCreateChapter::~CCmdCreateChapter() = default;

bool CCmdCreateChapter::Execute(CallBackInfoPtr& info) {
  SaveQuestionOrders(m_before, *m_campaign);
  std::unique_ptr<nuvra_wave::CQuestion> chapter = NewCampaignQuestion(*m_campaign, m_volume, m_text, m_order);
  chapter->ElementType = 0;
  m_chapter = chapter.get();
  m_questionID = chapter->QuestionID;
  m_campaign->AddQuestion(std::move(chapter));
  SaveQuestionOrders(m_after, *m_campaign);
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCreateChapter::Undo(CallBackInfoPtr& info) {
  // Another object under the identifier stays in the campaign.
  if (m_campaign->FindQuestion(m_questionID) != m_chapter) return false;
  m_owned = m_campaign->RemoveQuestion(m_questionID);
  RestoreSavedQuestionOrders(m_before);
  m_campaign->SortQuestionsByOrder();
  CreateCallBackInfo(info);
  return true;
}

bool CCmdCreateChapter::Redo(CallBackInfoPtr& info) {
  if (!m_owned) return false;
  m_campaign->AddQuestion(std::move(m_owned));
  RestoreSavedQuestionOrders(m_after);
  // Without renumbering: redo gives back exactly the orders of the execute.
  std::stable_sort(m_campaign->Questions.begin(), m_campaign->Questions.end(),
                   [](const auto& a, const auto& b) { return a->Order < b->Order; });
  CreateCallBackInfo(info);
  return true;
}

std::string CCmdCreateChapter::GetDescription() const {
  return platform::strings::LoadString(IDS_NEW_CHAPTER_DESCRIPTION);
}

void CCmdCreateChapter::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoCreateChapter>();
  record->chapter = m_chapter;
  info = std::move(record);
}

}  // namespace tide
