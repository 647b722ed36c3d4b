// The export of a merge of waves: one questionnaire file holding the chosen
// waves' interviews, its questions and responses keyed by the campaign's
// identifiers so that the merged volume matches them literally. Written by
// Tide itself from each volume's source files through the survey store.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "campaign/model/Volume.h"

namespace nuvra_wave {
class CCampaign;
}

namespace tide {

// What the export needs of one volume, taken from the campaign on the UI
// thread so that the export never touches the campaign.
struct SMergeExportVolume {
  std::string questionPath, interviewPath;
  std::map<std::int32_t, std::int32_t> questionIds;  // source id -> QuestionID
  // QuestionID -> source response id -> ModalityID
  std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> responseIds;
};

struct SMergeExport {
  std::vector<SMergeExportVolume> volumes;  // wave by wave, in campaign order
  // The last chosen wave's source ids of the campaign's questions and
  // responses, kept in the export for the wave that comes after the merge.
  nuvra_wave::SMergedSourceIds lastWave;
  std::uint16_t language = 0;
};

// The volumes of the chosen waves with their matchings; a wave that is not
// found gives no volume.
SMergeExport MakeMergeExport(const nuvra_wave::CCampaign& campaign,
                             const std::vector<std::int32_t>& waveIds);

// Removes `part`, a merge's work file, when no live merge holds it (its
// writer ended or was killed); false, leaving it, while one does.
bool ClearDeadMergePart(const std::string& part);

// Writes `output` whole or not at all (built beside it, then renamed); an
// existing `output`, or a "<output>.part" another live merge holds, is left
// alone and fails it. The
// questions are the union of the volumes' matched questions, each under its
// QuestionID, in the first volume's order with the later volumes' own
// questions after their predecessors; every interview of every volume is
// copied answer by answer through the matchings (loop iterations, linked
// lists and other-specify texts included); `lastWave` goes to its own table. False with `error`; a set
// `cancel` stops it with an empty error. `progress` goes from 0 to 100.
bool ExportMergedWaves(const SMergeExport& merge, const std::string& output,
                       const std::atomic<bool>& cancel, std::atomic<int>& progress,
                       std::string& error);

}  // namespace tide
