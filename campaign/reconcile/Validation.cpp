/*
 * Checks each reconciled volume's matchings against both the campaign and the volume's source
 * questionnaire, then turns the findings into an undoable-style command list or HTML reports.
 * ValidateCampaign spreads the waves over OpenMP threads, which collect into one shared
 * ValidationFindings under a lock per container. BuildCorrectionCommand and the report builders
 * read those findings afterwards, through the matching and volume pointers stored in them, so the
 * campaign must stay alive and unchanged in between. The progress counters of a run are paired
 * with functions that count the expected total beforehand. The checks for duplicate shortcuts and
 * for structural faults need no findings and can be called on their own.
 */
#include "campaign/reconcile/Validation.h"

#include <omp.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "campaign/commands/MetaCmd.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/ReportPage.h"
#include "campaign/reconcile/SourceImport.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CModality;
using nuvra_wave::CModalityMatching;
using nuvra_wave::CQuestion;
using nuvra_wave::CQuestionMatching;
using nuvra_wave::CVolume;
using nuvra_wave::CWave;

namespace {

// One lock per finding container; nothing else is locked.
struct SLocks {
  // A thread holds at most one of these at a time, just while it touches the container, so the
  // order in which containers are reached cannot deadlock. Campaign lookups run with no lock, so
  // nothing may alter the campaign's questions, responses or waves while the threads run.
  std::mutex unusable, languages, missingCampaignQuestions, missingSourceQuestions, deletedQuestions, loops,
      missingCampaignResponses, missingSourceResponses, deletedResponses;
};

// The deletion wave itself counts as deleted. With waves in the order 1, 2, 3 and a deletion in
// wave 2, the result is false for wave 1 and true for waves 2 and 3. The deletion wave is ignored
// unless the deleted flag is set.
bool DeletedBy(const CCampaign& campaign, std::int32_t isDeleted, std::int32_t deletionWave, std::int32_t wave) {
  return isDeleted && (deletionWave == wave || campaign.IsWaveBefore(deletionWave, wave));
}

// Each matching once. Threads meet it in any order, so the earliest volume
// keeps it (texts of the question pass first), whatever the thread count.
void RecordMissingResponse(const CCampaign& campaign, ValidationFindings& f, SMissingCampaignResponse found,
                           bool finalPass) {
  // The caller holds the missingCampaignResponses lock, as this search and the change after it
  // must be one step. Without that, two threads could both miss the matching and add it twice.
  for (auto& e : f.missingCampaignResponses) {
    if (e.matching != found.matching) continue;
    // If volume 7 reports a matching first and the earlier volume 5 reports it later, the entry is
    // replaced by that of volume 5. In the opposite order volume 7 changes nothing, so both runs
    // end with volume 5.
    const bool earlier = campaign.IsVolumeBefore(found.volume->VolumeID, e.volume->VolumeID);
    const bool sameVolume = found.volume == e.volume;
    // Within one volume the final pass never replaces an entry, as it has only "(Unknown)" texts
    // to offer and would lose the captions found through the question.
    if (earlier || (sameVolume && !finalPass && e.sourceCaption == "(Unknown)")) e = found;
    return;
  }
  f.missingCampaignResponses.push_back(std::move(found));
}

// Runs wholly on one thread for a given volume. It settles first whether the source can be read,
// then compares languages, question matchings and their response matchings, and last sweeps all
// response matchings for those the question loop did not reach. Cancelling is polled at each loop,
// so findings already recorded stay in f.
void ValidateVolume(SValidationProgress* progress, CCampaign& campaign, const std::vector<int>& campaignDepths,
                    CWave& wave, CVolume& v, ValidationFindings& f, SLocks& locks) {
  auto cancelled = [&] { return progress && progress->cancel.load(); };
  if (cancelled() || v.Status == CVolume::kStatusUnreconciled) return;
  // Only source type 0 has its source string tested as a file path; for other types a failure
  // shows up when the source is read.
  if (v.SourceType == 0 && !std::filesystem::exists(v.MetaData.SourceString)) {
    std::lock_guard lock(locks.unusable);
    // The value is the problem code that BuildUnusableVolumesReport turns into text: 0 for a
    // missing file, 1 for a source that could not be opened.
    f.unusableVolumes[&v] = 0;
    return;
  }
  // A volume whose source cannot be read stops here. Going on would list its matchings as lacking
  // a source question, and the correction would then break them.
  if (!ReadVolumeSourceIfEmpty(v, 3, static_cast<std::uint16_t>(campaign.DefaultLanguageID)) ||
      !v.SourceQuestionnaire) {
    std::lock_guard lock(locks.unusable);
    f.unusableVolumes[&v] = 1;
    return;
  }
  CQuestionnaire& source = *v.SourceQuestionnaire;
  for (int i = 0; i < source.GetLanguageCount(); ++i) {
    if (cancelled()) break;
    const ::CLanguage& language = source.GetLanguage(i);
    const auto id = static_cast<std::int32_t>(language.GetId());
    // The campaign is not changed by this, so a language found in several volumes gets here each
    // time; emplace keeps one entry per identifier.
    if (campaign.FindLanguage(id)) continue;
    std::lock_guard lock(locks.languages);
    f.newLanguages.emplace(id, SNewLanguage{id, false, language.GetName(), language.GetAbbreviation()});
  }
  // Indexed by the question's position in the source, the same index that FindQuestionById hands
  // back below.
  const std::vector<int> sourceDepths = SourceLoopDepths(source);
  std::set<CQuestionMatching*> questionMatchings;
  v.CollectQuestionMatchingsAt(v.VolumeID, questionMatchings);
  for (CQuestionMatching* qm : questionMatchings) {
    if (cancelled()) break;
    // Raised before the wave question is skipped, because CountQuestionMatchingsToValidate
    // includes that matching in its total too.
    if (progress) ++progress->counter;
    if (qm->QuestionID == nuvra_wave::kWaveQuestionID) continue;
    long sourceID = 0;
    int sourceIndex = -1;
    // A source identifier that is not a number is treated like one that is not in the source. The
    // index is set only by a successful search, so sourceIndex may be used only where sq is not
    // null.
    const bool sourceFound = ParseLong(qm->SourceID, sourceID) &&
                             source.FindQuestionById(static_cast<std::int32_t>(sourceID), sourceIndex);
    const ::CQuestion* sq = sourceFound ? &source.GetQuestion(sourceIndex) : nullptr;
    CQuestion* q = campaign.FindQuestion(qm->QuestionID);
    // There is no jump to the next matching here: the source side is still checked, so a matching
    // that lacks both ends is entered in both containers. BuildCorrectionCommand then removes it
    // and skips the break.
    if (!q) {
      std::lock_guard lock(locks.missingCampaignQuestions);
      f.missingCampaignQuestions.push_back({qm, &v, sq ? sq->GetShortcut() : std::string()});
    }
    if (!sq) {
      std::lock_guard lock(locks.missingSourceQuestions);
      f.missingSourceQuestions.emplace(qm, v.VolumeID);
      // Without a source question there are no source responses to compare with, so the response
      // matchings of this question get no source check. The last loop still tests their campaign
      // side.
      continue;
    }
    // The checks below need both questions. Response matchings under a missing campaign question
    // are left to the last loop.
    if (!q) continue;
    if (DeletedBy(campaign, q->IsDeleted, q->DeletionWaveID, wave.WaveID)) {
      std::lock_guard lock(locks.deletedQuestions);
      f.deletedQuestions.emplace(qm, v.VolumeID);
    }
    // QuestionIndex gives the position of the question, which is also its place in campaignDepths.
    // A question that is not in the index counts as depth 0, that is, outside any loop.
    auto position = campaign.QuestionIndex.find(q->QuestionID);
    const int campaignDepth = position == campaign.QuestionIndex.end() ? 0 : campaignDepths[position->second];
    if (campaignDepth != sourceDepths[sourceIndex]) {
      std::lock_guard lock(locks.loops);
      f.loopHierarchyMismatches.push_back({qm, &v, sq->GetShortcut()});
    }
    std::vector<CModalityMatching*> responses;
    v.GetQuestionModalityMatchingsAt(v.VolumeID, q->QuestionID, responses, true);
    for (CModalityMatching* rm : responses) {
      if (cancelled()) break;
      if (rm->ModalityID == 1) continue;
      long responseSource = 0;
      const CModalite* sr = nullptr;
      // The search runs through all responses without stopping, so if two had the same code the
      // last one would be taken. An identifier that is not a number leaves sr null and is reported
      // as a missing source response.
      if (ParseLong(rm->ModalitySourceID, responseSource))
        for (int k = 0; k < sq->GetNbreModalite(); ++k)
          if (sq->GetModalite(k).GetCode() == responseSource) sr = &sq->GetModalite(k);
      CModality* r = campaign.FindModality(rm->ModalityID);
      if (!r) {
        // Taken before RecordMissingResponse, which does no locking of its own.
        std::lock_guard lock(locks.missingCampaignResponses);
        RecordMissingResponse(campaign, f, {rm, &v, sr ? sr->GetShortCaption(source.GetDefaultLanguage()) : std::string(),
                                            sq->GetShortcut()}, false);
      }
      // For one volume a response matching is entered as deleted or as missing in the source, not
      // both. Over several volumes it can be in both containers, a case BuildCorrectionCommand has
      // to settle.
      if (sr) {
        if (r && DeletedBy(campaign, r->IsDeleted, r->DeletionWaveID, wave.WaveID)) {
          std::lock_guard lock(locks.deletedResponses);
          f.deletedResponses.emplace(rm, v.VolumeID);
        }
      } else {
        std::lock_guard lock(locks.missingSourceResponses);
        f.missingSourceResponses.emplace(rm, v.VolumeID);
      }
    }
  }
  // Catches response matchings that the loop above did not reach, for instance those whose
  // campaign question is gone. Those already recorded for this volume come by again, and
  // RecordMissingResponse leaves their texts alone.
  std::set<CModalityMatching*> all;
  v.CollectModalityMatchingsAt(v.VolumeID, all);
  for (CModalityMatching* rm : all) {
    if (campaign.FindModality(rm->ModalityID)) continue;
    std::lock_guard lock(locks.missingCampaignResponses);
    RecordMissingResponse(campaign, f, {rm, &v, "(Unknown)", "(Unknown)"}, true);
  }
}

}  // namespace

// Findings are added to what f already holds and the result judges the whole of f, so a fresh
// verdict needs an empty one. True means nothing at all was found, including the problems that no
// command corrects, such as unusable volumes and loop mismatches.
bool ValidateCampaign(SValidationProgress* progress, CCampaign& campaign, ValidationFindings& f, int threads) {
  SLocks locks;
  // Worked out once before the threads start; they share it read-only.
  const std::vector<int> campaignDepths = CampaignLoopDepths(campaign);
  const int waves = static_cast<int>(campaign.Waves.size());
  // hardware_concurrency may return 0 when the number is not known, hence the lower limit of 1.
  const int count = threads > 0 ? threads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // Waves are shared out statically; a wave's volumes stay on its thread.
#pragma omp parallel for schedule(static) num_threads(count)
  for (int w = 0; w < waves; ++w) {
    // An OpenMP loop cannot be left with break, so after a cancel the remaining waves are passed
    // over one by one.
    if (progress && progress->cancel.load()) continue;
    CWave& wave = *campaign.Waves[w];
    // Reading a source fills the volume object without a lock. Keeping the volumes of a wave on
    // one thread is what makes this possible, so a change to the way work is shared out has to
    // keep each volume on a single thread.
    for (const auto& volume : wave.Volumes)
      ValidateVolume(progress, campaign, campaignDepths, wave, *volume, f, locks);
  }
  // Runs after the parallel loop has ended, so waveOrderIsValid needs no lock. A cancelled run
  // gets here as well; its result then covers only what was examined, and the caller has to look
  // at the cancel flag to tell.
  f.waveOrderIsValid = CheckWaveResponseOrder(campaign);
  return f.missingCampaignQuestions.empty() && f.missingCampaignResponses.empty() &&
         f.missingSourceQuestions.empty() && f.missingSourceResponses.empty() && f.newLanguages.empty() &&
         f.unusableVolumes.empty() && f.deletedQuestions.empty() && f.deletedResponses.empty() &&
         f.loopHierarchyMismatches.empty() && f.waveOrderIsValid;
}

// Sorts the responses of the wave question and the waves that have volumes by their own order
// values, then compares them pair by pair. Only the sequence matters, not the values: waves
// ordered 10, 20, 30 fit responses ordered 1, 2, 3.
bool CheckWaveResponseOrder(const CCampaign& campaign) {
  const CQuestion* waveQuestion = campaign.FindQuestion(nuvra_wave::kWaveQuestionID);
  // Without a wave question the order is valid only for a campaign that has no volumes yet.
  if (!waveQuestion) return campaign.GetVolumeCount() == 0;
  // A copy of the pointers, so that sorting does not disturb the order in the campaign itself.
  std::vector<const CModality*> responses(waveQuestion->Modalities.begin(), waveQuestion->Modalities.end());
  std::stable_sort(responses.begin(), responses.end(),
                   [](const CModality* a, const CModality* b) { return a->ModalityOrder < b->ModalityOrder; });
  std::vector<const CWave*> waves;
  // A wave without volumes can have no response, since a response is tied to its wave through the
  // volume it appeared in. With waves A, B, C and B empty, two responses are expected, for A and
  // C.
  for (const auto& wave : campaign.Waves)
    if (!wave->Volumes.empty()) waves.push_back(wave.get());
  std::stable_sort(waves.begin(), waves.end(), [](const CWave* a, const CWave* b) { return a->WaveOrder < b->WaveOrder; });
  // Has to come before the loop, which uses the index of a wave to reach into responses.
  if (waves.size() != responses.size()) return false;
  for (std::size_t i = 0; i < waves.size(); ++i)
    if (campaign.FindWaveOfVolume(responses[i]->AppearanceVolumeID) != waves[i]) return false;
  return true;
}

// Gives the total for the progress counter of ValidateCampaign. Volumes that validation skips as
// unreconciled or unusable are included, so the counter may end below this number.
int CountQuestionMatchingsToValidate(const CCampaign& campaign) {
  int count = 0;
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes) {
      std::set<CQuestionMatching*> matchings;
      volume->CollectQuestionMatchingsAt(volume->VolumeID, matchings);
      count += static_cast<int>(matchings.size());
    }
  return count;
}

// Equals the amount by which BuildCorrectionCommand raises job.counter when it runs to its end.
// Unusable volumes, loop mismatches and the wave order are left out because that function does not
// count them; a new kind of correction has to be added in both places.
int CountCorrections(const CorrectionJob& job) {
  const ValidationFindings& f = *job.findings;
  return static_cast<int>(f.missingCampaignQuestions.size() + f.missingCampaignResponses.size() +
                          f.missingSourceQuestions.size() + f.missingSourceResponses.size() + f.newLanguages.size() +
                          f.deletedQuestions.size() + f.deletedResponses.size());
}

namespace {

// Folds the elements of a matching into one entry with its earliest volume and the number of
// elements. Found in volumes 7, 4 and 9, with 4 the earliest, a matching gives the pair (4, 3).
// The number keeps the progress right though only one command is made.
template <class Map>
std::map<typename Map::key_type, std::pair<std::int32_t, int>> EarliestVolumes(const CCampaign& c, const Map& map) {
  std::map<typename Map::key_type, std::pair<std::int32_t, int>> out;  // matching -> earliest volume, elements
  for (const auto& [m, volume] : map) {
    auto [it, added] = out.emplace(m, std::make_pair(volume, 0));
    // Earliest goes by the campaign's own order of volumes, not by the size of the identifiers.
    if (!added && c.IsVolumeBefore(volume, it->second.first)) it->second.first = volume;
    ++it->second.second;
  }
  return out;
}

}  // namespace

std::unique_ptr<CCmdVirtual> BuildCorrectionCommand(CorrectionJob& job) {
  CCampaign& c = *job.campaign;
  ValidationFindings& f = *job.findings;
  auto meta = std::make_unique<CMetaCmd>(0);
  // A matching seen in several volumes is removed once.
  std::set<const void*> removed;
  // The set holds plain addresses, so response and question matchings can share it.
  for (const auto& e : f.missingCampaignResponses) {
    if (removed.insert(e.matching).second)
      meta->AddCommand(std::make_unique<CCmdRemoveModalityMatching>(&c, e.matching));
    // Raised even when no command was added, since CountCorrections counts elements and not
    // commands.
    ++job.counter;
  }
  for (const auto& e : f.missingCampaignQuestions) {
    if (removed.insert(e.matching).second)
      meta->AddCommand(std::make_unique<CCmdRemoveQuestionMatching>(&c, e.matching));
    ++job.counter;
  }
  for (const auto& [id, language] : f.newLanguages) {
    meta->AddCommand(std::make_unique<CCmdAddLanguage>(&c, id, false, language.name, language.abbreviation));
    ++job.counter;
  }
  // Kept in a variable because the loop over deleted responses compares its volumes with these.
  const auto sourceResponses = EarliestVolumes(c, f.missingSourceResponses);
  for (const auto& [m, earliest] : sourceResponses) {
    // A matching already removed has nothing left to break.
    if (removed.count(m)) {
      job.counter += earliest.second;
      continue;
    }
    CModality* r = c.FindModality(m->ModalityID);
    CVolume* v = c.FindVolume(earliest.first);
    // Missing campaign responses were handled by the removals above, so a response that cannot be
    // found here means that the findings and the campaign no longer agree.
    if (!r || !v) return nullptr;
    // One break at the earliest volume stands for all the volumes in which the matching was found.
    meta->AddCommand(std::make_unique<CCmdBreakModMatching>(&c, v, r, m->ModalitySourceID));
    job.counter += earliest.second;
  }
  for (const auto& [m, earliest] : EarliestVolumes(c, f.deletedResponses)) {
    // The same matching may already have a break from the loop above. If that one is at volume 5,
    // a deletion found from volume 8 on adds nothing, while one found from volume 3 on needs a
    // further break at the earlier volume.
    auto already = sourceResponses.find(m);
    if (!removed.count(m) &&
        (already == sourceResponses.end() || c.IsVolumeBefore(earliest.first, already->second.first))) {
      CModality* r = c.FindModality(m->ModalityID);
      CVolume* v = c.FindVolume(earliest.first);
      if (!r || !v) return nullptr;
      meta->AddCommand(std::make_unique<CCmdBreakModMatching>(&c, v, r, m->ModalitySourceID));
    }
    job.counter += earliest.second;
  }
  // Question matchings follow the same scheme as the responses: a break for each missing source
  // question, then one for a deleted question unless an equal or earlier break exists.
  const auto sourceQuestions = EarliestVolumes(c, f.missingSourceQuestions);
  for (const auto& [m, earliest] : sourceQuestions) {
    if (removed.count(m)) {
      job.counter += earliest.second;
      continue;
    }
    CQuestion* q = c.FindQuestion(m->QuestionID);
    CVolume* v = c.FindVolume(earliest.first);
    if (!q || !v) return nullptr;
    meta->AddCommand(std::make_unique<CCmdBreakQuesMatching>(&c, v, q, m->SourceID));
    job.counter += earliest.second;
  }
  for (const auto& [m, earliest] : EarliestVolumes(c, f.deletedQuestions)) {
    auto already = sourceQuestions.find(m);
    // Strictly earlier is required, so a matching found by both checks at the same volume gets one
    // command.
    if (!removed.count(m) &&
        (already == sourceQuestions.end() || c.IsVolumeBefore(earliest.first, already->second.first))) {
      CQuestion* q = c.FindQuestion(m->QuestionID);
      CVolume* v = c.FindVolume(earliest.first);
      if (!q || !v) return nullptr;
      meta->AddCommand(std::make_unique<CCmdBreakQuesMatching>(&c, v, q, m->SourceID));
    }
    job.counter += earliest.second;
  }
  // Comes last in the list and has no share in job.counter, matching CountCorrections.
  if (!f.waveOrderIsValid) meta->AddCommand(std::make_unique<CCmdCorrectWaveModalityOrder>(&c));
  return meta;
}

// Groups the questions by exact shortcut, upper and lower case being different, and pairs those
// whose lifespans overlap. Two questions with one shortcut that never exist at the same time are
// not duplicates. The pointers stay owned by the campaign, so the result must not outlive it.
bool FindDuplicateQuestions(const CCampaign& campaign, std::multimap<CQuestion*, CQuestion*>& duplicates) {
  duplicates.clear();
  std::multimap<std::string, CQuestion*> byShortcut;
  for (const auto& q : campaign.Questions)
    if (q->QuestionID != nuvra_wave::kWaveQuestionID) byShortcut.emplace(q->Shortcut, q.get());
  for (auto it = byShortcut.begin(); it != byShortcut.end();) {
    auto end = byShortcut.upper_bound(it->first);
    // b starts after a, so each pair is entered once: three overlapping questions with the same
    // shortcut give the pairs 1-2, 1-3 and 2-3.
    for (auto a = it; a != end; ++a)
      for (auto b = std::next(a); b != end; ++b)
        if (DoQuestionLifespansOverlap(campaign, *a->second, *b->second)) duplicates.emplace(a->second, b->second);
    // Goes straight to the next shortcut, as the whole group has been paired.
    it = end;
  }
  return !duplicates.empty();
}

// ---- Reports ----

namespace {

// The singular text is chosen by n alone, whatever the number of volumes. A negative volumes means
// the text has one placeholder only.
std::string Count(const char* singular, const char* plural, std::size_t n, int volumes = -1) {
  std::string text = n == 1 ? singular : plural;
  auto fill = [&](int value) {
    // Each call replaces the first placeholder still left. With n 3 and volumes 2, the first call
    // puts in 3 and the second finds the next one and puts in 2, so the texts must name the
    // matchings before the volumes.
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  };
  fill(static_cast<int>(n));
  if (volumes >= 0) fill(volumes);
  return text;
}

std::string WaveName(const CCampaign& c, std::int32_t volumeID) {
  const CWave* wave = c.FindWaveOfVolume(volumeID);
  return wave ? wave->Name : "(Unknown)";
}
std::string VolumeName(const CCampaign& c, std::int32_t volumeID) {
  const CVolume* volume = c.FindVolume(volumeID);
  return volume ? volume->Name : "(Unknown)";
}
std::string Header(std::initializer_list<const char*> names) {
  std::string row = "<tr>";
  for (const char* name : names) row += ReportCell(name, name, true);
  return row + "</tr>\r\n";
}
std::string Row(std::initializer_list<std::string> cells) {
  std::string row = "<tr>";
  for (const std::string& cell : cells) row += ReportCell(cell, "value");
  return row + "</tr>\r\n";
}
// Counts volumes, not elements: three findings in volumes 4, 4 and 9 give 2.
template <class Map>
int DistinctVolumes(const Map& map) {
  std::set<std::int32_t> volumes;
  for (const auto& [m, v] : map) volumes.insert(v);
  return static_cast<int>(volumes.size());
}

}  // namespace

// Each kind of finding adds a line to the summary and a table to the sections, in the same
// sequence. Names are looked up in the campaign now, so the report has to be built before
// corrections change it. Unusable volumes are not mentioned here; they have their own report.
void BuildValidationReport(const CCampaign& c, const ValidationFindings& f, std::string& report) {
  std::string summary, sections;
  auto item = [&](const std::string& line) { summary += "<li>" + line + "</li>\r\n"; };
  // The one finding with a summary line but no table.
  if (!f.waveOrderIsValid)
    item("The order of the responses for the Wave variable (\"Wave\") is not the same as the order of the waves "
         "that each response corresponds to. This can lead to incorrect counts in Zizuzoz and Quindle.");
  if (!f.newLanguages.empty()) {
    item(Count("There is <b>%d</b> new language in the source volume(s)\r\n",
               "There are <b>%d</b> new language in the source volume(s)\r\n", f.newLanguages.size()));
    std::string rows;
    for (const auto& [id, l] : f.newLanguages) rows += Row({l.name, std::to_string(id)});
    sections += ReportSection("There are languages in the source volumes which are not present in the campaign. "
                              "The following table contains these languages.",
                              Header({"Name", "ID"}), rows, false);
  }
  if (!f.missingCampaignQuestions.empty()) {
    item(Count("There is <b>%d</b> invalid question match to a campaign question which does not exist\r\n",
               "There are <b>%d</b> invalid question matches to campaign questions which do not exist\r\n",
               f.missingCampaignQuestions.size()));
    std::string rows;
    for (const auto& e : f.missingCampaignQuestions)
      rows += Row({std::to_string(e.matching->QuestionID), e.sourceShortcut, e.matching->SourceID,
                   WaveName(c, e.volume->VolumeID), e.volume->Name});
    sections += ReportSection("There are question matchings for campaign questions that don't exist. The following "
                              "table contains these matchings.",
                              Header({"Campaign Question ID", "Source Question Shortcut", "Source Question ID",
                                      "Matching Wave", "Matching Volume"}),
                              rows, true);
  }
  if (!f.missingCampaignResponses.empty()) {
    item(Count("There is <b>%d</b> invalid response match to a campaign response which does not exist\r\n",
               "There are <b>%d</b> invalid response matches to  campaign responses which do not exist\r\n",
               f.missingCampaignResponses.size()));
    std::string rows;
    for (const auto& e : f.missingCampaignResponses)
      rows += Row({std::to_string(e.matching->ModalityID), std::to_string(e.matching->QuestionID), e.sourceCaption,
                   e.matching->ModalitySourceID, e.sourceQuestionShortcut, WaveName(c, e.volume->VolumeID),
                   e.volume->Name});
    sections += ReportSection("There are response matchings for campaign responses that don't exist. The following "
                              "table contains these matchings.",
                              Header({"Campaign Response ID", "Campaign Question ID", "Source Response Short Caption",
                                      "Source Response ID", "Source Question Shortcut", "Matching Wave",
                                      "Matching Volume"}),
                              rows, true);
  }
  if (!f.missingSourceQuestions.empty()) {
    item(Count("There is <b>%d</b> invalid question match to a source question which no longer exists in <b>%d</b> "
               "volume(s)\r\n",
               "There are <b>%d</b> invalid question matches to source questions which no longer exist in <b>%d</b> "
               "volume(s)\r\n",
               f.missingSourceQuestions.size(), DistinctVolumes(f.missingSourceQuestions)));
    std::string rows;
    // A matching whose campaign question is missing too gets no row here, as it is listed in the
    // table of missing campaign questions. The number in the summary may therefore be higher than
    // the number of rows.
    for (const auto& [m, volume] : f.missingSourceQuestions)
      if (const CQuestion* q = c.FindQuestion(m->QuestionID))
        rows += Row({q->Shortcut, std::to_string(q->QuestionID), m->SourceID, WaveName(c, volume), VolumeName(c, volume)});
    sections += ReportSection("There are question matchings for source questions that cannot be found in the source "
                              "volumes. The following table contains these matchings.",
                              Header({"Campaign Question Shortcut", "Campaign Question ID", "Source Question ID",
                                      "Matching Wave", "Matching Volume"}),
                              rows, true);
  }
  // Shared by two tables whose wave column differs: the missing source responses show the wave of
  // the matching, the deleted responses the wave of the deletion. The caller therefore passes the
  // text of that column.
  auto responseRow = [&](const CModalityMatching* m, const std::string& waveText, std::int32_t volume) {
    const CModality* r = c.FindModality(m->ModalityID);
    const CQuestion* q = c.FindQuestion(m->QuestionID);
    return Row({r ? r->GetShortCaption(c.DefaultLanguageID) : "Unknown", r ? std::to_string(r->ModalityID) : "Unknown",
                q ? q->Shortcut : "Unknown", m->ModalitySourceID, waveText, VolumeName(c, volume)});
  };
  if (!f.missingSourceResponses.empty()) {
    item(Count("There is <b>%d</b> invalid response match to a source response which no longer exists in <b>%d</b> "
               "volume(s)\r\n",
               "There are <b>%d</b> invalid response matches to  source responses which no longer exist in <b>%d</b> "
               "volume(s)\r\n",
               f.missingSourceResponses.size(), DistinctVolumes(f.missingSourceResponses)));
    std::string rows;
    for (const auto& [m, volume] : f.missingSourceResponses) rows += responseRow(m, WaveName(c, volume), volume);
    sections += ReportSection("There are response matchings for source responses that cannot be found in the source "
                              "volumes. The following table contains these matchings.",
                              Header({"Campaign Response Short Caption", "Campaign Response ID",
                                      "Campaign Question Shortcut", "Source Response ID", "Matching Wave",
                                      "Matching Volume"}),
                              rows, true);
  }
  auto deletionWave = [&](std::int32_t waveID) {
    const CWave* wave = c.FindWave(waveID);
    return wave ? wave->Name : std::string("(Unknown)");
  };
  if (!f.deletedQuestions.empty()) {
    item(Count("There is <b>%d</b> question match in <b>%d</b> volume for a campaign question which has been deleted "
               "in a wave that is earlier than the volume the matching is valid for\r\n",
               "There are <b>%d</b> question matches in <b>%d</b> volume(s) for campaign questions which have been "
               "deleted in waves that are earlier than the volumes the matchings are valid for\r\n",
               f.deletedQuestions.size(), DistinctVolumes(f.deletedQuestions)));
    std::string rows;
    for (const auto& [m, volume] : f.deletedQuestions)
      if (const CQuestion* q = c.FindQuestion(m->QuestionID))
        rows += Row({q->Shortcut, std::to_string(q->QuestionID), m->SourceID, deletionWave(q->DeletionWaveID),
                     VolumeName(c, volume)});
    sections += ReportSection("There are question matchings for campaign questions that have been marked as deleted "
                              "and therefore should not be matched. The following table contains these matchings.",
                              Header({"Campaign Question Shortcut", "Campaign Question ID", "Source Question ID",
                                      "Deletion Wave", "Matching Volume"}),
                              rows, true);
  }
  if (!f.deletedResponses.empty()) {
    item(Count("There is <b>%d</b> response match in <b>%d</b> volume for a campaign response which has been deleted "
               "in a wave that is earlier than the volume the matching is valid for\r\n",
               "There are <b>%d</b> response matches in <b>%d</b> volume(s) for campaign responses which have been "
               "deleted in waves that are earlier than the volumes the matchings are valid for\r\n",
               f.deletedResponses.size(), DistinctVolumes(f.deletedResponses)));
    std::string rows;
    for (const auto& [m, volume] : f.deletedResponses) {
      const CModality* r = c.FindModality(m->ModalityID);
      // The response is needed here for its deletion wave, so an entry whose response cannot be
      // found is left out, while the summary still counts it.
      if (r) rows += responseRow(m, deletionWave(r->DeletionWaveID), volume);
    }
    sections += ReportSection("There are response matchings for campaign responses that have been marked as deleted "
                              "and therefore should not be matched. The following table contains these matchings.",
                              Header({"Campaign Response Short Caption", "Campaign Response ID",
                                      "Campaign Question Shortcut", "Source Response ID", "Deletion Wave",
                                      "Matching Volume"}),
                              rows, true);
  }
  if (!f.loopHierarchyMismatches.empty()) {
    item(Count("There is <b>%d</b> question match for a campaign question which has a different loop-hierarchy than "
               "the question it is matched to. This cannot be corrected by Tide - you must check and correct this "
               "manually so that the campaign can be opened in Zizuzoz and Quindle.\r\n",
               "There are <b>%d</b> question matches for campaign questions have a different loop-hierarchy than the "
               "questions they are matched to. These cannot be corrected by Tide - you must check and correct these "
               "manually so that the campaign can be opened in Zizuzoz and Quindle.\r\n",
               f.loopHierarchyMismatches.size()));
    std::string rows;
    for (const auto& e : f.loopHierarchyMismatches) {
      const CQuestion* q = c.FindQuestion(e.matching->QuestionID);
      rows += Row({q ? q->Shortcut : "(Unknown)", q ? std::to_string(q->QuestionID) : "-1", e.sourceShortcut,
                   e.matching->SourceID, WaveName(c, e.volume->VolumeID), e.volume->Name});
    }
    sections += ReportSection("There are question matchings for campaign questions that have a different loop "
                              "hierarchy to that of the source questions they are matched to. These cannot be "
                              "corrected automatically by Tide - you must check and correct these manually in Tide or "
                              "Duvodi so that the campaign can be opened in Zizuzoz and Quindle. The following table "
                              "contains these matchings.",
                              Header({"Campaign Question Shortcut", "Campaign Question ID", "Source Question Shortcut",
                                      "Source Question ID", "Matching Wave", "Matching Volume"}),
                              rows, true);
  }
  std::string body;
  // With no findings the list is left out and the page has an empty body.
  if (!summary.empty()) body = "<ul>" + summary + "</ul>\r\n";
  report = BuildReportPage("Validation Report", body + sections, true);
}

// Takes the codes set by ValidateVolume: 0 is shown as a missing file, any other value as a source
// that could not be opened.
void BuildUnusableVolumesReport(const std::map<CVolume*, int>& unusable, std::string& report) {
  std::string rows;
  for (const auto& [v, problem] : unusable) {
    const CCampaign* c = v->GetCampaign();
    rows += Row({c ? WaveName(*c, v->VolumeID) : "(Unknown)", v->Name, v->MetaData.SourceString,
                 problem == 0 ? "Missing file" : "Unable to open"});
  }
  report = BuildReportPage("Missing or unusable volumes",
                           ReportSection("The following table contains the volumes for which the source file cannot "
                                         "be found or cannot be opened.",
                                         Header({"Wave", "Volume", "Path", "Problem"}), rows, false));
}

// Writes a row per pair, not per question, so three questions that share a shortcut and overlap
// take three rows.
std::string BuildDuplicateQuestionsReport(const std::multimap<CQuestion*, CQuestion*>& duplicates) {
  std::string rows;
  for (const auto& [a, b] : duplicates)
    rows += Row({a->Shortcut, std::to_string(a->QuestionID), b->Shortcut, std::to_string(b->QuestionID)});
  return BuildReportPage("Duplicate campaign questions",
                         ReportSection("The following table contains the questions that have the same shortcut.",
                                       Header({"Question Shortcut", "Question ID", "Duplicate Question Shortcut",
                                               "Duplicate Question ID"}),
                                       rows, false));
}

// Returns the message for the first fault met, or an empty string when there is none. Identifiers
// are tested before indents and merge links, and later faults show only once the earlier ones are
// gone.
std::string FindStructuralFault(const nuvra_wave::CCampaign& campaign) {
  std::set<std::int32_t> seen;
  for (const auto& q : campaign.Questions)
    if (!seen.insert(q->QuestionID).second)
      return "The campaign holds two questions with the identifier " + std::to_string(q->QuestionID) + ".";
  // Questions and responses are numbered separately, so a response may have the identifier of a
  // question.
  seen.clear();
  for (const auto& m : campaign.Modalities)
    if (!seen.insert(m->ModalityID).second)
      return "The campaign holds two responses with the identifier " + std::to_string(m->ModalityID) + ".";
  // The limit is the number of questions, itself included: with 3 questions an indent of 3 passes
  // and 4 does not. The wide type keeps the count from being cut off in the comparison.
  const auto deepest = static_cast<std::int64_t>(campaign.Questions.size());
  for (const auto& q : campaign.Questions)
    if (q->Indent < 0 || q->Indent > deepest)
      return "The question \"" + q->Shortcut + "\" has the indent " + std::to_string(q->Indent) +
             ", outside 0 to " + std::to_string(deepest) + ".";
  // Each merge volume's child -> master links must end at a master.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> masterOf;
  // A child has one master per merge volume in this map; emplace keeps the first link if there are
  // more.
  for (const auto& m : campaign.ModalityMergings)
    masterOf.emplace(std::make_pair(m->MergeVolumeID, m->ChildModalityID), m->MasterModalityID);
  // Follows the links from every child within its own merge volume. If volume 2 links 5 to 8 and 8
  // to 5, the path starts as {5}, takes in 8, then meets 5 again and is reported. A response
  // linked to itself is caught at the first step.
  for (const auto& [key, first] : masterOf) {
    std::set<std::int32_t> path = {key.second};
    for (std::int32_t at = first;;) {
      // Every step has to add a new identifier, so the walk ends even when the links form a ring.
      if (!path.insert(at).second)
        return "The merged responses of volume " + std::to_string(key.first) +
               " lead back to response " + std::to_string(at) + ".";
      auto next = masterOf.find({key.first, at});
      // A response that is no child in this volume is a final master, which ends the walk without
      // a fault.
      if (next == masterOf.end()) break;
      at = next->second;
    }
  }
  return {};
}

}  // namespace tide
