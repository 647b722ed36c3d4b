// The program's version information: product name, versions, copyright and
// the program file's date. Linux programs carry no version resource, so the
// build supplies one (CVersionResource::FromBuild) with the same entries.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace duvodi {

// The fixed block of a version resource, in its published layout.
struct CFixedFileInfo {
  static constexpr std::uint32_t kSignature = 0xFEEF04BD;

  std::uint32_t dwSignature = 0;
  std::uint32_t dwStrucVersion = 0;
  std::uint32_t dwFileVersionMS = 0;
  std::uint32_t dwFileVersionLS = 0;
  std::uint32_t dwProductVersionMS = 0;
  std::uint32_t dwProductVersionLS = 0;
  std::uint32_t dwFileFlagsMask = 0;
  std::uint32_t dwFileFlags = 0;
  std::uint32_t dwFileOS = 0;
  std::uint32_t dwFileType = 0;
  std::uint32_t dwFileSubtype = 0;
  std::uint32_t dwFileDateMS = 0;
  std::uint32_t dwFileDateLS = 0;
};

struct CTranslation {
  std::uint16_t language = 0;
  std::uint16_t codePage = 0;
};

// What a version resource holds: the fixed block, the translations and the
// string entries by their query path ("\StringFileInfo\040c04e4\ProductName").
struct CVersionResource {
  CFixedFileInfo fixed;
  std::vector<CTranslation> translations;
  std::map<std::string, std::string> strings;

  // The running program's entries, from the build's version and names.
  static CVersionResource FromBuild();
};

class CVersionInfo {
 public:
  CVersionInfo() = default;
  virtual ~CVersionInfo() = default;

  // Reads the running program's information and its file date. False when
  // the program's file cannot be named (nothing is filled then).
  bool Read();
  // The same from a given file and resource; false when the resource has no
  // valid fixed block.
  bool Read(const std::string& filePath, const CVersionResource& resource);

  void ReadStrings(const CVersionResource& resource);
  void FormatValues();
  void ReadFileDate();

  // Texts of the fixed block's file type and operating system; empty for
  // values the format does not name.
  static std::string FileTypeText(std::uint32_t type, std::uint32_t subtype);
  static std::string OperatingSystemText(std::uint32_t os);

  const std::string& GetProductName() const { return m_productName; }
  const std::string& GetProductVersion() const { return m_productVersion; }
  // The file's last-write time in local time; false when it is not known.
  bool HasFileDate() const { return m_fileDateValid; }
  const std::tm& GetFileDate() const { return m_fileDate; }
  const std::string& GetLegalCopyright() const { return m_legalCopyright; }
  const std::string& GetFilePath() const { return m_filePath; }
  const std::string& GetCompanyName() const { return m_companyName; }
  const std::string& GetFileDescription() const { return m_fileDescription; }
  const std::string& GetFileVersion() const { return m_fileVersion; }
  const std::string& GetMajorVersion() const { return m_majorVersion; }
  const std::string& GetMinorVersion() const { return m_minorVersion; }
  const std::string& GetInternalName() const { return m_internalName; }
  const std::string& GetOriginalFileName() const { return m_originalFileName; }
  const std::string& GetVersionNumbers() const { return m_versionNumbers; }
  const std::string& GetOperatingSystem() const { return m_operatingSystem; }
  const std::string& GetFileType() const { return m_fileType; }
  const CFixedFileInfo& GetFixedInfo() const { return m_fixed; }
  const CTranslation& GetTranslation() const { return m_translation; }

 private:
  std::string m_productName;
  std::string m_productVersion;
  std::tm m_fileDate{};
  bool m_fileDateValid = false;
  std::string m_legalCopyright;
  std::string m_filePath;
  std::string m_companyName;
  std::string m_fileDescription;
  std::string m_fileVersion;
  std::string m_majorVersion;
  std::string m_minorVersion;
  std::string m_internalName;
  std::string m_originalFileName;
  std::string m_versionNumbers;
  std::string m_operatingSystem;
  std::string m_fileType;
  std::string m_spare1;
  std::string m_spare2;
  CFixedFileInfo m_fixed;
  CTranslation m_translation;
};

}  // namespace duvodi
