#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/profile/AppProfile.h"
#include "platform/ui/testing/TestSupport.h"
#include "tools/shell/IniFile.h"

using namespace nuvratools;
namespace pp = platform::profile;

namespace {

// One temporary profile for the program, emptied per test.
const std::string& ToolsProfileDir() {
  static nuvtest::CTempFolder folder;
  static const bool set = [] {
    ::setenv("NUV_PROFILE_DIR", folder.Path().c_str(), 1);
    pp::SetRegistryKey("Quorlen");
    pp::SetProfileName("NuvraToolsSettingsTest");
    return true;
  }();
  (void)set;
  return folder.Path();
}

void FreshProfile() {
  ToolsProfileDir();
  for (const char* section : {"Settings", "DataMap", "ScriptGeneration"})
    for (const char* key :
         {"IdSize", "OpenSize", "EmptyColumn", "IsId", "Type", "ScriptPath", "FieldAPiPassword",
          "DBConnectionString", "PostCodeX", "NumericInEnglish", "Unicode"})
      pp::WriteProfileString(section, key, "");
}

std::string EverythingStored() {
  std::string all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(ToolsProfileDir())) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    all += s.str();
  }
  return all;
}

}  // namespace

TEST(ToolsSettings, IntegerKeysKeepTheirRange) {
  FreshProfile();
  CIniFile ini;
  struct {
    const char* section;
    const char* key;
    int stored;
    std::function<int(const CIniFile&)> read;
    int expected;
  } cases[] = {
      {"DataMap", "IdSize", 0, [](const CIniFile& i) { return i.GetDataMapOption().idSize; }, 4},
      {"DataMap", "IdSize", 21, [](const CIniFile& i) { return i.GetDataMapOption().idSize; }, 4},
      {"DataMap", "IdSize", 20, [](const CIniFile& i) { return i.GetDataMapOption().idSize; }, 20},
      {"DataMap", "OpenSize", 32768,
       [](const CIniFile& i) { return i.GetDataMapOption().openSize; }, 32768},
      {"DataMap", "OpenSize", 32769,
       [](const CIniFile& i) { return i.GetDataMapOption().openSize; }, 50},
      {"DataMap", "EmptyColumn", 31,
       [](const CIniFile& i) { return i.GetDataMapOption().emptyColumn; }, 0},
      {"DataMap", "IsId", 2, [](const CIniFile& i) { return int(i.GetDataMapOption().isId); }, 1},
      {"DataMap", "IsId", 0, [](const CIniFile& i) { return int(i.GetDataMapOption().isId); }, 0},
      {"Settings", "Type", 4, [](const CIniFile& i) { return i.GetColBinaryType().type; }, 0},
      {"Settings", "Type", 3, [](const CIniFile& i) { return i.GetColBinaryType().type; }, 3},
      {"Settings", "PostCodeX", 2001,
       [](const CIniFile& i) {
         int x, y;
         i.GetPostCodePosition(x, y);
         return x;
       },
       0},
      {"Settings", "PostCodeX", 2000,
       [](const CIniFile& i) {
         int x, y;
         i.GetPostCodePosition(x, y);
         return x;
       },
       2000},
  };
  for (const auto& c : cases) {
    pp::WriteProfileInt(c.section, c.key, c.stored);
    EXPECT_EQ(c.read(ini), c.expected) << c.key << "=" << c.stored;
  }
}

TEST(ToolsSettings, DefaultsAndRoundTrips) {
  FreshProfile();
  CIniFile ini;
  EXPECT_EQ(ini.GetScriptPath(), kDefaultScriptPath);
  EXPECT_EQ(ini.GetScriptPath().back(), '/');
  EXPECT_TRUE(ini.IsSAVCreateScaled());
  EXPECT_TRUE(ini.IsTripleSAllowDK());
  EXPECT_FALSE(ini.IsTripleSExportLoopNumeric());
  const SColBinaryType t;
  const SColBinaryType read = ini.GetColBinaryType();
  EXPECT_EQ(read.idEnd, t.idEnd);
  EXPECT_EQ(read.colStart, 13);
  SDataMapOption o;
  o.numericInEnglish = true;
  o.openSize = 300;
  o.numericDK = "99";
  ini.SetDataMapOption(o);
  EXPECT_EQ(pp::GetProfileInt("DataMap", "NumericInEnglish", 0), 1);
  const SDataMapOption back = ini.GetDataMapOption();
  EXPECT_TRUE(back.numericInEnglish);
  EXPECT_EQ(back.openSize, 300);
  EXPECT_EQ(back.numericDK, "99");
  // A template never saved reads as the shipped one, and reading writes nothing;
  // one saved empty stays empty.
  EXPECT_NE(ini.GetScriptGeneration("Multiple").find("Or (Size(??%s??) >= 1"), std::string::npos);
  EXPECT_NE(ini.GetScriptGeneration("LoopMultiple").find("Size(??%s%i??) >= 1"), std::string::npos);
  EXPECT_EQ(EverythingStored().find("Assert"), std::string::npos);
  for (const char* kind : {"Single", "Multiple", "Open", "Numeric", "Date", "LoopSingle", "LoopMultiple",
                           "LoopOpen", "LoopNumeric", "LoopDate"})
    EXPECT_EQ(ini.GetScriptGeneration(kind).rfind("Assert ", 0), 0u) << kind;
  ini.SetScriptGeneration("Open", "");
  EXPECT_EQ(ini.GetScriptGeneration("Open"), "");
  ini.SetScriptGeneration("LoopDate", "IF x THEN");
  EXPECT_EQ(ini.GetScriptGeneration("LoopDate"), "IF x THEN");
  EXPECT_EQ(ini.GetDoubleInRange("Settings", "Nothing", 10, 5, 128), 10);
  pp::WriteProfileString("Settings", "Size", "4.5");
  EXPECT_EQ(ini.GetDoubleInRange("Settings", "Size", 10, 5, 128), 10);
  pp::WriteProfileString("Settings", "Size", "abc");
  EXPECT_EQ(ini.GetDoubleInRange("Settings", "Size", 10, 5, 128), 10);
  pp::WriteProfileString("Settings", "Size", "128");
  EXPECT_EQ(ini.GetDoubleInRange("Settings", "Size", 10, 5, 128), 128);
}

TEST(ToolsSettings, NoPasswordIsEverStoredInClear) {
  FreshProfile();
  CIniFile ini;
  ini.SetFieldApiPassword("Sesame-4711");
  ini.SetDBConnectionString("Driver={FreeTDS};Server=db;UID=ana;PWD=Sesame-4712;Database=x");
  ini.SetFieldDBConnectionString("Provider=x;Password = Sesame-4713;User ID=ana");
  ini.SetWebInterviewDBConnectionString("DSN=web;pwd=Sesame-4714");
  // The field-service password is stored enciphered and reads back.
  EXPECT_EQ(ini.GetFieldApiPassword(), "Sesame-4711");
  const std::string letters = pp::GetProfileString("Settings", "FieldAPiPassword", "");
  EXPECT_GE(letters.size(), 16u);
  EXPECT_EQ(letters.find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
  // Connection strings keep their passwords, sealed in the profile.
  EXPECT_EQ(ini.GetDBConnectionString(),
            "Driver={FreeTDS};Server=db;UID=ana;PWD=Sesame-4712;Database=x");
  EXPECT_EQ(ini.GetFieldDBConnectionString(), "Provider=x;Password = Sesame-4713;User ID=ana");
  EXPECT_EQ(ini.GetWebInterviewDBConnectionString(), "DSN=web;pwd=Sesame-4714");
  const std::string stored = EverythingStored();
  EXPECT_NE(stored.find("UID=ana"), std::string::npos)
      << "the profile lives in the temporary folder";
  EXPECT_EQ(stored.find("Sesame"), std::string::npos);
  // A password typed into the profile in clear is not taken.
  pp::WriteProfileString("Settings", "DBConnectionString", "DSN=typed;PWD=plain-4715");
  EXPECT_EQ(ini.GetDBConnectionString().find("plain-4715"), std::string::npos);
  // A stored text that is no enciphered form, or a damaged one, reads as no password.
  for (const std::string& bad : {std::string("plain"), letters.substr(0, letters.size() - 2),
                                 std::string(letters.size(), 'P')}) {
    pp::WriteProfileString("Settings", "FieldAPiPassword", bad);
    EXPECT_EQ(ini.GetFieldApiPassword(), "") << bad;
  }
}

TEST(ToolsSettings, TempDirectoryEndsInASeparator) {
  FreshProfile();
  struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"/data/tmp", "/data/tmp/"}, {"/data/tmp/", "/data/tmp/"}};
  for (const auto& c : cases) {
    pp::WriteProfileString("Settings", "TempDirectory", c.stored);
    EXPECT_EQ(ToolsTempDirectory(), c.expected) << c.stored;
  }
  pp::WriteProfileString("Settings", "TempDirectory", "");
  const std::string system = ToolsTempDirectory();
  ASSERT_FALSE(system.empty());
  EXPECT_EQ(system.back(), '/');
}

namespace {

const char* const kRTFKeys[] = {"IsExported", "FontName",      "FontSize",    "FontBold",
                                "FontItalic", "FontUnderline", "FontCharSet", "FontFrame",
                                "FontColor",  "FontBackColor", "FontShaded"};

void ClearStyles() {
  ToolsProfileDir();
  for (const char* section : kRTFStyleSections)
    for (const char* key : kRTFKeys) pp::WriteProfileString(section, key, "");
}

// The question style's own defaults: 14 points, bold.
duvodi::CRTFFont QuestionDefaults() {
  duvodi::CRTFFont style;
  style.m_font = CPolice("Arial", 14, true);
  return style;
}

}  // namespace

TEST(IniFileRtf, StyleReadRules) {
  ToolsProfileDir();
  struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    bool exported;
    const char* face;
    double size;
    bool bold;
    std::uint32_t back;
  } cases[] = {
      {"nothing stored: the style's defaults", {}, true, "Arial", 14, true, 0xFFFFFF},
      {"only IsExported=0", {{"IsExported", "0"}}, false, "Arial", 14, true, 0xFFFFFF},
      {"a name without size gets 10",
       {{"FontName", "Verdana"}},
       true,
       "Verdana",
       10,
       false,
       0xFFFFFF},
      {"size 4.5 reads 10",
       {{"FontName", "V"}, {"FontSize", "4.5"}},
       true,
       "V",
       10,
       false,
       0xFFFFFF},
      {"size abc reads 10",
       {{"FontName", "V"}, {"FontSize", "abc"}},
       true,
       "V",
       10,
       false,
       0xFFFFFF},
      {"size 128 is kept",
       {{"FontName", "V"}, {"FontSize", "128"}},
       true,
       "V",
       128,
       false,
       0xFFFFFF},
      {"size 10.5 is kept",
       {{"FontName", "V"}, {"FontSize", "10.5"}},
       true,
       "V",
       10.5,
       false,
       0xFFFFFF},
      {"a boolean 2 reads as its default",
       {{"FontName", "V"}, {"FontBold", "2"}},
       true,
       "V",
       10,
       false,
       0xFFFFFF},
      {"shaded without a back colour is grey",
       {{"FontName", "V"}, {"FontShaded", "1"}},
       true,
       "V",
       10,
       false,
       0x646464},
      {"shaded with white stored is grey",
       {{"FontName", "V"}, {"FontBackColor", "16777215"}, {"FontShaded", "1"}},
       true,
       "V",
       10,
       false,
       0x646464},
      {"a colour wins over shading",
       {{"FontName", "V"}, {"FontBackColor", "255"}, {"FontShaded", "1"}},
       true,
       "V",
       10,
       false,
       255},
      {"shading without a name does nothing",
       {{"FontShaded", "1"}},
       true,
       "Arial",
       14,
       true,
       0xFFFFFF},
  };
  for (const auto& c : cases) {
    for (const char* key : kRTFKeys) pp::WriteProfileString("RTFQuestion", key, "");
    // Numbers are stored as the registry's integers, names and sizes as texts.
    for (const auto& [key, value] : c.stored) {
      const std::string k = key;
      if (k == "FontName" || k == "FontSize")
        pp::WriteProfileString("RTFQuestion", key, value);
      else
        pp::WriteProfileInt("RTFQuestion", key, std::stoi(value));
    }
    duvodi::CRTFFont style = QuestionDefaults();
    CIniFile().GetRTFFont("RTFQuestion", style);
    EXPECT_EQ(style.m_isExported != 0, c.exported) << c.name;
    EXPECT_EQ(style.m_font.GetFaceName(), c.face) << c.name;
    EXPECT_EQ(style.m_font.GetSize(), c.size) << c.name;
    EXPECT_EQ(style.m_font.IsBold(), c.bold) << c.name;
    EXPECT_EQ(style.m_backColor, c.back) << c.name;
  }
}

TEST(IniFileRtf, EveryStyleWritesAndReadsBack) {
  ClearStyles();
  int n = 0;
  for (const char* section : kRTFStyleSections) {
    duvodi::CRTFFont style;
    style.m_isExported = n % 2;
    style.m_font = CPolice("Face" + std::to_string(n), 8.5 + n, n % 2 == 0, n % 3 == 0, n % 2 == 1,
                           static_cast<std::int16_t>(n));
    style.m_frame = 1;
    style.m_textColor = 0x102030u + static_cast<std::uint32_t>(n);
    style.m_backColor = 0xC0C0C0;
    CIniFile().SetRTFFont(section, style);
    duvodi::CRTFFont back;
    CIniFile().GetRTFFont(section, back);
    EXPECT_EQ(back, style) << section;
    EXPECT_EQ(pp::GetProfileString(section, "FontSize", ""), std::to_string(8 + n) + ".5")
        << section;
    EXPECT_EQ(pp::GetProfileString(section, "FontShaded", "absent"), "") << "never written";
    ++n;
  }
}
