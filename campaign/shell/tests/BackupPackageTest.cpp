// Backups are time-stamped zips (a plain copy when zipping fails); packages
// hold the campaign with all its sources in safe folder names.
#include <gtest/gtest.h>

#include <filesystem>

#include "campaign/database/tests/CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Volume.h"
#include "campaign/shell/WaveAppCore.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "platform/files/Files.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own profile folder with a saved campaign opened from it, and a stopped clock,
// so the names of the backups can be compared exactly.
struct CBackupRig {
  tidecore::CTideProfile profile;
  tide::CWaveAppCore app;
  std::string path;
  explicit CBackupRig(const std::string& name = "Sales.vad") {
    path = profile.Folder().File(name);
    // The file has to exist before OpenCampaign reads it on the next line.
    vadtest::CreateCampaignFile(path, *tidecore::MakeCampaignWithSources(path));
    EXPECT_TRUE(app.OpenCampaign(path));
    // 30 May 2018, 14:02:11 local time.
    app.Hooks().now = [] {
      std::tm t{};
      t.tm_year = 118;
      t.tm_mon = 4;
      t.tm_mday = 30;
      t.tm_hour = 14;
      t.tm_min = 2;
      t.tm_sec = 11;
      // Lets mktime work out whether daylight saving applies, so the local hour stays 14 in
      // whatever time zone the test runs.
      t.tm_isdst = -1;
      return std::mktime(&t);
    };
  }
};

// Answers the raw status of std::system, where 0 means success. Output is discarded, and callers
// quote their own paths.
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

}  // namespace

// The clock does not move between the two calls, so both backups want the same name and the second
// has to take " (1)".
TEST(Backup, TwoBackupsInOneSecondAreNumberedAndUnzipAcceptsThem) {
  CBackupRig rig;
  std::string first, second, error;
  ASSERT_TRUE(rig.app.BackupCampaign(first, error)) << error;
  ASSERT_TRUE(rig.app.BackupCampaign(second, error)) << error;
  const std::string folder = rig.profile.Folder().File("Backups/");
  EXPECT_EQ(first, folder + "Sales [2018-05-30 14-02-11].zip");
  EXPECT_EQ(second, folder + "Sales [2018-05-30 14-02-11] (1).zip");
  EXPECT_FALSE(fs::exists(folder + "Sales [2018-05-30 14-02-11].vad"))
      << "the copy went into the zip";
  // The name checks above have already run by now; only the checks that need the external tool are
  // skipped.
  if (Shell("command -v unzip") != 0) GTEST_SKIP() << "unzip is not installed";
  EXPECT_EQ(Shell("unzip -tq '" + first + "'"), 0);
  const std::string out = rig.profile.Folder().File("out");
  ASSERT_EQ(Shell("unzip -q -d '" + out + "' '" + second + "'"), 0);
  // The campaign inside the zip carries the same " (1)" as the zip itself.
  EXPECT_EQ(vadtest::ReadCampaignFile(out + "/Sales [2018-05-30 14-02-11] (1).vad")->Name,
            rig.app.GetCampaign()->Name);
}

TEST(Backup, EveryOccurrenceOfTheExtensionTakesTheStamp) {
  CBackupRig rig("a.vad.vad");
  std::string folder, copy, zip, error;
  ASSERT_TRUE(rig.app.MakeBackupNames(folder, copy, zip, error));
  // Both ".vad" parts of "a.vad.vad" become a stamp and one extension ends the name, which is why
  // the stamp appears twice.
  EXPECT_EQ(fs::path(zip).filename().string(), "a [2018-05-30 14-02-11] [2018-05-30 14-02-11].zip");
  EXPECT_EQ(fs::path(copy).filename().string(),
            "a [2018-05-30 14-02-11] [2018-05-30 14-02-11].vad");
}

TEST(Backup, AFailingZipKeepsThePlainCopy) {
  CBackupRig rig;
  // Leaves a partial file behind and then reports failure, so the test can tell whether the backup
  // cleans up after a failed zip.
  rig.app.Hooks().zipFile = [](const std::string& zip, const std::string&) {
    platform::files::WriteFileAtomic(zip, "half a zip");
    return false;
  };
  std::string backup, error;
  ASSERT_TRUE(rig.app.BackupCampaign(backup, error)) << error;
  EXPECT_EQ(fs::path(backup).filename().string(), "Sales [2018-05-30 14-02-11].vad");
  EXPECT_EQ(vadtest::ReadCampaignFile(backup)->Waves.size(), 2u);
  EXPECT_FALSE(fs::exists(fs::path(backup).replace_extension(".zip"))) << "no broken zip is left";
  // A zipper that throws has to end the same way as one that answers false: the backup succeeds
  // with a plain copy. The first copy still holds the unnumbered name, so this one gets " (1)".
  rig.app.Hooks().zipFile = [](const std::string&, const std::string&) -> bool {
    throw std::runtime_error("zip");
  };
  ASSERT_TRUE(rig.app.BackupCampaign(backup, error));
  EXPECT_EQ(fs::path(backup).filename().string(), "Sales [2018-05-30 14-02-11] (1).vad");
}

TEST(Backup, TheCommandReportsAndAnUnsavedCampaignCannotBeBackedUp) {
  CBackupRig rig;
  std::vector<std::string> shown;
  rig.app.Hooks().openFolder = [&shown](const std::string& folder) { shown.push_back(folder); };
  // The answer is set before the command runs, because the command shows its message while it is
  // running. Answering no must leave the folder unopened.
  nuvtest::Prompter().AnswerMessage(IDNO, "has been backed up");
  rig.app.OnBackupCampaign();
  EXPECT_TRUE(shown.empty());
  nuvtest::Prompter().AnswerMessage(IDYES, "has been backed up");
  rig.app.OnBackupCampaign();
  EXPECT_EQ(shown, std::vector<std::string>{rig.profile.Folder().File("Backups/")});
  // This campaign was never saved, so there is no file to back up, and both calls must fail with a
  // message.
  tide::CWaveAppCore fresh;
  ASSERT_TRUE(fresh.NewCampaign());
  std::string backup, error;
  EXPECT_FALSE(fresh.BackupCampaign(backup, error));
  EXPECT_NE(error.find("Cannot create directory"), std::string::npos) << error;
  EXPECT_FALSE(fresh.DuplicateCampaignFile(rig.profile.Folder().File("d.vad"), true, error));
  EXPECT_EQ(error, "The campaign has not yet been saved to file, so no backup can be created.");
}

TEST(Package, HoldsWaveAndVolumeFoldersAndAVadThatOpensToTheSameCampaign) {
  CBackupRig rig;
  auto* campaign = rig.app.GetCampaign();
  // These edits are made only in memory, after the file was opened, so the comparison further down
  // also shows that the package holds the open campaign's current state.
  campaign->Waves[1]->Name = campaign->Waves[0]->Name;  // two waves of one name
  // A name that would climb two folders up if used as a path. The expected folder is
  // ".._.._escape": the slashes become underscores and the dots stay.
  campaign->FindVolume(2)->Name = "../../escape";
  const std::string target = rig.profile.Folder().File("packages");
  fs::create_directories(target);
  std::string package, error;
  ASSERT_TRUE(rig.app.PackageCampaign(target, package, error)) << error;
  EXPECT_EQ(package, target + "/Sales Package");
  EXPECT_TRUE(fs::is_directory(package + "/Wave 1 (2025)/Volume 1 (Volume 1)"));
  EXPECT_TRUE(fs::is_directory(package + "/Wave 1 (2025)/Volume 2 (.._.._escape)"));
  // Volume numbers restart in each wave, so the volume with id 3 is "Volume 1" of the second wave.
  // The wave number keeps the two equally named waves apart.
  EXPECT_TRUE(fs::is_directory(package + "/Wave 2 (2025)/Volume 1 (Volume 3)"));
  EXPECT_TRUE(fs::exists(package + "/Wave 1 (2025)/Volume 1 (Volume 1)/volume1.qes"));
  EXPECT_TRUE(fs::exists(package + "/Wave 2 (2025)/Volume 1 (Volume 3)/volume3.qes"));
  // Walks the whole profile folder: an entry with "escape" in its name must have a path that
  // begins with the package folder.
  for (const auto& entry : fs::recursive_directory_iterator(rig.profile.Folder().Path()))
    EXPECT_EQ(entry.path().filename().string().find("escape") == std::string::npos ||
                  entry.path().string().rfind(package, 0) == 0,
              true)
        << entry.path();

  auto packaged = vadtest::ReadCampaignFile(package + "/Sales.vad");
  ASSERT_TRUE(packaged);
  // The same campaign but for the sources, which now lie in the package.
  nuvra_wave::CCampaign expected(*campaign);
  // The sources are expected to differ, so they are copied from the package before the comparison,
  // which then covers everything else. The prefix check inside the loop tests the metadata paths
  // themselves.
  for (int id = 1; id <= 3; ++id) {
    expected.FindVolume(id)->MetaData = packaged->FindVolume(id)->MetaData;
    expected.FindVolume(id)->CaseData = packaged->FindVolume(id)->CaseData;
    EXPECT_EQ(packaged->FindVolume(id)->MetaData.SourceString.rfind(package + "/", 0), 0u) << id;
  }
  vadtest::ExpectSameCampaign(expected, *packaged);
  EXPECT_EQ(packaged->Name, campaign->Name);
  EXPECT_EQ(packaged->GetVolumeCount(), 3);
  EXPECT_EQ(packaged->Questions.size(), campaign->Questions.size());
  EXPECT_EQ(packaged->FindVolume(3)->MetaData.SourceString,
            package + "/Wave 2 (2025)/Volume 1 (Volume 3)/volume3.qes");
  EXPECT_EQ(packaged->FindVolume(3)->MetaData.SourceFilePathFormat,
            nuvra_wave::VolumeSourceInfo::kPathRelative);
  // Volume 3 reads its cases from the same file as its metadata, and both must still name one file
  // in the package.
  EXPECT_EQ(packaged->FindVolume(3)->CaseData.SourceString,
            packaged->FindVolume(3)->MetaData.SourceString);
  EXPECT_NE(campaign->FindVolume(3)->MetaData.SourceString,
            packaged->FindVolume(3)->MetaData.SourceString)
      << "the open campaign is not changed";

  std::string again;
  // The first package is still there, so the second gets a number instead of overwriting it.
  ASSERT_TRUE(rig.app.PackageCampaign(target, again, error));
  EXPECT_EQ(again, target + "/Sales Package 1");
  // The parent folder "no" does not exist, so packaging has to fail with an error rather than
  // create the chain of folders.
  EXPECT_FALSE(rig.app.PackageCampaign(rig.profile.Folder().File("no/such"), again, error));
  EXPECT_NE(error.find("intermediate"), std::string::npos);
}

TEST(Package, TheCommandAsksForAFolderAndReports) {
  CBackupRig rig;
  // An empty answer stands for a cancelled folder dialog. No message answer is set for this run,
  // as none is expected.
  nuvtest::Prompter().AnswerFolder("");
  rig.app.OnPackageCampaign();
  nuvtest::Prompter().AnswerFolder(rig.profile.Folder().Path());
  nuvtest::Prompter().AnswerMessage(IDNO, "has been packaged");
  rig.app.OnPackageCampaign();
  EXPECT_TRUE(fs::exists(rig.profile.Folder().File("Sales Package/Sales.vad")));
}
