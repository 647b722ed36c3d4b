/*
 * Checks the captions the study writes into a response, one for each language in its list. Each
 * test first sets that list, calls a caption setter and reads the texts back by language id. Some
 * tests also store overrides in the application profile, which the setters look up under a caption
 * section and a language key. The list matters throughout: a setter writes only for the languages
 * it holds.
 */
#include "analysis/study/Settings.h"
#include "analysis/study/tests/StudyFixture.h"
#include "platform/profile/AppProfile.h"

#include <gtest/gtest.h>

using namespace zizuzoz;
using namespace zizuzoz::test;

namespace {

// Japanese stands for a language without captions of its own.
constexpr std::uint32_t kGerman = 1031, kItalian = 1040, kSpanish = 3082, kJapanese = 1041;

class CaptionsTest : public StudyTest {
 protected:
  // Replaces the list rather than adding to it, so a test knows exactly which languages the
  // setters go through.
  void Languages(std::initializer_list<std::uint32_t> ids) {
    m_study.m_languages.clear();
    for (std::uint32_t id : ids) m_study.m_languages.push_back(std::make_unique<CLanguage>(id));
  }
  CModalite m_r;
};

}  // namespace

TEST_F(CaptionsTest, PlainCaptionsPerLanguageGroup) {
  Languages({kEnglish, kFrench, kGerman, kItalian, kSpanish, kJapanese});
  struct Case {
    // A pointer to the setter lets one loop run all four captions through the same checks.
    void (CEtude::*set)(CModalite&) const;
    std::vector<std::string> texts;  // in the order of the languages above
  } cases[] = {
      {&CEtude::SetDontKnowCaptions,
       {"Don't know", "Non réponse", "Keine Antwort", "Non risponde", "No respuesa", "Don't know"}},
      {&CEtude::SetOtherCaptions, {"Other (Specify)", "Autre (préciser)", "Andere", "Altro", "Otro", "Other (Specify)"}},
      {&CEtude::SetTotalCaptions, {"Total", "Total", "Total", "Totale", "Total", "Total"}},
      {&CEtude::SetNotAskedCaptions,
       {"Not asked", "Non interrogé", "Nicht Gefragt", "Non interrogato", "Not asked", "Not asked"}},
  };
  for (const Case& c : cases) {
    // A fresh response for each case: a caption left by the previous setter cannot make a check
    // pass.
    CModalite r;
    (m_study.*c.set)(r);
    std::vector<std::string> got;
    // Collected in list order, so each text lines up with its expected one. Japanese gets the
    // English text, and so does Spanish for "Not asked".
    for (const auto& l : m_study.m_languages) got.push_back(r.GetLocalisedShortCaption(l->GetId()));
    EXPECT_EQ(got, c.texts);
  }
}

TEST_F(CaptionsTest, OverridesAreReadAtEveryCall) {
  Languages({kEnglish, kFrench, kJapanese});
  m_study.SetDontKnowCaptions(m_r);
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kFrench), "Non réponse");
  platform::profile::WriteProfileString("DK", "FRA", "Ne sait pas");
  platform::profile::WriteProfileString("DK", "ENG", "No idea");
  // The same response is filled again: the new texts must replace the old ones, with no reload of
  // the study between the two calls.
  m_study.SetDontKnowCaptions(m_r);
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kFrench), "Ne sait pas");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), "No idea");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kJapanese), "No idea");  // an unknown group reads ENG
}

TEST_F(CaptionsTest, ClassCaptionsAreFormatted) {
  Languages({kEnglish, kFrench});
  m_study.SetFromToCaptions(m_r, 10, 20, "years");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), "From 10 to 20 years");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kFrench), "De 10 à 20 years");
  // With an empty unit the space before it stays, hence the trailing space in the expected text.
  m_study.SetLessThanCaptions(m_r, 0.5, "");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), "Less than 0.5 ");
  m_study.SetOrMoreCaptions(m_r, 65, "ans");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kFrench), "65 ou plus ans");
  m_study.SetFromToTimeCaptions(m_r, "01/01/2000", "31/12/2000");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), "From 01/01/2000 to 31/12/2000");
  m_study.SetBeforeCaptions(m_r, "01/01/2000");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), "Before 01/01/2000");
  m_study.SetOrAfterCaptions(m_r, "x");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kFrench), "x ou après");
}

// The setter supplies a number and then a text, so an override is used only if its marks are %g
// and %s in that order. Otherwise the built-in caption is written, not an empty one.
TEST_F(CaptionsTest, OverridesWithOtherMarksAreNotUsed) {
  Languages({kEnglish});
  struct Case {
    const char* stored;
    std::string expected;
  } cases[] = {
      {"Low", "Less than 5 kg"},             // no marks
      {"%s to %s", "Less than 5 kg"},         // texts where a number goes
      {"%s below %g", "Less than 5 kg"},      // the marks out of order
      {"Under %g %s", "Under 5 kg"},          // the same marks: used
      {"%g%% under %s", "5% under kg"},       // a literal percent is no mark
  };
  for (const Case& c : cases) {
    // Each case overwrites the same profile entry, so only its own override is in force.
    platform::profile::WriteProfileString("LessThan", "ENG", c.stored);
    m_study.SetLessThanCaptions(m_r, 5, "kg");
    // The stored text is printed on failure to tell which case broke.
    EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), c.expected) << c.stored;
  }
}

// Only the date captions fall back to English here: the number caption for the same German study
// is in German, "3 oder weniger Tage".
TEST_F(CaptionsTest, GermanAndItalianDatesUseTheEnglishTexts) {
  Languages({kGerman, kItalian});
  m_study.SetAfterCaptions(m_r, "2000");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kGerman), "After 2000");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kItalian), "After 2000");
  m_study.SetOrLessCaptions(m_r, 3, "Tage");
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kGerman), "3 oder weniger Tage");
}

// With no language to go through, the setter writes nothing and does not clear the response, so
// the earlier caption survives.
TEST_F(CaptionsTest, AStudyWithoutLanguagesLeavesTheResponse) {
  m_r.SetLocalisedShortCaption(kEnglish, "kept");
  m_study.SetTotalCaptions(m_r);
  EXPECT_EQ(m_r.GetLocalisedShortCaption(kEnglish), "kept");
}
