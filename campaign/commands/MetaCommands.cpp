/*
 * Builds the change records of the composites, either from what they were constructed with or by
 * looking through their members. CMetaCmd calls these overrides after a successful run, undo or
 * redo, and the default pre-undo and pre-redo steps call them too. The records point at model
 * objects without owning them.
 */
#include "campaign/commands/MetaCommands.h"

namespace tide {

void CMetaChangeModalityCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMetaChangeModalityCmd>();
  record->modality = m_modality;
  info = std::move(record);
}

void CMetaChangeModAppVolIDCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMetaChangeModAppVolIDCmd>();
  record->volume = m_volume;
  record->modality = m_modality;
  record->sourceModality = m_source;
  info = std::move(record);
}

void CMetaChangeQuesAppVolIDCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMetaChangeQuesAppVolIDCmd>();
  record->volume = m_volume;
  record->question = m_question;
  record->sourceQuestion = m_source;
  info = std::move(record);
}

void CMetaMoveQuestionsCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMetaMoveQuestionsCmd>();
  // Copied rather than moved, because a later undo or redo builds a new record from the same
  // members.
  record->questions = m_questions;
  record->first = m_first;
  record->second = m_second;
  info = std::move(record);
}

void CMetaChangeQuestionCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMetaChangeQuestionCmd>();
  record->question = m_question;
  // Members without the interface are skipped, and the set sorts and merges the codes: 25, 24, 25
  // becomes 24, 25.
  for (int i = 0; i < GetCommandCount(); ++i)
    if (const auto* change = dynamic_cast<const IQuestionPropertyChange*>(GetCommand(i)))
      record->properties.insert(change->ChangedQuestionProperty());
  info = std::move(record);
}

void CMetaMergeWavesCmd::CreateCallBackInfo(CallBackInfoPtr& info) {
  auto record = std::make_unique<CCallBackInfoMetaMergeWavesCmd>();
  // A new-wave member whose wave is null does not end the search.
  for (int i = 0; i < GetCommandCount() && !record->wave; ++i)
    if (const auto* newWave = dynamic_cast<const INewWaveCommand*>(GetCommand(i)))
      record->wave = newWave->GetNewWave();
  info = std::move(record);
}

}  // namespace tide
