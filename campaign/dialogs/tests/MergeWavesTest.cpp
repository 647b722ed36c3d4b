// The merge wizard's rules: which rows can be ticked, and the names, files
// and program arguments of a merge.
#include <gtest/gtest.h>

#include "campaign/dialogs/MergeWaves.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Questionnaire.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using tide::EMergeAvailability;
using tide::SMergeWaveRow;

std::vector<SMergeWaveRow> Rows(const std::string& kinds) {
  std::vector<SMergeWaveRow> rows;
  for (char k : kinds)
    rows.push_back({static_cast<std::int32_t>(rows.size() + 1), "", "",
                    k == 'e'   ? EMergeAvailability::Empty
                    : k == 'u' ? EMergeAvailability::NotReconciled
                               : EMergeAvailability::Eligible});
  return rows;
}

// "E" an enabled "Available" row, "d" a disabled "Available" one, "n" "Not
// contiguous", "x" "Empty", "u" "Not reconciled".
std::string Code(const std::vector<tide::SMergeRowState>& states) {
  std::string code;
  for (const auto& s : states) {
    if (s.availability == "Empty")
      code += s.enabled ? '?' : 'x';
    else if (s.availability == "Not reconciled")
      code += s.enabled ? '?' : 'u';
    else if (s.availability == "Not contiguous")
      code += s.enabled ? '?' : 'n';
    else
      code += s.enabled ? 'E' : 'd';
  }
  return code;
}

TEST(MergeWaves, RowStatesKeepTheTickedRunContiguous) {
  struct {
    const char* kinds;
    std::vector<bool> ticked;
    const char* states;
    bool next;
  } cases[] = {
      {"rrrrr", {}, "EEEEE", false},
      {"rrrrr", {0, 1, 0, 0, 0}, "EEEnn", false},
      {"rrrrr", {0, 1, 1, 0, 0}, "EEEEn", true},
      {"rrrrr", {0, 1, 1, 1, 0}, "EEdEE", true},
      {"rrrrr", {1, 1, 0, 0, 0}, "EEEnn", true},
      {"rrurr", {0, 1, 0, 0, 0}, "EEunn", false},
      {"rerrr", {0, 0, 1, 1, 0}, "nxEEE", true},
  };
  for (const auto& c : cases) {
    const auto rows = Rows(c.kinds);
    EXPECT_EQ(Code(tide::MergeRowStates(rows, c.ticked)), c.states) << c.kinds;
    EXPECT_EQ(tide::CanMergeTicked(c.ticked), c.next) << c.kinds;
  }
}

TEST(MergeWaves, AvailabilityOfACampaignsWaves) {
  nuvra_wave::CCampaign campaign;
  auto addWave = [&](std::int32_t id, std::vector<std::int32_t> statuses) {
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = id;
    wave->Name = "W" + std::to_string(id);
    for (std::int32_t status : statuses) {
      auto volume = std::make_unique<nuvra_wave::CVolume>();
      volume->Status = status;
      wave->Volumes.push_back(std::move(volume));
    }
    campaign.Waves.push_back(std::move(wave));
  };
  addWave(1, {2});
  addWave(2, {2, 1});  // incomplete counts as reconciled
  addWave(3, {2, 0});
  addWave(4, {});
  const auto rows = tide::ListMergeWaves(campaign);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].availability, EMergeAvailability::Eligible);
  EXPECT_EQ(rows[1].availability, EMergeAvailability::Eligible);
  EXPECT_EQ(rows[2].availability, EMergeAvailability::NotReconciled);
  EXPECT_EQ(rows[3].availability, EMergeAvailability::Empty);
  EXPECT_EQ(rows[1].name, "W2");
}

TEST(MergeWaves, NamesAndFiles) {
  tide::RegisterTideStrings();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  const std::vector<std::int32_t> ids{3, 4, 5};
  EXPECT_EQ(tide::MergeIdList(ids), "3;4;5");
  EXPECT_EQ(tide::MergedWaveName("", ids), "Wave Merged from 3;4;5");
  EXPECT_EQ(tide::MergedWaveName("Spring", ids), "Spring");
  EXPECT_EQ(tide::MergedVolumeName(ids), "Volume Merged from 3;4;5");
  EXPECT_EQ(tide::MergedOutputPath("/c d", ids), "/c d/Wave Merged from 3-4-5.qes");
}

}  // namespace

namespace {

// Three reconciled waves of one source, built by the engine's commands.
struct SThreeWaves {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  std::string source;

  SThreeWaves() {
    CQuestionnaire::SetQesReader(&CQuestionnaire::ReadFromQesFormat);
    rtest::Context(c);  // the string table
    source = rtest::WriteSource(folder.Path(), "w.qes",
                                *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100),
                                                            rtest::Closed(11, "REGION", 2, 110)}));
    std::int32_t ancestor = -1;
    for (const char* name : {"W1", "W2", "W3"}) {
      auto newWave = std::make_unique<tide::CCmdNewWave>(
          &c, -1, name, "", nuvra_wave::SOleDate{1.0, 0}, nuvra_wave::SOleDate{2.0, 0},
          nuvra_wave::SOleDate{3.0, 0});
      tide::CCmdNewWave* waveCommand = newWave.get();
      EXPECT_TRUE(rtest::Run(history, std::move(newWave)));
      tide::SNewVolumeValues values;
      values.name = std::string("V") + name;
      values.ancestorId = ancestor;
      values.questionMethods = {0, 1, 2};
      values.responseMethods = {0, 1, 2};
      values.questionSource.SourceString = source;
      auto newVolume = std::make_unique<tide::CCmdNewVolume>(&c, waveCommand->GetNewWave(), values);
      tide::CCmdNewVolume* volumeCommand = newVolume.get();
      EXPECT_TRUE(rtest::Run(history, std::move(newVolume)));
      ancestor = volumeCommand->GetNewVolume()->VolumeID;
      EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(
                                          &c, volumeCommand->GetNewVolume(), 1033)));
      EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdReconcileWave>(
                                          rtest::Context(c), waveCommand->GetNewWave(), false,
                                          false, nullptr, nullptr, false, false)));
    }
  }
  std::string Waves() const {
    std::string text;
    for (const auto& wave : c.Waves) {
      text += wave->Name + "[" + std::to_string(wave->WaveOrder) + "](";
      for (const auto& volume : wave->Volumes) text += std::to_string(volume->Status);
      text += ") ";
    }
    return text;
  }
};

TEST(MergeWaves, TheMergedWaveStandsWhereTheMergedRunWasAndUndoes) {
  struct {
    std::vector<std::int32_t> ids;
    std::string name;
    const char* waves;
  } cases[] = {
      {{1, 2}, "", "Wave Merged from 1;2[3](2) W3[4](2) "},
      {{2, 3}, "Spring", "W1[1](2) Spring[4](2) "},
      {{1, 2, 3}, "", "Wave Merged from 1;2;3[4](2) "},
  };
  // Orders are not closed up after a removal: the merged wave takes the
  // order of the wave after the run, which moves on.
  for (const auto& m : cases) {
    SThreeWaves s;
    SCOPED_TRACE(s.Waves());
    const std::string before = rtest::Dump(s.c);
    auto command = tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), m.ids, m.name, s.source);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    EXPECT_EQ(s.Waves(), m.waves);
    const nuvra_wave::CWave* merged = s.c.Waves[m.ids.front() - 1].get();
    ASSERT_EQ(merged->Volumes.size(), 1u);
    EXPECT_EQ(merged->Volumes[0]->Name, tide::MergedVolumeName(m.ids));
    EXPECT_EQ(merged->WaveEnd.Date, 3.0) << "the dates of the last merged wave";
    EXPECT_EQ(s.history.GetUndoCount(), 13) << "one entry for the merge";
    EXPECT_EQ(s.history.GetLastUndoCommand()->GetDescription(), "merge waves");
    const std::string afterMerge = rtest::Dump(s.c);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), before);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), afterMerge);
  }
  SThreeWaves s;
  EXPECT_EQ(tide::MakeMergeWavesCommand(s.c, rtest::Context(s.c), {2, 9}, "", s.source), nullptr);
}

}  // namespace
