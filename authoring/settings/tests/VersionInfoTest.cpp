/*
 * Checks CVersionInfo against two sources: the values built into the running program, through
 * Read() without arguments, and a CVersionResource, through Read with a path. The first two tests
 * compare with the NUV_ macros and the program file on disk. The next two pin how numbers are
 * formatted, which translation supplies the strings, and that a block without its signature is
 * refused. The last calls the static text functions directly, so it needs no resource.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "authoring/settings/VersionInfo.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CFixedFileInfo;
using duvodi::CVersionInfo;
using duvodi::CVersionResource;

TEST(VersionInfo, TheProgramReportsTheBuildsVersionAndNames) {
  CVersionInfo info;
  ASSERT_TRUE(info.Read());
  EXPECT_EQ(info.GetProductName(), "Duvodi");
  EXPECT_EQ(info.GetCompanyName(), NUV_COMPANY_NAME);
  EXPECT_EQ(info.GetLegalCopyright(), NUV_COPYRIGHT);
  EXPECT_EQ(info.GetFileDescription(), NUV_FILE_DESCRIPTION);
  EXPECT_EQ(info.GetInternalName(), "Duvodi");
  EXPECT_EQ(info.GetOriginalFileName(), "Duvodi");
  // The number accessor and both version strings must give this same dotted text, so the string
  // entries of the build have to be kept in step with its numeric ones.
  std::string numbers = std::to_string(NUV_VERSION_MAJOR) + "." +
                        std::to_string(NUV_VERSION_MINOR) + "." +
                        std::to_string(NUV_VERSION_PATCH) + "." + std::to_string(NUV_VERSION_TWEAK);
  EXPECT_EQ(info.GetVersionNumbers(), numbers);
  EXPECT_EQ(info.GetFileVersion(), numbers);
  EXPECT_EQ(info.GetProductVersion(), numbers);
  EXPECT_EQ(info.GetMajorVersion(), std::to_string(NUV_VERSION_MAJOR));
  EXPECT_EQ(info.GetMinorVersion(), std::to_string(NUV_VERSION_MINOR));
  EXPECT_EQ(info.GetFileType(), "Application");
  EXPECT_EQ(info.GetOperatingSystem(), "Unknown OS");
  // French in code page 1252: the application's language.
  EXPECT_EQ(info.GetTranslation().language, 0x040C);
  EXPECT_EQ(info.GetTranslation().codePage, 1252);
  EXPECT_EQ(info.GetFilePath(), platform::files::ProgramPath());
}

TEST(VersionInfo, TheFileDateIsTheProgramsLastWriteTimeInLocalTime) {
  CVersionInfo info;
  ASSERT_TRUE(info.Read());
  ASSERT_TRUE(info.HasFileDate());
  struct stat st {};
  ASSERT_EQ(::stat(info.GetFilePath().c_str(), &st), 0);
  // mktime takes the fields as local time, so a date filled in as UTC would miss st_mtime by the
  // zone's offset. It also normalises its argument, hence the local copy.
  std::tm date = info.GetFileDate();
  EXPECT_EQ(std::mktime(&date), st.st_mtime);
}

TEST(VersionInfo, NumbersAreFormattedFromTheFixedBlock) {
  CVersionResource resource;
  resource.fixed.dwSignature = CFixedFileInfo::kSignature;
  // Each 32-bit word packs two 16-bit numbers, the high half first: 12 and 3, then 65535 and 7,
  // which print as "12.3.65535.7". The 65535 shows that a half is read unsigned; read as signed it
  // would print -1.
  resource.fixed.dwFileVersionMS = (12u << 16) | 3u;
  resource.fixed.dwFileVersionLS = (65535u << 16) | 7u;
  resource.fixed.dwFileType = 3;
  resource.fixed.dwFileSubtype = 10;  // no such driver
  resource.fixed.dwFileOS = 0x40004;
  // Strings only for a translation that is not the first.
  resource.translations = {{0x0409, 1252}, {0x040C, 1252}};
  // The key joins language and code page in hex, and 04e4 is 1252, so this string belongs to the
  // second translation. The first one is 0x0409, so the product name is expected to stay empty
  // rather than fall back to "Other".
  resource.strings["\\StringFileInfo\\040c04e4\\ProductName"] = "Other";

  nuvtest::CTempFolder dir;
  CVersionInfo info;
  ASSERT_TRUE(info.Read(dir.File("missing"), resource));
  EXPECT_EQ(info.GetMajorVersion(), "12");
  EXPECT_EQ(info.GetMinorVersion(), "3");
  EXPECT_EQ(info.GetVersionNumbers(), "12.3.65535.7");
  EXPECT_EQ(info.GetFileType(), "");
  EXPECT_EQ(info.GetOperatingSystem(), "Win32 API on Windows NT");
  EXPECT_EQ(info.GetProductName(), "");
  EXPECT_EQ(info.GetTranslation().language, 0x0409);
  EXPECT_FALSE(info.HasFileDate()) << "a file that cannot be opened leaves the date unknown";
}

TEST(VersionInfo, WithoutAFixedBlockNothingIsFilled) {
  CVersionResource resource = CVersionResource::FromBuild();
  // Just the signature is cleared and the build's strings stay in the resource, so the empty name
  // and path below show that Read checks the block before it fills in anything.
  resource.fixed.dwSignature = 0;
  CVersionInfo info;
  EXPECT_FALSE(info.Read(platform::files::ProgramPath(), resource));
  EXPECT_EQ(info.GetProductName(), "");
  EXPECT_EQ(info.GetFilePath(), "");
}

TEST(VersionInfo, FileTypeAndSystemTexts) {
  struct Case {
    std::uint32_t type, subtype;
    const char* text;
  };
  // Subtype 0 of a driver has a text of its own, while a subtype or type that is not known, such
  // as 3/10 or 6/0, gives an empty one.
  const Case types[] = {{0, 0, "Unknown type"},
                        {1, 0, "Application"},
                        {2, 0, "Dynamic link library"},
                        {3, 0, "Unknown driver"},
                        {3, 8, "Installable driver"},
                        {3, 9, "Sound driver"},
                        {3, 10, ""},
                        {4, 3, "Truetype font"},
                        {4, 4, ""},
                        {5, 0, "Virtual device"},
                        {6, 0, ""},
                        {7, 0, "Static link library"}};
  for (const Case& c : types)
    EXPECT_EQ(CVersionInfo::FileTypeText(c.type, c.subtype), c.text) << c.type << "/" << c.subtype;
  // The high half names the system and the low half what runs on it: 0x40000 alone is "Windows
  // NT", while 0x40004 in the test above adds "Win32 API on".
  EXPECT_EQ(CVersionInfo::OperatingSystemText(0x10001), "16-bit windows running on MS-DOS");
  EXPECT_EQ(CVersionInfo::OperatingSystemText(0x40000), "Windows NT");
  EXPECT_EQ(CVersionInfo::OperatingSystemText(0x50000), "");
}
