// What the parts of CWaveAppCore share inside campaign/shell: message
// formatting, path comparison and the names of files written beside others.
#pragma once

#include <cctype>
#include <filesystem>
#include <system_error>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/VersionUtils.h"
#include "campaign/model/AppDataFolder.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/CampaignPaths.h"
#include "campaign/model/CampaignTypes.h"
#include "campaign/model/Volume.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideStrings.h"
#include "nuvcmn/Zip.h"
#include "platform/files/Files.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"

namespace tide::detail {

namespace fs = std::filesystem;
using platform::strings::LoadString;

// Arguments fill the "%s" marks from left to right, one mark each. Surplus arguments are dropped
// and surplus marks stay in the text, so a mismatch with a string resource never fails.
inline std::string FormatS(std::string text, std::initializer_list<std::string> args) {
  for (const std::string& arg : args) {
    const auto pos = text.find("%s");
    if (pos == std::string::npos) break;
    text.replace(pos, 2, arg);
  }
  return text;
}

inline std::string FormatD(std::string text, std::initializer_list<long> args) {
  for (long arg : args) {
    const auto pos = text.find("%d");
    if (pos == std::string::npos) break;
    text.replace(pos, 2, std::to_string(arg));
  }
  return text;
}

inline std::string Lower(std::string text) {
  // The cast to unsigned char matters: a byte of 0x80 or more could otherwise reach tolower as a
  // negative value, which is undefined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// This compares text only, ignoring case. Relative parts and differing separators are not
// resolved, so both paths should already have the same form.
inline bool SamePath(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

inline bool IsFileSource(const nuvra_wave::VolumeSourceInfo& info) {
  return info.SourceStorageType == 0 || info.SourceStorageType == 1;
}

inline bool ZipWithCommonLibrary(const std::string& zipPath, const std::string& filePath) {
  HZIP zip = CreateZipZ(zipPath);
  if (!zip) return false;
  const ZRESULT added = ZipAddFile(zip, fs::path(filePath).filename().string(), filePath);
  // The archive is closed even when adding failed, and both results must be ZR_OK for success.
  const ZRESULT closed = CloseZipZ(zip);
  return added == ZR_OK && closed == ZR_OK;
}

// A name for a file written beside `target` before it is renamed over it.
inline std::string BesideName(const std::string& target) {
  const fs::path p(target);
  // Staying in the target's own folder lets the later rename avoid crossing volumes. For
  // "d/a.qewx" the result is "d/.a.qewx.", then the unique part, then ".tmp".
  return (p.parent_path() / ("." + p.filename().string() + "." + MakeShortUniqueName() + ".tmp"))
      .string();
}

inline int CountCharacters(const std::string& text) {
  int count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "é" is 0xC3 0xA9: the first
  // byte counts, the second does not, giving 1.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The limit is 1 to 50 characters, not bytes. `message` is written only on failure.
inline bool ValidateNameLength(unsigned id, const std::string& text, std::string& message) {
  const int length = CountCharacters(text);
  if (length >= 1 && length <= 50) return true;
  message = FormatD(LoadString(id), {1, 50, length});
  return false;
}

}  // namespace tide::detail
