/*
 * Runs the checks around opening and saving a campaign and turns their findings into HTML reports.
 * InstallCampaignChecks stores two lambdas in the hooks, and these call back into the validation
 * and duplicate checks with the same hooks object, through which windows are reached. A window
 * hook is tested before it is called, so an unset one just shows nothing. The open and numeric
 * pairs take a separate path: FindOpenNumericPairs collects them, and ShowOpenNumericPairsReport
 * builds and shows their page.
 */
#include "campaign/reconcile/CampaignChecks.h"

#include <map>
#include <memory>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Question.h"
#include "campaign/model/TextCompare.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReportPage.h"
#include "campaign/reconcile/Validation.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace tide {

using nuvra_wave::CCampaign;
using nuvra_wave::CQuestion;

void ValidateOpenedCampaign(SWaveAppHooks& hooks, CCampaign& campaign) {
  ValidationFindings findings;
  SValidationProgress progress;
  bool valid = true;
  // Captures locals by reference, so the hook that receives it must be finished with it before
  // returning. Since valid starts as true, a run that never calls it counts as valid and shows no
  // report.
  const auto work = [&] { valid = ValidateCampaign(&progress, campaign, findings, 0); };
  if (hooks.runSkippableValidation) {
    hooks.runSkippableValidation(CountQuestionMatchingsToValidate(campaign), progress.counter,
                                 progress.cancel, work);
  } else {
    // Without the skippable hook the work runs directly on the calling thread, and a missing sink
    // only means that no progress window is closed afterwards.
    std::unique_ptr<CProgressSink> sink;
    if (hooks.makeProgress)
      sink = hooks.makeProgress(platform::strings::LoadString(IDS_CHECKING_VALIDITY),
                                platform::strings::LoadString(IDS_COMPARING_CAMPAIGN_AND_SOURCE),
                                CountQuestionMatchingsToValidate(campaign));
    work();
    if (sink) sink->Close();
  }
  // Skipped: the campaign opens as it is.
  if (progress.cancel.load() || valid) return;
  std::string report;
  // Unusable volumes end the check here, so the full report is never built from a comparison that
  // lacked them.
  if (!findings.unusableVolumes.empty()) {
    BuildUnusableVolumesReport(findings.unusableVolumes, report);
    if (hooks.showReport) hooks.showReport(platform::strings::LoadString(IDS_SOURCE_FILE_PROBLEMS), report);
    return;
  }
  BuildValidationReport(campaign, findings, report);
  // The validation window is preferred because it also receives the campaign and the findings; the
  // plain report window gets just the text.
  if (hooks.showValidation)
    hooks.showValidation(campaign, findings, report);
  else if (hooks.showReport)
    hooks.showReport(platform::strings::LoadString(IDS_CAMPAIGN_VALIDATION), report);
}

bool ConfirmSaveWithDuplicates(SWaveAppHooks& hooks, const CCampaign& campaign) {
  std::multimap<CQuestion*, CQuestion*> duplicates;
  if (!FindDuplicateQuestions(campaign, duplicates)) return true;
  if (hooks.showReport)
    hooks.showReport(platform::strings::LoadString(IDS_DUPLICATE_QUESTIONS), BuildDuplicateQuestionsReport(duplicates));
  // The question is asked even when no report window is set, and anything but Yes returns false.
  return AfxMessageBox(platform::strings::LoadString(IDS_SAVE_WITH_DUPLICATES),
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void InstallCampaignChecks(SWaveAppHooks& hooks) {
  // The hooks live in the application object, as long as the lambdas.
  hooks.validateOpenedCampaign = [&hooks](CCampaign& campaign) { ValidateOpenedCampaign(hooks, campaign); };
  // Captured by reference, so window hooks set after installation are still seen, but a copy of
  // the struct would keep calling through the original one.
  hooks.confirmSave = [&hooks](CCampaign& campaign) { return ConfirmSaveWithDuplicates(hooks, campaign); };
}

// The pairs hold plain pointers into campaign.Questions and are usable only while those questions
// exist. For example, numeric "AGE" from volume 1 without a matching at volume 3 pairs with open
// "Age" that appeared at volume 3.
void FindOpenNumericPairs(const CCampaign& campaign, const nuvra_wave::CWave& wave, OpenNumericPairs& pairs) {
  pairs.clear();
  constexpr std::int32_t kOpen = 4, kNumeric = 5;
  for (const auto& volume : wave.Volumes) {
    const std::int32_t at = volume->VolumeID;
    for (const auto& q : campaign.Questions) {
      // A numeric question that first appeared in this very volume has nothing earlier to be
      // rematched to.
      if (q->QuestionType != kNumeric || q->AppearanceVolumeID == at) continue;
      // Alive at the wave: not deleted, or deleted in a later wave.
      if (q->IsDeleted && !campaign.IsWaveBefore(wave.WaveID, q->DeletionWaveID)) continue;
      if (volume->FindQuestionMatchingAt(q->QuestionID, at)) continue;
      // There is no stop at the first hit: two open questions sharing the shortcut give two pairs.
      for (const auto& r : campaign.Questions)
        if (r->AppearanceVolumeID == at && r->QuestionType == kOpen &&
            nuvra_wave::EqualsNoCase(r->Shortcut, q->Shortcut))
          pairs.emplace_back(q.get(), r.get());
    }
  }
}

std::string BuildOpenNumericPairsReport(const CCampaign& campaign, const nuvra_wave::CWave& wave,
                                        const OpenNumericPairs& pairs) {
  std::string rows;
  for (const auto& [numeric, open] : pairs) {
    // A pair does not store its volume; it is recovered from where the open question appeared, and
    // the row is dropped when that lookup fails.
    const nuvra_wave::CVolume* volume = campaign.FindVolume(open->AppearanceVolumeID);
    if (!volume) continue;
    rows += "<tr>" + ReportCell(numeric->Shortcut, "value") + ReportCell(std::to_string(numeric->QuestionID), "value") +
            ReportCell(open->Shortcut, "value") + ReportCell(std::to_string(open->QuestionID), "value") +
            ReportCell(volume->Name, "value") + "</tr>\r\n";
  }
  std::string header = "<tr>";
  // The order of these names must follow the order of the cells built for each row.
  for (const char* name : {"Numeric Campaign Question Shortcut", "Numeric Campaign Question ID",
                           "Open Campaign Question Shortcut", "Open Campaign Question ID", "Volume"})
    header += ReportCell(name, name, true);
  header += "</tr>\r\n";
  return BuildReportPage("Open numeric question pairs for wave \"" + wave.Name + "\"",
                         ReportSection("The following table contains the campaign questions that should possibly be "
                                       "converted to a numeric question and then rematched to the corresponding "
                                       "numeric campaign question.",
                                       header, rows, false));
}

void ShowOpenNumericPairsReport(SWaveAppHooks& hooks, const CCampaign& campaign, const nuvra_wave::CWave& wave,
                                const OpenNumericPairs& pairs) {
  if (pairs.empty() || !hooks.showReport) return;
  hooks.showReport(platform::strings::LoadString(IDS_OPEN_NUMERIC_PAIRS),
                   BuildOpenNumericPairsReport(campaign, wave, pairs));
}

}  // namespace tide
