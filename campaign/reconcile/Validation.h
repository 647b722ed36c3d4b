// Validation of a campaign's matchings against its sources on several
// threads, the one undoable correction of what it found, duplicate
// questions, and the reports of the findings.
#pragma once

#include <atomic>
#include <functional>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "campaign/commands/CmdVirtual.h"

namespace nuvra_wave {
class CCampaign;
class CModalityMatching;
class CQuestion;
class CQuestionMatching;
class CVolume;
}  // namespace nuvra_wave

namespace tide {

struct SMissingCampaignQuestion {
  nuvra_wave::CQuestionMatching* matching;
  nuvra_wave::CVolume* volume;
  std::string sourceShortcut;
};
struct SMissingCampaignResponse {
  nuvra_wave::CModalityMatching* matching;
  nuvra_wave::CVolume* volume;
  std::string sourceCaption, sourceQuestionShortcut;
};
struct SNewLanguage {
  std::int32_t languageId = 0;
  bool isDefault = false;
  std::string name, abbreviation;
};
struct SLoopMismatch {
  nuvra_wave::CQuestionMatching* matching;
  nuvra_wave::CVolume* volume;
  std::string sourceShortcut;
};

struct ValidationFindings {
  std::list<SMissingCampaignQuestion> missingCampaignQuestions;
  std::list<SMissingCampaignResponse> missingCampaignResponses;
  std::multimap<nuvra_wave::CQuestionMatching*, std::int32_t> missingSourceQuestions;  // -> VolumeID
  std::multimap<nuvra_wave::CModalityMatching*, std::int32_t> missingSourceResponses;
  std::map<std::int32_t, SNewLanguage> newLanguages;
  std::map<nuvra_wave::CVolume*, int> unusableVolumes;  // 0 missing file, 1 cannot be opened
  std::multimap<nuvra_wave::CQuestionMatching*, std::int32_t> deletedQuestions;
  std::multimap<nuvra_wave::CModalityMatching*, std::int32_t> deletedResponses;
  std::list<SLoopMismatch> loopHierarchyMismatches;
  bool waveOrderIsValid = true;
};

// What a progress dialog hands in; the workers raise the counter.
struct SValidationProgress {
  std::atomic<bool> cancel{false};
  std::atomic<int> counter{0};
};

// `threads` 0: one per processor. Reads each reconciled volume's source
// into the volume; only the findings are written under locks.
bool ValidateCampaign(SValidationProgress* progress, nuvra_wave::CCampaign& campaign,
                      ValidationFindings& findings, int threads = 0);
bool CheckWaveResponseOrder(const nuvra_wave::CCampaign& campaign);
int CountQuestionMatchingsToValidate(const nuvra_wave::CCampaign& campaign);

// The one composite that corrects what can be corrected; null, building
// nothing, when an item a finding names is gone.
struct CorrectionJob {
  std::atomic<int> counter{0};
  int result = 0;
  nuvra_wave::CCampaign* campaign = nullptr;
  ValidationFindings* findings = nullptr;
};
int CountCorrections(const CorrectionJob& job);
std::unique_ptr<CCmdVirtual> BuildCorrectionCommand(CorrectionJob& job);
// Runs the correction of the core's campaign as its worker command, under
// the busy rule: false (nothing started) while the core is busy or when
// nothing can be built. `done` is called on the worker thread at its end;
// the caller then calls the core's FinishWorkerCommand.
class CWaveAppCore;
bool StartCorrectionWorker(CWaveAppCore& core, CorrectionJob& job, std::function<void()> done);

// What makes a campaign unfit to change, as read from its file: two
// questions or responses with one identifier, response mergings that lead
// back to where they start, an indent below 0 or deeper than the campaign
// has questions. Empty when there is none.
std::string FindStructuralFault(const nuvra_wave::CCampaign& campaign);

bool FindDuplicateQuestions(const nuvra_wave::CCampaign& campaign,
                            std::multimap<nuvra_wave::CQuestion*, nuvra_wave::CQuestion*>& duplicates);

void BuildValidationReport(const nuvra_wave::CCampaign& campaign, const ValidationFindings& findings,
                           std::string& report);
void BuildUnusableVolumesReport(const std::map<nuvra_wave::CVolume*, int>& unusable, std::string& report);
std::string BuildDuplicateQuestionsReport(const std::multimap<nuvra_wave::CQuestion*, nuvra_wave::CQuestion*>& duplicates);

}  // namespace tide
