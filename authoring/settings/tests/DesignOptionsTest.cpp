// The designer's options record: built from the settings in one call,
// written back in one call.
#include <gtest/gtest.h>

#include "authoring/settings/DesignOptions.h"
#include "authoring/settings/IniFile.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/ProfileStore.h"
#include "platform/ui/testing/TestSupport.h"

using namespace duvodi;
using namespace platform::profile;

namespace {

// The profile store is a single shared instance, so SetUp must point it at this test's own folder
// before a record or CIniFile touches it. Otherwise a test would read and write wherever the store
// was pointing before. The key and profile names belong to the path under which the sections are
// kept.
class DesignOptions : public testing::Test {
 protected:
  void SetUp() override {
    CProfileStore::Instance().SetFolder(m_dir.Path());
    SetRegistryKey("Quorlen");
    SetProfileName("Duvodi");
  }
  nuvtest::CTempFolder m_dir;
};

// Every field away from what a fresh record holds.
void ChangeEverything(CDesignOptions& o) {
  // Each value must also lie in the range its getter accepts. Saving does not check it, and a
  // refused value reads back as the default: a delay of 61 would return as 5, while 12 survives.
  o.m_language = 2057;
  o.m_libraryPath = "/lib/local.qlb";
  o.m_globalLibraryPath = "/lib/global.qlb";
  o.m_kvxLibraryPath = "/kvx/";
  o.m_autoSaveDelay = 12;
  // Flags are flipped, not set, so they differ from the fresh record whatever its default is.
  o.m_allowDK = !o.m_allowDK;
  o.m_useHTMLControl = !o.m_useHTMLControl;
  o.m_tempDirectory = "/scratch/";
  o.m_scriptPath = "/scripts/";
  // Stepping from the current value keeps the result different if the default changes, but the sum
  // must stay in range: from a fresh profile, 14 becomes 16, while 81 would be refused.
  o.m_fontSize = o.m_fontSize + 2;
  o.m_kvxShowAll = !o.m_kvxShowAll;
  o.m_defaultMaxNumberOfResponses = o.m_defaultMaxNumberOfResponses + 3;
  o.m_rankedByDefault = !o.m_rankedByDefault;
  o.m_duplicateResponses = !o.m_duplicateResponses;
  o.m_duplicateMCShortcuts = !o.m_duplicateMCShortcuts;
  o.m_verifyShortcut = !o.m_verifyShortcut;
  o.m_verifyScreen = 2;
  o.m_evenWhenSkipped = !o.m_evenWhenSkipped;
  o.m_scriptUseQuestionObject = !o.m_scriptUseQuestionObject;
  // Takes 2 unless the record already holds 2, so the value always changes. A fresh profile gives
  // 1, which becomes 2.
  o.m_scriptingDialog = o.m_scriptingDialog == 2 ? 0 : 2;
  // The entries must not be empty, because an empty first slot is replaced by the default browser
  // entry when the record is built.
  for (int i = 0; i < 5; ++i) o.m_altBrowsers[i] = "B" + std::to_string(i) + ",/usr/bin/b %1";
  o.m_monitor = 1;
  o.m_enforceMandatory = !o.m_enforceMandatory;
  o.m_firstSeed = 77;
  o.m_k4ServiceAddress = "https://k4.example/";
  for (int i = 0; i < 3; ++i) {
    o.m_userAppPaths[i] = "/usr/bin/app" + std::to_string(i);
    o.m_userAppTitles[i] = "App " + std::to_string(i);
  }
  o.m_socketPort = 4100;
  o.m_webPort = 4200;
  o.m_showCmdWnd = !o.m_showCmdWnd;
  o.m_questionCaption = "Short";
  o.m_radioButton = !o.m_radioButton;
  o.m_autoNumbering = !o.m_autoNumbering;
  o.m_responseAutoNumbering = !o.m_responseAutoNumbering;
  o.m_responseEntryCodes = !o.m_responseEntryCodes;
  o.m_invisibleExported = !o.m_invisibleExported;
  o.m_maxColumns = o.m_maxColumns + 1;
  // 2 differs both from the bare record's 0 and from the 3 that an empty profile yields.
  o.m_routingExport = 2;
  o.m_datamap = !o.m_datamap;
  o.m_rotation = !o.m_rotation;
  for (auto& style : o.m_styles) {
    // The face name has to be non-empty. A style section without one is ignored on reading except
    // for its exported flag, so the other style changes below would be lost.
    style.m_font.SetFaceName("Arial");
    style.m_font.SetSize(9.0);
    style.m_font.SetUnderline(true);
    style.m_isExported = 0;
    // The built-in styles do not share one frame value, so each is inverted on its own: 1 becomes
    // 0 and 0 becomes 1.
    style.m_frame = style.m_frame ? 0 : 1;
    style.m_textColor = 0x0000FF;
    style.m_backColor = 0x00FF00;
  }
}

}  // namespace

// The second record is built from the store alone, so a field that is missed on either the saving
// or the loading side shows up as a difference. A new field needs a line in ChangeEverything as
// well as a comparison here, or its loss goes unnoticed.
TEST_F(DesignOptions, EveryOptionIsWrittenAndReadBackInOneCallEachWay) {
  CDesignOptions changed;
  ChangeEverything(changed);
  changed.Save();
  const CDesignOptions read;
  // The cast selects the base record's comparison, which stands for the export fields; they are
  // not listed one by one below.
  EXPECT_TRUE(static_cast<const CRTFExportOptions&>(read) == changed);
  EXPECT_EQ(read.m_language, changed.m_language);
  EXPECT_EQ(read.m_libraryPath, changed.m_libraryPath);
  EXPECT_EQ(read.m_globalLibraryPath, changed.m_globalLibraryPath);
  EXPECT_EQ(read.m_kvxLibraryPath, changed.m_kvxLibraryPath);
  EXPECT_EQ(read.m_autoSaveDelay, changed.m_autoSaveDelay);
  EXPECT_EQ(read.m_allowDK, changed.m_allowDK);
  EXPECT_EQ(read.m_useHTMLControl, changed.m_useHTMLControl);
  EXPECT_EQ(read.m_tempDirectory, changed.m_tempDirectory);
  EXPECT_EQ(read.m_scriptPath, changed.m_scriptPath);
  EXPECT_EQ(read.m_fontSize, changed.m_fontSize);
  EXPECT_EQ(read.m_kvxShowAll, changed.m_kvxShowAll);
  EXPECT_EQ(read.m_defaultMaxNumberOfResponses, changed.m_defaultMaxNumberOfResponses);
  EXPECT_EQ(read.m_rankedByDefault, changed.m_rankedByDefault);
  EXPECT_EQ(read.m_duplicateResponses, changed.m_duplicateResponses);
  EXPECT_EQ(read.m_duplicateMCShortcuts, changed.m_duplicateMCShortcuts);
  EXPECT_EQ(read.m_verifyShortcut, changed.m_verifyShortcut);
  EXPECT_EQ(read.m_verifyScreen, changed.m_verifyScreen);
  EXPECT_EQ(read.m_evenWhenSkipped, changed.m_evenWhenSkipped);
  EXPECT_EQ(read.m_scriptUseQuestionObject, changed.m_scriptUseQuestionObject);
  EXPECT_EQ(read.m_scriptingDialog, changed.m_scriptingDialog);
  EXPECT_EQ(read.m_altBrowsers, changed.m_altBrowsers);
  EXPECT_EQ(read.m_monitor, changed.m_monitor);
  EXPECT_EQ(read.m_enforceMandatory, changed.m_enforceMandatory);
  EXPECT_EQ(read.m_firstSeed, changed.m_firstSeed);
  EXPECT_EQ(read.m_k4ServiceAddress, changed.m_k4ServiceAddress);
  EXPECT_EQ(read.m_userAppPaths, changed.m_userAppPaths);
  EXPECT_EQ(read.m_userAppTitles, changed.m_userAppTitles);
  EXPECT_EQ(read.m_socketPort, changed.m_socketPort);
  EXPECT_EQ(read.m_webPort, changed.m_webPort);
  EXPECT_EQ(read.m_showCmdWnd, changed.m_showCmdWnd);
}

// When no path is stored, the record works one out from the script path. Saving must leave the key
// empty, or the derived value would become fixed and stop following later changes of the script
// path.
TEST_F(DesignOptions, TheDerivedExtensionPathIsNeverStored) {
  const struct {
    const char* scriptPath;
    // An empty script path derives nothing, not "/controls/", and a trailing slash is not doubled.
    const char* derived;
  } cases[] = {{"", ""}, {"/opt/scripts", "/opt/scripts/controls/"}, {"/opt/scripts/", "/opt/scripts/controls/"}};
  for (const auto& c : cases) {
    CIniFile ini;
    ini.SetScriptPath(c.scriptPath);
    // The rows share one store, so the key is emptied each time to force the derivation.
    ini.SetKvxLibraryPath("");
    CDesignOptions options;
    EXPECT_EQ(options.m_kvxLibraryPath, c.derived) << c.scriptPath;
    options.Save();
    EXPECT_EQ(CIniFile().GetKvxLibraryPath(), "") << c.scriptPath;
  }
}

TEST_F(DesignOptions, FreshSettingsGiveTheBuiltInDefaults) {
  CIniFile ini;
  // The flag is stored as 1, yet the record must still report 0, because its getter reads as
  // false.
  ini.SetChromiumInstalled(true);
  // A style section without a font name keeps the built-in style.
  ini.SetRTFStyle("RTFRouting", CRTFFont{});
  CIniFile().SetAltBrowser(0, "");
  const CDesignOptions options;
  EXPECT_EQ(options.m_chromiumInstalled, 0);
  EXPECT_EQ(options.m_altBrowsers[0], CDesignOptions::DefaultBrowserEntry());
  EXPECT_NE(options.m_altBrowsers[0].find("%1"), std::string::npos);
  const CRTFFont& question = options.m_styles[0];
  EXPECT_EQ(question.m_font.GetFaceName(), "Times New Roman");
  EXPECT_EQ(question.m_font.GetSize(), 14.0);
  EXPECT_TRUE(question.m_font.IsBold());
  EXPECT_EQ(question.m_frame, 1);
  // 6579300 is 0x646464, that is 100 in each of the three colour bytes.
  EXPECT_EQ(question.m_backColor, 6579300u);
  EXPECT_EQ(options.m_styles[4].m_font.GetSize(), 7.0);
  EXPECT_TRUE(options.m_styles[4].m_font.IsItalic());
  EXPECT_EQ(options.m_styles[5].m_frame, 1);
  // Unlike the derived extension path, the default browser entry is written out: the slot that was
  // empty now holds it.
  options.Save();
  EXPECT_EQ(CIniFile().GetAltBrowser(0), CDesignOptions::DefaultBrowserEntry());
}

// The base record alone: its own values and the six built-in styles, each
// copied out whole by GetStyleFont; an index out of range copies nothing.
TEST(RTFExportOptions, TheRecordsOwnValuesAndItsBuiltInStyles) {
  const CRTFExportOptions o;
  // These are the record's values before settings are applied, and they differ from what an empty
  // profile reads: 20 columns here against 10 there, routing 0 against 3.
  EXPECT_EQ(o.m_questionCaption, "");
  EXPECT_EQ(o.m_radioButton, 1);
  EXPECT_EQ(o.m_maxColumns, 20);
  EXPECT_EQ(o.m_routingExport, 0);
  struct Case {
    double size;
    bool bold, italic;
    int frame;
    Colorref back;
  };
  const Case cases[CRTFExportOptions::kStyleCount] = {
      {14, true, false, 1, 0x646464}, {12, false, false, 0, 0xFFFFFF}, {12, false, false, 0, 0xFFFFFF},
      {7, false, true, 0, 0xFFFFFF},  {7, false, true, 0, 0xFFFFFF},   {12, false, false, 1, 0xFFFFFF}};
  for (int i = 0; i < CRTFExportOptions::kStyleCount; ++i) {
    SCOPED_TRACE(i);
    CRTFFont font;
    // Both fields start away from the expected result, so a copy that skipped them would be
    // caught.
    font.m_isExported = 0;
    font.m_textColor = 0x123456;
    ASSERT_TRUE(o.GetStyleFont(i, font));
    EXPECT_EQ(font, o.m_styles[static_cast<std::size_t>(i)]);
    EXPECT_EQ(font.m_isExported, 1);
    EXPECT_EQ(font.m_font.GetFaceName(), "Times New Roman");
    EXPECT_EQ(font.m_font.GetSize(), cases[i].size);
    EXPECT_EQ(font.m_font.IsBold(), cases[i].bold);
    EXPECT_EQ(font.m_font.IsItalic(), cases[i].italic);
    EXPECT_FALSE(font.m_font.IsUnderline());
    EXPECT_EQ(font.m_frame, cases[i].frame);
    EXPECT_EQ(font.m_textColor, 0u);
    EXPECT_EQ(font.m_backColor, cases[i].back);
  }
  // GetStyleFont hands out the current style, not the built-in one, so edits to the array must
  // show in the copy.
  CRTFExportOptions changed;
  changed.m_styles[3].m_font.SetFaceName("Arial");
  changed.m_styles[3].m_textColor = 0xFF;
  CRTFFont font;
  ASSERT_TRUE(changed.GetStyleFont(3, font));
  EXPECT_EQ(font.m_font.GetFaceName(), "Arial");
  EXPECT_EQ(font.m_textColor, 0xFFu);
  // The two indexes next to the valid range 0 to 5. The 7 is a marker that must survive the failed
  // call.
  for (const int outside : {-1, CRTFExportOptions::kStyleCount}) {
    CRTFFont untouched;
    untouched.m_frame = 7;
    EXPECT_FALSE(o.GetStyleFont(outside, untouched));
    EXPECT_EQ(untouched.m_frame, 7);
  }
}
