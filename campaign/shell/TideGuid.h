// GUID values of the campaign manager and the ordering predicates of waves
// and volumes; 999999999 is the open end of a matching range.
#pragma once

#include <cstdint>
#include <string>

#include "campaign/model/Guid.h"

namespace nuvra_wave {
class CCampaign;
class CWave;
}  // namespace nuvra_wave

namespace tide {

inline constexpr std::int32_t kOpenEnd = 999999999;

class CGuid {
 public:
  CGuid() = default;
  explicit CGuid(const nuvra_wave::SGuid& guid) : m_guid(guid) {}
  virtual ~CGuid() = default;
  bool operator==(const nuvra_wave::SGuid& other) const { return m_guid == other; }
  const std::uint8_t* GetData() const { return m_guid.Bytes.data(); }
  const nuvra_wave::SGuid& Value() const { return m_guid; }

 private:
  nuvra_wave::SGuid m_guid{};
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", 38 characters, upper case.
bool GuidToString(const nuvra_wave::SGuid& guid, std::string& text);
// Only the 36-character form without braces; shorter texts fail unparsed.
bool GuidFromString(const std::string& text, nuvra_wave::SGuid& guid);
bool CreateGuid(nuvra_wave::SGuid& guid);

bool IsWaveBefore(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b);
bool IsWaveAfter(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b);
bool IsVolumeBefore(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b);
bool IsVolumeAfter(const nuvra_wave::CCampaign& campaign, std::int32_t a, std::int32_t b);
// The wave must exist.
bool WaveHasVolume(const nuvra_wave::CCampaign& campaign, std::int32_t waveID,
                   std::int32_t volumeID);
// The wave after it in its campaign's list; null for the last or a stray one.
nuvra_wave::CWave* GetNextWave(const nuvra_wave::CWave& wave);

}  // namespace tide
