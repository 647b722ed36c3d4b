// What the tests of Tide's core share: a profile of their own, the string
// tables, a small test command and a campaign file on disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/shell/TideSettings.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvra_wave {
class CCampaign;
class CWave;
}  // namespace nuvra_wave

namespace tidecore {

// A fresh profile in a temporary folder for the test's life, Tide's names
// and strings.
class CTideProfile {
 public:
  CTideProfile();
  ~CTideProfile();
  const nuvtest::CTempFolder& Folder() const { return m_folder; }
  std::string StoreText() const;  // the whole profile file

 private:
  nuvtest::CTempFolder m_folder;
};

// Records every value written, in order.
class CRecordingWriter : public tide::CSettingsWriter {
 public:
  void WriteInt(const std::string& section, const std::string& entry, int value) override;
  void WriteString(const std::string& section, const std::string& entry,
                   const std::string& value) override;
  // The sections in the order first written.
  std::vector<std::string> Sections() const;
  std::vector<std::string> lines;  // "section/entry=value"
};

// Adds a wave to the campaign it is run on; undo takes it out again.
class CAddWaveCmd : public tide::CCmdVirtual {
 public:
  CAddWaveCmd(nuvra_wave::CCampaign* campaign, std::string name, int spinMs = 0);
  ~CAddWaveCmd() override;
  bool Execute(tide::CallBackInfoPtr& info) override;
  bool Undo(tide::CallBackInfoPtr& info) override;
  bool Redo(tide::CallBackInfoPtr& info) override;
  std::string GetDescription() const override { return "add " + m_name; }
  void CreateCallBackInfo(tide::CallBackInfoPtr& info) override;
  bool failExecute = false;

 private:
  std::string m_name;
  int m_spinMs;
  std::int32_t m_waveID = -1;
  std::unique_ptr<nuvra_wave::CWave> m_detached;
};

// A campaign from the campaign file tests with its volume sources as real
// files under `folder` (sources/), one of them in the data folder of
// `campaignFile`.
std::unique_ptr<nuvra_wave::CCampaign> MakeCampaignWithSources(const std::string& campaignFile);

}  // namespace tidecore
