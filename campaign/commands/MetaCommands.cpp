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
  record->questions = m_questions;
  record->first = m_first;
  record->second = m_second;
  info = std::move(record);
}

}  // namespace tide
