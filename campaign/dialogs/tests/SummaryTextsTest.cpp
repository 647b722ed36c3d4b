// The summary pane's texts: languages, matching methods, selected
// questions, the waves' start-date range and masked connection passwords.
#include <gtest/gtest.h>

#include "campaign/dialogs/SummaryTexts.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignRecords.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "platform/jet/Value.h"

namespace {

using tide::MatchingKind;

// Names come out in the order the methods are given, not sorted: {2, 0} starts with the short
// caption. The same number can mean different methods by kind: 6 is "Order" for questions and
// "Internal Code (Literal)" for responses.
TEST(SummaryTexts, MatchingMethodsAndSelectedQuestions) {
  tide::RegisterTideStrings();
  EXPECT_EQ(tide::MatchingMethodsText(MatchingKind::Questions, {2, 0}),
            "Short caption; Internal code");
  EXPECT_EQ(tide::MatchingMethodsText(MatchingKind::Questions, {7, 6}),
            "Internal Code (Literal); Order");
  EXPECT_EQ(tide::MatchingMethodsText(MatchingKind::Responses, {6, 1}),
            "Internal Code (Literal); Entry code");
  EXPECT_EQ(tide::MatchingMethodsText(MatchingKind::Responses, {}), "");
  // An empty selection has a text of its own, unlike an empty method list. Ids are listed in
  // ascending order, whatever order they are written in.
  EXPECT_EQ(tide::SelectedQuestionsText({}), "(None)");
  EXPECT_EQ(tide::SelectedQuestionsText({12, 3}), "3; 12");
}

TEST(SummaryTexts, LanguagesNameTheDefaultThenTheCurrent) {
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  rtest::AddCampaignLanguage(c, 1036, false);
  rtest::AddCampaignLanguage(c, 1031, false);
  const std::string english = c.FindLanguage(1033)->LanguageName;
  const std::string french = c.FindLanguage(1036)->LanguageName;
  const std::string german = c.FindLanguage(1031)->LanguageName;
  EXPECT_EQ(tide::LanguagesText(c), english + " [default, current]; " + french + "; " + german);
  c.CurrentLanguageID = 1031;
  // German was added last but moves ahead of French once it is current; the others keep the order
  // they were added in.
  EXPECT_EQ(tide::LanguagesText(c), english + " [default]; " + german + " [current]; " + french);
}

TEST(SummaryTexts, WaveStartBoundsLookAtStartDatesOnly) {
  // The second member is 0 for a real date; wave 2 below has 1 there.
  const auto day = [](int y, int m, int d) {
    return nuvra_wave::SOleDate{platform::jet::MakeDate(y, m, d).days, 0};
  };
  nuvra_wave::CCampaign c;
  EXPECT_TRUE(tide::IsNoDate(tide::WaveStartBound(c, true))) << "no wave";
  rtest::AddVolume(c, 1, 1, 1, {0}, {0});
  rtest::AddVolume(c, 2, 2, 1, {0}, {0});
  rtest::AddVolume(c, 3, 3, 1, {0}, {0});
  EXPECT_TRUE(tide::IsNoDate(tide::WaveStartBound(c, false))) << "no start dates";
  c.FindWave(1)->WaveStart = day(2026, 3, 1);
  // If this were counted as a date, day 0 would be the earliest start and the lower bound below
  // would not be 1 March.
  c.FindWave(2)->WaveStart = {0.0, 1};
  c.FindWave(3)->WaveStart = day(2026, 6, 1);
  // Later than both starts, so an upper bound that looked at end dates would give 30 June instead
  // of 1 June.
  c.FindWave(3)->WaveEnd = day(2026, 6, 30);
  EXPECT_EQ(tide::WaveStartBound(c, true), day(2026, 3, 1));
  EXPECT_EQ(tide::WaveStartBound(c, false), day(2026, 6, 1));
}

TEST(SummaryTexts, PasswordsAreMaskedAndAnUntouchedMaskKeepsTheStoredOne) {
  struct SCase {
    const char* stored;
    const char* shown;
    const char* edited;
    const char* kept;
  };
  // A braced value is masked whole, with its semicolon and doubled brace. Keywords match in any
  // case: Pwd=******** gets back the value stored under PWD. A newly typed password is kept, and a
  // mask with no stored password behind it becomes empty.
  const SCase cases[] = {
      {"DSN=a;UID=u;PWD=secret", "DSN=a;UID=u;PWD=********", "DSN=b;UID=u;PWD=********",
       "DSN=b;UID=u;PWD=secret"},
      {"Driver={SQL};Password={se;cr}}et};X=1", "Driver={SQL};Password=********;X=1",
       "Driver={SQL};Password=********;X=2", "Driver={SQL};Password={se;cr}}et};X=2"},
      {"DSN=a;pwd=one", "DSN=a;pwd=********", "DSN=a;PWD=two", "DSN=a;PWD=two"},
      {"DSN=a;PWD=one", "DSN=a;PWD=********", "DSN=a;Pwd=********", "DSN=a;Pwd=one"},
      {"DSN=a", "DSN=a", "DSN=a;PWD=********", "DSN=a;PWD="},
      {"", "", "", ""},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.stored);
    EXPECT_EQ(tide::MaskConnectionPasswords(test.stored), test.shown);
    EXPECT_EQ(tide::RestoreMaskedPasswords(test.edited, test.stored), test.kept);
  }
}

}  // namespace
