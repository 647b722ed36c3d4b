// Reading a volume's source questionnaire and bringing its languages,
// classes and versions into the campaign, with the identifier and entry-code
// rules of the items made from a source.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CModalite;
class CQuestion;
class CQuestionnaire;

namespace nuvra_wave {
class CCampaign;
class CLanguage;
class CModality;
class CModalityCaption;
class CModalityMatching;
class CModalityMerging;
class CQuestion;
class CQuestionCaption;
class CQuestionClass;
class CQuestionMatching;
class CVersion;
class CVolume;
class VolumeSourceInfo;
struct SMergedSourceIds;
}  // namespace nuvra_wave

namespace platform::jet {
class Database;
}

namespace tide {

inline constexpr std::int32_t kOpenEnd = 999999999;
inline constexpr std::int32_t kFirstClashQuestionID = 10000;
inline constexpr std::int32_t kFirstClashModalityID = 100000;

// The table of a merged wave's questionnaire file that keeps its questions'
// and responses' ids in the last merged wave's source (ModalityID 0 on a
// question's row, both 0 on the row of the last merged wave's questionnaire
// file). Other programs ignore it.
inline constexpr const char* kMergedSourceIdsTable = "Tide Merged Source IDs";

// Writes that table into an open survey file; throws as the database does.
// The last wave's file is stored relative to `mergedFile` (the file's final
// name) where it can be, so the study can move as a whole.
void WriteMergedSourceIds(platform::jet::Database& db, const nuvra_wave::SMergedSourceIds& ids,
                          const std::string& mergedFile = {});
// True with `ids` when the file at `path` is a merged wave's (has the table);
// a file that cannot be read gives false. A relative last file is read
// against `path`'s folder.
bool ReadMergedSourceIds(const std::string& path, nuvra_wave::SMergedSourceIds& ids);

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
// Reads into the volume's own source questionnaire (made when missing)
// unless it already holds questions.
bool ReadVolumeSourceIfEmpty(nuvra_wave::CVolume& volume, int databaseType,
                             std::uint16_t language);

// The first item of a source questionnaire, in its list order, that Tide
// cannot tell apart from another: two questions sharing one code, or two
// responses of one question; a negative code (Tide's own items, the Wave
// question's -1 among them, carry those); a code above kHighestSourceCode;
// a question without a shortcut. Such a source is refused.
struct SRefusedSourceItem {
  enum Kind {
    kNone,
    kQuestionCode,
    kResponseCode,
    kNegativeQuestion,
    kNegativeResponse,
    kNoShortcut,
    kLargeQuestion,
    kLargeResponse
  };
  Kind kind = kNone;
  std::string first, second;   // the question's shortcut; the other question's for kQuestionCode
  std::int32_t code = 0;       // the offending code (the question's for kNoShortcut)
  bool Found() const { return kind != kNone; }
};
SRefusedSourceItem FindRefusedSourceItem(const CQuestionnaire& questionnaire);
// A merge of waves moves a source's codes that match no campaign item by
// kMergeShift, out of the campaign's range; a larger code would not fit
// in 32 bits once moved, so it is refused when the source is read.
inline constexpr std::int32_t kMergeShift = 1'000'000'000;
inline constexpr std::int32_t kHighestSourceCode = 2'147'483'647 - kMergeShift;
inline constexpr unsigned IDS_DUPLICATE_QUESTION_CODE = 65270;
inline constexpr unsigned IDS_DUPLICATE_RESPONSE_CODE = 65271;
inline constexpr unsigned IDS_NEGATIVE_QUESTION_CODE = 65275;
inline constexpr unsigned IDS_NEGATIVE_RESPONSE_CODE = 65276;
inline constexpr unsigned IDS_EMPTY_SOURCE_SHORTCUT = 65277;
inline constexpr unsigned IDS_LARGE_QUESTION_CODE = 65280;
inline constexpr unsigned IDS_LARGE_RESPONSE_CODE = 65281;
// The message that refuses the source file, naming it and its first
// offending item; empty when it has none.
std::string RefusedSourceText(const std::string& source, const CQuestionnaire& questionnaire);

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

// Per-language captions from a source item. Only captions the item took are
// listed in `created` (may be null); the Missing variants skip a language
// the item already has a caption in, even an empty one.
void CopyQuestionCaptions(nuvra_wave::CQuestion& question, const ::CQuestion& source,
                          std::vector<nuvra_wave::CQuestionCaption*>* created);
void CopyMissingQuestionCaptions(nuvra_wave::CQuestion& question, const ::CQuestion& source,
                                 std::vector<nuvra_wave::CQuestionCaption*>* created);
void CopyResponseCaptions(const nuvra_wave::CQuestion& question, nuvra_wave::CModality& response,
                          const ::CModalite& source,
                          std::vector<nuvra_wave::CModalityCaption*>* created);
void CopyMissingResponseCaptions(const nuvra_wave::CQuestion& question,
                                 nuvra_wave::CModality& response, const ::CModalite& source,
                                 std::vector<nuvra_wave::CModalityCaption*>* created);

// Factories: every item made here is open-ended (DeletionWaveID or
// EndVolumeID kOpenEnd). The caller owns the result until it adds it to the
// model. An order (indent) of -1 asks for the default.
std::unique_ptr<nuvra_wave::CQuestion> NewCampaignQuestion(const nuvra_wave::CCampaign& campaign,
                                                           const nuvra_wave::CVolume* volume,
                                                           const std::string& shortcut,
                                                           std::int32_t order);
std::unique_ptr<nuvra_wave::CLanguage> NewCampaignLanguage(std::int32_t languageID,
                                                           bool isDefault,
                                                           const std::string& name,
                                                           const std::string& abbreviation);
std::unique_ptr<nuvra_wave::CQuestion> NewQuestionFromSource(const nuvra_wave::CCampaign& campaign,
                                                             const nuvra_wave::CVolume& volume,
                                                             const ::CQuestion& source,
                                                             std::int32_t order,
                                                             bool keepSourceIds,
                                                             std::int32_t indent);
std::unique_ptr<nuvra_wave::CModality> NewModalityFromSource(const nuvra_wave::CCampaign& campaign,
                                                             const nuvra_wave::CVolume& volume,
                                                             const nuvra_wave::CQuestion& question,
                                                             const ::CModalite& source,
                                                             std::int32_t order,
                                                             bool keepSourceIds);
std::unique_ptr<nuvra_wave::CQuestionCaption> NewQuestionCaption(std::int32_t questionID,
                                                                 std::int32_t languageID,
                                                                 const std::string& shortCaption,
                                                                 const std::string& longCaption);
std::unique_ptr<nuvra_wave::CModalityCaption> NewModalityCaption(std::int32_t questionID,
                                                                 std::int32_t modalityID,
                                                                 std::int32_t languageID,
                                                                 const std::string& shortCaption);
std::unique_ptr<nuvra_wave::CQuestionMatching> NewQuestionMatching(
    std::int32_t questionID, const std::string& sourceIDText, const nuvra_wave::CVolume& volume);
std::unique_ptr<nuvra_wave::CModalityMatching> NewModalityMatching(
    std::int32_t modalityID, const std::string& sourceIDText, const nuvra_wave::CVolume& volume,
    const nuvra_wave::CQuestion& question);
std::unique_ptr<nuvra_wave::CModalityMerging> NewModalityMerging(
    const nuvra_wave::CModality& master, const nuvra_wave::CModality& child,
    const nuvra_wave::CVolume& volume);

}  // namespace tide
