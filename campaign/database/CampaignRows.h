// The bound columns of each campaign table, shared by the read-write and the
// read-only recordset classes (both bind the same columns in the same order).
#pragma once

#include <cstdint>
#include <string>

#include "campaign/model/CampaignTypes.h"

namespace tide {

class CFieldExchange;
class CTideVersionUtils;

// The table has no index, so nothing in the schema limits it to one row. The ADO reader uses the
// first row it meets and ignores the rest.
struct SCampaignsRow {
  std::string m_Name;
  std::string m_Description;
  std::string m_VersionNumber;
  void Exchange(CFieldExchange& fx);
};

// The schema puts a unique index on WaveOrder beside the key on WaveID, so two waves cannot share
// an order number, not even for a moment while waves are being renumbered one by one.
struct SWavesRow {
  std::int32_t m_WaveID = 0;
  std::int32_t m_WaveOrder = 0;
  std::string m_Name;
  std::string m_Description;
  nuvra_wave::SOleDate m_WaveStart;
  nuvra_wave::SOleDate m_WaveEnd;
  nuvra_wave::SOleDate m_WaveMidpoint;
  void Exchange(CFieldExchange& fx);
};

// The flags (m_IsMatchingStrict, m_IsMainVolume and so on) are 32-bit integers here although their
// columns are Boolean. The two link questions differ in kind: the main volume's is a number, this
// volume's is a text of up to 50 characters.
struct SVolumesRow {
  std::int32_t m_VolumeID = 0;
  std::string m_Name;
  std::int32_t m_WaveID = 0;
  std::int32_t m_InheritsFromVolumeID = 0;
  std::int32_t m_SourceType = 0;
  std::string m_MetaData;
  std::string m_CaseData;
  std::int32_t m_IsMatchingStrict = 0;
  std::string m_QuestionMatchingMethods;
  std::string m_ResponseMatchingMethods;
  std::int32_t m_IsMainVolume = 0;
  std::int32_t m_InterviewMergeMethod = 0;
  std::int32_t m_MainVolumeLinkQuestionID = 0;
  std::string m_ThisVolumeLinkQuestionID;
  std::int32_t m_Status = 0;
  std::int32_t m_CaseSensitiveMatching = 0;
  std::int32_t m_MatchUsingAncestorValues = 0;
  std::int32_t m_AddNoNewQuestions = 0;
  std::string m_ReconciliationSourceQuestionIDs;
  // Takes the version, unlike the Exchange of the tables with a fixed column set, because the
  // columns to bind can depend on it. FieldCount takes the same version and is static, so the
  // count can be asked for before a row exists.
  void Exchange(CFieldExchange& fx, const CTideVersionUtils& version);
  static int FieldCount(const CTideVersionUtils& version);
};

struct SQuestionsRow {
  std::int32_t m_QuestionID = 0;
  std::int32_t m_IsDeleted = 0;
  std::int32_t m_Order = 0;
  std::string m_Shortcut;
  std::int32_t m_Indent = 0;
  std::int32_t m_ElementType = 0;
  std::int32_t m_QuestionType = 0;
  std::int32_t m_IsDontKnow = 0;
  std::int32_t m_IsSemiOpen = 0;
  std::int32_t m_IsScale = 0;
  std::int32_t m_IsMultiple = 0;
  std::int32_t m_IsRanked = 0;
  std::int32_t m_MaxResponseCount = 0;
  std::int32_t m_Decimals = 0;
  double m_MinValue = 0;
  double m_MaxValue = 0;
  std::int32_t m_IsLevelLink = 0;
  std::int32_t m_LinkQuestionID = 0;
  std::int32_t m_IsProbabilityQuestion = 0;
  std::int32_t m_DateType = 0;
  std::int32_t m_QuestionClassID = 0;
  std::string m_Versions;
  std::string m_UserData;
  std::int32_t m_IsDevelopLevels = 0;
  // A plain integer cannot hold Null, so an empty column and a stored 0 look alike here. The ADO
  // reader therefore asks the recordset separately whether this column and DeletionWaveID are
  // Null.
  std::int32_t m_AppearanceVolumeID = 0;
  std::int32_t m_DeletionWaveID = 0;
  std::int32_t m_IsVisibleInAnalyse = 0;
  void Exchange(CFieldExchange& fx, const CTideVersionUtils& version);
  static int FieldCount(const CTideVersionUtils& version);
};

// Keyed by question and volume together: a question has at most one matching row in each volume.
struct SQuestionMatchingsRow {
  std::int32_t m_QuestionID = 0;
  std::int32_t m_VolumeID = 0;
  std::string m_SourceID;
  std::int32_t m_StartVolumeID = 0;
  std::int32_t m_EndVolumeID = 0;
  void Exchange(CFieldExchange& fx);
};

struct SQuestionClassesRow {
  std::int32_t m_QuestionClassID = 0;
  std::string m_Caption;
  void Exchange(CFieldExchange& fx);
};

struct SQuestionCaptionsRow {
  std::int32_t m_QuestionID = 0;
  std::int32_t m_LanguageID = 0;
  std::string m_LongCaption;
  std::string m_ShortCaption;
  void Exchange(CFieldExchange& fx);
};

struct SModalitiesRow {
  std::int32_t m_ModalityID = 0;
  std::int32_t m_QuestionID = 0;
  std::int32_t m_IsDeleted = 0;
  std::int32_t m_ModalityOrder = 0;
  double m_Value = 0;
  std::string m_EntryCode;
  std::int32_t m_IsExclusive = 0;
  std::int32_t m_RotationBehaviour = 0;
  std::string m_Versions;
  std::string m_UserData;
  std::int32_t m_AppearanceVolumeID = 0;
  std::int32_t m_DeletionWaveID = 0;
  // 16 bits wide to match its Integer column; the other whole numbers of the row are 32 bits wide.
  std::int16_t m_BaseType = 0;
  void Exchange(CFieldExchange& fx, const CTideVersionUtils& version);
  static int FieldCount(const CTideVersionUtils& version);
};

struct SModalityMatchingsRow {
  std::int32_t m_ModalityID = 0;
  std::int32_t m_QuestionID = 0;
  std::int32_t m_VolumeID = 0;
  std::string m_ModalitySourceID;
  std::int32_t m_StartVolumeID = 0;
  std::int32_t m_EndVolumeID = 0;
  void Exchange(CFieldExchange& fx);
};

// The key is modality plus language. The question ID is carried along but is not part of the key.
struct SModalityCaptionsRow {
  std::int32_t m_ModalityID = 0;
  std::int32_t m_QuestionID = 0;
  std::int32_t m_LanguageID = 0;
  std::string m_ShortCaption;
  void Exchange(CFieldExchange& fx);
};

struct SLanguagesRow {
  std::int32_t m_LanguageID = 0;
  std::int32_t m_IsDefault = 0;
  std::string m_LanguageName;
  void Exchange(CFieldExchange& fx);
};

struct SVersionsRow {
  std::int32_t m_VersionID = 0;
  std::string m_LongCaption;
  std::string m_ShortCaption;
  void Exchange(CFieldExchange& fx);
};

// One master and child pair, which can occur once. The row goes by cascade when either modality or
// the merge volume is deleted.
struct SModalityMergingsRow {
  std::int32_t m_MasterModalityID = 0;
  std::int32_t m_ChildModalityID = 0;
  std::int32_t m_MergeVolumeID = 0;
  void Exchange(CFieldExchange& fx);
};

}  // namespace tide
