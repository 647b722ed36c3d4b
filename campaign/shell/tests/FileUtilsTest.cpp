// Names made safe for files, HTML reports written or refused with a clear
// error, copies of sources with their data folders, and the sibling programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "campaign/shell/FileUtils.h"
#include "campaign/shell/TideSettings.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/profile/ProfileStore.h"

namespace fs = std::filesystem;

// Forbidden characters are replaced one for one, so "a/b\c" keeps its length as "a_b_c". Names
// that would mean a folder step or nothing at all, "..", "." and the empty one, become a single
// underscore.
TEST(FileUtils, NamesBecomeSafeFileNames) {
  struct Case {
    const char* name;
    const char* safe;
  } cases[] = {{"Wave 2026", "Wave 2026"},
               {"../../etc", ".._.._etc"},
               {"..", "_"},
               {".", "_"},
               {"", "_"},
               {"a/b\\c", "a_b_c"},
               {"x<y>:\"z\"|?*", "x_y___z____"},
               {"tab\there\n", "tab_here_"},
               {"Vague d'été", "Vague d'été"}};
  for (const Case& c : cases) {
    const std::string safe = tide::MakeSafeFileName(c.name);
    EXPECT_EQ(safe, c.safe) << c.name;
    // Checks the purpose behind the table: joined to a folder, the result stays one component
    // directly below it. In ".._.._etc" the dots remain but no slash does, so they no longer
    // climb.
    EXPECT_EQ(fs::path("/base/" + safe).parent_path(), fs::path("/base")) << c.name;
  }
  // Here the forbidden characters are removed, not replaced.
  EXPECT_EQ(tide::CleanFileTitle("a\"b<c>d|e"), "abcde");
}

TEST(FileUtils, WriteHtmlToFileAnswersFalseWhenItCannotWrite) {
  tidecore::CTideProfile profile;
  const std::string html = "<html><body>caf\xC3\xA9</body></html>";
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {{"missing folder", profile.Folder().File("no/such/folder/r.html")},
               {"a folder", profile.Folder().Path()}};
  // The path is passed as a variable the function may change, so a copy is used and the table
  // stays intact.
  for (const Case& c : cases) {
    std::string error, path = c.path;
    EXPECT_FALSE(tide::WriteHtmlToFile(error, html, "Report", path)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error, path = profile.Folder().File("r.html");
  // Existing content must be replaced, since the text read back is compared as a whole.
  platform::files::WriteFileAtomic(path, "old");
  ASSERT_TRUE(tide::WriteHtmlToFile(error, html, "Report", path)) << error;
  std::string text;
  platform::files::ReadFile(path, text);
  EXPECT_EQ(text, html) << "UTF-8, no signature";
}

TEST(FileUtils, ReportPagesGetNumberedSafeNamesInTheCacheFolder) {
  tidecore::CTideProfile profile;
  ::setenv("XDG_CACHE_HOME", profile.Folder().File("cache").c_str(), 1);
  struct Case {
    const char* title;
    const char* file;
  } cases[] = {{"Report", "Report - 1.htm"},
               {"Report", "Report - 2.htm"},
               {"\"<>|", "Unknown - 1.htm"},
               {"../../escape", ".._.._escape - 1.htm"}};
  for (const Case& c : cases) {
    // With an empty path the function picks the file itself and returns its name in path. Numbers
    // count per cleaned title: "Report" reaches 2 while the next title starts at 1 again. A title
    // with nothing left after cleaning becomes "Unknown".
    std::string error, path;
    ASSERT_TRUE(tide::WriteHtmlToFile(error, "<p/>", c.title, path)) << error;
    EXPECT_EQ(fs::path(path).filename().string(), c.file);
    // parent_path drops the trailing slash that ReportPagesFolder returns, so it is added back.
    EXPECT_EQ(fs::path(path).parent_path().string() + "/", tide::ReportPagesFolder());
  }
  struct stat st {};
  ASSERT_EQ(::stat(tide::ReportPagesFolder().c_str(), &st), 0);
  // The mask keeps the bits of group and others, and none of them may be set.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the pages folder is private";
  ::unsetenv("XDG_CACHE_HOME");
}

TEST(FileUtils, SourceCopiesTakeTheirDataFolder) {
  tidecore::CTideProfile profile;
  const std::string source = profile.Folder().File("src/Sales.qes");
  fs::create_directories(profile.Folder().File("src/Sales.dat/sub"));
  platform::files::WriteFileAtomic(source, "q");
  platform::files::WriteFileAtomic(profile.Folder().File("src/Sales.dat/a.txt"), "a");
  platform::files::WriteFileAtomic(profile.Folder().File("src/Sales.dat/sub/b.txt"), "b");
  const std::string target = profile.Folder().File("target");
  fs::create_directories(target);
  const std::string plain = tide::CopySourceFileToFolder(source, target, false);
  EXPECT_EQ(plain, target + "/Sales.qes");
  EXPECT_TRUE(fs::exists(target + "/Sales.dat/sub/b.txt"));
  const std::string unique = tide::CopySourceFileToFolder(source, target, true);
  // The inserted part differs from run to run, so only the length is compared: 5 letters, an
  // underscore, 8 characters and ".qes" make 18.
  EXPECT_EQ(fs::path(unique).filename().string().size(), std::string("Sales_12345678.qes").size());
  // The data folder takes the new stem of the copy, because it is found through the name of its
  // file.
  EXPECT_TRUE(fs::exists(fs::path(unique).replace_extension(".dat") / "a.txt"));
  EXPECT_EQ(tide::CopySourceFileToFolder(profile.Folder().File("none.qes"), target, false), "");

  // Emptying removes the files directly in the data folder and leaves sub-folders with their
  // contents. What remains is why the deletion of the folder is then refused.
  tide::EmptyDataFolder(source);
  EXPECT_FALSE(fs::exists(profile.Folder().File("src/Sales.dat/a.txt")));
  EXPECT_TRUE(fs::exists(profile.Folder().File("src/Sales.dat/sub/b.txt")));
  EXPECT_FALSE(tide::DeleteCompanionFolder(source)) << "a sub-folder keeps it";
}

TEST(FileUtils, NumberedBackupsAndTexts) {
  tidecore::CTideProfile profile;
  const std::string file = profile.Folder().File("c.vad");
  const std::string first = tide::CreateNumberedBackupFile(file);
  EXPECT_EQ(fs::path(first).filename().string(), "Backup00000001.vad");
  EXPECT_EQ(fs::path(first).parent_path().filename().string(), "Tide Backups");
  EXPECT_EQ(fs::path(tide::CreateNumberedBackupFile(file)).filename().string(),
            "Backup00000002.vad");
  EXPECT_EQ(tide::XmlEscape("a\"&'<>b"), "a&quot;&amp;&apos;&lt;&gt;b");
  EXPECT_EQ(tide::XmlEscape(""), "");
  EXPECT_EQ(tide::JoinTexts({"a", "b", "c"}), "a;b;c");
  EXPECT_EQ(tide::BoolToText(true), "True");
  // A repeated key is reported once, by the second text of its first pair: q1 occurs with "Q1" and
  // "q1" and gives "Q1". q2 occurs once and is left out.
  EXPECT_EQ(tide::FindDuplicateKeys(
                {{"q1", "Q1"}, {"q1", "q1"}, {"q2", "Q2"}, {"q3", "Q3"}, {"q3", "q3"}}),
            (std::vector<std::string>{"Q1", "Q3"}));
  // npos means that no character lies outside the upper-case hexadecimal digits. This checks the
  // characters, not the length.
  EXPECT_EQ(tide::MakeShortUniqueName().find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(FileUtils, SiblingProgramsFromUserAppsThenRegistrations) {
  tidecore::CTideProfile profile;
  std::string path;
  EXPECT_FALSE(tide::FindRegisteredProgramPath(path, tide::kDesignerProgram));
  // Each round overwrites the same registration, and the last one stays stored. The fallback
  // checked further down expects exactly that value, so a new last row changes that expectation
  // too.
  struct Case {
    const char* registered;
    const char* found;
  } cases[] = {{"\"/opt/ZediraV\" \"%1\"", "/opt/ZediraV"},
               {"/opt/ZediraV", "/opt/ZediraV"},
               {"\"\"/opt/Z V\"", "/opt/Z V\""}};
  for (const Case& c : cases) {
    platform::profile::ProfileValue v;
    v.type = platform::profile::ValueType::Text;
    v.text = c.registered;
    platform::profile::CProfileStore::Instance().SetValue(
        "Applications\\ZediraV.exe\\shell\\open\\command", "", v);
    EXPECT_TRUE(tide::FindRegisteredProgramPath(path, tide::kDesignerProgram));
    EXPECT_EQ(path, c.found) << c.registered;
  }
  tide::SUserDefinedApps apps;
  apps.app2Title = "DUVODI";
  apps.app2Path = "/home/u/duvodi";
  // A registration exists by now, so this shows that the program declared by the user is preferred
  // to it.
  EXPECT_TRUE(tide::FindSiblingProgramPath(path, tide::kDesignerProgram, apps));
  EXPECT_EQ(path, "/home/u/duvodi");
  // Past the declared programs, the suite's own one built or installed beside
  // this program comes before the registration.
  apps.app2Path.clear();
  // Empty when the suite's program is not found, so the expectation below follows from what is
  // present on the machine.
  const std::string designer = platform::files::SuiteProgramPath("Duvodi");
  EXPECT_TRUE(tide::FindSiblingProgramPath(path, tide::kDesignerProgram, apps));
  EXPECT_EQ(path, designer.empty() ? "/opt/Z V\"" : designer) << "an empty path is passed over";
  const std::string analysis = platform::files::SuiteProgramPath("Zizuzoz");
  EXPECT_EQ(tide::FindSiblingProgramPath(path, tide::kAnalysisProgram, apps), !analysis.empty());
  // path still holds the designer from the search before. When the analysis program is not found,
  // it must come back empty and not keep that old value.
  EXPECT_EQ(path, analysis);
}

TEST(FileUtils, LaunchProgramPassesOneArgumentWithoutAShell) {
  tidecore::CTideProfile profile;
  // A shell would split this name at the semicolon and touch a different file. Only a launch that
  // hands over the text whole creates the marker.
  const std::string marker = profile.Folder().File("touched; echo pwned");
  EXPECT_TRUE(tide::LaunchProgram("/usr/bin/touch", marker));
  // The test does not rely on the program having finished when LaunchProgram returns; it polls for
  // up to 500 times 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(marker); ++i) ::usleep(10000);
  EXPECT_TRUE(fs::exists(marker)) << "the whole text is one argument";
  EXPECT_FALSE(tide::LaunchProgram(profile.Folder().File("no-such-program"), ""));
}

TEST(FileUtils, DWordListsAppendInOrderAndToThemselves) {
  using List = std::vector<std::uint32_t>;
  struct SCase {
    List to, from, expected;
  };
  const SCase cases[] = {
      {{}, {}, {}},
      {{}, {3, 1, 2}, {3, 1, 2}},
      {{7}, {0, 0xFFFFFFFFu}, {7, 0, 0xFFFFFFFFu}},
      {{5, 6}, {}, {5, 6}},
  };
  for (const SCase& c : cases) {
    List a = c.to, b = c.to;
    // Both functions take the source first and the target second, and must give the same result. 0
    // and 0xFFFFFFFF are ordinary values here, not end marks.
    tide::AppendDWordArrayToVector(c.from, a);
    tide::AppendVectorToDWordArray(c.from, b);
    EXPECT_EQ(a, c.expected);
    EXPECT_EQ(b, c.expected);
  }
  List self{1, 2, 3};
  // Source and target are one vector, so growing it can move the elements being read, and a loop
  // up to the live size would not end. The result must be exactly one doubling.
  tide::AppendDWordArrayToVector(self, self);
  EXPECT_EQ(self, (List{1, 2, 3, 1, 2, 3}));
}
