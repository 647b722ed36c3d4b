// Breaking, removing and merging matchings and folding duplicates, on a
// campaign of three waves whose later volumes inherit from the first.
#include <gtest/gtest.h>

#include <set>

#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/MatchingCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

namespace {

// Volumes 1 (wave 1, root), 2 (wave 2) and 3 (wave 3) inheriting from 1.
// Question 40 with responses 400 and 401, matched in volume 1.
struct SMcCampaign {
  nuvra_wave::CCampaign c;
  // Declared after the campaign and therefore destroyed before it, so commands that still point
  // into the campaign are gone by the time its objects are freed.
  tide::CCommandHistory history;
  nuvra_wave::CVolume *v1, *v2, *v3;
  nuvra_wave::CQuestion* q;

  // Builds the question and its responses and returns a plain pointer; the campaign owns them.
  // Responses are numbered from 0 in the order given, and an empty list gives a question without
  // responses.
  nuvra_wave::CQuestion* AddQuestion(std::int32_t id, const std::string& shortcut,
                                     const std::vector<std::pair<std::int32_t, std::string>>& responses) {
    auto question = tide::NewCampaignQuestion(c, nullptr, shortcut, -1);
    question->QuestionID = id;
    nuvra_wave::CQuestion* raw = question.get();
    c.AddQuestion(std::move(question));
    int order = 0;
    for (const auto& [rid, caption] : responses) {
      auto response = std::make_unique<nuvra_wave::CModality>();
      response->ModalityID = rid;
      response->QuestionID = id;
      response->ModalityOrder = order++;
      tide::SetModalityShortCaption(*response, 1033, caption);
      // The question stores a plain pointer and the campaign takes ownership. This line must come
      // first, since the pointer is empty after the move.
      raw->AddModality(response.get());
      c.AddModality(std::move(response));
    }
    return raw;
  }
  void MatchQ(nuvra_wave::CVolume& v, std::int32_t id, const std::string& src) {
    v.AddQuestionMatching(tide::NewQuestionMatching(id, src, v));
  }
  // The question is looked up through the response, so both must already be in the campaign;
  // otherwise a null pointer would be followed here.
  void MatchR(nuvra_wave::CVolume& v, std::int32_t id, const std::string& src) {
    v.AddModalityMatching(tide::NewModalityMatching(id, src, v, *c.FindQuestion(c.FindModality(id)->QuestionID)));
  }

  SMcCampaign() {
    rtest::Context(c);
    rtest::AddCampaignLanguage(c, 1033, true);
    // The fourth argument is the root, and it is 1 for the three volumes. Volumes 2 and 3 get no
    // matchings of their own here, so what they see of question 40 comes from volume 1.
    v1 = &rtest::AddVolume(c, 1, 1, 1, {0}, {0});
    v2 = &rtest::AddVolume(c, 2, 2, 1, {0}, {0});
    v3 = &rtest::AddVolume(c, 3, 3, 1, {0}, {0});
    q = AddQuestion(40, "Q", {{400, "yes"}, {401, "no"}});
    MatchQ(*v1, 40, "7");
    MatchR(*v1, 400, "70");
    MatchR(*v1, 401, "71");
  }
};

// Runs, undoes and redoes twice, comparing dumps and matching objects.
void McRoundTrip(SMcCampaign& s, std::unique_ptr<tide::CCmdVirtual> command, bool ok = true) {
  const std::string before = rtest::Dump(s.c);
  // A command that is expected to fail must leave the dump unchanged, and then there is nothing to
  // undo. A failed ASSERT leaves this helper but not the calling test, which goes on with its own
  // checks.
  ASSERT_EQ(rtest::Run(s.history, std::move(command)), ok);
  if (!ok) {
    EXPECT_EQ(rtest::Dump(s.c), before);
    return;
  }
  const std::string after = rtest::Dump(s.c);
  // Addresses are collected as untyped pointers, so question and response matchings fit in one
  // set. Comparing the sets after a redo detects matchings that were rebuilt with equal content,
  // which the dump alone would not show.
  std::set<const void*> objects;
  for (const auto* v : {s.v1, s.v2, s.v3}) {
    for (const auto& m : v->QuestionMatchings) objects.insert(m.get());
    for (const auto& m : v->ModalityMatchings) objects.insert(m.get());
  }
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), before);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), after);
    std::set<const void*> again;
    for (const auto* v : {s.v1, s.v2, s.v3}) {
      for (const auto& m : v->QuestionMatchings) again.insert(m.get());
      for (const auto& m : v->ModalityMatchings) again.insert(m.get());
    }
    EXPECT_EQ(again, objects);
  }
}

}  // namespace

TEST(MatchingCommands, BreakingAResponse) {
  {
    SCOPED_TRACE("inherited: cut at the latest family volume before");
    SMcCampaign s;
    // The pointer is taken before the command and still used after it. That works because breaking
    // an inherited matching shortens it in place and does not remove it from volume 1.
    nuvra_wave::CModalityMatching* m = s.v1->FindModalityMatching(400);
    McRoundTrip(s, std::make_unique<tide::CCmdBreakModMatching>(&s.c, s.v3, s.c.FindModality(400), std::string("70")));
    // The matching was open and now ends at 2, so volumes 1 and 2 still see it and volume 3 does
    // not.
    EXPECT_EQ(m->EndVolumeID, 2);  // volume 2 is of the family and before 3
    EXPECT_NE(s.v2->FindModalityMatchingAt(400, 2), nullptr);
    EXPECT_EQ(s.v3->FindModalityMatchingAt(400, 3), nullptr);
  }
  {
    SCOPED_TRACE("inherited from the first later volume: later volumes lose it too");
    SMcCampaign s;
    McRoundTrip(s, std::make_unique<tide::CCmdBreakModMatching>(&s.c, s.v2, s.c.FindModality(400), std::string()));
    // The latest family volume before 2 is volume 1, so the end becomes 1. An end cannot leave a
    // gap, so volume 3 loses the matching together with volume 2.
    EXPECT_EQ(s.v1->FindModalityMatching(400)->EndVolumeID, 1);
    EXPECT_EQ(s.v3->FindModalityMatchingAt(400, 3), nullptr);
  }
  {
    SCOPED_TRACE("a root's own matching leaves it");
    SMcCampaign s;
    McRoundTrip(s, std::make_unique<tide::CCmdBreakModMatching>(&s.c, s.v1, s.c.FindModality(400), std::string()));
    // No family volume comes before the root, so there is no earlier end to set and the matching
    // is taken out altogether.
    EXPECT_EQ(s.v1->FindModalityMatching(400), nullptr);
  }
  {
    SCOPED_TRACE("nothing seen: fails");
    SMcCampaign s;
    // Without this matching volume 2 sees nothing for response 401, neither its own nor an
    // inherited one, and the command has nothing to break.
    s.v1->RemoveModalityMatching(401);
    McRoundTrip(s, std::make_unique<tide::CCmdBreakModMatching>(&s.c, s.v2, s.c.FindModality(401), std::string()), false);
  }
}

TEST(MatchingCommands, BreakingAQuestion) {
  {
    SCOPED_TRACE("inherited, responses partly own");
    SMcCampaign s;
    // Ending the inherited matching at 1 makes room for volume 2's own matching of 401. The
    // question then has one inherited response and one own response at the volume where it is
    // broken.
    s.v1->FindModalityMatching(401)->EndVolumeID = 1;
    s.MatchR(*s.v2, 401, "81");
    McRoundTrip(s, std::make_unique<tide::CCmdBreakQuesMatching>(&s.c, s.v2, s.q, std::string("7")));
    EXPECT_EQ(s.v1->FindQuestionMatching(40)->EndVolumeID, 1);
    // The two responses are treated differently: the inherited matching of 400 is cut at volume 1,
    // and the own matching of 401 is removed.
    EXPECT_EQ(s.v1->FindModalityMatching(400)->EndVolumeID, 1);
    EXPECT_EQ(s.v2->FindModalityMatching(401), nullptr);
  }
  {
    SCOPED_TRACE("own: the responses below go, their question matchings stay");
    SMcCampaign s;
    // Question 41 is unrelated to the broken one. Its matching is there to show that the clearing
    // in later volumes is limited to the responses of question 40.
    s.MatchQ(*s.v3, 41, "9");
    s.v1->FindModalityMatching(401)->EndVolumeID = 1;
    s.MatchR(*s.v3, 401, "91");
    McRoundTrip(s, std::make_unique<tide::CCmdBreakQuesMatching>(&s.c, s.v1, s.q, std::string("7")));
    EXPECT_TRUE(s.v1->QuestionMatchings.empty());
    EXPECT_TRUE(s.v1->ModalityMatchings.empty());
    // Volume 3 held its own matching of 401, yet it goes too, because the question above it is no
    // longer matched anywhere in the family.
    EXPECT_TRUE(s.v3->ModalityMatchings.empty());
    EXPECT_NE(s.v3->FindQuestionMatching(41), nullptr);
  }
}

TEST(MatchingCommands, RemovingOneMatchingAndMerging) {
  SMcCampaign s;
  nuvra_wave::CModalityMatching* m = s.v1->FindModalityMatching(401);
  auto remove = std::make_unique<tide::CCmdRemoveModalityMatching>(&s.c, m);
  EXPECT_EQ(remove->GetDescription(), "remove response matching");
  McRoundTrip(s, std::move(remove));
  EXPECT_EQ(s.v1->FindModalityMatching(401), nullptr);
  McRoundTrip(s, std::make_unique<tide::CCmdRemoveQuestionMatching>(&s.c, s.v1->FindQuestionMatching(40)));
  // A holder holding another matching of the item under the key: refused.
  SMcCampaign t;
  // It has the same response number as the matching in volume 1 but is a different object, so
  // removal has to compare the object and not just the number. The test owns it, since it was
  // never added to a volume.
  auto stray = tide::NewModalityMatching(400, "99", *t.v1, *t.q);
  McRoundTrip(t, std::make_unique<tide::CCmdRemoveModalityMatching>(&t.c, stray.get()), false);

  SMcCampaign u;
  // The first response is kept and the second becomes its child. The merging is made at volume 2,
  // and response 401 must count as merged there.
  auto merge = std::make_unique<tide::CCmdMergeModalities>(&u.c, u.v2, u.c.FindModality(400), u.c.FindModality(401));
  EXPECT_EQ(merge->GetDescription(), "merge responses");
  McRoundTrip(u, std::move(merge));
  ASSERT_EQ(u.c.ModalityMergings.size(), 1u);
  EXPECT_TRUE(u.c.IsMergedChildAt(401, 2));
}

TEST(MatchingCommands, ADuplicateResponseMovesItsMatchingsToTheKeptOne) {
  struct SCase {
    const char* name;
    bool withVolume;
    bool keptMatchedInVolume2;
  } cases[] = {{"no volume", false, false}, {"a volume", true, false}, {"kept already matched", false, true}};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    SMcCampaign s;
    s.AddQuestion(42, "R", {});
    nuvra_wave::CModality* kept = s.c.FindModality(400);
    nuvra_wave::CModality* duplicate = s.c.FindModality(401);
    // Both matchings end at volume 1, so volume 2 inherits neither response and its state is
    // decided by the own matchings added next.
    s.v1->FindModalityMatching(400)->EndVolumeID = 1;
    s.v1->FindModalityMatching(401)->EndVolumeID = 1;
    s.MatchR(*s.v2, 401, "81");
    if (k.keptMatchedInVolume2) s.MatchR(*s.v2, 400, "80");
    // The deletion wave gets a known open value here, so the check after the undo can tell that
    // the old value was restored.
    duplicate->DeletionWaveID = nuvra_wave::kOpenEnd;
    auto command = std::make_unique<tide::CCmdRemoveDuplicateModality>(
        &s.c, s.c.Waves[0].get(), k.withVolume ? s.v3 : nullptr, s.q, kept, duplicate);
    EXPECT_EQ(command->GetDescription(), "remove duplicate response");
    McRoundTrip(s, std::move(command));
    EXPECT_EQ(duplicate->IsDeleted, 1);
    // The deletion wave follows the volume when one is given: volume 3 gives wave 3. Without a
    // volume, the wave passed to the command counts, which is wave 1.
    EXPECT_EQ(duplicate->DeletionWaveID, k.withVolume ? 3 : 1);
    EXPECT_EQ(s.v2->FindModalityMatching(401), nullptr);
    ASSERT_NE(s.v2->FindModalityMatching(400), nullptr);
    // If the kept response has no matching in volume 2, the duplicate's moves over with source
    // "81". If it has one, that one wins with "80" and the duplicate's is dropped, so there are
    // never two for the same response.
    EXPECT_EQ(s.v2->FindModalityMatching(400)->ModalitySourceID, k.keptMatchedInVolume2 ? "80" : "81");
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(duplicate->IsDeleted, 0);
    EXPECT_EQ(duplicate->DeletionWaveID, nuvra_wave::kOpenEnd);
  }
}

TEST(MatchingCommands, ADuplicateQuestionFoldsIntoTheKeptOne) {
  SMcCampaign s;
  // The duplicate: "YES" pairs with "yes", "No " does not pair, a second "yes" stays unpaired.
  nuvra_wave::CQuestion* d = s.AddQuestion(50, "Q2", {{500, "YES"}, {501, "No "}, {502, "yes"}});
  // Volume 2 sees the kept question through volume 1 and matches the duplicate itself.
  s.MatchQ(*s.v2, 50, "17");
  // Volume 2 already sees question 40 through volume 1, so these matchings of the duplicate have
  // no place to move to and must disappear with it.
  s.MatchR(*s.v2, 500, "170");
  s.MatchR(*s.v2, 501, "171");
  s.MatchR(*s.v2, 502, "172");
  // Volume 3 sees only the duplicate.
  s.v1->FindQuestionMatching(40)->EndVolumeID = 2;
  // An end of 2 keeps question 40 and its responses visible in volume 2 but hides them from volume
  // 3. There the duplicate's matchings are the only ones, and they have to move to the kept
  // question.
  s.v1->FindModalityMatching(400)->EndVolumeID = 2;
  s.v1->FindModalityMatching(401)->EndVolumeID = 2;
  s.MatchQ(*s.v3, 50, "27");
  s.MatchR(*s.v3, 500, "270");
  const std::string before = rtest::Dump(s.c);
  auto command = std::make_unique<tide::CCmdRemoveDuplicateQuestion>(&s.c, s.q, d);
  McRoundTrip(s, std::move(command));
  EXPECT_FALSE(s.c.HasQuestion(50));
  // The duplicate's responses go whether they paired or not. Any matching still naming one of them
  // would refer to nothing, which the loop over the volumes checks.
  for (std::int32_t id : {500, 501, 502}) EXPECT_FALSE(s.c.HasModality(id)) << id;
  // No volume holds two matchings of the kept question, nor matchings of the gone responses.
  for (const auto* v : {s.v1, s.v2, s.v3}) {
    int kept = 0;
    // The comparison adds 1 for each matching of question 40, so the sum is the number of such
    // matchings the volume holds itself.
    for (const auto& m : v->QuestionMatchings) kept += m->QuestionID == 40;
    EXPECT_LE(kept, 1) << v->VolumeID;
    for (const auto& m : v->ModalityMatchings) EXPECT_TRUE(s.c.HasModality(m->ModalityID)) << m->ModalityID;
  }
  EXPECT_EQ(s.v2->FindQuestionMatching(40), nullptr);  // seen through volume 1 already
  ASSERT_NE(s.v3->FindQuestionMatching(40), nullptr);
  EXPECT_EQ(s.v3->FindQuestionMatching(40)->SourceID, "27");
  ASSERT_NE(s.v3->FindModalityMatching(400), nullptr);
  // Response 500 pairs with 400 because YES and yes differ only in case, so its source "270" now
  // belongs to 400.
  EXPECT_EQ(s.v3->FindModalityMatching(400)->ModalitySourceID, "270");
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(s.c), before);
  // Undo must return the original question object and not an equal copy, so the command has to
  // keep the removed question alive while it is out of the campaign.
  EXPECT_EQ(s.c.FindQuestion(50), d);
}
