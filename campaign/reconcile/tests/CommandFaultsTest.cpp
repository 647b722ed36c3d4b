// Faults the seeded command sequences found, each on the campaign built and
// reconciled by commands: undo gives the campaign before, redo the one after.
#include <gtest/gtest.h>

#include "campaign/model/CampaignRecords.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/MatchCreationCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/RemovalCommands.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "nuvcmn/Modalite.h"

namespace {

nuvra_wave::CModality* FaultResponse(rtest::SCommandCampaign& s, const char* question, std::size_t i) {
  return s.c.FindQuestionByShortcut(question)->Modalities[i];
}

}  // namespace

// AGE's fourth response is matched in the second volume only. Folding the
// first response into it in the first volume would let the second volume
// see two matchings of it: the new one ends at the first volume.
TEST(CommandFaults, AFoldedDuplicateEndsWhereAnInheritorHoldsItsOwn) {
  rtest::SCommandCampaign s;
  nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
  nuvra_wave::CModality* kept = nullptr;
  for (nuvra_wave::CModality* r : age->Modalities)
    if (s.v2->FindModalityMatching(r->ModalityID) && !s.v1->FindModalityMatching(r->ModalityID)) kept = r;
  ASSERT_NE(kept, nullptr);
  nuvra_wave::CModality* duplicate = age->Modalities[0];
  rtest::CommandRoundTrip(s, std::make_unique<tide::CCmdRemoveDuplicateModality>(&s.c, s.c.Waves[0].get(), s.v1, age,
                                                                                kept, duplicate));
  const nuvra_wave::CModalityMatching* made = s.v1->FindModalityMatching(kept->ModalityID);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->EndVolumeID, s.v1->VolumeID);
  int seen = 0;
  for (const auto& m : s.v2->ModalityMatchings) seen += m->ModalityID == kept->ModalityID;
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(s.v2->FindModalityMatchingAt(kept->ModalityID, s.v2->VolumeID), s.v2->FindModalityMatching(kept->ModalityID));
}

// Merging a pair already merged, then undoing: the earlier merging stays
// where it was and the command's own one goes.
TEST(CommandFaults, AMergesUndoTakesOutItsOwnMerging) {
  rtest::SCommandCampaign s;
  nuvra_wave::CModality* a = FaultResponse(s, "AGE", 0);
  nuvra_wave::CModality* b = FaultResponse(s, "AGE", 1);
  nuvra_wave::CModality* c = FaultResponse(s, "REGION", 0);
  nuvra_wave::CModality* d = FaultResponse(s, "REGION", 1);
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdMergeModalities>(&s.c, s.v2, a, b)));
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdMergeModalities>(&s.c, s.v2, c, d)));
  const nuvra_wave::CModalityMerging* first = s.c.ModalityMergings[0].get();
  rtest::CommandRoundTrip(s, std::make_unique<tide::CCmdMergeModalities>(&s.c, s.v2, a, b));
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  ASSERT_EQ(s.c.ModalityMergings.size(), 2u);
  EXPECT_EQ(s.c.ModalityMergings[0].get(), first);
}

// Unreconciling a volume takes its mergings out; undo puts them back in
// their place among the others.
TEST(CommandFaults, UnreconcilingGivesTheMergingsBackInTheirSequence) {
  rtest::SCommandCampaign s;
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdMergeModalities>(&s.c, s.v1, FaultResponse(s, "AGE", 0),
                                                                                 FaultResponse(s, "AGE", 1))));
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdMergeModalities>(
                                        &s.c, s.v2, FaultResponse(s, "REGION", 0), FaultResponse(s, "REGION", 1))));
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdMergeModalities>(&s.c, s.v1, FaultResponse(s, "AGE", 1),
                                                                                 FaultResponse(s, "AGE", 2))));
  rtest::CommandRoundTrip(s, std::make_unique<tide::CCmdUnreconcileVolume>(&s.c, s.v1->VolumeID, false));
}

// The orderings by the sources raise the highest orders; undo gives them back.
TEST(CommandFaults, OrderingsGiveTheHighestOrdersBack) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    rtest::SCommandCampaign s;
    nuvra_wave::CWave* wave = s.c.Waves[1].get();
    // Orders far below what the ordering writes.
    for (const auto& q : s.c.Questions) {
      q->MaxModalityOrder = 0;
    }
    s.c.MaxOrder = 0;
    std::unique_ptr<tide::CCmdVirtual> command;
    if (kind == 0) command = std::make_unique<tide::CCmdOrderCampaignQuestions>(&s.c, wave);
    if (kind == 1) command = std::make_unique<tide::CCmdOrderCampaignModalities>(&s.c, wave);
    if (kind == 2) command = std::make_unique<tide::CCmdReorderQuesModalities>(&s.c, wave, s.c.FindQuestionByShortcut("AGE"));
    const std::string before = rtest::Dump(s.c);
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), before);
    for (const auto& q : s.c.Questions) EXPECT_EQ(q->MaxModalityOrder, 0);
    EXPECT_EQ(s.c.MaxOrder, 0);
  }
}

// A question whose highest response order lags behind its responses: the
// response a question matching makes moves the one it goes before, and undo
// puts that order back.
TEST(CommandFaults, AQuestionMatchingsUndoGivesTheMovedOrdersBack) {
  rtest::SCommandCampaign s(false);
  ASSERT_TRUE(tide::ReadVolumeSourceIfEmpty(*s.v2, 1, 1033));
  const CQuestion* income = nullptr;
  ASSERT_TRUE(s.v2->SourceQuestionnaire->FindQuestionById(13, income));
  auto newQuestion = std::make_unique<tide::CCmdNewQuestion>(&s.c, s.v2, income);
  tide::CCmdNewQuestion* made = newQuestion.get();
  ASSERT_TRUE(rtest::Run(s.history, std::move(newQuestion)));
  nuvra_wave::CQuestion* q = made->GetQuestion();
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdNewModality>(&s.c, s.v2, q, &income->GetModalite(1), 5)));
  q->MaxModalityOrder = 0;
  rtest::CommandRoundTrip(s, std::make_unique<tide::CCmdCreateQuesMatching>(rtest::Context(s.c), s.v2, q, income));
  EXPECT_EQ(q->Modalities.size(), 2u);
}
