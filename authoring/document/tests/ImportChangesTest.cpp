// The plan of bringing a section up to date from another questionnaire.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "authoring/document/ImportChanges.h"
#include "authoring/document/DuvodiStrings.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

using namespace nuv::library;

namespace {

// The entry code is text and is what links the responses of two questionnaires; the ids are
// expected to differ between them.
struct Response {
  std::int32_t id;
  const char* entryCode;
  const char* caption;
};

// Has no id of its own: Make numbers the questions by position.
struct Question {
  const char* shortcut;
  std::int16_t level;
  std::vector<Response> responses;
};

// Questions under given ids (`firstId` on), responses under the given ids.
CQuestionnaire Make(const std::vector<Question>& questions, std::int32_t firstId) {
  CQuestionnaire q;
  std::int32_t id = firstId;
  for (const Question& question : questions) {
    // A level 1 question whose shortcut starts with S becomes a chapter, so "SEC" is one while
    // "OUT" and "OTHER" are ordinary questions. A new test shortcut with that letter at level 1
    // changes type.
    auto made = std::make_unique<CQuestion>(question.level == 1 && question.shortcut[0] == 'S'
                                                ? nuv::kElementChapter
                                                : nuv::kElementQuestion,
                                            nuv::kTypeClosed, question.shortcut);
    // Ids run without gaps from firstId: with 100, the third question gets 102. The expected
    // values in the tests are counted this way.
    made->SetCodeQuestion(id++);
    made->SetLevel(question.level);
    for (const Response& r : question.responses) {
      auto response = std::make_unique<CModalite>(r.id, r.caption);
      response->SetEntryCode(r.entryCode);
      made->AddModalite(std::move(response));
    }
    q.AddQuestion(std::move(made));
  }
  // The plan hands out new ids after these counters, so they must cover what was added: five
  // questions from 100 give 104, and the next one is 105.
  q.m_lastQuestionId = id - 1;
  // Response ids are given freely and need not ascend, so the highest one is searched for.
  for (const Question& question : questions)
    for (const Response& r : question.responses)
      q.m_lastResponseId = std::max(q.m_lastResponseId, r.id);
  return q;
}

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

}  // namespace

TEST(ImportChanges, MatchResponsesByEntryCodeTakesEachExistingResponseOnce) {
  // `matched` maps the position of an incoming response to that of an existing one, not their ids.
  // In the first case incoming 0 has code "1", found at existing position 1. `matches` is false in
  // the two cases where no pair is found.
  struct Case {
    const char* name;
    std::vector<Response> incoming, existing;
    bool matches;
    std::map<int, int> matched;
  } cases[] = {
      {"same codes, new captions",
       {{1, "1", "Oui !"}, {2, "2", "Non !"}},
       {{7, "2", "Non"}, {8, "1", "Oui"}},
       true,
       {{0, 1}, {1, 0}}},
      {"a second incoming response of one code is an addition",
       {{1, "1", "a"}, {2, "1", "b"}, {3, "01", "c"}},
       {{7, "1", "x"}, {8, "3", "y"}},
       true,
       {{0, 0}}},
      {"two existing of one code take two incoming",
       {{1, "5", "a"}, {2, "5", "b"}},
       {{7, "5", "x"}, {8, "5", "y"}},
       true,
       {{0, 0}, {1, 1}}},
      {"codes that are not numbers", {{1, "A", "a"}}, {{7, "1", "x"}}, false, {}},
      {"no existing responses", {{1, "1", "a"}}, {}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CQuestionnaire in = Make({{"Q", 2, c.incoming}}, 1), ex = Make({{"Q", 2, c.existing}}, 1);
    std::map<int, int> matched;
    std::vector<bool> used;
    EXPECT_EQ(MatchResponsesByEntryCode(in.GetQuestion(0), ex.GetQuestion(0), matched, used),
              c.matches);
    EXPECT_EQ(matched, c.matched);
    ASSERT_EQ(used.size(), c.existing.size());
    // `used` must be true for exactly those existing responses that appear as a value in
    // `matched`; the rest are the ones an import would delete.
    for (std::size_t m = 0; m < used.size(); ++m)
      EXPECT_EQ(used[m], std::any_of(c.matched.begin(), c.matched.end(), [&](const auto& p) {
                  return p.second == static_cast<int>(m);
                }));
  }
}

TEST(ImportChanges, RemapResponseIds) {
  // Ids without an entry are dropped and the order of the list is kept: "2;9;1" gives "20;10". -1
  // survives only because the map holds it. Text, empty parts and a number too large for 32 bits
  // are skipped without ending the list.
  const std::map<std::int32_t, std::int32_t> map = {{1, 10}, {2, 20}, {-1, -1}};
  for (const auto& [list, expected] :
       std::vector<std::pair<const char*, const char*>>{{"1;2", "10;20"},
                                                        {"2;9;1", "20;10"},
                                                        {"", ""},
                                                        {"x;1;;-1", "10;-1"},
                                                        {"99999999999;2", "20"}})
    EXPECT_EQ(RemapResponseIds(list, map), expected) << list;
}

// The tree's section SEC (A, B, GONE) and the source's SEC (A, B, NEW); OUT
// lies outside the section on both sides.
TEST(ImportChanges, ThePlanListsWhatGoesAndWhatComes) {
  duvodi::RegisterDuvodiStrings();
  // Ids are OUT 100, SEC 101, A 102, B 103, GONE 104, and the highest response id is 6, so
  // additions start at question 105 and response 7.
  const CQuestionnaire tree = Make({{"OUT", 1, {{1, "1", "x"}}},
                                    {"SEC", 1, {}},
                                    {"A", 2, {{2, "1", "Oui"}, {3, "2", "Non"}}},
                                    {"B", 2, {{4, "1", "Un"}, {5, "2", "Deux"}}},
                                    {"GONE", 2, {{6, "1", "z"}}}},
                                   100);
  // Ids are SEC 500, A 501, B 502, NEW 503, OUT2 504. OUT2 is back at the level of SEC and so ends
  // the section.
  const CQuestionnaire source =
      Make({{"SEC", 1, {}},
            {"A", 2, {{51, "1", "Oui, bien sur"}, {52, "3", "Peut-etre"}}},
            {"B", 3, {{61, "1", "Un"}, {62, "1", "Un encore"}, {63, "2", "Deux"}}},
            {"NEW", 2, {{71, "1", "n"}}},
            {"OUT2", 1, {}}},
           500);
  ImportPlan plan;
  std::string error;
  ASSERT_TRUE(PlanImportChanges(tree, tree, 1, source, plan, error)) << error;
  // Deletions are listed under the tree's ids and additions under the source's: GONE is 104 in the
  // tree, NEW is 503 in the source. The response pairs below put the question id first and follow
  // the same rule.
  EXPECT_EQ(plan.questionsToDelete, (std::vector<std::int32_t>{104}));
  EXPECT_EQ(plan.questionsToAdd, (std::vector<std::int32_t>{503}));
  // In A, code "2" (response 3) has no counterpart in the source, while code "3" (response 52) is
  // new. In B the second response with code "1" (62) finds its only partner already taken and
  // becomes an addition.
  EXPECT_EQ(plan.responsesToDelete, (Pairs{{102, 3}}));
  EXPECT_EQ(plan.responsesToAdd, (Pairs{{501, 52}, {502, 62}}));
  // The plan holds the section as it will be, in source order: SEC, A, B and NEW. GONE is not
  // among them.
  ASSERT_EQ(plan.questions.size(), 4u);
  // Updates keep the existing ids; the matched responses theirs.
  EXPECT_EQ(plan.questions[1]->GetCodeQuestion(), 102);
  EXPECT_EQ(plan.questions[1]->GetModalite(0).GetCode(), 2);
  EXPECT_EQ(plan.questions[1]->GetModalite(0).GetShortCaption(), "Oui, bien sur");
  // Response 52 is new and takes the first free id, 6 + 1 = 7; 62 then gets 8 and 71 gets 9.
  EXPECT_EQ(plan.questions[1]->GetModalite(1).GetCode(), 7);
  EXPECT_EQ(plan.questions[2]->GetCodeQuestion(), 103);
  // The level comes from the source, where B is at 3, although the question keeps its id from the
  // tree.
  EXPECT_EQ(plan.questions[2]->GetLevel(), 3);
  std::vector<std::int32_t> codes;
  for (int r = 0; r < plan.questions[2]->GetNbreModalite(); ++r)
    codes.push_back(plan.questions[2]->GetModalite(r).GetCode());
  // The responses follow the source's order, so the new 8 stands between the existing 4 and 5.
  EXPECT_EQ(codes, (std::vector<std::int32_t>{4, 8, 5}));
  // The addition takes the next ids.
  EXPECT_EQ(plan.firstNewQuestionId, 105);
  EXPECT_EQ(plan.questions[3]->GetCodeQuestion(), 105);
  EXPECT_EQ(plan.questions[3]->GetModalite(0).GetCode(), 9);
  // Covers every source response of the section, matched or new; with this map, references to the
  // source's responses can be turned into the edited questionnaire's ids.
  EXPECT_EQ(plan.responseIds, (std::map<std::int32_t, std::int32_t>{
                                  {51, 2}, {52, 7}, {61, 4}, {62, 8}, {63, 5}, {71, 9}}));
  EXPECT_EQ(plan.lastQuestionId, 105);
  EXPECT_EQ(plan.lastResponseId, 9);

  // The same section on both sides lists nothing.
  ASSERT_TRUE(PlanImportChanges(tree, tree, 1, tree, plan, error)) << error;
  EXPECT_TRUE(plan.questionsToDelete.empty() && plan.questionsToAdd.empty() &&
              plan.responsesToDelete.empty() && plan.responsesToAdd.empty());
  // The same plan object was filled twice; four questions and not eight show that planning starts
  // it afresh. The last one is GONE, under its own id 104.
  ASSERT_EQ(plan.questions.size(), 4u);
  EXPECT_EQ(plan.questions[3]->GetCodeQuestion(), 104);
}

TEST(ImportChanges, ASectionThatCannotBeBroughtStopsWithItsReason) {
  // The reason is looked for in the error text below, so the texts are registered before the plan
  // is made.
  duvodi::RegisterDuvodiStrings();
  const CQuestionnaire tree = Make({{"OUT", 1, {}}, {"SEC", 1, {}}, {"A", 2, {}}}, 1);
  struct Case {
    std::vector<Question> source;
    const char* reason;
  } cases[] = {
      {{{"OTHER", 1, {}}}, "SEC"},
      {{{"SEC", 1, {}}, {"A", 2, {}}, {"OUT", 2, {}}}, "OUT"},
  };
  // The first source has no SEC at all. In the second, OUT lies inside the section, whereas the
  // tree has a question of that shortcut outside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ImportPlan plan;
    std::string error;
    EXPECT_FALSE(PlanImportChanges(tree, tree, 1, Make(c.source, 50), plan, error));
    // The shortcut is searched together with its curly quotes, given as UTF-8 bytes, so that a
    // chance occurrence elsewhere in the message does not pass.
    EXPECT_NE(error.find(std::string("\xe2\x80\x98") + c.reason + "\xe2\x80\x99"),
              std::string::npos)
        << error;
    EXPECT_TRUE(plan.questions.empty());
  }
}

namespace {

// `from` and `to` are question ids, not positions.
void AddRouting(CQuestionnaire& q, std::int32_t code, std::int32_t from, std::int32_t to) {
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeFiltre(code);
  routing->SetCodeQuestionDepart(from);
  routing->SetCodeQuestionArrivee(to);
  q.AddFiltre(std::move(routing));
}

// A screen of `group` showing question `question` (and its response).
void AddScreen(CQuestionnaire& q, std::int32_t code, int group, std::int32_t question,
               std::int32_t response) {
  auto screen = std::make_unique<CEcran>(&q);
  screen->SetCodeEcran(code);
  screen->SetGroup(group);
  auto element = std::make_unique<CElement>();
  element->SetCodeQuestion(question);
  element->SetCodeModalite(response);
  screen->AddElement(std::move(element));
  // A group lists its screens by index, which is known only once the screen has been added. The
  // bounds check lets a test name a group the questionnaire does not have; then only the screen
  // carries the number.
  const int index = q.AddEcran(std::move(screen));
  if (group < q.GetScreenGroupCount()) q.GetAdrScreenGroup(group)->AddScreen(index);
}

void AddGroup(CQuestionnaire& q, const char* name) {
  auto group = std::make_unique<CScreenGroup>();
  group->SetName(name);
  q.AddScreenGroup(std::move(group));
}

}  // namespace

// Routings reuse the section's records in order; a screen the source has
// unchanged stays, a changed one is replaced, in the group of its name.
TEST(ImportChanges, AppliedRoutingsAndScreens) {
  duvodi::RegisterDuvodiStrings();
  const std::vector<Question> questions = {
      {"OUT", 1, {{1, "1", "x"}}}, {"SEC", 1, {}}, {"A", 2, {{2, "1", "Oui"}, {3, "2", "Non"}}}};
  // The edited questionnaire starts with one routing and one screen; each case varies what the
  // source has and gives the state expected after applying. Removed routings and screens stay in
  // their lists, marked as deleted, so the counts include them. A newScreenGroup of -1 is never
  // compared, as that case adds no screen.
  struct Case {
    const char* name;
    int sourceRoutings;  // from A to OUT
    bool screenChanged;
    const char* sourceGroup;
    std::vector<std::int32_t> routingCodes;  // of the edited questionnaire after
    std::vector<bool> routingsDeleted;
    int screens;  // of the edited questionnaire after
    bool firstScreenDeleted;
    int newScreenGroup;
  } cases[] = {
      {"one routing more, the screen unchanged",
       2,
       false,
       "Principal",
       {7, 8},
       {false, false},
       1,
       false,
       -1},
      {"one routing fewer, the screen changed", 0, true, "Principal", {7}, {true}, 2, true, 1},
      {"a group the edited survey lacks", 1, true, "Autre", {7}, {false}, 2, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQuestionnaire edited = Make(questions, 100);
    // The order gives the groups their numbers: "Secondaire" is 0 and "Principal" 1. The source
    // has its only group at 0, so a screen that kept its number would land in the wrong group.
    AddGroup(edited, "Secondaire");
    AddGroup(edited, "Principal");
    AddRouting(edited, 7, 102, 100);
    AddScreen(edited, 3, 1, 102, 2);
    // Copied once the edited questionnaire is complete and before the changes are applied, so that
    // it keeps the state from before the import.
    const CQuestionnaire tree = edited;
    CQuestionnaire source = Make(questions, 500);
    AddGroup(source, c.sourceGroup);
    // Codes 20 and 21 must not appear in the result: the first routing reuses the record with code
    // 7, the second takes the next code, 8.
    for (int r = 0; r < c.sourceRoutings; ++r) AddRouting(source, 20 + r, 502, 500);
    // The source's responses match the edited ones by their codes.
    AddScreen(source, 3, 0, 502, c.screenChanged ? 3 : 2);
    ImportPlan plan;
    std::string error;
    ASSERT_TRUE(PlanImportChanges(tree, edited, 1, source, plan, error)) << error;
    ImportApplied applied;
    ApplyImportChanges(edited, tree, 1, source, plan, applied);
    EXPECT_EQ(applied.sectionIndexes, (std::vector<int>{1, 2}));
    // Levels are relative to the section's first question: SEC at 1 gives 0 and A at 2 gives 1.
    EXPECT_EQ(applied.sectionLevels, (std::vector<int>{0, 1}));
    std::vector<std::int32_t> codes;
    std::vector<bool> deleted;
    for (int r = 0; r < edited.GetNbreFiltre(); ++r) {
      codes.push_back(edited.GetFiltre(r).GetCodeFiltre());
      deleted.push_back(edited.GetFiltre(r).IsDeleted());
      // The live routings must link the edited questionnaire's ids 102 and 100, not the source's
      // 502 and 500.
      if (!edited.GetFiltre(r).IsDeleted()) {
        EXPECT_EQ(edited.GetFiltre(r).GetCodeQuestionDepart(), 102);
        EXPECT_EQ(edited.GetFiltre(r).GetCodeQuestionArrivee(), 100);
      }
    }
    EXPECT_EQ(codes, c.routingCodes);
    EXPECT_EQ(deleted, c.routingsDeleted);
    // One entry per routing touched: two from the source give two, and none still gives one, for
    // the existing routing that is deleted.
    EXPECT_EQ(applied.routings.size(), static_cast<std::size_t>(std::max(c.sourceRoutings, 1)));
    ASSERT_EQ(edited.GetNbreEcran(), c.screens);
    EXPECT_EQ(edited.GetEcran(0).IsDeleted(), c.firstScreenDeleted);
    // A replaced screen makes two entries, one for the screen added and one for the screen
    // deleted; an unchanged screen makes none.
    EXPECT_EQ(applied.screens.size(), c.screens == 1 ? 0u : 2u);
    if (c.screens > 1) {
      const CEcran& added = edited.GetEcran(1);
      // The group is found by name, so "Principal" leads to 1 although it is 0 in the source;
      // "Autre" is not found and falls back to 0.
      EXPECT_EQ(added.GetGroup(), c.newScreenGroup);
      EXPECT_EQ(added.GetAdrElement(0)->GetCodeQuestion(), 102);
      // The changed source screen shows response 3, code "2", which matches the edited response of
      // that code, also 3; the old screen showed 2.
      EXPECT_EQ(added.GetAdrElement(0)->GetCodeModalite(), 3);
      EXPECT_TRUE(applied.screens[0].second->IsDeleted());  // the added one's stand-in
    }
  }
}
