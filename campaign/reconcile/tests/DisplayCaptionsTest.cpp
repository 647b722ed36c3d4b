// Display captions with their language fallback, icons and value helpers.
#include <gtest/gtest.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/reconcile/DisplayCaptions.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/tests/CoreTestUtil.h"

namespace {

// The languages are added in the order given, which lets a test put a higher id before a lower
// one.
void FillLanguages(nuvra_wave::CCampaign& campaign, std::initializer_list<std::int32_t> languages,
                   std::int32_t current) {
  for (std::int32_t id : languages) campaign.AddLanguage(std::make_unique<nuvra_wave::CLanguage>(id));
  campaign.CurrentLanguageID = current;
}

}  // namespace

TEST(DisplayCaptions, Fallbacks) {
  struct Case {
    const char* name;
    // The first caption in each case is the one for the current language, 1036; the long caption
    // check below relies on that.
    std::vector<std::pair<std::int32_t, std::string>> captions;
    std::string expected;
  } cases[] = {
      {"current language", {{1036, "Marque"}, {1033, "Brand"}}, "Marque"},
      // 3084 (French, Canada) was added first but 2060 is lower.
      {"same primary, lower id", {{1036, ""}, {3084, "Qc"}, {2060, "Be"}, {1033, "En"}}, "Be"},
      {"other languages", {{1036, ""}, {1033, "En"}, {1031, "De"}}, "De"},
      {"nothing", {{1036, ""}, {1033, ""}}, ""},
  };
  // The short caption is taken from the current language if it has text, then from one with the
  // same primary language, then from the others. 1036, 2060 and 3084 share a primary language, as
  // the low ten bits of each give 12. Within a step the lower id wins: 1031 beats 1033 although
  // 1033 was added first.
  for (const Case& c : cases) {
    nuvra_wave::CCampaign campaign;
    FillLanguages(campaign, {1033, 3084, 1036, 2060, 1031}, 1036);
    nuvra_wave::CQuestion question;
    nuvra_wave::CModality modality;
    for (const auto& [language, text] : c.captions) {
      question.SetShortCaption(language, text);
      // The added mark makes each long caption non-empty, even where the short one is empty.
      question.SetLongCaption(language, text + "!");
      auto caption = std::make_unique<nuvra_wave::CModalityCaption>();
      caption->LanguageID = language;
      caption->ShortCaption = text;
      modality.AddCaption(std::move(caption));
    }
    EXPECT_EQ(tide::GetQuestionDisplayShortCaption(campaign, question), c.expected) << c.name;
    EXPECT_EQ(tide::GetModalityDisplayCaption(campaign, modality), c.expected) << c.name;
    // Every long caption has text, so the current language's wins.
    EXPECT_EQ(tide::GetQuestionDisplayLongCaption(campaign, question),
              c.captions.front().second + "!")
        << c.name;
  }
}

TEST(DisplayCaptions, ImagesAndValues) {
  struct Image {
    int element, type;
    bool multiple, scale;
    int index;
  } images[] = {{0, 9, false, false, 1}, {1, 1, true, true, 5},   {1, 1, false, true, 4},
                {1, 1, false, false, 3}, {1, 3, false, false, 7}, {1, 4, false, false, 6},
                {1, 5, false, false, 2}, {1, 6, false, false, 4}, {1, 7, false, false, 4},
                {1, 2, false, false, 0}, {2, 2, false, false, 10}, {2, 3, false, false, 9},
                {2, 4, false, false, 11}, {2, 1, false, false, 8}, {3, 1, false, false, 0}};
  // For element 1 of type 1, multiple is decided before scale: both set give 5, scale alone gives
  // 4 and neither gives 3. Combinations without an image of their own, such as element 3, give 0.
  for (const Image& i : images)
    EXPECT_EQ(tide::QuestionImageIndex(i.element, i.type, i.multiple, i.scale), i.index)
        << i.element << "/" << i.type;
  // A missing question has its own index, 24, apart from the 0 above.
  EXPECT_EQ(tide::GetQuestionImageOrNone(nullptr), 24);
  EXPECT_EQ(tide::GetTreeItemImage(1), 1);
  EXPECT_EQ(tide::GetTreeItemImage(2), 2);
  EXPECT_EQ(tide::GetTreeItemImage(7), 0);

  struct Doubles {
    double a, b;
    bool equal;
  } doubles[] = {{0, 0, true}, {0, 1e-9, false}, {100, 100.01, true}, {1e-9, 0, false},
                 {-2, -2, true}, {1, 1.001, false}};
  // The tolerance goes with the size of the values: 100 and 100.01 are equal, 1 and 1.001 are not,
  // and 0 against 1e-9 differs because nothing but 0 is close to 0.
  for (const Doubles& d : doubles) EXPECT_EQ(tide::DoublesEqual(d.a, d.b), d.equal) << d.a << " " << d.b;

  struct Longs {
    const char* text;
    bool ok;
    long value;
  } longs[] = {{"12a", false, 0}, {"", true, 0}, {"-42", true, -42}, {"99999999999999999999", false, 0}};
  for (const Longs& l : longs) {
    // 7 is not an expected result anywhere in the table, so a successful parse that forgets to
    // write the value is noticed. After a refusal the value is not looked at.
    long value = 7;
    // The whole text has to be a number that fits: "12a" is refused for its tail and the twenty
    // nines for their size, while an empty text counts as 0.
    EXPECT_EQ(tide::ParseLong(l.text, value), l.ok) << l.text;
    if (l.ok) {
      EXPECT_EQ(value, l.value) << l.text;
    }
  }
  EXPECT_TRUE(tide::BoolMatches(true, 1));
  EXPECT_TRUE(tide::BoolMatches(false, 0));
  EXPECT_FALSE(tide::BoolMatches(true, 0));
}

TEST(DisplayCaptions, NamesAndValueTexts) {
  // Not used by name below, but it has to live as long as the names are being looked up.
  tidecore::CTideProfile profile;  // the string tables
  // Questions and responses number their methods differently: 3 is the long caption for a question
  // but the order for a response. A code must not be passed from one lookup to the other, and
  // codes outside the table give an empty name.
  struct Method {
    int code;
    const char* question;
    const char* response;
  } methods[] = {{0, "Internal code", "Internal code"},
                 {1, "Shortcut", "Entry code"},
                 {2, "Short caption", "Short caption"},
                 {3, "Long caption", "Order"},
                 {4, "Manual", "Manual"},
                 {5, "User data", "User data"},
                 {6, "Order", "Internal Code (Literal)"},
                 {7, "Internal Code (Literal)", ""},
                 {8, "", ""},
                 {-1, "", ""}};
  for (const Method& m : methods) {
    EXPECT_EQ(tide::GetQuestionMethodName(m.code), m.question) << m.code;
    EXPECT_EQ(tide::GetModalityMethodName(m.code), m.response) << m.code;
  }
  // The names follow the order of the codes, with a separator between them and none at the end.
  EXPECT_EQ(tide::JoinQuestionMethodNames({1, 3, 4}), "Shortcut; Long caption; Manual");
  EXPECT_EQ(tide::JoinModalityMethodNames({1}), "Entry code");
  EXPECT_EQ(tide::JoinModalityMethodNames({}), "");
  const char* kinds[] = {"Absolute", "Relative", "UNC", "Unknown", ""};
  // Kind 4 lies past the four known kinds and gives an empty name.
  for (int kind = 0; kind < 5; ++kind) EXPECT_EQ(tide::GetPathKindName(kind), kinds[kind]);

  EXPECT_EQ(tide::BoolToText(true), "True");
  EXPECT_EQ(tide::BoolToText(false), "False");
  // Letter case is ignored but nothing else is: a trailing space or the digit 1 does not count as
  // true.
  EXPECT_TRUE(tide::TextIsTrue("tRUE"));
  EXPECT_FALSE(tide::TextIsTrue("True "));
  EXPECT_FALSE(tide::TextIsTrue("1"));
  EXPECT_EQ(tide::IntToText(-12), "-12");
  EXPECT_EQ(tide::DoubleToText(1.5), "1.500000e+00");

  nuvra_wave::CVolume volume;
  struct Status {
    std::int32_t status;
    // Started covers both 1 and 2, so a reconciled volume also counts as started, whereas
    // unreconciled holds for 0 alone.
    bool unreconciled, reconciled, started;
  } statuses[] = {{0, true, false, false}, {1, false, false, true}, {2, false, true, true}};
  for (const Status& s : statuses) {
    volume.Status = s.status;
    EXPECT_EQ(tide::IsVolumeUnreconciled(volume), s.unreconciled) << s.status;
    EXPECT_EQ(tide::IsVolumeReconciled(volume), s.reconciled) << s.status;
    EXPECT_EQ(tide::IsVolumeStarted(volume), s.started) << s.status;
  }
}
