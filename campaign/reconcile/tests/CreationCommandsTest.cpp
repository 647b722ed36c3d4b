// Creating a chapter: its place, the orders of the questions after it, and
// the round trip through the history.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "nuvcmn/Modalite.h"

namespace {

// Orders come out in list position, not sorted, so comparing two results checks the place of each
// question as well as its value.
std::vector<std::int32_t> ChapterTestOrders(const nuvra_wave::CCampaign& c) {
  std::vector<std::int32_t> orders;
  for (const auto& q : c.Questions) orders.push_back(q->Order);
  return orders;
}

}  // namespace

// Each case runs the whole cycle: build the campaign, snapshot it, create the chapter, compare
// with a hand-made expectation, then undo and redo twice.
TEST(CreationCommands, AChapterTakesItsPlaceAndUndoGivesTheOrdersBack) {
  struct SCase {
    const char* name;
    std::vector<std::int32_t> orders;
    // In this table -1 asks for no particular order, and the chapter then gets the highest order
    // plus one: 41 gives 42, and an empty campaign gives 0 + 1 = 1.
    std::int32_t requested, expectedOrder;
    std::size_t expectedPosition;
  } cases[] = {
      {"appended after 41", {0, 10, 41}, -1, 42, 3},
      {"at 5 among 0 to 9", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5, 5, 5},
      {"empty campaign", {}, -1, 1, 0},  // the highest order starts at 0
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    for (std::int32_t order : k.orders) c.AddQuestion(tide::NewCampaignQuestion(c, nullptr, "Q" + std::to_string(order), order));
    // The orders and the dump must be taken before the command runs, as they are what undo is
    // measured against.
    const std::vector<std::int32_t> ordersBefore = ChapterTestOrders(c);
    const std::string dumpBefore = rtest::Dump(c);
    // Addresses are kept as well as values, so that undo is shown to leave the same question
    // objects in the same places and not equal copies.
    std::vector<nuvra_wave::CQuestion*> listBefore;
    for (const auto& q : c.Questions) listBefore.push_back(q.get());
    tide::CCommandHistory history;
    auto command = std::make_unique<tide::CCmdCreateChapter>(&c, nullptr, "new chapter", k.requested);
    // The command is moved into the history below. The raw pointer is kept to ask the command
    // afterwards which chapter it made.
    tide::CCmdCreateChapter* raw = command.get();
    ASSERT_TRUE(rtest::Run(history, std::move(command)));
    nuvra_wave::CQuestion* chapter = raw->GetChapter();
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->ElementType, 0);
    EXPECT_EQ(chapter->Shortcut, "new chapter");
    EXPECT_EQ(chapter->Order, k.expectedOrder);
    // The appearance volume is checked just for the empty campaign; the other cases leave it open.
    if (k.orders.empty()) EXPECT_EQ(chapter->AppearanceVolumeID, -1);
    ASSERT_EQ(c.Questions.size(), k.orders.size() + 1);
    EXPECT_EQ(c.Questions[k.expectedPosition].get(), chapter);
    // The expectation is worked out apart from the command. For a requested order of 5 among 0 to
    // 9, the orders 5 to 9 become 6 to 10 and the chapter's 5 goes in at index 5, giving 0 to 10.
    // For -1 nothing moves, so 0, 10, 41 just gains 42 at the end.
    std::vector<std::int32_t> expected = ordersBefore;
    for (std::int32_t& order : expected)
      if (k.requested >= 0 && order >= k.requested) ++order;
    // The insertion has to follow the shift. Put in first, the chapter's own 5 would be raised to
    // 6 along with the others.
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(k.expectedPosition), k.expectedOrder);
    EXPECT_EQ(ChapterTestOrders(c), expected);
    const std::string after = rtest::Dump(c);
    // The second round undoes a state that redo made, not the first execution, so it catches a
    // redo that forgets what the next undo needs.
    for (int round = 0; round < 2; ++round) {
      // Undo takes the chapter out and gives every order back, gaps included.
      ASSERT_TRUE(history.UndoLastCommandGroup());
      ASSERT_EQ(c.Questions.size(), listBefore.size());
      for (std::size_t i = 0; i < listBefore.size(); ++i) EXPECT_EQ(c.Questions[i].get(), listBefore[i]);
      EXPECT_EQ(ChapterTestOrders(c), ordersBefore);
      EXPECT_EQ(rtest::Dump(c), dumpBefore);
      // The chapter's id is read while the chapter is out of the campaign, so the object must
      // outlive its removal. The lookup by id must miss too, not just the list.
      EXPECT_EQ(c.FindQuestion(chapter->QuestionID), nullptr);
      ASSERT_TRUE(history.RedoLastCommandGroup());
      EXPECT_EQ(rtest::Dump(c), after);
      // Redo has to put back the very same chapter object, so pointers to it hold across undo and
      // redo.
      EXPECT_EQ(c.FindQuestion(chapter->QuestionID), chapter);
    }
  }
}

namespace {

// The second volume's source, read.
CQuestionnaire& CreationSource(rtest::SCommandCampaign& s) {
  // A fatal ASSERT can be used only in a function returning void, so the helper returning a
  // reference records a failed read with EXPECT.
  EXPECT_TRUE(tide::ReadVolumeSourceIfEmpty(*s.v2, 1, 1033));
  return *s.v2->SourceQuestionnaire;
}

// Gives null when the id is not in the source, which lets the callers stop with ASSERT_NE before
// they build a command on it.
const CQuestion* CreationSourceQuestion(rtest::SCommandCampaign& s, std::int32_t id) {
  const CQuestion* q = nullptr;
  return CreationSource(s).FindQuestionById(id, q) ? q : nullptr;
}

// Position in the campaign's list, found by address, or -1 when the question is not there.
int CreationPosition(const nuvra_wave::CCampaign& c, const nuvra_wave::CQuestion* q) {
  for (std::size_t i = 0; i < c.Questions.size(); ++i)
    if (c.Questions[i].get() == q) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(CreationCommands, ANewQuestionComesAfterTheMatchOfTheNearestEarlierSourceQuestion) {
  struct SCase {
    const char* name;
    bool reconcileSecond;
    std::int32_t sourceID;
    // Null leaves the position unchecked for that case.
    const char* after;  // the campaign question it follows
  } cases[] = {
      {"unmatched source question", false, 13, "REGION"},
      {"a second question for a matched one", true, 10, nullptr},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    rtest::SCommandCampaign s(k.reconcileSecond);
    // The source question has to come from this volume's own source, since the command refuses one
    // from elsewhere, as the next test shows.
    const CQuestion* source = CreationSourceQuestion(s, k.sourceID);
    ASSERT_NE(source, nullptr);
    const std::size_t count = s.c.Questions.size();
    auto command = std::make_unique<tide::CCmdNewQuestion>(&s.c, s.v2, source);
    tide::CCmdNewQuestion* raw = command.get();
    EXPECT_EQ(command->GetDescription(), "create new question");
    // The checks below need the command to stand applied after the round trip, and the undo at the
    // end of the loop takes back this same command.
    rtest::CommandRoundTrip(s, std::move(command));
    nuvra_wave::CQuestion* q = raw->GetQuestion();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(s.c.Questions.size(), count + 1);
    EXPECT_EQ(s.c.FindQuestion(q->QuestionID), q);
    EXPECT_EQ(q->Shortcut, source->GetShortcut());
    EXPECT_EQ(q->AppearanceVolumeID, s.v2->VolumeID);
    EXPECT_TRUE(q->Modalities.empty());
    // The expected captions are built from the source shortcut plus a fixed ending, so a caption
    // taken from another question would show.
    EXPECT_EQ(q->GetShortCaption(1033), source->GetShortcut() + " short");
    EXPECT_EQ(q->GetLongCaption(1033), source->GetShortcut() + " long caption");
    if (k.after) EXPECT_EQ(CreationPosition(s.c, q), CreationPosition(s.c, s.c.FindQuestionByShortcut(k.after)) + 1);
    // Undo takes the question out with its captions.
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    // As with the chapter, the id is read from a question that undo has already taken out, so the
    // object has to survive the undo.
    EXPECT_EQ(s.c.FindQuestion(q->QuestionID), nullptr);
    EXPECT_EQ(s.c.Questions.size(), count);
  }
}

TEST(CreationCommands, ANewQuestionNeedsItsSourceInTheVolumesSource) {
  rtest::SCommandCampaign s(false);
  // The volume's source is read first, so that the refusal below is about the foreign question and
  // not about a source that was never loaded.
  CreationSource(s);
  // Question 77 belongs to a separate questionnaire. That questionnaire must stay alive while the
  // command points into it.
  auto stranger = rtest::MakeSource({1033}, {rtest::Closed(77, "ELSEWHERE", 2, 770)});
  const std::string before = rtest::Dump(s.c);
  // Counted beforehand to show that a refused command leaves no undo step behind.
  const int undoable = s.history.GetUndoCount();
  auto command = std::make_unique<tide::CCmdNewQuestion>(&s.c, s.v2, &stranger->GetQuestion(0));
  tide::CCmdNewQuestion* raw = command.get();
  tide::CallBackInfoPtr info;
  // Execute is called directly to get at the error text. This comes before the command is moved
  // into Run: the refused command does not enter the history, so the raw pointer is not used after
  // that.
  EXPECT_FALSE(raw->Execute(info));
  EXPECT_EQ(raw->GetRawErrorText(), "Unable to find the source question in the source volume.");
  EXPECT_FALSE(rtest::Run(s.history, std::move(command)));
  EXPECT_EQ(s.history.GetUndoCount(), undoable);
  EXPECT_EQ(rtest::Dump(s.c), before);
}

TEST(CreationCommands, ANewResponseTakesItsOrderAndItsCaptions) {
  // The reconciled responses have the orders 1, 2, 3. A requested order
  // goes before the first response at or above it and keeps the order asked
  // for; the responses from there on move up by one, so no two share one.
  struct SCase {
    const char* name;
    std::int32_t requested;
    // Index of the new response in the question's list. With a requested order of 2, the orders 1,
    // 2, 3 become 1, 2, 3, 4 with the new one at index 1; with 9 they become 1, 2, 3, 9 and the
    // gap stays.
    std::size_t position;
    std::int32_t order;
  } cases[] = {
      {"after the last", -1, 3, 4},
      {"below the first", 0, 0, 0},
      {"in the middle", 2, 1, 2},
      {"above the last", 9, 3, 9},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    rtest::SCommandCampaign s(false);
    const CQuestion* sourceAge = CreationSourceQuestion(s, 10);
    ASSERT_NE(sourceAge, nullptr);
    const CModalite* fourth = nullptr;
    // The response is looked up by its code 103 and not by its index, so the test does not depend
    // on the order in the source.
    for (int i = 0; i < sourceAge->GetNbreModalite(); ++i)
      if (sourceAge->GetModalite(i).GetCode() == 103) fourth = &sourceAge->GetModalite(i);
    ASSERT_NE(fourth, nullptr);
    nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
    ASSERT_NE(age, nullptr);
    ASSERT_EQ(age->Modalities.size(), 3u);
    // The positions and orders in the table hold only for a start of 1, 2, 3, so the fixture is
    // checked before the command runs.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(age->Modalities[i]->ModalityOrder, i + 1);
    auto command = std::make_unique<tide::CCmdNewModality>(&s.c, s.v2, age, fourth, k.requested);
    tide::CCmdNewModality* raw = command.get();
    EXPECT_EQ(command->GetDescription(), "create new response");
    rtest::CommandRoundTrip(s, std::move(command));
    nuvra_wave::CModality* r = raw->GetResponse();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(age->Modalities.size(), 4u);
    EXPECT_EQ(age->Modalities[k.position], r);
    EXPECT_EQ(r->ModalityOrder, k.order);
    // Strictly less, so two responses sharing an order fail as well as two in the wrong sequence.
    for (std::size_t i = 1; i < age->Modalities.size(); ++i)
      EXPECT_LT(age->Modalities[i - 1]->ModalityOrder, age->Modalities[i]->ModalityOrder);
    // The response must be reachable both in its question's list and by id through the campaign.
    EXPECT_EQ(s.c.FindModality(r->ModalityID), r);
    EXPECT_EQ(r->QuestionID, age->QuestionID);
    EXPECT_EQ(r->GetShortCaption(1033), "AGE-r4");
    EXPECT_EQ(r->AppearanceVolumeID, s.v2->VolumeID);
  }
}
