// The reconciliation engine: question and response matching of a volume's
// source against the campaign, the checks of inherited matchings, the
// application of the matches and the driver that reconciles a wave and
// writes its report. Headless; the progress window and the message about an
// unreadable source go through the context and platform/ui.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "campaign/reconcile/CaptionSimilarity.h"
#include "campaign/reconcile/ReconciliationRecord.h"

class CModalite;
class CQuestion;
class CQuestionnaire;

namespace nuvra_wave {
class CCampaign;
class CCaptionLibrary;
class CModality;
class CQuestion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

class CProgressSink;
class CWaveAppCore;

// The letters of the unattended run's /A, /I and /X options: what a run
// without a user may do.
struct SUnattendedOptions {
  bool addQuestions = false, addResponses = false;        // /A:Q, /A:R
  bool ignoreQuestions = false, ignoreResponses = false;  // /I:Q, /I:R
  bool breakQuestions = false, breakResponses = false;    // /X:Q, /X:R
  std::string commandLine;
  bool createdCampaignFile = false;
  std::string campaignPath;
};

struct SReconcileSettings {
  SNGramSettings ngram;
  int checkQuesTypeForMatches = 1;
  int allowEquivalentLoopTypes = 1;
  bool createReport = true;  // "Create a report for each reconciliation"
};

// What the engine reads of the application.
struct SReconcileContext {
  nuvra_wave::CCampaign* campaign = nullptr;
  SReconcileSettings settings;
  std::int32_t programLanguage = 1033;
  std::vector<const nuvra_wave::CCaptionLibrary*> captionLibraries;
  // Opens the progress window of an interactive run; none: no window.
  std::function<std::unique_ptr<CProgressSink>(const std::string& title,
                                               const std::string& text, int upper)>
      openProgress;
  // The run's end time for the report title; none: the local time.
  std::function<std::string()> timeText;
};

inline constexpr int kProgressUpper = 10000;

// The reconciliation's progress window, as an interactive run opens it
// (range kProgressUpper); null without context.openProgress.
std::unique_ptr<CProgressSink> OpenReconcileProgress(const SReconcileContext& context);

// The context of the application's open campaign: its settings, language
// and progress window.
SReconcileContext MakeReconcileContext(CWaveAppCore& core);

// ---- Question matching ----
std::string MatchQuestions(const SReconcileContext& context, nuvra_wave::CVolume& volume,
                           std::int32_t waveID, bool unmatchedOnly, bool addNoNewQuestions,
                           const std::set<std::int32_t>& selectedSourceIDs,
                           bool useCaptionLibraries);
bool QuestionTypesCompatible(const SReconcileSettings& settings,
                             const nuvra_wave::CQuestion& campaignQuestion,
                             const ::CQuestion& sourceQuestion);
// Loop depths of every campaign question (by position) and every source
// question (by position), each computed once.
std::vector<int> CampaignLoopDepths(const nuvra_wave::CCampaign& campaign);
std::vector<int> SourceLoopDepths(const CQuestionnaire& questionnaire);
// The source question the campaign question should match in the volume,
// by exact comparisons; false when none.
bool RematchQuestion(const SReconcileContext& context, nuvra_wave::CVolume& volume,
                     nuvra_wave::CQuestion& question, std::string& sourceIDText);

// ---- Response matching ----
std::string MatchResponses(const SReconcileContext& context, nuvra_wave::CVolume& volume,
                           nuvra_wave::CQuestion& question, const ::CQuestion& sourceQuestion,
                           std::int32_t waveID, bool useCaptionLibraries);
bool RematchResponse(const SReconcileContext& context, nuvra_wave::CVolume& volume,
                     nuvra_wave::CQuestion& question, const nuvra_wave::CModality& response,
                     std::string& sourceIDText, const ::CQuestion& sourceQuestion);
// The campaign entry code of the response at `position` (its own, else the
// padded position).
std::string CampaignEntryKey(const nuvra_wave::CQuestion& question, int position);
void MeasureSourceLikeness(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CVolume& volume,
                           const CQuestionnaire& source, float& relativeSize,
                           float& relativeSimilarity);

// ---- Ancestor values ----
bool UsesAncestorValues(const nuvra_wave::CVolume& volume);
// The ancestor's source is read, in `language`, when it holds no questions.
const ::CQuestion* GetAncestorSourceQuestion(nuvra_wave::CVolume& volume, std::int32_t questionID,
                                             std::int32_t language = 1033);
const ::CModalite* GetAncestorSourceResponse(nuvra_wave::CVolume& volume, std::int32_t questionID,
                                             std::int32_t modalityID, std::int32_t language = 1033);

// ---- Placing new questions ----
void FindPlaceForNewQuestion(const nuvra_wave::CCampaign& campaign,
                             const nuvra_wave::CVolume& volume, const CQuestionnaire& source,
                             int sourcePosition, std::int32_t& order, std::int32_t& indent);

// ---- The driver ----
using ReconcileRecords = std::map<std::int32_t, std::unique_ptr<VolumeReconciliationRecord>>;

int CountEligibleVolumes(const nuvra_wave::CWave& wave, bool unmatchedOnly);
bool ReconcileWave(const SReconcileContext& context, std::int32_t waveID, ReconcileRecords& records,
                   std::string& reportText, bool useCaptionLibraries, bool interactive,
                   const SUnattendedOptions* unattended, std::atomic<int>* progressCounter, bool keepSourceIds,
                   bool unmatchedOnly);

// Writes the page as UTF-8 without a signature, atomically: an existing file
// is replaced only by a whole new one. False with the reason.
bool WriteTextFileUtf8(const std::string& text, const std::string& path,
                       std::string* error = nullptr);

// ---- Keys, indexes and candidate lists ----
bool QuestionHasResponses(const nuvra_wave::CQuestion& question);
bool SourceQuestionHasResponses(const ::CQuestion& question);
// Position of the response in its question's list; -1 when absent.
int GetModalityPosition(const nuvra_wave::CQuestion& question, const nuvra_wave::CModality& response);
// Each clears its map first; a repeated identifier keeps its first position.
void BuildSourceQuestionIndex(const CQuestionnaire& source, std::map<std::string, int>& index);
void BuildSourceModalityIndex(const ::CQuestion& source, std::map<std::string, int>& index);
void BuildModalityPositionIndex(const nuvra_wave::CQuestion& question,
                                std::map<std::int32_t, int>& index);
void BuildLanguagePositionIndex(const nuvra_wave::CCampaign& campaign,
                                std::map<std::int32_t, int>& index);
// The responses of the question alive at the wave (none for the Wave
// question); every source position.
void CollectUnmatchedCampaignResponses(const nuvra_wave::CCampaign& campaign,
                                       const nuvra_wave::CQuestion& question, std::int32_t waveID,
                                       std::set<int>& positions);
void CollectUnmatchedSourceResponses(const ::CQuestion& source, std::set<int>& positions);
// The compare languages chosen for the source, as ChooseCompareLanguages sets them.
void GetCompareLanguages(const nuvra_wave::CCampaign& campaign, const CQuestionnaire& source,
                         std::int32_t waveID, std::int32_t& campaignLanguage,
                         std::int32_t& sourceLanguage);

// Source positions ranked for one campaign item: visited from the highest
// score down while strictly above the threshold, the later-added first
// among equal scores.
class CandidateList {
 public:
  explicit CandidateList(float threshold = 0) : m_threshold(threshold) {}
  void Add(float score, int position) { m_entries.emplace(score, position); }
  bool First(int& position, float& score);
  bool Next(int& position, float& score);

 private:
  bool Give(int& position, float& score);
  float m_threshold;
  std::multimap<float, int> m_entries;
  std::multimap<float, int>::reverse_iterator m_cursor;
};

// ---- Repairs of inheriting volumes ----
struct SMatchingRepair {
  nuvra_wave::QuestionEnds questionBefore, questionAfter;
  nuvra_wave::ModalityEnds responseBefore, responseAfter;
  std::vector<nuvra_wave::CQuestionMatching*> removedQuestions;
  std::vector<nuvra_wave::CModalityMatching*> removedResponses;
};
// Settles the matchings an inheriting volume holds of its own against those
// of `v` (same source: the inheritor's goes; other source: v's ends at v).
void RepairInheritorMatchingsBySource(nuvra_wave::CVolume& v, nuvra_wave::CVolume& inheritor,
                                      SMatchingRepair& repair);
// Cuts v's matchings that no longer fit the inheritor's source.
void CheckInheritorMatchings(nuvra_wave::CCampaign& campaign, const SNGramSettings& settings,
                             nuvra_wave::CVolume& v, nuvra_wave::CVolume& inheritor,
                             SMatchingRepair& repair, bool checkQuestionFit,
                             bool checkResponseFit, const std::set<std::int32_t>* filter);

// The same for one question and its responses (the matching commands).
void RepairInheritorQuestionMatchingsBySource(nuvra_wave::CVolume& v, nuvra_wave::CVolume& inheritor,
                                              const nuvra_wave::CQuestion& question,
                                              SMatchingRepair& repair);
void CheckInheritorQuestionMatchings(nuvra_wave::CCampaign& campaign, const SNGramSettings& settings,
                                     nuvra_wave::CVolume& v, nuvra_wave::CVolume& inheritor,
                                     const nuvra_wave::CQuestion& question, SMatchingRepair& repair,
                                     bool checkQuestionFit, bool checkResponseFit);
int GetQuestionPosition(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CQuestion& question);
// Where an item is matched next after the volume: a question in the same
// wave or a later one, a response in a later wave only. -1 when none.
bool FindLaterQuestionMatchingStart(const nuvra_wave::CCampaign& campaign, std::int32_t questionID,
                                    std::int32_t volumeID, std::int32_t& startVolumeID);
bool FindLaterResponseMatchingStart(const nuvra_wave::CCampaign& campaign, std::int32_t modalityID,
                                    std::int32_t volumeID, std::int32_t& startVolumeID);
bool CanMergeModalities(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CVolume* volume,
                        std::int32_t first, std::int32_t second);
bool DoQuestionLifespansOverlap(const nuvra_wave::CCampaign& campaign, const nuvra_wave::CQuestion& a,
                                const nuvra_wave::CQuestion& b);

// ---- Undo and redo of one volume's record ----
// Copies out the keys of the record's added responses and response
// matchings, unless it holds them: the run that added them calls it while
// they are fresh, and Undo then reads the lists and not each object.
void TakeAddedKeys(VolumeReconciliationRecord& record);
// Puts the campaign back as before the run of `done`, filling `redo`.
void UndoVolumeRecord(nuvra_wave::CCampaign& campaign, std::int32_t volumeID,
                      VolumeReconciliationRecord& done, VolumeReconciliationRecord& redo);
void RedoVolumeRecord(nuvra_wave::CCampaign& campaign, std::int32_t volumeID,
                      VolumeReconciliationRecord& redo);

}  // namespace tide
