// The campaign's three waves of the sample: each differs from the survey by
// exactly the changes it is documented to hold (questions added, dropped,
// renamed and recoded, ids kept), and each takes its fieldwork.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/ui/testing/TestSupport.h"
#include "samples/CoffeeSurvey.h"
#include "samples/SampleFieldwork.h"

namespace {

using Shortcuts = std::map<std::int32_t, std::string>;  // question id -> shortcut

Shortcuts ShortcutsOf(const CQuestionnaire& q) {
  Shortcuts shortcuts;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    shortcuts[q.GetQuestion(i).GetCodeQuestion()] = q.GetQuestion(i).GetShortcut();
  return shortcuts;
}

// What a wave changed against the survey, as "-DROPPED", "+ADDED" and
// "OLD>NEW", in id order.
std::vector<std::string> Changes(const Shortcuts& survey, const Shortcuts& wave) {
  std::vector<std::string> changes;
  for (const auto& [id, shortcut] : survey) {
    auto it = wave.find(id);
    if (it == wave.end())
      changes.push_back("-" + shortcut);
    else if (it->second != shortcut)
      changes.push_back(shortcut + ">" + it->second);
  }
  for (const auto& [id, shortcut] : wave)
    if (!survey.count(id)) changes.push_back("+" + shortcut);
  return changes;
}

std::vector<std::string> EntryCodes(const CQuestionnaire& q, const std::string& shortcut) {
  std::vector<std::string> codes;
  for (int i = 0; i < q.GetNbreQuestion(); ++i)
    if (q.GetQuestion(i).GetShortcut() == shortcut)
      for (int r = 0; r < q.GetQuestion(i).GetNbreModalite(); ++r)
        codes.push_back(q.GetQuestion(i).GetModalite(r).GetEntryCode());
  return codes;
}

TEST(SampleWaves, EachWaveHoldsItsChangesAndNoOther) {
  const auto survey = nuvsample::MakeCoffeeSurvey();
  const Shortcuts all = ShortcutsOf(*survey);
  const std::vector<std::string> expected[] = {{"-CAPSULES"},
                                               {"SUCRE>SUCRAGE", "-MOULIN"},
                                               {"SUCRE>SUCRAGE", "LAIT>CREME", "-DECA", "-MOULIN"}};
  std::vector<std::string> promo[3];
  for (int wave = 1; wave <= nuvsample::kCampaignWaves; ++wave) {
    const auto form = nuvsample::MakeCoffeeWave(wave);
    ASSERT_NE(form, nullptr);
    std::vector<std::string> changes = Changes(all, ShortcutsOf(*form));
    std::vector<std::string> want = expected[wave - 1];
    std::sort(changes.begin(), changes.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(changes, want) << "wave " << wave;
    promo[wave - 1] = EntryCodes(*form, "PROMO");
    // Generated, not kept: the same wave twice is the same questionnaire.
    EXPECT_EQ(ShortcutsOf(*nuvsample::MakeCoffeeWave(wave)), ShortcutsOf(*form));
  }
  // PROMO recoded from wave 2: its entry codes reversed.
  ASSERT_EQ(promo[0].size(), 3u);
  EXPECT_EQ(promo[0], EntryCodes(*survey, "PROMO"));
  EXPECT_EQ(promo[1], std::vector<std::string>(promo[0].rbegin(), promo[0].rend()));
  EXPECT_EQ(promo[2], promo[1]);
  EXPECT_EQ(nuvsample::MakeCoffeeWave(0), nullptr);
  EXPECT_EQ(nuvsample::MakeCoffeeWave(4), nullptr);
}

TEST(SampleWaves, EachWaveTakesItsFieldwork) {
  CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
  nuvtest::CTempFolder folder;
  for (int wave = 1; wave <= nuvsample::kCampaignWaves; ++wave) {
    const std::string path = folder.File("wave" + std::to_string(wave) + ".qes");
    ASSERT_TRUE(nuvsample::MakeCoffeeWave(wave)->SaveToQesFormat(path));
    nuvsample::SFieldwork fieldwork;
    ASSERT_TRUE(nuvsample::RunFieldwork(path, 20, fieldwork)) << fieldwork.error;
    EXPECT_EQ(fieldwork.interviews, 20) << "wave " << wave;
    EXPECT_EQ(fieldwork.completes + fieldwork.incompletes, 20);
    CQuestionnaire back;
    ASSERT_TRUE(back.Read(path)) << back.GetLastError();
    EXPECT_EQ(ShortcutsOf(back), ShortcutsOf(*nuvsample::MakeCoffeeWave(wave)));
  }
}

}  // namespace
