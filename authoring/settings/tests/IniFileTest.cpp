/*
 * Checks how typed settings are mapped onto sections and keys of the profile store. Getters answer
 * with a default when a value is absent, of the wrong type or out of range, while setters store
 * what they are given, so many tests go round one side with the raw profile functions. The larger
 * tables pair a stored value with a callable that reads it and formats it as text, which lets one
 * loop compare numbers, flags, strings and fonts. All access goes through one store instance per
 * process, which must be pointed at the temporary folder first. The last test forks two writers to
 * show that their changes do not overwrite each other.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "authoring/settings/IniFile.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::CIniFile;
using duvodi::CRTFFont;
using namespace platform::profile;

namespace {

// m_ini is constructed with the fixture, before SetUp sets the folder. The tests therefore rely on
// it consulting the store at each call and not keeping values from its construction.
class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    CProfileStore::Instance().SetFolder(m_dir.Path());
    SetRegistryKey("Quorlen");
    SetProfileName("Duvodi");
  }
  nuvtest::CTempFolder m_dir;
  CIniFile m_ini;
};

// A plain character pointer would land in this overload, because pointer to bool is preferred over
// building a std::string. Pass strings as std::string, or they print as "true".
std::string Text(bool b) { return b ? "true" : "false"; }
std::string Text(int i) { return std::to_string(i); }
std::string Text(std::int16_t i) { return std::to_string(i); }
// The quotes make an empty string visible in a failure message and distinguish the text "5" from
// the number 5.
std::string Text(const std::string& s) { return '"' + s + '"'; }
// std::to_string prints a real with six decimals, so a size of 10 appears as "10.000000" in the
// expected text. Style flags appear only when set.
std::string Text(const CPolice& f) {
  return f.GetFaceName() + " " + std::to_string(f.GetSize()) + (f.IsBold() ? " bold" : "") +
         (f.IsItalic() ? " italic" : "") + (f.IsUnderline() ? " underline" : "") + " charset " +
         std::to_string(f.GetCharSet());
}

// The reader is a std::function, so a row can hold a GETTER lambda, a plain function such as Grid,
// or a lambda that captures a slot number.
struct GetterCase {
  const char* name;
  std::function<std::string(const CIniFile&)> read;
  std::string expected;
};

// The expression must call its CIniFile "f", the lambda's parameter. Nothing is captured, so
// readers that depend on a local variable have to be written out by hand.
#define GETTER(expr) [](const CIniFile& f) { return Text(expr); }

// Folds the four output values into one text, for example "5x5 snap show". The flags start as
// false, so the words appear only if the getter turned them on.
std::string Grid(const CIniFile& f) {
  int w = 0, h = 0;
  bool snap = false, show = false;
  f.GetGridSettings(w, h, snap, show);
  return std::to_string(w) + "x" + std::to_string(h) + (snap ? " snap" : "") +
         (show ? " show" : "");
}

// Starting from -1 proves that the getter writes both values: an untouched pair would print
// "-1x-1" and not "0x0".
std::string K4Size(const CIniFile& f) {
  int w = -1, h = -1;
  f.GetK4DlgSize(w, h);
  return std::to_string(w) + "x" + std::to_string(h);
}

// Quoted through Text so that it matches what a path getter produces under GETTER.
std::string ProgramFile(const char* name) { return Text(platform::files::ProgramFolder() + name); }

std::vector<GetterCase> FreshProfileCases() {
  // Expected strings carry their quotes inside the literal, as Text adds them. The language has no
  // default of its own: the 1036 passed in is what comes back.
  std::vector<GetterCase> cases = {
      {"Language", GETTER(f.GetLanguage(1036)), "1036"},
      {"LibraryPath", GETTER(f.GetLibraryPath()), "\"\""},
      {"GlobalLibraryPath", GETTER(f.GetGlobalLibraryPath()), "\"\""},
      {"KvxLibraryPath", GETTER(f.GetKvxLibraryPath()), "\"\""},
      {"AutoSaveDelay", GETTER(f.GetAutoSaveDelay()), "5"},
      {"AutoSavePath", GETTER(f.GetAutoSavePath()), "\"\""},
      {"AllowDK", GETTER(f.GetAllowDK()), "true"},
      {"UseHTMLControl", GETTER(f.GetUseHTMLControl()), "false"},
      {"FontSize", GETTER(f.GetFontSize()), "14"},
      {"DefaultMaxNumberOfResponses", GETTER(f.GetDefaultMaxNumberOfResponses()), "20"},
      {"RankedByDefault", GETTER(f.GetRankedByDefault()), "false"},
      {"DuplicateMCShortcuts", GETTER(f.GetDuplicateMCShortcuts()), "false"},
      {"DuplicateResponses", GETTER(f.GetDuplicateResponses()), "false"},
      {"VerifyShortcut", GETTER(f.GetVerifyShortcut()), "true"},
      {"VerifyScreen", GETTER(f.GetVerifyScreen()), "0"},
      {"EvenWhenSkipped", GETTER(f.GetEvenWhenSkipped()), "true"},
      {"ScriptUseQuestionObject", GETTER(f.GetScriptUseQuestionObject()), "true"},
      {"ScriptingDialog", GETTER(f.GetScriptingDialog()), "1"},
      {"ChromiumInstalled", GETTER(f.IsChromiumInstalled()), "false"},
      {"TempDirectory", GETTER(f.GetTempDirectory()), "\"\""},
      {"ScriptPath", GETTER(f.GetScriptPath()), "\"\""},
      {"K4ServiceAddress", GETTER(f.GetK4ServiceAddress()), "\"\""},
      {"Default Internet", GETTER(f.GetDefaultInternet()), "\"\""},
      {"Default Templates", GETTER(f.GetDefaultTemplates()), "\"\""},
      {"Author", GETTER(f.GetAuthor()), "\"\""},
      {"Numbering", GETTER(f.GetNumbering()), "\"\""},
      {"MinButtonSize", GETTER(f.GetMinButtonSize()), "5"},
      {"MaxButtonSize", GETTER(f.GetMaxButtonSize()), "20"},
      {"Grid", Grid, "5x5 snap show"},
      {"IsFullScreen", GETTER(f.GetIsFullScreen()), "true"},
      {"Monitor", GETTER(f.GetMonitor()), "0"},
      {"EnforceMandatory", GETTER(f.GetEnforceMandatory()), "true"},
      {"FirstSeed", GETTER(f.GetFirstSeed()), "1"},
      {"Zelphi Path", GETTER(f.GetZelphiPath()), ProgramFile("Zelphi/app/zelphi.js")},
      {"NodeJSPath", GETTER(f.GetNodeJSPath()), ProgramFile("node")},
      {"SocketPort", GETTER(f.GetSocketPort()), "3000"},
      {"WebPort", GETTER(f.GetWebPort()), "3500"},
      {"ShowCmdWnd", GETTER(f.GetShowCmdWnd()), "false"},
      {"QuestionCaption", GETTER(f.GetRTFQuestionCaption()), "\"LongCaption\""},
      {"RadioButton", GETTER(f.GetRTFRadioButton()), "false"},
      {"AutoNumbering", GETTER(f.GetRTFAutoNumbering()), "false"},
      {"ResponseAutoNumbering", GETTER(f.GetRTFResponseAutoNumbering()), "false"},
      {"ResponseEntryCodes", GETTER(f.GetRTFResponseEntryCodes()), "false"},
      {"IsInvisibleExported", GETTER(f.GetRTFIsInvisibleExported()), "false"},
      {"MaxColumns", GETTER(f.GetRTFMaxColumns()), "10"},
      {"RoutingExport", GETTER(f.GetRTFRoutingExport()), "3"},
      {"Rotation", GETTER(f.GetRTFRotation()), "false"},
      {"Datamap", GETTER(f.GetRTFDatamap()), "false"},
      {"KVX ShowAll", GETTER(f.GetKvxShowAll()), "false"},
      {"VorcallDir", GETTER(f.GetVorcallDir()), "\"\""},
      {"VorcallExe", GETTER(f.GetVorcallExe()), "\"\""},
      {"K4 size", K4Size, "0x0"},
      {"Font of an empty section", GETTER(f.GetFont("RTFQuestion")),
       "Times New Roman 10.000000 charset 0"},
  };
  // Five slots are probed for the user applications too, although the options record fills only
  // three.
  for (int n = 0; n < 5; ++n) {
    // n is captured by value because the reader runs long after this loop has ended; a reference
    // would dangle by then.
    cases.push_back(
        {"AltBrowser", [n](const CIniFile& f) { return Text(f.GetAltBrowser(n)); }, "\"\""});
    cases.push_back(
        {"UserApp Path", [n](const CIniFile& f) { return Text(f.GetUserAppPath(n)); }, "\"\""});
    cases.push_back(
        {"UserApp Title", [n](const CIniFile& f) { return Text(f.GetUserAppTitle(n)); }, "\"\""});
  }
  return cases;
}

}  // namespace

// The table runs against a store where nothing has been written, so each result is purely the
// getter's default. The check at the end needs all the reads to come first.
TEST_F(IniFileTest, AFreshProfileYieldsTheDefaultsOfEveryKey) {
  for (const GetterCase& c : FreshProfileCases()) EXPECT_EQ(c.read(m_ini), c.expected) << c.name;
  EXPECT_EQ(m_ini.GetLanguage(1033), 1033);  // the caller's default
  EXPECT_TRUE(CProfileStore::Instance().ValueNames("Software\\Quorlen\\Duvodi\\Settings").empty())
      << "reading must not write";
}

// Values are planted with the raw profile function, so the range check seen here is the getter's
// own.
TEST_F(IniFileTest, ValuesOutOfRangeOrOtherThanZeroOrOneReadAsTheDefault) {
  struct Case {
    const char* section;
    const char* key;
    int stored;
    std::function<std::string(const CIniFile&)> read;
    std::string expected;
  };
  // Several rows sit close to a limit. A delay of 0 is accepted and 61 gives 5; a socket port of
  // 32768 is accepted, so the range does not stop at the signed 16-bit maximum, while 0 and 40000
  // give 3000.
  const Case cases[] = {
      {"Zelphi", "SocketPort", 0, GETTER(f.GetSocketPort()), "3000"},
      {"Zelphi", "SocketPort", 40000, GETTER(f.GetSocketPort()), "3000"},
      {"Zelphi", "SocketPort", 32768, GETTER(f.GetSocketPort()), "32768"},
      {"Zelphi", "WebPort", -1, GETTER(f.GetWebPort()), "3500"},
      {"Settings", "AutoSaveDelay", 61, GETTER(f.GetAutoSaveDelay()), "5"},
      {"Settings", "AutoSaveDelay", 0, GETTER(f.GetAutoSaveDelay()), "0"},
      {"Settings", "DefaultMaxNumberOfResponses", 1, GETTER(f.GetDefaultMaxNumberOfResponses()),
       "20"},
      {"Settings", "DefaultMaxNumberOfResponses", 255, GETTER(f.GetDefaultMaxNumberOfResponses()),
       "255"},
      {"Settings", "FontSize", 81, GETTER(f.GetFontSize()), "14"},
      {"Settings", "VerifyScreen", 3, GETTER(f.GetVerifyScreen()), "0"},
      {"Settings", "ScriptingDialog", -1, GETTER(f.GetScriptingDialog()), "1"},
      {"Settings", "MinButtonSize", 2, GETTER(f.GetMinButtonSize()), "5"},
      {"Settings", "MaxButtonSize", 49, GETTER(f.GetMaxButtonSize()), "20"},
      {"Settings", "GridWidth", 1, Grid, "5x5 snap show"},
      {"Settings", "GridHeight", 101, Grid, "5x5 snap show"},
      {"Testing", "Monitor", 6, GETTER(f.GetMonitor()), "0"},
      {"Testing", "FirstSeed", -123456, GETTER(f.GetFirstSeed()), "-123456"},
      {"RTFExport", "MaxColumns", 101, GETTER(f.GetRTFMaxColumns()), "10"},
      {"RTFExport", "RoutingExport", 4, GETTER(f.GetRTFRoutingExport()), "3"},
      {"RTFExport", "RoutingExport", 0, GETTER(f.GetRTFRoutingExport()), "0"},
      // A boolean reads 0 and 1 only; any other number is its default.
      {"Settings", "VerifyShortcut", 2, GETTER(f.GetVerifyShortcut()), "true"},
      {"Settings", "RankedByDefault", 2, GETTER(f.GetRankedByDefault()), "false"},
      {"Settings", "AllowDK", 0, GETTER(f.GetAllowDK()), "false"},
      {"Settings", "UseHTMLControl", 1, GETTER(f.GetUseHTMLControl()), "true"},
      {"Settings", "GridSnap", -1, Grid, "5x5 snap show"},
      {"Settings", "ChromiumInstalled", 1, GETTER(f.IsChromiumInstalled()), "false"},
  };
  for (const Case& c : cases) {
    // The profile function takes the bare section name, while the deletion below works on the
    // store itself and needs the full path built from ProfileRoot.
    ASSERT_TRUE(WriteProfileInt(c.section, c.key, c.stored));
    EXPECT_EQ(c.read(m_ini), c.expected) << c.key << " stored as " << c.stored;
    // Removed at once so that the next row sees only its own value. Grid reads four keys together,
    // and a leftover from an earlier row would mix into its result.
    ASSERT_TRUE(CProfileStore::Instance().DeleteValue(ProfileRoot() + "\\" + c.section, c.key));
  }
}

// No conversion between types takes place. The text "4000" would be a valid port and the text "0"
// would turn the flag off, yet both read as the defaults, as do a number under a text key and
// bytes under a text key.
TEST_F(IniFileTest, WronglyTypedValuesReadAsTheDefault) {
  WriteProfileString("Zelphi", "SocketPort", "4000");
  WriteProfileString("Settings", "AllowDK", "0");
  WriteProfileInt("RTFExport", "QuestionCaption", 7);
  WriteProfileBinary("Settings", "Author", {65, 66});
  EXPECT_EQ(m_ini.GetSocketPort(), 3000);
  EXPECT_TRUE(m_ini.GetAllowDK());
  EXPECT_EQ(m_ini.GetRTFQuestionCaption(), "LongCaption");
  EXPECT_EQ(m_ini.GetAuthor(), "");
}

// A successful set does not promise that the getter returns the same value: 40000 is in the store,
// but 3000 comes back. Callers that need the value kept must check the range first.
TEST_F(IniFileTest, SettersStoreUncheckedValuesThatReadBackAsTheDefault) {
  m_ini.SetSocketPort(40000);
  EXPECT_EQ(GetProfileInt("Zelphi", "SocketPort", 0), 40000);
  EXPECT_EQ(m_ini.GetSocketPort(), 3000);
  m_ini.SetChromiumInstalled(true);
  EXPECT_EQ(GetProfileInt("Settings", "ChromiumInstalled", 0), 1);
  EXPECT_FALSE(m_ini.IsChromiumInstalled());
}

// Besides the getters, some values are read through their literal section and key. Renaming a key
// on both sides would still round-trip but would lose settings already stored, and only the
// literal names catch that.
TEST_F(IniFileTest, SettersRoundTripThroughTheirKeys) {
  m_ini.SetAutoSaveDelay(12);
  m_ini.SetVerifyShortcut(false);
  m_ini.SetVerifyScreen(2);
  m_ini.SetAuthor("Amélie");
  m_ini.SetDefaultInternet("Web\\Standard");
  m_ini.SetAltBrowser(0, "Chrome,chromium %1");
  m_ini.SetAltBrowser(4, "Other,x %1");
  m_ini.SetUserAppPath(2, "/usr/bin/gedit");
  m_ini.SetUserAppTitle(2, "Editor");
  // Snap off and show on differ from each other, so exchanged flags would give "8x10 snap" in
  // place of "8x10 show".
  m_ini.SetGridSettings(8, 10, false, true);
  m_ini.SetK4DlgSize(640, 480);
  m_ini.SetRTFRoutingExport(1);

  EXPECT_EQ(m_ini.GetAutoSaveDelay(), 12);
  EXPECT_FALSE(m_ini.GetVerifyShortcut());
  EXPECT_EQ(m_ini.GetVerifyScreen(), 2);
  EXPECT_EQ(m_ini.GetAuthor(), "Amélie");
  EXPECT_EQ(GetProfileString("Settings", "Default Internet"), "Web\\Standard");
  // Slot n is the key numbered n + 1.
  EXPECT_EQ(GetProfileString("Settings", "AltBrowser1"), "Chrome,chromium %1");
  EXPECT_EQ(GetProfileString("Settings", "AltBrowser5"), "Other,x %1");
  EXPECT_EQ(m_ini.GetAltBrowser(4), "Other,x %1");
  EXPECT_EQ(GetProfileString("UserDefinedApps", "Path3"), "/usr/bin/gedit");
  EXPECT_EQ(m_ini.GetUserAppTitle(2), "Editor");
  EXPECT_EQ(Grid(m_ini), "8x10 show");
  EXPECT_EQ(K4Size(m_ini), "640x480");
  EXPECT_EQ(GetProfileInt("RTFExport", "RoutingExport", -1), 1);
  // -1 is what the raw read returns for an absent key, so 0 proves that false was really written.
  EXPECT_EQ(GetProfileInt("Settings", "VerifyShortcut", -1), 0);
}

// The accepted sizes include both 5 and 128; 4.5 and 200 fall back to 10. The text must use a
// decimal point, so "12,5" is refused as a whole and not cut to 12.
TEST_F(IniFileTest, FontSizeIsARealStoredAsTextAndCheckedWhenRead) {
  struct Case {
    const char* stored;  // nullptr: absent
    double expected;
  };
  const Case cases[] = {{nullptr, 10}, {"", 10},       {"abc", 10}, {"4.5", 10}, {"200", 10},
                        {"12,5", 10},  {"12.5", 12.5}, {"5", 5},    {"128", 128}};
  for (const Case& c : cases) {
    // The whole section goes, so that the row with nullptr finds the key truly absent and not the
    // size from an earlier row.
    CProfileStore::Instance().DeleteKey(ProfileRoot() + "\\RTFResponse");
    // Without a font name GetRTFStyle would skip the stored size and keep the caller's font, and
    // the second check below would test nothing.
    WriteProfileString("RTFResponse", "FontName", "Arial");
    if (c.stored) WriteProfileString("RTFResponse", "FontSize", c.stored);
    EXPECT_DOUBLE_EQ(m_ini.GetFont("RTFResponse").GetSize(), c.expected)
        << (c.stored ? c.stored : "(absent)");
    CRTFFont style;
    m_ini.GetRTFStyle("RTFResponse", style);
    EXPECT_DOUBLE_EQ(style.m_font.GetSize(), c.expected);
  }
  WriteProfileInt("RTFResponse", "FontSize", 12);  // an integer is not the text it expects
  EXPECT_DOUBLE_EQ(m_ini.GetFont("RTFResponse").GetSize(), 10);
}

// Bold and underline are on with italic off between them, so a mix-up of italic with either
// neighbour shows. The size is written as "12.5", without padding zeros.
TEST_F(IniFileTest, AFontIsWrittenAsItsSixKeysAndReadBack) {
  CPolice font("Courier New", 12.5, true, false, true, 238);
  m_ini.SetFont("RTFChapter", font);
  EXPECT_EQ(GetProfileString("RTFChapter", "FontName"), "Courier New");
  EXPECT_EQ(GetProfileString("RTFChapter", "FontSize"), "12.5");
  EXPECT_EQ(GetProfileInt("RTFChapter", "FontBold", -1), 1);
  EXPECT_EQ(GetProfileInt("RTFChapter", "FontItalic", -1), 0);
  EXPECT_EQ(GetProfileInt("RTFChapter", "FontUnderline", -1), 1);
  EXPECT_EQ(GetProfileInt("RTFChapter", "FontCharSet", -1), 238);
  EXPECT_EQ(m_ini.GetFont("RTFChapter"), font);
}

TEST_F(IniFileTest, AStyleRoundTripsWhole) {
  CRTFFont style;
  style.m_isExported = 0;
  style.m_font = CPolice("Arial", 7, false, true, false, 0);
  style.m_frame = 1;
  style.m_textColor = 0x000000FF;
  style.m_backColor = 6579300;
  m_ini.SetRTFStyle("RTFRouting", style);
  // The colour is kept as a plain integer, here 0x646464 in decimal.
  EXPECT_EQ(GetProfileInt("RTFRouting", "FontBackColor", -1), 6579300);

  CRTFFont read;
  m_ini.GetRTFStyle("RTFRouting", read);
  EXPECT_EQ(read, style);
}

// FontName decides whether a section counts as a style. Without it the stored size 30, frame 0 and
// colour 255 are ignored and the caller's 14, 1 and text colour stay; only the exported flag is
// taken, going to 0.
TEST_F(IniFileTest, AStyleWithoutFontNameKeepsTheCallersDefaultsButTheExportedFlag) {
  WriteProfileInt("RTFQuestion", "IsExported", 0);
  WriteProfileString("RTFQuestion", "FontSize", "30");
  WriteProfileInt("RTFQuestion", "FontFrame", 0);
  WriteProfileInt("RTFQuestion", "FontColor", 255);
  CRTFFont builtIn;
  builtIn.m_font = CPolice("Times New Roman", 14, true);
  builtIn.m_frame = 1;
  builtIn.m_backColor = 6579300;

  CRTFFont read = builtIn;
  m_ini.GetRTFStyle("RTFQuestion", read);
  CRTFFont expected = builtIn;
  expected.m_isExported = 0;
  EXPECT_EQ(read, expected);

  // With a FontName, the section's values replace the caller's, and absent
  // keys take the store's defaults.
  WriteProfileString("RTFQuestion", "FontName", "Verdana");
  // Starts again from the built-in style, so a field that the section failed to replace would
  // still show its old value.
  read = builtIn;
  m_ini.GetRTFStyle("RTFQuestion", read);
  // Bold was on in the built-in style and is now off: with a font name present, the absent
  // FontBold key reads as false and no longer leaves the caller's value alone.
  EXPECT_EQ(read.m_font, CPolice("Verdana", 30));
  EXPECT_EQ(read.m_frame, 0);
  EXPECT_EQ(read.m_textColor, 255u);
  // No back colour is stored, so the default 0xFFFFFF replaces the caller's 6579300.
  EXPECT_EQ(read.m_backColor, 16777215u);
}

// A stored path is used only while it names an existing file, and that is checked at each read.
// This is why both files are created before the paths are set and first read.
TEST_F(IniFileTest, EnginePathsFallBackToTheProgramFolderWhenTheirFileIsGone) {
  std::string script = m_dir.File("zelphi.js");
  std::string node = m_dir.File("node");
  ASSERT_TRUE(platform::files::WriteFileAtomic(script, "//"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(node, "#!"));
  m_ini.SetZelphiPath(script);
  m_ini.SetNodeJSPath(node);
  EXPECT_EQ(m_ini.GetZelphiPath(), script);
  EXPECT_EQ(m_ini.GetNodeJSPath(), node);

  ASSERT_TRUE(platform::files::RemoveFile(script));
  m_ini.SetNodeJSPath(m_dir.Path());  // a folder is no program
  EXPECT_EQ(m_ini.GetZelphiPath(), platform::files::ProgramFolder() + "Zelphi/app/zelphi.js");
  EXPECT_EQ(m_ini.GetNodeJSPath(), platform::files::ProgramFolder() + "node");
  // Falling back changes only the answer, not the store, so the configured path applies again if
  // the file returns.
  EXPECT_EQ(GetProfileString("Zelphi", "Path"), script) << "the stored value is kept";
}

// The two writers use different keys of the same profile. If a writer saved the profile from a
// stale copy, it would drop what the other had stored in the meantime, and the final values below
// would be missing.
TEST_F(IniFileTest, TwoProcessesWritingDifferentSettingsLoseNothing) {
  constexpr int kRounds = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    // The child works on its own copy of the test's memory and leaves through _exit, so
    // destructors and the test framework's reporting run only in the parent.
    if (children[c] == 0) {
      CProfileStore::Instance().SetFolder(m_dir.Path());
      CIniFile ini;
      for (int i = 0; i < kRounds; ++i) {
        if (c == 0) {
          // The slot cycles through 0 to 4, so each one is overwritten eight times in the 40
          // rounds.
          ini.SetAltBrowser(i % 5, "browser " + std::to_string(i));
          ini.SetAutoSaveDelay(i);
        } else {
          ini.SetUserAppPath(i % 5, "app " + std::to_string(i));
          ini.SetSocketPort(1000 + i);
        }
      }
      ::_exit(0);
    }
  }
  // Both writers must have finished before anything is read, or the last values might not be
  // stored yet.
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed or was killed by a signal did not complete its rounds, so comparing
    // values would be pointless.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The parent's store object saw none of the children's writes, so the folder is set again before
  // reading.
  CProfileStore::Instance().SetFolder(m_dir.Path());
  for (int n = 0; n < 5; ++n) {
    // The last round that wrote slot n is 35 + n: round 35 wrote slot 0 and round 39 wrote slot 4.
    int last = kRounds - 5 + n;
    EXPECT_EQ(m_ini.GetAltBrowser(n), "browser " + std::to_string(last));
    EXPECT_EQ(m_ini.GetUserAppPath(n), "app " + std::to_string(last));
  }
  EXPECT_EQ(m_ini.GetAutoSaveDelay(), kRounds - 1);
  EXPECT_EQ(m_ini.GetSocketPort(), 1000 + kRounds - 1);
}
