// Under a French locale Tide still speaks one language per message: the
// save question and its buttons in the program's English, while the dates
// of its reports follow the user's locale (day before month).
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <regex>

#include "campaign/model/Campaign.h"
#include "campaign/reconcile/Reconcile.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"
#include "platform/ui/WxPrompter.h"

namespace {

// The locale for one test, given back after it.
struct SLocale {
  std::string before = std::setlocale(LC_ALL, nullptr);
  bool set = std::setlocale(LC_ALL, "fr_FR.utf8") != nullptr;
  ~SLocale() { std::setlocale(LC_ALL, before.c_str()); }
};

TEST(FrenchLocale, OneLanguagePerMessageAndDatesInTheUsersOrder) {
  SLocale french;
  if (!french.set) GTEST_SKIP() << "no French locale on this machine";
  tide::RegisterTideStrings();
  tidecore::CTideProfile profile;
  tide::CWaveAppCore core;
  ASSERT_TRUE(core.NewCampaign());
  core.SetModified(true, false);
  nuvtest::Prompter().AnswerMessage(IDNO, "Save changes to");
  EXPECT_TRUE(core.SaveModifiedCampaign());
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  EXPECT_EQ(nuvtest::Prompter().History().back().text, "Save changes to Untitled01.vad?");
  EXPECT_EQ(platform::ui::MessageBoxButtonLabels(),
            (std::vector<std::string>{"&Yes", "&No", "Cancel", "OK"}));

  // The reconciliation report's title carries the run's local date.
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  rtest::AddVolume(c, 1, 1, 1, {1}, {1}).SourceQuestionnaire =
      rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 2, 100)});
  tide::SReconcileContext context = rtest::Context(c);
  context.timeText = nullptr;
  tide::ReconcileRecords records;
  std::string report;
  ASSERT_TRUE(tide::ReconcileWave(context, 1, records, report, false, false, nullptr, nullptr,
                                  false, false));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[32];
  std::strftime(day, sizeof day, "%d/%m/%Y", &local);
  EXPECT_NE(report.find(day), std::string::npos) << "day/month/year: " << report.substr(0, 1500);
}

}  // namespace
