// The merge of one questionnaire into another: its rules case by case, and
// seeded random questionnaires checked against a map by shortcut.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "authoring/document/MergeQuestionnaire.h"
#include "nuvcmn/Ecran.h"
#include "nuvcmn/Element.h"
#include "nuvcmn/Filtre.h"
#include "nuvcmn/MediaResource.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"
#include "nuvcmn/ScreenGroup.h"

namespace {

// Builds small questionnaires by hand, merges one into another and compares the copies with what
// the source held. The helpers append to a questionnaire, which takes ownership; the pointer or
// index they return lets a test set more fields or refer to the new item. Question ids come from
// the questionnaire's own counter, so in a fresh one they run 1, 2, 3, and some tests write those
// numbers straight into routings and scripts. Copies land after the target's own questions, in
// source order, and the tests find them by that position.
CQuestion* Add(CQuestionnaire& q, const std::string& shortcut,
               std::vector<std::int32_t> codes = {}) {
  auto question = std::make_unique<CQuestion>(nuv::kElementQuestion, nuv::kTypeClosed, shortcut);
  question->SetCodeQuestion(q.NewQuestionId());
  question->SetLevel(1);
  for (std::int32_t code : codes)
    question->AddModalite(std::make_unique<CModalite>(code, "r" + std::to_string(code)));
  CQuestion* raw = question.get();
  q.AddQuestion(std::move(question));
  return raw;
}

// The id 9 is a marker: a resource that the merge adds to the target must come out with id 0, so a
// 9 there would show that the source's id was carried over.
int AddResource(CQuestionnaire& q, const std::string& path) {
  auto resource = std::make_unique<CMediaResource>();
  resource->SetPath(path);
  resource->SetName(path);
  resource->m_id = 9;
  return q.AddResource(std::move(resource));
}

// The ids are not checked here, so a test can pass one that no question has, to see what the merge
// makes of a routing that leaves the source.
CFiltre* AddRouting(CQuestionnaire& q, std::int32_t from, std::int32_t to,
                    std::string condition = {}) {
  auto routing = std::make_unique<CFiltre>();
  routing->SetCodeQuestionDepart(from);
  routing->SetCodeQuestionArrivee(to);
  routing->SetCondition(condition);
  CFiltre* raw = routing.get();
  q.AddFiltre(std::move(routing));
  return raw;
}

int AddGroup(CQuestionnaire& q, const std::string& name) {
  auto group = std::make_unique<CScreenGroup>();
  group->SetName(name);
  return q.AddScreenGroup(std::move(group));
}

// A screen is registered twice, in the questionnaire's list and by index in its group, and the
// tests reach it through the group. Codes 77 and 5 are markers that must not survive a merge. A
// response of 0 or a resource of -1 stands for none.
CEcran* AddScreen(CQuestionnaire& q, int group, std::int32_t question, std::int32_t response = 0,
                  int resource = -1) {
  auto screen = std::make_unique<CEcran>(&q);
  auto element = std::make_unique<CElement>();
  element->SetCodeQuestion(question);
  element->SetCodeModalite(response);
  element->SetResource(resource);
  element->SetCodeElement(77);
  screen->AddElement(std::move(element));
  screen->SetCodeEcran(5);
  screen->SetGroup(group);
  CEcran* raw = screen.get();
  const int index = q.AddEcran(std::move(screen));
  q.GetAdrScreenGroup(group)->AddScreen(index);
  return raw;
}

// A regenerator that copies the source screen, so its screens can be counted.
class CCopyRegenerator : public CScreenRegenerator {
 public:
  // One entry for each call, so the length counts the regenerated screens and the names tell which
  // target group they were meant for.
  std::vector<std::string> groups;
  std::unique_ptr<CEcran> Regenerate(CQuestionnaire&, const CScreenGroup& group,
                                     const CQuestionnaire&, const CEcran& screen) override {
    groups.push_back(group.GetName());
    return std::make_unique<CEcran>(screen);
  }
};

std::vector<int> Identity(const CQuestionnaire& source, int firstNew) {
  std::vector<int> map;
  for (int i = 0; i < source.GetNbreQuestion(); ++i) map.push_back(firstNew + i);
  return map;
}

}  // namespace

TEST(MergeQuestionnaire, ResponsesAreNumberedFrom401On) {
  struct Case {
    std::int32_t major, minor;
    std::vector<std::int32_t> expected;
  };
  // The target's version decides. At 4.0 the copies get code 0 and the counter stays at 50; from
  // 4.1 on they take the next two codes, 51 and 52, and the counter ends at 52. The 5.10 case
  // shows that later major versions number them too.
  for (const Case& c : {Case{4, 0, {0, 0}}, Case{4, 1, {51, 52}}, Case{5, 10, {51, 52}}}) {
    CQuestionnaire source, target;
    Add(source, "Q", {1, 2});
    target.m_fileVersionMajor = c.major;
    target.m_fileVersionMinor = c.minor;
    target.m_lastResponseId = 50;
    ASSERT_TRUE(CMergeQuestionnaire().Merge(target, source, true));
    const CQuestion& copy = target.GetQuestion(0);
    EXPECT_EQ(copy.GetModalite(0).GetCode(), c.expected[0]) << c.major << "." << c.minor;
    EXPECT_EQ(copy.GetModalite(1).GetCode(), c.expected[1]);
    EXPECT_EQ(target.m_lastResponseId, c.expected[1] == 0 ? 50 : 52);
  }
}

// The same merge object is used twice, so nothing kept from the first paste may leak into the
// second. One question of the target's own plus two pastes of two makes five.
TEST(MergeQuestionnaire, TwoPastesGetDisjointIdsAndUniqueShortcuts) {
  CQuestionnaire source, target;
  Add(source, "Q1");
  Add(source, "Q2");
  AddRouting(source, 1, 2, "\"Q1\" = 1 and \"Q2:1\" and Q1");
  Add(target, "Q1");
  CMergeQuestionnaire merge;
  ASSERT_TRUE(merge.Merge(target, source, true));
  ASSERT_TRUE(merge.Merge(target, source, true));
  ASSERT_EQ(target.GetNbreQuestion(), 5);
  std::set<std::int32_t> ids;
  std::set<std::string> shortcuts;
  for (int i = 0; i < 5; ++i) {
    ids.insert(target.GetQuestion(i).GetCodeQuestion());
    shortcuts.insert(target.GetQuestion(i).GetShortcut());
  }
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(shortcuts.size(), 5u);
  // Five questions and a last id of 5: the two merges used up ids without leaving a gap.
  EXPECT_EQ(target.m_lastQuestionId, 5);
  // The copied condition names the new shortcut; texts are no references.
  const std::string& first = target.GetQuestion(1).GetShortcut();
  EXPECT_NE(first, "Q1");
  EXPECT_EQ(target.GetFiltre(0).GetCondition(), "\"Q1\" = 1 and \"Q2:1\" and " + first);
}

// Each occurrence is renamed once: with A going to B and B to C, A's
// reference becomes B, never C. Texts, comments and declared names stay.
TEST(MergeQuestionnaire, RemapScriptReplacesEveryShortcutOnceInOnePass) {
  CQuestionnaire source, target;
  Add(source, "A");
  Add(source, "B");
  Add(target, "B");
  Add(target, "C");
  struct Case {
    const char* text;
    const char* expected;
  };
  // The map is indexed by position in the source and holds positions in the target: A, at 0,
  // becomes B, at 0, and B, at 1, becomes C. No merge is run; the target's questions stand in for
  // the copies.
  const std::vector<int> map{0, 1};
  // Quotes alone do not settle it: a quoted name stays in a comparison but is renamed as the
  // argument of ResponseCount. After Dim A, a bare A is the script's own variable and stays, while
  // B between marks still changes.
  for (const Case& c : {Case{"??A?? = 1", "??B?? = 1"}, Case{"??A?? = ??B??", "??B?? = ??C??"},
                        Case{"$$A$$ + %%B%% + ^A^.Count", "$$B$$ + %%C%% + ^B^.Count"},
                        Case{"A + B", "B + C"}, Case{"\"A\" = \"B\"", "\"A\" = \"B\""},
                        Case{"ResponseCount(\"A\") ' A", "ResponseCount(\"B\") ' A"},
                        Case{"Dim A\nA = ??B??", "Dim A\nA = ??C??"}, Case{"", ""}}) {
    EXPECT_EQ(CMergeQuestionnaire::RemapScript(c.text, target, source, map), c.expected) << c.text;
  }
}

TEST(MergeQuestionnaire, RemapScriptFollowsIdsBetweenTheirMarks) {
  CQuestionnaire source, target;
  for (int i = 0; i < 11; ++i) Add(source, "S" + std::to_string(i));
  Add(source, "Twelve");  // id 12
  for (int i = 0; i < 56; ++i) Add(target, "T" + std::to_string(i));
  Add(target, "Copy");  // id 57
  // Only the question with id 12, at position 11, has a copy, at position 56 with id 57. The -1
  // entries are questions without one, so a reference to id 1 must stay as written.
  std::vector<int> map(12, -1);
  map[11] = 56;
  struct Case {
    const char* text;
    const char* expected;
  };
  // An unknown id (99), an id without a copy (1) and a mark that is never closed are left alone.
  // Marks pair from the left: in ^x^12^ the first pair encloses x, so 12 is not between marks. Two
  // references that touch are still read as two.
  for (const Case& c : {Case{"??12?? = 1", "??57?? = 1"}, Case{"^12^ + %%12%%", "^57^ + %%57%%"},
                        Case{"??99?? ??1??", "??99?? ??1??"}, Case{"??12", "??12"},
                        Case{"^x^12^", "^x^12^"}, Case{"??12????12??", "??57????57??"}}) {
    EXPECT_EQ(CMergeQuestionnaire::RemapScript(c.text, target, source, map), c.expected) << c.text;
  }
}

// Loop items and the sets compared with a copied question follow the
// copies' response codes by position; a comment and a text stay.
TEST(MergeQuestionnaire, LoopItemsAndComparedSetsFollowTheCopiesResponses) {
  CQuestionnaire source, target;
  const CQuestion* loop = Add(source, "L", {701, 702});
  const CQuestion* q = Add(source, "Q", {11, 12});
  Add(target, "T");
  target.m_fileVersionMajor = 5;
  target.m_fileVersionMinor = 0;
  // Starting above every code in the source means that no new code can equal 702 or 12, so one
  // left unchanged cannot pass for a remapped one. T likewise holds id 1 already, so the copies
  // cannot both keep the ids 1 and 2.
  target.m_lastResponseId = 900;
  const std::string l = std::to_string(loop->GetCodeQuestion()), x = std::to_string(q->GetCodeQuestion());
  AddRouting(source, q->GetCodeQuestion(), -1,
             "??#" + x + "|#" + l + "=702?? Has {12 ; NR} ' ??#" + x + "??\nWrite \"??#" + x + "??\"");
  ASSERT_TRUE(CMergeQuestionnaire().Merge(target, source, true));
  const CQuestion& loopCopy = target.GetQuestion(1);
  const CQuestion& copy = target.GetQuestion(2);
  const std::string l2 = std::to_string(loopCopy.GetCodeQuestion()), x2 = std::to_string(copy.GetCodeQuestion());
  // The expected text takes ids and codes from the copies themselves. 702 and 12 are each the
  // second response of their question, hence GetModalite(1) for both; NR is no code and stays.
  EXPECT_EQ(target.GetFiltre(0).GetCondition(),
            "??#" + x2 + "|#" + l2 + "=" + std::to_string(loopCopy.GetModalite(1).GetCode()) + "?? Has {" +
                std::to_string(copy.GetModalite(1).GetCode()) + " ; NR} ' ??#" + x + "??\nWrite \"??#" + x + "??\"");
}

TEST(MergeQuestionnaire, RemapResponseCodesGoesByPosition) {
  CQuestionnaire q;
  const CQuestion* from = Add(q, "F", {1, 3, 9});
  const CQuestion* to = Add(q, "T", {10, 30});
  struct Case {
    const char* list;
    const char* expected;
  };
  // In 3;7;9 the 3 is F's second response and gives T's second, 30; 7 is not in F, and 9 is F's
  // third where T has only two, so both are dropped. Empty and non-numeric entries are skipped as
  // well.
  for (const Case& c :
       {Case{"3;7;9", "30"}, Case{"1;3", "10;30"}, Case{"", ""}, Case{"x;;1", "10"}})
    EXPECT_EQ(CMergeQuestionnaire::RemapResponseCodes(c.list, *from, *to), c.expected) << c.list;
}

TEST(MergeQuestionnaire, LinksResourcesAndRoutingsFollowTheCopies) {
  CQuestionnaire source, target;
  CQuestion* a = Add(source, "A", {1, 2});
  CQuestion* b = Add(source, "B", {1});
  b->m_linkType = 1;
  b->m_linkSource = a->GetCodeQuestion();
  CQuestion* c = Add(source, "C");
  c->m_linkType = 1;
  // No question of the source has id 99, so this link has no copy to point to and the copy must
  // come out unlinked, with type 0.
  c->m_linkSource = 99;
  a->m_responseTable = 3;
  const int logo = AddResource(source, "/x/Logo.PNG");
  AddResource(source, "/x/new.gif");
  a->GetAdrModalite(0)->m_picture = logo;
  AddRouting(source, a->GetCodeQuestion(), b->GetCodeQuestion())->SetModalites("2");
  AddRouting(source, 99, b->GetCodeQuestion());  // starts outside: not copied
  AddRouting(source, b->GetCodeQuestion(), 98);  // ends outside: target -1
  Add(target, "Own");
  AddResource(target, "/y/logo.png");
  target.m_lastResponseId = 10;
  ASSERT_TRUE(CMergeQuestionnaire().Merge(target, source, true));
  // Own keeps position 0, so the copies of A, B and C are at 1, 2 and 3.
  const CQuestion& copyA = target.GetQuestion(1);
  EXPECT_EQ(target.GetQuestion(2).m_linkSource, copyA.GetCodeQuestion());
  EXPECT_EQ(target.GetQuestion(3).m_linkType, 0);
  EXPECT_EQ(copyA.m_responseTable, 0);
  // Resources match by file name, whatever the folder or the case. Logo.PNG therefore adds nothing
  // and its picture points to the target's index 0, while new.gif is appended at index 1.
  ASSERT_EQ(target.GetResourceCount(), 2) << "Logo.PNG is the target's logo.png";
  EXPECT_EQ(copyA.GetModalite(0).m_picture, 0);
  EXPECT_EQ(target.GetResource(1).m_id, 0);
  ASSERT_EQ(target.GetNbreFiltre(), 2);
  EXPECT_EQ(target.GetFiltre(0).GetCodeQuestionDepart(), copyA.GetCodeQuestion());
  // The routing listed response code 2, A's second response, so the copied list must name the code
  // of the copy's second response.
  EXPECT_EQ(target.GetFiltre(0).GetModalites(), std::to_string(copyA.GetModalite(1).GetCode()));
  EXPECT_EQ(target.GetFiltre(1).GetCodeQuestionArrivee(), -1);
}

TEST(MergeQuestionnaire, ScreensGoByGroupNameAndTheMainGroupIsRegenerated) {
  CQuestionnaire source;
  CQuestion* q = Add(source, "Q", {4, 5});
  const int a = AddGroup(source, "A"), b = AddGroup(source, "B");
  AddScreen(source, a, q->GetCodeQuestion(), 5);
  AddScreen(source, a, q->GetCodeQuestion())->SetDeleted();
  for (int i = 0; i < 5; ++i) AddScreen(source, b, q->GetCodeQuestion(), 0, -1);
  AddScreen(source, b, 1234);  // a question outside the source

  struct Case {
    std::int32_t minor;  // of version 4.xx or 5.xx
    std::int32_t major;
    std::vector<int> perGroup;  // screens of A and C afterwards
  };
  // The minor version comes first in Case: {99, 4} is 4.99 and {0, 5} is 5.0. At 4.99 no screen is
  // carried over. At 5.0 group A gets one screen, its deleted one being left out, and C gets six,
  // regenerated from the source's B.
  for (const Case& c : {Case{99, 4, {0, 0}}, Case{0, 5, {1, 6}}}) {
    source.m_fileVersionMajor = c.major;
    source.m_fileVersionMinor = c.minor;
    CQuestionnaire target;
    AddGroup(target, "A");
    AddGroup(target, "C");
    CCopyRegenerator regenerator;
    ASSERT_TRUE(CMergeQuestionnaire().Merge(target, source, false, nullptr, &regenerator));
    ASSERT_EQ(target.GetScreenGroupCount(), 2) << "no B without the flag";
    EXPECT_EQ(target.GetScreenGroup(0).GetScreensCount(), c.perGroup[0]);
    EXPECT_EQ(target.GetScreenGroup(1).GetScreensCount(), c.perGroup[1]);
    // Below version 5 both groups are empty, so the lookups that follow would have no screen to
    // read.
    if (c.major < 5) continue;
    EXPECT_EQ(regenerator.groups, std::vector<std::string>(6, "C"));
    const CEcran& copied = target.GetEcran(target.GetScreenGroup(0).GetScreenIndex(0));
    const CQuestion& copy = target.GetQuestion(0);
    EXPECT_NE(copied.GetCodeEcran(), 5) << "the target numbers it";
    EXPECT_EQ(copied.GetAdrElement(0)->GetCodeElement(), 0);
    EXPECT_EQ(copied.GetAdrElement(0)->GetCodeQuestion(), copy.GetCodeQuestion());
    EXPECT_EQ(copied.GetAdrElement(0)->GetCodeModalite(), copy.GetModalite(1).GetCode());
    // Index 5 is the last of B's six screens, the one on question 1234. The source has no such
    // question, so the element's reference is cleared to 0 rather than copied.
    const CEcran& outside = target.GetEcran(target.GetScreenGroup(1).GetScreenIndex(5));
    EXPECT_EQ(outside.GetAdrElement(0)->GetCodeQuestion(), 0);
  }
}

// Random questionnaires: every reference of the copies names the copy of
// what the source named (found by the source's shortcut), and the target's
// own questions are as they were.
TEST(MergeQuestionnaire, RandomMergesKeepEveryReferenceOnItsCopy) {
  // The fixed seed repeats the same draws from run to run, so a failing round, named by the trace,
  // can be run again. A new draw, or a change in their order, alters every round after it.
  std::mt19937 random(20261218);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CQuestionnaire source, target;
    const int sourceCount = 1 + pick(12), targetCount = pick(10);
    for (int i = 0; i < targetCount; ++i) Add(target, "Q" + std::to_string(pick(8)), {1, 2});
    for (int i = 0; i < 1 + pick(3); ++i)
      AddResource(target, "/t/r" + std::to_string(pick(6)) + ".png");
    // The bound is drawn again at each check, but i = 0 always passes, so there is at least one
    // resource. The pick over the resource count below relies on that, as pick needs n of 1 or
    // more. R against r in the target makes matches depend on ignoring case.
    for (int i = 0; i < 1 + pick(4); ++i)
      AddResource(source, "/s/R" + std::to_string(pick(6)) + ".png");
    for (int i = 0; i < sourceCount; ++i) {
      // i stays below 12 and the added part is 0, 100 or 200, so shortcuts never repeat within the
      // source. Those without an added part can clash with the target's Q0 to Q7, which forces the
      // merge to rename.
      CQuestion* q = Add(source, "Q" + std::to_string(i + pick(3) * 100), {1, 2, 3});
      q->GetAdrModalite(pick(3))->m_picture = pick(source.GetResourceCount());
    }
    const int group = AddGroup(source, "Web");
    AddGroup(target, "Web");
    auto sourceId = [&] { return source.GetQuestion(pick(sourceCount)).GetCodeQuestion(); };
    for (int r = 0; r < 1 + pick(6); ++r) {
      const std::int32_t from = sourceId();
      const CQuestion* other = &source.GetQuestion(pick(sourceCount));
      AddRouting(source, from, sourceId(),
                 "??" + other->GetShortcut() + "?? = 1 or ??#" +
                     std::to_string(other->GetCodeQuestion()) + "??");
    }
    for (int s = 0; s < 1 + pick(5); ++s)
      AddScreen(source, group, sourceId(), 2, pick(source.GetResourceCount()));
    std::vector<std::string> before;
    for (int i = 0; i < targetCount; ++i) before.push_back(target.GetQuestion(i).GetShortcut());
    const int firstRouting = target.GetNbreFiltre(), firstScreen = target.GetNbreEcran();

    ASSERT_TRUE(CMergeQuestionnaire().Merge(target, source, false));

    // Oracle: source shortcut to the copy's shortcut, source id to copy id.
    std::map<std::string, std::string> shortcutOf;
    // The pointers refer to questions the target owns, so no question may be added or removed
    // while the map is in use.
    std::map<std::int32_t, const CQuestion*> copyOf;
    for (int i = 0; i < sourceCount; ++i) {
      const CQuestion& copy = target.GetQuestion(targetCount + i);
      shortcutOf[source.GetQuestion(i).GetShortcut()] = copy.GetShortcut();
      copyOf[source.GetQuestion(i).GetCodeQuestion()] = &copy;
    }
    // Compares resources by what the merge matches on, since indexes differ between the two
    // questionnaires: /s/R3.png and /t/r3.png both give r3.png. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    auto resourceName = [](const CQuestionnaire& q, int index) {
      std::string name = q.GetResource(index).GetPath();
      name = name.substr(name.rfind('/') + 1);
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return name;
    };
    for (int i = 0; i < targetCount; ++i) EXPECT_EQ(target.GetQuestion(i).GetShortcut(), before[i]);
    for (int i = 0; i < sourceCount; ++i) {
      const CQuestion& from = source.GetQuestion(i);
      const CQuestion& copy = target.GetQuestion(targetCount + i);
      for (int m = 0; m < 3; ++m) {
        const int picture = from.GetModalite(m).m_picture;
        if (picture >= 0)
          EXPECT_EQ(resourceName(target, copy.GetModalite(m).m_picture),
                    resourceName(source, picture));
      }
    }
    ASSERT_EQ(target.GetNbreFiltre() - firstRouting, source.GetNbreFiltre());
    for (int r = 0; r < source.GetNbreFiltre(); ++r) {
      const CFiltre& from = source.GetFiltre(r);
      const CFiltre& copy = target.GetFiltre(firstRouting + r);
      // Both ends were drawn from the source's own questions, so the map has an entry for each. An
      // id from elsewhere would insert a null pointer here and then dereference it.
      EXPECT_EQ(copy.GetCodeQuestionDepart(),
                copyOf[from.GetCodeQuestionDepart()]->GetCodeQuestion());
      EXPECT_EQ(copy.GetCodeQuestionArrivee(),
                copyOf[from.GetCodeQuestionArrivee()]->GetCodeQuestion());
      // The condition names the same question twice: by shortcut and by id.
      const std::string& text = copy.GetCondition();
      const std::string name = text.substr(2, text.find("??", 2) - 2);
      const std::int32_t id = std::stoi(text.substr(text.find("??#") + 3));
      bool found = false;
      // Only the copies are searched, so an id that belongs to one of the target's own questions
      // counts as not found.
      for (int i = 0; i < sourceCount; ++i)
        if (target.GetQuestion(targetCount + i).GetCodeQuestion() == id) {
          found = true;
          EXPECT_EQ(target.GetQuestion(targetCount + i).GetShortcut(), name) << text;
        }
      EXPECT_TRUE(found) << text;
    }
    // Screens are copied in source order after those the target had, so the same offset pairs each
    // copy with its original.
    for (int s = firstScreen; s < target.GetNbreEcran(); ++s) {
      const CEcran& from = source.GetEcran(s - firstScreen);
      const CElement& element = *target.GetEcran(s).GetAdrElement(0);
      EXPECT_EQ(element.GetCodeQuestion(),
                copyOf[from.GetAdrElement(0)->GetCodeQuestion()]->GetCodeQuestion());
      EXPECT_EQ(resourceName(target, element.GetResource()),
                resourceName(source, from.GetAdrElement(0)->GetResource()));
    }
  }
}

TEST(MergeQuestionnaire, NoIdsLeftChangesNothing) {
  CQuestionnaire source, target;
  Add(source, "Q", {1});
  Add(target, "Own");
  // Set after Own is added, because Add draws its id from this same counter. At the largest 32-bit
  // value there is no id left for even one copy, so the merge must refuse before it adds anything,
  // and leave an error text.
  target.m_lastQuestionId = std::numeric_limits<std::int32_t>::max();
  EXPECT_FALSE(CMergeQuestionnaire().Merge(target, source, true));
  EXPECT_EQ(target.GetNbreQuestion(), 1);
  EXPECT_FALSE(target.GetLastError().empty());
}
