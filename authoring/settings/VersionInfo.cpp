#include "authoring/settings/VersionInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files/Files.h"

namespace duvodi {

namespace {

std::string Format(const char* pattern, unsigned a) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, pattern, a);
  return buffer;
}

std::string FourParts(std::uint32_t ms, std::uint32_t ls) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
  return buffer;
}

std::string StringPath(const CTranslation& t, const char* entry) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "\\StringFileInfo\\%04x%04x\\%s", t.language, t.codePage,
                entry);
  return buffer;
}

}  // namespace

CVersionResource CVersionResource::FromBuild() {
  CVersionResource r;
  CFixedFileInfo& f = r.fixed;
  f.dwSignature = CFixedFileInfo::kSignature;
  f.dwStrucVersion = 0x00010000;
  f.dwFileVersionMS = (NUV_VERSION_MAJOR << 16) | NUV_VERSION_MINOR;
  f.dwFileVersionLS = (NUV_VERSION_PATCH << 16) | NUV_VERSION_TWEAK;
  f.dwProductVersionMS = f.dwFileVersionMS;
  f.dwProductVersionLS = f.dwFileVersionLS;
  f.dwFileFlagsMask = 0x3F;
  f.dwFileOS = 0;    // Linux has no value of its own in the format
  f.dwFileType = 1;  // application

  CTranslation t{NUV_LANGUAGE_ID, NUV_CODE_PAGE};
  r.translations.push_back(t);
  std::string version = FourParts(f.dwFileVersionMS, f.dwFileVersionLS);
  r.strings[StringPath(t, "CompanyName")] = NUV_COMPANY_NAME;
  r.strings[StringPath(t, "LegalCopyRight")] = NUV_COPYRIGHT;
  r.strings[StringPath(t, "ProductName")] = NUV_PRODUCT_NAME;
  r.strings[StringPath(t, "ProductVersion")] = version;
  r.strings[StringPath(t, "OriginalFileName")] = NUV_ORIGINAL_FILE_NAME;
  r.strings[StringPath(t, "FileDescription")] = NUV_FILE_DESCRIPTION;
  r.strings[StringPath(t, "FileVersion")] = version;
  r.strings[StringPath(t, "InternalName")] = NUV_INTERNAL_NAME;
  return r;
}

bool CVersionInfo::Read() {
  std::string path = platform::files::ProgramPath();
  if (path.empty()) return false;
  return Read(path, CVersionResource::FromBuild());
}

bool CVersionInfo::Read(const std::string& filePath, const CVersionResource& resource) {
  if (filePath.empty() || resource.fixed.dwSignature != CFixedFileInfo::kSignature) return false;
  m_filePath = filePath;
  m_fixed = resource.fixed;
  ReadStrings(resource);
  FormatValues();
  ReadFileDate();
  return true;
}

void CVersionInfo::ReadStrings(const CVersionResource& resource) {
  if (!resource.translations.empty()) m_translation = resource.translations.front();
  auto entry = [&](const char* name, std::string& text) {
    auto it = resource.strings.find(StringPath(m_translation, name));
    if (it != resource.strings.end()) text = it->second;
  };
  entry("CompanyName", m_companyName);
  entry("LegalCopyRight", m_legalCopyright);
  entry("ProductName", m_productName);
  entry("ProductVersion", m_productVersion);
  entry("OriginalFileName", m_originalFileName);
  entry("FileDescription", m_fileDescription);
  entry("FileVersion", m_fileVersion);
  entry("InternalName", m_internalName);
}

void CVersionInfo::FormatValues() {
  m_majorVersion = Format("%u", m_fixed.dwFileVersionMS >> 16);
  m_minorVersion = Format("%u", m_fixed.dwFileVersionMS & 0xFFFF);
  m_versionNumbers = FourParts(m_fixed.dwFileVersionMS, m_fixed.dwFileVersionLS);
  m_fileType = FileTypeText(m_fixed.dwFileType, m_fixed.dwFileSubtype);
  m_operatingSystem = OperatingSystemText(m_fixed.dwFileOS);
}

void CVersionInfo::ReadFileDate() {
  int fd = ::open(m_filePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;  // the date stays as it was
  struct stat st {};
  bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  std::tm local{};
  m_fileDateValid = known && ::localtime_r(&st.st_mtime, &local) != nullptr;
  m_fileDate = m_fileDateValid ? local : std::tm{};
}

std::string CVersionInfo::FileTypeText(std::uint32_t type, std::uint32_t subtype) {
  static const char* const kDrivers[] = {
      "Unknown driver", "Printer driver", "Keyboard driver", "Language driver",    "Display driver",
      "Mouse driver",   "Network driver", "System driver",   "Installable driver", "Sound driver"};
  static const char* const kFonts[] = {"Unknown font", "Raster font", "Vector font",
                                       "Truetype font"};
  switch (type) {
    case 0:
      return "Unknown type";
    case 1:
      return "Application";
    case 2:
      return "Dynamic link library";
    case 3:
      return subtype < std::size(kDrivers) ? kDrivers[subtype] : "";
    case 4:
      return subtype < std::size(kFonts) ? kFonts[subtype] : "";
    case 5:
      return "Virtual device";
    case 7:
      return "Static link library";
    default:
      return {};
  }
}

std::string CVersionInfo::OperatingSystemText(std::uint32_t os) {
  switch (os) {
    case 0x00000:
      return "Unknown OS";
    case 0x10000:
      return "MS-DOS";
    case 0x10001:
      return "16-bit windows running on MS-DOS";
    case 0x10004:
      return "Win32 API running on MS-DOS";
    case 0x20000:
      return "16-bit OS/2";
    case 0x20002:
      return "16-bit Presentation manager running on 16-bit OS/2";
    case 0x30000:
      return "32-bit OS/2";
    case 0x40000:
      return "Windows NT";
    case 0x40004:
      return "Win32 API on Windows NT";
    default:
      return {};
  }
}

}  // namespace duvodi
