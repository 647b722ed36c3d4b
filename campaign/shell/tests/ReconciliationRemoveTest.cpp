// Removing campaign responses and questions as of the shown wave on the
// reconciled campaign of the page's tests, the questions answered through
// the test prompter.
#include <gtest/gtest.h>

#include "campaign/model/Matching.h"
#include "campaign/shell/tests/RecPageRig.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TestPrompter.h"

namespace {

using recrig::RowOf;
using recrig::SRecRig;
using tide::CWaveGridCtrl;

// Follows one removal through run, undo and redo. Text dumps of the whole campaign are compared at
// each stage, so a change left behind outside the removed response would show as well.
TEST(ReconciliationRemove, ARemovedResponseIsDeletedAsOfTheWaveWithItsMatchingBrokenInOneStep) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  rig.ShowReconciliation(2);
  nuvra_wave::CQuestion* sex = rig.C().FindQuestionByShortcut("SEX");
  nuvra_wave::CModality* r1 = sex->Modalities[0];
  rig.Q().GoToCell(RowOf(rig.Q(), "SEX", "V2"), 4);
  nuvtest::PumpRounds(2);
  // The matching has to exist at wave 2 beforehand; otherwise the check after the removal that it
  // is gone would pass without proving anything.
  ASSERT_TRUE(rig.C().FindVolume(2)->FindModalityMatchingAt(r1->ModalityID, 2));
  const std::string before = rtest::Dump(rig.C());
  const int undoCount = rig.core.GetUndoCount();
  ASSERT_TRUE(rig.Page().RemoveCampaignResponse(r1));
  nuvtest::PumpRounds(3);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  EXPECT_TRUE(r1->IsDeleted);
  EXPECT_EQ(r1->DeletionWaveID, 2);
  EXPECT_FALSE(rig.C().FindVolume(2)->FindModalityMatchingAt(r1->ModalityID, 2));
  // Deleting the response and breaking its matching share one undo entry, so the single Undo below
  // has to bring both back.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
  const std::string after = rtest::Dump(rig.C());
  ASSERT_TRUE(rig.core.Undo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), before);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  ASSERT_TRUE(rig.core.Redo());
  nuvtest::PumpRounds(3);
  EXPECT_EQ(rtest::Dump(rig.C()), after);
  recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
  // A response without a row is refused.
  EXPECT_FALSE(rig.Page().RemoveCampaignResponse(rig.C().FindQuestionByShortcut("SOLO")->Modalities[0]));
  // The count is still one above the start, from the redone removal: a refused call must not leave
  // an undo entry.
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1);
}

TEST(ReconciliationRemove, SubQuestionsAreAskedAboutWithYesNoAndCancel) {
  if (!nuvtest::HasDisplay()) GTEST_SKIP() << "no display";
  SRecRig rig;
  rig.BuildReconciledCampaign();
  nuvra_wave::CQuestion* age = rig.C().FindQuestionByShortcut("AGE");
  nuvra_wave::CQuestion* sex = rig.C().FindQuestionByShortcut("SEX");
  // This command makes SEX a sub-question of AGE. It runs before the dump and the undo count are
  // taken, so undoing a removal below does not reach back to it.
  ASSERT_TRUE(rig.Run(std::make_unique<tide::CCmdChangeQuestion>(&rig.C(), sex, 3, tide::CValue(2))));
  rig.ShowReconciliation(2);
  std::set<std::int32_t> sub;
  ASSERT_TRUE(rig.Page().CollectSubQuestions(*age, sub));
  EXPECT_TRUE(sub.count(sex->QuestionID));
  std::set<std::int32_t> none;
  EXPECT_FALSE(rig.Page().CollectSubQuestions(*sex, none));

  const std::string before = rtest::Dump(rig.C());
  const int undoCount = rig.core.GetUndoCount();
  struct SCase {
    int answer;
    bool ran, sexRemoved;
  };
  // Cancel leaves both questions, No removes AGE alone, and Yes removes AGE and SEX. The cases
  // share one campaign, so each must end in the starting state for the next to be valid.
  for (const SCase& c : {SCase{IDCANCEL, false, false}, SCase{IDNO, true, false}, SCase{IDYES, true, true}}) {
    // The answer is queued before the call because the question is asked inside it; a pending
    // count of 0 afterwards proves that it was asked.
    nuvtest::Prompter().AnswerMessage(c.answer, "sub-questions");
    EXPECT_EQ(rig.Page().RemoveCampaignQuestion(age, true), c.ran) << c.answer;
    nuvtest::PumpRounds(3);
    EXPECT_EQ(nuvtest::Prompter().Pending(), 0u) << c.answer;
    EXPECT_EQ(age->IsDeleted != 0, c.ran) << c.answer;
    EXPECT_EQ(sex->IsDeleted != 0, c.sexRemoved) << c.answer;
    if (c.ran) {
      // Removed: one row without its sources, shown as a load shows it.
      EXPECT_NE(RowOf(rig.Q(), "AGE", "Not matched"), -1);
      recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
      EXPECT_EQ(age->DeletionWaveID, 2) << c.answer;
      EXPECT_FALSE(rig.C().FindVolume(2)->FindQuestionMatchingAt(age->QuestionID, 2)) << c.answer;
      // One entry even for Yes, where two questions are deleted, so one Undo restores both.
      EXPECT_EQ(rig.core.GetUndoCount(), undoCount + 1) << c.answer;
      ASSERT_TRUE(rig.core.Undo());
      nuvtest::PumpRounds(3);
      // Undone: the look of a load again, background included.
      recrig::ExpectPatchedAgreesWithReloaded(rig.Page());
    }
    EXPECT_EQ(rtest::Dump(rig.C()), before) << c.answer;
    EXPECT_EQ(rig.core.GetUndoCount(), undoCount) << c.answer;
  }

  // Without sub-questions: the confirmation when asked, none when not.
  nuvtest::Prompter().AnswerMessage(IDNO, "remove this question");
  // No refuses the removal here, whereas in the sub-question prompt it lets the removal of the
  // parent go ahead.
  EXPECT_FALSE(rig.Page().RemoveCampaignQuestion(sex, true));
  EXPECT_EQ(nuvtest::Prompter().Pending(), 0u);
  EXPECT_EQ(rig.core.GetUndoCount(), undoCount);
  // With false no answer is queued and the removal runs at once. It is not undone, so checks
  // needing SEX intact belong above it.
  EXPECT_TRUE(rig.Page().RemoveCampaignQuestion(sex, false));
  nuvtest::PumpRounds(3);
  EXPECT_TRUE(sex->IsDeleted);
  EXPECT_FALSE(rig.Page().RemoveCampaignQuestion(nullptr, false));
}

}  // namespace
