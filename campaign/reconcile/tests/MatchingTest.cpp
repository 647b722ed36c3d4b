// Question and response matching by method lists, in turn and strictly,
// the inherited checks, the placement of new questions, the repairs of
// inheriting volumes, the single-item rematches, and seeded campaigns
// matched against a plain exact-key matcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "campaign/model/CaptionLibrary.h"
#include "campaign/model/Matching.h"
#include "campaign/model/Modality.h"
#include "campaign/model/Question.h"
#include "campaign/model/Volume.h"
#include "campaign/model/Wave.h"
#include "campaign/reconcile/CompareLanguages.h"
#include "campaign/reconcile/ReconcileCommands.h"
#include "campaign/reconcile/SourceImport.h"
#include "campaign/reconcile/tests/ReconcileTestSupport.h"
#include "nuvcmn/Question.h"

namespace {

// Only the order has a default, so a brace list may stop after any text field. With -1 passed on
// to NewCampaignQuestion the question goes after those already there; the seeded test counts on
// this when it takes question i to have Order i + 1.
struct SCampQ {
  std::int32_t id;
  std::string shortcut, shortCaption, longCaption, user;
  std::int32_t order = -1;
};

// Builds one campaign question and returns a reference to it after the campaign has taken it over.
// The caption is added only when one of the two texts is given, so a question made from id and
// shortcut alone has none. DeletionWaveID is not set here; tests that need an open lifespan set it
// themselves.
nuvra_wave::CQuestion& MtQuestion(nuvra_wave::CCampaign& c, const SCampQ& d, std::int32_t appears = 1) {
  auto q = tide::NewCampaignQuestion(c, nullptr, d.shortcut, d.order);
  q->QuestionID = d.id;
  q->QuestionType = 1;
  q->ElementType = 1;
  q->Indent = 1;
  q->UserData = d.user;
  q->AppearanceVolumeID = appears;
  if (!d.shortCaption.empty() || !d.longCaption.empty())
    q->AddCaption(tide::NewQuestionCaption(d.id, 1033, d.shortCaption, d.longCaption));
  // The reference must be taken before the move: afterwards q is empty, while the question itself
  // stays at the same address under the campaign.
  nuvra_wave::CQuestion& added = *q;
  c.AddQuestion(std::move(q));
  return added;
}

// Adds a response to both the question and the campaign. The question gets a plain pointer and the
// campaign gets the unique_ptr, so the response must have one place in each. Caption and user data
// stay empty unless given, which lets a test leave a single property to match by.
nuvra_wave::CModality& MtResponse(nuvra_wave::CCampaign& c, nuvra_wave::CQuestion& q, std::int32_t id,
                                  const std::string& code, const std::string& caption,
                                  const std::string& user = "") {
  auto r = std::make_unique<nuvra_wave::CModality>();
  r->ModalityID = id;
  r->QuestionID = q.QuestionID;
  // Read before AddModality, so the first response gets order 0, the second 1 and so on.
  r->ModalityOrder = static_cast<std::int32_t>(q.Modalities.size());
  r->EntryCode = code;
  r->UserData = user;
  r->AppearanceVolumeID = 1;
  r->DeletionWaveID = nuvra_wave::kOpenEnd;
  if (!caption.empty()) r->AddCaption(tide::NewModalityCaption(q.QuestionID, id, 1033, caption));
  nuvra_wave::CModality& added = *r;
  // The pointer has to be handed to the question first, since r is empty once it has been moved
  // into the campaign.
  q.AddModality(r.get());
  c.AddModality(std::move(r));
  return added;
}

// Makes a source question whose only caption entry is under 1033, the pair being short text then
// long text. The entry exists even when both texts are empty. Responses, level and element keep
// their defaults and are filled in by the tests that need them.
rtest::SSrcQuestion MtSource(std::int32_t id, const std::string& shortcut, const std::string& shortCaption = "",
                             const std::string& longCaption = "", const std::string& user = "") {
  rtest::SSrcQuestion q;
  q.id = id;
  q.shortcut = shortcut;
  q.userData = user;
  q.captions[1033] = {shortCaption, longCaption};
  return q;
}

// The compare languages are shared state outside the campaign, so a test that compares texts sets
// them first and does not rely on the test that ran before. All four are 1033, the language in
// which the helpers above store captions.
void EnglishCompare() { tide::CompareLanguages() = {1033, 1033, 1033, 1033}; }

// Turns matchings into one string for comparison. The map is sorted by campaign id, so the text
// does not depend on the order in which pairs were made: {11: "5", 10: "6"} gives "10>6 11>5 ".
// The space after the last pair is part of every non-empty expected string.
std::string Pairs(const std::map<std::int32_t, std::string>& pairs) {
  std::string out;
  for (const auto& [id, text] : pairs) out += std::to_string(id) + ">" + text + " ";
  return out;
}

}  // namespace

// Each case matches a fresh campaign with one method list and compares both the pairs made and
// what is left over on the two sides.
TEST(QuestionMatching, MethodListsInTurnAndStrict) {
  // The threshold stands last with a default, so only the case that needs looser comparison has to
  // name it.
  struct SCase {
    const char* name;
    std::vector<SCampQ> campaign;
    std::vector<rtest::SSrcQuestion> source;
    std::vector<std::uint32_t> methods;
    bool strict;
    std::string expected;
    int threshold = 95;
  };
  // Question methods as the cases use them: 1 shortcut, 2 short caption, 3 long caption, 4 manual,
  // 5 user data, 6 order, 7 literal identifier. In turn, an earlier method wins: with {6, 1} the
  // orders 1 and 2 take sources 5 and 6, so source 7 stays free although its shortcut equals that
  // of question 10. Strictly, with {1, 2} at threshold 50, source 5 has the better shortcut but
  // the wrong caption, so the search goes on to source 6.
  const std::vector<SCase> cases = {
      {"no method makes no pair", {{10, "AAAA"}}, {MtSource(5, "AAAA")}, {}, false, ""},
      {"shortcut, case blind", {{10, "Alpha"}, {11, "Beta"}}, {MtSource(5, "BETA"), MtSource(6, "alpha")}, {1}, false,
       "10>6 11>5 "},
      {"order first, then shortcut on the rest",
       {{10, "AAAA", "", "", "", 1}, {11, "BBBB", "", "", "", 2}},
       {MtSource(5, "BBBB"), MtSource(6, "ZZZZ"), MtSource(7, "AAAA")}, {6, 1}, false, "10>5 11>6 "},
      {"short caption", {{10, "X1", "how old are you"}}, {MtSource(5, "Y1", "How old are you")}, {2}, false, "10>5 "},
      {"long caption", {{10, "X1", "", "the long text"}}, {MtSource(5, "Y1", "", "the long text")}, {3}, false, "10>5 "},
      {"user data", {{10, "X1", "", "", "u-77"}}, {MtSource(5, "Y1", "", "", "u-77")}, {5}, false, "10>5 "},
      {"literal identifier", {{10, "X1"}, {11, "X2"}}, {MtSource(11, "Y"), MtSource(12, "Z")}, {7}, false, "11>11 "},
      {"strict literal needs the shortcut too", {{10, "AAAA"}, {11, "CCCC"}},
       {MtSource(10, "BBBB"), MtSource(11, "CCCC")}, {7, 1}, true, "11>11 "},
      {"strict shortcut alone is in turn", {{10, "AAAA"}}, {MtSource(5, "aaaa")}, {1}, true, "10>5 "},
      {"strict shortcut with manual is in turn", {{10, "AAAA"}}, {MtSource(5, "aaaa")}, {1, 4}, true, "10>5 "},
      {"strict manual alone makes no pair", {{10, "AAAA"}}, {MtSource(5, "AAAA")}, {4}, true, ""},
      {"strict shortcut then short caption walks the candidates",
       {{10, "ABCDEF", "colour"}}, {MtSource(5, "ABCDEF", "size"), MtSource(6, "ABCDEG", "colour")}, {1, 2}, true,
       "10>6 ", 50},
      {"strict equal scores: the later source first",
       {{10, "ABCD", "same"}}, {MtSource(5, "ABCD", "same"), MtSource(6, "ABCD", "same")}, {1, 2}, true, "10>6 "},
      {"an exact partner is taken by the first", {{10, "ABC"}, {11, "ABC"}}, {MtSource(5, "ABC")}, {1}, false,
       "10>5 "},
  };
  EnglishCompare();
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, k.methods, {});
    v.IsMatchingStrict = k.strict;
    // The Wave question gets id 1 and is not in k.campaign, so the counts below hold only if
    // matching leaves it out of the unmatched set.
    c.CreateWaveQuestion(1, "Wave", 1033);
    for (const SCampQ& q : k.campaign) MtQuestion(c, q);
    v.SourceQuestionnaire = rtest::MakeSource({1033}, k.source);
    tide::SReconcileContext context = rtest::Context(c);
    context.settings.ngram.nGramThreshold = k.threshold;
    tide::MatchQuestions(context, v, 1, false, false, {}, false);
    EXPECT_EQ(Pairs(v.ReconcileData.newQuestionMatchings), k.expected);
    // A pair uses up one question on either side, so both remainders follow from the number of
    // pairs. In the last case two campaign questions meet one source question: one pair, one
    // campaign question left and no source question left.
    const std::size_t unmatched = k.campaign.size() - v.ReconcileData.newQuestionMatchings.size();
    EXPECT_EQ(v.ReconcileData.unmatchedCampaignQuestions.size(), unmatched);
    EXPECT_FALSE(v.ReconcileData.unmatchedCampaignQuestions.count(1));  // the Wave question
    EXPECT_EQ(v.ReconcileData.unmatchedSourceQuestions.size(),
              k.source.size() - v.ReconcileData.newQuestionMatchings.size());
  }
}

// Matches the same volume three times. The last run yields fewer pairs than the second, which
// shows that each run replaces the stored matchings and does not add to them.
TEST(QuestionMatching, CaptionLibrariesAndSelectedSources) {
  EnglishCompare();
  nuvra_wave::CCampaign c;
  nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {});
  MtQuestion(c, {10, "Gender"});
  MtQuestion(c, {11, "Town"});
  v.SourceQuestionnaire = rtest::MakeSource({1033}, {MtSource(5, "Sex"), MtSource(6, "Town"), MtSource(7, "Other")});
  nuvra_wave::CCaptionGroup group("genders");
  // Type is 1 here, where shortcuts are compared, and 0 in the response test at the end, where
  // short captions are.
  group.Type = 1;
  group.AddChild(std::make_unique<nuvra_wave::CCaption>("GENDER", &group));
  group.AddChild(std::make_unique<nuvra_wave::CCaption>("sex", &group));
  // The library is given the address of the local group, so the group is declared first and
  // outlives it.
  nuvra_wave::CCaptionLibrary library("lib");
  library.AddChild(&group);
  // The state is kept by the library, per caption. Captions have to be set to 1 to take part; the
  // last test of the file shows that 0 takes one out again.
  for (const auto& caption : group.Captions) library.SetCaptionState(caption.get(), 1);
  tide::SReconcileContext context = rtest::Context(c);
  context.captionLibraries = {&library};
  // With the last argument false the library is ignored: Town finds its equal, while Gender and
  // Sex share nothing.
  tide::MatchQuestions(context, v, 1, false, false, {}, false);
  EXPECT_EQ(Pairs(v.ReconcileData.newQuestionMatchings), "11>6 ");
  // Now Gender finds GENDER in the group and the group also holds sex, so question 10 gets source
  // 5. Both look-ups ignore case.
  tide::MatchQuestions(context, v, 1, false, false, {}, true);
  EXPECT_EQ(Pairs(v.ReconcileData.newQuestionMatchings), "10>5 11>6 ");
  // Only the selected source questions take part, matched or not.
  tide::MatchQuestions(context, v, 1, false, false, {6}, true);
  EXPECT_EQ(Pairs(v.ReconcileData.newQuestionMatchings), "11>6 ");
  // Sources 5 and 7 were not selected, so they are not listed as unmatched either.
  EXPECT_TRUE(v.ReconcileData.unmatchedSourceQuestions.empty());
}

// The first volume holds the matching 40 to "7" and the second one inherits it. Matching the
// second must first decide whether the inherited pair still holds for its own source.
TEST(QuestionMatching, InheritedMatchingsAreCheckedFirst) {
  // sourceID is variable so that one case can offer a source without question 7.
  struct SCase {
    const char* name;
    std::string sourceShortcut;
    std::int32_t sourceID;
    int ngram;
    bool broken;
  };
  const SCase cases[] = {
      {"same shortcut holds", "Q12a", 7, 1, false},
      {"Q12a to Q12b breaks at 95", "Q12b", 7, 1, true},
      {"without n-grams a changed shortcut holds", "Q12b", 7, 0, false},
      {"a missing source question breaks", "Q12a", 8, 1, true},
  };
  EnglishCompare();
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& v1 = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    // The inheriting volume has no methods of its own, so a broken pair cannot be made anew and
    // question 40 stays visible as unmatched.
    nuvra_wave::CVolume& v2 = rtest::AddVolume(c, 2, 2, 1, {}, {});
    MtQuestion(c, {40, "Q12a"});
    v1.AddQuestionMatching(tide::NewQuestionMatching(40, "7", v1));
    // A source id of "-1" stands for no source question. The report below must still speak of 1
    // inherited matching, so this entry may not be counted.
    v1.AddQuestionMatching(tide::NewQuestionMatching(1, "-1", v1));  // ignored
    v2.SourceQuestionnaire = rtest::MakeSource({1033}, {MtSource(k.sourceID, k.sourceShortcut)});
    tide::SReconcileContext context = rtest::Context(c);
    context.settings.ngram.enableNGramAnalysis = k.ngram;
    std::string report = tide::MatchQuestions(context, v2, 2, false, false, {}, false);
    EXPECT_EQ(v2.ReconcileData.brokenInheritedQuestions.count(40), k.broken ? 1u : 0u);
    // A holding matching takes both items out; a broken one leaves them.
    EXPECT_EQ(v2.ReconcileData.unmatchedCampaignQuestions.count(40), k.broken ? 1u : 0u);
    // The source holds a single question. It is used up when the pair holds and left over when it
    // breaks, also in the case where its id is 8 and the pair broke because 7 is missing.
    EXPECT_EQ(v2.ReconcileData.unmatchedSourceQuestions.size(), k.broken ? 1u : 0u);
    EXPECT_NE(report.find(k.broken ? "0 of 1 inherited matchings" : "1 of 1 inherited matchings"),
              std::string::npos);
  }
}

// Runs response matching directly on one question pair, without matching the questions first. Each
// case checks the pairs and the sizes of both remainders.
TEST(ResponseMatching, PassesAndMethodLists) {
  struct SResp {
    std::string code, caption, user;
  };
  struct SCase {
    const char* name;
    std::vector<SResp> campaign;
    std::vector<rtest::SSrcResponse> source;
    std::vector<std::uint32_t> methods;
    bool strict;
    // The ids come from the loop below: campaign response i gets 100 + i, so "101>5 " means the
    // second response went with source 5.
    std::string expected;  // ModalityID (campaign position + 100) > source id
    std::size_t unmatchedCampaign, unmatchedSource;
  };
  // The numbers differ from those for questions: here 1 is the entry code, 2 the caption, 3 the
  // order, 4 manual, 5 user data and 6 the literal identifier. Two campaign responses without a
  // code get the keys "1" and "2" from their positions, so source code "2" takes the second, 101.
  // In the strict order and caption case the second pair agrees in order, but "two" and "deux"
  // differ, so one response is left on each side.
  const std::vector<SCase> cases = {
      {"manual only matches and lists nothing", {{"1", "a", ""}}, {{5, "1", {{1033, "a"}}, ""}}, {4}, false, "", 0, 0},
      {"007 and 7", {{"007", "x", ""}}, {{5, "7", {{1033, "y"}}, ""}}, {1}, false, "100>5 ", 0, 0},
      {"A1 takes no numeric part", {{"A1", "x", ""}}, {{5, "A1", {{1033, "y"}}, ""}}, {1}, false,
       "100>5 ", 0, 0},  // the similarity pass on entry codes still pairs them
      {"empty code is the padded position", {{"", "x", ""}, {"", "y", ""}}, {{5, "2", {}, ""}}, {1}, false, "101>5 ", 1, 0},
      {"order zero is the first source", {{"", "x", ""}}, {{5, "", {}, ""}, {6, "", {}, ""}}, {3}, false, "100>5 ", 0, 1},
      {"captions differing in case only", {{"", "Yes", ""}}, {{5, "", {{1033, "YES"}}, ""}}, {2}, false, "100>5 ", 0, 0},
      {"user data", {{"", "", "u1"}}, {{5, "", {}, "u1"}}, {5}, false, "100>5 ", 0, 0},
      {"literal identifier", {{"", "", ""}, {"", "", ""}}, {{101, "", {}, ""}}, {6}, false, "101>101 ", 1, 0},
      {"strict order and caption", {{"", "one", ""}, {"", "two", ""}},
       {{5, "", {{1033, "one"}}, ""}, {6, "", {{1033, "deux"}}, ""}}, {3, 2}, true, "100>5 ", 1, 1},
      {"strict entry code alone runs its passes", {{"01", "x", ""}, {"B", "y", ""}},
       {{5, "1", {}, ""}, {6, "B", {}, ""}}, {1}, true, "100>5 101>6 ", 0, 0},
  };
  EnglishCompare();
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, k.methods);
    v.IsMatchingStrict = k.strict;
    nuvra_wave::CQuestion& q = MtQuestion(c, {40, "Q"});
    // MtQuestion gives no end to the lifespan, so the question is marked here as still open.
    q.DeletionWaveID = nuvra_wave::kOpenEnd;
    for (std::size_t i = 0; i < k.campaign.size(); ++i)
      MtResponse(c, q, 100 + static_cast<int>(i), k.campaign[i].code, k.campaign[i].caption, k.campaign[i].user);
    rtest::SSrcQuestion sq = MtSource(9, "Q");
    sq.responses = k.source;
    auto source = rtest::MakeSource({1033}, {sq});
    tide::MatchResponses(rtest::Context(c), v, q, source->GetQuestion(0), 1, false);
    // The result is left on the campaign question itself: TextsByID holds the pairs, SecondIDs the
    // campaign responses without partner and Texts the source responses without partner.
    EXPECT_EQ(Pairs(q.ReconcileData.TextsByID), k.expected);
    EXPECT_EQ(q.ReconcileData.SecondIDs.size(), k.unmatchedCampaign);
    EXPECT_EQ(q.ReconcileData.Texts.size(), k.unmatchedSource);
  }
}

// The key of a response without code is its one-based position, padded with zeros to the width of
// the highest slot. Nine slots need one digit and twelve need two, so index 2 gives "3" in one
// question and "03" in the other.
TEST(ResponseMatching, EntryKeysArePaddedToTheResponseSlots) {
  nuvra_wave::CCampaign c;
  nuvra_wave::CQuestion& nine = MtQuestion(c, {40, "Q"});
  for (int i = 0; i < 9; ++i) MtResponse(c, nine, 100 + i, "", "");
  nuvra_wave::CQuestion& twelve = MtQuestion(c, {41, "R"});
  for (int i = 0; i < 12; ++i) MtResponse(c, twelve, 200 + i, "", "");
  EXPECT_EQ(tide::CampaignEntryKey(nine, 2), "3");
  EXPECT_EQ(tide::CampaignEntryKey(twelve, 2), "03");
  // A don't-know answer counts as a slot of its own although no response is added, which takes
  // nine to ten and widens all keys of the question.
  nine.IsDontKnow = 1;  // ten slots
  EXPECT_EQ(tide::CampaignEntryKey(nine, 2), "03");
}

// Rematching looks for the source partner of one question or one response by the volume's methods.
// The return value says whether one was found and the id comes back as text in the last string
// argument.
TEST(Rematch, EveryMethodHasARule) {
  EnglishCompare();
  nuvra_wave::CCampaign c;
  // Question method 3 compares long captions and response method 5 compares user data. The
  // shortcuts X, Y and Z all differ, so they cannot help until method 1 is added below.
  nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {3}, {5});
  nuvra_wave::CQuestion& q = MtQuestion(c, {40, "X", "", "The long one"});
  nuvra_wave::CModality& r = MtResponse(c, q, 100, "", "", "ud");
  rtest::SSrcQuestion s1 = MtSource(8, "Y", "", "Other");
  rtest::SSrcQuestion s2 = MtSource(9, "Z", "", "the LONG one");
  s2.responses = {{70, "", {}, "nope"}, {71, "", {}, "UD"}};
  v.SourceQuestionnaire = rtest::MakeSource({1033}, {s1, s2});
  std::string found;
  // Long captions compare as short ones do.
  EXPECT_TRUE(tide::RematchQuestion(rtest::Context(c), v, q, found));
  EXPECT_EQ(found, "9");
  // User data compare exactly, ignoring case.
  EXPECT_TRUE(tide::RematchResponse(rtest::Context(c), v, q, r, found, v.SourceQuestionnaire->GetQuestion(1)));
  EXPECT_EQ(found, "71");
  // Strictly, both methods must agree on the same source. Question 9 still has the right long
  // caption, but its shortcut Z is not X, so nothing is found.
  v.QuestionMatchingMethods = {3, 1};
  v.IsMatchingStrict = 1;
  EXPECT_FALSE(tide::RematchQuestion(rtest::Context(c), v, q, found));
}

// FindPlaceForNewQuestion looks back from a new source question for a predecessor known in the
// campaign and derives order and indent from it.
TEST(NewQuestions, PlacedAfterTheirPredecessor) {
  // Campaign: A(order 1, indent 1), B(2, indent 2), C(3, indent 1).
  // Source: a matched to A, then new n1 at a's level; b matched to B then
  // n2 one level up; an unmatched first question; a same-shortcut one.
  struct SCase {
    // k below is the zero-based position of the new question in the source list; order and indent
    // are the expected results.
    const char* name;
    std::vector<rtest::SSrcQuestion> source;
    int k;
    std::int32_t order, indent;
  };
  // MtSource leaves the level alone, and the level is what decides the indent here, so this
  // wrapper sets it.
  auto src = [](std::int32_t id, const std::string& s, std::int16_t level) {
    rtest::SSrcQuestion q = MtSource(id, s);
    q.level = level;
    return q;
  };
  const std::vector<SCase> cases = {
      {"right after a matched question at its level", {src(1, "a", 1), src(9, "n", 1)}, 1, 2, 1},
      {"one level down after it", {src(1, "a", 1), src(9, "n", 2)}, 1, 2, 2},
      {"one level up: before the next question at that indent", {src(2, "b", 2), src(9, "n", 1)}, 1, 3, 1},
      {"no predecessor: last", {src(9, "n", 1)}, 0, -1, -1},
      {"same shortcut predecessor", {src(7, "C", 1), src(9, "n", 1)}, 1, 4, 1},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    nuvra_wave::CQuestion& a = MtQuestion(c, {10, "A", "", "", "", 1});
    nuvra_wave::CQuestion& b = MtQuestion(c, {11, "B", "", "", "", 2});
    // B is nested under A. In the one-level-up case the new question follows B but has level 1, so
    // it goes before C, the next question at indent 1, and takes order 3.
    b.Indent = 2;
    MtQuestion(c, {12, "C", "", "", "", 3});
    (void)a;
    // Only A and B are matched, to sources 1 and 2. C has no matching, so in the last case source
    // 7 can lead to it only by the equal shortcut; C has order 3 and the new question gets 4.
    v.AddQuestionMatching(tide::NewQuestionMatching(10, "1", v));
    v.AddQuestionMatching(tide::NewQuestionMatching(11, "2", v));
    auto source = rtest::MakeSource({1033}, k.source);
    // No case expects 0, so these starting values show that both outputs were really written.
    // Without a predecessor both become -1.
    std::int32_t order = 0, indent = 0;
    tide::FindPlaceForNewQuestion(c, v, *source, k.k, order, indent);
    EXPECT_EQ(order, k.order);
    EXPECT_EQ(indent, k.indent);
  }
}

// Volume V matches question 40 to source "7" and a later volume inherits that. The two repair
// steps decide whether V's matching runs on, is ended at V, or makes the inheritor's own one
// superfluous.
TEST(InheritorRepair, BySourceAndByFit) {
  EnglishCompare();
  struct SCase {
    const char* name;
    const char* inheritorSource;  // the inheritor's own matching, or none
    bool sourceHasQuestion;
    // 999999999 is the end of a matching that has not been cut; 1 is the id of V, the last volume
    // in which a cut one is valid.
    std::int32_t expectedEnd;  // of V's question matching
    bool inheritorKeeps;
  };
  const SCase cases[] = {
      {"same source in other case: the inheritor's goes", "7", true, 999999999, false},
      {"other source: V's ends at V", "8", true, 1, true},
      {"no own matching, source lacks the question: cut", nullptr, false, 1, false},
      {"no own matching, source fits: kept", nullptr, true, 999999999, false},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.name);
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    nuvra_wave::CVolume& i = rtest::AddVolume(c, 2, 2, 1, {1}, {});
    nuvra_wave::CQuestion& q = MtQuestion(c, {40, "Q40"});
    nuvra_wave::CModality& r = MtResponse(c, q, 400, "", "yes");
    v.AddQuestionMatching(tide::NewQuestionMatching(40, "7", v));
    v.AddModalityMatching(tide::NewModalityMatching(400, "70", v, q));
    v.SourceQuestionnaire = rtest::MakeSource({1033}, {MtSource(7, "Q40")});
    if (k.inheritorSource) i.AddQuestionMatching(tide::NewQuestionMatching(40, k.inheritorSource, i));
    // Id 6 gives the inheritor's source a question with the right shortcut but without the id that
    // V's matching refers to.
    rtest::SSrcQuestion s = MtSource(k.sourceHasQuestion ? 7 : 6, "Q40");
    s.responses = {{70, "", {{1033, "yes"}}, ""}};
    i.SourceQuestionnaire = rtest::MakeSource({1033}, {s});
    tide::SMatchingRepair first, second;
    // The order matters. This step compares the inheritor's own matching with V's and may remove
    // it; in the first case the inheritor has none afterwards, so the next step judges V's
    // matching against the inheritor's source, where question 7 still fits.
    tide::RepairInheritorMatchingsBySource(v, i, first);
    tide::CheckInheritorMatchings(c, tide::SNGramSettings{}, v, i, second, true, true, nullptr);
    EXPECT_EQ(v.FindQuestionMatching(40)->EndVolumeID, k.expectedEnd);
    EXPECT_EQ(i.FindQuestionMatching(40) != nullptr, k.inheritorKeeps);
    // When the question matching is cut because its source question is gone, the matching of its
    // response 400 has to end at the same volume.
    if (!k.inheritorSource && !k.sourceHasQuestion) {
      EXPECT_EQ(v.FindModalityMatching(r.ModalityID)->EndVolumeID, 1);
    }
    // The first value recorded stays.
    for (const auto& [m, end] : first.questionBefore) EXPECT_EQ(end, 999999999);
    // Removed matchings are no longer held by the volume. The repair record keeps them as plain
    // pointers, as needed for putting them back, and here the test frees them.
    for (auto* m : first.removedQuestions) delete m;
    for (auto* m : first.removedResponses) delete m;
  }
}

// Seeded campaigns and sources against an exact-key matcher: random words
// are far apart, so a pair is made exactly when the keys are equal.
TEST(SeededMatching, AgreesWithAnExactKeyMatcher) {
  // NUV_SEEDS sets how many seeds are run. A value of 0 or one that is not a number gives one run;
  // without the variable there are 12, four for each mode.
  const char* env = std::getenv("NUV_SEEDS");
  const int seeds = env ? std::max(1, std::atoi(env)) : 12;
  EnglishCompare();
  for (int seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The seed fixes the sequence of draws, so a failing seed named in the trace can be run again.
    // Adding or moving a draw below changes everything that follows it. The shuffles may differ
    // between standard libraries.
    std::mt19937 rng(seed);
    // Nine random letters make equal or similar words practically impossible, which is what lets
    // exact comparison stand in for scoring.
    auto word = [&] {
      std::string w;
      for (int i = 0; i < 9; ++i) w += static_cast<char>('a' + rng() % 26);
      return w;
    };
    // Three modes: in turn by shortcut, strictly by shortcut and short
    // caption, and by order.
    const int mode = seed % 3;
    const bool strict = mode == 2, byOrder = mode == 0;
    nuvra_wave::CCampaign c;
    rtest::AddCampaignLanguage(c, 1033, true);
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1,
                                              strict    ? std::vector<std::uint32_t>{1, 2}
                                              : byOrder ? std::vector<std::uint32_t>{6}
                                                        : std::vector<std::uint32_t>{1},
                                              {2});
    v.IsMatchingStrict = strict;
    // One item describes a question on either side; the source list starts from copies of the
    // campaign items.
    struct SItem {
      std::string key, caption;
      std::vector<std::string> responses;
    };
    std::vector<SItem> campaign;
    const int n = 10 + static_cast<int>(rng() % 20);
    for (int i = 0; i < n; ++i) {
      SItem item{word(), word(), {}};
      // At most four responses per question, so the ids 1000 + 10 * i + r used below cannot run
      // into those of the next question.
      for (int r = 0, m = static_cast<int>(rng() % 5); r < m; ++r) item.responses.push_back(word());
      campaign.push_back(item);
      nuvra_wave::CQuestion& q = MtQuestion(c, {100 + i, item.key, item.caption});
      q.DeletionWaveID = nuvra_wave::kOpenEnd;
      for (std::size_t r = 0; r < item.responses.size(); ++r)
        MtResponse(c, q, 1000 + 10 * i + static_cast<int>(r), "", item.responses[r]);
    }
    std::vector<SItem> source;
    for (const SItem& item : campaign) {
      // Of the ten values 0 and 1 drop the question, 2 gives it a new shortcut, 3 a new caption, 4
      // puts the shortcut in capitals, and the other five leave it as it is. A new caption
      // prevents a pair only in the strict mode, and capitals must not prevent one at all.
      const unsigned roll = rng() % 10;
      if (roll < 2) continue;
      SItem s = item;
      if (roll == 2) s.key = word();
      if (roll == 3) s.caption = word();
      if (roll == 4) for (char& ch : s.key) ch = static_cast<char>(std::toupper(ch));
      std::shuffle(s.responses.begin(), s.responses.end(), rng);
      // An added response has no equal in the campaign and so must come out as a new one. It makes
      // at most five per source question, still within the ten ids reserved for each.
      if (rng() % 3 == 0) s.responses.push_back(word());
      source.push_back(s);
    }
    // Up to three questions without any counterpart in the campaign, each with one response.
    for (int extra = static_cast<int>(rng() % 4); extra > 0; --extra) source.push_back({word(), word(), {word()}});
    // After this the source order says nothing about the campaign order. In the order mode
    // questions are therefore paired by position although their texts are usually unrelated.
    std::shuffle(source.begin(), source.end(), rng);
    std::vector<rtest::SSrcQuestion> questions;
    for (std::size_t i = 0; i < source.size(); ++i) {
      rtest::SSrcQuestion q = MtSource(500 + static_cast<int>(i), source[i].key, source[i].caption);
      for (std::size_t r = 0; r < source[i].responses.size(); ++r)
        q.responses.push_back({5000 + 10 * static_cast<int>(i) + static_cast<int>(r), "", {{1033, source[i].responses[r]}}, ""});
      questions.push_back(q);
    }
    v.SourceQuestionnaire = rtest::MakeSource({1033}, questions);

    // The plain matcher: campaign order; in turn the first equal source,
    // strictly the last equal source whose caption is equal too.
    auto same = [](const std::string& a, const std::string& b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
      return true;
    };
    // Keyed by source, because the checks after the run go through the source questions.
    std::map<int, int> expected;  // source index -> campaign index
    std::set<int> taken;
    for (int ci = 0; ci < n; ++ci) {
      int found = -1;
      if (byOrder) {
        // Campaign question ci has Order ci + 1: the source at position ci.
        if (ci < static_cast<int>(source.size())) {
          taken.insert(ci);
          expected[ci] = ci;
        }
        // Campaign questions past the end of the source get no partner. If the source is the
        // longer one, its surplus questions are missing from the map and are expected to become
        // new questions.
        continue;
      }
      for (int si = 0; si < static_cast<int>(source.size()); ++si) {
        if (taken.count(si) || !same(source[si].key, campaign[ci].key)) continue;
        if (strict && !same(source[si].caption, campaign[ci].caption)) continue;
        found = si;
        // In turn the first free source wins. Strictly the loop runs on and the last one wins, as
        // in the case of equal scores in the first test.
        if (!strict) break;
      }
      if (found >= 0) {
        taken.insert(found);
        expected[found] = ci;
      }
    }
    // The dumps before and after the command are what undo and redo are measured against further
    // down.
    const std::string before = rtest::Dump(c);
    tide::CCommandHistory history;
    ASSERT_TRUE(rtest::Run(history, std::make_unique<tide::CCmdReconcileWave>(
                                        rtest::Context(c), c.Waves[0].get(), false, false, nullptr, nullptr,
                                        false, false)));
    const std::string after = rtest::Dump(c);
    for (int si = 0; si < static_cast<int>(source.size()); ++si) {
      // After the command every source question must lead to a campaign question, whether an old
      // one or one just made; -1 would mean it was lost.
      const std::int32_t qid = v.FindQuestionIDBySourceIDAt(1, std::to_string(500 + si), false);
      ASSERT_NE(qid, -1);
      nuvra_wave::CQuestion* q = c.FindQuestion(qid);
      ASSERT_NE(q, nullptr);
      auto it = expected.find(si);
      if (it != expected.end()) {
        EXPECT_EQ(qid, 100 + it->second) << source[si].key;
        // Position is checked only in the order mode, where source si must sit at order si + 1. In
        // the other modes the value is compared with itself.
        EXPECT_EQ(c.FindQuestion(qid)->Order, byOrder ? si + 1 : c.FindQuestion(qid)->Order);
      } else {
        // The campaign started with the ids 100 to 100 + n - 1, so anything from 100 + n on was
        // made by the command.
        EXPECT_GE(qid, 100 + n) << source[si].key;  // a new question
        EXPECT_EQ(q->Shortcut, source[si].key);
      }
      // Responses: the first campaign response of equal caption, else new.
      std::set<std::int32_t> used;
      for (std::size_t r = 0; r < source[si].responses.size(); ++r) {
        const std::string rid = std::to_string(5000 + 10 * si + static_cast<int>(r));
        std::int32_t partner = -1;
        // Goes through the question's responses and looks for the one whose matching in this
        // volume names the source id. New responses are found the same way, since they are matched
        // as well.
        for (const nuvra_wave::CModality* cr : q->Modalities) {
          auto* m = v.FindModalityMatching(cr->ModalityID);
          if (m && m->ModalitySourceID == rid) partner = cr->ModalityID;
        }
        ASSERT_NE(partner, -1) << rid;
        const nuvra_wave::CModality* cr = c.FindModality(partner);
        EXPECT_TRUE(same(cr->GetShortCaption(1033), source[si].responses[r]));
        // The insertion fails if the response was met before, so two source responses can't share
        // one campaign response.
        EXPECT_TRUE(used.insert(partner).second);
      }
    }
    // One undo must take back the whole reconciliation, new questions and matchings included, and
    // one redo must restore exactly the same state.
    ASSERT_TRUE(history.UndoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(c), before);
    ASSERT_TRUE(history.RedoLastCommandGroup());
    EXPECT_EQ(rtest::Dump(c), after);
  }
}

// The list is filled in any order and read from the best score down. Equal scores come out with
// the later addition first, which is why strict matching prefers the later source.
TEST(CandidateLists, HighestFirstLaterAddedFirstAndStrictlyAboveTheThreshold) {
  // 0.5 has an exact float value, so the first entry below really equals the threshold and is not
  // merely close to it.
  tide::CandidateList list(0.5f);
  list.Add(0.5f, 1);  // equal to the threshold: never given
  list.Add(0.8f, 2);
  list.Add(1.0f, 3);
  list.Add(0.8f, 4);
  std::vector<int> order;
  int p = -1;
  float score = 0;
  // First starts the walk and Next carries it on; each returns false when there is nothing more to
  // give. The two entries at 0.8 come out as 4, then 2.
  for (bool more = list.First(p, score); more; more = list.Next(p, score)) order.push_back(p);
  EXPECT_EQ(order, (std::vector<int>{3, 4, 2}));
  tide::CandidateList empty(0.1f);
  EXPECT_FALSE(empty.First(p, score));
  // Next has to be harmless even when First found nothing.
  EXPECT_FALSE(empty.Next(p, score));
}

// Covers the small look-ups that turn ids into positions, the test for responses, and the clearing
// of containers passed in.
TEST(CandidateLists, IndexesKeepTheFirstPosition) {
  auto source = rtest::MakeSource({1033}, {MtSource(5, "a"), MtSource(6, "b"), MtSource(5, "c")});
  // The old entry must be gone afterwards, so the builder empties the map first. Id 5 occurs at
  // positions 0 and 2, and the index keeps 0.
  std::map<std::string, int> index{{"stale", 9}};
  tide::BuildSourceQuestionIndex(*source, index);
  EXPECT_EQ(index, (std::map<std::string, int>{{"5", 0}, {"6", 1}}));
  nuvra_wave::CCampaign c;
  nuvra_wave::CQuestion& q = MtQuestion(c, {40, "Q"});
  nuvra_wave::CModality& first = MtResponse(c, q, 400, "", "");
  nuvra_wave::CModality& second = MtResponse(c, q, 401, "", "");
  EXPECT_EQ(tide::GetModalityPosition(q, second), 1);
  // This response was not added to the question, and its id 9 matches neither 400 nor 401, so the
  // position is -1.
  nuvra_wave::CModality stranger;
  stranger.ModalityID = 9;
  EXPECT_EQ(tide::GetModalityPosition(q, stranger), -1);
  std::map<std::int32_t, int> positions;
  tide::BuildModalityPositionIndex(q, positions);
  EXPECT_EQ(positions.at(first.ModalityID), 0);
  EXPECT_TRUE(tide::QuestionHasResponses(q));
  // Type 5 has no responses when the element is 1, but with element 2 the same type does have
  // them: the element is looked at as well as the type.
  q.QuestionType = 5;
  EXPECT_FALSE(tide::QuestionHasResponses(q));
  q.ElementType = 2;
  EXPECT_TRUE(tide::QuestionHasResponses(q));
  // The Wave question has no unmatched campaign responses.
  c.CreateWaveQuestion(1, "Wave", 1033);
  // The 7 must disappear, which shows that the set is emptied even when nothing is collected.
  std::set<int> set{7};
  tide::CollectUnmatchedCampaignResponses(c, *c.FindQuestion(1), 1, set);
  EXPECT_TRUE(set.empty());
}

// Volumes 1 and 2 belong to wave 1 and volume 3 to wave 2. The checks concern matchings that start
// after a given volume, whether two responses may be merged, and whether two questions exist at
// the same time.
TEST(InheritorRepair, LaterStartsMergingsAndLifespans) {
  nuvra_wave::CCampaign c;
  nuvra_wave::CVolume& a = rtest::AddVolume(c, 1, 1, 1, {}, {});
  nuvra_wave::CVolume& b = rtest::AddVolume(c, 1, 2, 2, {}, {});
  nuvra_wave::CVolume& d = rtest::AddVolume(c, 2, 3, 3, {}, {});
  nuvra_wave::CQuestion& q = MtQuestion(c, {40, "Q"});
  MtResponse(c, q, 400, "", "");
  MtResponse(c, q, 401, "", "");
  auto qm = tide::NewQuestionMatching(40, "7", b);
  qm->StartVolumeID = 2;
  b.AddQuestionMatching(std::move(qm));
  b.AddModalityMatching(tide::NewModalityMatching(400, "70", b, q));
  std::int32_t start = 0;
  EXPECT_TRUE(tide::FindLaterQuestionMatchingStart(c, 40, 1, start));
  EXPECT_EQ(start, 2);  // another volume of the same wave
  // Volume 2 does match response 400, but this is not reported as a later start, and the output is
  // reset to -1. Only the matching in volume 3, added next, is found.
  EXPECT_FALSE(tide::FindLaterResponseMatchingStart(c, 400, 1, start));
  EXPECT_EQ(start, -1);
  d.AddModalityMatching(tide::NewModalityMatching(400, "71", d, q));
  EXPECT_TRUE(tide::FindLaterResponseMatchingStart(c, 400, 1, start));
  EXPECT_EQ(start, 3);

  EXPECT_TRUE(tide::CanMergeModalities(c, nullptr, 400, 401));
  // There is no response 999, and an unknown id can't be merged.
  EXPECT_FALSE(tide::CanMergeModalities(c, nullptr, 400, 999));
  b.AddModalityMatching(tide::NewModalityMatching(401, "72", b, q));
  EXPECT_FALSE(tide::CanMergeModalities(c, &b, 400, 401));  // both matched there
  // The same two responses may be merged when asked about volume 1, where neither has a matching.
  EXPECT_TRUE(tide::CanMergeModalities(c, &a, 400, 401));

  nuvra_wave::CQuestion& early = MtQuestion(c, {41, "E"}, 1);
  // Appears in volume 3, which lies in wave 2. The deletion wave is the first one without the
  // question, so an end of 2 leaves no common wave with it, whichever question is named first.
  nuvra_wave::CQuestion& late = MtQuestion(c, {42, "L"}, 3);
  early.DeletionWaveID = nuvra_wave::kOpenEnd;
  late.DeletionWaveID = nuvra_wave::kOpenEnd;
  EXPECT_TRUE(tide::DoQuestionLifespansOverlap(c, early, late));
  early.DeletionWaveID = 2;  // gone by the wave the other appears in
  EXPECT_FALSE(tide::DoQuestionLifespansOverlap(c, early, late));
  EXPECT_FALSE(tide::DoQuestionLifespansOverlap(c, late, early));
  EXPECT_EQ(tide::GetQuestionPosition(c, late), 2);
}

// The inheritor's source still has question 7 but under a very different shortcut. Without the fit
// check the id is enough and V's matching stays open; with it the text no longer fits and the
// matching is cut at volume 1.
TEST(InheritorRepair, OneQuestionWithoutFitNeverComparesTexts) {
  EnglishCompare();
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit);
    nuvra_wave::CCampaign c;
    nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {});
    nuvra_wave::CVolume& i = rtest::AddVolume(c, 2, 2, 1, {1}, {});
    nuvra_wave::CQuestion& q = MtQuestion(c, {40, "Q40"});
    v.AddQuestionMatching(tide::NewQuestionMatching(40, "7", v));
    v.SourceQuestionnaire = rtest::MakeSource({1033}, {MtSource(7, "Q40")});
    i.SourceQuestionnaire = rtest::MakeSource({1033}, {MtSource(7, "completely renamed")});
    tide::SMatchingRepair repair;
    tide::CheckInheritorQuestionMatchings(c, tide::SNGramSettings{}, v, i, q, repair, fit, fit);
    EXPECT_EQ(v.FindQuestionMatching(40)->EndVolumeID, fit ? 1 : nuvra_wave::kOpenEnd);
    // Cut twice: the first value recorded stays.
    tide::SMatchingRepair twice;
    tide::CheckInheritorQuestionMatchings(c, tide::SNGramSettings{}, v, i, q, twice, true, true);
    tide::CheckInheritorQuestionMatchings(c, tide::SNGramSettings{}, v, i, q, twice, true, true);
    for (const auto& [m, end] : twice.questionBefore) EXPECT_EQ(end, fit ? 1 : nuvra_wave::kOpenEnd);
  }
}

// First which element and type pairs may be matched, then how deep each question lies inside
// loops.
TEST(QuestionMatching, TypesAndLoopDepths) {
  struct SCase {
    std::int16_t sourceElement, sourceType;
    std::int32_t element, type;
    int check, equivalent;
    bool compatible;
  };
  // Types 1 and 5 of element 1 conflict, unless the type check is off. For element 2 the types 2
  // and 3 count as equal only while equivalents are allowed, and 4 goes only with itself.
  // Different elements do not match even when equivalents are allowed.
  const SCase cases[] = {
      {1, 1, 1, 1, 1, 1, true},  {1, 5, 1, 1, 1, 1, false}, {1, 5, 1, 1, 0, 1, true},
      {2, 2, 2, 3, 1, 1, true},  {2, 4, 2, 3, 1, 1, false}, {2, 4, 2, 4, 1, 1, true},
      {2, 2, 2, 3, 1, 0, false}, {2, 1, 1, 1, 1, 1, false},
  };
  for (const SCase& k : cases) {
    tide::SReconcileSettings settings;
    settings.checkQuesTypeForMatches = k.check;
    settings.allowEquivalentLoopTypes = k.equivalent;
    nuvra_wave::CQuestion q;
    q.ElementType = k.element;
    q.QuestionType = k.type;
    CQuestion s(k.sourceElement, k.sourceType, "s");
    EXPECT_EQ(tide::QuestionTypesCompatible(settings, q, s), k.compatible)
        << k.sourceElement << "/" << k.sourceType << " against " << k.element << "/" << k.type;
  }
  // Campaign: loop L (indent 1) holding Q (2) and loop M (2) holding R (3);
  // then S at indent 1, and T at indent 3 with no parent one up.
  nuvra_wave::CCampaign c;
  struct SRow {
    std::int32_t indent, element;
  } rows[] = {{1, 2}, {2, 1}, {2, 2}, {3, 1}, {1, 1}, {3, 1}};
  for (int i = 0; i < 6; ++i) {
    nuvra_wave::CQuestion& q = MtQuestion(c, {40 + i, "Q" + std::to_string(i)});
    q.Indent = rows[i].indent;
    q.ElementType = rows[i].element;
  }
  // A loop counts itself, so L has depth 1 and M, inside it, 2, like the questions they hold. S
  // returns to indent 1 and is outside both. T has indent 3, but the question before it has indent
  // 1, so it belongs to no loop and gets 0.
  EXPECT_EQ(tide::CampaignLoopDepths(c), (std::vector<int>{1, 1, 2, 2, 0, 0}));
  std::vector<rtest::SSrcQuestion> source;
  for (int i = 0; i < 6; ++i) {
    rtest::SSrcQuestion q = MtSource(10 + i, "S" + std::to_string(i));
    q.level = static_cast<std::int16_t>(rows[i].indent);
    q.element = static_cast<std::int16_t>(rows[i].element);
    source.push_back(q);
  }
  auto questionnaire = rtest::MakeSource({1033}, source);
  // The source side must reach the same depths from levels as the campaign does from indents; R
  // and S are checked.
  EXPECT_EQ(tide::SourceLoopDepths(*questionnaire)[3], 2);
  EXPECT_EQ(tide::SourceLoopDepths(*questionnaire)[4], 0);
}

// Yes and Oui have no likeness as texts, so only the library group that holds both can pair them.
TEST(ResponseMatching, CaptionLibrariesAddCandidatesForShortCaptions) {
  EnglishCompare();
  nuvra_wave::CCampaign c;
  nuvra_wave::CVolume& v = rtest::AddVolume(c, 1, 1, 1, {1}, {2});
  nuvra_wave::CQuestion& q = MtQuestion(c, {40, "Q"});
  q.DeletionWaveID = nuvra_wave::kOpenEnd;
  MtResponse(c, q, 100, "", "Yes");
  rtest::SSrcQuestion sq = MtSource(9, "Q");
  sq.responses = {{5, "", {{1033, "Oui"}}, ""}};
  auto source = rtest::MakeSource({1033}, {sq});
  nuvra_wave::CCaptionGroup group("yes");
  group.Type = 0;
  group.AddChild(std::make_unique<nuvra_wave::CCaption>("yes", &group));
  group.AddChild(std::make_unique<nuvra_wave::CCaption>("oui", &group));
  nuvra_wave::CCaptionLibrary library("lib");
  library.AddChild(&group);
  for (const auto& caption : group.Captions) library.SetCaptionState(caption.get(), 1);
  tide::SReconcileContext context = rtest::Context(c);
  context.captionLibraries = {&library};
  // The same question is matched three times, and its stored pairs are replaced on each run. This
  // first run ignores the library although the context holds it.
  tide::MatchResponses(context, v, q, source->GetQuestion(0), 1, false);
  EXPECT_TRUE(q.ReconcileData.TextsByID.empty());
  tide::MatchResponses(context, v, q, source->GetQuestion(0), 1, true);
  EXPECT_EQ(Pairs(q.ReconcileData.TextsByID), "100>5 ");
  // A caption switched off in the library does not count.
  library.SetCaptionState(group.Captions[0].get(), 0);
  tide::MatchResponses(context, v, q, source->GetQuestion(0), 1, true);
  EXPECT_TRUE(q.ReconcileData.TextsByID.empty());
}
