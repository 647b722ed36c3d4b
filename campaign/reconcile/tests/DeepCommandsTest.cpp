// Deep breaks through every later volume and deep rematches in the volumes
// inheriting from a volume, each by its own source.
#include <gtest/gtest.h>

#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/DeepCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "platform/ui/testing/TestSupport.h"

namespace {

// Volumes 1 (wave 1), 2 (wave 2) and 3 (wave 3); 2 and 3 inherit from 1 and
// read the source AGE (question 20, responses 200 and 201). Campaign
// question 40 "AGE" with responses 400 "AGE-r1" and 401 "AGE-r2", matched in
// volume 1 to source items that the later sources lack.
struct SDcCampaign {
  // Members are destroyed in reverse order, so the folder with the source file, declared first,
  // goes last, after the campaign whose volumes name that file.
  nuvtest::CTempFolder folder;
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  // These pointers and q do not own anything; they are shortcuts to objects held by the campaign.
  nuvra_wave::CVolume *v1, *v2, *v3;
  nuvra_wave::CQuestion* q;

  SDcCampaign() {
    rtest::Context(c);
    rtest::AddCampaignLanguage(c, 1033, true);
    // The source is written to disk because volumes 2 and 3 are given just its path and the
    // commands have to read it from there.
    const std::string path =
        rtest::WriteSource(folder.Path(), "later.qes", *rtest::MakeSource({1033}, {rtest::Closed(20, "AGE", 2, 200)}));
    v1 = &rtest::AddVolume(c, 1, 1, 1, {1}, {0, 1, 2});
    v2 = &rtest::AddVolume(c, 2, 2, 1, {1}, {0, 1, 2});
    v3 = &rtest::AddVolume(c, 3, 3, 1, {1}, {0, 1, 2});
    // Volume 1 gets no source path. Its matchings are entered by hand below.
    for (auto* v : {v2, v3}) v->MetaData.SourceString = path;
    auto question = tide::NewCampaignQuestion(c, nullptr, "AGE", -1);
    question->QuestionID = 40;
    question->AppearanceVolumeID = 1;
    // Taken before the move. Moving the unique_ptr hands over ownership but leaves the question at
    // the same address.
    q = question.get();
    c.AddQuestion(std::move(question));
    for (int k = 0; k < 2; ++k) {
      auto response = std::make_unique<nuvra_wave::CModality>();
      response->ModalityID = 400 + k;
      response->QuestionID = 40;
      response->ModalityOrder = k;
      response->AppearanceVolumeID = 1;
      tide::SetModalityShortCaption(*response, 1033, "AGE-r" + std::to_string(k + 1));
      // The question takes a plain pointer and the campaign takes ownership. The order matters:
      // after the move, response.get() would be null.
      q->AddModality(response.get());
      c.AddModality(std::move(response));
    }
    // The ids 7, 70 and 71 do not occur in later.qes, which has 20, 200 and 201. A test can
    // therefore tell an inherited matching from one made by a later volume's own source.
    v1->AddQuestionMatching(tide::NewQuestionMatching(40, "7", *v1));
    v1->AddModalityMatching(tide::NewModalityMatching(400, "70", *v1, *q));
    v1->AddModalityMatching(tide::NewModalityMatching(401, "71", *v1, *q));
  }
};

// Runs the command and compares full dumps over two undo and redo rounds. It ends on a redo, so
// callers look at the applied state and may undo once more themselves. A failed ASSERT in here
// leaves just this helper, not the calling test.
void DcRoundTrip(SDcCampaign& s, std::unique_ptr<tide::CCmdVirtual> command) {
  const std::string before = rtest::Dump(s.c);
  ASSERT_TRUE(rtest::Run(s.history, std::move(command)));
  const std::string after = rtest::Dump(s.c);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), before);
    ASSERT_TRUE(s.history.RedoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(s.c), after);
  }
}

// A lookup by question returns a single matching, so duplicates show only by counting. Each
// comparison adds 1 when true and 0 when false.
int DcCount(const nuvra_wave::CVolume& v, std::int32_t questionID) {
  int n = 0;
  for (const auto& m : v.QuestionMatchings) n += m->QuestionID == questionID;
  return n;
}

}  // namespace

TEST(DeepCommands, DeepBreaksFromTheFirstAndFromTheLastVolume) {
  {
    SCOPED_TRACE("from the first volume: gone everywhere");
    SDcCampaign s;
    // Response 401 is now held in two stretches: volume 1's matching serves volumes 1 and 2, and
    // volume 3 has its own, "91". A deep break from volume 1 must remove both, not just the
    // inherited one.
    s.v3->AddModalityMatching(tide::NewModalityMatching(401, "91", *s.v3, *s.q));
    s.v1->FindModalityMatching(401)->EndVolumeID = 2;
    DcRoundTrip(s, std::make_unique<tide::CCmdDeepBreakModMatching>(&s.c, s.q, s.c.FindModality(401), nullptr, 1));
    // Each volume is asked at its own id, so an inherited matching that still reaches it would be
    // found too.
    for (auto* v : {s.v1, s.v2, s.v3}) EXPECT_EQ(v->FindModalityMatchingAt(401, v->VolumeID), nullptr) << v->VolumeID;
  }
  {
    SCOPED_TRACE("from the last volume: the single break");
    SDcCampaign s;
    DcRoundTrip(s, std::make_unique<tide::CCmdDeepBreakQuesMatching>(&s.c, s.q, nullptr, 3));
    // The matching is shortened and not deleted: a break from volume 3 sets its end to 3 - 1 = 2,
    // so volume 2 still sees it.
    EXPECT_EQ(s.v1->FindQuestionMatching(40)->EndVolumeID, 2);
    // Breaking the question also ends the matchings of its responses, at the same volume.
    EXPECT_EQ(s.v1->FindModalityMatching(400)->EndVolumeID, 2);
    EXPECT_NE(s.v2->FindQuestionMatchingAt(40, 2), nullptr);
    EXPECT_EQ(s.v3->FindQuestionMatchingAt(40, 3), nullptr);
  }
  {
    SCOPED_TRACE("held earlier: cut at the first volume that sees it");
    SDcCampaign s;
    DcRoundTrip(s, std::make_unique<tide::CCmdDeepBreakQuesMatching>(&s.c, s.q, nullptr, 2));
    // Starting at 2, the end becomes 1. That one cut takes the matching away from volume 3 as
    // well, since it had none of its own.
    EXPECT_EQ(s.v1->FindQuestionMatching(40)->EndVolumeID, 1);
    EXPECT_EQ(s.v3->FindQuestionMatchingAt(40, 3), nullptr);
  }
}

TEST(DeepCommands, ARematchCutsTheInheritedMatchingAndMatchesByTheOwnSource) {
  SDcCampaign s;
  // The command is given volume 1, but the new matchings land in the volumes that inherit from it.
  DcRoundTrip(s, std::make_unique<tide::CCmdDeepRematchQuestion>(rtest::Context(s.c), s.v1, s.q));
  // Each inheritor of volume 1 gets its own matching of the source question 20.
  for (auto* v : {s.v2, s.v3}) {
    ASSERT_NE(v->FindQuestionMatching(40), nullptr) << v->VolumeID;
    // 20 is the id of AGE in later.qes. Copying volume 1's matching down would give "7" instead.
    EXPECT_EQ(v->FindQuestionMatching(40)->SourceID, "20");
    EXPECT_EQ(DcCount(*v, 40), 1);
  }
  // The inherited matching must end before volume 2, or volumes 2 and 3 would see it beside their
  // own.
  EXPECT_EQ(s.v1->FindQuestionMatching(40)->EndVolumeID, 1);
}

TEST(DeepCommands, ARematchReplacesTheInheritorsOwnMatching) {
  SDcCampaign s;
  // Volume 1's matching is ended first, so volume 2 depends on its own matching alone.
  s.v1->FindQuestionMatching(40)->EndVolumeID = 1;
  auto own = tide::NewQuestionMatching(40, "99", *s.v2);  // a source question that is gone
  // Kept to compare addresses after the undo.
  nuvra_wave::CQuestionMatching* ownRaw = own.get();
  s.v2->AddQuestionMatching(std::move(own));
  DcRoundTrip(s, std::make_unique<tide::CCmdDeepRematchQuestion>(rtest::Context(s.c), s.v1, s.q));
  EXPECT_EQ(DcCount(*s.v2, 40), 1);
  EXPECT_EQ(s.v2->FindQuestionMatching(40)->SourceID, "20");
  // DcRoundTrip left the command applied, so one more undo reaches the state before it. There
  // volume 2 must hold the same matching object again, so the command has to keep what it
  // replaced.
  ASSERT_TRUE(s.history.UndoLastCommandGroup());
  EXPECT_EQ(s.v2->FindQuestionMatching(40), ownRaw);
  EXPECT_EQ(DcCount(*s.v2, 40), 1);
}

TEST(DeepCommands, ResponseRematches) {
  {
    SCOPED_TRACE("the volume's own question matching names a source question that is gone: skipped");
    SDcCampaign s;
    // With volume 1's matching ended, volumes 2 and 3 rely on their own, to 99 and 98. Neither id
    // is in later.qes, so there is no source question in which to look for the response.
    s.v1->FindQuestionMatching(40)->EndVolumeID = 1;
    s.v2->AddQuestionMatching(tide::NewQuestionMatching(40, "99", *s.v2));
    s.v3->AddQuestionMatching(tide::NewQuestionMatching(40, "98", *s.v3));
    const std::string before = rtest::Dump(s.c);
    // Nothing to do still counts as success: the command runs, and the dump stays the same.
    ASSERT_TRUE(rtest::Run(s.history, std::make_unique<tide::CCmdDeepRematchModality>(rtest::Context(s.c), s.v1, s.q,
                                                                                      nullptr, s.c.FindModality(400))));
    EXPECT_EQ(rtest::Dump(s.c), before);
  }
  {
    SCOPED_TRACE("the question not matched below: the parent's response matchings stop before");
    SDcCampaign s;
    // Now volumes 2 and 3 have no question matching at all, while volume 1's response matchings
    // still run on into them.
    s.v1->FindQuestionMatching(40)->EndVolumeID = 1;
    DcRoundTrip(s, std::make_unique<tide::CCmdDeepRematchModality>(rtest::Context(s.c), s.v1, s.q, nullptr,
                                                                   s.c.FindModality(400)));
    EXPECT_EQ(s.v1->FindModalityMatching(400)->EndVolumeID, 1);
    // The command names response 400, yet 401 is ended too: without a question matching below,
    // neither response may stay matched there.
    EXPECT_EQ(s.v1->FindModalityMatching(401)->EndVolumeID, 1);
  }
  {
    SCOPED_TRACE("the own response matching is replaced, one matching per response");
    SDcCampaign s;
    s.v1->FindQuestionMatching(40)->EndVolumeID = 1;
    // Ending 400 in volume 1 leaves "999" as the one matching of that response in volume 2, while
    // the question there points to source question 20, which exists.
    s.v1->FindModalityMatching(400)->EndVolumeID = 1;
    s.v2->AddQuestionMatching(tide::NewQuestionMatching(40, "20", *s.v2));
    s.v2->AddModalityMatching(tide::NewModalityMatching(400, "999", *s.v2, *s.q));
    DcRoundTrip(s, std::make_unique<tide::CCmdDeepRematchModality>(rtest::Context(s.c), s.v1, s.q, nullptr,
                                                                   s.c.FindModality(400)));
    int n = 0;
    // Counted by hand for the same reason as in DcCount: a matching added beside the old one would
    // pass a plain lookup.
    for (const auto& m : s.v2->ModalityMatchings) n += m->ModalityID == 400;
    EXPECT_EQ(n, 1);
    ASSERT_NE(s.v2->FindModalityMatching(400), nullptr);
    EXPECT_NE(s.v2->FindModalityMatching(400)->ModalitySourceID, "999");
  }
}
