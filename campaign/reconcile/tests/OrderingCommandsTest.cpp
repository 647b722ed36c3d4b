// Response orders moved, swapped and sorted through the history, and the
// question order of a wave's sources with its undo.
#include <gtest/gtest.h>

#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/OrderingCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/CreationCommands.h"
#include "campaign/reconcile/tests/CommandCampaign.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "nuvcmn/Modalite.h"

namespace {

// Tests run ordering commands through a history and compare the order numbers left on the
// responses. This fixture builds one question whose responses get orders from 0, and its list of
// order numbers stays in creation order, so a position in the result names the same response
// before and after a command. A second fixture sorts by values held in a volume's source instead
// of the campaign. Commands that succeed are undone and redone or sent through a shared round
// trip, while the failing one must leave both the campaign dump and the undo count as they were.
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
      // The identifier uses the order before it is incremented below, so the first response is 400
      // with order 0 and the second is 401 with order 1.
      m->ModalityID = 400 + order;
      m->QuestionID = 40;
      m->ModalityOrder = order++;
      m->EntryCode = code;
      tide::SetModalityShortCaption(*m, 1033, caption);
      r.push_back(m.get());
      // The question gets a plain pointer while the campaign takes ownership, so both pointers are
      // taken before the move empties the owner.
      q->AddModality(m.get());
      c.AddModality(std::move(m));
    }
  }
  // Reads as the order held by each response, not as a sequence of responses: {3, 0, 1, 2} means
  // the first created response now stands last.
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
  // For the third to the top, c takes 0, a and b shift from 0 and 1 to 1 and 2, and d keeps 3. For
  // the first to the bottom, a takes 3 and the others each drop by one.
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
  // Only the two named responses trade numbers, 0 with 2; the middle one keeps 1.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdSwapResponseOrder>(&s.c, s.r[0], s.r[2])));
  EXPECT_EQ(s.Orders(), (std::vector<std::int32_t>{2, 1, 0}));
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.Orders(), (std::vector<std::int32_t>{0, 1, 2}));
  struct SCase {
    int key;
    bool descending;
    std::vector<std::int32_t> after;
  } cases[] = {
      // Numbered from 1, the base of every new response.
      {0, false, {2, 1, 3}},  // "  A" trimmed and folded comes first
      {0, true, {2, 3, 1}},
      {1, false, {2, 3, 1}},  // entry codes as texts: "1" < "20" < "3"
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(std::to_string(k.key) + (k.descending ? " descending" : " ascending"));
    SOcCampaign t({{"b", "20"}, {"  A", "3"}, {"c", "1"}});
    // The 0 after the key sorts by the campaign's own captions and codes; the source tests further
    // down pass 1 there. With captions descending, c, b and A get 1, 2 and 3, which reads {2, 3,
    // 1} in creation order.
    auto command = std::make_unique<tide::CCmdSortResponses>(&t.c, t.c.Waves[0].get(), t.q, k.key, 0, k.descending);
    EXPECT_EQ(command->GetDescription(), "sort responses");
    ASSERT_TRUE(rtest::Run(t.history, std::move(command)));
    EXPECT_EQ(t.Orders(), k.after);
    ASSERT_TRUE(t.history.UndoLastCommandGroup());
    // Undo must put back the stored numbers, which start at 0, and not just the old sequence
    // renumbered from 1.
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
  // The command reports failure, so the history must not gain an entry that a later undo would try
  // to reverse.
  EXPECT_FALSE(rtest::Run(s.history, std::make_unique<tide::CCmdOrderCampaignQuestions>(&s.c, s.c.Waves[0].get())));
  EXPECT_EQ(s.history.GetUndoCount(), undo);
  EXPECT_EQ(rtest::Dump(s.c), before);
}

namespace {

// AGE after both waves: four responses matched in the second volume's
// source (100..103), whose captions and entry codes are given here.
struct SSourceSortCampaign : rtest::SCommandCampaign {
  nuvra_wave::CQuestion* age = nullptr;
  std::vector<nuvra_wave::CModality*> matched;  // by source response 100..103
  nuvra_wave::CModality* unmatched = nullptr;

  SSourceSortCampaign(const std::vector<std::string>& captions, const std::vector<std::string>& codes) {
    age = c.FindQuestionByShortcut("AGE");
    // The source has to be loaded first, because the question and its responses are looked up in
    // it next.
    EXPECT_TRUE(tide::ReadVolumeSourceIfEmpty(*v2, 1, 1033));
    ::CQuestion* source = nullptr;
    EXPECT_TRUE(v2->SourceQuestionnaire->FindQuestionById(10, source));
    std::map<std::string, std::int32_t> ids;
    // Fills a map from the source response's code, as text, to the campaign response's identifier.
    // The captions are rewritten only afterwards, so the new texts play no part in this matching.
    v2->GetModalityIDsBySourceID(v2->VolumeID, age->QuestionID, ids, true);
    for (int i = 0; i < 4; ++i) {
      ::CModalite* r = source->GetAdrModalite(i);
      r->SetShortCaption(captions[i]);
      // The caption is set both without a language and for 1033, so either way of reading it gives
      // the test's text.
      r->SetShortCaption(1033, captions[i]);
      r->SetEntryCode(codes[i]);
      // A source response with no match makes the lookup throw, which stops the test instead of
      // storing a wrong response.
      matched.push_back(c.FindModality(ids.at(std::to_string(r->GetCode()))));
    }
    // A campaign response no source response is matched to.
    auto extra = std::make_unique<tide::CCmdNewModality>(&c, v2, age, &source->GetModalite(0), -1);
    // Kept because ownership passes to the history on the next line, and the created response is
    // asked for after the run.
    tide::CCmdNewModality* raw = extra.get();
    EXPECT_TRUE(rtest::Run(history, std::move(extra)));
    unmatched = raw->GetResponse();
  }
};

}  // namespace

TEST(OrderingCommands, SortingByTheSourcesValues) {
  struct SCase {
    const char* name;
    std::int32_t key;
    bool descending;
    std::vector<std::int32_t> orders;  // of the responses matched to 100..103
  } cases[] = {
      {"caption ascending", 0, false, {4, 2, 3, 1}},
      {"caption descending", 0, true, {1, 3, 2, 4}},
      {"entry code ascending", 1, false, {2, 1, 4, 3}},
      {"entry code descending", 1, true, {3, 4, 1, 2}},
  };
  // Captions d, B, c, A ascend as A, B, c, d, so the responses matched to 100..103 get 4, 2, 3, 1.
  // Codes b, A, d, C ascend as A, b, C, d and give 2, 1, 4, 3. Descending turns each number n into
  // 5 - n.
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    // Captions compare ignoring case and untrimmed; codes ignoring case.
    SSourceSortCampaign s({"d", "B", "c", "A"}, {"b", "A", "d", "C"});
    auto command = std::make_unique<tide::CCmdSortResponses>(&s.c, s.c.Waves[1].get(), s.age, k.key, 1, k.descending);
    // The orders are read right after the round trip, so it has to end with the command applied.
    rtest::CommandRoundTrip(s, std::move(command));
    std::vector<std::int32_t> orders;
    for (auto* r : s.matched) orders.push_back(r->ModalityOrder);
    EXPECT_EQ(orders, k.orders);
    // The unmatched response follows the placed ones.
    EXPECT_EQ(s.unmatched->ModalityOrder, 5);
  }
}

TEST(OrderingCommands, SortingByTheSourceWithoutAMatchingChangesNothing) {
  rtest::SCommandCampaign s(false);
  nuvra_wave::CQuestion* age = s.c.FindQuestionByShortcut("AGE");
  // The first wave sees AGE, an empty third wave sees nothing.
  nuvra_wave::CWave* empty = s.NewWave("three");
  const std::string before = rtest::Dump(s.c);
  // Having nothing matched is not a failure: the command succeeds and leaves the dump unchanged,
  // whereas an unreadable source makes the question ordering return false.
  ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdSortResponses>(&s.c, empty, age, 0, 1, true)));
  EXPECT_EQ(rtest::Dump(s.c), before);
}
