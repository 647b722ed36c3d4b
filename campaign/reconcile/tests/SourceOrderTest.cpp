// Ordering questions and responses as a wave's sources have them.
#include <gtest/gtest.h>

#include "campaign/model/Campaign.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/SourceOrder.h"
#include "campaign/shell/tests/CoreTestUtil.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

namespace {

// Each pair is an id and its current order, so {10, 2} means item 10 stands second.
tide::OrderIndex IndexOf(const std::vector<std::pair<std::int32_t, std::int32_t>>& items) {
  tide::OrderIndex index;
  for (const auto& [id, order] : items) index.insert({id, order});
  return index;
}

// One wave with one root volume; question 5 has responses 51, 52 and 53 in
// that order, the source question 7 has responses 2 then 1.
struct OrderCampaign {
  nuvra_wave::CCampaign campaign;
  // These point into objects the campaign owns. Each is taken before the unique_ptr is moved, and
  // moving hands over ownership without relocating the object.
  nuvra_wave::CWave* wave = nullptr;
  nuvra_wave::CVolume* volume = nullptr;
  nuvra_wave::CQuestion* question = nullptr;

  OrderCampaign() {
    auto w = std::make_unique<nuvra_wave::CWave>();
    w->WaveID = 1;
    w->WaveOrder = 1;
    auto v = std::make_unique<nuvra_wave::CVolume>();
    v->VolumeID = 1;
    v->InheritsFromVolumeID = 1;
    v->WaveID = 1;
    v->Name = "Spring";
    volume = v.get();
    w->AddVolume(std::move(v));
    wave = w.get();
    campaign.AddWave(std::move(w));

    auto q = std::make_unique<nuvra_wave::CQuestion>();
    q->QuestionID = 5;
    q->Order = 1;
    question = q.get();
    campaign.AddQuestion(std::move(q));
    for (std::int32_t i = 0; i < 3; ++i) {
      auto m = std::make_unique<nuvra_wave::CModality>();
      m->ModalityID = 51 + i;
      m->QuestionID = 5;
      m->ModalityOrder = i + 1;
      // The question gets a plain pointer and the campaign takes ownership on the next line;
      // swapping the two would pass a null pointer here, as m is empty after the move.
      question->AddModality(m.get());
      campaign.AddModality(std::move(m));
    }
    question->MaxModalityOrder = 3;

    auto qm = std::make_unique<nuvra_wave::CQuestionMatching>();
    qm->QuestionID = 5;
    qm->VolumeID = 1;
    // The source id is text here but a number in SetCodeQuestion(7) below. The two must agree, or
    // the source question counts as lost.
    qm->SourceID = "7";
    qm->StartVolumeID = 1;
    qm->EndVolumeID = 999999999;
    volume->AddQuestionMatching(std::move(qm));
    // 52 is left without a match on purpose: it is the response that has to find its place through
    // its predecessor.
    MatchResponse(51, "1");
    MatchResponse(53, "2");

    // The source is built in memory, so no file is needed. The global ::CQuestion is the
    // questionnaire's type, not the campaign's nuvra_wave::CQuestion.
    volume->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
    auto source = std::make_unique<::CQuestion>();
    source->SetCodeQuestion(7);
    source->AddModalite(std::make_unique<CModalite>(2, "b"));
    source->AddModalite(std::make_unique<CModalite>(1, "a"));
    volume->SourceQuestionnaire->AddQuestion(std::move(source));
  }

  // Ties a response of question 5 to a source response in volume 1, over the same range of volumes
  // as the question's own match.
  void MatchResponse(std::int32_t modalityID, const std::string& sourceID) {
    auto mm = std::make_unique<nuvra_wave::CModalityMatching>();
    mm->ModalityID = modalityID;
    mm->QuestionID = 5;
    mm->VolumeID = 1;
    mm->ModalitySourceID = sourceID;
    mm->StartVolumeID = 1;
    mm->EndVolumeID = 999999999;
    volume->AddModalityMatching(std::move(mm));
  }

  // Lists the orders by id, not the ids by order: {2, 3, 1} means 51 is second, 52 third and 53
  // first.
  std::vector<std::int32_t> Orders() const {
    std::vector<std::int32_t> out;
    for (std::int32_t id : {51, 52, 53}) out.push_back(campaign.FindModality(id)->ModalityOrder);
    return out;
  }
};

}  // namespace

TEST(SourceOrder, UnplacedItemsFollowTheirPredecessor) {
  // Current order a(1) x(2) b(3) c(4); the sources placed b and a.
  struct Case {
    const char* name;
    // The ids stand for a = 1, x = 10, b = 2 and c = 20. In the first case {2, 1} gets 10 after 1,
    // then 20 after 2, giving {2, 20, 1, 10}. In "predecessor placed first" nothing is placed yet,
    // so handling 20 alone brings in 1, 10 and 2 before it.
    std::vector<std::int32_t> placedFirst;
    std::vector<std::int32_t> handled;
    std::vector<std::int32_t> expected;
  } cases[] = {
      // 20 follows 2, its predecessor, wherever 2 was placed.
      {"after a placed item", {2, 1}, {1, 10, 2, 20}, {2, 20, 1, 10}},
      {"handled in another order", {2, 1}, {20, 10, 2, 1}, {2, 20, 1, 10}},
      {"first item goes to the front", {10, 2}, {1, 10, 2, 20}, {1, 10, 2, 20}},
      {"predecessor placed first", {}, {20}, {1, 10, 2, 20}},
      {"nothing from the sources", {}, {1, 10, 2, 20}, {1, 10, 2, 20}},
  };
  const tide::OrderIndex index = IndexOf({{1, 1}, {10, 2}, {2, 3}, {20, 4}});
  for (const Case& c : cases) {
    std::vector<std::int32_t> placement = c.placedFirst;
    // The set must hold the same ids as the list, since it tells which items already have a place.
    std::set<std::int32_t> placed(placement.begin(), placement.end());
    for (std::int32_t id : c.handled) {
      // The position is valid right after the call only; a later insertion further forward shifts
      // it. An item already placed is not moved and just reports where it stands.
      int position = tide::PlaceAfterPredecessor(index, placement, placed, id);
      ASSERT_GE(position, 0) << c.name;
      EXPECT_EQ(placement[position], id) << c.name;
    }
    EXPECT_EQ(placement, c.expected) << c.name;
  }
  std::vector<std::int32_t> placement{2, 2};
  std::set<std::int32_t> placed{2};
  // With 2 in the list twice, the first position is returned and nothing is inserted. An id
  // missing from the index gives -1 and also leaves the list at its two entries.
  EXPECT_EQ(tide::PlaceAfterPredecessor(index, placement, placed, 2), 0);
  EXPECT_EQ(tide::PlaceAfterPredecessor(index, placement, placed, 99), -1);
  EXPECT_EQ(placement.size(), 2u);
}

TEST(SourceOrder, ResponsesTakeTheSourceOrder) {
  OrderCampaign c;
  std::string error;
  ASSERT_TRUE(tide::ReorderResponsesAsInSource(c.campaign, *c.question, *c.wave, &error));
  // b, a, then x after its predecessor a.
  EXPECT_EQ(c.Orders(), (std::vector<std::int32_t>{2, 3, 1}));
  // The three responses share out the orders 1 to 3 again, so the maximum does not grow.
  EXPECT_EQ(c.question->MaxModalityOrder, 3);

  // A fresh campaign, because the first is already in source order and would pass even if this
  // call did nothing.
  OrderCampaign all;
  ASSERT_TRUE(tide::ReorderAllResponsesAsInSource(all.campaign, *all.wave, &error));
  EXPECT_EQ(all.Orders(), (std::vector<std::int32_t>{2, 3, 1}));
}

TEST(SourceOrder, UnmatchedFirstResponseGoesToTheFront) {
  OrderCampaign c;
  // 52 now comes first and is unmatched.
  c.campaign.FindModality(51)->ModalityOrder = 2;
  c.campaign.FindModality(52)->ModalityOrder = 1;
  std::string error;
  ASSERT_TRUE(tide::ReorderResponsesAsInSource(c.campaign, *c.question, *c.wave, &error));
  // The order was 52, 51, 53. The source places 53 then 51, and 52 has no predecessor, so it goes
  // in front: 52, 53, 51.
  EXPECT_EQ(c.Orders(), (std::vector<std::int32_t>{3, 1, 2}));
}

TEST(SourceOrder, UnmatchedQuestionAndLostSourceQuestionChangeNothing) {
  OrderCampaign unmatched;
  // Only the question's match is removed. The matches of 51 and 53 remain but are not used without
  // it, and this counts as success with no message.
  unmatched.volume->RemoveQuestionMatching(5);
  std::string error;
  EXPECT_TRUE(tide::ReorderResponsesAsInSource(unmatched.campaign, *unmatched.question,
                                               *unmatched.wave, &error));
  EXPECT_EQ(unmatched.Orders(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(error.empty());

  tidecore::CTideProfile profile;  // the string tables
  OrderCampaign lost;
  // The match still names source question 7, but the questionnaire is now empty. Unlike a missing
  // match this is an error, and the orders must stay as they were.
  lost.volume->SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  EXPECT_FALSE(tide::ReorderResponsesAsInSource(lost.campaign, *lost.question, *lost.wave, &error));
  EXPECT_EQ(lost.Orders(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_NE(error.find("'Spring'"), std::string::npos) << error;
  EXPECT_NE(error.find("'7'"), std::string::npos) << error;
  // The call for all questions must report the failure of a single one, not skip over it.
  EXPECT_FALSE(tide::ReorderAllResponsesAsInSource(lost.campaign, *lost.wave, &error));
}

TEST(SourceOrder, SavedOrdersKeepTheFirstValue) {
  OrderCampaign c;
  tide::SavedModalityOrders responses;
  tide::SavedQuestionOrders questions;
  tide::SaveModalityOrders(responses, c.campaign);
  tide::SaveQuestionOrders(questions, c.campaign);
  std::string error;
  ASSERT_TRUE(tide::ReorderResponsesAsInSource(c.campaign, *c.question, *c.wave, &error));
  // Moves the question by hand so that the question orders, too, have a changed value for the
  // second save to meet.
  c.question->Order = 4;
  tide::SaveModalityOrders(responses, c.campaign);
  tide::SaveQuestionOrders(questions, c.campaign);
  // The second save ran on changed orders into the same containers. Had it overwritten them, this
  // would bring back 2, 3, 1 and 4. Restoring is given no campaign, so the objects saved from must
  // still exist.
  tide::RestoreSavedModalityOrders(responses);
  tide::RestoreSavedQuestionOrders(questions);
  EXPECT_EQ(c.Orders(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(c.question->Order, 1);
}

TEST(SourceOrder, QuestionsTakeTheSourceOrderAndTheLinkQuestionKeepsItsPlace) {
  tidecore::CTideProfile profile;  // the string tables
  nuvra_wave::CCampaign campaign;
  auto w = std::make_unique<nuvra_wave::CWave>();
  w->WaveID = 1;
  auto v = std::make_unique<nuvra_wave::CVolume>();
  v->VolumeID = 1;
  v->InheritsFromVolumeID = 1;
  v->Name = "Spring";
  // Makes 5 the link question. Its source comes first in the questionnaire below, yet it must not
  // be moved to the front for that.
  v->MainVolumeLinkQuestionID = 5;
  nuvra_wave::CVolume& volume = *v;
  w->AddVolume(std::move(v));
  nuvra_wave::CWave& wave = *w;
  campaign.AddWave(std::move(w));
  for (std::int32_t id = 1; id <= 5; ++id) {
    auto q = std::make_unique<nuvra_wave::CQuestion>();
    q->QuestionID = id;
    q->Order = id;
    campaign.AddQuestion(std::move(q));
  }
  campaign.MaxOrder = 5;
  volume.SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  // Source order: the link question's source, then 3's, then 2's; 4 has none.
  for (auto [questionID, sourceID] : {std::pair{5, 50}, {3, 30}, {2, 20}}) {
    // The matches and the source questions are added in one pass, so the order of the pairs is the
    // source order: 50, 30, 20.
    auto qm = std::make_unique<nuvra_wave::CQuestionMatching>();
    qm->QuestionID = questionID;
    qm->VolumeID = 1;
    qm->SourceID = std::to_string(sourceID);
    qm->StartVolumeID = 1;
    qm->EndVolumeID = 999999999;
    volume.AddQuestionMatching(std::move(qm));
    auto source = std::make_unique<::CQuestion>();
    source->SetCodeQuestion(sourceID);
    volume.SourceQuestionnaire->AddQuestion(std::move(source));
  }
  tide::SavedQuestionOrders saved;
  tide::SaveQuestionOrders(saved, campaign);
  std::string error;
  ASSERT_TRUE(tide::ReorderQuestionsAsInSource(campaign, wave, &error)) << error;
  // Collected by id, so {0, 4, 1, 2, 3} reads as the sequence 1, 3, 4, 5, 2. The sources place 3
  // and 2; question 1 goes to the front, 4 follows 3, and 5 follows 4 as it did before.
  std::vector<std::int32_t> orders;
  for (std::int32_t id = 1; id <= 5; ++id) orders.push_back(campaign.FindQuestion(id)->Order);
  // The wave question first, then 3, 4 after it, the link question 5 after
  // 4, then 2: no two share an order.
  EXPECT_EQ(orders, (std::vector<std::int32_t>{0, 4, 1, 2, 3}));
  EXPECT_EQ(campaign.MaxOrder, 5);
  // Puts the orders back so that the failing call below starts from a known state, with question 2
  // at order 2.
  tide::RestoreSavedQuestionOrders(saved);
  EXPECT_EQ(campaign.FindQuestion(2)->Order, 2);

  // A source that cannot be read.
  volume.SourceQuestionnaire = std::make_unique<CQuestionnaire>();
  // An empty questionnaire makes the reorder load the source from this path, which does not exist.
  // The message has to name both the file and the volume, and no order may have changed by then.
  volume.MetaData.SourceString = "/nowhere/spring.qes";
  EXPECT_FALSE(tide::ReorderQuestionsAsInSource(campaign, wave, &error));
  EXPECT_NE(error.find("\"/nowhere/spring.qes\" for the volume \"Spring\""), std::string::npos)
      << error;
  EXPECT_EQ(campaign.FindQuestion(2)->Order, 2);
}
