// The dialogs' rules without windows: the selection tree's placement by
// indents and the significance levels as percentages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/dialogs/DialogRules.h"
#include "analysis/study/ChampEtude.h"
#include "analysis/study/QuestionAna.h"
#include "nuvcmn/Modalite.h"
#include "nuvcmn/StaticTools.h"

namespace zizuzoz {
namespace {

TEST(DialogRules, TreeParentsByIndent) {
  const struct {
    std::vector<int> indents;
    std::vector<int> parents;
  } cases[] = {
      {{1, 2, 2, 1, 2}, {-1, 0, 0, -1, 3}},
      {{1, 3}, {-1, -1}},               // an indent that jumps goes to the root
      {{0, 2, -1, 2}, {-1, 0, -1, 2}},  // below 1 counts as the top
      {{1, 2, 3, 2, 3}, {-1, 0, 1, 0, 3}},
      {{1, 2, 3, 1, 3}, {-1, 0, 1, -1, -1}},  // a new top closes the deeper branches
  };
  for (const auto& c : cases) EXPECT_EQ(TreeParents(c.indents), c.parents);
}

// Levels 0 to 4 at depths 0, 1, 2, 1, 2: the interviews, a loop A with B
// inside, a loop C with D inside.
TEST(DialogRules, LevelParentsAndTheAncestorChoice) {
  const std::vector<int> depths{0, 1, 2, 1, 2};
  EXPECT_EQ((std::vector<int>{ParentLevel(depths, 0), ParentLevel(depths, 1), ParentLevel(depths, 2),
                              ParentLevel(depths, 3), ParentLevel(depths, 4), ParentLevel(depths, 9)}),
            (std::vector<int>{0, 0, 1, 0, 3, 0}));
  EXPECT_EQ(ParentLevel({0, 3}, 1), 0);  // a depth that jumps still hangs on the interviews
  const struct {
    int chosen, child;
    bool accepted;
  } cases[] = {
      {3, -1, true},  {0, -1, true},                                   // no child level: anything
      {1, 2, true},   {0, 2, true},  {2, 2, false}, {3, 2, false},     // the child itself, a cousin
      {4, 2, false},  {3, 4, true},  {1, 4, false}, {2, 1, false},     // a descendant is no ancestor
      {0, 1, true},   {0, 0, false}, {1, 0, false},                    // the interviews have none
  };
  for (const auto& c : cases)
    EXPECT_EQ(LevelChoiceAccepted(depths, c.chosen, c.child), c.accepted) << c.chosen << " for " << c.child;
}

TEST(DialogRules, SignificanceAsTwoSidedPercent) {
  const std::pair<double, double> levels[] = {{1.645, 10}, {1.96, 5}, {2.576, 1}};
  for (const auto& [z, percent] : levels) {
    EXPECT_DOUBLE_EQ(ZToPercent(z), percent) << z;
    EXPECT_NEAR(PercentToZ(percent), z, 0.001) << percent;
  }
  EXPECT_NEAR(PercentToZ(0), 6.25, 1e-4);
  EXPECT_EQ(PercentToZ(100), 0.0);
  EXPECT_FALSE(ThresholdsDecrease(5, 10, 1));
  EXPECT_TRUE(ThresholdsDecrease(10, 10, 10));
  EXPECT_TRUE(ThresholdsDecrease(10, 5, 1));
  EXPECT_FALSE(ThresholdsDecrease(10, 1, 5));
}

TEST(DialogRules, AxisAndGroupCharts) {
  // Each axis's share of all of them, as the eigenvalue table gives it; four
  // values are no 2 x 2 matrix.
  const std::vector<std::pair<double, double>> shares = {{1, 60}, {2, 30}, {3, 10}};
  EXPECT_EQ(AxisSharePoints({6, 3, 1}), shares);
  const auto four = AxisSharePoints({4, 3, 2, 1});
  ASSERT_EQ(four.size(), 4u);
  EXPECT_DOUBLE_EQ(four[3].second, 10);
  EXPECT_TRUE(AxisSharePoints({}).empty());
  // Labels thinned so that none touches the next, and no more than that:
  // 600 bars in 400 pixels under labels 18 wide.
  const struct {
    int bars;
    double slot;
    int width;
  } labels[] = {{7, 50, 10}, {600, 400.0 / 600, 18}, {12, 20, 18}, {2, 400, 30}};
  for (const auto& l : labels) {
    const int step = BarLabelStep(l.bars, l.slot, l.width);
    EXPECT_GE(step * l.slot, l.width + 4) << l.bars;
    if (step > 1) EXPECT_LT((step - 1) * l.slot, l.width + 4) << l.bars;
  }
  EXPECT_EQ(BarLabelStep(1, 400, 30), 1);
  // Ten elements: 5 groups, 10 in the dendrogram; the last point is the final level.
  EXPECT_EQ(DefaultGroupCounts(10), (std::pair{5, 10}));
  EXPECT_EQ(DefaultGroupCounts(4), (std::pair{3, 4}));
  EXPECT_EQ(DefaultGroupCounts(100), (std::pair{5, 30}));
  std::vector<double> levels(9);
  for (int i = 0; i < 9; ++i) levels[static_cast<std::size_t>(i)] = 10.0 * (i + 1);
  const auto points = GroupLevelPoints(levels, 10, 100, 10);
  ASSERT_EQ(points.size(), 9u);
  EXPECT_EQ(points.front(), (std::pair<double, double>{2, levels[7]}));
  EXPECT_EQ(points.back(), (std::pair<double, double>{10, 100}));
  EXPECT_EQ(AdjustedDendrogramGroups(8, 6), 9);
  EXPECT_EQ(AdjustedDendrogramGroups(5, 30), 30);
}

}  // namespace
}  // namespace zizuzoz

namespace zizuzoz {
namespace {

TEST(DialogRules, TransferListsSplitAndMove) {
  // The caller's arrays walked with one cursor each: an element out of order is lost.
  const struct {
    int count;
    std::vector<std::int32_t> active, illustrative;
    std::vector<int> left, middle, right;
  } splits[] = {
      {5, {0, 1, 2, 3, 4}, {}, {}, {0, 1, 2, 3, 4}, {}},
      {5, {1, 3}, {4}, {0, 2}, {1, 3}, {4}},
      {4, {}, {}, {0, 1, 2, 3}, {}, {}},
      {4, {2, 1}, {}, {0, 1, 3}, {2}, {}},
      {0, {0}, {1}, {}, {}, {}},
  };
  for (const auto& c : splits) {
    const STransferLists lists = SplitElements(c.count, c.active, c.illustrative);
    EXPECT_EQ(lists.left, c.left) << c.count;
    EXPECT_EQ(lists.middle, c.middle) << c.count;
    EXPECT_EQ(lists.right, c.right) << c.count;
  }
  std::vector<int> from{1, 4, 6, 9}, to{0, 5};
  MoveElements(from, {3, 0, 3, 7}, to);  // any order, repeats and strays ignored
  EXPECT_EQ(from, (std::vector<int>{4, 6}));
  EXPECT_EQ(to, (std::vector<int>{0, 1, 5, 9}));
  MoveAllElements(from, to);
  EXPECT_TRUE(from.empty());
  EXPECT_EQ(to, (std::vector<int>{0, 1, 4, 5, 6, 9}));
  MoveAllElements(from, to);  // an empty list moves nothing
  EXPECT_EQ(to.size(), 6u);
  // A sub-population's members: weight above 0 only, indexes past the weights stay.
  std::vector<int> members;
  MoveMembers(to, {0, 1, 0, 0, 0.5, 0, 2}, members);
  EXPECT_EQ(members, (std::vector<int>{1, 4, 6}));
  EXPECT_EQ(to, (std::vector<int>{0, 5, 9}));
  MoveMembers(to, {0, 0, 0}, members);  // nobody of the list in it: nothing moves
  EXPECT_EQ(to.size(), 3u);
}

// A closed question of `responses` responses, one answer or several.
std::unique_ptr<CQuestionAna> Closed(const std::string& name, int responses,
                                     bool multiple = false) {
  auto q = std::make_unique<CQuestionAna>();
  q->m_typeElement = nuv::kElementQuestion;
  q->m_typeQuestion = 1;
  q->SetShortcut(name);
  q->m_multiple = multiple;
  for (int r = 0; r < responses; ++r) q->AddModalite(std::make_unique<CModalite>(r + 1, "r"));
  return q;
}

// The tree as "name(mode:targets)[children]", a dot for a population.
std::string Shape(const CNoeudRedressement& n) {
  std::string out = (n.m_question ? n.m_question->GetShortcut() : std::string(".")) + "(" +
                    std::to_string(n.m_kind);
  for (double t : n.m_targets) out += ":" + CStaticTools::FormatDoubleAsEnglish("%g", t);
  out += ")";
  if (!n.m_children.empty()) {
    out += "[";
    for (const auto& c : n.m_children) out += Shape(c);
    out += "]";
  }
  return out;
}

TEST(DialogRules, LibraryTreesReadBackAndHostileRecordsAreDropped) {
  auto sex = Closed("SEX", 2), region = Closed("REGION", 3), brands = Closed("BRANDS", 3, true);
  auto resolve = [&](const std::string& name) -> CQuestionAna* {
    for (CQuestionAna* q : {sex.get(), region.get(), brands.get()})
      if (q->GetShortcut() == name) return q;
    return nullptr;
  };
  const struct {
    const char* text;
    const char* shape;
  } cases[] = {
      {" |0|1|#SEX|1|0|48@52@# |2|1|#REGION|3|2|30@45@25@# |2|1|#",
       ".(1)[SEX(0:48:52)[.(1)[REGION(2:30:45:25)].(1)]]"},
      {"", ".(1)"},
      {"#", ".(1)"},
      {" |0|1|#UNKNOWN|1|2|1@#SEX|1|2|1@2@#", ".(1)[SEX(2:1:2)]"},  // an unknown name dropped
      {" |0|1|#BRANDS|1|2|1@2@3@#", ".(1)"},                        // several answers
      {" |0|1|#SEX|3|2|1@#", ".(1)"},                               // a depth that jumps
      {" |0|1|#SEX|x|2|1@#SEX|1|y|#SEX|1|7|#SEX|1|#", ".(1)"},      // fields that do not read
      {" |0|1|#SEX|1|2|1@2@3@4@#", ".(1)[SEX(2:1:2)]"},             // one target per response
      {" |0|1|#SEX|1|2|1,5@abc@#", ".(1)[SEX(2:1.5:0)]"},           // a comma, a word
      {" |0|1|#SEX|1|2|@5@#", ".(1)[SEX(2)]"},                      // an empty value ends them
      {" |0|1|#SEX|1|0|# |2|1|#SEX|1|2|#REGION|2|2|#", ".(1)[SEX(0)[.(1)]SEX(2)[REGION(2)]]"},
  };
  for (const auto& c : cases) {
    CNoeudRedressement root;
    root.m_kind = 1;
    ParseLibraryTree(c.text, resolve, root);
    EXPECT_EQ(Shape(root), c.shape) << c.text;
  }
  // What is written reads back the same.
  CNoeudRedressement root;
  root.m_kind = 1;
  ParseLibraryTree(cases[0].text, resolve, root);
  EXPECT_EQ(LibraryTreeText(root), cases[0].text);
}

// The operation dialog's OK checks: separators refused in the caption and the
// test line, a test line stores code -1, another type needs an operation and
// loses its test line, a total needs its position.
TEST(OperationChecks, OkOrTheMessageOfTheFirstFault) {
  struct {
    SOperationEntry in;
    unsigned message;
    std::int32_t code;
    std::string testLine;
  } cases[] = {
      {{"Counts", "", 0, 0, -1}, 0, 0, ""},
      {{"a;b", "", 0, 0, 2}, 63482, 0, ""},
      {{"a|b", "", 3, 0, 2}, 63482, 0, ""},
      {{"Test", "n=??B??", 3, 4, -1}, 0, -1, "n=??B??"},
      {{"Test", "x;y", 3, 4, -1}, 63482, 4, "x;y"},
      {{"Cross", "left over", 0, -1, 2}, 63160, -1, "left over"},
      {{"Total", "left over", 1, 1, -1}, 63431, 1, ""},
      {{"Total", "", 1, 1, 0}, 0, 1, ""},
      {{"Stats", "gone", 2, 3, -1}, 0, 3, ""},
  };
  for (auto& c : cases) {
    SOperationEntry e = c.in;
    EXPECT_EQ(CheckOperation(e), c.message) << c.in.caption << "/" << c.in.type;
    EXPECT_EQ(e.code, c.code) << c.in.caption;
    EXPECT_EQ(e.testLine, c.testLine) << c.in.caption;
  }
}

// The calculation style's state machine as a table of transitions.
TEST(StyleStates, TransitionsAndTheSaveCheck) {
  using E = EStyleEvent;
  struct {
    SStyleState from;
    E event;
    std::int32_t code;
    SStyleState to;
  } cases[] = {
      {{0, false}, E::kNew, 0, {-1, true}},       {{-1, true}, E::kSaved, 7, {7, false}},
      {{7, false}, E::kEdited, 0, {7, true}},     {{7, true}, E::kSaved, 7, {7, false}},
      {{7, true}, E::kAnsweredNo, 0, {0, true}},  {{7, true}, E::kDeleted, 0, {0, false}},
      {{0, false}, E::kFromLibrary, 0, {-1, true}}, {{7, true}, E::kLoaded, 9, {9, false}},
      {{0, false}, E::kEdited, 0, {0, true}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextStyleState(c.from, c.event, c.code), c.to) << static_cast<int>(c.event);
  EXPECT_FALSE(StyleNeedsSaveCheck({0, true}));  // no style: nothing to save
  EXPECT_FALSE(StyleNeedsSaveCheck({7, false}));
  EXPECT_TRUE(StyleNeedsSaveCheck({7, true}));
  EXPECT_TRUE(StyleNeedsSaveCheck({-1, true}));
}

// The regroup sorts: totals and their members never apart, siblings by key,
// ties by position, a member of depth 2 under its own sub-total.
TEST(RegroupSorts, HierarchicalOrderKeepsGroupsTogether) {
  struct {
    std::vector<int> depths;
    std::vector<int> keys;  // ranked ascending
    std::vector<int> order;
  } cases[] = {
      {{}, {}, {}},
      {{0, 1, 1, 0, 1}, {5, 2, 1, 3, 9}, {3, 4, 0, 2, 1}},
      {{0, 1, 2, 2, 1, 0}, {2, 7, 4, 3, 1, 1}, {5, 0, 4, 1, 3, 2}},
      {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}},  // a tie keeps the positions
      {{1, 1, 0, 1}, {3, 1, 2, 0}, {1, 2, 3, 0}},  // items before any total rank as blocks of their own
  };
  for (const auto& c : cases) {
    const auto order = HierarchicalOrder(c.depths, [&](int a, int b) {
      return c.keys[static_cast<std::size_t>(a)] < c.keys[static_cast<std::size_t>(b)];
    });
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
}  // namespace zizuzoz
