// The campaign archive: round trips, older archives, damaged archives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "CampaignFixture.h"
#include "campaign/model/Campaign.h"
#include "nuvcmn/ArchiveVersion.h"
#include "platform/files/Files.h"
#include "platform/ui/testing/TestSupport.h"

namespace nuvra_wave {
namespace {

using namespace fixture;

// An EXPECT is used because a fatal assertion cannot stand in a function that returns a value;
// after a failed read the test goes on.
std::string Read(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::files::ReadFile(path, bytes)) << path;
  return bytes;
}

// The bytes Serialize writes for the campaign as it stands (no stamping).
std::string Stream(CCampaign& campaign, const std::string& path) {
  // Going through Serialize instead of SaveArchive lets a test produce archives that SaveArchive
  // would restamp or refuse, such as one of an older version or one with circular ancestors.
  CMemoryArchiveStream stream;
  {
    CArchiveVersion ar(&stream, CArchiveVersion::store, 4096);
    campaign.Serialize(ar, path);
    ar.Close();
  }
  return stream.GetBytes();
}

void PutInt(std::string& bytes, std::size_t offset, std::int32_t value) {
  // Low byte first: 77 becomes 0x4D and three zero bytes. The four bytes are overwritten in place,
  // so the length stays.
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

class ArchiveTest : public ::testing::Test {
 protected:
  // Declared before path, whose initial value needs it.
  nuvtest::CTempFolder folder;
  std::string path = folder.File("study.qewx");
};

TEST_F(ArchiveTest, RoundTripKeepsTheCampaignAndASecondSaveIsByteIdentical) {
  auto campaign = MakeCampaign(folder.Path());
  ASSERT_TRUE(campaign->SaveArchive(path)) << campaign->GetLastArchiveError();
  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(path)) << loaded.GetLastArchiveError();
  EXPECT_EQ(Describe(loaded), Describe(*campaign));
  EXPECT_EQ(loaded.VersionNumber, "5,4,9,0");
  EXPECT_EQ(loaded.CurrentLanguageID, kFrench);
  EXPECT_EQ(loaded.FindVolume(1)->MetaData.SourceString, folder.Path() + "data/spring.qes");
  EXPECT_EQ(loaded.FindVolume(1)->MetaData.SourceFilePathFormat, VolumeSourceInfo::kPathRelative);
  // Compares addresses inside the loaded campaign: the ancestor has to be the loaded volume 3
  // itself, not a copy of it.
  EXPECT_EQ(loaded.FindVolume(4)->Ancestor, loaded.FindVolume(3));
  EXPECT_EQ(loaded.FindVolume(4)->FindQuestionMatchingAt(3, 4)->SourceID, "src_age");

  // Saved next to the first file, so that relative sources refer to the same folder in both and
  // the bytes can match.
  std::string second = folder.File("again.qewx");
  ASSERT_TRUE(loaded.SaveArchive(second));
  EXPECT_EQ(Read(second), Read(path));
}

TEST_F(ArchiveTest, RelativeSourcesFollowTheArchiveWhenItMoves) {
  auto campaign = MakeCampaign(folder.Path());
  ASSERT_TRUE(campaign->SaveArchive(path));
  std::string moved = folder.Path() + "elsewhere/study.qewx";
  ASSERT_TRUE(platform::files::CreateFolders(folder.Path() + "elsewhere"));
  ASSERT_TRUE(platform::files::WriteFileAtomic(moved, Read(path)));
  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(moved));
  // The relative source follows the archive to its new folder, while the absolute one below stays
  // as written.
  EXPECT_EQ(loaded.FindVolume(1)->MetaData.SourceString,
            folder.Path() + "elsewhere/data/spring.qes");
  EXPECT_EQ(loaded.FindVolume(1)->CaseData.SourceString, "/archive/spring.qes");
}

TEST_F(ArchiveTest, SaveStampsTheProgramVersionButKeepsMajorAndMinor) {
  auto campaign = MakeCampaign(folder.Path());
  campaign->SetVersionNumber("5.1.6.14");
  ASSERT_TRUE(campaign->SaveArchive(path));
  EXPECT_EQ(campaign->VersionNumber, "5,4,9,0");
  EXPECT_EQ(campaign->VersionMajor, 5);
  EXPECT_EQ(campaign->VersionMinor, 1);
  EXPECT_EQ(campaign->VersionThird, 9);
  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(path));
  EXPECT_EQ(loaded.VersionMajor, 5);
  EXPECT_EQ(loaded.VersionMinor, 4);
}

TEST_F(ArchiveTest, LoadedCampaignReportsTheVersionItWasWrittenWith) {
  auto campaign = MakeCampaign(folder.Path());
  campaign->SetVersionNumber("5.4.1.3");
  // Written through Stream, because SaveArchive would replace the version under test.
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, Stream(*campaign, path)));
  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(path));
  EXPECT_EQ(loaded.VersionNumber, "5.4.1.3");
  EXPECT_EQ(loaded.VersionFourth, 3);
}

TEST_F(ArchiveTest, ArchiveOfAnOlderVersionGetsItsRepairs) {
  // What a 5.1 program wrote: archive version 501, no version text.
  auto campaign = MakeCampaign(folder.Path());
  campaign->SetVersionNumber("5.1.6.14");
  campaign->FindVolume(1)->Status = CVolume::kStatusUnreconciled;
  campaign->FindVolume(20)->MainVolumeLinkQuestionID = 7;
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, Stream(*campaign, path)));

  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(path));
  EXPECT_EQ(loaded.VersionNumber, "5.1");
  EXPECT_TRUE(loaded.IsOlderThan5320());
  EXPECT_TRUE(loaded.UpgradeToCurrentVersion());
  EXPECT_EQ(loaded.FindVolume(20)->MainVolumeLinkQuestionID, -7);
  EXPECT_EQ(loaded.VersionNumber, "5,4,9,0");

  // An archive of this program finds nothing to repair.
  ASSERT_TRUE(loaded.SaveArchive(path));
  CCampaign current;
  ASSERT_TRUE(current.LoadArchive(path));
  // The link is already -7 here; negating it once more would give 7, so a second upgrade has to
  // leave it alone.
  current.UpgradeToCurrentVersion();
  EXPECT_EQ(current.FindVolume(20)->MainVolumeLinkQuestionID, -7);
}

TEST_F(ArchiveTest, ASaveKilledMidwayLeavesTemporariesTheNextSaveRemoves) {
  namespace fs = std::filesystem;
  auto campaign = MakeCampaign(folder.Path());
  // 3000 captions of 200 characters, 600,000 in all, make a save last long enough to be
  // interrupted.
  for (int i = 0; i < 3000; ++i) {
    auto version = std::make_unique<CVersion>();
    version->VersionID = 100 + i;
    version->LongCaption = std::string(200, 'v');
    campaign->AddVersion(std::move(version));
  }
  ASSERT_TRUE(campaign->SaveArchive(path)) << campaign->GetLastArchiveError();
  auto temporaries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.Path())) {
      std::string n = e.path().filename().string();
      // Searching backwards from position 0 tests for a prefix, so only temporaries of this very
      // archive are counted.
      if (n.rfind(".study.qewx.", 0) == 0) names.push_back(n);
    }
    return names;
  };
  // Files of other names stay.
  platform::files::WriteFileAtomic(folder.File(".other.qewx.abcdefghij.tmp"), "x");
  platform::files::WriteFileAtomic(folder.File("study.qewx.bak"), "x");
  // The child may finish its save between the sighting and the kill, so the attempt is repeated
  // until a temporary is left over, at most 50 times.
  for (int attempt = 0; attempt < 50 && temporaries().empty(); ++attempt) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child saves over and over and never leaves this loop, so it cannot run on into the
      // rest of the test or the fixture's cleanup.
      for (;;) campaign->SaveArchive(path);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (temporaries().empty() && std::chrono::steady_clock::now() < deadline) {
    }
    // SIGKILL cannot be caught, so the child has no chance to remove its temporary file.
    kill(child, SIGKILL);
    int status = 0;
    // Once the child has been waited for, it can no longer add or rename files while the loop
    // condition looks at the folder.
    waitpid(child, &status, 0);
  }
  ASSERT_FALSE(temporaries().empty()) << "no save was caught before its rename";
  ASSERT_TRUE(campaign->SaveArchive(path)) << campaign->GetLastArchiveError();
  EXPECT_TRUE(temporaries().empty());
  EXPECT_TRUE(platform::files::FileExists(folder.File(".other.qewx.abcdefghij.tmp")));
  EXPECT_TRUE(platform::files::FileExists(folder.File("study.qewx.bak")));
  CCampaign loaded;
  EXPECT_TRUE(loaded.LoadArchive(path)) << loaded.GetLastArchiveError();
}

TEST_F(ArchiveTest, FailedSaveLeavesThePreviousArchiveWhole) {
  auto campaign = MakeCampaign(folder.Path());
  ASSERT_TRUE(campaign->SaveArchive(path));
  std::string before = Read(path);
  // 200 captions of 40 characters add at least 8000 bytes, far more than the 16 that the limit
  // below allows beyond the old size.
  for (int i = 0; i < 200; ++i) {
    auto version = std::make_unique<CVersion>();
    version->VersionID = 100 + i;
    version->LongCaption = std::string(40, 'x');
    campaign->AddVersion(std::move(version));
  }

  // Writes beyond a file-size limit fail: the new archive cannot be written.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error instead
  // and SaveArchive can report it.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = before.size() + 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool saved = campaign->SaveArchive(path);
  // Limit and handler are restored before any further expectation, so a failing one cannot leave
  // later tests with the small limit.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_FALSE(campaign->GetLastArchiveError().empty());
  EXPECT_EQ(Read(path), before);
  CCampaign loaded;
  EXPECT_TRUE(loaded.LoadArchive(path));
}

TEST_F(ArchiveTest, VolumeWhoseAncestorIsNotReadYetMakesTheArchiveUnreadable) {
  struct Case {
    std::int32_t inheritsFrom;
  } cases[] = {{3}, {99}};  // later wave, nowhere
  for (const auto& c : cases) {
    auto campaign = MakeCampaign(folder.Path());
    // Volume 3 comes in a later wave and volume 99 does not exist, so neither is there when volume
    // 20 needs its ancestor.
    campaign->FindVolume(20)->InheritsFromVolumeID = c.inheritsFrom;
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, Stream(*campaign, path)));
    CCampaign loaded;
    EXPECT_FALSE(loaded.LoadArchive(path));
    EXPECT_NE(loaded.GetLastArchiveError().find("volume 20 \"Spring boost\" inherits from volume " +
                                                std::to_string(c.inheritsFrom)),
              std::string::npos)
        << loaded.GetLastArchiveError();
    EXPECT_TRUE(loaded.Waves.empty());  // nothing half-linked
  }
}

TEST_F(ArchiveTest, CircularAncestorsMakeTheArchiveUnreadable) {
  auto campaign = MakeCampaign(folder.Path());
  // Each names the other, so no reading order could satisfy both; the message must speak of a
  // circle, not just of an ancestor that is not read yet.
  campaign->FindVolume(1)->InheritsFromVolumeID = 20;
  campaign->FindVolume(20)->InheritsFromVolumeID = 1;
  ASSERT_TRUE(platform::files::WriteFileAtomic(path, Stream(*campaign, path)));
  CCampaign loaded;
  EXPECT_FALSE(loaded.LoadArchive(path));
  EXPECT_NE(loaded.GetLastArchiveError().find("circle"), std::string::npos);
}

TEST_F(ArchiveTest, CampaignTheReaderWouldRefuseIsNotSaved) {
  auto campaign = MakeCampaign(folder.Path());
  ASSERT_TRUE(campaign->SaveArchive(path));
  std::string before = Read(path);
  // Made invalid only after a good save, so the test can show that the refusal leaves the file
  // byte for byte as it was.
  campaign->FindVolume(20)->InheritsFromVolumeID = 4;
  EXPECT_FALSE(campaign->SaveArchive(path));
  EXPECT_NE(campaign->GetLastArchiveError().find("volume 20"), std::string::npos);
  EXPECT_EQ(Read(path), before);
}

TEST_F(ArchiveTest, TruncatedOrMissingArchivesFailWithAReason) {
  auto campaign = MakeCampaign(folder.Path());
  ASSERT_TRUE(campaign->SaveArchive(path));
  std::string bytes = Read(path);
  // The step is more than a sixteenth of the size, which gives at most 16 cuts. 1000 bytes give a
  // step of 63 and cuts at 0, 63 and so on up to 945; the empty file is included, the whole one is
  // not.
  std::size_t step = bytes.size() / 16 + 1;
  for (std::size_t cut = 0; cut < bytes.size(); cut += step) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, bytes.substr(0, cut)));
    CCampaign loaded;
    EXPECT_FALSE(loaded.LoadArchive(path)) << cut;
    EXPECT_FALSE(loaded.GetLastArchiveError().empty()) << cut;
  }
  CCampaign loaded;
  EXPECT_FALSE(loaded.LoadArchive(folder.File("missing.qewx")));
  EXPECT_FALSE(loaded.GetLastArchiveError().empty());
}

TEST_F(ArchiveTest, TheSecondWaveIdentifierOfAWaveRecordWins) {
  auto campaign = MakeCampaign(folder.Path());
  std::string bytes = Stream(*campaign, path);
  // int32 version, the version text (0xFF 0xFFFE, length 7, 7 UTF-16 units),
  // the wave count, then the two copies of the first wave's identifier.
  const std::size_t firstID = 4 + 4 + 14 + 2;
  // The offset comes to 24, so the two copies lie at bytes 24 to 27 and 28 to 31. Checking that
  // both read 1 stops the test if the layout has moved, before the wrong bytes are patched.
  ASSERT_EQ(std::memcmp(bytes.data() + firstID, "\x01\0\0\0\x01\0\0\0", 8), 0);
  std::string first = bytes, second = bytes;
  PutInt(first, firstID, 77);
  PutInt(second, firstID + 4, 77);
  struct Case {
    const std::string* bytes;
    std::int32_t waveID;
  } cases[] = {{&first, 1}, {&second, 77}};
  for (const auto& c : cases) {
    ASSERT_TRUE(platform::files::WriteFileAtomic(path, *c.bytes));
    CCampaign loaded;
    ASSERT_TRUE(loaded.LoadArchive(path));
    EXPECT_EQ(loaded.Waves.front()->WaveID, c.waveID);
  }
}

TEST_F(ArchiveTest, StreamOrderDecidesEqualOrdersAndOrphanResponsesStayUnattached) {
  auto campaign = MakeCampaign(folder.Path());
  campaign->FindQuestion(4)->Order = campaign->FindQuestion(3)->Order;
  auto orphan = std::make_unique<CModality>();
  orphan->ModalityID = 60;
  // There is no question 600 to attach this response to; it must still load with the campaign, and
  // no question may list it.
  orphan->QuestionID = 600;
  campaign->AddModality(std::move(orphan));
  ASSERT_TRUE(campaign->SaveArchive(path));
  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(path));
  ASSERT_EQ(loaded.Questions.size(), 4u);
  EXPECT_EQ(loaded.Questions[2]->QuestionID, 4);  // the later one takes the place
  EXPECT_EQ(loaded.Questions[3]->QuestionID, 3);
  EXPECT_NE(loaded.FindModality(60), nullptr);
  for (const auto& q : loaded.Questions)
    for (const CModality* m : q->Modalities) EXPECT_NE(m->ModalityID, 60);
}

TEST_F(ArchiveTest, LargeBlocksRoundTrip) {
  CCampaign campaign;
  // Identifiers 0 to 65535 make 65536 versions, one more than 16 bits can count.
  for (int i = 0; i < 65536; ++i) {
    auto v = std::make_unique<CVersion>();
    v->VersionID = i;
    campaign.AddVersion(std::move(v));
  }
  ASSERT_TRUE(campaign.SaveArchive(path));
  // 65536 does not fit the 16-bit count: 0xFFFF, then 32 bits.
  EXPECT_NE(Read(path).find(std::string("\xFF\xFF\x00\x00\x01\x00", 6)), std::string::npos);
  CCampaign loaded;
  ASSERT_TRUE(loaded.LoadArchive(path));
  ASSERT_EQ(loaded.Versions.size(), 65536u);
  EXPECT_EQ(loaded.Versions.back()->VersionID, 65535);
}

}  // namespace
}  // namespace nuvra_wave
