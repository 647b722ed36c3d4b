/*
 * Turns a choice of waves into a merge in stages: the campaign's waves become rows, the ticked
 * rows decide which rows stay enabled, and the chosen WaveIDs give the names, the output path and
 * finally one composite command. The functions keep no state between calls, so the caller passes
 * the same id list, in the same order, to the naming functions and to the command. The command is
 * only assembled here, not run. Its later steps reach the wave and volume through getters on the
 * earlier steps, so the order of the AddCommand calls matters.
 */
#include "campaign/dialogs/MergeWaves.h"

#include <algorithm>
#include <filesystem>

#include "campaign/commands/MetaCommands.h"
#include "campaign/dialogs/MergeExport.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/RuleCommands.h"
#include "platform/strings/StringTable.h"

namespace tide {
namespace {

constexpr unsigned IDS_REMOVE_WAVE = 63351;
// The literal internal-code matching of questions and of responses: the
// export keys its questions and responses by the campaign's identifiers.
constexpr std::uint32_t kLiteralQuestionCode = 7;
constexpr std::uint32_t kLiteralResponseCode = 6;

// Replaces the first "%s" only, and does not scan the inserted value again. A text without the
// placeholder comes back unchanged and the value is dropped.
std::string WithText(unsigned id, const std::string& value) {
  std::string text = platform::strings::LoadString(id);
  if (const auto pos = text.find("%s"); pos != std::string::npos) text.replace(pos, 2, value);
  return text;
}

}  // namespace

std::vector<SMergeWaveRow> ListMergeWaves(const nuvra_wave::CCampaign& campaign) {
  std::vector<SMergeWaveRow> rows;
  for (const auto& wave : campaign.Waves) {
    SMergeWaveRow row{wave->WaveID, wave->Name, wave->Description, EMergeAvailability::Eligible};
    // Tested first because any_of over no volumes is false, which would leave an empty wave
    // Eligible. After that, one unreconciled volume is enough to bar the whole wave.
    if (wave->Volumes.empty())
      row.availability = EMergeAvailability::Empty;
    else if (std::any_of(wave->Volumes.begin(), wave->Volumes.end(), [](const auto& volume) {
               return volume->Status == nuvra_wave::CVolume::kStatusUnreconciled;
             }))
      row.availability = EMergeAvailability::NotReconciled;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Finds the first and last ticked index, then judges each row against them. With five eligible
// rows and rows 1 and 2 ticked, rows 0 to 3 are enabled and row 4 is "Not contiguous". Ticking row
// 3 as well disables row 2, since unticking it would split the run. `ticked` may be shorter than
// `rows`; the rows beyond it count as unticked.
std::vector<SMergeRowState> MergeRowStates(const std::vector<SMergeWaveRow>& rows,
                                           const std::vector<bool>& ticked) {
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(ticked.size()) && i < static_cast<int>(rows.size()); ++i)
    if (ticked[i]) {
      if (first < 0) first = i;
      last = i;
    }
  std::vector<SMergeRowState> states(rows.size());
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    SMergeRowState& state = states[i];
    switch (rows[i].availability) {
      case EMergeAvailability::Empty:
        state.availability = "Empty";
        // Goes on to the next row, leaving `enabled` false, whereas the break for Eligible leaves
        // only the switch. An empty or unreconciled row therefore stays disabled even beside the
        // run, which cannot grow past it.
        continue;
      case EMergeAvailability::NotReconciled:
        state.availability = "Not reconciled";
        continue;
      case EMergeAvailability::Eligible:
        break;
    }
    // With nothing ticked `first` is -1 and every eligible row can start a run.
    if (first < 0 || i == first - 1 || i == first || i == last || i == last + 1) {
      state.enabled = true;
      state.availability = "Available";
    } else {
      // A row strictly inside the run is disabled yet still reads "Available"; only rows outside
      // the run and not next to it are "Not contiguous".
      state.availability = i < first || i > last ? "Not contiguous" : "Available";
    }
  }
  return states;
}

bool CanMergeTicked(const std::vector<bool>& ticked) {
  return std::count(ticked.begin(), ticked.end(), true) >= 2;
}

std::string MergeIdList(const std::vector<std::int32_t>& waveIds) {
  std::string list;
  for (std::int32_t id : waveIds) {
    if (!list.empty()) list += ';';
    list += std::to_string(id);
  }
  return list;
}

// Only an empty string counts as not typed; a name made of spaces is kept as it is.
std::string MergedWaveName(const std::string& typed, const std::vector<std::int32_t>& waveIds) {
  return typed.empty() ? WithText(IDS_MERGE_WAVE_NAME, MergeIdList(waveIds)) : typed;
}

std::string MergedVolumeName(const std::vector<std::int32_t>& waveIds) {
  return WithText(IDS_MERGE_VOLUME_NAME, MergeIdList(waveIds));
}

std::string MergedOutputPath(const std::string& folder, const std::vector<std::int32_t>& waveIds) {
  std::string list = MergeIdList(waveIds);
  std::replace(list.begin(), list.end(), ';', '-');
  const std::string stem = "Wave Merged from " + list;
  // Another campaign of the folder may have merged waves of the same
  // numbers: its file, or its export at work, is never taken. The work file
  // of a merge that died goes, so its name is free again.
  const auto taken = [](const std::filesystem::path& path) {
    // The error_code overloads report a failure instead of throwing, and a path that cannot be
    // checked counts as taken.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec) return true;
    const std::string part = path.string() + ".part";
    // The order of the operands matters: ClearDeadMergePart can delete the file, so it is called
    // only once a work file was found or its check failed.
    return (std::filesystem::exists(part, ec) || ec) && !ClearDeadMergePart(part);
  };
  // The name is chosen but not reserved; the export itself refuses an output that exists by the
  // time it runs.
  std::filesystem::path path = std::filesystem::path(folder) / (stem + ".qes");
  for (int n = 2; taken(path); ++n)
    path = std::filesystem::path(folder) / (stem + " (" + std::to_string(n) + ").qes");
  return path.string();
}

std::unique_ptr<CCmdVirtual> MakeMergeWavesCommand(nuvra_wave::CCampaign& campaign,
                                                   const SReconcileContext& context,
                                                   const std::vector<std::int32_t>& waveIds,
                                                   const std::string& typedName,
                                                   const std::string& output,
                                                   std::atomic<int>* progress) {
  // An empty choice also gives null, as waves.back() below needs at least one wave.
  if (waveIds.empty()) return nullptr;
  std::vector<nuvra_wave::CWave*> waves;
  for (std::int32_t id : waveIds) {
    nuvra_wave::CWave* wave = campaign.FindWave(id);
    if (!wave) return nullptr;
    waves.push_back(wave);
  }
  // This is the last id in the caller's order, so `waveIds` should follow campaign order. The new
  // wave takes its dates from this wave.
  const nuvra_wave::CWave& lastChosen = *waves.back();
  // For waves A, B, C, D, merging B and C takes D's WaveOrder, while merging C and D leaves -1,
  // which puts the new wave at the end.
  std::int32_t position = -1;
  for (std::size_t i = 0; i + 1 < campaign.Waves.size(); ++i)
    if (campaign.Waves[i].get() == &lastChosen) position = campaign.Waves[i + 1]->WaveOrder;

  auto merge = std::make_unique<CMetaMergeWavesCmd>(IDS_MERGE_DESCRIPTION);
  auto newWave = std::make_unique<CCmdNewWave>(
      &campaign, position, MergedWaveName(typedName, waveIds), std::string(), lastChosen.WaveStart,
      lastChosen.WaveMidpoint, lastChosen.WaveEnd);
  // Taken before the move, which leaves `newWave` null. The getters keep this raw pointer, so they
  // must not outlive the command handed to `merge`.
  CCmdNewWave* waveCommand = newWave.get();
  merge->AddCommand(std::move(newWave));

  SNewVolumeValues values;
  values.name = MergedVolumeName(waveIds);
  values.ancestorId = -1;
  values.sourceType = 0;
  values.strict = 1;
  values.questionMethods = {kLiteralQuestionCode};
  values.responseMethods = {kLiteralResponseCode};
  values.questionSource.SourceStorageType = nuvra_wave::VolumeSourceInfo::kStorageFile;
  values.questionSource.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathRelative;
  values.questionSource.SurveyID = 0;
  values.questionSource.SourceString = output;
  // Copied once the source string is set, so questions and interviews read the same file and
  // differ only in path format.
  values.interviewSource = values.questionSource;
  values.interviewSource.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathUNC;
  values.interviewMergeMethod = 1;
  // The commands that follow find the new wave and volume once made.
  auto waveGetter = [waveCommand](CCmdVirtual&) { return waveCommand->GetNewWave(); };
  auto newVolume = std::make_unique<CCmdNewVolume>(&campaign, waveGetter, values);
  CCmdNewVolume* volumeCommand = newVolume.get();
  merge->AddCommand(std::move(newVolume));
  merge->AddCommand(std::make_unique<CCmdAddVolAnalyseMatching>(
      &campaign, [volumeCommand](CCmdVirtual&) { return volumeCommand->GetNewVolume(); },
      context.programLanguage));
  // Changes a copy, so the caller's context keeps its own openProgress.
  SReconcileContext quiet = context;
  quiet.openProgress = nullptr;  // the wizard shows the progress
  merge->AddCommand(std::make_unique<CCmdReconcileWave>(quiet, waveGetter, false, false, nullptr,
                                                        progress, false, false));
  merge->AddCommand(std::make_unique<CCmdPrepDefLang>(&campaign));
  // Removals come last because `position` was read while the chosen waves were still in the
  // campaign.
  for (nuvra_wave::CWave* wave : waves) {
    auto removal = std::make_unique<CMetaRemoveWaveCmd>(IDS_REMOVE_WAVE, wave);
    // The volumes are listed now, when the command is built: volumes 4, 5, 6 give removals of 6,
    // 5, 4 and then of the wave.
    for (auto it = wave->Volumes.rbegin(); it != wave->Volumes.rend(); ++it)
      removal->AddCommand(std::make_unique<CCmdRemoveVolume>(&campaign, (*it)->VolumeID, false));
    removal->AddCommand(std::make_unique<CCmdRemoveWave>(&campaign, wave->WaveID));
    merge->AddCommand(std::move(removal));
  }
  return merge;
}

}  // namespace tide
