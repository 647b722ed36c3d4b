// New, Open, Save and Save As between .vad and .qewx; the save question;
// a failed load or Save As keeps what was there.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <thread>

#include "campaign/database/DBAccessDAO.h"
#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/shell/FileUtils.h"
#include "campaign/shell/FrameLayout.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace fs = std::filesystem;

namespace {

// Drives the application core's file commands on files in a test folder, without a window. The rig
// connects the core's hooks to a title marker and a counter, so a test sees what a frame would be
// told. Edits go through ExecuteCommand, and answers are queued in the shared prompter before the
// call that asks for them. Results are checked in the core's own campaign and also by reading the
// file back past the core, so that a save which only changed memory would show. The later tests
// use a second core or a separate DAO as the other program that holds or changes the same file.
struct CAppRig {
  // Declared first, so it is built before the app and destroyed after it; the campaign files lie
  // in its folder.
  tidecore::CTideProfile profile;
  tide::CWaveAppCore app;
  tide::CTitleMarker title;
  int shown = 0;
  CAppRig() {
    // The hooks keep the address of this rig, so a rig must stay where it was built; the tests
    // hold it as a local variable.
    app.Hooks().setDocumentModified = [this](bool m) { title.SetModifiedFlag(m); };
    // An empty path stands for a campaign that has no file yet. Otherwise only the file name is
    // shown, which is why the tests compare with "m.vad" and not with a full path.
    app.Hooks().setDocumentPath = [this](const std::string& p) {
      title.SetTitle(p.empty() ? "Untitled01.vad" : fs::path(p).filename().string());
    };
    // Counts the calls, so that a test can tell one showing from none or two.
    app.Hooks().showCampaign = [this] { ++shown; };
    // As the main frame does on WM_COMMAND_EXECUTED.
    app.Hooks().postCommandExecuted = [this] { app.SetModified(true, true); };
  }
  // Only builds the path; nothing is created, so a test can also use it for a file that must be
  // missing.
  std::string File(const std::string& name) const { return profile.Folder().File(name); }
  // A campaign file written by the campaign file code itself.
  std::string MakeFile(const std::string& name) {
    const std::string path = File(name);
    // The sources depend on the target path: volume 1's source lies in the data folder that
    // belongs to it.
    auto campaign = tidecore::MakeCampaignWithSources(path);
    // A failed archive save is an EXPECT because gtest allows ASSERT only in functions that return
    // void, and this one returns the path.
    if (tide::CWaveAppCore::IsQewxFile(path))
      EXPECT_TRUE(campaign->SaveArchive(path));
    else
      vadtest::CreateCampaignFile(path, *campaign);
    return path;
  }
  // Adds one wave by the same route as a user command, so the history and the modified state take
  // part. The ASSERT leaves only this function when it fails; the calling test goes on.
  void Edit(const std::string& name) {
    // Held as the base type because ExecuteCommand gets the pointer variable itself: a unique_ptr
    // cannot be copied, and one of the derived type would not match.
    std::unique_ptr<tide::CCmdVirtual> cmd =
        std::make_unique<tidecore::CAddWaveCmd>(app.GetCampaign(), name);
    // Left null: the command runs with no delegates of its own.
    std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
    ASSERT_TRUE(app.ExecuteCommand(cmd, delegates));
  }
};

// Reads either form straight from disk, without the application core, so the checks rest on what
// was written and not on the campaign in memory. A failed archive load is recorded as a failure,
// but the campaign object is still returned.
std::unique_ptr<nuvra_wave::CCampaign> ReadAny(const std::string& path) {
  if (tide::CWaveAppCore::IsQewxFile(path)) {
    auto c = std::make_unique<nuvra_wave::CCampaign>();
    EXPECT_TRUE(c->LoadArchive(path));
    return c;
  }
  return vadtest::ReadCampaignFile(path);
}

}  // namespace

TEST(CampaignFiles, NewCampaignHasTheProgramLanguageAsDefault) {
  CAppRig rig;
  // Has to come before NewCampaign, which takes the language from here for the list, the default
  // and the current one.
  rig.app.SetProgramLanguage(1033);
  ASSERT_TRUE(rig.app.NewCampaign());
  const auto& c = *rig.app.GetCampaign();
  // ASSERT and not EXPECT, since the next line reads the first element.
  ASSERT_EQ(c.Languages.size(), 1u);
  EXPECT_EQ(c.Languages[0]->LanguageID, 1033);
  EXPECT_EQ(c.DefaultLanguageID, 1033);
  EXPECT_EQ(c.CurrentLanguageID, 1033);
  // A new campaign already has a database although it has no path; only the archive form goes
  // without one.
  EXPECT_NE(rig.app.GetDatabase(), nullptr);
  EXPECT_EQ(rig.title.Title(), "Untitled01.vad");
  EXPECT_EQ(rig.shown, 1);
}

TEST(CampaignFiles, TheExtensionChoosesTheForm) {
  CAppRig rig;
  struct Case {
    const char* name;
    bool archive;
  } cases[] = {
      {"a.qewx", true}, {"b.QEWX", true}, {"c.QeWx", true}, {"d.qew", false}, {"e.vad", false}};
  // One rig opens all five files in turn. No open asks about saving, because the campaign before
  // it was not edited.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole extension counts and its case does not: "b.QEWX" is an archive, while "d.qew", one
    // letter short, is written and opened as a database.
    EXPECT_EQ(tide::CWaveAppCore::IsQewxFile(c.name), c.archive);
    std::string path = rig.File(c.name);
    auto campaign = tidecore::MakeCampaignWithSources(path);
    if (c.archive) {
      ASSERT_TRUE(campaign->SaveArchive(path));
    } else {
      vadtest::CreateCampaignFile(path, *campaign);
    }
    ASSERT_TRUE(rig.app.OpenCampaign(path));
    // An archive is held in memory with no database behind it, so a null database shows which
    // loader was used.
    EXPECT_EQ(rig.app.GetDatabase() == nullptr, c.archive);
    EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 2u);
  }
}

TEST(CampaignFiles, SaveAsBetweenTheFormsRoundTripsTheCampaign) {
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {{"a.vad", "b.qewx"}, {"a.qewx", "b.vad"}, {"a.vad", "b.vad"}, {"a.qewx", "b.qewx"}};
  // The four pairs cover both changes of form and a Save As within each form.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // A new rig and folder for each pair, since the names come back: "a.vad" is the source in two
    // of them.
    CAppRig rig;
    const std::string from = rig.MakeFile(c.from);
    ASSERT_TRUE(rig.app.OpenCampaign(from));
    // The language as a new campaign names it: the name stays at reopening.
    auto french = std::find_if(rig.app.GetCampaign()->Languages.begin(), rig.app.GetCampaign()->Languages.end(),
                               [](const auto& l) { return l->LanguageID == 1036; });
    ASSERT_NE(french, rig.app.GetCampaign()->Languages.end());
    (*french)->LanguageName = "Français";
    // Copied before the save, because Save As rewrites volume 1's paths in the live campaign. The
    // copy keeps the old ones and serves as the measure for everything else.
    auto expected = std::make_unique<nuvra_wave::CCampaign>(*rig.app.GetCampaign());
    const std::string to = rig.File(c.to);
    std::string error;
    ASSERT_TRUE(rig.app.SaveCampaignTo(to, error)) << error;
    EXPECT_EQ(rig.app.GetCampaignPath(), to);
    // The open document changes form with its path: going from a.vad to b.qewx drops the database,
    // going from a.qewx to b.vad gains one.
    EXPECT_EQ(rig.app.GetDatabase() == nullptr, tide::CWaveAppCore::IsQewxFile(to));
    EXPECT_EQ(rig.title.Title(), c.to);
    // Volume 1's source lay in the old data folder: it moved with it.
    const nuvra_wave::CVolume* v1 = rig.app.GetCampaign()->FindVolume(1);
    EXPECT_EQ(v1->MetaData.SourceString, tide::DataFolderOf(to) + "/volume1.qes");
    EXPECT_TRUE(fs::exists(v1->MetaData.SourceString));
    // Volume 1's two paths are meant to differ from the copy, so the new ones are carried over;
    // the full comparison below can then demand that all the rest is equal.
    expected->FindVolume(1)->MetaData.SourceString = v1->MetaData.SourceString;
    expected->FindVolume(1)->CaseData.SourceString = v1->CaseData.SourceString;
    auto saved = ReadAny(to);
    EXPECT_EQ(saved->FindVolume(1)->MetaData.SourceString, v1->MetaData.SourceString);
    EXPECT_EQ(saved->Waves.size(), expected->Waves.size());
    EXPECT_EQ(saved->Questions.size(), expected->Questions.size());
    // The field-by-field comparison is made for the database form; for an archive the counts and
    // the source paths are compared.
    if (!tide::CWaveAppCore::IsQewxFile(to)) {
      vadtest::ExpectSameCampaign(*expected, *saved);
    }
    // Volume 2's path was not adjusted in the copy, so equality here means that Save As left this
    // source where it was.
    EXPECT_EQ(saved->FindVolume(2)->MetaData.SourceString,
              expected->FindVolume(2)->MetaData.SourceString);

    // And back through Open.
    ASSERT_TRUE(rig.app.OpenCampaign(to));
    EXPECT_EQ(rig.app.GetCampaign()->GetVolumeCount(), 3);
    // Collected and searched by text, so the order of the languages after reopening does not
    // matter.
    std::vector<std::string> names;
    for (const auto& language : rig.app.GetCampaign()->Languages) names.push_back(language->LanguageName);
    EXPECT_NE(std::find(names.begin(), names.end(), "Français"), names.end()) << "not renamed at reopening";
    EXPECT_TRUE(fs::exists(from)) << "the old file stays";
  }
}

TEST(CampaignFiles, FailedSaveAsKeepsTheCurrentFileOpenAndTheTargetAsItWas) {
  // Each form fails in its own way: the database on a name that is too long, the archive on a
  // target that is a directory.
  for (const char* target : {"t.vad", "t.qewx"}) {
    SCOPED_TRACE(target);
    CAppRig rig;
    const std::string from = rig.MakeFile("a.vad");
    ASSERT_TRUE(rig.app.OpenCampaign(from));
    const std::string to = rig.File(target);
    // Known content in the target, to show afterwards that the failed save did not touch it.
    platform::files::WriteFileAtomic(to, "what the target held");
    // This pointer is used again after the failed save, so the test also relies on the core
    // keeping the same campaign object.
    auto* campaign = rig.app.GetCampaign();
    const std::string name = campaign->Name;
    campaign->Name = std::string(70000, 'x');  // too long for the file: the save fails
    // Save As points volume 1 at the data folder of the new file; after a failure this old path
    // has to be back.
    const std::string v1Path = campaign->FindVolume(1)->MetaData.SourceString;
    std::string error;
    if (std::string(target) == "t.qewx") {
      // An archive fails on a target it cannot replace.
      fs::remove(to);
      // Creates "t.qewx" as a directory with an entry in it, and a file cannot take the place of
      // such a directory.
      fs::create_directories(to + "/inside");
    }
    EXPECT_FALSE(rig.app.SaveCampaignTo(to, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(rig.app.GetCampaignPath(), from);
    EXPECT_EQ(campaign->FindVolume(1)->MetaData.SourceString, v1Path) << "the paths were put back";
    // Checked for the database only; in the archive case the old file was removed above to make
    // room for the directory.
    if (std::string(target) == "t.vad") {
      std::string text;
      platform::files::ReadFile(to, text);
      EXPECT_EQ(text, "what the target held");
    }
    // Looks at the top level of the folder, where the target lies, for a temporary file that the
    // failed save did not clear away.
    for (const auto& entry : fs::directory_iterator(rig.profile.Folder().Path()))
      EXPECT_NE(entry.path().extension(), ".tmp") << "left beside the target: " << entry.path();
    EXPECT_FALSE(fs::exists(tide::DataFolderOf(to))) << "no data folder for a failed target";
    // The next Save goes to the open file.
    campaign->Name = name + " 2";
    // The overlong name was replaced just before, as it would make this save fail too. Success
    // shows that the file opened first is still connected and writable.
    ASSERT_TRUE(rig.app.SaveCampaign(error)) << error;
    EXPECT_EQ(vadtest::ReadCampaignFile(from)->Name, name + " 2");
  }
}

TEST(CampaignFiles, FailedLoadKeepsThePreviousCampaign) {
  CAppRig rig;
  const std::string good = rig.MakeFile("good.vad");
  ASSERT_TRUE(rig.app.OpenCampaign(good));
  // Kept to compare by address: a failed load must leave the very same object in place, not an
  // equal one loaded again.
  nuvra_wave::CCampaign* before = rig.app.GetCampaign();
  const std::string bad = rig.File("bad.vad");
  platform::files::WriteFileAtomic(bad, "not a database at all");
  const std::string badArchive = rig.File("bad.qewx");
  platform::files::WriteFileAtomic(badArchive, "not an archive");
  // A damaged database, a damaged archive and a file that does not exist.
  for (const std::string& path : {bad, badArchive, rig.File("missing.vad")}) {
    SCOPED_TRACE(path);
    // Queued before the call, once for each path, since each failed open shows its own message.
    nuvtest::Prompter().AnswerMessage(IDOK, "unable to open the campaign");
    EXPECT_FALSE(rig.app.OpenCampaign(path));
    EXPECT_EQ(rig.app.GetCampaign(), before);
    EXPECT_EQ(rig.app.GetCampaignPath(), good);
  }
}

TEST(CampaignFiles, TheMarkerFollowsTheHistoryAndTheSaveQuestionGuardsIt) {
  CAppRig rig;
  const std::string path = rig.MakeFile("m.vad");
  ASSERT_TRUE(rig.app.OpenCampaign(path));
  EXPECT_EQ(rig.title.Title(), "m.vad");
  // The file starts with two waves, so this edit makes three and the next one four.
  rig.Edit("w3");
  EXPECT_EQ(rig.title.Title(), "m.vad *");
  rig.Edit("w4");
  EXPECT_EQ(rig.title.Title(), "m.vad *") << "one marker";
  // One undo for each of the two edits. Only the second brings back the campaign as it was opened,
  // and with it the title without a marker.
  ASSERT_TRUE(rig.app.Undo());
  ASSERT_TRUE(rig.app.Undo());
  EXPECT_EQ(rig.title.Title(), "m.vad");
  ASSERT_TRUE(rig.app.Redo());
  EXPECT_EQ(rig.title.Title(), "m.vad *");

  // Reopening the open file asks first; Cancel keeps everything.
  nuvtest::Prompter().AnswerMessage(IDCANCEL, "Save changes to " + path);
  EXPECT_FALSE(rig.app.OpenCampaign(path));
  EXPECT_TRUE(rig.app.IsModified());
  // The two waves of the file and the redone w3; w4 stays undone.
  EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 3u);
  // Yes saves, then opens.
  nuvtest::Prompter().AnswerMessage(IDYES, "Save changes");
  ASSERT_TRUE(rig.app.OpenCampaign(path));
  // Still three, but now read from the file. Had Yes opened without saving first, w3 would be lost
  // and the count would be two.
  EXPECT_EQ(rig.app.GetCampaign()->Waves.size(), 3u);
  EXPECT_EQ(rig.title.Title(), "m.vad");
  std::string error;
  rig.Edit("w5");
  // No answer is queued: a campaign that has a path is saved without a question.
  ASSERT_TRUE(rig.app.SaveCampaign(error));
  EXPECT_EQ(rig.title.Title(), "m.vad");
  EXPECT_FALSE(rig.app.IsModified());
}

TEST(CampaignFiles, SavingAnUnsavedCampaignAsksForAPath) {
  CAppRig rig;
  ASSERT_TRUE(rig.app.NewCampaign());
  rig.Edit("w1");
  const std::string path = rig.File("new.qewx");
  // The file dialog's answer. Its extension also settles the form, so the new campaign becomes an
  // archive here.
  nuvtest::Prompter().AnswerFile({path});
  std::string error;
  ASSERT_TRUE(rig.app.SaveCampaign(error)) << error;
  EXPECT_EQ(rig.app.GetCampaignPath(), path);
  // A new campaign has no waves, so w1 is the only one.
  EXPECT_EQ(ReadAny(path)->Waves.size(), 1u);
  // Choosing the current path again saves in place.
  rig.Edit("w2");
  // Save As asks for a path even when the campaign already has one, so an answer is needed again.
  nuvtest::Prompter().AnswerFile({path});
  ASSERT_TRUE(rig.app.SaveCampaignAs(error));
  EXPECT_EQ(ReadAny(path)->Waves.size(), 2u);
  // Cancelled dialog: nothing.
  nuvtest::Prompter().AnswerFile({});
  EXPECT_FALSE(rig.app.SaveCampaignAs(error));
}

TEST(CampaignFiles, ANewerFileWarnsAndAnOldOneOffersTheUpgrade) {
  struct Case {
    const char* version;
    int upgradeAnswer;  // 0: not asked
    bool upgraded;
  } cases[] = {{"9.0.0.0", 0, false}, {"5.3.0.0", IDNO, false}, {"5.3.0.0", IDYES, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CAppRig rig;
    rig.app.SetProductVersion("5.4.6.0");
    int upgrades = 0;
    // Stands in for the real upgrade with a change that is easy to see: one more wave in the
    // campaign.
    rig.app.Hooks().makeUpgradeCommand = [&upgrades](nuvra_wave::CCampaign& campaign,
                                                     tide::CDBAccessDAO*) {
      ++upgrades;
      return std::make_unique<tidecore::CAddWaveCmd>(&campaign, "upgraded");
    };
    const std::string path = rig.File("v.vad");
    auto campaign = tidecore::MakeCampaignWithSources(path);
    campaign->SetVersionNumber(c.version);
    vadtest::CreateCampaignFile(path, *campaign);
    // Compared after the open, to show that a file which was not upgraded keeps its size.
    const auto before = fs::file_size(path);
    if (std::string(c.version) == "9.0.0.0")
      nuvtest::Prompter().AnswerMessage(IDOK, "older than the version used");
    // Zero queues nothing, so the case of the later version has only its warning to answer.
    if (c.upgradeAnswer)
      nuvtest::Prompter().AnswerMessage(c.upgradeAnswer, "Do you want to upgrade");
    ASSERT_TRUE(rig.app.OpenCampaign(path));
    EXPECT_EQ(upgrades, c.upgraded ? 1 : 0);
    // The file holds two waves; the upgrade command adds a third, which must be on disk without a
    // separate save by the test.
    EXPECT_EQ(ReadAny(path)->Waves.size(), c.upgraded ? 3u : 2u) << "the upgrade is saved";
    // The Backups folder appears in the upgraded case alone; a warning or a No leaves none.
    EXPECT_EQ(fs::exists(rig.File("Backups")), c.upgraded);
    if (!c.upgraded) {
      EXPECT_EQ(fs::file_size(path), before);
    }
  }
}

TEST(CampaignFiles, TheUnattendedOpenAsksNothingAndUpgradesAtOnce) {
  CAppRig rig;
  int upgrades = 0;
  rig.app.Hooks().makeUpgradeCommand = [&upgrades](nuvra_wave::CCampaign& campaign,
                                                   tide::CDBAccessDAO*) {
    ++upgrades;
    return std::make_unique<tidecore::CAddWaveCmd>(&campaign, "upgraded");
  };
  const std::string path = rig.File("old.vad");
  auto campaign = tidecore::MakeCampaignWithSources(path);
  // No product version is set in this test, so the core's own default has to be later than this
  // for the upgrade to run.
  campaign->SetVersionNumber("5.3.0.0");
  vadtest::CreateCampaignFile(path, *campaign);
  std::string error;
  // Failures come back in the error text, since an unattended run has nobody to answer a message.
  ASSERT_TRUE(rig.app.OpenCampaignForCommandLine(path, error)) << error;
  EXPECT_EQ(upgrades, 1);
  EXPECT_EQ(rig.app.GetCampaignPath(), path);
  EXPECT_TRUE(nuvtest::Prompter().History().empty()) << "nothing was asked";
  const std::string bad = rig.File("bad.vad");
  platform::files::WriteFileAtomic(bad, "nothing");
  EXPECT_FALSE(rig.app.OpenCampaignForCommandLine(bad, error));
  EXPECT_FALSE(error.empty());
}

TEST(CampaignFiles, AMissingTutorialFolderIsReportedWithItsPath) {
  CAppRig rig;
  ::setenv("XDG_DATA_DIRS", rig.File("share").c_str(), 1);
  // The data folders now point to a place that nothing has created, so a tutorial installed on the
  // machine does not decide the result.
  nuvtest::Prompter().AnswerMessage(IDOK, "Unable to open the tutorial folder");
  rig.app.OnOpenTutorialFolder();
  // back() on an empty history would be undefined, so the test stops here if nothing was shown.
  ASSERT_FALSE(nuvtest::Prompter().History().empty());
  // The closing quote is part of the search: the message has to give the path in quotes, and the
  // path has to end in Tutorial.
  EXPECT_NE(nuvtest::Prompter().History().back().text.find("/Nuvra/NuvraTide/Tutorial\""),
            std::string::npos);
  ::unsetenv("XDG_DATA_DIRS");
}

TEST(CampaignFiles, ALoadRunsOnAnotherThreadAndReportsItsProgress) {
  CAppRig rig;
  const std::string path = rig.MakeFile("t.vad");
  // The record holds only pointers to the campaign and the database, so both are locals that
  // outlive the loading thread.
  nuvra_wave::CCampaign campaign;
  tide::CDBAccessDAO database;
  database.SetDatabasePath(path);
  tide::SLoadRecord record;
  record.campaign = &campaign;
  record.database = &database;
  // The thread works on this record by reference. The success flag and the error text are read
  // only after the join, when nothing writes them any more.
  std::thread loader([&record] { tide::LoadCampaignFromDatabase(record); });
  loader.join();
  EXPECT_TRUE(record.success) << record.error;
  EXPECT_EQ(record.progress.load(), 100);
  EXPECT_EQ(campaign.GetVolumeCount(), 3);
  database.Close();
  nuvra_wave::CCampaign archive;
  tide::SLoadRecord bad;
  bad.campaign = &archive;
  // The archive loader takes its path from the record, whereas the database loader gets it from
  // the database object.
  bad.path = rig.File("none.qewx");
  EXPECT_FALSE(tide::LoadCampaignFromArchive(bad));
  // Progress ends at 100 on failure too, so a caller waiting for that value is released; whether
  // the load worked is told by the result and the error text.
  EXPECT_EQ(bad.progress.load(), 100);
  EXPECT_FALSE(bad.error.empty());
}

namespace {

// Raw bytes for a comparison before and after. A failed read is recorded here, as otherwise two
// unreadable files would compare equal as two empty strings.
std::string UnchangedBytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::files::ReadFile(path, bytes)) << path;
  return bytes;
}

// Reads the database form only; the tests that call it use .vad files.
std::vector<std::string> WaveNames(const std::string& path) {
  std::vector<std::string> names;
  const auto campaign = vadtest::ReadCampaignFile(path);
  for (const auto& w : campaign->Waves) names.push_back(w->Name);
  return names;
}

// Compares whole names, with case.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Another program writes the open campaign (an unattended run, another
// Tide): Tide's save writes nothing over it, says so and offers Save As.
TEST(CampaignFiles, ASaveNeverErasesWhatAnotherWriterSaved) {
  CAppRig rig;
  const std::string path = rig.MakeFile("Shared.vad");
  ASSERT_TRUE(rig.app.OpenCampaign(path));
  EXPECT_TRUE(platform::files::CFileLock::IsLockedElsewhere(path)) << "Tide holds no lock on its campaign";
  // An unsaved change, so that both sides have something the other lacks.
  rig.Edit("mine");

  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later modification time
  {
    // The other writer works on its own copy, read before it adds its wave, and so knows nothing
    // of "mine".
    auto other = vadtest::ReadCampaignFile(path);
    auto wave = std::make_unique<nuvra_wave::CWave>();
    wave->WaveID = 900;
    wave->WaveOrder = 900;
    wave->Name = "theirs";
    other->Waves.push_back(std::move(wave));
    // This DAO opens and saves although Tide holds the lock. The lock does not stop it, so Tide
    // has to notice the change in the file itself.
    tide::CDBAccessDAO dao;
    dao.SetDatabasePath(path);
    ASSERT_TRUE(dao.Open() && dao.SaveAll(*other)) << dao.GetLastErrorText();
  }
  const std::string theirs = vadtest::DumpFile(path);

  std::string error;
  // No turns down the offered Save As: the save fails, the file keeps the other writer's content,
  // and the campaign stays modified.
  nuvtest::Prompter().AnswerMessage(IDNO, "was changed by another program");
  EXPECT_FALSE(rig.app.SaveCampaign(error));
  // No pending answer means that the question was really asked and took it.
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the refusal was not said";
  EXPECT_EQ(vadtest::DumpFile(path), theirs);
  EXPECT_TRUE(rig.app.IsModified());

  const std::string copy = rig.File("Mine.vad");
  nuvtest::Prompter().AnswerMessage(IDYES, "was changed by another program");
  // The answers are used in order: Yes to the message, then the path for the file dialog.
  nuvtest::Prompter().AnswerFile({copy});
  ASSERT_TRUE(rig.app.SaveCampaign(error)) << error;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(vadtest::DumpFile(path), theirs);
  EXPECT_TRUE(Holds(WaveNames(path), "theirs"));
  EXPECT_TRUE(Holds(WaveNames(copy), "mine"));
  // Save As writes the campaign as Tide holds it; the other writer's wave is not merged in.
  EXPECT_FALSE(Holds(WaveNames(copy), "theirs"));
  // The lock went with the document to its new file.
  EXPECT_FALSE(platform::files::CFileLock::IsLockedElsewhere(path));
  // The holder is in this same process and still counts as elsewhere, so the test can check the
  // lock without a second program.
  EXPECT_TRUE(platform::files::CFileLock::IsLockedElsewhere(copy));

  // Tide's own saves go on as before.
  rig.Edit("more");
  // No answer is queued, so the check for foreign changes must now go by the new file and by
  // Tide's own last save.
  ASSERT_TRUE(rig.app.SaveCampaign(error)) << error;
  EXPECT_TRUE(Holds(WaveNames(copy), "more"));
  rig.app.CloseCampaign();
  EXPECT_FALSE(platform::files::CFileLock::IsLockedElsewhere(copy));
}

// A second Tide, read-only while the first holds the campaign, never writes
// it: Save offers another name. The holder then saves in place as before.
TEST(CampaignFiles, AReadOnlyTideOffersSaveAsAndTheHolderStillSaves) {
  CAppRig rig;
  const std::string path = rig.MakeFile("Held.vad");
  // The order of the two opens decides the roles: this core opens first and holds the lock, the
  // rig's app comes second and is read-only.
  tide::CWaveAppCore first;
  ASSERT_TRUE(first.OpenCampaign(path));
  ASSERT_TRUE(rig.app.OpenCampaign(path));
  ASSERT_TRUE(rig.app.HeldElsewhere());
  const std::string before = UnchangedBytes(path);
  std::string error;
  // Being read-only bars writing the file, not editing: the change is accepted and waits in memory
  // for another name.
  rig.Edit("second");
  nuvtest::Prompter().AnswerMessage(IDNO, "is open in another Tide window");
  EXPECT_FALSE(rig.app.SaveCampaign(error));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << "the refusal was not said";
  EXPECT_EQ(UnchangedBytes(path), before);
  EXPECT_TRUE(rig.app.IsModified());

  const std::string copy = rig.File("Second.vad");
  nuvtest::Prompter().AnswerMessage(IDYES, "is open in another Tide window");
  nuvtest::Prompter().AnswerFile({copy});
  ASSERT_TRUE(rig.app.SaveCampaign(error)) << error;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(UnchangedBytes(path), before);
  EXPECT_TRUE(Holds(WaveNames(copy), "second"));

  // Built by hand because the rig's Edit works on the rig's own app.
  std::unique_ptr<tide::CCmdVirtual> cmd =
      std::make_unique<tidecore::CAddWaveCmd>(first.GetCampaign(), "first");
  std::unique_ptr<tide::CPostExecuteDelegatesBase> delegates;
  ASSERT_TRUE(first.ExecuteCommand(cmd, delegates));
  ASSERT_TRUE(first.SaveCampaign(error)) << error;
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_TRUE(Holds(WaveNames(path), "first"));
  // The holder's save contains its own edit only; the second core's went to Second.vad.
  EXPECT_FALSE(Holds(WaveNames(path), "second"));
  first.CloseCampaign();
  rig.app.CloseCampaign();
}

// A Tide that opened the campaign while another held it takes the lock once
// that one lets it go (its frame asks on a timer and before each save), so
// an unattended run started then is refused under it.
TEST(CampaignFiles, TheLockPassesToTheTideThatStayedOpen) {
  CAppRig rig;
  const std::string path = rig.MakeFile("Shared.vad");
  tide::CWaveAppCore first;
  ASSERT_TRUE(first.OpenCampaign(path));
  ASSERT_TRUE(rig.app.OpenCampaign(path));
  EXPECT_TRUE(rig.app.HeldElsewhere());
  // Asking while the first core still holds the campaign is refused and changes nothing.
  EXPECT_FALSE(rig.app.TakeCampaignLockIfFree());
  // The lock also tells what kind of holder it has; an open core counts as "window".
  EXPECT_EQ(platform::files::CFileLock::HolderOf(path), "window");
  first.CloseCampaign();
  // The lock does not pass by itself when the first core closes; the one that stayed open has to
  // ask for it again.
  EXPECT_TRUE(rig.app.TakeCampaignLockIfFree());
  EXPECT_FALSE(rig.app.HeldElsewhere());
  EXPECT_TRUE(platform::files::CFileLock::IsLockedElsewhere(path));
  rig.app.CloseCampaign();
  EXPECT_FALSE(platform::files::CFileLock::IsLockedElsewhere(path));
}

