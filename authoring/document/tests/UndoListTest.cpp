// The undo list: its bound, its redo part, merging and the flags it sets.
#include <gtest/gtest.h>

#include <functional>

#include "DocumentTestUtil.h"
#include "authoring/document/QuestionnaireDocument.h"
#include "authoring/document/SampleQuestionnaire.h"
#include "authoring/document/ScreenAction.h"
#include "authoring/document/TreePosition.h"
#include "authoring/document/UndoList.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/Revision.h"

using namespace duvodi;

namespace {

// A questionnaire with routings beside it, as the designer will hold them.
class CHost : public CScreenActionHost {
 public:
  // A revision is added because edits are noted in the latest one, and the tests read it back. The
  // three routings get ids 100, 101 and 102, so a test can tell a routing's id from its index.
  CHost() : m_q(MakeSampleQuestionnaire()) {
    m_q->AddRevision(std::make_unique<CRevision>(1, "Test", 0.0));
    for (int i = 0; i < 3; ++i) {
      m_routings.push_back(std::make_unique<CFiltre>());
      m_routings.back()->SetCodeFiltre(100 + i);
    }
  }
  CQuestionnaire* GetMainQuestionnaire() override { return m_q.get(); }
  CQuestionnaire* GetCurrentQuestionnaire() override { return m_q.get(); }
  // An index outside the list gives null rather than reading past the vector.
  CFiltre* GetLiveRouting(int i) override {
    return i >= 0 && i < static_cast<int>(m_routings.size()) ? m_routings[static_cast<std::size_t>(i)].get() : nullptr;
  }
  std::unique_ptr<CQuestionnaire> m_q;
  std::vector<std::unique_ptr<CFiltre>> m_routings;
};

// Sets question `index`'s caption and returns the record of that edit.
std::unique_ptr<CScreenAction> EditQuestion(CQuestionnaire& q, int index, const std::string& caption, int detail) {
  // The copy has to be taken before the caption changes: the record holds the state to go back to,
  // while the questionnaire already holds the new one. The index travels beside it in the
  // CDWordArray, so that undo knows which question the copy belongs to.
  ObArray<CObjet> saved;
  saved.push_back(std::make_unique<CQuestion>(q.GetQuestion(index)));
  q.GetAdrQuestion(index)->SetLongCaption(1036, caption);
  return std::make_unique<CScreenAction>(CScreenAction::kQuestions, std::move(saved),
                                         CDWordArray{static_cast<std::uint32_t>(index)}, detail);
}

// Works as EditQuestion does, on a routing the host holds outside the questionnaire. Its detail is
// 0, the value for which no merging is expected.
std::unique_ptr<CScreenAction> EditRouting(CHost& host, int index, int arrival) {
  ObArray<CObjet> saved;
  saved.push_back(std::make_unique<CFiltre>(*host.GetLiveRouting(index)));
  host.GetLiveRouting(index)->SetCodeQuestionArrivee(arrival);
  return std::make_unique<CScreenAction>(CScreenAction::kRoutings, std::move(saved),
                                         CDWordArray{static_cast<std::uint32_t>(index)}, 0);
}

class UndoList : public ::testing::Test {
 protected:
  CHost m_host;
  CModifiedFlags m_flags;
  // The list is built from m_host and m_flags, and members are constructed in declaration order,
  // so it has to stay below both.
  duvodi::CUndoList m_list{m_host, m_flags};
  CQuestionnaire& Q() { return *m_host.m_q; }
};

}  // namespace

TEST_F(UndoList, HoldsAtMostTwentyRecordsAndDropsTheOldest) {
  const std::string first = Q().GetQuestion(1).GetLongCaption(1036);
  // Each record saves the caption before its edit: the first saves the sample's caption, the
  // second "edit 0". With 21 records and room for 20, the first goes, so undoing all the rest ends
  // at "edit 0".
  for (int i = 0; i < 21; ++i) m_list.AddUndoAction(EditQuestion(Q(), 1, "edit " + std::to_string(i), 0));
  EXPECT_EQ(m_list.GetSize(), 20);
  EXPECT_EQ(m_list.GetPosition(), 20);
  while (m_list.Undo()) {
  }
  // The first edit can no longer be undone.
  EXPECT_EQ(Q().GetQuestion(1).GetLongCaption(1036), "edit 0");
  // Guards the check above: if the sample's caption were already "edit 0", that check would pass
  // even with no record dropped.
  EXPECT_NE(first, "edit 0");
}

TEST_F(UndoList, UndoThenRedoGivesBackTheSameQuestionnaire) {
  // Whole copies taken before and after the two edits let the test compare complete content
  // instead of the two captions alone.
  const CQuestionnaire before(Q());
  m_list.AddUndoAction(EditQuestion(Q(), 1, "un", 0));
  m_list.AddUndoAction(EditQuestion(Q(), 2, "deux", 0));
  const CQuestionnaire after(Q());
  ASSERT_TRUE(m_list.Undo());
  ASSERT_TRUE(m_list.Undo());
  EXPECT_FALSE(m_list.Undo());
  EXPECT_TRUE(test::SameContent(Q(), before));  // the revision notes the edits
  ASSERT_TRUE(m_list.Redo());
  ASSERT_TRUE(m_list.Redo());
  EXPECT_FALSE(m_list.Redo());
  EXPECT_TRUE(test::SameContent(Q(), after));
}

TEST_F(UndoList, ANewEditDropsWhatWasUndone) {
  // With three edits, undoing one leaves two and the new edit makes three; undoing two leaves one
  // and the new edit makes two. The new record is then the last, so the position equals the size
  // and nothing can be redone.
  for (int undone : {1, 2}) {
    m_list.ClearUndoList();
    for (int i = 0; i < 3; ++i) m_list.AddUndoAction(EditQuestion(Q(), 1, "e" + std::to_string(i), 0));
    for (int i = 0; i < undone; ++i) ASSERT_TRUE(m_list.Undo());
    m_list.AddUndoAction(EditQuestion(Q(), 2, "new", 0));
    EXPECT_EQ(m_list.GetSize(), 3 - undone + 1) << undone;
    EXPECT_EQ(m_list.GetPosition(), m_list.GetSize());
    EXPECT_FALSE(m_list.CanRedo());
  }
}

TEST_F(UndoList, SuccessiveEditsOfOneFieldMergeIntoOneStep) {
  const std::string original = Q().GetQuestion(1).GetLongCaption(1036);
  // In the first case both edits touch question 1 with detail 2, so one record is expected. Detail
  // 0 keeps two records even for the same question, and so does a different index with equal
  // details.
  const struct {
    int secondIndex;
    int detail;
    int size;
  } cases[] = {{1, 2, 1}, {1, 0, 2}, {2, 2, 2}};  // merged; detail 0 never; another question
  for (const auto& c : cases) {
    m_list.ClearUndoList();
    m_list.AddUndoAction(EditQuestion(Q(), 1, "a", c.detail));
    m_list.AddUndoAction(EditQuestion(Q(), c.secondIndex, "ab", c.detail));
    EXPECT_EQ(m_list.GetSize(), c.size) << c.detail << " " << c.secondIndex;
    EXPECT_EQ(m_list.GetPosition(), c.size);
    // Undoing everything must bring back the caption from before "a", also after a merge, so a
    // merged record has to keep the first saved copy and not the one holding "a". It also restores
    // the caption for the next case.
    while (m_list.Undo()) {
    }
    EXPECT_EQ(Q().GetQuestion(1).GetLongCaption(1036), original);
  }
}

TEST_F(UndoList, EachKindSetsTheFlagOfItsPart) {
  m_list.AddUndoAction(EditRouting(m_host, 0, 5));
  EXPECT_TRUE(m_flags.m_routings);
  EXPECT_FALSE(m_flags.m_questionnaire);
  EXPECT_TRUE(m_flags.m_changedSinceAutoSave);
  // The flags are reset so that the second half sees just what the question edit sets.
  // m_screensVerified is raised by hand because the edit is expected to clear it.
  m_flags = CModifiedFlags();
  m_flags.m_screensVerified = true;
  m_list.AddUndoAction(EditQuestion(Q(), 1, "x", 0));
  EXPECT_TRUE(m_flags.m_questionnaire);
  EXPECT_FALSE(m_flags.m_screensVerified);
  EXPECT_FALSE(m_flags.m_routings);
}

TEST_F(UndoList, AGroupSetsTheFlagsOfEachRecordAndIsUndoneAsOne) {
  // The three members touch different parts, so adding the single group record must raise three
  // part flags. The routing and the question are really edited here; the media record carries no
  // saved object and no index.
  ObArray<CObjet> members;
  members.push_back(EditRouting(m_host, 1, 7));
  members.push_back(std::make_unique<CScreenAction>(CScreenAction::kMedia, ObArray<CObjet>{}, CDWordArray{}, 0));
  members.push_back(EditQuestion(Q(), 3, "groupé", 1000));
  // The media record names a resource that does not exist, so undoing the
  // group is refused before any member is applied.
  m_list.AddUndoAction(std::make_unique<CScreenAction>(CScreenAction::kGroup, std::move(members)));
  EXPECT_TRUE(m_flags.m_routings);
  EXPECT_TRUE(m_flags.m_screens);
  EXPECT_TRUE(m_flags.m_questionnaire);
  m_flags = CModifiedFlags();
  // A refused undo must leave no trace: the position stays at 1, no part flag is raised, and
  // routing 1 keeps the arrival 7 it was given above.
  EXPECT_FALSE(m_list.Undo());
  EXPECT_EQ(m_list.GetPosition(), 1);
  EXPECT_FALSE(m_flags.AnyPart());
  EXPECT_EQ(m_host.GetLiveRouting(1)->GetCodeQuestionArrivee(), 7);  // nothing half-undone
}

TEST_F(UndoList, EditsAreNotedInTheLatestRevision) {
  // Detail 1001 stands for the response at index 1 of the question, as 1000 does for index 0 in
  // the next test. The revision must therefore note both the question and that response. Routing
  // index 2 has id 102.
  m_list.AddUndoAction(EditQuestion(Q(), 1, "x", 1001));
  m_list.AddUndoAction(EditRouting(m_host, 2, 3));
  const CRevision& revision = Q().GetRevision(Q().GetRevisionCount() - 1);
  EXPECT_TRUE(revision.IsQuestionModified(Q().GetQuestion(1).GetCodeQuestion()));
  EXPECT_TRUE(revision.IsModalityModified(Q().GetAdrQuestion(1)->GetAdrModalite(1)->GetCode()));
  EXPECT_TRUE(revision.IsRoutingModified(102));
}

// The ids come from the live objects after the action: a routing created
// since the open has a placeholder as its saved copy, with no id yet, and
// questions pasted or inserted are noted through their tree record.
TEST_F(UndoList, RevisionsNoteTheLiveIdsOfWhatWasCreatedChangedOrInserted) {
  const CRevision& revision = Q().GetRevision(Q().GetRevisionCount() - 1);
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CScreenAction>()> action;
    std::function<bool()> noted;
  } cases[] = {
      {"created routing",
       [&] {
         // The placeholder is a fresh CFiltre marked deleted, while the index names live routing
         // 1, whose id is 101. Noting the id from the saved copy instead of the live routing would
         // fail the check.
         ObArray<CObjet> placeholder;
         auto empty = std::make_unique<CFiltre>();
         empty->SetDeleted(true);
         placeholder.push_back(std::move(empty));
         return std::make_unique<CScreenAction>(CScreenAction::kRoutings, std::move(placeholder), CDWordArray{1}, 0);
       },
       [&] { return revision.IsRoutingModified(101) && !revision.IsRoutingModified(0); }},
      {"inserted question",
       [&] {
         return std::make_unique<CScreenAction>(CScreenAction::kTree, std::make_unique<CTreePosition>(2, -2, -1));
       },
       [&] { return revision.IsQuestionModified(Q().GetQuestion(2).GetCodeQuestion()); }},
      {"response of a question",
       [&] { return EditQuestion(Q(), 1, "r", 1000); },
       [&] { return revision.IsModalityModified(Q().GetAdrQuestion(1)->GetAdrModalite(0)->GetCode()); }},
  };
  // The cases share one list and one revision, so notes add up from case to case; each check looks
  // for an id of its own.
  for (const Case& c : cases) {
    m_list.AddUndoAction(c.action());
    EXPECT_TRUE(c.noted()) << c.name;
  }
  // Undone and redone, the same ids: the live objects' again.
  m_list.Undo();
  m_list.Redo();
  EXPECT_FALSE(revision.IsRoutingModified(0));
}
