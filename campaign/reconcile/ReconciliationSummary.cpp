/*
 * Compares the questions and responses of one wave with the source questionnaires of its volumes,
 * then renders the result as an HTML page. Filling loads the volume sources, selects the campaign
 * questions that belong to the wave, and walks their matchings volume by volume, adding counts and
 * difference rows to the summary. A second pass over the sources counts the questions that nothing
 * matches. The page builder compares nothing itself: it reads the filled summary, including its
 * wave pointer, so the wave must still exist when the page is built.
 */
#include "campaign/reconcile/ReconciliationSummary.h"

#include <set>

#include "campaign/model/Campaign.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/Differences.h"
#include "campaign/reconcile/ReportPage.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/views/MatchingRules.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"

namespace tide {

namespace {

using nuvra_wave::CCampaign;
using nuvra_wave::CVolume;

constexpr unsigned IDS_SOURCE_FILE_UNREADABLE = 63181;
constexpr unsigned IDS_SOURCE_QUESTION_MISSING = 63206;
constexpr unsigned IDS_SOURCE_RESPONSE_MISSING = 65318;
// The campaign question with this ID is left out of the summary's counts and comparisons.
constexpr std::int32_t kWaveQuestionID = 1;
// Also used as a stand-alone difference when no other property of a question differs.
constexpr int kResponseCountProperty = 26;
// Differences in these two properties belong to one language, so their values are read by language
// and not through the general property text.
constexpr int kShortCaptionsProperty = 24, kLongCaptionsProperty = 25;
constexpr int kResponseCaptionsProperty = 9;

// Accepts the text only if the number uses it up: "12" gives 12, while "12a" stops after two of
// three characters and fails. Text without digits, or a number too large for long, makes std::stol
// throw, which also ends in false. On failure id keeps its earlier value.
bool ParseSourceID(const std::string& text, std::int32_t& id) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    const long value = std::stol(text, &used);
    if (used != text.size()) return false;
    id = static_cast<std::int32_t>(value);
    return true;
  } catch (...) {
    return false;
  }
}

// Tells through named whether the difference record carries a language. Callers must check named
// first, because the 0 returned without one is just a filler.
std::int32_t LanguageOf(const DiffInfoPtr& record, bool& named) {
  const std::shared_ptr<CCaptionDiffInfo> caption = CastToCaptionDiffInfo(record);
  named = caption != nullptr;
  return caption ? caption->LanguageID : 0;
}

// The response differences of a matched pair at a volume; false when none
// (also when a matched source response is missing, which `warnings` tells).
bool CollectResponseRows(const SSummaryContext& context, const CCampaign& campaign,
                         const nuvra_wave::CQuestion& question, ::CQuestion& source,
                         CVolume& volume, ReconciliationSummary& summary,
                         std::vector<std::string>& warnings) {
  if (question.Modalities.empty()) return false;
  // Keyed by text, so responses are visited in text order: "10" comes before "2".
  std::map<std::string, std::int32_t> bySource;
  volume.GetModalityIDsBySourceID(volume.VolumeID, question.QuestionID, bySource, true);
  bool differs = false;
  for (const auto& [sourceID, modalityID] : bySource) {
    const nuvra_wave::CModality* response = campaign.FindModality(modalityID);
    // A matching whose response the campaign does not hold is passed over without a warning.
    if (!response) continue;
    std::int32_t sourceCode = 0;
    const CModalite* sourceResponse = nullptr;
    // The lookup runs only after a successful parse, so sourceCode is never used with its initial
    // 0 standing for an unreadable ID.
    if (!ParseSourceID(sourceID, sourceCode) ||
        !source.FindModaliteById(sourceCode, sourceResponse)) {
      // A missing source response is a warning and not an error: the caller goes on to compare the
      // question itself and the remaining volumes.
      warnings.push_back(FillPercentS(platform::strings::LoadString(IDS_SOURCE_RESPONSE_MISSING),
                                      {volume.Name, sourceID}));
      return false;
    }
    // A multimap, so that one property can occur more than once, for instance captions that differ
    // in two languages. Each entry becomes a row of its own.
    DiffInfoMultimap diffs;
    CompareModalityProperties(*context.diffs, *response, *sourceResponse, diffs);
    for (const auto& [property, record] : diffs) {
      SummaryResponseRow row;
      row.campaignShortcut = question.Shortcut;
      row.campaignModalityID = response->ModalityID;
      // This caption identifies the response in the table and is in the current language. The
      // compared values further down may be in another language, the one named by the difference.
      row.campaignCaption = response->GetShortCaption(context.currentLanguage);
      row.sourceShortcut = source.GetShortcut();
      row.sourceID = sourceID;
      row.sourceCaption = sourceResponse->GetLocalisedShortCaption(
          static_cast<std::uint32_t>(context.currentLanguage));
      row.property = property;
      if (property == kResponseCaptionsProperty) {
        bool named = false;
        const std::int32_t language = LanguageOf(record, named);
        row.reason = GetModalityLanguagePropertyName(campaign, property, language);
        // Without a language there is no caption to look up, so both sides show "Unknown".
        row.campaignValue = named ? response->GetShortCaption(language) : "Unknown";
        row.sourceValue =
            named ? sourceResponse->GetLocalisedShortCaption(static_cast<std::uint32_t>(language))
                  : "Unknown";
      } else {
        row.reason = GetModalityPropertyName(property);
        GetModalityPropertyText(*context.diffs, *response, property, row.campaignValue, true);
        GetSourceResponsePropertyText(*context.diffs, *sourceResponse, property, row.sourceValue,
                                      true);
      }
      // Keyed by volume ID, which lets the page builder fetch the rows of one volume with
      // equal_range. The row is moved from here and must not be read afterwards.
      summary.responseRows.emplace(volume.VolumeID, std::move(row));
      differs = true;
    }
  }
  return differs;
}

// One row per question difference, in property order; false when none.
bool AddQuestionRows(const SSummaryContext& context, const CCampaign& campaign, std::int32_t waveID,
                     const nuvra_wave::CQuestion& question, const ::CQuestion& source,
                     const CVolume& volume, const std::string& sourceID,
                     ReconciliationSummary& summary) {
  DiffInfoMultimap diffs;
  CompareQuestionProperties(*context.diffs, question, source, diffs);
  // The response count is compared only when no property differs. The entry carries a null record,
  // which does no harm because property 26 takes the branch below that never reads the record;
  // only 24 and 25 do.
  if (diffs.empty() && !HaveSameResponseCount(campaign, waveID, volume.VolumeID, question, source))
    diffs.emplace(kResponseCountProperty, nullptr);
  for (const auto& [property, record] : diffs) {
    SummaryQuestionRow row;
    row.campaignQuestionID = question.QuestionID;
    row.campaignShortcut = question.Shortcut;
    row.sourceID = sourceID;
    row.sourceShortcut = source.GetShortcut();
    row.property = property;
    if (property == kShortCaptionsProperty || property == kLongCaptionsProperty) {
      bool named = false;
      const std::int32_t language = LanguageOf(record, named);
      // One branch serves both caption properties; this flag picks the short or long getter on
      // both sides, so that like is compared with like.
      const bool shortOne = property == kShortCaptionsProperty;
      row.reason = GetQuestionLanguagePropertyName(campaign, property, language);
      if (!named) {
        row.campaignValue = row.sourceValue = "Unknown";
      } else {
        const auto l = static_cast<std::uint32_t>(language);
        row.campaignValue =
            shortOne ? question.GetShortCaption(language) : question.GetLongCaption(language);
        row.sourceValue =
            shortOne ? source.GetLocalisedShortCaption(l) : source.GetLocalisedLongCaption(l);
      }
    } else {
      row.reason = GetQuestionPropertyName(property);
      // The campaign value is asked for at this wave and volume, whereas the source value needs no
      // such position.
      GetQuestionPropertyTextAt(*context.diffs, waveID, volume.VolumeID, question, property,
                                row.campaignValue);
      GetSourceQuestionPropertyText(*context.diffs, source, property, row.sourceValue);
    }
    summary.questionRows.emplace(volume.VolumeID, std::move(row));
  }
  // Includes the response count entry added above, so a pair that differs in nothing but its
  // number of responses still counts as different.
  return !diffs.empty();
}

// Only a count of exactly 1 takes the singular text, so 0 reads "There are <b>0</b> questions".
// The two characters of the first "%d" are replaced by the number; text without the mark is used
// unchanged.
std::string Line(int count, const char* plural, const char* singular) {
  std::string text = count == 1 ? singular : plural;
  const std::size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return "<li>" + text + "</li>\n";
}

// Each pair holds the cell's text and the name handed to ReportCell with it. Cells appear in the
// order given, so callers must list them in the order of the table head.
std::string Row(const std::vector<std::pair<std::string, const char*>>& cells) {
  std::string row = "<tr>";
  for (const auto& [text, name] : cells) row += ReportCell(text, name);
  return row + "</tr>\r\n";
}

}  // namespace

// Returns false with error set when the wave, a volume's source or a matched source question is
// missing. Missing source responses go to warnings and do not stop the run. A failure after the
// reset below leaves the summary partly filled.
bool FillReconciliationSummary(CCampaign& campaign, std::int32_t waveID,
                               const SSummaryContext& context, ReconciliationSummary& summary,
                               std::string& error, std::vector<std::string>& warnings) {
  nuvra_wave::CWave* wave = campaign.FindWave(waveID);
  if (!wave || !context.diffs) {
    error = "The wave cannot be found.";
    return false;
  }
  // Starts from an empty summary, since the counters and rows below are only ever added to. A
  // missing wave or missing comparison settings return before this point and leave the caller's
  // summary as it was.
  summary = ReconciliationSummary{};
  summary.wave = wave;
  // Stays null for a wave without volumes; the appearance test further down is then skipped.
  const CVolume* last = wave->Volumes.empty() ? nullptr : wave->Volumes.back().get();

  // The sources are loaded for the whole wave before anything is counted. The later loops rely on
  // this and dereference SourceQuestionnaire without testing it.
  for (const auto& volume : wave->Volumes)
    if (!ReadVolumeSourceIfEmpty(*volume, 3, context.programLanguage) ||
        !volume->SourceQuestionnaire) {
      error = FillPercentS(platform::strings::LoadString(IDS_SOURCE_FILE_UNREADABLE),
                           {volume->MetaData.SourceString, volume->Name});
      return false;
    }

  std::map<std::int32_t, const nuvra_wave::CQuestion*> inWave;  // ascending QuestionID
  for (const auto& question : campaign.Questions) {
    if (question->QuestionID == kWaveQuestionID) continue;
    // Leaves out a question that first appears after the wave's last volume.
    if (last && campaign.IsVolumeBefore(last->VolumeID, question->AppearanceVolumeID)) continue;
    // A question deleted in this very wave is left out just like one deleted in an earlier wave;
    // one deleted in a later wave still counts.
    if (question->DeletionWaveID == waveID ||
        campaign.IsWaveBefore(question->DeletionWaveID, waveID))
      continue;
    inWave.emplace(question->QuestionID, question.get());
  }
  summary.campaignQuestions = static_cast<int>(inWave.size());

  for (const auto& [id, question] : inWave) {
    // Counts the volumes in which this question has a matching. A question matched in three
    // volumes adds three to the perfect and differing matches together, but one to
    // multiplyMatched, so the match counts can exceed the number of campaign questions.
    int matched = 0;
    for (const auto& volume : wave->Volumes) {
      const nuvra_wave::CQuestionMatching* matching =
          volume->FindQuestionMatchingAt(question->QuestionID, volume->VolumeID);
      if (!matching) continue;
      ++matched;
      std::int32_t sourceCode = 0;
      ::CQuestion* source = nullptr;
      // Unlike a missing response, a matched source question that cannot be found ends the whole
      // summary, as there is nothing to compare the campaign question with.
      if (!ParseSourceID(matching->SourceID, sourceCode) ||
          !volume->SourceQuestionnaire->FindQuestionById(sourceCode, source) || !source) {
        error = FillPercentS(platform::strings::LoadString(IDS_SOURCE_QUESTION_MISSING),
                             {volume->Name, matching->SourceID});
        return false;
      }
      // Both comparisons are run and stored before being combined. Called directly inside the
      // condition, the || would skip the second one whenever the first found a difference, and its
      // rows would be lost.
      const bool responsesDiffer =
          CollectResponseRows(context, campaign, *question, *source, *volume, summary, warnings);
      const bool questionDiffers = AddQuestionRows(context, campaign, waveID, *question, *source,
                                                   *volume, matching->SourceID, summary);
      if (questionDiffers || responsesDiffer)
        ++summary.matchesWithDifferences;
      else
        ++summary.perfectMatches;
    }
    // Judged over the whole wave: a question matched in one volume and absent from the others is
    // not counted as unmatched.
    if (matched == 0) ++summary.unmatchedCampaign;
    if (matched > 1) ++summary.multiplyMatched;
  }

  // Second pass, from the source side: the loop above starts from campaign questions and so cannot
  // see source questions that no matching refers to.
  for (const auto& volume : wave->Volumes) {
    const CQuestionnaire& source = *volume->SourceQuestionnaire;
    summary.sourceQuestions += source.GetNbreQuestion();
    std::multimap<std::int32_t, std::string> matched;
    volume->GetQuestionSourceIDs(volume->VolumeID, matched);
    // The set reduces the source IDs to distinct ones, so a source question matched by two
    // campaign questions is looked up as one entry.
    std::set<std::string> matchedIDs;
    for (const auto& [questionID, sourceID] : matched) matchedIDs.insert(sourceID);
    // Source IDs are compared as text, so a question with code 7 is looked up as "7". Empty slots
    // in the questionnaire are not counted as unmatched.
    for (int i = 0; i < source.GetNbreQuestion(); ++i)
      if (const ::CQuestion* q = source.GetAdrQuestion(i);
          q && !matchedIDs.count(std::to_string(q->GetCodeQuestion())))
        ++summary.unmatchedSource;
  }
  return true;
}

std::string BuildReconciliationSummaryHtml(const CCampaign& campaign,
                                           const ReconciliationSummary& summary,
                                           const std::string& when) {
  // A summary without a wave still gives a page, with an empty name, its counts and no volume
  // sections.
  const std::string waveName = summary.wave ? summary.wave->Name : std::string();
  std::string body = "<h2>Overview</h2>\n<ul>";
  body += Line(
      summary.campaignQuestions,
      "There are <b>%d</b> questions in the campaign that are included in the current wave\r\n",
      "There is <b>%d</b> question in the campaign that is included in the current wave\r\n");
  body += Line(summary.sourceQuestions,
               "There are <b>%d</b> questions in the source volumes of the current wave\r\n",
               "There is <b>%d</b> question in the source volumes of the current wave\r\n");
  body += Line(summary.perfectMatches,
               "There are <b>%d</b> perfect question matches in the current wave\r\n",
               "There is <b>%d</b> perfect question match in the current wave\r\n");
  body +=
      Line(summary.multiplyMatched,
           "There are <b>%d</b> questions that are matched to more than one source question in "
           "the current wave\r\n",
           "There is <b>%d</b> question that is matched to more than one source question in the "
           "current wave\r\n");
  body += Line(summary.matchesWithDifferences,
               "There are <b>%d</b> question matches with differences in the current wave\r\n",
               "There is <b>%d</b> question match with differences in the current wave\r\n");
  body += Line(
      summary.unmatchedCampaign,
      "There are <b>%d</b> questions in the campaign that are not matched in the current wave\r\n",
      "There is <b>%d</b> question in the campaign that is not matched in the current wave\r\n");
  body +=
      Line(summary.unmatchedSource,
           "There are <b>%d</b> questions in the source volumes of the current wave that are not "
           "matched to a campaign question\r\n",
           "There is <b>%d</b> question in the source volumes of the current wave that is not "
           "matched to a campaign question\r\n");
  body += "</ul>\n";

  // The spans 2, 2 and 3 of the upper row add up to the seven cells of the lower one. The data
  // rows below must keep the same seven columns in the same order.
  const std::string questionHead =
      "<tr>" + ReportCell("Campaign Question", "", true, 2) +
      ReportCell("Source Question", "", true, 2) + ReportCell("Difference", "", true, 3) +
      "</tr>\r\n<tr>" + ReportCell("Shortcut", "", true) + ReportCell("ID", "", true) +
      ReportCell("Shortcut", "", true) + ReportCell("ID", "", true) +
      ReportCell("Reason", "", true) + ReportCell("Campaign Value", "", true) +
      ReportCell("Source Value", "", true) + "</tr>\r\n";
  // Here the spans are 3, 3 and 3 over nine cells; a column added to one row must be added to the
  // other and to the data rows.
  const std::string responseHead =
      "<tr>" + ReportCell("Campaign Response", "", true, 3) +
      ReportCell("Source Response", "", true, 3) + ReportCell("Difference", "", true, 3) +
      "</tr>\r\n<tr>" + ReportCell("Question", "", true) + ReportCell("Short Caption", "", true) +
      ReportCell("ID", "", true) + ReportCell("Question", "", true) +
      ReportCell("Short Caption", "", true) + ReportCell("ID", "", true) +
      ReportCell("Reason", "", true) + ReportCell("Campaign Value", "", true) +
      ReportCell("Source Value", "", true) + "</tr>\r\n";

  if (summary.wave)
    for (const auto& volume : summary.wave->Volumes) {
      // The volume name is escaped because it may hold characters such as & or < that would
      // otherwise be read as markup.
      body += "<h3 class=\"volume\">" + XmlEscape("Volume \"" + volume->Name + "\"") + "</h3>\n";
      std::string rows;
      // An empty range for a volume without differences leaves rows empty; the section is still
      // requested.
      const auto questions = summary.questionRows.equal_range(volume->VolumeID);
      for (auto it = questions.first; it != questions.second; ++it) {
        const SummaryQuestionRow& r = it->second;
        rows += Row({{r.campaignShortcut, "campaign shortcut"},
                     {std::to_string(r.campaignQuestionID), "campaign ID"},
                     {r.sourceShortcut, "source shortcut"},
                     {r.sourceID, "source ID"},
                     {r.reason, "reason"},
                     {r.campaignValue, "campaign value"},
                     {r.sourceValue, "source value"}});
      }
      body += ReportSection(
          "The following table contains the campaign and source questions that have "
          "differences.",
          questionHead, rows, false);
      // The string is shared by both tables, so without this the question rows would appear again
      // in the response table.
      rows.clear();
      const auto responses = summary.responseRows.equal_range(volume->VolumeID);
      for (auto it = responses.first; it != responses.second; ++it) {
        const SummaryResponseRow& r = it->second;
        rows += Row({{r.campaignShortcut, "campaign question"},
                     {r.campaignCaption, "campaign short caption"},
                     {std::to_string(r.campaignModalityID), "campaign ID"},
                     {r.sourceShortcut, "source question"},
                     {r.sourceCaption, "source short caption"},
                     {r.sourceID, "source ID"},
                     {r.reason, "reason"},
                     {r.campaignValue, "campaign value"},
                     {r.sourceValue, "source value"}});
      }
      body += ReportSection(
          "The following table contains the campaign and source responses that have "
          "differences.",
          responseHead, rows, false);
    }
  (void)campaign;
  return BuildReportPage("Reconciliation summary for \"" + waveName + "\" - " + when, body, true,
                         "Reconciliation Summary");
}

}  // namespace tide
