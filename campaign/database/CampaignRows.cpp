#include "campaign/database/CampaignRows.h"

#include "campaign/database/FieldExchange.h"
#include "campaign/database/VersionUtils.h"

namespace tide {

void SCampaignsRow::Exchange(CFieldExchange& fx) {
  fx.Text("Name", m_Name);
  fx.Text("Description", m_Description);
  fx.Text("VersionNumber", m_VersionNumber);
}

void SWavesRow::Exchange(CFieldExchange& fx) {
  fx.Long("WaveID", m_WaveID);
  fx.Long("WaveOrder", m_WaveOrder);
  fx.Text("Name", m_Name);
  fx.Text("Description", m_Description);
  fx.Date("WaveStart", m_WaveStart);
  fx.Date("WaveEnd", m_WaveEnd);
  fx.Date("WaveMidpoint", m_WaveMidpoint);
}

void SVolumesRow::Exchange(CFieldExchange& fx, const CTideVersionUtils& version) {
  fx.Long("VolumeID", m_VolumeID);
  fx.Text("Name", m_Name);
  fx.Long("WaveID", m_WaveID);
  fx.Long("InheritsFromVolumeID", m_InheritsFromVolumeID);
  fx.Long("SourceType", m_SourceType);
  fx.Text("MetaData", m_MetaData);
  fx.Text("CaseData", m_CaseData);
  fx.Bool("IsMatchingStrict", m_IsMatchingStrict);
  fx.Text("QuestionMatchingMethods", m_QuestionMatchingMethods);
  fx.Text("ResponseMatchingMethods", m_ResponseMatchingMethods);
  fx.Bool("IsMainVolume", m_IsMainVolume);
  fx.Long("InterviewMergeMethod", m_InterviewMergeMethod);
  fx.Long("MainVolumeLinkQuestionID", m_MainVolumeLinkQuestionID);
  fx.Text("ThisVolumeLinkQuestionID", m_ThisVolumeLinkQuestionID);
  fx.Long("Status", m_Status);
  if (version.IsLowerThan(kVersion5_1_6_15)) return;
  if (!version.IsLowerThan(kVersion5_2_0_0)) fx.Bool("CaseSensitiveMatching", m_CaseSensitiveMatching);
  fx.Bool("MatchUsingAncestorValues", m_MatchUsingAncestorValues);
  if (version.IsLowerThan(kVersion5_3_0_0)) return;
  fx.Bool("AddNoNewQuestions", m_AddNoNewQuestions);
  fx.Text("ReconciliationSourceQuestionIDs", m_ReconciliationSourceQuestionIDs);
}

int SVolumesRow::FieldCount(const CTideVersionUtils& version) {
  if (version.IsLowerThan(kVersion5_1_6_15)) return 15;
  if (version.IsLowerThan(kVersion5_2_0_0)) return 16;
  if (version.IsLowerThan(kVersion5_3_0_0)) return 17;
  return 19;
}

void SQuestionsRow::Exchange(CFieldExchange& fx, const CTideVersionUtils& version) {
  fx.Long("QuestionID", m_QuestionID);
  fx.Bool("IsDeleted", m_IsDeleted);
  fx.Long("Order", m_Order);
  fx.Text("Shortcut", m_Shortcut);
  fx.Long("Indent", m_Indent);
  fx.Long("ElementType", m_ElementType);
  fx.Long("QuestionType", m_QuestionType);
  fx.Bool("IsDontKnow", m_IsDontKnow);
  fx.Bool("IsSemiOpen", m_IsSemiOpen);
  fx.Bool("IsScale", m_IsScale);
  fx.Bool("IsMultiple", m_IsMultiple);
  fx.Bool("IsRanked", m_IsRanked);
  fx.Long("MaxResponseCount", m_MaxResponseCount);
  fx.Long("Decimals", m_Decimals);
  fx.Double("MinValue", m_MinValue);
  fx.Double("MaxValue", m_MaxValue);
  fx.Bool("IsLevelLink", m_IsLevelLink);
  fx.Long("LinkQuestionID", m_LinkQuestionID);
  fx.Bool("IsProbabilityQuestion", m_IsProbabilityQuestion);
  fx.Long("DateType", m_DateType);
  fx.Long("QuestionClassID", m_QuestionClassID);
  fx.Text("Versions", m_Versions);
  fx.Text("UserData", m_UserData);
  if (!version.IsLowerThan(kVersion5_2_1_1)) fx.Bool("IsDevelopLevels", m_IsDevelopLevels);
  fx.Long("AppearanceVolumeID", m_AppearanceVolumeID);
  fx.Long("DeletionWaveID", m_DeletionWaveID);
  if (!version.IsLowerThan(kVersion5_3_1_0)) fx.Bool("IsVisibleInAnalyse", m_IsVisibleInAnalyse);
}

int SQuestionsRow::FieldCount(const CTideVersionUtils& version) {
  if (version.IsLowerThan(kVersion5_2_1_1)) return 25;
  if (version.IsLowerThan(kVersion5_3_1_0)) return 26;
  return 27;
}

void SQuestionMatchingsRow::Exchange(CFieldExchange& fx) {
  fx.Long("QuestionID", m_QuestionID);
  fx.Long("VolumeID", m_VolumeID);
  fx.Text("SourceID", m_SourceID);
  fx.Long("StartVolumeID", m_StartVolumeID);
  fx.Long("EndVolumeID", m_EndVolumeID);
}

void SQuestionClassesRow::Exchange(CFieldExchange& fx) {
  fx.Long("QuestionClassID", m_QuestionClassID);
  fx.Text("Caption", m_Caption);
}

void SQuestionCaptionsRow::Exchange(CFieldExchange& fx) {
  fx.Long("QuestionID", m_QuestionID);
  fx.Long("LanguageID", m_LanguageID);
  fx.Text("LongCaption", m_LongCaption);
  fx.Text("ShortCaption", m_ShortCaption);
}

void SModalitiesRow::Exchange(CFieldExchange& fx, const CTideVersionUtils& version) {
  fx.Long("ModalityID", m_ModalityID);
  fx.Long("QuestionID", m_QuestionID);
  fx.Bool("IsDeleted", m_IsDeleted);
  fx.Long("ModalityOrder", m_ModalityOrder);
  fx.Double("Value", m_Value);
  fx.Text("EntryCode", m_EntryCode);
  fx.Bool("IsExclusive", m_IsExclusive);
  fx.Long("RotationBehaviour", m_RotationBehaviour);
  fx.Text("Versions", m_Versions);
  fx.Text("UserData", m_UserData);
  fx.Long("AppearanceVolumeID", m_AppearanceVolumeID);
  fx.Long("DeletionWaveID", m_DeletionWaveID);
  if (!version.IsLowerThan(kVersion5_3_3_0)) fx.Int("BaseType", m_BaseType);
}

int SModalitiesRow::FieldCount(const CTideVersionUtils& version) {
  return version.IsLowerThan(kVersion5_3_3_0) ? 12 : 13;
}

void SModalityMatchingsRow::Exchange(CFieldExchange& fx) {
  fx.Long("ModalityID", m_ModalityID);
  fx.Long("QuestionID", m_QuestionID);
  fx.Long("VolumeID", m_VolumeID);
  fx.Text("ModalitySourceID", m_ModalitySourceID);
  fx.Long("StartVolumeID", m_StartVolumeID);
  fx.Long("EndVolumeID", m_EndVolumeID);
}

void SModalityCaptionsRow::Exchange(CFieldExchange& fx) {
  fx.Long("ModalityID", m_ModalityID);
  fx.Long("QuestionID", m_QuestionID);
  fx.Long("LanguageID", m_LanguageID);
  fx.Text("ShortCaption", m_ShortCaption);
}

void SLanguagesRow::Exchange(CFieldExchange& fx) {
  fx.Long("LanguageID", m_LanguageID);
  fx.Bool("IsDefault", m_IsDefault);
  fx.Text("LanguageName", m_LanguageName);
}

void SVersionsRow::Exchange(CFieldExchange& fx) {
  fx.Long("VersionID", m_VersionID);
  fx.Text("LongCaption", m_LongCaption);
  fx.Text("ShortCaption", m_ShortCaption);
}

void SModalityMergingsRow::Exchange(CFieldExchange& fx) {
  fx.Long("MasterModalityID", m_MasterModalityID);
  fx.Long("ChildModalityID", m_ChildModalityID);
  fx.Long("MergeVolumeID", m_MergeVolumeID);
}

}  // namespace tide
