// The hierarchy model: how a questionnaire splits into chapters and element
// lists, the chapter moves, deletion, renaming, the search, and the tree
// positions and new chapters OK hands back.
#include "authoring/dialogs/Hierarchy.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authoring/document/ScreenAction.h"
#include "nuvcmn/Question.h"
#include "nuvcmn/Questionnaire.h"

using namespace duvodi;

namespace {

// "C:A" a chapter, "L:A" a loop, "Q:X" a question; a leading '-' per extra level.
std::unique_ptr<CQuestionnaire> Build(const std::vector<std::string>& nodes) {
  auto q = std::make_unique<CQuestionnaire>();
  int id = 1;
  for (std::string spec : nodes) {
    std::int16_t level = 1;
    while (spec[0] == '-') ++level, spec.erase(0, 1);
    const bool chapter = spec[0] == 'C', loop = spec[0] == 'L';
    auto question = std::make_unique<CQuestion>(
        chapter ? nuv::kElementChapter : loop ? nuv::kElementLoop : nuv::kElementQuestion,
        chapter ? 0 : loop ? 1 : nuv::kTypeClosed, spec.substr(2));
    question->SetCodeQuestion(id++);
    question->SetLevel(level);
    question->SetLongCaption(spec.substr(2));
    q->AddQuestion(std::move(question));
  }
  q->m_lastQuestionId = id - 1;
  return q;
}

// The chapter tree as text: "A(B,C) D" with the element lists after "|".
std::string Shape(const CHierarchy& h, int key = CHierarchy::kRoot) {
  std::string out;
  for (int chapter : h.Chapters(key)) {
    if (!out.empty()) out += " ";
    out += h.QuestionOf(chapter).GetShortcut();
    const std::string inner = Shape(h, chapter);
    if (!inner.empty()) out += "(" + inner + ")";
  }
  std::string listed;
  for (int element : h.Elements(key)) listed += (listed.empty() ? "" : ",") + h.QuestionOf(element).GetShortcut();
  if (!listed.empty()) out += (out.empty() ? "|" : " |") + listed;
  return out;
}

int Find(const CHierarchy& h, const std::string& shortcut, int key = CHierarchy::kRoot) {
  for (int chapter : h.Chapters(key)) {
    if (h.QuestionOf(chapter).GetShortcut() == shortcut) return chapter;
    if (const int below = Find(h, shortcut, chapter); below != CHierarchy::kRoot) return below;
  }
  return CHierarchy::kRoot;
}

const std::vector<std::string> kSurvey = {"C:A", "-C:A1", "--Q:Q1", "-C:A2", "--Q:Q2", "-Q:Q3", "-C:A3",
                                          "C:B", "-Q:Q4", "C:C", "Q:Q5", "C:D", "-Q:Q6"};

TEST(HierarchyTest, ChaptersBeforeTheFirstOtherChildAreTreeItemsTheRestIsListed) {
  auto working = Build(kSurvey);
  CHierarchy h(*working);
  // A3 follows Q3 inside A, D follows Q5 at the top: both are listed elements.
  EXPECT_EQ(Shape(h), "A(A1(|Q1) A2(|Q2) |Q3,A3) B(|Q4) C |Q5,D");
  EXPECT_EQ(h.Elements(working->FindQuestionByShortcut("D")).size(), 1u);  // Q6 stays under D
  EXPECT_FALSE(h.IsModified());
}

TEST(HierarchyTest, ChapterMovesFollowTheTree) {
  struct Case {
    const char* name;
    std::vector<const char*> selected;
    bool (CHierarchy::*move)(const std::vector<int>&);
    bool moved;
    const char* shape;
  } cases[] = {
      {"up swaps with the previous sibling", {"C"}, &CHierarchy::MoveUp, true, "A(A1(|Q1) A2(|Q2) |Q3,A3) C B(|Q4) |Q5,D"},
      {"up with the root's first child does nothing", {"A", "C"}, &CHierarchy::MoveUp, false, nullptr},
      {"up of a first child goes into the parent's previous sibling", {"A1"}, &CHierarchy::MoveUp, true,
       "A1(|Q1) A(A2(|Q2) |Q3,A3) B(|Q4) C |Q5,D"},
      {"down goes after the following item", {"A1"}, &CHierarchy::MoveDown, true,
       "A(A2(|Q2) A1(|Q1) |Q3,A3) B(|Q4) C |Q5,D"},
      {"down of the last item does nothing", {"C"}, &CHierarchy::MoveDown, false, nullptr},
      {"left makes the next sibling of the parent", {"A2"}, &CHierarchy::ShiftLeft, true,
       "A(A1(|Q1) |Q3,A3) A2(|Q2) B(|Q4) C |Q5,D"},
      {"left of a top-level chapter does nothing", {"B"}, &CHierarchy::ShiftLeft, false, nullptr},
      {"right goes under the previous sibling", {"B", "C"}, &CHierarchy::ShiftRight, true,
       "A(A1(|Q1) A2(|Q2) B(|Q4) C |Q3,A3) |Q5,D"},
      {"right of a first child stays", {"A"}, &CHierarchy::ShiftRight, false, nullptr},
  };
  auto working = Build(kSurvey);
  for (const Case& c : cases) {
    CHierarchy h(*working);
    const std::string before = Shape(h);
    std::vector<int> keys;
    for (const char* name : c.selected) keys.push_back(Find(h, name));
    EXPECT_EQ((h.*c.move)(keys), c.moved) << c.name;
    EXPECT_EQ(Shape(h), c.shape ? c.shape : before) << c.name;
  }
}

TEST(HierarchyTest, DeleteRenameAndMoveElements) {
  auto working = Build(kSurvey);
  CHierarchy h(*working);
  // A deleted chapter's lists, its own first, go to the end of the root's.
  h.DeleteChapter(Find(h, "A"));
  EXPECT_EQ(Shape(h), "B(|Q4) C |Q5,D,Q3,A3,Q1,Q2");
  // The long caption follows a label it repeated, not another one.
  const int b = Find(h, "B"), c = Find(h, "C");
  h.SetLongCaption(c, "Le chapitre C");
  ASSERT_TRUE(h.Rename(b, "Bis"));
  ASSERT_TRUE(h.Rename(c, "Cis"));
  EXPECT_FALSE(h.Rename(b, ""));
  EXPECT_EQ(h.QuestionOf(b).GetLongCaption(h.Language()), "Bis");
  EXPECT_EQ(h.QuestionOf(c).GetLongCaption(h.Language()), "Le chapitre C");
  // Found elements move out of whichever list held them; onto the shown node, nothing.
  std::vector<int> found;
  std::string error;
  ASSERT_TRUE(h.Search("^q[45]$", found, error)) << error;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_FALSE(h.MoveElements(found, b, b));
  EXPECT_TRUE(h.MoveElements(found, c, CHierarchy::kSearchResults));
  EXPECT_EQ(Shape(h), "Bis Cis(|Q4,Q5) |D,Q3,A3,Q1,Q2");
  EXPECT_FALSE(h.Search("[q", found, error));
  EXPECT_NE(error.find("crochet"), std::string::npos) << error;
}

TEST(HierarchyTest, OkAddsTheNewChapterAndGivesEveryQuestionItsPlace) {
  auto working = Build(kSurvey);
  auto app = Build(kSurvey);
  CHierarchy h(*working);
  const int made = h.InsertChapter(Find(h, "B"));
  ASSERT_TRUE(h.Rename(made, "Nouveau"));
  std::vector<int> three{working->FindQuestionByShortcut("Q4"), working->FindQuestionByShortcut("Q5"),
                         working->FindQuestionByShortcut("D")};
  ASSERT_TRUE(h.MoveElements(three, made, CHierarchy::kRoot));
  h.DeleteChapter(Find(h, "C"));
  ASSERT_TRUE(h.Rename(Find(h, "A1"), "Premier"));
  EXPECT_TRUE(h.IsModified());

  std::vector<CTreePosition> positions;
  std::vector<int> added, removed;
  std::vector<std::unique_ptr<CScreenAction>> records;
  const int questions = app->GetNbreQuestion();
  h.Finish(*app, positions, added, removed, records);
  ASSERT_EQ(added, (std::vector<int>{questions}));
  const CQuestion& chapter = app->GetQuestion(questions);
  EXPECT_EQ(chapter.GetShortcut(), "Nouveau");
  EXPECT_EQ(chapter.GetCodeQuestion(), 14);  // the counter's next id
  EXPECT_EQ(removed, (std::vector<int>{app->FindQuestionByShortcut("C")}));
  EXPECT_EQ(app->GetQuestion(1).GetShortcut(), "Premier");
  ASSERT_EQ(records.size(), 1u);

  // Every question once, parents before children; name the places by shortcut.
  std::map<std::string, std::string> place;
  std::map<int, int> seen;
  for (const CTreePosition& p : positions) {
    ++seen[p.m_item];
    auto name = [&](int i) { return i < 0 ? std::to_string(i) : app->GetQuestion(i).GetShortcut(); };
    if (p.m_parent >= 0) {
      EXPECT_TRUE(seen.count(p.m_parent)) << name(p.m_item);
    }
    place[name(p.m_item)] = name(p.m_parent) + "/" + name(p.m_previous);
  }
  EXPECT_EQ(static_cast<int>(seen.size()), app->GetNbreQuestion());
  for (const auto& [item, count] : seen) EXPECT_EQ(count, 1) << item;
  EXPECT_EQ(place["Nouveau"], "-1/A");
  EXPECT_EQ(place["B"], "-1/Nouveau");
  EXPECT_EQ(place["Q4"], "Nouveau/-1");
  EXPECT_EQ(place["Q5"], "Nouveau/Q4");
  EXPECT_EQ(place["D"], "Nouveau/Q5");
  EXPECT_EQ(place["Q6"], "D/-1");
  EXPECT_EQ(place["C"], "-2/-1");
  EXPECT_EQ(place["A3"], "A/Q3");  // a listed chapter comes after the sub-chapters
}

}  // namespace

// The working questions the matching file lacks, placed after their
// predecessors when the designer says so: asked once, before the first one.
TEST(HierarchyTest, QuestionsTheMatchingFileLacksGoAfterTheirPredecessorsOrAtTheEnd) {
  auto working = Build(kSurvey);
  auto matching = Build({"C:X", "-Q:Q5", "-Q:Q1", "C:Y", "-Q:Q4"});
  for (const bool yes : {false, true}) {
    CHierarchy h(*working);
    int asked = 0;
    std::string error;
    ASSERT_TRUE(h.TakeStructure(*matching, error, [&] {
      ++asked;
      return yes;
    }));
    EXPECT_EQ(asked, 1);
    // Yes: A first (it has no predecessor), A1 under it; A2 follows Q1 in X
    // (Q2 under it); B follows A3 at the top, C follows Q4; D follows Q5 but
    // stays inside X, as Q1 after it must not become D's, and Q6 follows D.
    EXPECT_EQ(Shape(h), yes ? "A(A1) X(|Q5,D,Q6,Q1,A2,Q3,A3) B Y(|Q4) C"
                            : "X(|Q5,Q1) Y(|Q4) A(A1 A2(|Q2) |Q3,A3) B C D(|Q6)")
        << yes;
  }
  // Nothing missing: nothing asked.
  CHierarchy h(*working);
  std::string error;
  ASSERT_TRUE(h.TakeStructure(*working, error, [] {
    ADD_FAILURE() << "asked with nothing missing";
    return true;
  }));
}

TEST(HierarchyTest, AMatchingFileGivesItsStructureUnlessALoopDiffers) {
  struct Case {
    const char* name;
    std::vector<std::string> matching;
    bool taken;
    const char* shape;
  } cases[] = {
      {"its chapters, shared questions placed there, the rest after",
       {"C:X", "-Q:Q5", "-Q:Q1", "C:Y", "-Q:SEUL", "-Q:Q4", "Q:ABSENTE"}, true,
       "X(|Q5,Q1) Y(|Q4) A(A1 A2(|Q2) |Q3,A3) B C D(|Q6)"},
      {"a shared question in another loop is refused", {"L:BOUCLE", "-Q:Q2"}, false, nullptr},
  };
  auto working = Build(kSurvey);
  for (const Case& c : cases) {
    CHierarchy h(*working);
    const std::string before = Shape(h);
    auto matching = Build(c.matching);
    std::string error;
    EXPECT_EQ(h.TakeStructure(*matching, error), c.taken) << c.name;
    EXPECT_EQ(Shape(h), c.shape ? c.shape : before) << c.name;
    EXPECT_EQ(h.IsModified(), c.taken) << c.name;
    if (!c.taken) {
      EXPECT_NE(error.find("'Q2'"), std::string::npos) << error;
    }
  }
}
