// The dendrogram built from merge records: a worked example, the Part's
// edge cases, and a real classification's tree against the partitions its
// merges make.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>

#include "analysis/multivariate/MoteurClassification.h"
#include "analysis/mvresults/Dendrogramme.h"
#include "platform/random/RandomSequence.h"

using namespace zizuzoz;

namespace {

// Five elements: {0,1}, then {2,3}, then {0,1,4}, then all.
SMergeRecords FiveElements() {
  // Each merge names one element from each of two groups, not the whole groups: {0, 4} joins the
  // group holding 0, by then {0, 1}, with 4. The share at index j belongs to merge j, and n
  // elements take n - 1 merges to become one group, here 4.
  SMergeRecords r;
  r.elements = 5;
  r.merges = {{0, 1}, {2, 3}, {0, 4}, {0, 2}};
  r.shares = {95, 85, 60, 0};
  return r;
}

// The nodes without a left child, ordered by m_position. The pointers are borrowed from the tree,
// so the tree must outlive the result.
std::vector<const CClassificationGroupe*> Leaves(const CDendogramme& tree) {
  std::vector<const CClassificationGroupe*> out;
  for (const auto& n : tree.Nodes())
    if (!n->m_left) out.push_back(n.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->m_position < b->m_position; });
  return out;
}

// The members under a node.
std::set<std::int32_t> Under(const CClassificationGroupe& n) {
  // Members are read from leaves only; an inner node's set is gathered from its two children, so a
  // node with a left child must have a right one too.
  if (!n.m_left) return {n.m_members.begin(), n.m_members.end()};
  std::set<std::int32_t> a = Under(*n.m_left), b = Under(*n.m_right);
  a.insert(b.begin(), b.end());
  return a;
}

// The partition after merge `last` (inclusive), by union of the merged elements.
std::set<std::set<std::int32_t>> PartitionAfter(const SMergeRecords& r, std::int32_t last) {
  std::vector<std::int32_t> group(static_cast<std::size_t>(r.elements));
  std::iota(group.begin(), group.end(), 0);
  for (std::int32_t j = 0; j <= last; ++j) {
    const auto [a, b] = r.merges[static_cast<std::size_t>(j)];
    // Both labels are copied before the relabelling, which overwrites the entries they come from.
    // With FiveElements the labels after merges 0 and 1 are 0 0 2 2 4; merge {0, 4} turns the 4
    // into 0 and gives 0 0 2 2 0.
    const std::int32_t from = group[static_cast<std::size_t>(b)], to = group[static_cast<std::size_t>(a)];
    for (auto& g : group)
      if (g == from) g = to;
  }
  std::map<std::int32_t, std::set<std::int32_t>> by;
  for (std::int32_t e = 0; e < r.elements; ++e) {
    // Without start groups an element is its own single member; with them it stands for a whole
    // group, whose members are inserted in its place.
    if (r.startGroups.empty()) by[group[static_cast<std::size_t>(e)]].insert(e);
    else
      for (std::int32_t i : r.startGroups[static_cast<std::size_t>(e)]) by[group[static_cast<std::size_t>(e)]].insert(i);
  }
  // The labels are dropped here, so two partitions compare equal whatever number or order their
  // groups had.
  std::set<std::set<std::int32_t>> out;
  for (auto& [k, v] : by) out.insert(v);
  return out;
}

}  // namespace

TEST(Dendrogram, WorkedExample) {
  CDendogramme tree(3, nullptr);
  // Two classes and three leaves: merges 0 and 1 fall below the cut and leave {0, 1}, {4} and {2,
  // 3}; merge 2 then gives the classes {0, 1, 4} and {2, 3}.
  BuildTree(FiveElements(), 2, 3, tree);
  const CClassificationGroupe* root = tree.Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->m_count, 5);
  EXPECT_EQ(root->m_mergeIndex, 3);
  EXPECT_EQ(root->m_height, 0);
  // A parent sits midway between its children: merge 2 at (0 + 1) / 2 = 0.5, then the root at (0.5
  // + 2) / 2 = 1.25.
  EXPECT_EQ(root->m_position, 1.25);
  ASSERT_EQ(tree.GetClassCount(), 2);
  EXPECT_EQ(tree.GetClass(0)->m_mergeIndex, 2);
  EXPECT_EQ(tree.GetClass(0)->m_height, 60);
  EXPECT_EQ(tree.GetClass(0)->m_count, 3);
  EXPECT_EQ(tree.GetClass(1)->m_mergeIndex, 1);
  EXPECT_EQ(tree.GetClass(1)->m_classNumber, 2);
  const auto leaves = Leaves(tree);
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(leaves[0]->m_members, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(leaves[0]->m_height, 95);
  EXPECT_EQ(leaves[1]->m_members, (std::vector<std::int32_t>{4}));
  // Element 4 is still alone at the cut, so its leaf has no merge share to show and stands at 100.
  EXPECT_EQ(leaves[1]->m_height, 100);
  EXPECT_EQ(leaves[2]->m_members, (std::vector<std::int32_t>{2, 3}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(leaves[static_cast<std::size_t>(i)]->m_position, i);
  // Merge indexes -1, 0, 1, 2, 3: five levels; a cut node is not aligned with single elements.
  EXPECT_EQ(tree.GetLevelCount(), 5);
  EXPECT_EQ(root->m_level, 4);
  EXPECT_EQ(leaves[1]->m_level, 0);
  EXPECT_EQ(leaves[0]->m_level, 1);
  EXPECT_EQ(leaves[2]->m_level, 2);
  // The scale under the drawing: each level's aggregation level, the root's 0 last.
  const std::vector<double> heights = LevelHeights(tree);
  ASSERT_EQ(heights.size(), 5u);
  EXPECT_EQ(heights[0], 100);
  EXPECT_EQ(heights[1], 95);
  EXPECT_EQ(heights[1], leaves[0]->m_height);
  EXPECT_EQ(heights[2], leaves[2]->m_height);
  EXPECT_EQ(heights[4], 0);
}

TEST(Dendrogram, EveryElementALeafAndTypologyStart) {
  {
    CDendogramme tree(5, nullptr);
    BuildTree(FiveElements(), 4, 5, tree);
    const auto leaves = Leaves(tree);
    ASSERT_EQ(leaves.size(), 5u);
    for (const auto* l : leaves) {
      EXPECT_EQ(l->m_mergeIndex, -1);
      EXPECT_EQ(l->m_count, 1);
      EXPECT_EQ(l->m_height, 100);
    }
    // Four classes: the groups after merge 0.
    ASSERT_EQ(tree.GetClassCount(), 4);
    std::set<std::set<std::int32_t>> classes;
    for (int i = 0; i < 4; ++i) classes.insert(Under(*tree.GetClass(i)));
    EXPECT_EQ(classes, PartitionAfter(FiveElements(), 0));
  }
  SMergeRecords r = FiveElements();
  // The five starting elements hold 2 + 1 + 3 + 1 + 3 = 10 members, which is the root's count
  // below. Their leaves take startShare as height instead of 100.
  r.startGroups = {{0, 7}, {1}, {2, 3, 4}, {5}, {6, 8, 9}};
  r.startShare = 97.5;
  CDendogramme tree(5, nullptr);
  BuildTree(r, 2, 5, tree);
  EXPECT_EQ(tree.Root()->m_count, 10);
  for (const auto* l : Leaves(tree)) {
    EXPECT_EQ(l->m_height, 97.5);
    EXPECT_EQ(l->m_mergeIndex, -1);
  }
  EXPECT_EQ(Leaves(tree)[0]->m_members, (std::vector<std::int32_t>{0, 7}));
}

TEST(Dendrogram, ClassificationTreeMatchesItsPartitions) {
  for (unsigned seed : {3u, 8u}) {
    SCOPED_TRACE(seed);
    CRandomSequence random(seed);
    const std::int32_t n = 40, p = 3;
    std::vector<double> data(static_cast<std::size_t>(n * p));
    for (auto& v : data) v = random.NextUnit() * 10;
    CMoteurClassificationNumerique engine(n, p, 0, data.data());
    ASSERT_TRUE(engine.Run(false, 0, 0)) << engine.GetError();
    SMergeRecords r;
    r.elements = engine.GetElementCount();
    r.merges = engine.GetMerges();
    r.shares = engine.GetShares();
    ASSERT_EQ(r.merges.size(), static_cast<std::size_t>(n - 1));
    const std::int32_t kc = 4, kd = 9;
    CDendogramme tree(kd, nullptr);
    BuildTree(r, kc, kd, tree);
    EXPECT_EQ(tree.Root()->m_count, n);
    for (const auto& node : tree.Nodes())
      if (node->m_left) {
        EXPECT_EQ(node->m_count, node->m_left->m_count + node->m_right->m_count);
      }
    std::set<std::set<std::int32_t>> leaves, classes;
    for (const auto* l : Leaves(tree)) leaves.insert(Under(*l));
    for (int i = 0; i < tree.GetClassCount(); ++i) classes.insert(Under(*tree.GetClass(i)));
    // The last merge is counted in: index 40 - 9 - 1 = 30 means 31 merges, which leave 9 groups.
    // For the classes, index 35 means 36 merges and 4 groups.
    EXPECT_EQ(leaves, PartitionAfter(r, n - kd - 1));
    EXPECT_EQ(classes, PartitionAfter(r, n - kc - 1));
    // Classes numbered top to bottom.
    for (int i = 1; i < tree.GetClassCount(); ++i)
      EXPECT_LT(tree.GetClass(i - 1)->m_position, tree.GetClass(i)->m_position);
  }
}
