#include "campaign/reconcile/SourceImport.h"

#include <charconv>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/VolumeSourceInfo.h"
#include "nuvcmn/Language.h"
#include "nuvcmn/QuestionClass.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Version.h"

namespace tide {

bool ReadQuestionnaireFile(CQuestionnaire& questionnaire, const std::string& path,
                           std::int32_t sourceKind, int databaseType, std::uint16_t language) {
  if (sourceKind != 0) return false;
  // Type 3 asks the reader to take the path out of a connection text; we
  // never build one, so the path goes as a plain path.
  const int type = databaseType == 3 ? 1 : databaseType;
  if (!questionnaire.Read(path, true, true, false, false, false, type, language, true))
    return false;
  questionnaire.PreparerSaisie();
  return true;
}

bool ReadQuestionnaireIfEmpty(CQuestionnaire& questionnaire, const std::string& path,
                              std::int32_t sourceKind, int databaseType, std::uint16_t language) {
  if (questionnaire.GetNbreQuestion() > 0) return true;
  return ReadQuestionnaireFile(questionnaire, path, sourceKind, databaseType, language);
}

bool ReadVolumeSource(CQuestionnaire& questionnaire, const nuvra_wave::VolumeSourceInfo& info,
                      std::int32_t sourceType, int databaseType, std::uint16_t language) {
  if (info.SourceStorageType != nuvra_wave::VolumeSourceInfo::kStorageFile || sourceType != 0)
    return false;
  return ReadQuestionnaireFile(questionnaire, info.SourceString, 0, databaseType, language);
}

void ImportSourceLanguages(nuvra_wave::CCampaign& campaign, const CQuestionnaire& questionnaire,
                           SSourceImportRecord* record) {
  for (int i = 0; i < questionnaire.GetLanguageCount(); ++i) {
    const ::CLanguage& source = questionnaire.GetLanguage(i);
    const auto id = static_cast<std::int32_t>(source.GetId());
    if (campaign.FindLanguage(id)) continue;
    auto language = std::make_unique<nuvra_wave::CLanguage>();
    language->LanguageID = id;
    language->IsDefault = 0;
    language->LanguageName = source.GetName();
    language->Abbreviation = source.GetAbbreviation();
    nuvra_wave::CLanguage* added = language.get();
    campaign.AddLanguage(std::move(language));
    if (record) record->addedLanguages.push_back(added);
  }
}

void ImportSourceQuestionClasses(nuvra_wave::CCampaign& campaign,
                                 const CQuestionnaire& questionnaire, SSourceImportRecord* record) {
  for (int i = 0; i < questionnaire.GetQuestionClassCount(); ++i) {
    const ::CQuestionClass& source = questionnaire.GetQuestionClass(i);
    if (nuvra_wave::CQuestionClass* existing = campaign.FindQuestionClass(source.GetId())) {
      if (record) record->oldQuestionClassCaptions.emplace(source.GetId(), existing->Caption);
      existing->Caption = source.GetCaption();
      continue;
    }
    auto added = std::make_unique<nuvra_wave::CQuestionClass>();
    added->QuestionClassID = source.GetId();
    added->Caption = source.GetCaption();
    nuvra_wave::CQuestionClass* kept = added.get();
    campaign.AddQuestionClass(std::move(added));
    if (record) record->addedQuestionClasses.push_back(kept);
  }
}

void ImportSourceVersions(nuvra_wave::CCampaign& campaign, const CQuestionnaire& questionnaire,
                          SSourceImportRecord* record) {
  for (int i = 0; i < questionnaire.GetVersionCount(); ++i) {
    const ::CVersion& source = questionnaire.GetVersion(i);
    if (nuvra_wave::CVersion* existing = campaign.FindVersion(source.GetId())) {
      if (record) {
        record->oldVersionLongCaptions.emplace(source.GetId(), existing->LongCaption);
        record->oldVersionShortCaptions.emplace(source.GetId(), existing->ShortCaption);
      }
      existing->LongCaption = source.GetLongCaption();
      existing->ShortCaption = source.GetShortCaption();
      continue;
    }
    auto added = std::make_unique<nuvra_wave::CVersion>();
    added->VersionID = source.GetId();
    added->LongCaption = source.GetLongCaption();
    added->ShortCaption = source.GetShortCaption();
    nuvra_wave::CVersion* kept = added.get();
    campaign.AddVersion(std::move(added));
    if (record) record->addedVersions.push_back(kept);
  }
}

std::int32_t SourceQuestionID(const nuvra_wave::CCampaign& campaign, std::int32_t sourceID,
                              bool keepSourceIds) {
  if (!keepSourceIds) return campaign.MaxQuestionID + 1;
  // 1 is the Wave question's.
  if (sourceID != 1 && !campaign.FindQuestion(sourceID)) return sourceID;
  std::int32_t id = kFirstClashQuestionID;
  while (campaign.FindQuestion(id)) ++id;
  return id;
}

std::int32_t SourceModalityID(const nuvra_wave::CCampaign& campaign, std::int32_t sourceID,
                              bool keepSourceIds) {
  if (!keepSourceIds) return campaign.MaxModalityID + 1;
  if (!campaign.FindModality(sourceID)) return sourceID;
  std::int32_t id = kFirstClashModalityID;
  while (campaign.FindModality(id)) ++id;
  return id;
}

std::string SourceEntryCode(const nuvra_wave::CQuestion& question, const std::string& sourceCode) {
  auto used = [&](const std::string& code) {
    for (const nuvra_wave::CModality* m : question.Modalities)
      if (nuvra_wave::EqualsNoCase(m->EntryCode, code)) return true;
    return false;
  };
  const int count = static_cast<int>(question.Modalities.size());
  int widthBase = count + (question.IsDontKnow ? 1 : 0) + (question.IsSemiOpen ? 1 : 0);
  int width = 0;
  for (int v = widthBase; v > 0; v /= 10) ++width;
  if (width == 0) width = 1;
  std::string code = sourceCode;
  for (int n = count + 1; !code.empty() && used(code); ++n) {
    std::string digits = std::to_string(n + 1);
    code = std::string(digits.size() < static_cast<std::size_t>(width)
                           ? static_cast<std::size_t>(width) - digits.size()
                           : 0,
                       '0') +
           digits;
  }
  return code;
}

std::string VersionListText(const std::vector<std::int32_t>& versions) {
  std::string text;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    if (i) text += ';';
    text += std::to_string(versions[i]);
  }
  return text;
}

}  // namespace tide
