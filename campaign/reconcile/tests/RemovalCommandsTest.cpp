// Unreconciling and removing volumes and removing waves, on campaigns built
// and reconciled by commands: undo gives the campaign before, redo the one
// after with the same objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "campaign/commands/MetaCmd.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using rtest::Dump;

using SRmCampaign = rtest::SCommandCampaign;
using rtest::CampaignObjects;

// The tests look at the command's effect right after this call and some then undo once more, so it
// has to leave the command applied and last in the history.
std::string RmRoundTrip(SRmCampaign& s, std::unique_ptr<tide::CCmdVirtual> command) {
  return rtest::CommandRoundTrip(s, std::move(command));
}

}  // namespace

TEST(RemovalCommands, UnreconcilingTheLastVolumeTakesOutWhatItBrought) {
  SRmCampaign s;
  ASSERT_EQ(s.v2->Status, nuvra_wave::CVolume::kStatusReconciled);
  const nuvra_wave::CQuestion* income = s.c.FindQuestionByShortcut("INCOME");
  ASSERT_NE(income, nullptr);
  // The ID is copied first, because the question leaves the campaign with the command and is then
  // looked up by number.
  const std::int32_t incomeID = income->QuestionID;
  auto command = std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v2->VolumeID, false);
  EXPECT_EQ(command->GetDescription(), "unreconcile volume");
  RmRoundTrip(s, std::move(command));
  EXPECT_EQ(s.v2->Status, nuvra_wave::CVolume::kStatusUnreconciled);
  EXPECT_FALSE(s.c.HasQuestion(incomeID));
  // Inherited matchings of the first volume are cut at it.
  for (const auto& m : s.v1->QuestionMatchings)
    if (m->QuestionID != nuvra_wave::kWaveQuestionID) EXPECT_EQ(m->EndVolumeID, s.v1->VolumeID) << m->QuestionID;
  // The matching of the Wave question is the one kind allowed to stay in an unreconciled volume.
  for (const auto& m : s.v2->QuestionMatchings) EXPECT_EQ(m->QuestionID, nuvra_wave::kWaveQuestionID);
  EXPECT_TRUE(s.v2->ModalityMatchings.size() <= 1u);
}

// After the second wave is unreconciled, the first volume's matchings cut for
// it open again, unless a volume of a later wave inherits from it too.
TEST(RemovalCommands, ReopeningAWavesInheritanceLeavesOtherWavesAlone) {
  for (const bool laterWaveInherits : {false, true}) {
    SCOPED_TRACE(laterWaveInherits ? "a later wave inherits too" : "the wave alone inherits");
    SRmCampaign s;
    if (laterWaveInherits) {
      // The third wave's source holds AGE alone, and its volume inherits straight from the first
      // volume, beside the second one.
      const std::string path =
          rtest::WriteSource(s.folder.Path(), "w3.qes",
                             *rtest::MakeSource({1033}, {rtest::Closed(10, "AGE", 3, 100)}));
      nuvra_wave::CWave* third = s.NewWave("three");
      s.NewVolume(third, path, s.v1->VolumeID);
      ASSERT_TRUE(s.ReconcileWave(third));
    }
    const nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
    ASSERT_NE(age, nullptr);
    ASSERT_TRUE(rtest::Run(
        s.history, std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v2->VolumeID, false)));
    const nuvra_wave::CQuestionMatching* matching = s.v1->FindQuestionMatching(age->QuestionID);
    ASSERT_NE(matching, nullptr);
    // The matching must really be cut at the first volume at this point, otherwise there would be
    // nothing for the command to open again.
    ASSERT_EQ(matching->EndVolumeID, s.v1->VolumeID);
    auto reopen = std::make_unique<tide::CCmdReopenWaveInheritance>(&s.c, s.v2->WaveID);
    if (laterWaveInherits) {
      // With a later wave still inheriting, the command must succeed and yet change nothing, so
      // the dump is compared instead of the matching alone.
      const std::string before = Dump(s.c);
      ASSERT_TRUE(rtest::Run(s.history, std::move(reopen)));
      EXPECT_EQ(Dump(s.c), before);
    } else {
      RmRoundTrip(s, std::move(reopen));
      // The same matching object is read again: its end moves from the first volume back to the
      // open end, and the response matchings of AGE must follow it.
      EXPECT_EQ(matching->EndVolumeID, nuvra_wave::kOpenEnd);
      for (const auto& m : s.v1->ModalityMatchings)
        if (m->QuestionID == age->QuestionID) EXPECT_EQ(m->EndVolumeID, nuvra_wave::kOpenEnd);
    }
  }
}

TEST(RemovalCommands, UnreconcilingAnAncestorCopiesItsMatchingsForTheInheritor) {
  SRmCampaign s;
  const nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
  ASSERT_NE(age, nullptr);
  const std::int32_t ageID = age->QuestionID;
  // The second volume has no matching of its own for AGE before the command, so the one found
  // afterwards can only have been made by it.
  ASSERT_EQ(s.v2->FindQuestionMatching(ageID), nullptr);  // inherited from the first volume
  RmRoundTrip(s, std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v1->VolumeID, false));
  // AGE is matched again in the second wave, so it stays, appearing there.
  ASSERT_TRUE(s.c.HasQuestion(ageID));
  // AGE first appeared in the volume being unreconciled. Its appearance has to move to the second
  // volume, the earliest one that still matches it.
  EXPECT_EQ(s.c.FindQuestion(ageID)->AppearanceVolumeID, s.v2->VolumeID);
  const nuvra_wave::CQuestionMatching* copy = s.v2->FindQuestionMatching(ageID);
  ASSERT_NE(copy, nullptr);
  // The copy starts at the inheritor and not at the ancestor it was copied from, whose own
  // matching is gone.
  EXPECT_EQ(copy->StartVolumeID, s.v2->VolumeID);
  EXPECT_EQ(copy->VolumeID, s.v2->VolumeID);
  EXPECT_EQ(s.v1->FindQuestionMatching(ageID), nullptr);
}

TEST(RemovalCommands, UndoGivesTheVolumeItsStatusBack) {
  // Crosses both commands with both starting states, so that undo cannot pass by setting one fixed
  // status: a volume that was unreconciled must come back unreconciled.
  struct SCase {
    bool reconcileSecond;
    bool remove;
    std::int32_t status;
  } cases[] = {
      {true, false, nuvra_wave::CVolume::kStatusReconciled},
      {true, true, nuvra_wave::CVolume::kStatusReconciled},
      {false, false, nuvra_wave::CVolume::kStatusUnreconciled},
      {false, true, nuvra_wave::CVolume::kStatusUnreconciled},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(std::string(k.remove ? "remove" : "unreconcile") + (k.reconcileSecond ? " reconciled" : " unreconciled"));
    SRmCampaign s(k.reconcileSecond);
    ASSERT_EQ(s.v2->Status, k.status);
    const std::int32_t id = s.v2->VolumeID;
    std::unique_ptr<tide::CCmdVirtual> command;
    if (k.remove) command = std::make_unique<tide::CCmdRemoveVolume>(&s.c, id, false);
    else command = std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, id, false);
    const std::string before = Dump(s.c);
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    // One comparison covers both commands: the volume must be gone after a removal and still be
    // found after unreconciling.
    EXPECT_EQ(s.c.FindVolume(id) == nullptr, k.remove);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    // Read through the pointer taken before the command, which holds only if undo puts the same
    // volume object back.
    EXPECT_EQ(s.v2->Status, k.status);
    EXPECT_EQ(Dump(s.c), before);
  }
}

TEST(RemovalCommands, RemovingAnInheritingVolumeLeavesItsAncestorsListEachTime) {
  SRmCampaign s;
  // Counts the occurrences instead of asking whether there is one, so an undo that added the
  // volume to the list twice would show as 2.
  auto count = [&] {
    int n = 0;
    for (const auto* i : s.v1->Inheritors) n += i == s.v2;
    return n;
  };
  auto command = std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v2->VolumeID, false);
  EXPECT_EQ(command->GetDescription(), "remove volume");
  RmRoundTrip(s, std::move(command));
  EXPECT_EQ(count(), 0);
  // The removed volume is still read through s.v2: the object outlives its place in the campaign,
  // since undo has to bring that same object back.
  EXPECT_EQ(s.c.FindVolume(s.v2->VolumeID), nullptr);
  // Two rounds, because an entry left behind or added once too often may show only when undo and
  // redo are repeated.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(s.v2->Ancestor, s.v1);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(count(), 0);
  }
}

TEST(RemovalCommands, RemovingTheFirstVolumeMakesItsInheritorARoot) {
  SRmCampaign s;
  RmRoundTrip(s, std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v1->VolumeID, false));
  // The inheritor is not removed with its ancestor; it loses the link and stands alone. Undo must
  // restore both forms of the link, the pointer and the ID.
  EXPECT_TRUE(s.v2->IsRoot());
  EXPECT_EQ(s.v2->Ancestor, nullptr);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.v2->Ancestor, s.v1);
  EXPECT_EQ(s.v2->InheritsFromVolumeID, s.v1->VolumeID);
}

TEST(RemovalCommands, AWaveGoesOnlyWhenEmpty) {
  SRmCampaign s;
  nuvra_wave::CWave* wave2 = s.c.Waves[1].get();
  // A second volume in the wave: the message names the wave and the count.
  tide::SNewVolumeValues values;
  // Only the name is set, as this volume is there to bring the wave to two volumes, the count
  // expected in the message.
  values.name = "extra";
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdNewVolume>(&s.c, wave2, values)));
  const std::string before = Dump(s.c);
  {
    // First through the history, as a user's command would go: the refusal must come back as
    // false.
    std::unique_ptr<tide::CCmdVirtual> command = std::make_unique<tide::CCmdRemoveWave>(&s.c, wave2->WaveID);
    tide::CCmdVirtual* raw = command.get();
    EXPECT_FALSE(rtest::Run(s.history, std::move(command)));
    (void)raw;
  }
  // The command above was handed over to Run, so a second one is executed directly to read its
  // error text.
  tide::CCmdRemoveWave direct(&s.c, wave2->WaveID);
  tide::CallBackInfoPtr info;
  EXPECT_FALSE(direct.Execute(info));
  EXPECT_EQ(direct.GetRawErrorText(),
            "The wave 'two' contains 2 volume(s) and cannot be deleted without deleting the volumes first.");
  // Neither refused attempt may leave a trace in the campaign.
  EXPECT_EQ(Dump(s.c), before);

  // The remove-wave composite: the volumes from the last to the first, then the wave.
  const std::string full = Dump(s.c);
  // The addresses of the campaign's objects. Finding the same set after undo shows that the
  // original objects came back and not equal copies, which a dump could not tell apart.
  const std::set<const void*> objects = CampaignObjects(s.c);
  auto meta = std::make_unique<tide::CMetaCmd>(tide::IDS_REMOVE_WAVE_DESCRIPTION);
  // The IDs are read here, while the list is still whole; nothing runs until the composite does.
  // With two volumes the commands remove index 1, then index 0. The counter is signed so that the
  // loop can end below zero.
  for (int i = static_cast<int>(wave2->Volumes.size()) - 1; i >= 0; --i)
    meta->AddCommand(std::make_unique<tide::CCmdRemoveVolume>(&s.c, wave2->Volumes[i]->VolumeID, false));
  // Has to be the last command, since a wave that still holds a volume is refused.
  meta->AddCommand(std::make_unique<tide::CCmdRemoveWave>(&s.c, wave2->WaveID));
  ASSERT_TRUE(rtest::Run(s.history, std::move(meta)));
  ASSERT_EQ(s.c.Waves.size(), 1u);
  EXPECT_EQ(s.c.FindQuestionByShortcut("INCOME"), nullptr);
  const std::string removed = Dump(s.c);
  // A single undo takes back the whole composite, both volumes and the wave.
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(Dump(s.c), full);
  EXPECT_EQ(CampaignObjects(s.c), objects);
  ASSERT_TRUE(s.history.RedoLastCommandGroup());
  EXPECT_EQ(Dump(s.c), removed);
}

TEST(RemovalCommands, RemovingAWaveGivesBackItsDeletionsAndUndoTakesThemAgain) {
  SRmCampaign s(false);
  nuvra_wave::CWave* wave2 = s.c.Waves[1].get();
  // The wave must be empty before it can be removed, so its volume goes first in a step of its
  // own.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v2->VolumeID, false)));
  nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
  ASSERT_NE(age, nullptr);
  // The deletion is written straight into the question, outside the history. The dump is therefore
  // taken after it, and undoing the wave's removal must come back to this state.
  age->IsDeleted = 1;
  age->DeletionWaveID = wave2->WaveID;
  const std::string before = Dump(s.c);
  auto command = std::make_unique<tide::CCmdRemoveWave>(&s.c, wave2->WaveID);
  EXPECT_EQ(command->GetDescription(), "remove wave");
  RmRoundTrip(s, std::move(command));
  // A question deleted in the removed wave is live again, with its deletion wave back at the open
  // end, as that wave no longer exists.
  EXPECT_EQ(age->IsDeleted, 0);
  EXPECT_EQ(age->DeletionWaveID, nuvra_wave::kOpenEnd);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(age->IsDeleted, 1);
  EXPECT_EQ(age->DeletionWaveID, wave2->WaveID);
  EXPECT_EQ(Dump(s.c), before);
}

// Each removal leaves a campaign its open file takes: no question or response
// appears in a volume that is gone, the Wave question included.
TEST(RemovalCommands, RemovedVolumesLeaveASavableCampaign) {
  struct SCase {
    const char* name;
    bool firstThenSecond;
    bool sameWave;  // a second volume in the first wave takes the second wave's place
    bool thirdWave;
  } cases[] = {{"volume 1 then volume 2", true, false, false},
               {"volume 2 then volume 1", false, false, false},
               {"three waves: volume 1 then volume 2", true, false, true},
               {"three waves: volume 2 then volume 1", false, false, true},
               {"one wave: volume 1 then volume 2", true, true, false},
               {"one wave: volume 2 then volume 1", false, true, false}};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    SRmCampaign s;
    // Empties and removes the second wave, then reads its source into the first wave as a root
    // volume. s.v2 is pointed at the new volume, so the steps below work for every case.
    if (k.sameWave) {
      ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v2->VolumeID, false)));
      ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdRemoveWave>(&s.c, s.c.Waves[1]->WaveID)));
      s.v2 = s.NewVolume(s.c.Waves[0].get(), s.folder.Path() + "/w2.qes", -1);
      ASSERT_TRUE(s.ReconcileWave(s.c.Waves[0].get()));
    }
    // The third wave reads the same source as the second and inherits from it, so a volume remains
    // after both removals and questions have somewhere left to appear.
    if (k.thirdWave) {
      nuvra_wave::CWave* wave3 = s.NewWave("three");
      s.NewVolume(wave3, s.folder.Path() + "/w2.qes", s.v2->VolumeID);
      ASSERT_TRUE(s.ReconcileWave(wave3));
    }
    const std::string path = s.folder.Path() + "/campaign.vad";
    const std::string fresh = s.folder.Path() + "/fresh.vad";
    // The file is written before any removal, so the later saves go to a file that still holds the
    // volumes being taken out.
    vadtest::CreateCampaignFile(path, s.c);
    nuvra_wave::CVolume* first = k.firstThenSecond ? s.v1 : s.v2;
    nuvra_wave::CVolume* second = k.firstThenSecond ? s.v2 : s.v1;
    // Both IDs are copied now, because the checks need them after the volumes have left the
    // campaign.
    const std::int32_t firstID = first->VolumeID, secondID = second->VolumeID;
    ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdRemoveVolume>(&s.c, firstID, false)));
    // Questions that outlive the volume must have moved their appearance to another one; the
    // shortcut names any that did not.
    for (const auto& q : s.c.Questions) EXPECT_NE(q->AppearanceVolumeID, firstID) << q->Shortcut;
    rtest::ExpectSavedInPlace(s.c, path, fresh);

    ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdRemoveVolume>(&s.c, secondID, false)));
    // The first volume's ID is checked again, as the second removal moves appearances too and must
    // not send one back to a volume already gone.
    for (const auto& q : s.c.Questions)
      EXPECT_TRUE(q->AppearanceVolumeID != firstID && q->AppearanceVolumeID != secondID) << q->Shortcut;
    rtest::ExpectSavedInPlace(s.c, path, fresh);
  }
}

namespace {

// The first line where two dumps part, each side's.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // Reads both dumps in step and returns the first pair of lines that differ. Comparing more with
  // other also catches a dump that ends early: "a, b" against "a" differs in the second round.
  // "same" is returned only when both end together.
  std::istringstream x(a), y(b);
  std::string p, q;
  while (true) {
    const bool more = static_cast<bool>(std::getline(x, p)), other = static_cast<bool>(std::getline(y, q));
    if (!more && !other) return "same";
    if (p != q || more != other) return "before: " + p + "\nafter undo: " + q;
  }
}

// A campaign file as Python's sqlite3 dumps it, every row of every table.
std::string SqliteDump(const std::string& path) {
  const std::string out = path + ".dump";
  // The Python program stands in single quotes for the shell, so it uses double quotes inside.
  // Errors go to the same file as the dump, where a failing test can show them.
  const std::string command = "python3 -c 'import sqlite3, sys; "
                              "print(\"\\n\".join(sqlite3.connect(sys.argv[1]).iterdump()))' '" +
                              path + "' > '" + out + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << path;
  std::ifstream in(out);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

// Unreconcile Volume and Remove Wave (its volume, then the wave, one step),
// each undone after a redo: the campaign saved then is the one saved before,
// row for row.
TEST(RemovalCommands, UndoGivesBackTheSavedCampaignRowForRow) {
  for (const bool removeWave : {false, true}) {
    SCOPED_TRACE(removeWave ? "remove wave" : "unreconcile volume");
    SRmCampaign s;
    // Two separate files, so the campaign before and after can be dumped the same way and
    // compared.
    const std::string before = s.folder.File("before.vad"), after = s.folder.File("after.vad");
    rtest::CreateCampaignFileFromTemplate(before, s.c);
    std::unique_ptr<tide::CCmdVirtual> command;
    if (removeWave) {
      nuvra_wave::CWave* wave = s.c.Waves[1].get();
      auto meta = std::make_unique<tide::CMetaRemoveWaveCmd>(tide::IDS_REMOVE_WAVE_DESCRIPTION, wave);
      // The volume is removed first and the wave second, both in one composite, so each undo and
      // redo below moves them together.
      meta->AddCommand(std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v2->VolumeID, false));
      meta->AddCommand(std::make_unique<tide::CCmdRemoveWave>(&s.c, wave->WaveID));
      command = std::move(meta);
    } else {
      command = std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v2->VolumeID, false);
    }
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    // Undo, redo, undo: the second undo starts from the state that redo made, not from the one the
    // first run left, and the campaign ends up undone.
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    rtest::CreateCampaignFileFromTemplate(after, s.c);
    const std::string dump = SqliteDump(before);
    // Guards the comparison below: two empty dumps, or two identical error messages, would
    // otherwise count as equal.
    EXPECT_NE(dump.find("INSERT INTO"), std::string::npos) << dump.substr(0, 400);
    const std::string undone = SqliteDump(after);
    // Compared as a plain condition, so a failure prints the first differing line and not two
    // whole dumps.
    EXPECT_TRUE(undone == dump) << FirstDifference(dump, undone);
  }
}
