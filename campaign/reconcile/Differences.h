// How a matched campaign question or response has drifted from its source
// item: the compared properties, their rules and texts, the difference
// records, and the per-wave cache that keeps them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "campaign/shell/WaveAppCore.h"

class CModalite;
// Two distinct types share the name CQuestion: this global one is the source question,
// nuvra_wave::CQuestion the campaign's. Inside tide a bare CQuestion would mean this one, so the
// declarations below qualify both.
class CQuestion;

namespace nuvra_wave {
class CCampaign;
class CModality;
class CQuestion;
}  // namespace nuvra_wave

namespace tide {

class CQuestionDiffsOptions;
class CModalityDiffsOptions;

// Carries no data: the record's presence alone says that a property differs. The virtual
// destructor makes the type polymorphic, so a record held as DiffInfoPtr can be told at run time
// from a CCaptionDiffInfo by a dynamic cast.
class CDiffInfo {
 public:
  virtual ~CDiffInfo() = default;
};

// Adds the language of the caption that differs, because one caption property can differ in
// several languages and each then needs its own record.
class CCaptionDiffInfo : public CDiffInfo {
 public:
  explicit CCaptionDiffInfo(std::int32_t languageID) : LanguageID(languageID) {}
  std::int32_t LanguageID;
};

using DiffInfoPtr = std::shared_ptr<CDiffInfo>;
using DiffInfoMultimap = std::multimap<std::int32_t, DiffInfoPtr>;

// Empty when the record is a plain difference.
std::shared_ptr<CCaptionDiffInfo> CastToCaptionDiffInfo(const DiffInfoPtr& record);

// What the comparisons read of the application: the options in force, the
// language settings and the two compare languages.
struct SDiffsContext {
  // The three pointers are borrowed: the context deletes nothing, so the campaign and the options
  // must outlive each comparison that reads them.
  const nuvra_wave::CCampaign* campaign = nullptr;
  const CQuestionDiffsOptions* questionOptions = nullptr;  // none: every property on
  const CModalityDiffsOptions* modalityOptions = nullptr;  // none: every property off
  bool compareCaptionsInDefaultLangOnly = false;
  std::int32_t campaignCompareLanguage = 0;
  std::int32_t sourceCompareLanguage = 0;
};

// The seven properties of each kind never compared.
bool IsQuestionDiffPropertyExcluded(int index);
bool IsModalityDiffPropertyExcluded(int index);

bool CompareQuestionProperties(const SDiffsContext& context, const nuvra_wave::CQuestion& campaignQuestion,
                               const ::CQuestion& sourceQuestion, DiffInfoMultimap& diffs);
bool CompareModalityProperties(const SDiffsContext& context, const nuvra_wave::CModality& campaignResponse,
                               const CModalite& sourceResponse, DiffInfoMultimap& diffs);

std::string GetQuestionLanguagePropertyName(const nuvra_wave::CCampaign& campaign, int index,
                                            std::int32_t languageID);
std::string GetModalityLanguagePropertyName(const nuvra_wave::CCampaign& campaign, int index,
                                            std::int32_t languageID);

std::string GetRotationBehaviourText(std::int32_t value);
std::string GetBaseTypeText(std::int32_t value);
bool GetQuestionPropertyText(const SDiffsContext& context, const nuvra_wave::CQuestion& question, int index,
                             std::string& text);
bool GetQuestionPropertyTextAt(const SDiffsContext& context, std::int32_t waveID, std::int32_t volumeID,
                               const nuvra_wave::CQuestion& question, int index, std::string& text);
bool GetSourceQuestionPropertyText(const SDiffsContext& context, const ::CQuestion& question, int index,
                                   std::string& text);
bool GetModalityPropertyText(const SDiffsContext& context, const nuvra_wave::CModality& response, int index,
                             std::string& text, bool describe);
bool GetSourceResponsePropertyText(const SDiffsContext& context, const CModalite& response, int index,
                                   std::string& text, bool describe);

int CountQuestionModalitiesAt(const nuvra_wave::CCampaign& campaign, std::int32_t waveID, std::int32_t volumeID,
                              const nuvra_wave::CQuestion& question);
int GetSourceResponseCount(const ::CQuestion* question);
bool HaveSameResponseCount(const nuvra_wave::CCampaign& campaign, std::int32_t waveID, std::int32_t volumeID,
                           const nuvra_wave::CQuestion& campaignQuestion, const ::CQuestion& sourceQuestion);

// ---- The cache ----

using QuestionDiffKey = std::pair<std::int32_t, std::int32_t>;  // QuestionID, VolumeID
using PropertyDiff = std::pair<std::int32_t, DiffInfoPtr>;

// Holds the differences of one wave together with the marks that say what to compute again. The
// cursors point into this object's own maps, so a copied entry would carry cursors into the
// source's maps.
class CampaignDiffsWaveEntry {
 public:
  // Pairs sort by QuestionID first, then VolumeID: (5, 1), (5, 2), (6, 1). The volumes of one
  // question therefore stand next to each other, and a key can repeat, once for each recorded
  // difference.
  std::multimap<QuestionDiffKey, PropertyDiff> questionDiffs;
  std::multimap<std::int32_t, PropertyDiff> modalityDiffs;  // by ModalityID
  std::set<std::int32_t> questionsToRecompute;
  // True from construction, so a new entry asks for a full pass before its empty maps can be taken
  // to mean that nothing differs.
  bool needsFullPass = true;

  void Clear();
  // The set stores an ID once, so a single ClearQuestionDirty undoes any number of marks.
  void MarkQuestionDirty(std::int32_t questionID) { questionsToRecompute.insert(questionID); }
  bool IsQuestionDirty(std::int32_t questionID) const { return questionsToRecompute.count(questionID) != 0; }
  void ClearQuestionDirty(std::int32_t questionID) { questionsToRecompute.erase(questionID); }
  void EraseQuestionDiff(std::int32_t questionID, std::int32_t volumeID, std::int32_t propertyIndex);
  bool FirstQuestionDiff(QuestionDiffKey& key, std::int32_t& propertyIndex);
  bool NextQuestionDiff(QuestionDiffKey& key, std::int32_t& propertyIndex);
  bool FirstModalityDiff(std::int32_t& modalityID, std::int32_t& propertyIndex);
  bool NextModalityDiff(std::int32_t& modalityID, std::int32_t& propertyIndex);

 private:
  // One cursor for each map, so an entry supports a single walk over each map at a time.
  // Default-constructed, an iterator belongs to no map and must get a position before it is
  // compared or advanced. Erasing the element it points to invalidates it; inserts and other
  // erasures do not.
  std::multimap<QuestionDiffKey, PropertyDiff>::const_iterator m_questionCursor;
  std::multimap<std::int32_t, PropertyDiff>::const_iterator m_modalityCursor;
};

// The application's differences cache of one campaign.
class CWaveDiffsCache : public CCampaignDiffsCache {
 public:
  explicit CWaveDiffsCache(const nuvra_wave::CCampaign* campaign) : m_campaign(campaign) {}
  ~CWaveDiffsCache() override = default;
  void InvalidateFromWave(const nuvra_wave::CWave* wave) override;

  // The entry stays owned by m_entries: the pointer is dead once that wave's unique_ptr is erased
  // or replaced, so do not keep it across an invalidation.
  CampaignDiffsWaveEntry* GetWaveEntry(std::int32_t waveID, bool create);
  CampaignDiffsWaveEntry& ResetWaveEntry(std::int32_t waveID);
  void InvalidateItem(std::int32_t waveID, std::int32_t questionID);
  void InvalidateFromWave(std::int32_t waveID);
  // The map is read-only to callers, but constness does not pass through unique_ptr, so they can
  // still change the entries.
  const std::map<std::int32_t, std::unique_ptr<CampaignDiffsWaveEntry>>& Entries() const { return m_entries; }

 private:
  bool Touches(std::int32_t waveID, std::int32_t entryWave) const;

  std::map<std::int32_t, std::unique_ptr<CampaignDiffsWaveEntry>> m_entries;
  // Borrowed, so the campaign must stay alive for as long as the cache reads it.
  const nuvra_wave::CCampaign* m_campaign;
};

bool CollectQuestionDiffs(const SDiffsContext& context, const nuvra_wave::CQuestion& campaignQuestion,
                          const ::CQuestion& sourceQuestion, std::int32_t volumeID, CampaignDiffsWaveEntry& entry);
bool CollectModalityDiffs(const SDiffsContext& context, const nuvra_wave::CModality& campaignResponse,
                          const CModalite& sourceResponse, CampaignDiffsWaveEntry& entry);
// Takes the entry as const, so it cannot call the First and Next methods or move their cursors.
void CollectQuestionDiffsByProperty(const CampaignDiffsWaveEntry& entry, const QuestionDiffKey& key,
                                    DiffInfoMultimap& out);
void CollectModalityDiffsByProperty(const CampaignDiffsWaveEntry& entry, std::int32_t modalityID,
                                    DiffInfoMultimap& out);

}  // namespace tide
