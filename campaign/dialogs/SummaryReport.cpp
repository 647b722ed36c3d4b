/*
 * Gathers the comparison settings and the campaign's current language, fills the wave's
 * reconciliation summary with them, and hands the finished page to a report window. Null comes
 * back when there is no campaign, no such wave or no usable summary.
 */
#include "campaign/dialogs/SummaryReport.h"

#include <wx/datetime.h>
#include <wx/utils.h>

#include "campaign/dialogs/ReportDlg.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/ReconciliationSummary.h"
#include "campaign/shell/WaveAppCore.h"
#include "platform/ui/MessageBox.h"

namespace tide {

CReportDlg* ShowReconciliationSummary(CWaveAppCore& core, std::int32_t waveID, wxWindow* parent) {
  nuvra_wave::CCampaign* campaign = core.GetCampaign();
  const nuvra_wave::CWave* wave = campaign ? campaign->FindWave(waveID) : nullptr;
  if (!wave) return nullptr;
  wxBusyCursor wait;
  // The context below points at this object, so both must live until the summary is filled.
  SDiffsContext diffs;
  diffs.campaign = campaign;
  diffs.questionOptions = &core.Settings().GetActiveQuestionDiffsOptions();
  diffs.modalityOptions = &core.Settings().GetActiveModalityDiffsOptions();
  diffs.compareCaptionsInDefaultLangOnly = core.Settings().compareCaptionsInDefaultLangOnly;
  // One language serves both sides of the comparison: the campaign's current one.
  diffs.campaignCompareLanguage = diffs.sourceCompareLanguage = campaign->CurrentLanguageID;
  const SSummaryContext context{&diffs, campaign->CurrentLanguageID,
                                static_cast<std::uint16_t>(core.GetProgramLanguage())};

  ReconciliationSummary summary;
  std::string error;
  std::vector<std::string> warnings;
  const bool filled =
      FillReconciliationSummary(*campaign, waveID, context, summary, error, warnings);
  // Warnings are shown whether or not the filling succeeded, and before any error.
  for (const std::string& warning : warnings) AfxMessageBox(warning, MB_OK);
  if (!filled) {
    AfxMessageBox(error, MB_OK);
    return nullptr;
  }
  // The page carries the local date and time of its making.
  const wxDateTime now = wxDateTime::Now();
  const std::string when = (now.FormatDate() + " " + now.FormatTime()).utf8_string();
  return ShowReportDialog(parent, "Reconciliation Summary for Wave \"" + wave->Name + "\"",
                          BuildReconciliationSummaryHtml(*campaign, summary, when));
}

}  // namespace tide
