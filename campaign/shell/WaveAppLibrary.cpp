// The application's caption library and local difference options files.
#include "campaign/shell/CaptionLibraryFile.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/WaveAppInternal.h"

namespace tide {

using namespace detail;

bool CWaveAppCore::LoadCaptionLibrary() {
  std::string& setting = m_settings.environment.captionsLibraryPath;
  nuvra_wave::CaptionGroupList groups;
  nuvra_wave::CaptionLibraryList libraries;
  if (!setting.empty() && ReadCaptionLibrary(groups, libraries, setting)) {
    m_captionLibrary.SetCaptionLibraries(groups, libraries);
    m_captionLibraryWritable = true;
    return true;
  }
  if (!setting.empty() && platform::files::PathExists(setting)) {
    // Pointing the setting elsewhere and saving at exit would lose the
    // user's file: keep both and leave the library empty this session.
    m_captionLibraryWritable = false;
    AfxMessageBox(FormatS(LoadString(IDS_CAPTION_LIBRARY_UNREADABLE), {setting}), MB_ICONWARNING);
    return false;
  }
  setting = GetDefaultCaptionLibraryPath();
  m_captionLibraryWritable = !setting.empty();
  if (m_captionLibraryWritable && ReadCaptionLibrary(groups, libraries, setting)) {
    m_captionLibrary.SetCaptionLibraries(groups, libraries);
    return true;
  }
  return false;
}

bool CWaveAppCore::SaveCaptionLibrary() {
  const std::string& path = m_settings.environment.captionsLibraryPath;
  if (!m_captionLibraryWritable || path.empty()) return false;
  std::string error;
  if (WriteCaptionLibrary(path, m_captionLibrary.Groups, m_captionLibrary.Libraries, &error))
    return true;
  AfxMessageBox(FormatS(LoadString(IDS_CAPTION_LIBRARY_WRITE_ERROR), {path, error}),
                MB_ICONWARNING);
  return false;
}

bool CWaveAppCore::ReadLocalDiffsOptions() {
  if (!m_campaign || m_campaignPath.empty()) return false;
  if (tide::ReadLocalDiffsOptions(m_campaignPath, m_settings)) return true;
  // A file that is there but refused is said, not taken for no file.
  const std::string path = LocalDiffsOptionsPath(m_campaignPath);
  if (!path.empty() && platform::files::FileExists(path))
    AfxMessageBox(FormatS(LoadString(IDS_LOCAL_OPTIONS_UNREADABLE), {path}), MB_ICONWARNING);
  return false;
}

bool CWaveAppCore::WriteLocalDiffsOptions() {
  if (!m_campaign || m_settings.useGlobalOptions) return false;
  const std::string path = LocalDiffsOptionsPath(m_campaignPath);
  if (path.empty()) return false;
  std::string error;
  if (WriteDiffsOptions(path, m_settings, &error)) return true;
  AfxMessageBox(FormatS(LoadString(IDS_LOCAL_OPTIONS_WRITE_ERROR), {path, error}), MB_ICONWARNING);
  return false;
}

}  // namespace tide
