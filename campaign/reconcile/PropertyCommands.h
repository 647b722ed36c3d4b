// The undoable one-property edits of the campaign, a language, a wave, a
// question, a response and a volume. Each keeps the value it overwrote;
// values go through their property's text form on every apply.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "campaign/commands/CmdVirtual.h"

namespace nuvra_wave {
class CLanguage;
class CModality;
class CQuestion;
class CVolume;
class CWave;
}  // namespace nuvra_wave

namespace tide {

inline constexpr unsigned IDS_CHANGE_CAMPAIGN_DESCRIPTION = 63334;
inline constexpr unsigned IDS_CHANGE_LANGUAGE_DESCRIPTION = 63335;
inline constexpr unsigned IDS_CHANGE_VOLUME_DESCRIPTION = 63338;
inline constexpr unsigned IDS_CHANGE_WAVE_DESCRIPTION = 63339;

// A value's readers: the leading whole number (0 when none), a flag (only
// "True", any case), a decimal number rounded to single precision.
std::int32_t ReadWholeNumber(const std::string& text);
bool ReadFlag(const std::string& text);
double ReadSinglePrecision(const std::string& text);

// A path kind of the volume's two source records (0 absolute, 1 relative,
// 2 UNC, 3 unknown).
struct SPathKind {
  std::int32_t kind = 0;
  bool operator==(const SPathKind&) const = default;
};
using VolumePropertyValue = std::variant<std::int32_t, bool, std::string, std::vector<std::uint32_t>,
                                         std::set<std::int32_t>, SPathKind>;

template <class Target>
class CCallBackInfoChange : public CCallBackInfo {
 public:
  Target* target = nullptr;
  CValue newValue{""}, oldValue{""};
};
class CCallBackInfoChangeCampaign : public CCallBackInfoChange<nuvra_wave::CCampaign> {};
class CCallBackInfoChangeLanguage : public CCallBackInfoChange<nuvra_wave::CLanguage> {};
class CCallBackInfoChangeWave : public CCallBackInfoChange<nuvra_wave::CWave> {};
class CCallBackInfoChangeQuestion : public CCallBackInfoChange<nuvra_wave::CQuestion> {};
class CCallBackInfoChangeModality : public CCallBackInfoChange<nuvra_wave::CModality> {};

// The shared pattern of the five text-valued commands.
template <class Target, class Record>
class CCmdChangeProperty : public CCmdVirtual {
 public:
  CCmdChangeProperty(nuvra_wave::CCampaign* campaign, Target* target, int code, const CValue& value)
      : CCmdVirtual(campaign), m_target(target), m_code(code), m_new(value.text) {}

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  // Writes the current value into `overwritten` and sets `source`; false,
  // changing nothing, for a refused code.
  bool Apply(const std::string& source, std::string& overwritten);

  Target* m_target;
  int m_code;
  CValue m_new;
  CValue m_old{""};
};

using CCmdChangeLanguage = CCmdChangeProperty<nuvra_wave::CLanguage, CCallBackInfoChangeLanguage>;
using CCmdChangeWave = CCmdChangeProperty<nuvra_wave::CWave, CCallBackInfoChangeWave>;
using CCmdChangeQuestion = CCmdChangeProperty<nuvra_wave::CQuestion, CCallBackInfoChangeQuestion>;
using CCmdChangeModality = CCmdChangeProperty<nuvra_wave::CModality, CCallBackInfoChangeModality>;

// The campaign is its own target.
class CCmdChangeCampaign : public CCmdChangeProperty<nuvra_wave::CCampaign, CCallBackInfoChangeCampaign> {
 public:
  CCmdChangeCampaign(nuvra_wave::CCampaign* campaign, int code, const CValue& value)
      : CCmdChangeProperty(campaign, campaign, code, value) {}
};

class CCallBackInfoChangeVolume : public CCallBackInfo {
 public:
  nuvra_wave::CVolume* volume = nullptr;
  int code = 0;
  VolumePropertyValue newValue, oldValue;
};

class CCmdChangeVolume : public CCmdVirtual {
 public:
  CCmdChangeVolume(nuvra_wave::CCampaign* campaign, nuvra_wave::CVolume* volume, int code,
                   VolumePropertyValue value)
      : CCmdVirtual(campaign), m_volume(volume), m_code(code), m_new(std::move(value)) {}

  bool Execute(CallBackInfoPtr& info) override;
  bool Undo(CallBackInfoPtr& info) override;
  bool Redo(CallBackInfoPtr& info) override;
  std::string GetDescription() const override;
  void CreateCallBackInfo(CallBackInfoPtr& info) override;

 private:
  bool Apply(const VolumePropertyValue& source, VolumePropertyValue& overwritten);

  nuvra_wave::CVolume* m_volume;
  int m_code;
  VolumePropertyValue m_new;
  VolumePropertyValue m_old{std::int32_t{0}};
};

}  // namespace tide
