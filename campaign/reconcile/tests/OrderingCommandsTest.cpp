// Response orders moved, swapped and sorted through the history, and the
// question order of a wave's sources with its undo.
#include <gtest/gtest.h>

#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

namespace {

struct SOcCampaign {
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  nuvra_wave::CQuestion* q = nullptr;
  std::vector<nuvra_wave::CModality*> r;
  explicit SOcCampaign(const std::vector<std::pair<std::string, std::string>>& responses) {
    rtest::Context(c);
    rtest::AddCampaignLanguage(c, 1033, true);
    rtest::AddVolume(c, 1, 1, 1, {0}, {0});
    auto question = tide::NewCampaignQuestion(c, nullptr, "Q", -1);
    question->QuestionID = 40;
    q = question.get();
    c.AddQuestion(std::move(question));
    int order = 0;
    for (const auto& [caption, code] : responses) {
      auto m = std::make_unique<nuvra_wave::CModality>();
      m->ModalityID = 400 + order;
      m->QuestionID = 40;
      m->ModalityOrder = order++;
      m->EntryCode = code;
      tide::SetModalityShortCaption(*m, 1033, caption);
      r.push_back(m.get());
      q->AddModality(m.get());
      c.AddModality(std::move(m));
    }
  }
  std::vector<std::int32_t> Orders() const {
    std::vector<std::int32_t> out;
    for (const auto* m : r) out.push_back(m->ModalityOrder);
    return out;
  }
};

}  // namespace

TEST(OrderingCommands, MovingAResponseToAnEnd) {
  struct SCase {
    const char* name;
    int which;
    bool toTop;
    std::vector<std::int32_t> after;
  } cases[] = {
      {"the first to the top", 0, true, {0, 1, 2, 3}},
      {"the last to the bottom", 3, false, {0, 1, 2, 4}},
      {"the first to the bottom", 0, false, {3, 0, 1, 2}},
      {"the third to the top", 2, true, {1, 2, 0, 3}},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    SOcCampaign s({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    auto command = std::make_unique<tide::CCmdMoveResponse>(&s.c, s.q, s.r[k.which], k.toTop);
    EXPECT_EQ(command->GetDescription(), "move response");
    ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
    EXPECT_EQ(s.Orders(), k.after);
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(s.Orders(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(s.Orders(), k.after);
  }
}

TEST(OrderingCommands, SwappingAndSorting) {
  SOcCampaign s({{"b", "20"}, {"  A", "3"}, {"c", "1"}});
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdSwapResponseOrder>(&s.c, s.r[0], s.r[2])));
  EXPECT_EQ(s.Orders(), (std::vector<std::int32_t>{2, 1, 0}));
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.Orders(), (std::vector<std::int32_t>{0, 1, 2}));
  struct SCase {
    int key;
    bool descending;
    std::vector<std::int32_t> after;
  } cases[] = {
      {0, false, {1, 0, 2}},  // "  A" trimmed and folded comes first
      {0, true, {1, 2, 0}},
      {1, false, {1, 2, 0}},  // entry codes as texts: "1" < "20" < "3"
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.key) + (k.descending ? " descending" : " ascending"));
    SOcCampaign t({{"b", "20"}, {"  A", "3"}, {"c", "1"}});
    auto command = std::make_unique<tide::CCmdSortResponses>(&t.c, t.c.Waves[0].get(), t.q, k.key, 0, k.descending);
    EXPECT_EQ(command->GetDescription(), "sort responses");
    ASSERT_TRUE(rtest::Run(t.history, std::move(command)));
    EXPECT_EQ(t.Orders(), k.after);
    ASSERT_TRUE(t.history.UndoLastCommandGroup());
    EXPECT_EQ(t.Orders(), (std::vector<std::int32_t>{0, 1, 2}));
    ASSERT_TRUE(t.history.RedoLastCommandGroup());
    EXPECT_EQ(t.Orders(), k.after);
  }
}

TEST(OrderingCommands, AFailedSourceOrderingChangesNothing) {
  // The volume's source cannot be read: the orders stay and nothing is recorded.
  SOcCampaign s({{"a", "1"}, {"b", "2"}});
  s.c.Waves[0]->Volumes[0]->MetaData.SourceString = "/nowhere/none.qes";
  s.c.Waves[0]->Volumes[0]->Status = 2;
  const std::string before = rtest::Dump(s.c);
  const int undo = s.history.GetUndoCount();
  EXPECT_FALSE(rtest::Run(s.history, std::make_unique<tide::CCmdOrderCampaignQuestions>(&s.c, s.c.Waves[0].get())));
  EXPECT_EQ(s.history.GetUndoCount(), undo);
  EXPECT_EQ(rtest::Dump(s.c), before);
}
