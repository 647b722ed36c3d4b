// New waves (appended and inserted), new volumes, the group placeholders,
// the Wave question kept in step with the waves, and the reconcile
// composite taking back its members when the run fails.
#include <gtest/gtest.h>

#include "campaign/commands/MetaCommands.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/RuleCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Builds the command without running it. Order -1 appends the wave; another value inserts it at
// that place, so passing the order of an existing wave puts the new one before it. The three dates
// are left empty.
std::unique_ptr<tide::CCmdNewWave> WcNewWave(nuvra_wave::CCampaign& c, std::int32_t order,
                                             const std::string& name) {
  return std::make_unique<tide::CCmdNewWave>(&c, order, name, "", nuvra_wave::SOleDate{},
                                             nuvra_wave::SOleDate{}, nuvra_wave::SOleDate{});
}

// Runs the new volume command and returns its volume, or null when the command fails. An ancestor
// of -1 gives a volume that stands alone. mainFlag can only turn the main mark on; false keeps
// what the command chose. The mark is set outside the history, so undo does not know about it.
nuvra_wave::CVolume* WcNewVolume(tide::CCommandHistory& history, nuvra_wave::CCampaign& c,
                                 nuvra_wave::CWave* wave, std::int32_t ancestor, bool mainFlag = false) {
  tide::SNewVolumeValues values;
  values.name = "v";
  values.ancestorId = ancestor;
  auto command = std::make_unique<tide::CCmdNewVolume>(&c, wave, values);
  // The pointer is taken before the command is moved away. After a successful run the history
  // keeps the command, so the new volume can still be asked for.
  tide::CCmdNewVolume* raw = command.get();
  if (!rtest::Run(history, std::move(command))) return nullptr;
  raw->GetNewVolume()->IsMainVolume = mainFlag ? 1 : raw->GetNewVolume()->IsMainVolume;
  return raw->GetNewVolume();
}

}  // namespace

TEST(WaveCommands, NewWavesTakeTheNextNumbersAndUndo) {
  nuvra_wave::CCampaign c;
  rtest::Context(c);  // registers the strings
  tide::CCommandHistory history;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "w" + std::to_string(i))));
  // Three appended waves have taken 1 to 3, so the fourth must get 4 both as order and as id.
  EXPECT_EQ(c.MaxWaveOrder, 3);
  auto command = WcNewWave(c, -1, "fourth");
  tide::CCmdNewWave* raw = command.get();
  EXPECT_EQ(raw->GetDescription(), "new wave");
  ASSERT_TRUE(rtest::Run(history, std::move(command)));
  nuvra_wave::CWave* wave = raw->GetNewWave();
  EXPECT_EQ(wave->WaveOrder, 4);
  EXPECT_EQ(wave->WaveID, 4);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(c.Waves.size(), 3u);
  ASSERT_TRUE(history.RedoLastCommandGroup());
  // Redo has to put back the very same wave object, not a copy, because other pointers to it may
  // still be in use. The command therefore keeps the wave alive while it is undone.
  EXPECT_EQ(c.Waves.back().get(), wave);
  EXPECT_EQ(wave->WaveOrder, 4);
  EXPECT_EQ(wave->WaveID, 4);
}

// Volume v in the second wave inherits the matchings of a in the first. A wave inserted between
// them breaks that chain, so v must receive its own matchings and those of a must end at a.
TEST(WaveCommands, AWaveInsertedBeforeAnInheritingVolumeCutsTheLink) {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "one")));
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "two")));
  nuvra_wave::CVolume* a = WcNewVolume(history, c, c.Waves[0].get(), -1);
  nuvra_wave::CVolume* v = WcNewVolume(history, c, c.Waves[1].get(), a->VolumeID);
  ASSERT_TRUE(a && v);
  EXPECT_EQ(v->Ancestor, a);
  auto q = tide::NewCampaignQuestion(c, nullptr, "Q", -1);
  q->QuestionID = 40;
  nuvra_wave::CQuestion* question = q.get();
  c.AddQuestion(std::move(q));
  a->AddQuestionMatching(tide::NewQuestionMatching(40, "7", *a));
  // Id 1 is the Wave question and "-1" its source id. It is added to show that the cut treats it
  // differently from question 40.
  a->AddQuestionMatching(tide::NewQuestionMatching(1, "-1", *a));
  a->AddModalityMatching(tide::NewModalityMatching(400, "70", *a, *question));
  // The question and the matchings were added directly, not by commands, so the dump must follow
  // them; undo cannot take them away.
  const std::string before = rtest::Dump(c);
  // The second wave has order 2, so the new one takes 2 and becomes Waves[1], pushing the old one
  // back.
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, c.Waves[1]->WaveOrder, "between")));
  EXPECT_EQ(v->Ancestor, nullptr);
  // A volume without an ancestor names itself as the one it inherits from.
  EXPECT_EQ(v->InheritsFromVolumeID, v->VolumeID);
  EXPECT_TRUE(a->Inheritors.empty());
  ASSERT_NE(v->FindQuestionMatching(40), nullptr);
  // The matching of v starts at v, and the one of a below is closed at a. Together they cover the
  // same volumes as the single open matching did before.
  EXPECT_EQ(v->FindQuestionMatching(40)->StartVolumeID, v->VolumeID);
  EXPECT_EQ(v->FindQuestionMatching(1), nullptr);  // the Wave question is left alone
  EXPECT_EQ(a->FindQuestionMatching(40)->EndVolumeID, a->VolumeID);
  EXPECT_EQ(a->FindQuestionMatching(1)->EndVolumeID, nuvra_wave::kOpenEnd);
  EXPECT_EQ(a->FindModalityMatching(400)->EndVolumeID, a->VolumeID);
  EXPECT_EQ(c.Waves[1]->Name, "between");
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(c), before);
  // A second round of redo and undo shows that the command can be repeated and does not use up its
  // saved state the first time.
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(v->Ancestor, nullptr);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(c), before);
}

TEST(WaveCommands, NewVolumesInheritOrStandAlone) {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "one")));
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "two")));
  nuvra_wave::CVolume* root = WcNewVolume(history, c, c.Waves[0].get(), -1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->InheritsFromVolumeID, root->VolumeID);
  // The first volume of a wave becomes its main volume; the next one, below, does not.
  EXPECT_EQ(root->IsMainVolume, 1);
  nuvra_wave::CVolume* second = WcNewVolume(history, c, c.Waves[0].get(), -1);
  EXPECT_EQ(second->IsMainVolume, 0);
  nuvra_wave::CVolume* child = WcNewVolume(history, c, c.Waves[1].get(), root->VolumeID);
  EXPECT_EQ(child->Ancestor, root);
  ASSERT_EQ(root->Inheritors.size(), 1u);
  // Only the child is undone, which must also remove it from the inheritors of root; root itself
  // stays.
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_TRUE(root->Inheritors.empty());
  EXPECT_TRUE(c.Waves[1]->Volumes.empty());
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(c.Waves[1]->Volumes[0].get(), child);
  EXPECT_EQ(root->Inheritors[0], child);
  // A getter that finds no wave fails with its text.
  auto orphan = std::make_unique<tide::CCmdNewVolume>(
      &c, [](tide::CCmdVirtual&) -> nuvra_wave::CWave* { return nullptr; }, tide::SNewVolumeValues{});
  tide::CCmdNewVolume* raw = orphan.get();
  std::unique_ptr<tide::CCmdVirtual> owned = std::move(orphan);
  std::unique_ptr<tide::CPostExecuteDelegatesBase> d;
  std::unique_ptr<tide::SPreCommandCallbacks> p;
  std::unique_ptr<tide::SViewSelection> v;
  // The history is called directly instead of through the helper so that the failed command stays
  // reachable: its error text is read through raw afterwards.
  EXPECT_FALSE(history.ExecuteAndRecordCommand(owned, d, p, v));
  EXPECT_EQ(raw->GetErrorText(), "Unable to retrieve the wave.");
}

TEST(WaveCommands, TheWaveQuestionFollowsTheWaves) {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  // A question that is there first, so the test can tell that the Wave question is put in front
  // and not just appended.
  auto other = tide::NewCampaignQuestion(c, nullptr, "OTHER", -1);
  other->QuestionID = 40;
  c.AddQuestion(std::move(other));
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "Spring")));
  nuvra_wave::CVolume* a = WcNewVolume(history, c, c.Waves[0].get(), -1);
  const std::string before = rtest::Dump(c);
  ASSERT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, a, 1033)));
  nuvra_wave::CQuestion* wave = c.FindQuestion(1);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(c.Questions[0].get(), wave);
  EXPECT_EQ(wave->Shortcut, "Wave");
  ASSERT_EQ(wave->Modalities.size(), 1u);
  EXPECT_EQ(wave->Modalities[0]->ModalityOrder, 1);
  // The response takes its caption from the name of the wave, in the language given to the
  // command.
  EXPECT_EQ(wave->Modalities[0]->GetShortCaption(1033), "Spring");
  // The Wave question has no counterpart in a source, so question and response are both matched to
  // "-1".
  EXPECT_EQ(a->FindQuestionMatching(1)->SourceID, "-1");
  EXPECT_EQ(a->FindModalityMatching(wave->Modalities[0]->ModalityID)->ModalitySourceID, "-1");
  const std::string after = rtest::Dump(c);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(c.FindQuestion(1), nullptr);
  EXPECT_TRUE(a->QuestionMatchings.empty());
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(c), after);
  // The pointer from before the undo must be valid again, so redo brings back the same question
  // object.
  EXPECT_EQ(c.FindQuestion(1), wave);

  // A second volume of the wave adds nothing.
  nuvra_wave::CVolume* b = WcNewVolume(history, c, c.Waves[0].get(), -1);
  ASSERT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, b, 1033)));
  EXPECT_EQ(wave->Modalities.size(), 1u);
  // The command still succeeds, but the response belongs to the wave and already exists through
  // volume a, so b gets no matching.
  EXPECT_TRUE(b->QuestionMatchings.empty());

  // A wave put in front of all: its first volume becomes the appearance.
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, 0, "Winter")));
  nuvra_wave::CVolume* w = WcNewVolume(history, c, c.Waves[0].get(), -1);
  ASSERT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdAddVolAnalyseMatching>(&c, w, 1033)));
  EXPECT_EQ(wave->AppearanceVolumeID, w->VolumeID);
  ASSERT_EQ(wave->Modalities.size(), 2u);
  // The response of the new front wave gets 1 and the one of Spring moves from 1 to 2. The loop
  // goes by appearance volume, so it does not depend on how the responses are stored.
  for (const nuvra_wave::CModality* r : wave->Modalities)
    EXPECT_EQ(r->ModalityOrder, r->AppearanceVolumeID == w->VolumeID ? 1 : 2);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  // The earlier appearance has to be restored too, not just the added response removed.
  EXPECT_EQ(wave->AppearanceVolumeID, a->VolumeID);
  (void)before;
}

// The response of a main volume gets the place of its wave. The empty W2 still uses up number 2,
// so C ends at 3, and A, which is not the main volume of W1, keeps the order it had.
TEST(WaveCommands, ResponseOrderFollowsTheMainVolumes) {
  // W1 (A, B with B main), W2 (no volume), W3 (C).
  nuvra_wave::CCampaign c;
  nuvra_wave::CVolume& a = rtest::AddVolume(c, 1, 1, 1, {}, {});
  nuvra_wave::CVolume& b = rtest::AddVolume(c, 1, 2, 2, {}, {});
  b.IsMainVolume = 1;
  auto w2 = std::make_unique<nuvra_wave::CWave>();
  w2->WaveID = 2;
  w2->WaveOrder = 2;
  c.AddWave(std::move(w2));
  nuvra_wave::CVolume& cv = rtest::AddVolume(c, 3, 3, 3, {}, {});
  c.CreateWaveQuestion(1, "Wave", 1033);
  nuvra_wave::CModality* ra = c.CreateWaveModality(a, "a", 1033);
  nuvra_wave::CModality* rb = c.CreateWaveModality(b, "b", 1033);
  nuvra_wave::CModality* rc = c.CreateWaveModality(cv, "c", 1033);
  // Start values outside 1 to 3 make it visible which responses the command has changed.
  ra->ModalityOrder = 7;
  rb->ModalityOrder = 8;
  rc->ModalityOrder = 9;
  tide::CCommandHistory history;
  ASSERT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdCorrectWaveModalityOrder>(&c)));
  EXPECT_EQ(rb->ModalityOrder, 1);
  EXPECT_EQ(rc->ModalityOrder, 3);
  EXPECT_EQ(ra->ModalityOrder, 7);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  EXPECT_EQ(rb->ModalityOrder, 8);
  ASSERT_TRUE(history.RedoLastCommandGroup());
  EXPECT_EQ(rb->ModalityOrder, 1);
  nuvra_wave::CCampaign none;
  // Without waves and without a Wave question there is nothing to order, and that counts as
  // success.
  EXPECT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdCorrectWaveModalityOrder>(&none)));
}

// One volume has a readable source and the other does not. The failure of the second must take
// back everything the composite did, including work on the good volume and the member that ran
// earlier.
TEST(WaveCommands, TheReconcileCompositeTakesBackItsMembers) {
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  rtest::AddCampaignLanguage(c, 1033, true);
  tide::CCommandHistory history;
  ASSERT_TRUE(rtest::Run(history, WcNewWave(c, -1, "one")));
  nuvra_wave::CVolume* good = WcNewVolume(history, c, c.Waves[0].get(), -1);
  good->QuestionMatchingMethods = {1};
  // The source is handed over in memory, so this volume needs no file on disk.
  good->SourceQuestionnaire = rtest::MakeSource({1033}, {rtest::Closed(10, "A", 2, 100)});
  nuvra_wave::CVolume* bad = WcNewVolume(history, c, c.Waves[0].get(), -1);
  // Nothing writes this file, which is what makes the reconciling fail.
  bad->MetaData.SourceString = folder.File("none.qes");
  const std::string before = rtest::Dump(c);
  auto composite = std::make_unique<tide::CMetaReconcileWaveCmd>(tide::IDS_RECONCILE_WAVE_DESCRIPTION,
                                                                 c.Waves[0].get());
  // This member runs before the failing one, so the composite has something to take back.
  composite->AddCommand(std::make_unique<tide::CCmdPrepDefLang>(&c));
  composite->AddCommand(std::make_unique<tide::CCmdReconcileWave>(rtest::Context(c), c.Waves[0].get(), false,
                                                                  false, nullptr, nullptr, false, false));
  std::unique_ptr<tide::CCmdVirtual> owned = std::move(composite);
  std::unique_ptr<tide::CPostExecuteDelegatesBase> d;
  std::unique_ptr<tide::SPreCommandCallbacks> p;
  std::unique_ptr<tide::SViewSelection> v;
  EXPECT_FALSE(history.ExecuteAndRecordCommand(owned, d, p, v));
  EXPECT_EQ(rtest::Dump(c), before);
  // The good volume must not stay reconciled when its wave failed as a whole.
  EXPECT_EQ(good->Status, 0);
  // With a readable second source the same composite goes through.
  bad->SourceQuestionnaire = rtest::MakeSource({1033}, {rtest::Closed(11, "B", 1, 110)});
  auto again = std::make_unique<tide::CMetaReconcileWaveCmd>(tide::IDS_RECONCILE_WAVE_DESCRIPTION,
                                                             c.Waves[0].get());
  // The two members are in the opposite order this time, so undo has to work with either sequence.
  again->AddCommand(std::make_unique<tide::CCmdReconcileWave>(rtest::Context(c), c.Waves[0].get(), false,
                                                              false, nullptr, nullptr, false, false));
  again->AddCommand(std::make_unique<tide::CCmdPrepDefLang>(&c));
  ASSERT_TRUE(rtest::Run(history, std::move(again)));
  EXPECT_EQ(bad->Status, 2);
  ASSERT_TRUE(history.UndoLastCommandGroup());
  // The source was given to the second volume after this dump was taken and outside the history,
  // so the comparison relies on the dump leaving loaded sources out.
  EXPECT_EQ(rtest::Dump(c), before);
}
