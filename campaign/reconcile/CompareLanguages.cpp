/*
 * Chooses the campaign language and the source language in which a volume's captions are compared.
 * Captions are counted per language on both sides, the counts become shares of the questions, and
 * the shares decide the pair. If no pair is common enough on both sides, the campaign's flagged
 * default and the source's current language are taken as they are. The result overwrites one
 * process-wide object, so a later choice replaces the earlier one, fallbacks included.
 */
#include "campaign/reconcile/CompareLanguages.h"

#include <set>
#include <string>
#include <vector>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Question.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace tide {

namespace {
// Four questions out of five give exactly this share: enough for the descending search, which
// stops only below it, but not for the first test, which needs more.
constexpr float kShareThreshold = 0.8f;
}

SCompareLanguages& CompareLanguages() {
  static SCompareLanguages languages;
  return languages;
}

// A question captioned in two languages counts for both, so the shares may add up to more than 1.
// A total of 0 gives an empty map instead of a division by zero.
LanguageShares MakeLanguageShares(const std::map<std::int32_t, int>& counts, int total) {
  LanguageShares shares;
  if (total <= 0) return shares;
  for (const auto& [language, count] : counts)
    shares.emplace(static_cast<float>(count) / static_cast<float>(total), language);
  return shares;
}

float GetLanguageShare(const LanguageShares& shares, std::int32_t languageID) {
  for (const auto& [share, language] : shares)
    if (language == languageID) return share;
  return 0.0f;
}

SCompareLanguages ChooseCompareLanguagesFromShares(const LanguageShares& campaignShares,
                                                   const LanguageShares& sourceShares,
                                                   std::int32_t d, std::int32_t s,
                                                   std::int32_t campaignDefaultLanguageID) {
  SCompareLanguages chosen;
  chosen.campaignFallback = campaignDefaultLanguageID;
  chosen.sourceFallback = s;
  // A shared default wins here even if another language has a higher share on both sides.
  if (d == s && GetLanguageShare(campaignShares, d) > kShareThreshold &&
      GetLanguageShare(sourceShares, s) > kShareThreshold) {
    chosen.campaign = d;
    chosen.source = s;
    return chosen;
  }
  // From the highest share down; equal shares come latest inserted first.
  for (std::int32_t mask : {-1, 0x3FF}) {
    // The first pass wants equal identifiers, the second only equal low ten bits: 0x0409 and
    // 0x0809 both give 0x009. An exact match with lower shares therefore beats a loose one with
    // higher shares.
    for (auto src = sourceShares.rbegin(); src != sourceShares.rend(); ++src) {
      if (src->first < kShareThreshold) break;
      for (auto cmp = campaignShares.rbegin(); cmp != campaignShares.rend(); ++cmp) {
        if (cmp->first < kShareThreshold) break;
        if ((cmp->second & mask) == (src->second & mask)) {
          chosen.campaign = cmp->second;
          chosen.source = src->second;
          return chosen;
        }
      }
    }
  }
  chosen.campaign = d;
  chosen.source = s;
  return chosen;
}

void ChooseCompareLanguages(const nuvra_wave::CCampaign& campaign, const CQuestionnaire& source,
                            std::int32_t waveID) {
  std::map<std::int32_t, int> campaignCounts, sourceCounts;
  const int questions = CountCampaignCaptionLanguages(campaign, waveID, campaignCounts);
  const int sourceQuestions = CountSourceCaptionLanguages(source, sourceCounts);
  std::int32_t isDefault = -1;
  for (const auto& language : campaign.Languages)
    if (language->IsDefault) {
      isDefault = language->LanguageID;
      break;
    }
  const auto sourceLanguage = static_cast<std::int32_t>(source.GetCurrentLanguage());
  CompareLanguages() = ChooseCompareLanguagesFromShares(
      MakeLanguageShares(campaignCounts, questions), MakeLanguageShares(sourceCounts, sourceQuestions),
      isDefault, sourceLanguage, campaign.DefaultLanguageID);
}

int CountCampaignCaptionLanguages(const nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                                  std::map<std::int32_t, int>& counts) {
  int total = 0;
  for (const auto& question : campaign.Questions) {
    // Skipped before the total is raised, so these questions do not lower the shares.
    if (question->QuestionID == 1 || !campaign.IsWaveBefore(waveID, question->DeletionWaveID))
      continue;
    ++total;
    // The set counts a language once per question, however many captions use it, which keeps a
    // share from exceeding 1.
    std::set<std::int32_t> languages;
    for (const auto& caption : question->Captions) languages.insert(caption->LanguageID);
    for (std::int32_t language : languages) ++counts[language];
  }
  return total;
}

int CountSourceCaptionLanguages(const CQuestionnaire& source, std::map<std::int32_t, int>& counts) {
  for (int i = 0; i < source.GetNbreQuestion(); ++i) {
    CDWordArray languages;
    std::vector<std::string> longCaptions, shortCaptions;
    source.GetQuestion(i).GetAllLocalisedTexts(languages, longCaptions, shortCaptions);
    for (std::uint32_t language : languages) ++counts[static_cast<std::int32_t>(language)];
  }
  // Questions without localised texts count too: 7 captioned out of 10 give 0.7.
  return source.GetNbreQuestion();
}

}  // namespace tide
