// The reconciliation summary of a wave: how its campaign questions and the
// questions of its volumes' sources are matched, and per volume the
// differences of the matched questions and responses, as one HTML page.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nuvra_wave {
class CCampaign;
class CWave;
}  // namespace nuvra_wave

namespace tide {

struct SDiffsContext;

struct SummaryQuestionRow {
  std::int32_t campaignQuestionID = 0;
  std::string campaignShortcut;
  std::string sourceID;
  std::string sourceShortcut;
  int property = 0;
  std::string reason, campaignValue, sourceValue;
};

struct SummaryResponseRow {
  std::string campaignShortcut;
  std::int32_t campaignModalityID = 0;
  std::string campaignCaption;
  std::string sourceShortcut;
  std::string sourceID;
  std::string sourceCaption;
  int property = 0;
  std::string reason, campaignValue, sourceValue;
};

struct ReconciliationSummary {
  const nuvra_wave::CWave* wave = nullptr;
  // The overview's seven lines, in order.
  int campaignQuestions = 0, sourceQuestions = 0, perfectMatches = 0, multiplyMatched = 0,
      matchesWithDifferences = 0, unmatchedCampaign = 0, unmatchedSource = 0;
  std::multimap<std::int32_t, SummaryQuestionRow> questionRows;  // by VolumeID
  std::multimap<std::int32_t, SummaryResponseRow> responseRows;
};

// What filling reads of the application besides the campaign.
struct SSummaryContext {
  const SDiffsContext* diffs = nullptr;
  std::int32_t currentLanguage = 0;      // the captions shown in the response rows
  std::uint16_t programLanguage = 1033;  // reading a volume's source
};

// Fills the summary of a wave, reading a volume's source when it holds none
// yet. False when a source or a matched source question cannot be found:
// `error` has the message, and no summary is to be shown. A matched source
// response that is missing adds its message to `warnings`, and the summary
// goes on.
bool FillReconciliationSummary(nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                               const SSummaryContext& context, ReconciliationSummary& summary,
                               std::string& error, std::vector<std::string>& warnings);

// The page; `when` is the date and time shown in its title.
std::string BuildReconciliationSummaryHtml(const nuvra_wave::CCampaign& campaign,
                                           const ReconciliationSummary& summary,
                                           const std::string& when);

}  // namespace tide
