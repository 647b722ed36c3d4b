// The compare languages chosen from the two sides' caption shares.
#include <gtest/gtest.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

using tide::LanguageShares;

namespace {

// A language listed twice keeps only its last count. The counts are numbers of questions and total
// is what they are divided by, so {{1036, 17}} over 20 stands for a share of 0.85.
LanguageShares Shares(std::initializer_list<std::pair<std::int32_t, int>> counts, int total) {
  std::map<std::int32_t, int> m;
  for (const auto& [language, count] : counts) m[language] = count;
  return tide::MakeLanguageShares(m, total);
}

}  // namespace

// The expected rows fix the order of choice. The default pair d and s wins when both are the same
// language with shares above 0.8: 18/20 and 17/20 keep 1036. Otherwise a walk over the shares
// takes a pair of the same primary language, as 1033 with 2057, both English. If neither step
// gives a pair, d and s come back as they were, even when d is -1.
TEST(CompareLanguages, TableOfChoices) {
  struct Case {
    const char* name;
    LanguageShares campaign, source;
    // d and s are the defaults passed in for the campaign and the source; the last two are the
    // languages expected to be chosen.
    std::int32_t d, s, campaignLanguage, sourceLanguage;
  } cases[] = {
      {"default pair at once", Shares({{1033, 20}, {1036, 18}}, 20), Shares({{1036, 17}}, 20),
       1036, 1036, 1036, 1036},
      {"primary language", Shares({{1033, 20}, {1036, 19}}, 20), Shares({{2057, 20}}, 20), 1036,
       2057, 1033, 2057},
      {"nothing above 0.8", Shares({{1033, 10}}, 20), Shares({{1033, 20}}, 20), 1033, 1033, 1033,
       1033},
      {"no shares", Shares({{1033, 3}}, 20), Shares({{2057, 20}}, 20), -1, 2057, -1, 2057},
      {"exactly 0.8 passes the walk", Shares({{1031, 4}}, 5), Shares({{1031, 5}}, 5), 1033, 1036,
       1031, 1031},
      {"exactly 0.8 fails the default pair", Shares({{1036, 4}, {1033, 5}}, 5),
       Shares({{1036, 4}, {1033, 5}}, 5), 1036, 1036, 1033, 1033},
      {"equal shares: higher id first", Shares({{1033, 5}, {2057, 5}}, 5),
       Shares({{1033, 5}, {2057, 5}}, 5), -1, 3082, 2057, 2057},
  };
  for (const Case& c : cases) {
    tide::SCompareLanguages chosen =
        tide::ChooseCompareLanguagesFromShares(c.campaign, c.source, c.d, c.s, 1033);
    EXPECT_EQ(chosen.campaign, c.campaignLanguage) << c.name;
    EXPECT_EQ(chosen.source, c.sourceLanguage) << c.name;
    // The fallbacks don't follow the choice: the campaign's is the last argument, the source's is
    // s, whichever row is run.
    EXPECT_EQ(chosen.campaignFallback, 1033) << c.name;
    EXPECT_EQ(chosen.sourceFallback, c.s) << c.name;
  }
  // One question in four is 0.25, which a float holds exactly, so plain equality will do. A
  // language with no entry has share 0, not an error.
  EXPECT_EQ(tide::GetLanguageShare(Shares({{1033, 1}}, 4), 1033), 0.25f);
  EXPECT_EQ(tide::GetLanguageShare(Shares({{1033, 1}}, 4), 1036), 0.0f);
  // CompareLanguages() hands out a reference to one shared value, so what is written through it is
  // seen by the next call.
  tide::CompareLanguages().campaign = 1036;
  EXPECT_EQ(tide::CompareLanguages().campaign, 1036);
}

TEST(CompareLanguages, CaptionLanguagesAreCountedOnBothSides) {
  nuvra_wave::CCampaign campaign;
  for (std::int32_t id : {1, 2}) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = id;
    wave->WaveOrder = id;
    campaign.AddWave(std::move(wave));
  }
  // Question id, deletion wave, caption languages (1036 twice on purpose).
  struct Item {
    // A deletion of 999999999 stands for a question that no wave here deletes.
    std::int32_t id, deletion;
    std::vector<std::int32_t> languages;
  } items[] = {{1, 999999999, {1036}},         // the wave question: never counted
               {2, 999999999, {1036, 1033}},
               {3, 999999999, {1036, 1036}},
               {4, 2, {1033}},                 // alive at wave 1 only
               {5, 1, {1031}}};                // deleted at wave 1
  for (const Item& item : items) {
    auto q = std::make_unique<nuvra_wave::CQuestion>();
    q->QuestionID = item.id;
    q->DeletionWaveID = item.deletion;
    for (std::int32_t language : item.languages) {
      auto caption = std::make_unique<nuvra_wave::CQuestionCaption>();
      caption->QuestionID = item.id;
      caption->LanguageID = language;
      // Pushed straight into Captions, so that question 3 really holds two captions of language
      // 1036.
      q->Captions.push_back(std::move(caption));
    }
    campaign.AddQuestion(std::move(q));
  }
  struct Case {
    std::int32_t wave;
    int total;
    // At wave 1 questions 2, 3 and 4 count: 1033 comes from 2 and 4, 1036 from 2 and 3, whose
    // double caption counts once. At wave 2 question 4 is gone, which leaves 2 and 3. The deletion
    // wave itself is already outside a question's life, so 5 never counts.
    std::map<std::int32_t, int> counts;
  } cases[] = {{1, 3, {{1033, 2}, {1036, 2}}}, {2, 2, {{1033, 1}, {1036, 2}}}};
  for (const Case& c : cases) {
    std::map<std::int32_t, int> counts;
    EXPECT_EQ(tide::CountCampaignCaptionLanguages(campaign, c.wave, counts), c.total) << c.wave;
    EXPECT_EQ(counts, c.counts) << c.wave;
  }

  CQuestionnaire source;
  // ::CQuestion is the source's question, a different type from nuvra_wave::CQuestion above. A
  // long or a short caption is enough for its language to count.
  auto a = std::make_unique<::CQuestion>();
  a->SetLongCaption(1036, "Marque");
  a->SetShortCaption(1033, "Brand");
  auto b = std::make_unique<::CQuestion>();
  b->SetShortCaption(1036, "Age");
  source.AddQuestion(std::move(a));
  source.AddQuestion(std::move(b));
  // A question without captions adds to the total but to no language, which is why the total is 3
  // while 1036 has 2.
  source.AddQuestion(std::make_unique<::CQuestion>());
  std::map<std::int32_t, int> counts;
  EXPECT_EQ(tide::CountSourceCaptionLanguages(source, counts), 3);
  EXPECT_EQ(counts, (std::map<std::int32_t, int>{{1033, 1}, {1036, 2}}));
  // Two thirds in French is below the 0.8 the choice needs.
  const tide::LanguageShares shares = tide::MakeLanguageShares(counts, 3);
  EXPECT_FLOAT_EQ(tide::GetLanguageShare(shares, 1036), 2.0f / 3.0f);
}

namespace {

// A campaign of 20 questions at wave 1 with captions in the languages given
// with how many questions have them; a source of 20 questions likewise.
struct SLangSides {
  nuvra_wave::CCampaign campaign;
  CQuestionnaire source;

  // isDefault marks a language by its flag and defaultLanguageID is set on the campaign apart from
  // it, so the two can differ; an isDefault of -1 flags none of the three languages.
  SLangSides(std::initializer_list<std::pair<std::int32_t, int>> campaignLanguages,
             std::int32_t isDefault, std::int32_t defaultLanguageID,
             std::initializer_list<std::pair<std::int32_t, int>> sourceLanguages,
             std::uint32_t sourceLanguage) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = 1;
    wave->WaveOrder = 1;
    campaign.AddWave(std::move(wave));
    for (std::int32_t id : {1033, 1036, 2057}) {
      auto language = std::make_unique<nuvra_wave::CLanguage>(id);
      language->IsDefault = id == isDefault;
      campaign.AddLanguage(std::move(language));
    }
    campaign.DefaultLanguageID = defaultLanguageID;
    for (int i = 0; i < 20; ++i) {
      auto q = std::make_unique<nuvra_wave::CQuestion>();
      // Ids start at 2 because question 1 is the wave question, which the campaign count leaves
      // out.
      q->QuestionID = i + 2;
      q->DeletionWaveID = 999999999;
      for (const auto& [language, count] : campaignLanguages)
        if (i < count) q->SetLongCaption(language, "c");
      campaign.AddQuestion(std::move(q));
      auto s = std::make_unique<::CQuestion>();
      s->SetCodeQuestion(i + 1);
      for (const auto& [language, count] : sourceLanguages)
        if (i < count) s->SetLocalisedLongCaption(static_cast<std::uint32_t>(language), "s");
      source.AddQuestion(std::move(s));
    }
    // The current language serves as the source's default and comes back as its fallback.
    source.SetCurrentLanguage(sourceLanguage);
  }
};

}  // namespace

TEST(CompareLanguages, ChosenOverACampaignAndASource) {
  struct Case {
    const char* name;
    SLangSides sides;
    std::int32_t campaignLanguage, sourceLanguage, campaignFallback;
  } cases[] = {
      {"the default pair", {{{1036, 18}, {1033, 20}}, 1036, 1036, {{1036, 17}, {1033, 20}}, 1036},
       1036, 1036, 1036},
      {"same primary language", {{{1033, 20}, {1036, 19}}, 1036, 1036, {{2057, 20}}, 2057},
       1033, 2057, 1036},
      {"nothing shared enough", {{{1033, 15}}, 1033, 1033, {{1036, 20}}, 1036}, 1033, 1036, 1033},
      {"no default language", {{{1033, 10}}, -1, 1036, {{2057, 20}}, 2057}, -1, 2057, 1036},
  };
  for (const Case& c : cases) {
    // The choice goes into the shared value read just below, so it must run first in each pass or
    // the previous row's result would be checked.
    tide::ChooseCompareLanguages(c.sides.campaign, c.sides.source, 1);
    const tide::SCompareLanguages& chosen = tide::CompareLanguages();
    EXPECT_EQ(chosen.campaign, c.campaignLanguage) << c.name;
    EXPECT_EQ(chosen.source, c.sourceLanguage) << c.name;
    EXPECT_EQ(chosen.campaignFallback, c.campaignFallback) << c.name;
    EXPECT_EQ(chosen.sourceFallback, static_cast<std::int32_t>(c.sides.source.GetCurrentLanguage()))
        << c.name;
  }
}
