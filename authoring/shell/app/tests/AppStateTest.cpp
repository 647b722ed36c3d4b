// Start-up state and shut-down of the application object.
#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <wx/stockitem.h>
#include <wx/translation.h>

#include <string>
#include <vector>

#include "authoring/settings/IniFile.h"
#include "authoring/screens/images/ImageContainer.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "platform/ui/RecentFiles.h"
#include "authoring/shell/app/tests/AppScope.h"
#include "nuvcmn/KvxObject.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/interview/tests/SurveyFixture.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/testing/TestPrompter.h"
#include "authoring/document/ScreenAction.h"
#include "platform/files/Files.h"
#include "platform/profile/AppProfile.h"
#include "platform/strings/StringTable.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/testing/TestSupport.h"

using duvodi::testing::CAppScope;
using platform::profile::GetProfileString;
using platform::profile::WriteProfileInt;
using platform::profile::WriteProfileString;

namespace {

constexpr const char* kRecent = "Recent File List";

// Blanks the entries in the profile, which outlasts a single test. It goes up to File5, one more
// than the list keeps, so that a leftover there cannot be taken for a fifth file written by the
// list.
void ClearRecentFiles() {
  for (int i = 1; i <= 5; ++i) WriteProfileString(kRecent, "File" + std::to_string(i), "");
}

}  // namespace

// A recent file that is gone is named in a message and leaves the list.
TEST(AppState, ARecentFileThatIsGoneIsNamedAndDropped) {
  duvodi::CDesignApp::InitInstanceCore();
  ClearRecentFiles();
  // Stored before the application starts up, since that is when the list is loaded.
  WriteProfileString(kRecent, "File1", "/data/gone-away.qes");
  CAppScope app;
  app->InitApplicationState();
  ASSERT_EQ(app->GetRecentFiles().GetFileCount(), 1);
  nuvtest::Prompter().AnswerMessage(IDOK, "/data/gone-away.qes");
  // The list counts from 0 while the profile keys count from 1, so this opens File1.
  app->OnOpenRecentFile(0);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(app->GetRecentFiles().GetFileCount(), 0);
}

TEST(AppState, StartUpLoadsRecentFilesFormatsListsAndTheImageCache) {
  duvodi::CDesignApp::InitInstanceCore();
  ClearRecentFiles();
  WriteProfileString(kRecent, "File1", "/data/newest.qes");
  WriteProfileString(kRecent, "File2", "/data/second.qex");
  // File3 stays blank on purpose: a gap is skipped and does not end the list, so File4 becomes the
  // third entry, at index 2.
  WriteProfileString(kRecent, "File4", "/data/oldest.xml");
  // Three cases: a path without a title takes the path as its title, a title without a path is
  // dropped, and a full pair is kept. Path3 and Title3 therefore both land at index 1 and still
  // belong together.
  WriteProfileString("UserDefinedApps", "Path1", "/usr/bin/gedit");
  WriteProfileString("UserDefinedApps", "Title1", "");
  WriteProfileString("UserDefinedApps", "Path2", "");
  WriteProfileString("UserDefinedApps", "Title2", "Ignored");
  WriteProfileString("UserDefinedApps", "Path3", "/usr/bin/meld");
  WriteProfileString("UserDefinedApps", "Title3", "Compare");
  // Seeds the test interview counter, which is read back further down.
  WriteProfileInt("Testing", "FirstSeed", 7);

  CAppScope app;
  app->InitApplicationState();

  duvodi::CRecentFiles& recent = app->GetRecentFiles();
  ASSERT_EQ(recent.GetFileCount(), 3);
  EXPECT_EQ(recent.GetPath(0), "/data/newest.qes");
  EXPECT_EQ(recent.GetPath(1), "/data/second.qex");
  EXPECT_EQ(recent.GetPath(2), "/data/oldest.xml");

  const duvodi::CClipboardFormats& formats = app->GetClipboardFormats();
  const std::vector<std::pair<unsigned, std::string>> expected = {{formats.m_question, "NuvraQuestion"},
                                                                  {formats.m_response, "NuvraResponse"},
                                                                  {formats.m_routing, "NuvraRouting"},
                                                                  {formats.m_control, "NuvraControl"}};
  for (const auto& [id, name] : expected) {
    EXPECT_NE(id, 0u) << name;
    EXPECT_EQ(platform::ui::ClipboardFormatName(id), name);
  }
  // Registering a known name again must give the same number, otherwise data copied under one
  // number would not be found under the other.
  EXPECT_EQ(platform::ui::RegisterClipboardFormat("NuvraRouting"), formats.m_routing);

  ASSERT_NE(app->GetAppImageContainer(), nullptr);
  // The cache exists from the start but holds no image yet.
  EXPECT_EQ(app->GetAppImageContainer()->GetCachedCount(), 0);
  EXPECT_EQ(app->GetUserAppPaths(), (std::vector<std::string>{"/usr/bin/gedit", "/usr/bin/meld"}));
  EXPECT_EQ(app->GetUserAppTitles(), (std::vector<std::string>{"/usr/bin/gedit", "Compare"}));
  // The first test interview gets FirstSeed + 1.
  EXPECT_EQ(app->PeekNextTestInterviewNumber(), 8);
  // Still 8, because peeking uses up no number; only this call moves the counter on, so the next
  // one gives 9.
  EXPECT_EQ(app->GetNextTestInterviewNumber(), 8);
  EXPECT_EQ(app->GetNextTestInterviewNumber(), 9);
  EXPECT_EQ(app->GetMode(), 0);
  EXPECT_EQ(app->GetKvcControlCount(), 0);
  EXPECT_EQ(app->GetKvxPageCount(), 0);
  EXPECT_EQ(app->GetKeptInterview(), nullptr);
  // The profile outlasts this test, so the seed goes to 1 for the tests that follow.
  WriteProfileInt("Testing", "FirstSeed", 1);
}

TEST(AppState, RecentFilesKeepTheFourNewestAndAreWrittenAtShutDown) {
  duvodi::CDesignApp::InitInstanceCore();
  ClearRecentFiles();
  {
    CAppScope app;
    app->InitApplicationState();
    // The fifth path pushes out the oldest, leaving e, d, c, b. Adding c again moves it to the
    // front and makes no second entry, so the order ends as c, e, d, b.
    for (const char* path : {"/a.qes", "/b.qes", "/c.qex", "/d.xml", "/e.vad", "/c.qex"})
      app->GetRecentFiles().Add(path);
    // Shut-down writes the list to the profile; the checks below read it there, once the
    // application itself is gone.
    app->ExitInstance();
  }
  EXPECT_EQ(GetProfileString(kRecent, "File1"), "/c.qex");
  EXPECT_EQ(GetProfileString(kRecent, "File2"), "/e.vad");
  EXPECT_EQ(GetProfileString(kRecent, "File3"), "/d.xml");
  EXPECT_EQ(GetProfileString(kRecent, "File4"), "/b.qes");
  // Blank because the list stops at four files.
  EXPECT_EQ(GetProfileString(kRecent, "File5"), "");
  ClearRecentFiles();
}

TEST(AppState, ShutDownRemovesTheTemporaryFilesAndFreesWhatTheRunHeld) {
  nuvtest::CTempFolder folder;
  const std::string first = folder.File("one.tmp"), second = folder.File("two.tmp");
  ASSERT_TRUE(platform::files::WriteFileAtomic(first, "1"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(second, "2"));
  duvodi::CDesignApp::InitInstanceCore();
  CAppScope app;
  app->InitApplicationState();
  // A file already gone does not stop the others from going.
  app->AddTempFile(folder.File("missing.tmp"));
  app->AddTempFile(first);
  app->AddTempFile(second);
  // Any sort of held object would do for the checks after shut-down; here each kind gets one, so
  // that an empty result below means it was freed and not that it was never there.
  app->SetKeptInterview(std::make_unique<std::string>("interview"));
  app->AddKvcControl(std::make_unique<CKvcControl>());
  app->AddKvxPage(std::make_unique<CKvxPage>());
  app->GetDocument().NewQuestionnaire();
  // Copied now, because the document that knows this path no longer exists after ExitInstance.
  const std::string tempFolder = app->GetDocument().GetTempFolder();
  // The folder must exist at this point, or its absence after shut-down would prove nothing.
  ASSERT_TRUE(platform::files::FolderExists(tempFolder));

  // ExitInstance alone has to do the cleaning: the application object lives on until the end of
  // the test, so its getters can still be asked what is left.
  app->ExitInstance();

  EXPECT_FALSE(platform::files::PathExists(first));
  EXPECT_FALSE(platform::files::PathExists(second));
  EXPECT_FALSE(platform::files::PathExists(tempFolder));
  EXPECT_TRUE(app->GetTempFiles().empty());
  EXPECT_EQ(app->GetKeptInterview(), nullptr);
  EXPECT_EQ(app->GetAppImageContainer(), nullptr);
  EXPECT_FALSE(app->HasDocument());
  EXPECT_EQ(app->GetKvcControlCount(), 0);
  EXPECT_EQ(app->GetKvxPageCount(), 0);
}

TEST(AppState, KeptInterviewIsReplaced) {
  CAppScope app;
  app->SetKeptInterview(std::make_unique<std::string>("first"));
  // There is room for one kept interview, and the second takes the place of the first. No start-up
  // call is needed for this.
  app->SetKeptInterview(std::make_unique<std::string>("second"));
  ASSERT_NE(app->GetKeptInterview(), nullptr);
  EXPECT_EQ(*app->GetKeptInterview(), "second");
}

TEST(AppState, ExtensionListsAreSearchedIgnoringCase) {
  CAppScope app;
  auto control = [](const char* name, const char* file) {
    auto c = std::make_unique<CKvcControl>();
    c->m_name = name;
    c->m_fileName = file;
    return c;
  };
  EXPECT_EQ(app->AddKvcControl(control("Slider", "slider.kvc")), 0);
  EXPECT_EQ(app->AddKvcControl(control("Stars", "Stars.KVC")), 1);
  // A name that differs only in case is accepted as a further entry, so the list can hold what the
  // search regards as duplicates.
  EXPECT_EQ(app->AddKvcControl(control("STARS", "other.kvc")), 2);
  auto page = std::make_unique<CKvxPage>();
  page->m_name = "Welcome";
  EXPECT_EQ(app->AddKvxPage(std::move(page)), 0);

  struct Case {
    const char* name;
    bool found;
    int index;
  };
  // The whole name must match, so "Star" does not find "Stars", and an empty name finds nothing.
  // With "Stars" at 1 and "STARS" at 2, "stars" gives 1: the first match wins. After a miss the
  // index is still -1.
  for (const Case& c : {Case{"slider", true, 0}, Case{"stars", true, 1}, Case{"Star", false, -1}, Case{"", false, -1}}) {
    int index = -1;
    EXPECT_EQ(app->FindKvcControlByName(c.name, index), c.found) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  // Only the file name after the last slash or backslash counts, again without regard to case:
  // "/controls/stars.kvc" finds "Stars.KVC" at 1. The extension is part of the comparison, so
  // slider.kvp does not find slider.kvc.
  for (const Case& c : {Case{"/controls/stars.kvc", true, 1}, Case{"C:\\kvc\\SLIDER.kvc", true, 0},
                        Case{"/controls/slider.kvp", false, -1}}) {
    CMediaResource resource;
    resource.SetPath(c.name);
    int index = -1;
    EXPECT_EQ(app->FindKvcControlOfResource(resource, index), c.found) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  int index = -1;
  // Pages have a list of their own, so this index 0 is independent of the controls' numbering.
  EXPECT_TRUE(app->FindKvxPageByName("WELCOME", index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(app->FindKvxPageByName("Goodbye", index));
  // The search ignores case but the stored name keeps the spelling it was added with.
  EXPECT_EQ(app->GetKvcControl(1).GetName(), "Stars");
}

TEST(AppState, TheToolkitsOwnButtonsSpeakTheProgramsLanguage) {
  // gettext ignores its language list under the plain C locale: the test
  // runs under a UTF-8 one whatever its caller has.
  const char* caller = std::getenv("LC_ALL");
  // The text is copied because setenv may invalidate the pointer from getenv. The pointer itself
  // is used later only to tell whether the variable was set at all.
  const std::string callerLocale = caller ? caller : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  duvodi::CDesignApp::InitInstanceCore();
  const int before = platform::strings::GetLanguage();
  for (const auto& [language, cancel] :
       std::vector<std::pair<int, std::string>>{{platform::strings::kLangFrench, "Annuler"},
                                                {platform::strings::kLangEnglish, "Cancel"}}) {
    // The language is chosen before the application starts, and each language gets an application
    // of its own, so nothing set up for the first one carries over.
    platform::strings::SetLanguage(language);
    CAppScope app;
    app->InitApplicationState();
    // wxSTOCK_NOFLAGS asks for the label without its mnemonic, hence no ampersand in the expected
    // texts.
    EXPECT_EQ(std::string(wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS).utf8_str()), cancel) << language;
    // GTK's native dialogs too, through its own catalogue.
    EXPECT_EQ(std::string(dgettext("gtk30", "_Cancel")),
              language == platform::strings::kLangFrench ? "A_nnuler" : "_Cancel")
        << language;
    app->ExitInstance();
  }
  // gettext prefers LANGUAGE to the locale, so a value left here would steer the translations of
  // later tests.
  unsetenv("LANGUAGE");
  // A variable that was not set is removed again and not set to an empty text.
  if (caller) setenv("LC_ALL", callerLocale.c_str(), 1); else unsetenv("LC_ALL");
  // The empty name makes setlocale read the environment, so this must come after LC_ALL is
  // restored. LC_NUMERIC follows because LC_ALL covers it too: in the opposite order the decimal
  // point would again depend on the caller's locale.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  platform::strings::SetLanguage(before);
  // Drops the wxWidgets catalogues loaded for the last language, so later tests do not inherit its
  // button texts.
  wxTranslations::Set(nullptr);
}

TEST(AppState, ExtensionResourcesAndNewScreenGroups) {
  duvodi::CDesignApp::InitInstanceCore();
  CAppScope app;
  app->InitApplicationState();
  app->GetDocument().NewQuestionnaire();
  CQuestionnaire* q = app->GetCurrentQuestionnaire();
  ASSERT_NE(q, nullptr);
  nuvtest::CTempFolder folder;
  // The controls folder is looked for in three steps: the library path if set, else "controls/"
  // under the script path, else "scripts/controls/" beside the program. An empty value counts as
  // not set, and a missing final slash is added.
  WriteProfileString("Settings", "KvxLibraryPath", folder.Path() + "lib");
  EXPECT_EQ(app->GetKvcFolder(), folder.Path() + "lib/");
  WriteProfileString("Settings", "KvxLibraryPath", "");
  WriteProfileString("Settings", "ScriptPath", "/opt/scripts");
  EXPECT_EQ(app->GetKvcFolder(), "/opt/scripts/controls/");
  WriteProfileString("Settings", "ScriptPath", "");
  EXPECT_EQ(app->GetKvcFolder(), platform::files::ProgramFolder() + "scripts/controls/");

  auto c = std::make_unique<CKvcControl>();
  c->m_name = "Stars";
  c->m_fileName = "stars.kvc";
  ASSERT_EQ(app->AddKvcControl(std::move(c)), 0);
  // New resources go to the end, so the index of the first one equals the count before it was
  // added.
  int before = q->GetResourceCount();
  int first = app->AddKvcControlResource(0);
  EXPECT_EQ(first, before);
  EXPECT_EQ(q->GetResource(first).GetType(), CMediaResource::kKvc);
  EXPECT_EQ(q->GetResource(first).GetName(), "Stars");
  EXPECT_EQ(q->GetResource(first).GetFileName(), "stars.kvc");
  // The same file again: the resource already there.
  EXPECT_EQ(app->AddKvcControlResource(0), first);
  CQuestionnaire other;
  // The search for an existing resource stays within the questionnaire that receives it: the other
  // one, still empty, gets its own at index 0.
  EXPECT_EQ(app->AddKvcControlResourceTo(0, other), 0);
  // Two calls for the same file and one for another questionnaire have added a single resource
  // here.
  EXPECT_EQ(q->GetResourceCount(), before + 1);

  auto page = std::make_unique<CKvxPage>();
  page->m_name = "Welcome";
  page->m_fileName = "welcome.kvp";
  ASSERT_EQ(app->AddKvxPage(std::move(page)), 0);
  std::vector<std::unique_ptr<duvodi::CScreenAction>> records;
  // Adding a page resource also hands back what was done as screen actions, one in this case.
  int added = app->AddKvcPageResource(0, records);
  EXPECT_EQ(q->GetResource(added).GetType(), CMediaResource::kKvp);
  ASSERT_EQ(records.size(), 1u);

  int groups = q->GetScreenGroupCount();
  int group = app->AddScreenGroup();
  ASSERT_EQ(q->GetScreenGroupCount(), groups + 1);
  const CScreenGroup& g = q->GetScreenGroup(group);
  // A new group is usable as it stands: it has a name, an ID other than 0, and both Internet and
  // Windows screens switched on.
  EXPECT_FALSE(g.GetName().empty());
  EXPECT_NE(g.GetID(), 0);
  EXPECT_TRUE(g.GetGenerationSettings().IsInternetScreens());
  EXPECT_TRUE(g.GetGenerationSettings().IsWindowsScreens());
  EXPECT_TRUE(app->GetDocument().Flags().m_screens);
  // Also removes the temporary folder that came with the new questionnaire.
  app->ExitInstance();
}

TEST(AppState, GeneratingAGroupAsksBeforeReplacingItsScreens) {
  duvodi::CDesignApp::InitInstanceCore();
  CAppScope app;
  app->InitApplicationState();
  app->GetDocument().NewQuestionnaire();
  CQuestionnaire* q = app->GetCurrentQuestionnaire();
  ASSERT_NE(q, nullptr);
  nuvtest::AddElement(*q, 100, nuv::kElementQuestion, nuv::kTypeOpen, 1, "Open");
  nuvtest::AddElement(*q, 101, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "Count");
  int g = app->AddScreenGroup();
  CScreenGroup* group = q->GetAdrScreenGroup(g);
  // No answer is prepared, since a group without screens has nothing to replace and no question is
  // asked. Each of the two questions gets one screen.
  ASSERT_TRUE(app->GenerateScreens(group));
  ASSERT_EQ(group->GetScreensCount(), 2);
  const int first = group->GetScreenIndex(0);
  // From here the group has screens, so generating asks first. After a refusal the call returns
  // false and the same screen is still in place.
  nuvtest::Prompter().AnswerMessage(IDNO);
  EXPECT_FALSE(app->GenerateScreens(group));
  EXPECT_EQ(group->GetScreenIndex(0), first);
  nuvtest::Prompter().AnswerMessage(IDYES);
  EXPECT_TRUE(app->RegenerateScreens(group));
  ASSERT_EQ(group->GetScreensCount(), 2);
  // Replacing makes new screens at new indexes. The old one stays in the questionnaire, marked as
  // deleted, so it can still be reached by its former index.
  EXPECT_NE(group->GetScreenIndex(0), first);
  EXPECT_TRUE(q->GetEcran(first).IsDeleted());
  app->ExitInstance();
}

TEST(AppState, VerifyingScreensGeneratesThemOrRepairsThem) {
  duvodi::CDesignApp::InitInstanceCore();
  CAppScope app;
  app->InitApplicationState();
  app->GetDocument().NewQuestionnaire();
  CQuestionnaire* q = app->GetCurrentQuestionnaire();
  ASSERT_NE(q, nullptr);
  nuvtest::AddElement(*q, 100, nuv::kElementQuestion, nuv::kTypeOpen, 1, "Open");
  // The setting has three values: 0 does nothing, 1 acts without asking, and 2 asks first.
  WriteProfileInt("Settings", "VerifyScreen", 0);
  app->VerifyScreens();
  EXPECT_EQ(q->GetNbreEcran(), 0);
  // Asking: refused, then accepted.
  WriteProfileInt("Settings", "VerifyScreen", 2);
  nuvtest::Prompter().AnswerMessage(IDNO);
  app->VerifyScreens();
  EXPECT_EQ(q->GetNbreEcran(), 0);
  nuvtest::Prompter().AnswerMessage(IDYES);
  app->VerifyScreens();
  EXPECT_EQ(q->GetNbreEcran(), 1);
  EXPECT_TRUE(app->GetDocument().Flags().m_screensVerified);
  // A new question after generation: repaired at once with option 1.
  nuvtest::AddElement(*q, 101, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "Count");
  // The run just before set this mark; clearing it puts the document back to not yet verified.
  app->GetDocument().Flags().m_screensVerified = false;
  WriteProfileInt("Settings", "VerifyScreen", 1);
  // With no answer prepared, this also shows that option 1 puts no question. The count goes from 1
  // to 2: the new question gets its screen.
  app->VerifyScreens();
  EXPECT_EQ(q->GetNbreEcran(), 2);
  // Switched off again, because the setting stays in the profile and would change what later tests
  // see.
  WriteProfileInt("Settings", "VerifyScreen", 0);
  app->ExitInstance();
}

TEST(AppState, ASaveRepairsTheScreensOncePerOpenWhenTheSettingAsks) {
  duvodi::CDesignApp::InitInstanceCore();
  CAppScope app;
  app->InitApplicationState();
  app->GetDocument().NewQuestionnaire();
  CQuestionnaire* q = app->GetMainQuestionnaire();
  ASSERT_NE(q, nullptr);
  nuvtest::AddElement(*q, 100, nuv::kElementQuestion, nuv::kTypeOpen, 1, "Open");
  // Option 1, so the repairs during the checks below go ahead without a question to answer.
  WriteProfileInt("Settings", "VerifyScreen", 1);
  app->VerifyScreens();
  ASSERT_EQ(q->GetNbreEcran(), 1);
  // A question added since: its screen comes with the check of the next save.
  nuvtest::AddElement(*q, 101, nuv::kElementQuestion, nuv::kTypeNumeric, 1, "Count");
  app->GetDocument().Flags().m_screensVerified = false;
  std::string message;
  // The first argument says whether the check belongs to a save. With false the questionnaire is
  // checked but its screens are left alone.
  EXPECT_TRUE(app->CheckQuestionnaire(false, message));
  EXPECT_EQ(q->GetNbreEcran(), 1) << "only a save verifies the screens";
  EXPECT_TRUE(app->CheckQuestionnaire(true, message)) << message;
  EXPECT_EQ(q->GetNbreEcran(), 2);
  // This mark is what limits the repair to one per open; m_screens is set along with it because a
  // screen was added.
  EXPECT_TRUE(app->GetDocument().Flags().m_screensVerified);
  EXPECT_TRUE(app->GetDocument().Flags().m_screens);
  // Once per open: a later change waits for the next open or screen mode.
  nuvtest::AddElement(*q, 102, nuv::kElementQuestion, nuv::kTypeOpen, 1, "Other");
  EXPECT_TRUE(app->CheckQuestionnaire(true, message));
  // Still 2 screens for 3 questions, as the mark from the previous save is set.
  EXPECT_EQ(q->GetNbreEcran(), 2);
  // Setting 0: never.
  app->GetDocument().Flags().m_screensVerified = false;
  WriteProfileInt("Settings", "VerifyScreen", 0);
  EXPECT_TRUE(app->CheckQuestionnaire(true, message));
  // The mark is clear this time, so only the setting holds the repair back and the third question
  // still has no screen.
  EXPECT_EQ(q->GetNbreEcran(), 2);
  app->ExitInstance();
}
