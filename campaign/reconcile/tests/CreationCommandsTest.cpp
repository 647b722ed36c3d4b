// Creating a chapter: its place, the orders of the questions after it, and
// the round trip through the history.
#include <gtest/gtest.h>

#include <vector>

#include "campaign/commands/CommandHistory.h"
#include "campaign/model/Campaign.h"
#include "campaign/model/Question.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

namespace {

std::vector<std::int32_t> ChapterTestOrders(const nuvra_wave::CCampaign& c) {
  std::vector<std::int32_t> orders;
  for (const auto& q : c.Questions) orders.push_back(q->Order);
  return orders;
}

}  // namespace

TEST(CreationCommands, AChapterTakesItsPlaceAndUndoGivesTheOrdersBack) {
  struct SCase {
    const char* name;
    std::vector<std::int32_t> orders;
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
    const std::vector<std::int32_t> ordersBefore = ChapterTestOrders(c);
    std::vector<nuvra_wave::CQuestion*> listBefore;
    for (const auto& q : c.Questions) listBefore.push_back(q.get());
    tide::CCommandHistory history;
    auto command = std::make_unique<tide::CCmdCreateChapter>(&c, nullptr, "new chapter", k.requested);
    tide::CCmdCreateChapter* raw = command.get();
    ASSERT_TRUE(rtest::Run(history, std::move(command)));
    nuvra_wave::CQuestion* chapter = raw->GetChapter();
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->ElementType, 0);
    EXPECT_EQ(chapter->Shortcut, "new chapter");
    EXPECT_EQ(chapter->Order, k.expectedOrder);
    if (k.orders.empty()) EXPECT_EQ(chapter->AppearanceVolumeID, -1);
    ASSERT_EQ(c.Questions.size(), k.orders.size() + 1);
    EXPECT_EQ(c.Questions[k.expectedPosition].get(), chapter);
    std::vector<std::int32_t> expected = ordersBefore;
    for (std::int32_t& order : expected)
      if (k.requested >= 0 && order >= k.requested) ++order;
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(k.expectedPosition), k.expectedOrder);
    EXPECT_EQ(ChapterTestOrders(c), expected);
    const std::string after = rtest::Dump(c);
    for (int round = 0; round < 2; ++round) {
      // Undo takes the chapter out and renumbers the list in its old sequence.
      ASSERT_TRUE(history.UndoLastCommandGroup());
      ASSERT_EQ(c.Questions.size(), listBefore.size());
      for (std::size_t i = 0; i < listBefore.size(); ++i) {
        EXPECT_EQ(c.Questions[i].get(), listBefore[i]);
        EXPECT_EQ(c.Questions[i]->Order, static_cast<std::int32_t>(i));
      }
      EXPECT_EQ(c.FindQuestion(chapter->QuestionID), nullptr);
      ASSERT_TRUE(history.RedoLastCommandGroup());
      EXPECT_EQ(rtest::Dump(c), after);
      EXPECT_EQ(c.FindQuestion(chapter->QuestionID), chapter);
    }
  }
}
