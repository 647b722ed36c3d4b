#include "campaign/database/CampaignReading.h"

#include <set>

#include "campaign/database/DBAccess.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "nuvcmn/StaticTools.h"

namespace tide {

using namespace nuvra_wave;
using nuvra_wave::CQuestion;

void ReadCampaignRow(const SCampaignsRow& row, CCampaign& campaign) {
  campaign.Name = row.m_Name;
  campaign.Description = row.m_Description;
  campaign.SetVersionNumber(row.m_VersionNumber);
}

std::unique_ptr<CVersion> MakeVersion(const SVersionsRow& row) {
  auto version = std::make_unique<CVersion>();
  version->VersionID = row.m_VersionID;
  version->ShortCaption = row.m_ShortCaption;
  version->LongCaption = row.m_LongCaption;
  return version;
}

std::unique_ptr<CQuestionClass> MakeQuestionClass(const SQuestionClassesRow& row) {
  auto questionClass = std::make_unique<CQuestionClass>();
  questionClass->QuestionClassID = row.m_QuestionClassID;
  questionClass->Caption = row.m_Caption;
  return questionClass;
}

std::unique_ptr<CQuestionCaption> MakeQuestionCaption(const SQuestionCaptionsRow& row) {
  auto caption = std::make_unique<CQuestionCaption>();
  caption->QuestionID = row.m_QuestionID;
  caption->LanguageID = row.m_LanguageID;
  caption->ShortCaption = row.m_ShortCaption;
  caption->LongCaption = row.m_LongCaption;
  return caption;
}

std::unique_ptr<CModalityCaption> MakeModalityCaption(const SModalityCaptionsRow& row) {
  auto caption = std::make_unique<CModalityCaption>();
  caption->ModalityID = row.m_ModalityID;
  caption->QuestionID = row.m_QuestionID;
  caption->LanguageID = row.m_LanguageID;
  caption->ShortCaption = row.m_ShortCaption;
  return caption;
}

std::unique_ptr<CModalityMerging> MakeModalityMerging(const SModalityMergingsRow& row) {
  auto merging = std::make_unique<CModalityMerging>();
  merging->MasterModalityID = row.m_MasterModalityID;
  merging->ChildModalityID = row.m_ChildModalityID;
  merging->MergeVolumeID = row.m_MergeVolumeID;
  return merging;
}

bool AddQuestionMatching(CCampaign& campaign, const SQuestionMatchingsRow& row,
                         const char* operation, std::string& error) {
  CVolume* volume = campaign.FindVolume(row.m_VolumeID);
  if (!volume) {
    error = MissingVolumeText(operation, "question", row.m_QuestionID, row.m_VolumeID);
    return false;
  }
  auto matching = std::make_unique<CQuestionMatching>();
  matching->QuestionID = row.m_QuestionID;
  matching->VolumeID = row.m_VolumeID;
  matching->SourceID = row.m_SourceID;
  matching->StartVolumeID = row.m_StartVolumeID;
  matching->EndVolumeID = row.m_EndVolumeID;
  volume->AddQuestionMatching(std::move(matching));
  return true;
}

bool AddModalityMatching(CCampaign& campaign, const SModalityMatchingsRow& row,
                         const char* operation, std::string& error) {
  CVolume* volume = campaign.FindVolume(row.m_VolumeID);
  if (!volume) {
    // A silently dropped row would read as a different campaign.
    error = MissingVolumeText(operation, "response", row.m_ModalityID, row.m_VolumeID);
    return false;
  }
  auto matching = std::make_unique<CModalityMatching>();
  matching->ModalityID = row.m_ModalityID;
  matching->QuestionID = row.m_QuestionID;
  matching->VolumeID = row.m_VolumeID;
  matching->ModalitySourceID = row.m_ModalitySourceID;
  matching->StartVolumeID = row.m_StartVolumeID;
  matching->EndVolumeID = row.m_EndVolumeID;
  volume->AddModalityMatching(std::move(matching));
  return true;
}

std::unique_ptr<CWave> MakeWave(const SWavesRow& row) {
  auto wave = std::make_unique<CWave>();
  wave->WaveID = row.m_WaveID;
  wave->WaveOrder = row.m_WaveOrder;
  wave->Name = row.m_Name;
  wave->Description = row.m_Description;
  wave->WaveStart = row.m_WaveStart;
  wave->WaveEnd = row.m_WaveEnd;
  wave->WaveMidpoint = row.m_WaveMidpoint;
  return wave;
}

std::unique_ptr<CVolume> MakeVolume(const SVolumesRow& row, const CTideVersionUtils& version,
                                    const CDBAccess& access) {
  auto volume = std::make_unique<CVolume>();
  volume->VolumeID = row.m_VolumeID;
  volume->Name = row.m_Name;
  volume->WaveID = row.m_WaveID;
  volume->InheritsFromVolumeID = row.m_InheritsFromVolumeID;
  volume->SourceType = row.m_SourceType;
  volume->IsMatchingStrict = row.m_IsMatchingStrict;
  volume->IsMainVolume = row.m_IsMainVolume;
  volume->InterviewMergeMethod = row.m_InterviewMergeMethod;
  volume->MainVolumeLinkQuestionID = row.m_MainVolumeLinkQuestionID;
  volume->ThisVolumeLinkQuestionID = row.m_ThisVolumeLinkQuestionID;
  volume->Status = row.m_Status;
  CDBAccess::ReadIdList(row.m_QuestionMatchingMethods, volume->QuestionMatchingMethods);
  CDBAccess::ReadIdList(row.m_ResponseMatchingMethods, volume->ResponseMatchingMethods);
  // The form of the questionnaire description decides the form of both.
  if (access.IsSourceInfoPropertyText(row.m_MetaData)) {
    access.ReadSourceInfo(row.m_MetaData, volume->MetaData);
    access.ReadSourceInfo(row.m_CaseData, volume->CaseData);
  } else {
    access.ReadLegacySourceInfo(row.m_MetaData, volume->MetaData);
    access.ReadLegacySourceInfo(row.m_CaseData, volume->CaseData);
  }
  if (!version.IsLowerThan(kVersion5_2_0_0)) volume->CaseSensitiveMatching = row.m_CaseSensitiveMatching;
  if (!version.IsLowerThan(kVersion5_1_6_15)) volume->MatchUsingAncestorValues = row.m_MatchUsingAncestorValues;
  if (!version.IsLowerThan(kVersion5_3_0_0)) {
    volume->AddNoNewQuestions = row.m_AddNoNewQuestions;
    volume->ReconciliationSourceQuestionIDs.clear();
    for (long id : CStaticTools::FindTokensLong(row.m_ReconciliationSourceQuestionIDs, ';'))
      volume->ReconciliationSourceQuestionIDs.insert(static_cast<std::int32_t>(id));
  }
  return volume;
}

bool LinkVolumes(CCampaign& campaign, std::string& error) { return campaign.LinkAncestors(&error); }

std::unique_ptr<CQuestion> MakeQuestion(const SQuestionsRow& row, const CTideVersionUtils& version,
                                        bool appearanceNull, bool deletionNull, const CCampaign& campaign,
                                        std::int32_t order) {
  auto q = std::make_unique<CQuestion>();
  q->QuestionID = row.m_QuestionID;
  q->IsDeleted = row.m_IsDeleted;
  q->Order = order;
  q->Shortcut = row.m_Shortcut;
  q->Indent = row.m_Indent;
  q->ElementType = row.m_ElementType;
  q->QuestionType = row.m_QuestionType;
  q->IsDontKnow = row.m_IsDontKnow;
  q->IsSemiOpen = row.m_IsSemiOpen;
  q->IsScale = row.m_IsScale;
  q->IsMultiple = row.m_IsMultiple;
  q->IsRanked = row.m_IsRanked;
  q->MaxResponseCount = row.m_MaxResponseCount;
  q->Decimals = row.m_Decimals;
  q->MinValue = row.m_MinValue;
  q->MaxValue = row.m_MaxValue;
  q->IsLevelLink = row.m_IsLevelLink;
  q->LinkQuestionID = row.m_LinkQuestionID;
  q->IsProbabilityQuestion = row.m_IsProbabilityQuestion;
  q->DateType = row.m_DateType;
  q->QuestionClassID = row.m_QuestionClassID;
  q->Versions = row.m_Versions;
  q->UserData = row.m_UserData;
  if (!version.IsLowerThan(kVersion5_2_1_1)) q->IsDevelopLevels = row.m_IsDevelopLevels;
  q->AppearanceVolumeID = appearanceNull ? campaign.GetFirstVolumeID() : row.m_AppearanceVolumeID;
  q->DeletionWaveID = deletionNull ? kOpenEnd : row.m_DeletionWaveID;
  if (!version.IsLowerThan(kVersion5_3_1_0)) q->IsVisibleInAnalyse = row.m_IsVisibleInAnalyse;
  return q;
}

std::unique_ptr<CModality> MakeModality(const SModalitiesRow& row, const CTideVersionUtils& version,
                                        bool appearanceNull, bool deletionNull, const CQuestion& question,
                                        std::int32_t order) {
  auto m = std::make_unique<CModality>();
  m->ModalityID = row.m_ModalityID;
  m->QuestionID = row.m_QuestionID;
  m->IsDeleted = row.m_IsDeleted;
  m->ModalityOrder = order;
  m->Value = row.m_Value;
  m->EntryCode = row.m_EntryCode;
  m->IsExclusive = row.m_IsExclusive;
  m->RotationBehaviour = row.m_RotationBehaviour;
  m->Versions = row.m_Versions;
  m->UserData = row.m_UserData;
  m->AppearanceVolumeID = appearanceNull ? question.AppearanceVolumeID : row.m_AppearanceVolumeID;
  m->DeletionWaveID = deletionNull ? question.DeletionWaveID : row.m_DeletionWaveID;
  if (!version.IsLowerThan(kVersion5_3_3_0)) m->BaseType = row.m_BaseType;
  return m;
}

void AddModality(CCampaign& campaign, CQuestion& question, std::unique_ptr<CModality> modality) {
  CModality* added = modality.get();
  campaign.AddModality(std::move(modality));
  question.AddModality(added);
}

namespace {

// When two of the orders are the same, each item gets its place in the list,
// counted from kFirstOrder; otherwise the orders stay.
template <class Item, class Order>
void NumberTies(std::vector<std::unique_ptr<Item>>& items, Order order) {
  std::set<std::int32_t> seen;
  bool tied = false;
  for (const auto& item : items) tied = !seen.insert(order(*item)).second || tied;
  if (!tied) return;
  std::int32_t next = kFirstOrder;
  for (const auto& item : items) order(*item) = next++;
}

}  // namespace

void AddReadQuestions(CCampaign& campaign, std::vector<std::unique_ptr<CQuestion>> questions) {
  NumberTies(questions, [](CQuestion& q) -> std::int32_t& { return q.Order; });
  for (auto& question : questions) campaign.AddQuestion(std::move(question));
}

CQuestion* CModalityRowReader::QuestionOf(std::int32_t questionID) {
  if (m_first || questionID != m_questionID) {
    Finish();
    m_first = false;
    m_questionID = questionID;
    m_question = m_campaign.FindQuestion(questionID);
  }
  return m_question;
}

void CModalityRowReader::Finish() {
  if (!m_question || m_pending.empty()) return;
  NumberTies(m_pending, [](CModality& m) -> std::int32_t& { return m.ModalityOrder; });
  for (auto& modality : m_pending) AddModality(m_campaign, *m_question, std::move(modality));
  m_pending.clear();
}

std::string ErrorText(const char* operation, const std::string& message) {
  std::string text = "Error ";
  text.append(operation).append(": ").append(message);
  return text;
}

std::string MissingVolumeText(const char* operation, const char* kind, std::int32_t id, std::int32_t volumeID) {
  std::string message = "the matching of ";
  message.append(kind).append(" ").append(std::to_string(id)).append(" names volume ");
  message.append(std::to_string(volumeID)).append(", which the campaign does not hold");
  return ErrorText(operation, message);
}

}  // namespace tide
