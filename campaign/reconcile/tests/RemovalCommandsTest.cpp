// Unreconciling and removing volumes and removing waves, on campaigns built
// and reconciled by commands: undo gives the campaign before, redo the one
// after with the same objects.
#include <gtest/gtest.h>

#include <set>

#include "campaign/commands/MetaCmd.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

using rtest::Dump;

// Two waves of one volume each, the second inheriting from the first, both
// reconciled: wave 2 drops REGION's second response, renames REGION (a new
// question comes for it) and adds INCOME.
struct SRmCampaign {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  nuvra_wave::CVolume* v1 = nullptr;
  nuvra_wave::CVolume* v2 = nullptr;

  nuvra_wave::CWave* NewWave(const std::string& name) {
    auto command = std::make_unique<tide::CCmdNewWave>(&c, -1, name, "", nuvra_wave::SOleDate{},
                                                       nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
    tide::CCmdNewWave* raw = command.get();
    EXPECT_TRUE(rtest::Run(history, std::move(command)));
    return raw->GetNewWave();
  }
  nuvra_wave::CVolume* NewVolume(nuvra_wave::CWave* wave, const std::string& path, std::int32_t ancestor) {
    tide::SNewVolumeValues values;
    values.name = "Volume of " + wave->Name;
    values.ancestorId = ancestor;
    values.questionMethods = {0, 1, 2};
    values.responseMethods = {0, 1, 2};
    values.questionSource.SourceString = path;
    auto command = std::make_unique<tide::CCmdNewVolume>(&c, wave, values);
    tide::CCmdNewVolume* raw = command.get();
    EXPECT_TRUE(rtest::Run(history, std::move(command)));
    EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, raw->GetNewVolume(), 1033)));
    return raw->GetNewVolume();
  }
  bool ReconcileWave(nuvra_wave::CWave* wave) {
    return rtest::Run(history, std::make_unique<tide::CCmdReconcileWave>(rtest::Context(c), wave, false, false,
                                                                         nullptr, nullptr, false, false));
  }

  explicit SRmCampaign(bool reconcileSecond = true) {
    std::vector<rtest::SSrcQuestion> w1 = {rtest::Closed(10, "AGE", 3, 100), rtest::Closed(11, "REGION", 2, 110)};
    std::vector<rtest::SSrcQuestion> w2 = w1;
    w2[0].responses.push_back({103, "4", {{1033, "AGE-r4"}}, ""});
    w2[1].shortcut = "AREA";
    w2.push_back(rtest::Closed(13, "INCOME", 2, 130));
    const std::string p1 = rtest::WriteSource(folder.Path(), "w1.qes", *rtest::MakeSource({1033}, w1));
    const std::string p2 = rtest::WriteSource(folder.Path(), "w2.qes", *rtest::MakeSource({1033}, w2));
    rtest::Context(c);
    nuvra_wave::CWave* wave1 = NewWave("one");
    v1 = NewVolume(wave1, p1, -1);
    EXPECT_TRUE(ReconcileWave(wave1));
    nuvra_wave::CWave* wave2 = NewWave("two");
    v2 = NewVolume(wave2, p2, v1->VolumeID);
    if (reconcileSecond) EXPECT_TRUE(ReconcileWave(wave2));
  }
};

std::set<const void*> RmObjects(const nuvra_wave::CCampaign& c) {
  std::set<const void*> objects;
  for (const auto& q : c.Questions) objects.insert(q.get());
  for (const auto& r : c.Modalities) objects.insert(r.get());
  for (const auto& w : c.Waves) {
    objects.insert(w.get());
    for (const auto& v : w->Volumes) {
      objects.insert(v.get());
      for (const auto& m : v->QuestionMatchings) objects.insert(m.get());
      for (const auto& m : v->ModalityMatchings) objects.insert(m.get());
    }
  }
  return objects;
}

// Runs the command, undoes and redoes it twice; answers the dump after.
std::string RmRoundTrip(SRmCampaign& s, std::unique_ptr<tide::CCmdVirtual> command) {
  const std::string before = Dump(s.c);
  EXPECT_TRUE(rtest::Run(s.history, std::move(command)));
  const std::string after = Dump(s.c);
  const std::set<const void*> objects = RmObjects(s.c);
  EXPECT_NE(before, after);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(Dump(s.c), before) << "round " << round;
    EXPECT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(Dump(s.c), after) << "round " << round;
    EXPECT_EQ(RmObjects(s.c), objects) << "round " << round;
  }
  return after;
}

}  // namespace

TEST(RemovalCommands, UnreconcilingTheLastVolumeTakesOutWhatItBrought) {
  SRmCampaign s;
  ASSERT_EQ(s.v2->Status, nuvra_wave::CVolume::kStatusReconciled);
  const nuvra_wave::CQuestion* income = s.c.FindQuestionByShortcut("INCOME");
  ASSERT_NE(income, nullptr);
  const std::int32_t incomeID = income->QuestionID;
  auto command = std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v2->VolumeID, false);
  EXPECT_EQ(command->GetDescription(), "unreconcile volume");
  RmRoundTrip(s, std::move(command));
  EXPECT_EQ(s.v2->Status, nuvra_wave::CVolume::kStatusUnreconciled);
  EXPECT_FALSE(s.c.HasQuestion(incomeID));
  // Inherited matchings of the first volume are cut at it.
  for (const auto& m : s.v1->QuestionMatchings)
    if (m->QuestionID != nuvra_wave::kWaveQuestionID) EXPECT_EQ(m->EndVolumeID, s.v1->VolumeID) << m->QuestionID;
  for (const auto& m : s.v2->QuestionMatchings) EXPECT_EQ(m->QuestionID, nuvra_wave::kWaveQuestionID);
  EXPECT_TRUE(s.v2->ModalityMatchings.size() <= 1u);
}

TEST(RemovalCommands, UnreconcilingAnAncestorCopiesItsMatchingsForTheInheritor) {
  SRmCampaign s;
  const nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
  ASSERT_NE(age, nullptr);
  const std::int32_t ageID = age->QuestionID;
  ASSERT_EQ(s.v2->FindQuestionMatching(ageID), nullptr);  // inherited from the first volume
  RmRoundTrip(s, std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v1->VolumeID, false));
  // AGE is matched again in the second wave, so it stays, appearing there.
  ASSERT_TRUE(s.c.HasQuestion(ageID));
  EXPECT_EQ(s.c.FindQuestion(ageID)->AppearanceVolumeID, s.v2->VolumeID);
  const nuvra_wave::CQuestionMatching* copy = s.v2->FindQuestionMatching(ageID);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->StartVolumeID, s.v2->VolumeID);
  EXPECT_EQ(copy->VolumeID, s.v2->VolumeID);
  EXPECT_EQ(s.v1->FindQuestionMatching(ageID), nullptr);
}

TEST(RemovalCommands, UndoGivesTheVolumeItsStatusBack) {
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
    EXPECT_EQ(s.c.FindVolume(id) == nullptr, k.remove);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(s.v2->Status, k.status);
    EXPECT_EQ(Dump(s.c), before);
  }
}

TEST(RemovalCommands, RemovingAnInheritingVolumeLeavesItsAncestorsListEachTime) {
  SRmCampaign s;
  auto count = [&] {
    int n = 0;
    for (const auto* i : s.v1->Inheritors) n += i == s.v2;
    return n;
  };
  auto command = std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v2->VolumeID, false);
  EXPECT_EQ(command->GetDescription(), "remove volume");
  RmRoundTrip(s, std::move(command));
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(s.c.FindVolume(s.v2->VolumeID), nullptr);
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
  values.name = "extra";
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdNewVolume>(&s.c, wave2, values)));
  const std::string before = Dump(s.c);
  {
    std::unique_ptr<tide::CCmdVirtual> command = std::make_unique<tide::CCmdRemoveWave>(&s.c, wave2->WaveID);
    tide::CCmdVirtual* raw = command.get();
    EXPECT_FALSE(rtest::Run(s.history, std::move(command)));
    (void)raw;
  }
  tide::CCmdRemoveWave direct(&s.c, wave2->WaveID);
  tide::CallBackInfoPtr info;
  EXPECT_FALSE(direct.Execute(info));
  EXPECT_EQ(direct.GetRawErrorText(),
            "The wave 'two' contains 2 volume(s) and cannot be deleted without deleting the volumes first.");
  EXPECT_EQ(Dump(s.c), before);

  // The remove-wave composite: the volumes from the last to the first, then the wave.
  const std::string full = Dump(s.c);
  const std::set<const void*> objects = RmObjects(s.c);
  auto meta = std::make_unique<tide::CMetaCmd>(tide::IDS_REMOVE_WAVE_DESCRIPTION);
  for (int i = static_cast<int>(wave2->Volumes.size()) - 1; i >= 0; --i)
    meta->AddCommand(std::make_unique<tide::CCmdRemoveVolume>(&s.c, wave2->Volumes[i]->VolumeID, false));
  meta->AddCommand(std::make_unique<tide::CCmdRemoveWave>(&s.c, wave2->WaveID));
  ASSERT_TRUE(rtest::Run(s.history, std::move(meta)));
  ASSERT_EQ(s.c.Waves.size(), 1u);
  EXPECT_EQ(s.c.FindQuestionByShortcut("INCOME"), nullptr);
  const std::string removed = Dump(s.c);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(Dump(s.c), full);
  EXPECT_EQ(RmObjects(s.c), objects);
  ASSERT_TRUE(s.history.RedoLastCommandGroup());
  EXPECT_EQ(Dump(s.c), removed);
}

TEST(RemovalCommands, RemovingAWaveGivesBackItsDeletionsAndUndoTakesThemAgain) {
  SRmCampaign s(false);
  nuvra_wave::CWave* wave2 = s.c.Waves[1].get();
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdRemoveVolume>(&s.c, s.v2->VolumeID, false)));
  nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
  ASSERT_NE(age, nullptr);
  age->IsDeleted = 1;
  age->DeletionWaveID = wave2->WaveID;
  const std::string before = Dump(s.c);
  auto command = std::make_unique<tide::CCmdRemoveWave>(&s.c, wave2->WaveID);
  EXPECT_EQ(command->GetDescription(), "remove wave");
  RmRoundTrip(s, std::move(command));
  EXPECT_EQ(age->IsDeleted, 0);
  EXPECT_EQ(age->DeletionWaveID, nuvra_wave::kOpenEnd);
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(age->IsDeleted, 1);
  EXPECT_EQ(age->DeletionWaveID, wave2->WaveID);
  EXPECT_EQ(Dump(s.c), before);
}
