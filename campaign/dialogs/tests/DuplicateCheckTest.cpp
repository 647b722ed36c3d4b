// Which campaign questions and responses the duplicate check groups, and the
// consolidation that removes all but the lowest identifier of each group as
// one undo step.
#include <gtest/gtest.h>

#include <functional>

#include "campaign/commands/CmdVirtual.h"
#include "campaign/dialogs/DuplicateCheck.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CaptionCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"

namespace {

// Two waves of one root volume each (volume 2 inherits from 1), English.
struct SDupCampaign {
  // The campaign is declared before the history, so it is destroyed after it. Swapping the two
  // members would let the history outlive the campaign its commands ran on.
  nuvra_wave::CCampaign c;
  tide::CCommandHistory history;
  // Plain pointers to the volumes AddVolume returned by reference; this struct does not own them.
  // The cases use them to say on which volume a matching is placed.
  nuvra_wave::CVolume *v1, *v2;

  SDupCampaign() {
    rtest::Context(c);
    rtest::AddCampaignLanguage(c, 1033, true);
    v1 = &rtest::AddVolume(c, 1, 1, 1, {0}, {0});
    v2 = &rtest::AddVolume(c, 2, 2, 1, {0}, {0});
  }

  // Responses: (id, caption); an empty caption is left out of the language.
  nuvra_wave::CQuestion* Q(std::int32_t id, const std::string& shortcut,
                           const std::vector<std::pair<std::int32_t, std::string>>& responses,
                           std::int32_t element = 1, std::int32_t deletionWave = 999999999) {
    // The new question gets its fixed identifier before AddQuestion takes it, so the expected
    // texts can name exact numbers whatever identifier it was created with.
    auto question = tide::NewCampaignQuestion(c, nullptr, shortcut, -1);
    question->QuestionID = id;
    question->ElementType = element;
    question->DeletionWaveID = deletionWave;
    // The pointer is taken before the move, because `question` is empty afterwards and the
    // responses still have to be attached.
    nuvra_wave::CQuestion* raw = question.get();
    c.AddQuestion(std::move(question));
    int order = 0;
    for (const auto& [rid, caption] : responses) {
      auto response = std::make_unique<nuvra_wave::CModality>();
      response->ModalityID = rid;
      response->QuestionID = id;
      // The order follows the position in the list, so {{100, ...}, {101, ...}} gives response 100
      // order 0 and response 101 order 1.
      response->ModalityOrder = order++;
      response->DeletionWaveID = 999999999;
      if (!caption.empty()) tide::SetModalityShortCaption(*response, 1033, caption);
      // The question gets a plain pointer first and the campaign takes ownership next. The other
      // way round, get() would return null after the move.
      raw->AddModality(response.get());
      c.AddModality(std::move(response));
    }
    return raw;
  }
  // Call Q for the identifier first; the matching is attached to the given volume only, and a
  // later wave sees it through inheritance.
  void MatchQ(nuvra_wave::CVolume& v, std::int32_t id, const std::string& src) {
    v.AddQuestionMatching(tide::NewQuestionMatching(id, src, v));
  }
  // The question is looked up through the response, so the response must already have been added
  // by Q.
  void MatchR(nuvra_wave::CVolume& v, std::int32_t id, const std::string& src) {
    v.AddModalityMatching(
        tide::NewModalityMatching(id, src, v, *c.FindQuestion(c.FindModality(id)->QuestionID)));
  }
};

// "shortcut:id,id;..." for the question groups, "shortcut:id,id;..." for the
// response groups (keyed by their question's shortcut).
std::string QuestionText(const tide::SDuplicateResults& r) {
  std::string out;
  for (const auto& [shortcut, group] : r.questions) {
    out += shortcut + ":";
    for (const nuvra_wave::CQuestion* q : group) out += std::to_string(q->QuestionID) + ",";
    // Turns the comma after the last identifier into the group's end mark: 11 and 10 under "A"
    // become "A:11,10,", then "A:11,10;". No groups at all give an empty text.
    out.back() = ';';
  }
  return out;
}
std::string ResponseText(const tide::SDuplicateResults& r) {
  std::string out;
  for (const auto& [question, group] : r.responses) {
    out += question->Shortcut + ":";
    for (const nuvra_wave::CModality* m : group) out += std::to_string(m->ModalityID) + ",";
    out.back() = ';';
  }
  return out;
}

// One row of the table: `build` fills an empty campaign, and the two texts are what QuestionText
// and ResponseText must then return. An empty text means that no group is expected.
struct SCase {
  const char* name;
  std::function<void(SDupCampaign&)> build;
  const char* questions;
  const char* responses;
};

TEST(DuplicateCheck, GroupsExactlyTheDuplicates) {
  const SCase cases[] = {
      {"no shared shortcut, responses still searched",
       [](SDupCampaign& d) {
         // The two "yes" responses form a group within question A although no other question
         // shares its shortcut. The higher identifier is listed first.
         d.Q(10, "A", {{100, "yes"}, {101, "yes"}});
         d.Q(11, "B", {{110, "no"}});
       },
       "", "A:101,100;"},
      {"same shortcut and responses",
       [](SDupCampaign& d) {
         // Across questions the captions pair whatever their order and case: 100 "yes" with 111
         // "YES", and 101 "no" with 110 "No".
         d.Q(10, "A", {{100, "yes"}, {101, "no"}});
         d.Q(11, "A", {{110, "No"}, {111, "YES"}});
       },
       "A:11,10;", ""},
      {"another element type",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}}, 2);
       },
       "", ""},
      {"another deletion wave",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         // The last argument gives question 11 deletion wave 2 while 10 keeps the open end, and
         // that difference alone keeps them apart.
         d.Q(11, "A", {{110, "yes"}}, 1, 2);
       },
       "", ""},
      {"both matched in one wave",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}});
         d.MatchQ(*d.v1, 10, "7");
         d.MatchQ(*d.v2, 11, "8");
         d.MatchQ(*d.v2, 10, "9");  // 10 reaches wave 2 by itself, and wave 1
       },
       "", ""},
      {"matched in different waves",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}});
         d.MatchQ(*d.v1, 10, "7");  // 11 is matched nowhere
       },
       "A:11,10;", ""},
      {"inherited matching shares the wave",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}});
         // Only volume 1 holds a matching for 10, but volume 2 inherits it. Wave 2 therefore has
         // both questions matched, so they cannot be duplicates.
         d.MatchQ(*d.v1, 10, "7");
         d.MatchQ(*d.v2, 11, "8");
       },
       "", ""},
      {"shortcuts differing in case never group",
       [](SDupCampaign& d) {
         d.Q(10, "a", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}});
       },
       "", ""},
      {"a candidate with more responses than the base",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         // Question 10 is the base here. Response 110 finds its partner in 100, but 111 has none,
         // and one unpaired response of the candidate is enough to refuse the group.
         d.Q(11, "A", {{110, "yes"}, {111, "no"}});
       },
       "", ""},
      {"a candidate with fewer responses than the base",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}, {101, "no"}});
         // The reverse of the case above is accepted: the candidate's only response pairs with
         // 101, and the base's spare response 100 does not matter.
         d.Q(11, "A", {{110, "no"}});
       },
       "A:11,10;", ""},
      {"responses that cannot pair",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}, {101, "no"}});
         d.Q(11, "A", {{110, "maybe"}});
       },
       "", ""},
      {"responses matched in one wave do not pair",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}});
         // The captions agree, but both responses have a matching in wave 1. They cannot pair,
         // which leaves 110 without a partner and the questions ungrouped.
         d.MatchR(*d.v1, 100, "70");
         d.MatchR(*d.v1, 110, "71");
       },
       "", ""},
      {"responses without a caption share the empty one",
       [](SDupCampaign& d) {
         // None of 100 and 101 has a caption in the language, so both count as the same empty
         // text; 102 has its own and stays out.
         d.Q(10, "A", {{100, ""}, {101, ""}, {102, "x"}});
       },
       "", "A:101,100;"},
      {"response captions differing in case stay apart within a question",
       [](SDupCampaign& d) {
         // Within one question the case counts, unlike the comparison between two questions, where
         // "No" paired with "no".
         d.Q(10, "A", {{100, "Yes"}, {101, "yes"}});
       },
       "", ""},
      {"responses matched in one wave are not duplicates",
       [](SDupCampaign& d) {
         d.Q(10, "A", {{100, "yes"}, {101, "yes"}});
         d.MatchR(*d.v1, 100, "70");
         d.MatchR(*d.v2, 101, "71");  // wave 2 also inherits 100's matching
       },
       "", ""},
      {"the wave question is left out",
       [](SDupCampaign& d) {
         // Question 1 has two equal captions and shares its shortcut with question 5, so without
         // the exception for it both a question group and a response group would appear.
         d.Q(1, "W", {{10, "a"}, {11, "a"}});
         d.Q(5, "W", {{50, "a"}});
       },
       "", ""},
      {"three of a shortcut: two groups by type",
       [](SDupCampaign& d) {
         // Types 1 and 2 are grouped separately, so the shortcut "A" appears twice in the results:
         // 12 with 10, and 13 with 11.
         d.Q(10, "A", {{100, "yes"}});
         d.Q(11, "A", {{110, "yes"}}, 2);
         d.Q(12, "A", {{120, "yes"}});
         d.Q(13, "A", {{130, "yes"}}, 2);
       },
       "A:12,10;A:13,11;", ""},
  };
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case gets a campaign of its own, so the rows can use the same identifiers again without
    // affecting one another.
    SDupCampaign d;
    test.build(d);
    const tide::SDuplicateResults results = tide::FindDuplicates(d.c);
    EXPECT_EQ(QuestionText(results), test.questions);
    EXPECT_EQ(ResponseText(results), test.responses);
  }
}

TEST(DuplicateCheck, ProgressCoversTheWholeRange) {
  SDupCampaign d;
  d.Q(10, "A", {{100, "yes"}});
  d.Q(11, "A", {{110, "yes"}});
  d.Q(12, "B", {{120, "yes"}});
  int range = -1, done = 0;
  // The first callback receives the range, the second the size of a step, which is added up here.
  tide::FindDuplicates(d.c, {[&](int r) { range = r; }, [&](int k) { done += k; }});
  EXPECT_EQ(range, 6);
  // Per shortcut n + 1, then one per question.
  EXPECT_EQ(done, (2 + 1) + (1 + 1) + 3);
}

TEST(DuplicateCheck, ConsolidationIsOneUndoStep) {
  SDupCampaign d;
  d.Q(10, "A", {{100, "yes"}, {101, "no"}});
  d.Q(11, "A", {{110, "no"}, {111, "yes"}});
  d.Q(20, "B", {{200, "x"}, {201, "x"}, {202, "y"}});
  d.Q(30, "C", {{300, "z"}, {301, "z"}});
  // The dump is the campaign's state as text, taken before any command runs so that the state
  // after undo can be compared with it.
  const std::string before = rtest::Dump(d.c);
  const tide::SDuplicateResults results = tide::FindDuplicates(d.c);
  ASSERT_EQ(QuestionText(results), "A:11,10;");
  // B's group is at index 0 and C's at index 1. MakeConsolidation below is given index lists, {0}
  // for questions and {0} for responses, so it takes A's and B's groups.
  ASSERT_EQ(ResponseText(results), "B:201,200;C:301,300;");

  // C's group is left unticked.
  std::unique_ptr<tide::CCmdVirtual> command = tide::MakeConsolidation(d.c, results, {0}, {0});
  ASSERT_TRUE(command);
  ASSERT_TRUE(rtest::Run(d.history, std::move(command)));
  const nuvra_wave::CQuestion* a2 = d.c.FindQuestion(11);
  // Both outcomes count as removed: the question is gone from the campaign, or it is still there
  // with a deletion wave other than the open end.
  EXPECT_TRUE(!a2 || a2->DeletionWaveID != 999999999);
  const nuvra_wave::CModality* x2 = d.c.FindModality(201);
  EXPECT_TRUE(!x2 || x2->DeletionWaveID != 999999999);
  EXPECT_EQ(d.c.FindModality(301)->DeletionWaveID, 999999999);
  const std::string after = rtest::Dump(d.c);
  EXPECT_NE(after, before);
  // A question group and a response group were consolidated together, yet the history counts one
  // step, so a single undo must bring back both.
  EXPECT_EQ(d.history.GetUndoCount(), 1);

  ASSERT_TRUE(d.history.UndoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(d.c), before);
  ASSERT_TRUE(d.history.RedoLastCommandGroup());
  EXPECT_EQ(rtest::Dump(d.c), after);
}

TEST(DuplicateCheck, NothingToConsolidate) {
  SDupCampaign d;
  d.Q(10, "A", {{100, "x"}, {101, "x"}});
  const tide::SDuplicateResults results = tide::FindDuplicates(d.c);
  // The campaign has a response group, but with no index chosen there is nothing to do, and a null
  // command is returned.
  EXPECT_FALSE(tide::MakeConsolidation(d.c, results, {}, {}));

  // A campaign without waves also gives a null command, even though groups are named by index.
  nuvra_wave::CCampaign noWave;
  EXPECT_FALSE(tide::MakeConsolidation(noWave, results, {0}, {0}));
}

}  // namespace
