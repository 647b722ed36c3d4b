// The parts of CScreenGroup that reach into the questionnaire's screens and groups.
#include <algorithm>
#include <atomic>
#include <chrono>

#include "nuvcmn/Ecran.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

std::int32_t CScreenGroup::CreateID(const CQuestionnaire* questionnaire) {
  // The argument wins over the group's own questionnaire.
  if (!questionnaire) questionnaire = m_questionnaire;
  if (questionnaire) {
    std::int32_t highest = 0;
    for (int i = 0; i < questionnaire->GetScreenGroupCount(); ++i)
      highest = std::max(highest, questionnaire->GetScreenGroup(i).GetID());
    // Groups with ids 3 and 7 give 8; a questionnaire without groups gives 1.
    m_settings.m_id = highest + 1;
  } else {
    // Seconds since 2020 keep ids of different runs apart; the counter keeps one run's apart.
    static std::atomic<std::int32_t> counter{0};
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count() - 1577836800LL;
    // Each second has 16 values for the counter: second 10 with counter 3 gives 163. The mask
    // keeps the id from being negative, and 0 becomes 1.
    m_settings.m_id = static_cast<std::int32_t>((seconds * 16 + counter++) & 0x7FFFFFFF);
    if (m_settings.m_id == 0) m_settings.m_id = 1;
  }
  return m_settings.m_id;
}

CEcran* CScreenGroup::GetEcran(CQuestionnaire& questionnaire, int i) const {
  // The group's own index is checked here; the stored one is passed to the questionnaire.
  if (i < 0 || i >= GetScreensCount()) return nullptr;
  return questionnaire.GetAdrEcran(m_screens[static_cast<std::size_t>(i)]);
}

void CScreenGroup::DeleteScreens(CQuestionnaire* questionnaire, bool flagScreens) {
  // Flagging needs the indexes, so it comes before the clear. Without a questionnaire only the
  // references go.
  if (flagScreens && questionnaire)
    for (std::int32_t index : m_screens)
      if (CEcran* e = questionnaire->GetAdrEcran(index)) e->SetDeleted(true);
  m_screens.clear();
}

