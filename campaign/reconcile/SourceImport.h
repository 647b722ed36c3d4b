// Reading a volume's source questionnaire and bringing its languages,
// classes and versions into the campaign, with the identifier and entry-code
// rules of the items made from a source.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CQuestionnaire;

namespace nuvra_wave {
class CCampaign;
class CLanguage;
class CQuestion;
class CQuestionClass;
class CVersion;
class VolumeSourceInfo;
}  // namespace nuvra_wave

namespace tide {

inline constexpr std::int32_t kOpenEnd = 999999999;
inline constexpr std::int32_t kFirstClashQuestionID = 10000;
inline constexpr std::int32_t kFirstClashModalityID = 100000;

// What importing a volume's source added or replaced, for undo. Lists
// objects the campaign owns; the maps keep the first value recorded.
struct SSourceImportRecord {
  std::vector<nuvra_wave::CLanguage*> addedLanguages;
  std::vector<nuvra_wave::CQuestionClass*> addedQuestionClasses;
  std::map<std::int32_t, std::string> oldQuestionClassCaptions;
  std::vector<nuvra_wave::CVersion*> addedVersions;
  std::map<std::int32_t, std::string> oldVersionLongCaptions, oldVersionShortCaptions;
};

// The source file is handed to the questionnaire reader as a path: a ";"
// or "data source=" in it stays part of the name. A non-zero kind (not a
// questionnaire file) reads nothing.
bool ReadQuestionnaireFile(CQuestionnaire& questionnaire, const std::string& path,
                           std::int32_t sourceKind, int databaseType, std::uint16_t language);
bool ReadQuestionnaireIfEmpty(CQuestionnaire& questionnaire, const std::string& path,
                              std::int32_t sourceKind, int databaseType, std::uint16_t language);
bool ReadVolumeSource(CQuestionnaire& questionnaire, const nuvra_wave::VolumeSourceInfo& info,
                      std::int32_t sourceType, int databaseType, std::uint16_t language);

// Records may be null.
void ImportSourceLanguages(nuvra_wave::CCampaign& campaign, const CQuestionnaire& questionnaire,
                           SSourceImportRecord* record);
void ImportSourceQuestionClasses(nuvra_wave::CCampaign& campaign,
                                 const CQuestionnaire& questionnaire, SSourceImportRecord* record);
void ImportSourceVersions(nuvra_wave::CCampaign& campaign, const CQuestionnaire& questionnaire,
                          SSourceImportRecord* record);

// The identifier a question (response) made from a source item gets.
std::int32_t SourceQuestionID(const nuvra_wave::CCampaign& campaign, std::int32_t sourceID,
                              bool keepSourceIds);
std::int32_t SourceModalityID(const nuvra_wave::CCampaign& campaign, std::int32_t sourceID,
                              bool keepSourceIds);
// The source's entry code, or the first generated code that the question's
// responses do not already use (ignoring case).
std::string SourceEntryCode(const nuvra_wave::CQuestion& question, const std::string& sourceCode);
// "1;2;5"
std::string VersionListText(const std::vector<std::int32_t>& versions);

}  // namespace tide
