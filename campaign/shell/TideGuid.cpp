/*
 * Converts GUIDs to and from text and answers which of two waves or volumes comes first in a
 * campaign. The order tests take IDs, look them up in the campaign and treat kOpenEnd as lying
 * behind every real ID.
 */
#include "campaign/shell/TideGuid.h"

#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"

namespace tide {

bool GuidToString(const nuvra_wave::SGuid& guid, std::string& text) {
  text = "{" + guid.ToString() + "}";
  // 36 characters plus two braces make 38.
  return text.size() == 38;
}

bool GuidFromString(const std::string& text, nuvra_wave::SGuid& guid) {
  if (text.size() < 36) return false;
  return nuvra_wave::SGuid::Parse(text, guid);
}

bool CreateGuid(nuvra_wave::SGuid& guid) {
  guid = nuvra_wave::SGuid::Create();
  return !guid.IsNil();
}

bool IsWaveBefore(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b) {
  if (a == b || a == kOpenEnd) return false;
  if (b == kOpenEnd) return true;
  const nuvra_wave::CWave* waveA = campaign.FindWave(a);
  const nuvra_wave::CWave* waveB = campaign.FindWave(b);
  if (!waveA || !waveB) return false;
  return waveA->WaveOrder < waveB->WaveOrder;
}

bool IsWaveAfter(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b) {
  // Whatever is not before counts as after, so an ID the campaign does not know also gives true
  // here.
  return a != b && !IsWaveBefore(campaign, a, b);
}

bool IsVolumeBefore(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b) {
  if (a == b || a == kOpenEnd) return false;
  if (b == kOpenEnd) return true;
  if (!campaign.FindVolume(a) || !campaign.FindVolume(b)) return false;
  // Walks waves in list order and their volumes inside; the ID met first is the earlier one.
  for (const auto& wave : campaign.Waves)
    for (const auto& volume : wave->Volumes) {
      if (volume->VolumeID == a) return true;
      if (volume->VolumeID == b) return false;
    }
  return false;
}

bool IsVolumeAfter(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b) {
  return a != b && !IsVolumeBefore(campaign, a, b);
}

bool WaveHasVolume(const nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                   std::int32_t volumeID) {
  const nuvra_wave::CWave* wave = campaign.FindWave(waveID);
  return wave && wave->FindVolume(volumeID) != nullptr;
}

nuvra_wave::CWave* GetNextWave(const nuvra_wave::CWave& wave) {
  if (!wave.Campaign) return nullptr;
  auto& waves = wave.Campaign->Waves;
  // Matches by address, not by ID, so a copy of a wave has no successor.
  for (std::size_t i = 0; i < waves.size(); ++i)
    if (waves[i].get() == &wave) return i + 1 < waves.size() ? waves[i + 1].get() : nullptr;
  return nullptr;
}

}  // namespace tide
