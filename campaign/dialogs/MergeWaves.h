// The rules of the merge-waves wizard without its windows: which waves can
// be ticked, the names and files of a merge, and the one composite command
// that adds the merged wave and volume, reconciles it and removes the
// merged waves.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/reconcile/Reconcile.h"

namespace nuvra_wave {
class CCampaign;
}

namespace tide {

inline constexpr unsigned IDS_MERGE_ENABLE = 63076;
inline constexpr unsigned IDS_MERGE_WAVES_COLUMN = 63590;
inline constexpr unsigned IDS_MERGE_INCLUDE_TIP = 63591;
inline constexpr unsigned IDS_MERGE_AVAILABILITY = 63592;
inline constexpr unsigned IDS_MERGE_DESCRIPTION = 63593;
inline constexpr unsigned IDS_MERGE_BUTTON = 63595;
inline constexpr unsigned IDS_MERGE_NEXT = 63596;
inline constexpr unsigned IDS_MERGE_COMMAND_FAILED = 63601;
inline constexpr unsigned IDS_MERGE_PREPARING = 63602;
inline constexpr unsigned IDS_MERGE_EXPORTING = 63603;
inline constexpr unsigned IDS_MERGE_RECONCILING = 63604;
inline constexpr unsigned IDS_MERGE_SUCCEEDED = 63605;
inline constexpr unsigned IDS_MERGE_DID_NOT_SUCCEED = 63606;
inline constexpr unsigned IDS_MERGE_BACKUP_FAILED = 63609;
inline constexpr unsigned IDS_MERGE_WAVE_NAME = 63610;
inline constexpr unsigned IDS_MERGE_VOLUME_NAME = 63611;
inline constexpr unsigned IDS_MERGE_DUPLICATE_FAILED = 63613;
inline constexpr unsigned IDS_MERGE_CANCELLED = 63615;
inline constexpr unsigned IDS_MERGE_EXPORT_FAILED = 63616;
inline constexpr unsigned IDS_MERGE_FAILED_DETAILS = 63617;

enum class EMergeAvailability { Eligible, Empty, NotReconciled };

struct SMergeWaveRow {
  std::int32_t waveId = -1;
  std::string name, description;
  EMergeAvailability availability = EMergeAvailability::Eligible;
};

// One row per wave in campaign order. A volume of incomplete reconciliation
// counts as reconciled.
std::vector<SMergeWaveRow> ListMergeWaves(const nuvra_wave::CCampaign& campaign);

struct SMergeRowState {
  bool enabled = false;
  std::string availability;  // "Available", "Not contiguous", "Empty", "Not reconciled"
};

// The rows' states for the ticked rows: only the ends of the ticked run and
// their neighbours can change, so the run stays contiguous.
std::vector<SMergeRowState> MergeRowStates(const std::vector<SMergeWaveRow>& rows,
                                           const std::vector<bool>& ticked);
// Next is offered while at least two rows are ticked.
bool CanMergeTicked(const std::vector<bool>& ticked);

// "3;4;5" for the WaveIDs 3, 4 and 5.
std::string MergeIdList(const std::vector<std::int32_t>& waveIds);
// The typed name, else "Wave Merged from <ids>".
std::string MergedWaveName(const std::string& typed, const std::vector<std::int32_t>& waveIds);
std::string MergedVolumeName(const std::vector<std::int32_t>& waveIds);
// "<folder>/Wave Merged from 3-4-5.qes", else the first of "... (2).qes",
// "... (3).qes" and on that no file (nor export at work) holds.
std::string MergedOutputPath(const std::string& folder, const std::vector<std::int32_t>& waveIds);

// The composite "merge waves": the new wave where the wave after the last
// merged one stands (at the end when none), its volume reading `output`, the
// Wave question's matching, the reconciliation, the default language's
// captions, then each merged wave's volumes (last first) and the wave.
// `progress`, when given, counts the reconciliation up to 10000 as it runs
// (on the worker that runs the command). Null when a WaveID is unknown.
std::unique_ptr<CCmdVirtual> MakeMergeWavesCommand(nuvra_wave::CCampaign& campaign,
                                                   const SReconcileContext& context,
                                                   const std::vector<std::int32_t>& waveIds,
                                                   const std::string& typedName,
                                                   const std::string& output,
                                                   std::atomic<int>* progress = nullptr);

}  // namespace tide
