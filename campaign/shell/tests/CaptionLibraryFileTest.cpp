// The caption-library and local options files: round trips, the reader's
// edge cases, unreadable and unwritable files, a writer killed mid-save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/shell/CaptionLibraryFile.h"
#include "campaign/shell/PropertyNames.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace fs = std::filesystem;
using nuvra_wave::CaptionGroupList;
using nuvra_wave::CaptionLibraryList;
using nuvra_wave::CCaption;
using nuvra_wave::CCaptionGroup;
using nuvra_wave::CCaptionLibrary;

namespace {

// Two groups (one of question shortcuts), one library marking one caption.
void FillLibrary(CaptionGroupList& groups, CaptionLibraryList& libraries) {
  // The name has characters that XML reserves, and a caption below has quotes; unescaped, they
  // would spoil the file or come back changed.
  auto yes = std::make_unique<CCaptionGroup>("Yes & <no>");
  // The caption gets a plain pointer to its group. It stays good when the group is moved into the
  // list below, as moving a unique_ptr does not move the object.
  yes->AddChild(std::make_unique<CCaption>("Oui", yes.get()));
  yes->AddChild(std::make_unique<CCaption>("Yes \"really\"", yes.get()));
  // Refers to a caption by its identifier, so the captions have to be added first.
  yes->BaseLabelID = yes->Captions[0]->Identifier;
  auto age = std::make_unique<CCaptionGroup>("Age");
  age->Type = 1;
  // The two bytes are one UTF-8 letter, which tests the conversion to and from UTF-16. The escape
  // ends before the g, as that is no hex digit.
  age->AddChild(std::make_unique<CCaption>("\xC3\x82ge", age.get()));
  auto library = std::make_unique<CCaptionLibrary>("Main");
  // The library only points to the group; the group list becomes its owner further down.
  library->AddChild(yes.get());
  library->SetCaptionState(yes->Captions[1].get(), 1);
  // One caption is marked and one expressly not, so both states go through the file.
  library->SetCaptionState(yes->Captions[0].get(), 0);
  groups.push_back(std::move(yes));
  groups.push_back(std::move(age));
  libraries.push_back(std::move(library));
}

// Writes `text` as UTF-16LE with a signature.
void WriteUtf16(const std::string& path, const std::string& text) {
  // The two signature bytes that mark UTF-16 with the low byte first.
  std::string bytes = "\xFF\xFE";
  // Widens each byte by itself, so the text must be ASCII: "A" becomes 41 00, but a UTF-8 letter
  // of two bytes would turn into two wrong characters.
  for (char c : text) {
    bytes += c;
    // Added as a single character; an empty-looking string literal "\0" would append nothing.
    bytes += '\0';
  }
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, bytes));
}

// The result of the read is not checked, so a file that cannot be read shows up as a failed
// comparison in the caller.
std::string FileBytes(const std::string& path) {
  std::string bytes;
  platform::files::ReadFile(path, bytes);
  return bytes;
}

// Points the user's data folder into the test folder for as long as it lives, so the default
// caption library is not looked for in the real home. It has to exist before the core works out
// that default path.
struct CDataHome {
  CDataHome(const nuvtest::CTempFolder& folder) {
    ::setenv("XDG_DATA_HOME", folder.File("data").c_str(), 1);
  }
  ~CDataHome() { ::unsetenv("XDG_DATA_HOME"); }
};

}  // namespace

TEST(CaptionLibraryFile, RoundTripsAndXmllintReadsIt) {
  tidecore::CTideProfile profile;
  CaptionGroupList groups;
  CaptionLibraryList libraries;
  FillLibrary(groups, libraries);
  const std::string path = profile.Folder().File("lib.xml");
  ASSERT_TRUE(tide::WriteCaptionLibrary(path, groups, libraries));
  const std::string bytes = FileBytes(path);
  ASSERT_GE(bytes.size(), 4u);
  // The file has to start with the UTF-16LE signature.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

  CaptionGroupList readGroups;
  CaptionLibraryList readLibraries;
  ASSERT_TRUE(tide::ReadCaptionLibrary(readGroups, readLibraries, path));
  // The sizes are asserted before the loops, which index both lists side by side.
  ASSERT_EQ(readGroups.size(), 2u);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    EXPECT_EQ(readGroups[g]->Name, groups[g]->Name);
    EXPECT_EQ(readGroups[g]->Type, groups[g]->Type);
    // Identifiers must come back exactly, since the base label and the library's entries find
    // their captions and groups by them.
    EXPECT_EQ(readGroups[g]->Identifier, groups[g]->Identifier);
    EXPECT_EQ(readGroups[g]->BaseLabelID, groups[g]->BaseLabelID);
    ASSERT_EQ(readGroups[g]->Captions.size(), groups[g]->Captions.size());
    for (std::size_t c = 0; c < groups[g]->Captions.size(); ++c) {
      EXPECT_EQ(readGroups[g]->Captions[c]->Text, groups[g]->Captions[c]->Text);
      EXPECT_EQ(readGroups[g]->Captions[c]->Identifier, groups[g]->Captions[c]->Identifier);
    }
  }
  ASSERT_EQ(readLibraries.size(), 1u);
  EXPECT_EQ(readLibraries[0]->Name, "Main");
  ASSERT_EQ(readLibraries[0]->Groups.size(), 1u);
  // Compares addresses: the reader must link the library to the group object in the list it has
  // just read, not to a copy.
  EXPECT_EQ(readLibraries[0]->Groups[0], readGroups[0].get());
  EXPECT_EQ(readLibraries[0]->GetCaptionState(readGroups[0]->Captions[1].get()), 1);
  EXPECT_EQ(readLibraries[0]->GetCaptionState(readGroups[0]->Captions[0].get()), 0);
  // Groups and libraries are freed together because the libraries point into the groups.
  nuvra_wave::FreeCaptionLibraries(groups, libraries);
  nuvra_wave::FreeCaptionLibraries(readGroups, readLibraries);

  // Comes last because the skip leaves the test at once: by now the round trip is checked and the
  // lists are freed, so only the outside check is lost where the tool is absent.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST(CaptionLibraryFile, ReaderEdgeCases) {
  tidecore::CTideProfile profile;
  // Identifiers that the document uses twice, once to define the group and captions and once to
  // refer to them from the library.
  const std::string g1 = "11111111-2222-3333-4444-555555555555";
  const std::string c1 = "aaaaaaaa-2222-3333-4444-555555555555";
  const std::string c2 = "bbbbbbbb-2222-3333-4444-555555555555";
  const std::string path = profile.Folder().File("edge.xml");
  // Puts several oddities into one file: a type of "2", a group without a name, a group with
  // neither id nor labels, a library entry for an unknown group, and captions with no state and
  // with state "2".
  WriteUtf16(path, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<xml><groups>"
                   "<group id=\"" + g1 + "\" type=\"2\"><labels><label id=\"" + c1 +
                   "\">One</label><label id=\"" + c2 + "\">Two</label></labels></group>"
                   "<group type=\"1\"/></groups><libraries>"
                   "<library id=\"x\"><name>L</name>"
                   "<group id=\"99999999-2222-3333-4444-555555555555\"/>"
                   "<group id=\"" + g1 + "\"><label id=\"" + c1 + "\"/><label id=\"" + c2 +
                   "\" state=\"2\"/></group></library></libraries></xml>");
  CaptionGroupList groups;
  CaptionLibraryList libraries;
  ASSERT_TRUE(tide::ReadCaptionLibrary(groups, libraries, path));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0]->Type, 0);  // "2" reads as 0
  // The placeholder that a group without a name gets.
  EXPECT_EQ(groups[0]->Name, "(group)");
  // The bare group element is kept as a group of its own, with its type read.
  EXPECT_EQ(groups[1]->Type, 1);
  ASSERT_EQ(groups[0]->Captions.size(), 2u);
  EXPECT_EQ(groups[0]->Captions[1]->Text, "Two");
  ASSERT_EQ(libraries.size(), 1u);
  ASSERT_EQ(libraries[0]->Groups.size(), 1u);  // the unknown group is ignored
  // The first caption has no state and the second has "2"; both read as not marked, as the "2" in
  // the group type read as 0.
  EXPECT_EQ(libraries[0]->GetCaptionState(groups[0]->Captions[0].get()), 0);
  EXPECT_EQ(libraries[0]->GetCaptionState(groups[0]->Captions[1].get()), 0);
  nuvra_wave::FreeCaptionLibraries(groups, libraries);
}

TEST(CaptionLibraryFile, HostileFilesFailOrReadBounded) {
  tidecore::CTideProfile profile;
  const std::string path = profile.Folder().File("bad.xml");
  CaptionGroupList groups;
  CaptionLibraryList libraries;
  // The root element decides. Another root, or none at all, makes the file unreadable, while junk
  // inside a proper xml root is tolerated and the read still succeeds. These texts are written as
  // plain bytes, without the UTF-16 signature.
  struct Case {
    std::string text;
    bool readable;
  } cases[] = {{"", false},
               {"not xml at all", false},
               {"<other><groups/></other>", false},
               {std::string(20000, '<'), false},
               {"<xml>" + std::string(5000, '<') + "</xml>", true},
               {"<xml><groups>" + std::string(20000, 'a') + "</groups></xml>", true}};
  // All cases read into the same two lists, which are freed once at the end.
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, c.text));
    // Some cases are 20,000 characters long, so a failure prints only the first 40.
    EXPECT_EQ(tide::ReadCaptionLibrary(groups, libraries, path), c.readable)
        << c.text.substr(0, 40);
  }
  nuvra_wave::FreeCaptionLibraries(groups, libraries);
}

TEST(CaptionLibraryFile, DefaultFileIsAnEmptyLibraryAndExitWritesIt) {
  tidecore::CTideProfile profile;
  // Set before the core exists, so that the default path falls inside the test folder.
  CDataHome home(profile.Folder());
  const std::string expected = profile.Folder().File("data") + "/Nuvra/Tide/CaptionsLibrary.xml";
  {
    // The block ends this core before the next one is made, so the second can know the library
    // only from disk.
    tide::CWaveAppCore app;
    // An empty setting asks for the default file; loading then fills in the path, as checked
    // below.
    app.Settings().environment.captionsLibraryPath.clear();
    EXPECT_TRUE(app.LoadCaptionLibrary());
    EXPECT_EQ(app.Settings().environment.captionsLibraryPath, expected);
    EXPECT_TRUE(app.CaptionLibrary().Groups.empty());
    // The declaration-only file reads as an empty library.
    CaptionGroupList g;
    CaptionLibraryList l;
    EXPECT_TRUE(tide::ReadCaptionLibrary(g, l, expected));
    // Changes only the library in memory; no save is called, so it is Shutdown that has to write
    // the file.
    FillLibrary(app.CaptionLibrary().Groups, app.CaptionLibrary().Libraries);
    tidecore::CRecordingWriter writer;
    app.Shutdown(writer);
  }
  tide::CWaveAppCore again;
  again.Settings().environment.captionsLibraryPath = expected;
  EXPECT_TRUE(again.LoadCaptionLibrary());
  // The two groups and one library that the first core was given just before its shutdown.
  EXPECT_EQ(again.CaptionLibrary().Groups.size(), 2u);
  EXPECT_EQ(again.CaptionLibrary().Libraries.size(), 1u);
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
}

TEST(CaptionLibraryFile, UnreadableLibraryIsReportedKeptAndNotWrittenOver) {
  tidecore::CTideProfile profile;
  CDataHome home(profile.Folder());
  const std::string path = profile.Folder().File("mine.xml");
  // Well-formed markup with a different root, so it is refused for what it is and not for broken
  // syntax.
  const std::string garbage = "<html>my notes, not a library</html>";
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, garbage));
  tide::CWaveAppCore app;
  app.Settings().environment.captionsLibraryPath = path;
  // The message has to contain the path, so the user learns which file was meant.
  nuvtest::Prompter().AnswerMessage(IDOK, path);
  EXPECT_FALSE(app.LoadCaptionLibrary());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the failure was not reported";
  // The setting is not switched to the default file, so the user's choice survives the failure.
  EXPECT_EQ(app.Settings().environment.captionsLibraryPath, path);
  tidecore::CRecordingWriter writer;
  // Shutdown writes the library after a good load. After a failed one it must not, or the empty
  // library in memory would replace the user's notes.
  app.Shutdown(writer);
  EXPECT_EQ(FileBytes(path), garbage);
}

TEST(CaptionLibraryFile, UnwritableFilesAreReportedWithTheirPath) {
  tidecore::CTideProfile profile;
  CDataHome home(profile.Folder());
  const std::string blocker = profile.Folder().File("plain-file");
  ASSERT_TRUE(platform::files::WriteFileAtomic(blocker, "x"));
  // A path under a regular file cannot be written, even by root.
  const std::string path = blocker + "/CaptionsLibrary.xml";
  tide::CWaveAppCore app;
  // A good load comes first, so that the save below fails because of its path and not because no
  // library was loaded.
  ASSERT_TRUE(app.LoadCaptionLibrary());  // the default
  app.Settings().environment.captionsLibraryPath = path;
  nuvtest::Prompter().AnswerMessage(IDOK, path);
  EXPECT_FALSE(app.SaveCaptionLibrary());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the write failure was not reported";

  std::string error;
  // This writer reports through the error text, so no answer is queued for it.
  EXPECT_FALSE(tide::WriteDiffsOptions(blocker + "/TideLocalOptions.xml", app.Settings(), &error));
  EXPECT_FALSE(error.empty());
}

TEST(LocalDiffsOptions, WrittenReadSharedAndCaseBlind) {
  tidecore::CTideProfile profile;
  const std::string first = profile.Folder().File("One.vad");
  const std::string second = profile.Folder().File("Two.vad");
  // The options belong to the folder: two campaigns side by side share one file.
  EXPECT_EQ(tide::LocalDiffsOptionsPath(first), tide::LocalDiffsOptionsPath(second));
  // Nothing has been written yet, and a missing file reads as false. The settings passed here are
  // a throwaway object.
  EXPECT_FALSE(tide::ReadLocalDiffsOptions(first, *std::make_unique<tide::CTideSettings>()));

  tide::CTideSettings settings;
  settings.useGlobalOptions = false;
  // The first properties the file lists.
  int q = 0, m = 0;
  while (settings.IsQuestionDiffPropertyExcluded(q) || tide::GetQuestionPropertyName(q).empty()) ++q;
  while (settings.IsModalityDiffPropertyExcluded(m) || tide::GetModalityPropertyName(m).empty()) ++m;
  // Both values are the opposite of what the file gets for a property without an entry: questions
  // default to 1 and are set to 0 here, responses default to 0 and are set to 1. Finding them
  // again shows that they were stored and not filled in.
  settings.localQuestionDiffs.SetPropertyEnabled(q, 0);
  settings.localModalityDiffs.SetPropertyEnabled(m, 1);
  const std::string path = tide::LocalDiffsOptionsPath(first);
  ASSERT_TRUE(tide::WriteDiffsOptions(path, settings));
  // Only this check is left out where the tool is absent; a skip would end the test before the
  // reading part.
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  }
  tide::CTideSettings read;
  // Written for the first campaign and read for the second, which proves the sharing with a real
  // file.
  ASSERT_TRUE(tide::ReadLocalDiffsOptions(second, read));
  EXPECT_EQ(read.localQuestionDiffs.IsPropertyEnabled(q), 0);
  // Properties without an entry were written as compared (questions) and not
  // compared (responses).
  for (const auto& [index, on] : read.localQuestionDiffs.Entries()) {
    // The one entry that was set by hand is checked on its own above.
    if (index != q) {
      EXPECT_EQ(on, 1) << index;
    }
  }
  for (const auto& [index, on] : read.localModalityDiffs.Entries()) {
    if (index != m) {
      EXPECT_EQ(on, 0) << index;
    }
  }
  EXPECT_EQ(read.localModalityDiffs.IsPropertyEnabled(m), 1);

  const std::string name0 = tide::GetQuestionPropertyName(q);
  // The group name is in mixed case, one tag names no property, and the value has spaces around
  // it.
  WriteUtf16(path, "<?xml version=\"1.0\"?><xml><Group name=\"qUESTION dIFFS\">"
                   "<Setting tag=\"no such property\">0</Setting>"
                   "<Setting tag=\"" + name0 + "\"> 0 </Setting></Group></xml>");
  tide::CTideSettings cased;
  ASSERT_TRUE(tide::ReadLocalDiffsOptions(first, cased));
  // One entry only: the group was found in spite of its case, and the unknown tag added nothing.
  EXPECT_EQ(cased.localQuestionDiffs.Entries().size(), 1u);
  // The spaces around the 0 are ignored.
  EXPECT_EQ(cased.localQuestionDiffs.IsPropertyEnabled(q), 0);
}

TEST(CaptionLibraryFile, KilledWriterLeavesAWholeFile) {
  tidecore::CTideProfile profile;
  const std::string path = profile.Folder().File("killed.xml");
  CaptionGroupList groups;
  CaptionLibraryList libraries;
  FillLibrary(groups, libraries);
  // A whole file is in place before the first child starts, so there is something valid to read
  // whenever the kill comes.
  ASSERT_TRUE(tide::WriteCaptionLibrary(path, groups, libraries));
  // The moment of the kill within a save is left to chance, so it is tried three times.
  for (int round = 0; round < 3; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // The child never leaves this loop, so it cannot run on into the rest of the test; only the
      // signal ends it.
      for (int i = 0;; ++i) {
        // Works on the child's copy of the lists after the fork; the parent's groups keep their
        // names and are freed by the parent.
        groups[0]->Name = "round " + std::to_string(i);
        tide::WriteCaptionLibrary(path, groups, libraries);
        // Reports after the third save (0, 1, 2) and keeps saving, so the kill falls into a
        // running series of writes. The odd cast only silences the warning about the unused
        // result.
        if (i == 2) (void)!::write(pipeFds[1], "x", 1);
      }
    }
    ::close(pipeFds[1]);
    char c;
    // Waits for the child's byte. The parent has closed its own writing end, so if the child died
    // early this would return 0 and fail instead of waiting for ever.
    ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);  // the child is mid-loop
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);
    CaptionGroupList readGroups;
    CaptionLibraryList readLibraries;
    // Read after waitpid, when the writer is surely gone. The file may be from any round, but it
    // has to be complete.
    ASSERT_TRUE(tide::ReadCaptionLibrary(readGroups, readLibraries, path)) << "round " << round;
    EXPECT_EQ(readGroups.size(), 2u);
    EXPECT_EQ(readLibraries.size(), 1u);
    nuvra_wave::FreeCaptionLibraries(readGroups, readLibraries);
  }
  nuvra_wave::FreeCaptionLibraries(groups, libraries);
}

// Files nested far past any real library or options file: each is refused
// with a message naming it, left as it is, and the program carries on.
TEST(CaptionLibraryFile, DeeplyNestedFilesAreRefusedByName) {
  std::string deep = "<?xml version=\"1.0\"?><xml>";
  // Two million open elements, none closed: 16 million characters, and about 32 MB once written as
  // UTF-16. A reader that called itself for each level would run out of stack.
  for (int i = 0; i < 2'000'000; ++i) deep += "<groups>";
  tidecore::CTideProfile profile;
  CDataHome home(profile.Folder());

  const std::string library = profile.Folder().File("deep-library.xml");
  WriteUtf16(library, deep);
  // Kept to show at the end that neither the refusal nor the shutdown changed the file.
  const std::string written = FileBytes(library);
  tide::CWaveAppCore app;
  app.Settings().environment.captionsLibraryPath = library;
  nuvtest::Prompter().AnswerMessage(IDOK, library);
  EXPECT_FALSE(app.LoadCaptionLibrary());
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the refusal was not reported";
  EXPECT_TRUE(app.CaptionLibrary().Groups.empty());

  const std::string campaign = profile.Folder().File("Deep.vad");
  vadtest::CreateCampaignFile(campaign, *tidecore::MakeCampaignWithSources(campaign));
  // The options file is found from the campaign's path, so opening the campaign is what makes the
  // core read it.
  const std::string options = tide::LocalDiffsOptionsPath(campaign);
  WriteUtf16(options, deep);
  nuvtest::Prompter().AnswerMessage(IDOK, options);
  // Bad options do not stop the campaign: it opens after the message, and the core falls back to
  // the global options.
  ASSERT_TRUE(app.OpenCampaign(campaign));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the refusal was not reported";
  EXPECT_FALSE(app.Settings().localOptionsExist);
  EXPECT_TRUE(app.Settings().useGlobalOptions);
  tidecore::CRecordingWriter writer;
  app.Shutdown(writer);
  // Checked after Shutdown, as that is when a caption library is written.
  EXPECT_EQ(FileBytes(library), written);
  // Both files were written from the same text, so the library's size also serves for the options
  // file.
  EXPECT_EQ(FileBytes(options).size(), written.size());
}
