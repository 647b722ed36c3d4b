// The merge wizard's rules: which rows can be ticked, and the names, files
// and program arguments of a merge.
#include <gtest/gtest.h>

#include "campaign/dialogs/MergeWaves.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/shell/TideStrings.h"
#include "platform/strings/StringTable.h"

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

TEST(MergeWaves, NamesFilesAndProgramArguments) {
  tide::RegisterTideStrings();
  platform::strings::SetLanguage(platform::strings::kLangEnglish);
  const std::vector<std::int32_t> ids{3, 4, 5};
  EXPECT_EQ(tide::MergeIdList(ids), "3;4;5");
  EXPECT_EQ(tide::MergedWaveName("", ids), "Wave Merged from 3;4;5");
  EXPECT_EQ(tide::MergedWaveName("Spring", ids), "Spring");
  EXPECT_EQ(tide::MergedVolumeName(ids), "Volume Merged from 3;4;5");
  EXPECT_EQ(tide::MergedOutputPath("/c d", ids), "/c d/Wave Merged from 3-4-5.qes");
  const std::vector<std::string> expected{
      "/opt/z a",       "/c d/ABCDEF01.vad",  "/type:3",
      "/exportsptoinv", "/output:/c d/O.qes", "/script:??Wave?? Has {3;4;5}",
      "/exclude:Wave"};
  EXPECT_EQ(tide::MergeProgramArguments("/opt/z a", "/c d/ABCDEF01.vad", "/c d/O.qes", ids),
            expected);
}

}  // namespace
