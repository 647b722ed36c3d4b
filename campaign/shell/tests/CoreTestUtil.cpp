/*
 * Gives tests an isolated profile, a settings writer that keeps its calls as text, an undoable
 * command and a campaign whose sources exist on disk. The profile store is one shared instance, so
 * a CTideProfile has to exist before settings are touched and live as long as they are used. The
 * command passes one wave back and forth between the campaign and itself, which makes ownership
 * visible to tests of undo and redo. The campaign builder writes small files and points the
 * volumes at them.
 */
#include "campaign/shell/tests/CoreTestUtil.h"

#include <chrono>
#include <filesystem>

#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"

namespace tidecore {

CTideProfile::CTideProfile() {
  platform::profile::CProfileStore::Instance().SetFolder(m_folder.File("profile"));
  platform::profile::SetRegistryKey("Quorlen");
  platform::profile::SetProfileName("NuvraTide");
  tide::RegisterTideStrings();
}

// Points the shared store away from the profile folder. The body runs before m_folder is
// destroyed, so File can still be called here.
CTideProfile::~CTideProfile() {
  platform::profile::CProfileStore::Instance().SetFolder(m_folder.File("gone"));
}

// Reads the file from disk instead of asking the store for values, so a test sees the stored form,
// such as a sealed password.
std::string CTideProfile::StoreText() const {
  std::string text;
  platform::files::ReadFile(platform::profile::CProfileStore::Instance().FilePath(), text);
  return text;
}

void CRecordingWriter::WriteInt(const std::string& section, const std::string& entry, int value) {
  lines.push_back(section + "/" + entry + "=" + std::to_string(value));
}

void CRecordingWriter::WriteString(const std::string& section, const std::string& entry,
                                   const std::string& value) {
  lines.push_back(section + "/" + entry + "=" + value);
}

// Compares a section only with the one before it, so a run collapses to one entry but a section
// that returns later is listed again: lines of A, A, B, A give A, B, A. The cut is at the first
// slash, so section names must not contain one.
std::vector<std::string> CRecordingWriter::Sections() const {
  std::vector<std::string> sections;
  for (const auto& line : lines) {
    const std::string section = line.substr(0, line.find('/'));
    if (sections.empty() || sections.back() != section) sections.push_back(section);
  }
  return sections;
}

class CCallBackInfoAddWave : public tide::CCallBackInfo {};

CAddWaveCmd::CAddWaveCmd(nuvra_wave::CCampaign* campaign, std::string name, int spinMs)
    : tide::CCmdVirtual(campaign), m_name(std::move(name)), m_spinMs(spinMs) {}

CAddWaveCmd::~CAddWaveCmd() = default;

bool CAddWaveCmd::Execute(tide::CallBackInfoPtr& info) {
  // Refuses before anything is changed, so a failed command leaves the campaign as it was.
  if (failExecute) {
    SetErrorText("refused");
    return false;
  }
  // A long command: it keeps changing the campaign for a while.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_spinMs);
  // The body runs at least once, even with a spin time of 0. With the name "w" and no waves yet,
  // the campaign's name becomes "w0".
  do {
    m_campaign->Name = m_name + std::to_string(m_campaign->Waves.size());
  } while (std::chrono::steady_clock::now() < until);
  auto wave = std::make_unique<nuvra_wave::CWave>();
  wave->WaveID = m_campaign->MaxWaveID + 1;
  // Counted before the wave is added: with two waves present the new one gets order 3.
  wave->WaveOrder = static_cast<std::int32_t>(m_campaign->Waves.size()) + 1;
  wave->Name = m_name;
  // The ID is kept because the pointer is given away on the next line, and Undo finds the wave by
  // it.
  m_waveID = wave->WaveID;
  m_campaign->AddWave(std::move(wave));
  CreateCallBackInfo(info);
  return true;
}

bool CAddWaveCmd::Undo(tide::CallBackInfoPtr& info) {
  // Ownership returns to the command, so an undone wave dies with it unless Redo hands it back. If
  // no such wave is found, info stays untouched and the step fails.
  m_detached = m_campaign->RemoveWave(m_waveID);
  if (!m_detached) return false;
  CreateCallBackInfo(info);
  return true;
}

// Puts back the very object that Undo took out, with its ID and order unchanged, so it needs a
// successful Undo first.
bool CAddWaveCmd::Redo(tide::CallBackInfoPtr& info) {
  if (!m_detached) return false;
  m_campaign->AddWave(std::move(m_detached));
  CreateCallBackInfo(info);
  return true;
}

void CAddWaveCmd::CreateCallBackInfo(tide::CallBackInfoPtr& info) {
  info = std::make_unique<CCallBackInfoAddWave>();
}

std::unique_ptr<nuvra_wave::CCampaign> MakeCampaignWithSources(const std::string& campaignFile) {
  namespace fs = std::filesystem;
  auto campaign = vadtest::MakeCampaign(campaignFile);
  const std::string folder = platform::files::FolderOf(campaignFile);
  const std::string dataFolder = tide::GetDataFolderPath(campaignFile);
  fs::create_directories(folder + "sources");
  // Numbers the volumes across wave borders, so file names stay unique in the whole campaign.
  int n = 0;
  for (const auto& wave : campaign->Waves)
    for (const auto& volume : wave->Volumes) {
      ++n;
      // Volume 1 keeps its source in the campaign's data folder.
      const std::string meta = n == 1 ? dataFolder + "/volume1.qes"
                                      : folder + "sources/volume" + std::to_string(n) + ".qes";
      platform::files::WriteFileAtomic(meta, "meta " + std::to_string(n));
      volume->MetaData.SourceString = meta;
      volume->MetaData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathAbsolute;
      // Metadata and case data of a volume share one file.
      volume->CaseData.SourceString = meta;
      volume->CaseData.SourceFilePathFormat = nuvra_wave::VolumeSourceInfo::kPathAbsolute;
    }
  return campaign;
}

}  // namespace tidecore
