/*
 * Holds a wave's volumes in list order and owns them. Copying, adding and detaching keep each
 * volume's back pointer in step with the list, and copying and adding raise MaxVolumeID so that it
 * is no lower than the identifiers that came in. Searches run from the front, so the first match
 * wins.
 */
#include "campaign/model/Wave.h"

#include <algorithm>

#include "campaign/model/Volume.h"

namespace nuvra_wave {

CWave::CWave() = default;

CWave::CWave(const CWave& other)
    : CObjet(other),
      WaveID(other.WaveID),
      WaveOrder(other.WaveOrder),
      Name(other.Name),
      Description(other.Description),
      WaveStart(other.WaveStart),
      WaveEnd(other.WaveEnd),
      WaveMidpoint(other.WaveMidpoint),
      MaxVolumeID(other.MaxVolumeID),
      Campaign(other.Campaign) {
  for (const auto& volume : other.Volumes) {
    auto copy = std::make_unique<CVolume>(*volume);
    // Back pointers are plain pointers, so the copy must name this wave and not the source, which
    // may die first.
    copy->Wave = this;
    MaxVolumeID = std::max(MaxVolumeID, copy->VolumeID);
    Volumes.push_back(std::move(copy));
  }
}

CWave::~CWave() {
  Campaign = nullptr;
  DeleteVolumes();
}

int CWave::AddVolume(std::unique_ptr<CVolume> volume) {
  // Read before the move below empties the pointer; a null volume is not allowed here.
  MaxVolumeID = std::max(MaxVolumeID, volume->VolumeID);
  volume->Wave = this;
  Volumes.push_back(std::move(volume));
  return static_cast<int>(Volumes.size()) - 1;
}

CVolume* CWave::FindVolume(std::int32_t volumeID) const {
  for (const auto& volume : Volumes)
    if (volume->VolumeID == volumeID) return volume.get();
  return nullptr;
}

std::unique_ptr<CVolume> CWave::DetachVolume(std::int32_t volumeID) {
  auto it = std::find_if(Volumes.begin(), Volumes.end(),
                         [&](const auto& v) { return v->VolumeID == volumeID; });
  if (it == Volumes.end()) return nullptr;
  // Taken out before the erase, which would otherwise destroy it; MaxVolumeID is not lowered.
  std::unique_ptr<CVolume> volume = std::move(*it);
  Volumes.erase(it);
  volume->Wave = nullptr;
  return volume;
}

std::unique_ptr<CVolume> CWave::RemoveVolume(std::int32_t volumeID) { return DetachVolume(volumeID); }

int CWave::GetMainVolumeIndex() const {
  for (int i = 0; i < static_cast<int>(Volumes.size()); ++i)
    if (Volumes[i]->IsMainVolume) return i;
  return static_cast<int>(Volumes.size()) - 1;
}

void CWave::DeleteVolumes() { Volumes.clear(); }

}  // namespace nuvra_wave
