// A wave of a campaign: its dates and its ordered, owned volumes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "campaign/model/CampaignTypes.h"
#include "nuvcmn/Objet.h"

namespace nuvra_wave {

class CCampaign;
class CVolume;

class CWave : public CObjet {
 public:
  CWave();
  // Copies the fields and the volumes; keeps the source's campaign pointer.
  CWave(const CWave& other);
  CWave& operator=(const CWave&) = delete;
  ~CWave() override;

  int AddVolume(std::unique_ptr<CVolume> volume);
  CVolume* FindVolume(std::int32_t volumeID) const;
  std::unique_ptr<CVolume> DetachVolume(std::int32_t volumeID);
  // The same, under the name the commands use.
  std::unique_ptr<CVolume> RemoveVolume(std::int32_t volumeID);
  // The first main volume; the last volume when none is main (-1 when empty).
  int GetMainVolumeIndex() const;
  void DeleteVolumes();

  // The wave record of the campaign archive; `path` is the archive file's.
  virtual void Serialize(CArchiveVersion& ar, const std::string& path, CCampaign* campaign);
  using CObjet::Serialize;

  std::int32_t WaveID = -1;
  std::int32_t WaveOrder = -1;
  std::string Name;
  std::string Description;
  SOleDate WaveStart;
  SOleDate WaveEnd;
  SOleDate WaveMidpoint;
  std::int32_t MaxVolumeID = 0;
  std::vector<std::unique_ptr<CVolume>> Volumes;
  CCampaign* Campaign = nullptr;
};

}  // namespace nuvra_wave
